#include <gtest/gtest.h>

#include "test_stores.h"

namespace velora {
namespace {

constexpr const char* kUid = "11111111-1111-4111-8111-111111111111";
constexpr const char* kOther = "22222222-2222-4222-8222-222222222222";
constexpr Micros kWindow = 10'000'000;

class StoreTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    holder_ = std::make_unique<testing::TestStore>(GetParam());
    ASSERT_EQ(holder_->problem(), "");
    store_ = holder_->get();
  }

  std::vector<const Column*> all(const Table& t) {
    std::vector<const Column*> out;
    for (const auto& c : t.columns) out.push_back(&c);
    return out;
  }

  StoreResult<std::vector<Row>> upsert_kv(const std::string& user, const std::string& key,
                                          const std::string& json, Micros at) {
    const Table& t = kv_store_table();
    InsertRequest r{&t,
                    all(t),
                    {{user, key, json, Timestamp{at}}},
                    OnConflict::Merge,
                    {t.find("user_id"), t.find("key")},
                    {},
                    {}};
    return store_->insert(r);
  }

  std::vector<Row> read_kv(const std::string& user, const std::string& key) {
    const Table& t = kv_store_table();
    SelectRequest s{&t,
                    {t.find("value"), t.find("updated_at")},
                    {Condition{{Filter{t.find("user_id"), FilterOp::Eq, false, {user}}}},
                     Condition{{Filter{t.find("key"), FilterOp::Eq, false, {key}}}}},
                    {},
                    std::nullopt,
                    std::nullopt};
    auto rows = store_->select(s);
    EXPECT_TRUE(rows) << rows.error().message;
    return rows ? *rows : std::vector<Row>{};
  }

  std::unique_ptr<testing::TestStore> holder_;
  Store* store_ = nullptr;
};

TEST_P(StoreTest, KvRowsKeepTheSentTextAndTime) {
  const std::string json = R"({"sections":[{"name":"Genel","ş":1.50}]})";
  ASSERT_TRUE(upsert_kv(kUid, "sections", json, 1714566896789123));
  auto rows = read_kv(kUid, "sections");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(std::get<std::string>(rows[0][0]), json);
  EXPECT_EQ(as_micros(rows[0][1]), 1714566896789123);

  ASSERT_TRUE(upsert_kv(kUid, "sections", "[2]", 1714566896790000));
  rows = read_kv(kUid, "sections");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(std::get<std::string>(rows[0][0]), "[2]");
  EXPECT_EQ(as_micros(rows[0][1]), 1714566896790000);
  EXPECT_TRUE(read_kv(kOther, "sections").empty());
}

// PostgreSQL would end a text parameter at the NUL; both engines refuse it and keep the row.
TEST_P(StoreTest, TextWithANulIsRefusedAndNoRowChanges) {
  ASSERT_TRUE(upsert_kv(kUid, "sections", R"(["real"])", 1714566896789123));
  for (const std::string& key : {std::string("sections\0junk", 13), std::string("\0", 1)}) {
    auto written = upsert_kv(kUid, key, R"(["junk"])", 1714566896789124);
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().kind, StoreError::Kind::Invalid);
  }
  const Table& t = kv_store_table();
  SelectRequest everything{&t,
                           {t.find("key"), t.find("value")},
                           {Condition{{Filter{t.find("user_id"), FilterOp::Eq, false, {kUid}}}}},
                           {},
                           std::nullopt,
                           std::nullopt};
  auto rows = store_->select(everything);
  ASSERT_TRUE(rows);
  ASSERT_EQ(rows->size(), 1u);
  EXPECT_EQ(text_view((*rows)[0][0]), "sections");
  EXPECT_EQ(text_view((*rows)[0][1]), R"(["real"])");
}

