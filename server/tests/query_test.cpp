#include "rest/query.h"

#include <gtest/gtest.h>

#include "storage/sql_builder.h"
#include "velora/form.h"

namespace velora {
namespace {

constexpr const char* kUid = "3A186CC8-FB76-4DF9-B1DC-9881C665E864";

TEST(RestQuery, ParsesWhatTheClientWrites) {
  auto q = parse_query(kv_store_table(), {{"select", "value,updated_at"},
                                          {"user_id", std::string("eq.") + kUid},
                                          {"key", "in.(sections,\"a,b\",\"q\\\"x\")"},
                                          {"value", "not.is.null"},
                                          {"order", "updated_at.desc.nullslast,key"},
                                          {"limit", "100"},
                                          {"offset", "5"}});
  ASSERT_TRUE(q) << q.error().message;
  ASSERT_EQ(q->select.size(), 2u);
  EXPECT_EQ(q->select[1]->name, "updated_at");
  ASSERT_EQ(q->filters.size(), 3u);
  const Filter& uid = q->filters[0].any[0];
  EXPECT_EQ(uid.op, FilterOp::Eq);
  EXPECT_EQ(std::get<std::string>(uid.values[0]), "3a186cc8-fb76-4df9-b1dc-9881c665e864");
  const Filter& keys = q->filters[1].any[0];
  EXPECT_EQ(keys.op, FilterOp::In);
  ASSERT_EQ(keys.values.size(), 3u);
  EXPECT_EQ(std::get<std::string>(keys.values[1]), "a,b");
  EXPECT_EQ(std::get<std::string>(keys.values[2]), "q\"x");
  const Filter& value = q->filters[2].any[0];
  EXPECT_TRUE(value.negated);
  EXPECT_EQ(value.op, FilterOp::IsNull);
  ASSERT_EQ(q->order.size(), 2u);
  EXPECT_TRUE(q->order[0].descending);
  EXPECT_EQ(q->order[0].nulls_first, false);
  EXPECT_EQ(q->limit, 100);
  EXPECT_EQ(q->offset, 5);
}

TEST(RestQuery, SelectsEveryColumnByDefault) {
  for (const QueryParams& params : {QueryParams{}, QueryParams{{"select", "*"}}}) {
    auto q = parse_query(shares_table(), params);
    ASSERT_TRUE(q);
    EXPECT_EQ(q->select.size(), shares_table().columns.size());
  }
}

TEST(RestQuery, RefusesBadInputWithTheDatabaseCodes) {
  struct Case {
    QueryParams params;
    std::string code;
  } cases[] = {
      {{{"user_id", "eq.not-a-uuid"}}, "22P02"}, {{{"updated_at", "gt.yesterday"}}, "22007"},
      {{{"password", "eq.x"}}, "42703"},         {{{"select", "value,secret"}}, "42703"},
      {{{"key", "like.a*"}}, "PGRST100"},        {{{"key", "eq"}}, "PGRST100"},
      {{{"key", "in.(a,b"}}, "PGRST100"},        {{{"key", "is.true"}}, "PGRST100"},
      {{{"value", "eq.{}"}}, "42883"},           {{{"order", "value.desc"}}, "42883"},
      {{{"order", "key.sideways"}}, "PGRST100"}, {{{"limit", "-1"}}, "PGRST100"},
      {{{"limit", "ten"}}, "PGRST100"},          {{{"on_conflict", "user_id,nope"}}, "42703"},
  };
  for (const auto& c : cases) {
    auto q = parse_query(kv_store_table(), c.params);
    ASSERT_FALSE(q) << c.params[0].first << "=" << c.params[0].second;
    EXPECT_EQ(q.error().code, c.code) << c.params[0].first << "=" << c.params[0].second;
    EXPECT_EQ(q.error().status, 400);
  }
}

TEST(SqlBuilder, ValuesAreBoundNeverWritten) {
  auto q = parse_query(kv_store_table(), {{"select", "value,updated_at"},
                                          {"key", "eq.x'); DROP TABLE kv_store; --"},
                                          {"order", "updated_at.desc"},
                                          {"limit", "1"}});
  ASSERT_TRUE(q);
  SelectRequest select{&kv_store_table(), q->select, q->filters, q->order, q->limit, q->offset};
  Statement sqlite = build_select(select, Dialect::Sqlite);
  EXPECT_EQ(sqlite.sql,
            "SELECT \"value\", \"updated_at\" FROM \"kv_store\" WHERE (\"key\" = ?) ORDER BY "
            "\"updated_at\" DESC NULLS FIRST LIMIT ?");
  ASSERT_EQ(sqlite.params.size(), 2u);
  EXPECT_EQ(std::get<std::string>(sqlite.params[0]), "x'); DROP TABLE kv_store; --");
  Statement pg = build_select(select, Dialect::Postgres);
  EXPECT_NE(pg.sql.find("(extract(epoch from \"updated_at\") * 1000000)::bigint"),
            std::string::npos);
}

TEST(SqlBuilder, UpsertMergesOnlyTheGivenColumns) {
  const Table& t = kv_store_table();
  InsertRequest insert{
      &t, {}, {}, OnConflict::Merge, {t.find("user_id"), t.find("key")}, {t.find("value")}, {}};
  for (const auto& c : t.columns) insert.columns.push_back(&c);
  insert.rows.push_back({std::string("u"), std::string("k"), std::string("1"), Timestamp{0}});
  Statement st = build_insert(insert, Dialect::Sqlite);
  EXPECT_EQ(st.sql,
            "INSERT INTO \"kv_store\" (\"user_id\", \"key\", \"value\", \"updated_at\") VALUES (?, "
            "?, ?, ?) ON CONFLICT (\"user_id\", \"key\") DO UPDATE SET \"value\" = "
            "excluded.\"value\"");
  EXPECT_EQ(st.params.size(), 4u);
}

}  // namespace
}  // namespace velora
