// The checks an API request passes before its handler runs: the publishable key on every call,
// and for the REST tables a signed-in caller from the bearer token.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "auth/sessions.h"
#include "errors/api_error.h"
#include "http/request.h"

namespace velora {

// A missing key is a 400, a wrong one a 401, in the shape of the endpoint asked.
std::optional<ApiError> key_problem(const HttpRequest& request, std::string_view publishable_key,
                                    ErrorShape shape);

// The value of "Authorization: Bearer …"; empty when there is none.
std::string bearer_token(const HttpRequest& request);

// Who calls the REST table `table`: the publishable key in place of a token is no sign-in.
Result<Caller, ApiError> rest_caller(const HttpRequest& request, std::string_view publishable_key,
                                     const Sessions& sessions, std::string_view table, Micros now);

}  // namespace velora