TEST_P(StoreTest, RowsComeInTheColumnOrderAskedForEvenWithARepeat) {
  ASSERT_TRUE(upsert_kv(kUid, "k", "[1]", 1714566896789123));
  const Table& t = kv_store_table();
  SelectRequest s{
      &t,
      {t.find("updated_at"), t.find("key"), t.find("value"), t.find("key")},
      {Condition{{Filter{t.find("user_id"), FilterOp::Eq, false, {std::string(kUid)}}}}},
      {},
      std::nullopt,
      std::nullopt};
  auto rows = store_->select(s);
  ASSERT_TRUE(rows) << rows.error().message;
  ASSERT_EQ(rows->size(), 1u);
  const Row& row = (*rows)[0];
  ASSERT_EQ(row.size(), 4u);
  EXPECT_EQ(as_micros(row[0]), 1714566896789123);
  EXPECT_EQ(std::get<std::string>(row[1]), "k");
  EXPECT_EQ(std::get<std::string>(row[2]), "[1]");
  EXPECT_EQ(std::get<std::string>(row[3]), "k");
}

TEST_P(StoreTest, PlainInsertOfAnExistingKeyConflicts) {
  ASSERT_TRUE(upsert_kv(kUid, "k", "1", 0));
  const Table& t = kv_store_table();
  InsertRequest r{&t,
                  all(t),
                  {{std::string(kUid), std::string("k"), std::string("2"), Timestamp{0}}},
                  OnConflict::Fail,
                  {},
                  {},
                  {}};
  auto result = store_->insert(r);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().kind, StoreError::Kind::Conflict);
}

TEST_P(StoreTest, SharesListNewestFirstAndUpdateOnlyMatchingRows) {
  const Table& t = shares_table();
  std::vector<std::string> ids = {"aaaaaaaa-0000-4000-8000-000000000001",
                                  "aaaaaaaa-0000-4000-8000-000000000002",
                                  "aaaaaaaa-0000-4000-8000-000000000003"};
  for (size_t i = 0; i < ids.size(); ++i) {
    InsertRequest r{
        &t,
        all(t),
        {{ids[i], std::string(kUid), std::string("bob@example.com"), std::string("item"),
          std::string("{}"), nullptr, std::string("pending"), Timestamp{Micros(1000 + i)}}},
        OnConflict::Fail,
        {},
        {},
        {}};
    ASSERT_TRUE(store_->insert(r));
  }
  SelectRequest s{
      &t,
      {t.find("id")},
      {Condition{
          {Filter{t.find("sender_id"), FilterOp::Eq, false, {std::string(kOther)}},
           Filter{
               t.find("receiver_email"), FilterOp::Eq, false, {std::string("bob@example.com")}}}}},
      {OrderBy{t.find("created_at"), true, std::nullopt}},
      2,
      std::nullopt};
  auto rows = store_->select(s);
  ASSERT_TRUE(rows);
  ASSERT_EQ(rows->size(), 2u);
  EXPECT_EQ(std::get<std::string>((*rows)[0][0]), ids[2]);
  EXPECT_EQ(std::get<std::string>((*rows)[1][0]), ids[1]);

  UpdateRequest u{
      &t,
      {{t.find("status"), Value(std::string("accepted"))}},
      {Condition{{Filter{t.find("id"), FilterOp::Eq, false, {ids[0]}}}},
       Condition{{Filter{t.find("status"), FilterOp::Eq, false, {std::string("pending")}}}}},
      {t.find("id"), t.find("status")}};
  auto updated = store_->update(u);
  ASSERT_TRUE(updated);
  ASSERT_EQ(updated->size(), 1u);
  EXPECT_EQ(std::get<std::string>((*updated)[0][1]), "accepted");
  updated = store_->update(u);  // no longer pending
  ASSERT_TRUE(updated);
  EXPECT_TRUE(updated->empty());
}

TEST_P(StoreTest, RefreshTokensRotateAndReuseEndsTheSession) {
  auto user = store_->sign_in_user("ada@example.com", "email", "{}", 1);
  ASSERT_TRUE(user);
  Session s{"session-1", user->id, "otp", 1, 1};
  ASSERT_TRUE(store_->create_session(s, "h1"));
  auto rotated = store_->rotate_refresh_token("h1", "h2", 2, kWindow);
  ASSERT_TRUE(rotated);
  EXPECT_EQ(rotated->outcome, Rotation::Outcome::Rotated);
  EXPECT_EQ(rotated->session->refreshed_at, 2);
  auto reused = store_->rotate_refresh_token("h1", "h3", 3, kWindow);
  ASSERT_TRUE(reused);
  EXPECT_EQ(reused->outcome, Rotation::Outcome::Reused);
  auto session = store_->find_session("session-1");
  ASSERT_TRUE(session);
  EXPECT_FALSE(*session);
  auto after = store_->rotate_refresh_token("h2", "h4", 4, kWindow);
  ASSERT_TRUE(after);
  EXPECT_EQ(after->outcome, Rotation::Outcome::NotFound);
}

