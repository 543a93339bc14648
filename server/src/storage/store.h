// Everything the server keeps, behind one interface per domain, with an SQLite and a PostgreSQL
// implementation. Each part of the server takes only the domain it needs.
#pragma once

#include "storage/row_store.h"
#include "storage/session_store.h"
#include "storage/user_store.h"

namespace velora {

class Store : public UserStore, public SessionStore, public RowStore {};

}  // namespace velora
