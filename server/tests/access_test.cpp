#include "rest/access.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace velora {
namespace {

const Caller kAda{"11111111-1111-4111-8111-111111111111", "ada@example.com", "s1"};
const Caller kBob{"22222222-2222-4222-8222-222222222222", "bob@example.com", "s2"};
constexpr Micros kNow = 1'700'000'000 * kSecond;

RowDraft draft(const Table& t, std::initializer_list<std::pair<std::string_view, Value>> values) {
  RowDraft row(t.columns.size());
  for (const auto& [name, v] : values) row[column_index(t, t.find(name))] = v;
  return row;
}

const Value& at(const Table& t, const RowDraft& row, std::string_view column) {
  return *row[column_index(t, t.find(column))];
}

TEST(Access, ReadsAreLimitedToOwnRowsAndOwnShares) {
  auto kv = read_scope(kv_store_table(), kAda);
  ASSERT_EQ(kv.size(), 1u);
  EXPECT_EQ(kv[0].any[0].column->name, "user_id");
  EXPECT_EQ(std::get<std::string>(kv[0].any[0].values[0]), kAda.user_id);

  auto shares = read_scope(shares_table(), kAda);
  ASSERT_EQ(shares.size(), 1u);
  ASSERT_EQ(shares[0].any.size(), 2u);
  EXPECT_EQ(shares[0].any[0].column->name, "sender_id");
  EXPECT_EQ(shares[0].any[1].column->name, "receiver_email");
  EXPECT_EQ(std::get<std::string>(shares[0].any[1].values[0]), "ada@example.com");
}

TEST(Access, KvRowsBelongToTheCaller) {
  const Table& t = kv_store_table();
  std::vector<RowDraft> own = {draft(t, {{"key", std::string("sections")}})};
  ASSERT_TRUE(complete_insert(t, kAda, own, kNow));
  EXPECT_EQ(std::get<std::string>(at(t, own[0], "user_id")), kAda.user_id);
  EXPECT_EQ(std::get<Timestamp>(at(t, own[0], "updated_at")).micros, kNow);

  std::vector<RowDraft> foreign = {
      draft(t, {{"user_id", kBob.user_id}, {"key", std::string("sections")}})};
  auto refused = complete_insert(t, kAda, foreign, kNow);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().status, 403);
  EXPECT_EQ(refused.error().code, "42501");

  EXPECT_FALSE(update_scope(t, kAda, {{t.find("user_id"), Value(kBob.user_id)}}));
  auto scope = update_scope(t, kAda, {{t.find("value"), Value(std::string("1"))}});
  ASSERT_TRUE(scope);
  EXPECT_EQ(std::get<std::string>((*scope)[0].any[0].values[0]), kAda.user_id);
}

TEST(Access, ShareInsertIsStampedWithTheSendersVerifiedAddress) {
  const Table& t = shares_table();
  std::vector<RowDraft> rows = {
      draft(t, {{"sender_id", kAda.user_id},
                {"receiver_email", std::string("  Bob@Example.COM ")},
                {"content_type", std::string("item")},
                {"content_data",
                 std::string(R"({"_share_meta":{"senderEmail":"mallory@x","sentAt":5},)"
                             R"("content":{"t":1},"_share_meta":{"senderEmail":"eve@x"}})")}}),
      draft(t, {{"receiver_email", std::string("bob@example.com")},
                {"content_type", std::string("item")},
                {"content_data", std::string(R"({"content":{}})")}})};
  ASSERT_TRUE(complete_insert(t, kAda, rows, kNow));
  auto first = nlohmann::json::parse(std::get<std::string>(at(t, rows[0], "content_data")));
  // Whatever duplicate a reader keeps, it carries the verified address.
  EXPECT_EQ(first["_share_meta"]["senderEmail"], "ada@example.com");
  EXPECT_EQ(std::get<std::string>(at(t, rows[0], "content_data")).find("mallory"),
            std::string::npos);
  EXPECT_EQ(std::get<std::string>(at(t, rows[0], "content_data")).find("eve@x"), std::string::npos);
  EXPECT_EQ(std::get<std::string>(at(t, rows[0], "receiver_email")), "bob@example.com");
  EXPECT_EQ(std::get<std::string>(at(t, rows[0], "status")), "pending");
  EXPECT_EQ(std::get<std::string>(at(t, rows[0], "id")).size(), 36u);
  auto second = nlohmann::json::parse(std::get<std::string>(at(t, rows[1], "content_data")));
  EXPECT_EQ(second["_share_meta"]["senderEmail"], "ada@example.com");
  EXPECT_EQ(std::get<std::string>(at(t, rows[1], "sender_id")), kAda.user_id);
}

TEST(Access, ShareInsertRefusals) {
  const Table& t = shares_table();
  auto base = [&](std::initializer_list<std::pair<std::string_view, Value>> extra) {
    RowDraft row = draft(t, {{"receiver_email", std::string("bob@example.com")},
                             {"content_type", std::string("item")},
                             {"content_data", std::string("{}")}});
    for (const auto& [name, v] : extra) row[column_index(t, t.find(name))] = v;
    return std::vector<RowDraft>{row};
  };
  struct Case {
    const char* name;
    std::vector<RowDraft> rows;
    int status;
  } cases[] = {
      {"someone else as sender", base({{"sender_id", kBob.user_id}}), 403},
      {"already accepted", base({{"status", std::string("accepted")}}), 403},
      {"own id", base({{"id", std::string("33333333-3333-4333-8333-333333333333")}}), 403},
      {"own created_at", base({{"created_at", Timestamp{0}}}), 403},
      {"content not an object", base({{"content_data", std::string("[1]")}}), 400},
  };
  for (auto& c : cases) {
    auto r = complete_insert(t, kAda, c.rows, kNow);
    ASSERT_FALSE(r) << c.name;
    EXPECT_EQ(r.error().status, c.status) << c.name;
  }
}

TEST(Access, OnlyTheReceiverAnswersAPendingShare) {
  const Table& t = shares_table();
  const Column* status = t.find("status");
  auto accepted = update_scope(t, kBob, {{status, Value(std::string("accepted"))}});
  ASSERT_TRUE(accepted);
  ASSERT_EQ(accepted->size(), 2u);
  EXPECT_EQ((*accepted)[0].any[0].column->name, "receiver_email");
  EXPECT_EQ(std::get<std::string>((*accepted)[0].any[0].values[0]), "bob@example.com");
  EXPECT_EQ(std::get<std::string>((*accepted)[1].any[0].values[0]), "pending");

  EXPECT_EQ(update_scope(t, kBob, {{status, Value(std::string("pending"))}}).error().status, 403);
  EXPECT_EQ(update_scope(t, kBob, {{t.find("message"), Value(std::string("hi"))}}).error().status,
            403);
  EXPECT_EQ(
      update_scope(t, kBob, {{t.find("receiver_email"), Value(std::string("x@y.z"))}}).error().code,
      "42501");
}

}  // namespace
}  // namespace velora
