// Who may read and write which rows:
// - kv_store: a user reads and writes only rows whose user_id is their own.
// - shares: inserted only with sender_id = the caller; the server writes
//   content_data._share_meta.senderEmail from the caller's verified address and makes id,
//   created_at and the first status (pending). A share is listed to its sender and to the user
//   whose address equals receiver_email. Only that receiver may change it, only its status, and
//   only from pending to accepted or rejected.
#pragma once

#include <vector>

#include "auth/sessions.h"
#include "errors/api_error.h"
#include "rest/rows.h"
#include "storage/row_store.h"

namespace velora {

// Conditions added to every read of the table.
std::vector<Condition> read_scope(const Table& table, const Caller& caller);

// Checks new rows and completes them with the values the server owns.
Result<Done, ApiError> complete_insert(const Table& table, const Caller& caller,
                                       std::vector<RowDraft>& rows, Micros now);

// Checks the columns an update sets; gives the conditions that limit which rows it may change.
Result<std::vector<Condition>, ApiError> update_scope(
    const Table& table, const Caller& caller,
    const std::vector<std::pair<const Column*, Value>>& set);

}  // namespace velora
