#include "http/gate.h"

#include "errors/catalogue.h"
#include "util/crypto.h"
#include "velora/text.h"

namespace velora {

std::optional<ApiError> key_problem(const HttpRequest& request, std::string_view publishable_key,
                                    ErrorShape shape) {
  std::string_view given = request.header("apikey");
  if (given.empty()) return errors::no_api_key(shape);
  if (!constant_time_equal(given, publishable_key)) return errors::invalid_api_key(shape);
  return std::nullopt;
}

std::string bearer_token(const HttpRequest& request) {
  std::string_view authorization = request.header("Authorization");
  if (!starts_with_ascii_ci(authorization, "bearer ")) return {};
  return std::string(trim_ascii(authorization.substr(7)));
}

Result<Caller, ApiError> rest_caller(const HttpRequest& request, std::string_view publishable_key,
                                     const Sessions& sessions, std::string_view table, Micros now) {
  std::string token = bearer_token(request);
  if (token.empty() || token == publishable_key) return fail(errors::sign_in_first(table));
  auto caller = sessions.authenticate(token, now);
  if (!caller) return fail(errors::jwt_rejected(caller.error()));
  return *caller;
}

}  // namespace velora
