#include "rest/query.h"

#include <charconv>

#include "errors/catalogue.h"

#include "util/text.h"
#include "velora/form.h"

namespace velora {
namespace {

bool is_uuid(std::string_view s) {
  if (s.size() != 36) return false;
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (c != '-') return false;
    } else if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) {
      return false;
    }
  }
  return true;
}

std::optional<int64_t> non_negative(std::string_view s) {
  int64_t n = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
  if (ec != std::errc() || end != s.data() + s.size() || n < 0) return std::nullopt;
  return n;
}

// "(a,b,\"c,d\")" -> a | b | c,d
std::optional<std::vector<std::string>> parse_list(std::string_view s) {
  if (s.size() < 2 || s.front() != '(' || s.back() != ')') return std::nullopt;
  s = s.substr(1, s.size() - 2);
  std::vector<std::string> out;
  if (s.empty()) return out;
  std::string current;
  bool quoted = false;
  bool was_quoted = false;
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (quoted) {
      if (c == '\\' && i + 1 < s.size()) {
        current += s[++i];
      } else if (c == '"') {
        quoted = false;
      } else {
        current += c;
      }
    } else if (c == '"') {
      quoted = true;
      was_quoted = true;
    } else if (c == ',') {
      out.push_back(was_quoted ? current : std::string(trim_ascii(current)));
      current.clear();
      was_quoted = false;
    } else {
      current += c;
    }
  }
  if (quoted) return std::nullopt;
  out.push_back(was_quoted ? current : std::string(trim_ascii(current)));
  return out;
}

std::optional<FilterOp> operator_named(std::string_view name) {
  if (name == "eq") return FilterOp::Eq;
  if (name == "neq") return FilterOp::Neq;
  if (name == "gt") return FilterOp::Gt;
  if (name == "gte") return FilterOp::Gte;
  if (name == "lt") return FilterOp::Lt;
  if (name == "lte") return FilterOp::Lte;
  if (name == "is") return FilterOp::IsNull;
  if (name == "in") return FilterOp::In;
  return std::nullopt;
}

Result<Filter, ApiError> parse_filter(const Column& column, std::string_view text) {
  std::string_view rest = text;
  Filter f{&column, FilterOp::Eq, false, {}};
  if (rest.starts_with("not.")) {
    f.negated = true;
    rest.remove_prefix(4);
  }
  auto dot = rest.find('.');
  if (dot == std::string_view::npos)
    return fail(errors::parse_failure("filter (" + std::string(text) + ")"));
  auto op = operator_named(rest.substr(0, dot));
  if (!op) return fail(errors::parse_failure("filter (" + std::string(text) + ")"));
  f.op = *op;
  std::string_view operand = rest.substr(dot + 1);
  if (f.op == FilterOp::IsNull) {
    if (ascii_lower(operand) != "null")
      return fail(errors::parse_failure("filter (" + std::string(text) + ")"));
    return f;
  }
  if (column.type == ColumnType::Json) return fail(errors::json_comparison());
  std::vector<std::string> operands;
  if (f.op == FilterOp::In) {
    auto list = parse_list(operand);
    if (!list) return fail(errors::parse_failure("filter (" + std::string(text) + ")"));
    operands = std::move(*list);
  } else {
    operands.emplace_back(operand);
  }
  for (const auto& o : operands) {
    auto v = typed_value(column, o);
    if (!v) return fail(v.error());
    f.values.push_back(std::move(*v));
  }
  return f;
}

Result<std::vector<const Column*>, ApiError> column_list(const Table& table, std::string_view text,
                                                         bool star) {
  std::vector<const Column*> out;
  if (star && (text.empty() || text == "*")) {
    for (const auto& c : table.columns) out.push_back(&c);
    return out;
  }
  for (auto part : split(text, ',')) {
    part = trim_ascii(part);
    if (part.size() >= 2 && part.front() == '"' && part.back() == '"')
      part = part.substr(1, part.size() - 2);
    if (star && part == "*") {
      for (const auto& c : table.columns) out.push_back(&c);
      continue;
    }
    const Column* c = table.find(part);
    if (!c) return fail(errors::unknown_column(table.name, part));
    out.push_back(c);
  }
  return out;
}

Result<Done, ApiError> parse_order(const Table& table, std::string_view text,
                                   std::vector<OrderBy>& out) {
  for (auto term : split(text, ',')) {
    auto parts = split(term, '.');
    const Column* c = table.find(parts[0]);
    if (!c) return fail(errors::unknown_column(table.name, parts[0]));
    if (c->type == ColumnType::Json) return fail(errors::json_ordering());
    OrderBy o{c, false, std::nullopt};
    for (size_t i = 1; i < parts.size(); ++i) {
      if (parts[i] == "asc")
        o.descending = false;
      else if (parts[i] == "desc")
        o.descending = true;
      else if (parts[i] == "nullsfirst")
        o.nulls_first = true;
      else if (parts[i] == "nullslast")
        o.nulls_first = false;
      else
        return fail(errors::parse_failure("order (" + std::string(term) + ")"));
    }
    out.push_back(o);
  }
  return Done{};
}

}  // namespace

Result<Value, ApiError> typed_value(const Column& column, const std::string& text) {
  if (text.find('\0') != std::string::npos) return fail(errors::nul_in_text());
  switch (column.type) {
    case ColumnType::Uuid:
      if (!is_uuid(text)) return fail(errors::invalid_uuid(text));
      return Value(ascii_lower(text));
    case ColumnType::Timestamp: {
      auto t = parse_timestamp(trim_ascii(text));
      if (!t) return fail(errors::invalid_timestamp(text));
      return Value(Timestamp{*t});
    }
    case ColumnType::Text:
    case ColumnType::Json:
      return Value(text);
  }
  return Value(text);
}

Result<ParsedQuery, ApiError> parse_query(const Table& table, const QueryParams& params) {
  ParsedQuery q;
  bool has_select = false;
  for (const auto& [name, value] : params) {
    if (name == "select") {
      auto cols = column_list(table, value, true);
      if (!cols) return fail(cols.error());
      q.select = std::move(*cols);
      has_select = true;
    } else if (name == "order") {
      if (auto r = parse_order(table, value, q.order); !r) return fail(r.error());
    } else if (name == "limit" || name == "offset") {
      auto n = non_negative(value);
      if (!n) return fail(errors::parse_failure(name + " (" + value + ")"));
      (name == "limit" ? q.limit : q.offset) = *n;
    } else if (name == "on_conflict") {
      auto cols = column_list(table, value, false);
      if (!cols) return fail(cols.error());
      q.on_conflict = std::move(*cols);
    } else if (name == "columns") {
      auto cols = column_list(table, value, false);
      if (!cols) return fail(cols.error());
      q.columns = std::move(*cols);
    } else {
      const Column* c = table.find(name);
      if (!c) return fail(errors::unknown_column(table.name, name));
      auto f = parse_filter(*c, value);
      if (!f) return fail(f.error());
      q.filters.push_back(Condition{{std::move(*f)}});
    }
  }
  if (!has_select)
    for (const auto& c : table.columns) q.select.push_back(&c);
  return q;
}

}  // namespace velora
