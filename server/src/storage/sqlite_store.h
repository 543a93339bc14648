// The embedded engine: one SQLite file in write-ahead-log mode.
#pragma once

#include <memory>
#include <string>

#include "storage/store.h"

namespace velora {

Result<std::unique_ptr<Store>, StoreError> open_sqlite_store(const std::string& path,
                                                             size_t pool_size);

}  // namespace velora
