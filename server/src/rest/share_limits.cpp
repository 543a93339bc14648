#include "rest/share_limits.h"

#include <map>

#include "errors/catalogue.h"

namespace velora {
namespace {
constexpr Micros kHour = 3600 * kSecond;
}  // namespace

Result<Done, ApiError> take_share_allowance(RowStore& rows, UserStore& rates,
                                            const ShareLimits& limits, const Caller& caller,
                                            const std::vector<RowDraft>& drafts, Micros now) {
  const Table& table = shares_table();
  const Column* receiver = table.find("receiver_email");
  const Column* status = table.find("status");
  std::map<std::string, size_t> new_per_receiver;
  for (const RowDraft& row : drafts)
    if (const auto& to = row[column_index(table, receiver)]; to && !is_null(*to))
      ++new_per_receiver[text_or_empty(*to)];
  for (const auto& [to, added] : new_per_receiver) {
    if (added > limits.pending_per_receiver)
      return fail(errors::too_many_pending_shares(limits.pending_per_receiver));
    SelectRequest waiting{
        &table,
        {table.find("id")},
        {Condition{{Filter{receiver, FilterOp::Eq, false, {to}}}},
         Condition{{Filter{status, FilterOp::Eq, false, {std::string("pending")}}}}},
        {},
        static_cast<int64_t>(limits.pending_per_receiver),
        std::nullopt};
    auto found = rows.select(waiting);
    if (!found) return fail(errors::database_unavailable());
    if (found->size() + added > limits.pending_per_receiver)
      return fail(errors::too_many_pending_shares(limits.pending_per_receiver));
  }
  auto taken =
      rates.take_rate("shares-sender:" + caller.user_id, static_cast<int64_t>(drafts.size()), now,
                      kHour, static_cast<int64_t>(limits.per_sender_hour));
  if (!taken) return fail(errors::database_unavailable());
  if (!*taken) return fail(errors::too_many_shares_sent(limits.per_sender_hour));
  return Done{};
}

}  // namespace velora
