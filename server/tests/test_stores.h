// Opens a fresh store of either engine for a test: SQLite in a temporary folder, or PostgreSQL
// in a schema of its own in the database named by VELORA_TEST_DATABASE_URL.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "storage/store.h"

namespace velora::testing {

class TestStore {
 public:
  explicit TestStore(const std::string& engine);
  ~TestStore();
  Store* get() { return store_.get(); }
  // Empty when the store opened; otherwise why it did not.
  const std::string& problem() const { return problem_; }

 private:
  std::unique_ptr<Store> store_;
  std::filesystem::path dir_;
  std::string pg_url_;
  std::string schema_;
  std::string problem_;
};

std::filesystem::path make_temp_dir();

}  // namespace velora::testing
