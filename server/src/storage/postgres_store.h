// The PostgreSQL engine (libpq), for a server that shares one database with others.
#pragma once

#include <memory>
#include <string>

#include "storage/store.h"

namespace velora {

Result<std::unique_ptr<Store>, StoreError> open_postgres_store(const std::string& url,
                                                               size_t pool_size);

}  // namespace velora