// The same token exchanged again for the same new token: within the window the session stays
// and the answer is the same; once the new token was exchanged too, a retry is refused but ends
// nothing; after the window the retry ends the session.
TEST_P(StoreTest, ARefreshRetriedWithinTheWindowGetsTheSameSession) {
  auto user = store_->sign_in_user("ada@example.com", "email", "{}", 1);
  ASSERT_TRUE(user);
  const Micros t = 1000 * kWindow;
  ASSERT_TRUE(store_->create_session({"s", user->id, "otp", 1, 1}, "a"));
  ASSERT_EQ(store_->rotate_refresh_token("a", "b", t, kWindow)->outcome,
            Rotation::Outcome::Rotated);
  struct Case {
    const char* old_hash;
    const char* new_hash;
    Micros at;
    Rotation::Outcome outcome;
    bool session_left;
  };
  for (const Case& c : {
           Case{"a", "b", t + kWindow, Rotation::Outcome::Rotated, true},  // the same new token
           Case{"a", "z", t + 1, Rotation::Outcome::Reused, false},        // another: not a retry
       }) {
    auto r = store_->rotate_refresh_token(c.old_hash, c.new_hash, c.at, kWindow);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->outcome, c.outcome) << c.new_hash;
    if (c.outcome == Rotation::Outcome::Rotated) {
      EXPECT_EQ(r->session->id, "s");
    }
    EXPECT_EQ(store_->find_session("s")->has_value(), c.session_left) << c.new_hash;
  }

  ASSERT_TRUE(store_->create_session({"s2", user->id, "otp", 1, 1}, "p"));
  ASSERT_EQ(store_->rotate_refresh_token("p", "q", t, kWindow)->outcome,
            Rotation::Outcome::Rotated);
  ASSERT_EQ(store_->rotate_refresh_token("q", "r", t + 1, kWindow)->outcome,
            Rotation::Outcome::Rotated);
  EXPECT_EQ(store_->rotate_refresh_token("p", "q", t + 2, kWindow)->outcome,
            Rotation::Outcome::Superseded);
  EXPECT_TRUE(store_->find_session("s2")->has_value());
  EXPECT_EQ(store_->rotate_refresh_token("q", "r", t + 1 + kWindow + 1, kWindow)->outcome,
            Rotation::Outcome::Reused);
  EXPECT_FALSE(store_->find_session("s2")->has_value());
}

TEST_P(StoreTest, ALongSessionKeepsOnlyTheRecentExchangedTokens) {
  auto user = store_->sign_in_user("ada@example.com", "email", "{}", 1);
  ASSERT_TRUE(user);
  ASSERT_TRUE(store_->create_session({"s", user->id, "otp", 1, 1}, "t0"));
  for (int i = 1; i <= 15; ++i) {
    auto r = store_->rotate_refresh_token("t" + std::to_string(i - 1), "t" + std::to_string(i), i,
                                          kWindow);
    ASSERT_TRUE(r);
    ASSERT_EQ(r->outcome, Rotation::Outcome::Rotated) << i;
  }
  // t4 (exchanged long ago) is forgotten; t5 is among the last ten and its reuse ends the session.
  EXPECT_EQ(store_->rotate_refresh_token("t4", "x", 20, kWindow)->outcome,
            Rotation::Outcome::NotFound);
  EXPECT_EQ(store_->rotate_refresh_token("t5", "x", 20, kWindow)->outcome,
            Rotation::Outcome::Reused);
  EXPECT_FALSE(*store_->find_session("s"));
}

