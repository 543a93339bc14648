#include "rest/rows.h"

#include "errors/catalogue.h"
#include "rest/query.h"
#include "velora/json_text.h"

namespace velora {
namespace {

Result<Value, ApiError> column_value(const Column& column, const JsonSpan& span) {
  if (span.kind == JsonKind::Null) return Value(nullptr);
  if (column.type == ColumnType::Json) return Value(std::string(span.text));
  if (span.kind == JsonKind::String) {
    auto text = json_string(span);
    if (!text) return fail(errors::unsupported_unicode_escape());
    return typed_value(column, *text);
  }
  return typed_value(column, std::string(span.text));
}

}  // namespace

size_t column_index(const Table& table, const Column* column) {
  return static_cast<size_t>(column - table.columns.data());
}

Result<BodyRows, ApiError> parse_body(const Table& table, std::string_view body,
                                      const std::optional<std::vector<const Column*>>& columns,
                                      bool missing_default, size_t max_rows) {
  auto doc = scan_json(body);
  if (!doc)
    return fail(errors::invalid_body(doc.error().message + " at byte " +
                                     std::to_string(doc.error().offset)));
  BodyRows out;
  std::vector<JsonSpan> objects;
  if (doc->kind == JsonKind::Object) {
    objects.push_back(*doc);
    out.single_object = true;
  } else if (doc->kind == JsonKind::Array) {
    // The rows are counted before any is kept: past the limit nothing more is held.
    bool only_objects = true;
    size_t count = 0;
    for_each_element(*doc, [&](const JsonSpan& element) {
      only_objects = element.kind == JsonKind::Object;
      return only_objects && ++count <= max_rows;
    });
    if (!only_objects) return fail(errors::invalid_body("every element must be an object"));
    if (count > max_rows) return fail(errors::too_many_rows(max_rows));
    objects.reserve(count);
    for_each_element(*doc, [&](const JsonSpan& element) {
      objects.push_back(element);
      return true;
    });
  } else {
    return fail(errors::invalid_body("expected an object or an array of objects"));
  }

  if (columns) {
    out.given = *columns;
  } else {
    std::optional<std::string> unknown;
    for (const auto& object : objects) {
      for_each_member(object, [&](const std::string& key, const JsonSpan&) {
        const Column* c = table.find(key);
        if (!c) {
          unknown = key;
          return false;
        }
        bool seen = false;
        for (const auto* g : out.given) seen = seen || g == c;
        if (!seen) out.given.push_back(c);
        return true;
      });
      if (unknown) return fail(errors::unknown_body_column(table.name, *unknown));
    }
  }

  out.rows.reserve(objects.size());
  std::vector<std::optional<JsonSpan>> found(table.columns.size());
  for (const auto& object : objects) {
    std::fill(found.begin(), found.end(), std::nullopt);
    // The last duplicate name wins, as in JSON.parse.
    for_each_member(object, [&](const std::string& key, const JsonSpan& span) {
      if (const Column* c = table.find(key)) found[column_index(table, c)] = span;
      return true;
    });
    RowDraft row(table.columns.size());
    for (const auto* c : out.given) {
      const auto& span = found[column_index(table, c)];
      if (span) {
        auto v = column_value(*c, *span);
        if (!v) return fail(v.error());
        row[column_index(table, c)] = std::move(*v);
      } else if (!missing_default && !out.single_object) {
        row[column_index(table, c)] = Value(nullptr);
      }
    }
    out.rows.push_back(std::move(row));
  }
  return out;
}

namespace {
// Room for a row's text without growing the reply step by step: a notes value is many megabytes.
size_t room_for(const Row& row) {
  size_t size = 64;
  for (const Value& v : row) size += text_view(v).size() + 32;
  return size;
}

void append_object(std::string& out, const std::vector<const Column*>& columns, const Row& row) {
  out += '{';
  for (size_t i = 0; i < columns.size(); ++i) {
    if (i) out += ',';
    append_json_string(out, columns[i]->name);
    out += ':';
    const Value& v = row[i];
    if (is_null(v)) {
      out += "null";
    } else if (columns[i]->type == ColumnType::Timestamp) {
      append_json_string(out, format_timestamp(as_micros(v)));
    } else if (columns[i]->type == ColumnType::Json) {
      out += text_view(v);
    } else {
      append_json_string(out, text_view(v));
    }
  }
  out += '}';
}
}  // namespace

std::string render_object(const std::vector<const Column*>& columns, const Row& row) {
  std::string out;
  out.reserve(room_for(row));
  append_object(out, columns, row);
  return out;
}

std::string render_rows(const std::vector<const Column*>& columns, const std::vector<Row>& rows) {
  size_t room = 2;
  for (const Row& row : rows) room += room_for(row);
  std::string out;
  out.reserve(room);
  out += '[';
  for (size_t i = 0; i < rows.size(); ++i) {
    if (i) out += ',';
    append_object(out, columns, rows[i]);
  }
  out += ']';
  return out;
}

}  // namespace velora
