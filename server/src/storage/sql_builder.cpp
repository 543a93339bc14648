#include "storage/sql_builder.h"

namespace velora {
namespace {

std::string quoted(std::string_view name) {
  std::string out = "\"";
  out += name;
  out += '"';
  return out;
}

// Timestamps are read as whole microseconds on both engines.
std::string read_expression(const Column& column, Dialect dialect) {
  if (column.type == ColumnType::Timestamp && dialect == Dialect::Postgres)
    return "(extract(epoch from " + quoted(column.name) + ") * 1000000)::bigint AS " +
           quoted(column.name);
  return quoted(column.name);
}

void append_columns(std::string& sql, const std::vector<const Column*>& columns, Dialect dialect) {
  for (size_t i = 0; i < columns.size(); ++i) {
    if (i) sql += ", ";
    sql += read_expression(*columns[i], dialect);
  }
}

const char* comparison(FilterOp op) {
  switch (op) {
    case FilterOp::Eq:
      return " = ?";
    case FilterOp::Neq:
      return " <> ?";
    case FilterOp::Gt:
      return " > ?";
    case FilterOp::Gte:
      return " >= ?";
    case FilterOp::Lt:
      return " < ?";
    case FilterOp::Lte:
      return " <= ?";
    default:
      return "";
  }
}

void append_filter(std::string& sql, std::vector<Value>& params, const Filter& f) {
  std::string column = quoted(f.column->name);
  if (f.op == FilterOp::IsNull) {
    sql += column + (f.negated ? " IS NOT NULL" : " IS NULL");
    return;
  }
  std::string test;
  if (f.op == FilterOp::In) {
    if (f.values.empty()) {
      test = "1 = 0";
    } else {
      test = column + " IN (";
      for (size_t i = 0; i < f.values.size(); ++i) {
        test += i ? ", ?" : "?";
        params.push_back(f.values[i]);
      }
      test += ')';
    }
  } else {
    test = column + comparison(f.op);
    params.push_back(f.values.empty() ? Value(nullptr) : f.values.front());
  }
  sql += f.negated ? "NOT (" + test + ")" : test;
}

void append_where(std::string& sql, std::vector<Value>& params,
                  const std::vector<Condition>& where) {
  bool first = true;
  for (const auto& condition : where) {
    sql += first ? " WHERE (" : " AND (";
    first = false;
    if (condition.any.empty()) sql += "1 = 0";
    for (size_t i = 0; i < condition.any.size(); ++i) {
      if (i) sql += " OR ";
      append_filter(sql, params, condition.any[i]);
    }
    sql += ')';
  }
}

void append_returning(std::string& sql, const std::vector<const Column*>& returning,
                      Dialect dialect) {
  if (returning.empty()) return;
  sql += " RETURNING ";
  append_columns(sql, returning, dialect);
}

}  // namespace

Statement build_select(const SelectRequest& r, Dialect dialect) {
  Statement st;
  st.sql = "SELECT ";
  append_columns(st.sql, r.columns, dialect);
  st.sql += " FROM " + quoted(r.table->name);
  append_where(st.sql, st.params, r.where);
  for (size_t i = 0; i < r.order.size(); ++i) {
    const auto& o = r.order[i];
    st.sql += i ? ", " : " ORDER BY ";
    st.sql += quoted(o.column->name);
    st.sql += o.descending ? " DESC" : " ASC";
    // The same null placement on both engines: nulls sort as the largest values by default.
    st.sql += o.nulls_first.value_or(o.descending) ? " NULLS FIRST" : " NULLS LAST";
  }
  if (r.limit || r.offset) {
    st.sql += " LIMIT ?";
    st.params.emplace_back(r.limit.value_or(-1) < 0 ? int64_t{1} << 62 : *r.limit);
  }
  if (r.offset) {
    st.sql += " OFFSET ?";
    st.params.emplace_back(*r.offset);
  }
  return st;
}

Statement build_insert(InsertRequest r, Dialect dialect) {
  Statement st;
  st.sql = "INSERT INTO " + quoted(r.table->name) + " (";
  for (size_t i = 0; i < r.columns.size(); ++i) {
    if (i) st.sql += ", ";
    st.sql += quoted(r.columns[i]->name);
  }
  st.sql += ") VALUES ";
  for (size_t row = 0; row < r.rows.size(); ++row) {
    st.sql += row ? ", (" : "(";
    for (size_t i = 0; i < r.columns.size(); ++i) {
      st.sql += i ? ", ?" : "?";
      st.params.push_back(std::move(r.rows[row][i]));
    }
    st.sql += ')';
  }
  if (r.on_conflict != OnConflict::Fail) {
    std::vector<const Column*> updated;
    for (const auto* c : r.merge_columns.empty() ? r.columns : r.merge_columns) {
      bool in_target = false;
      for (const auto* t : r.conflict_target) in_target = in_target || t == c;
      if (!in_target) updated.push_back(c);
    }
    st.sql += " ON CONFLICT";
    if (!r.conflict_target.empty()) {
      st.sql += " (";
      for (size_t i = 0; i < r.conflict_target.size(); ++i) {
        if (i) st.sql += ", ";
        st.sql += quoted(r.conflict_target[i]->name);
      }
      st.sql += ')';
    }
    if (r.on_conflict == OnConflict::Ignore || updated.empty() || r.conflict_target.empty()) {
      st.sql += " DO NOTHING";
    } else {
      st.sql += " DO UPDATE SET ";
      for (size_t i = 0; i < updated.size(); ++i) {
        if (i) st.sql += ", ";
        st.sql += quoted(updated[i]->name) + " = excluded." + quoted(updated[i]->name);
      }
    }
  }
  append_returning(st.sql, r.returning, dialect);
  return st;
}

Statement build_update(const UpdateRequest& r, Dialect dialect) {
  Statement st;
  st.sql = "UPDATE " + quoted(r.table->name) + " SET ";
  for (size_t i = 0; i < r.set.size(); ++i) {
    if (i) st.sql += ", ";
    st.sql += quoted(r.set[i].first->name) + " = ?";
    st.params.push_back(r.set[i].second);
  }
  append_where(st.sql, st.params, r.where);
  append_returning(st.sql, r.returning, dialect);
  return st;
}

}  // namespace velora
