// How many shares one account may send, and how many may wait for one receiver: a signed-up
// account cannot flood another's inbox. Counted in the database, so every instance holds them.
#pragma once

#include <cstddef>
#include <vector>

#include "auth/sessions.h"
#include "errors/api_error.h"
#include "rest/rows.h"
#include "storage/row_store.h"
#include "storage/user_store.h"

namespace velora {

struct ShareLimits {
  size_t per_sender_hour = 100;
  size_t pending_per_receiver = 50;
};

// Checks completed share rows against the limits and counts them against the sender's hour.
Result<Done, ApiError> take_share_allowance(RowStore& rows, UserStore& rates,
                                            const ShareLimits& limits, const Caller& caller,
                                            const std::vector<RowDraft>& drafts, Micros now);

}  // namespace velora
