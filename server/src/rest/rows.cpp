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
                                      bool missing_default) {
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
    objects = json_elements(*doc);
    for (const auto& o : objects)
      if (o.kind != JsonKind::Object)
        return fail(errors::invalid_body("every element must be an object"));
  } else {
    return fail(errors::invalid_body("expected an object or an array of objects"));
  }

  std::vector<std::vector<std::pair<std::string, JsonSpan>>> members;
  members.reserve(objects.size());
  for (const auto& o : objects) members.push_back(json_members(o));

  if (columns) {
    out.given = *columns;
  } else {
    for (const auto& object : members)
      for (const auto& [key, span] : object) {
        const Column* c = table.find(key);
        if (!c) return fail(errors::unknown_body_column(table.name, key));
        bool seen = false;
        for (const auto* g : out.given) seen = seen || g == c;
        if (!seen) out.given.push_back(c);
      }
  }

  for (const auto& object : members) {
    RowDraft row(table.columns.size());
    for (const auto* c : out.given) {
      const JsonSpan* found = nullptr;
      for (const auto& [key, span] : object)
        if (key == c->name) found = &span;  // the last duplicate wins, as in JSON.parse
      if (found) {
        auto v = column_value(*c, *found);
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