TEST_P(StoreTest, SignInCodesAreIssuedOncePerIntervalAndUsedOnce) {
  const CodeAttempts attempts{500, 2};
  SignInCode code{"ada@example.com", "hash-1", true, 100, 1000};
  auto first = store_->issue_code(code, 40, 2);
  ASSERT_TRUE(first);
  EXPECT_TRUE(first->issued);
  SignInCode again{"ada@example.com", "hash-2", false, 130, 1030};
  auto refused = store_->issue_code(again, 70, 2);  // the first was sent after 70
  ASSERT_TRUE(refused);
  EXPECT_FALSE(refused->issued);
  EXPECT_EQ(refused->last_sent_at, 100);
  ASSERT_TRUE(store_->issue_code(again, 100, 2)->issued);
  ASSERT_TRUE(store_->issue_code({"ada@example.com", "hash-3", true, 160, 1060}, 130, 2)->issued);
  using V = CodeUse::Verdict;
  EXPECT_EQ(store_->use_code("ada@example.com", "hash-1", 200, attempts)->verdict, V::Wrong)
      << "only the newest two are kept";
  EXPECT_EQ(store_->use_code("ada@example.com", "nope", 300, attempts)->verdict, V::Wrong);
  EXPECT_EQ(store_->use_code("ada@example.com", "hash-2", 400, attempts)->verdict, V::Locked);
  // The window began with the first wrong code.
  auto used = store_->use_code("ada@example.com", "hash-2", 200 + attempts.window, attempts);
  EXPECT_EQ(used->verdict, V::Accepted);
  EXPECT_FALSE(used->create_user);
  EXPECT_EQ(store_->use_code("ada@example.com", "hash-2", 900, attempts)->verdict, V::Wrong);
  EXPECT_EQ(store_->use_code("ada@example.com", "hash-3", 1060, attempts)->verdict, V::Wrong)
      << "expired";
  ASSERT_TRUE(store_->issue_code({"bob@example.com", "b", true, 100, 1000}, 0, 2)->issued);
  ASSERT_TRUE(store_->forget_code({"bob@example.com", "b", true, 100, 1000}));
  EXPECT_EQ(store_->use_code("bob@example.com", "b", 200, attempts)->verdict, V::Wrong);
  EXPECT_TRUE(store_->issue_code({"bob@example.com", "c", true, 101, 1000}, 100, 2)->issued);
}

TEST_P(StoreTest, RatesCountInFixedWindows) {
  EXPECT_TRUE(*store_->take_rate("b", 2, 100, 50, 3));
  EXPECT_FALSE(*store_->take_rate("b", 2, 110, 50, 3));
  EXPECT_TRUE(*store_->take_rate("b", 1, 120, 50, 3));
  EXPECT_FALSE(*store_->take_rate("b", 1, 149, 50, 3));
  EXPECT_TRUE(*store_->take_rate("other", 3, 149, 50, 3));
  EXPECT_TRUE(*store_->take_rate("b", 3, 150, 50, 3));
}

TEST_P(StoreTest, UsersAreFoundByAddressAndCollectProviders) {
  auto first = store_->sign_in_user("ada@example.com", "email", "{}", 10);
  ASSERT_TRUE(first);
  auto second = store_->sign_in_user("ada@example.com", "google", R"({"full_name":"Ada L."})", 20);
  ASSERT_TRUE(second);
  EXPECT_EQ(first->id, second->id);
  EXPECT_EQ(second->provider, "email");
  EXPECT_EQ(second->providers, "email,google");
  EXPECT_EQ(second->user_metadata, R"({"full_name":"Ada L."})");
  EXPECT_EQ(second->email_confirmed_at, 10);
  EXPECT_EQ(second->last_sign_in_at, 20);
}

TEST_P(StoreTest, FlowCodesAreTakenOnce) {
  ASSERT_TRUE(store_->save_flow_code({"fh", kUid, "google", "challenge", "s256", 99}));
  auto taken = store_->take_flow_code("fh");
  ASSERT_TRUE(taken && *taken);
  EXPECT_EQ((*taken)->challenge, "challenge");
  taken = store_->take_flow_code("fh");
  ASSERT_TRUE(taken);
  EXPECT_FALSE(*taken);
}

INSTANTIATE_TEST_SUITE_P(Engines, StoreTest, ::testing::Values("sqlite", "postgres"));

}  // namespace
}  // namespace velora
