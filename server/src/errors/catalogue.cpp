#include "errors/catalogue.h"

namespace velora::errors {
namespace {

ApiError auth(int status, std::string code, std::string message) {
  return {ErrorShape::Auth,   status,       std::move(code),
          std::move(message), std::nullopt, std::nullopt};
}

ApiError rest(int status, std::string code, std::string message,
              std::optional<std::string> details = std::nullopt,
              std::optional<std::string> hint = std::nullopt) {
  return {ErrorShape::Rest,   status,         std::move(code), std::move(message),
          std::move(details), std::move(hint)};
}

std::string quoted(std::string_view text) {
  return "\"" + std::string(text) + "\"";
}

}  // namespace

ApiError no_api_key(ErrorShape shape) {
  if (shape == ErrorShape::Auth) return auth(400, "no_api_key", "No API key found in request");
  return rest(400, "PGRST000", "No API key found in request", std::nullopt,
              "No `apikey` request header was found.");
}

ApiError invalid_api_key(ErrorShape shape) {
  if (shape == ErrorShape::Auth) return auth(401, "invalid_api_key", "Invalid API key");
  return rest(401, "PGRST000", "Invalid API key", std::nullopt,
              "Double check the publishable key.");
}

ApiError transport(ErrorShape shape, int status) {
  std::string message = status == 413   ? "Payload Too Large"
                        : status == 404 ? "Not Found"
                        : status == 400 ? "Bad Request"
                        : status == 411 ? "Length Required"
                        : status == 429 ? "Too Many Requests"
                        : status == 431 ? "Request Header Fields Too Large"
                                        : "Request failed";
  if (shape == ErrorShape::Auth)
    return auth(status, status == 413 ? "request_too_large" : "request_failed", message);
  return rest(status, status == 413 ? "PGRST413" : "PGRST000", message);
}

ApiError internal_error(ErrorShape shape) {
  if (shape == ErrorShape::Auth) return auth(500, "unexpected_failure", "Internal error");
  return rest(500, "XX000", "Internal error");
}

ApiError invalid_path() {
  return rest(404, "PGRST125", "Invalid path specified in request URL");
}

ApiError bad_json() {
  return auth(400, "bad_json", "Could not parse request body as JSON");
}
ApiError auth_route_not_found() {
  return auth(404, "not_found", "Not found");
}
ApiError email_required() {
  return auth(400, "validation_failed", "An email address is required");
}
ApiError phone_provider_disabled() {
  return auth(400, "phone_provider_disabled", "Unsupported phone provider");
}
ApiError unsupported_verification_type() {
  return auth(400, "validation_failed", "Unsupported verification type");
}
ApiError verify_fields_required() {
  return auth(400, "validation_failed", "Verify requires an email and a token");
}
ApiError unsupported_grant_type() {
  return auth(400, "validation_failed", "unsupported_grant_type");
}
ApiError unsupported_logout_scope() {
  return auth(400, "validation_failed", "Unsupported logout scope");
}
ApiError invalid_email() {
  return auth(400, "email_address_invalid", "Invalid email address");
}

ApiError otp_expired() {
  return auth(403, "otp_expired", "Token has expired or is invalid");
}
ApiError otp_disabled() {
  return auth(422, "otp_disabled", "Signups not allowed for otp");
}
ApiError over_email_send_rate_limit(int seconds) {
  return auth(429, "over_email_send_rate_limit",
              "For security purposes, you can only request this after " + std::to_string(seconds) +
                  " seconds.");
}
ApiError email_rate_limit_exceeded() {
  return auth(429, "over_email_send_rate_limit", "Email rate limit exceeded");
}
ApiError over_request_rate_limit() {
  return auth(429, "over_request_rate_limit", "Request rate limit reached");
}
ApiError email_send_failed() {
  return auth(424, "email_send_failed", "Error sending sign-in email");
}

ApiError no_authorization() {
  return auth(401, "no_authorization", "This endpoint requires a valid Bearer token");
}
ApiError bad_jwt(TokenError why) {
  switch (why) {
    case TokenError::Expired:
      return auth(403, "bad_jwt", "invalid JWT: token is expired");
    case TokenError::MissingClaims:
      return auth(403, "bad_jwt", "invalid JWT: missing claims");
    case TokenError::SessionEnded:
      return session_not_found();
    case TokenError::Unverifiable:
      break;
  }
  return auth(403, "bad_jwt", "invalid JWT: unable to parse or verify signature");
}
ApiError session_not_found() {
  return auth(403, "session_not_found", "Session from session_id claim in JWT does not exist");
}
ApiError token_user_not_found() {
  return auth(403, "user_not_found", "User from sub claim in JWT does not exist");
}
ApiError refresh_token_required() {
  return auth(400, "validation_failed", "Refresh Token is required");
}
ApiError refresh_token_not_found() {
  return auth(400, "refresh_token_not_found", "Invalid Refresh Token: Refresh Token Not Found");
}
ApiError refresh_token_already_used() {
  return auth(400, "refresh_token_already_used", "Invalid Refresh Token: Already Used");
}

ApiError provider_not_enabled() {
  return auth(400, "validation_failed", "Unsupported provider: provider is not enabled");
}
ApiError code_challenge_method_unsupported() {
  return auth(400, "validation_failed", "Code challenge method not supported");
}
ApiError bad_oauth_state() {
  return auth(400, "bad_oauth_state", "OAuth state is invalid or has expired");
}
ApiError pkce_fields_required() {
  return auth(400, "validation_failed",
              "invalid request: both auth code and code verifier should be non-empty");
}
ApiError flow_state_not_found() {
  return auth(404, "flow_state_not_found", "invalid flow state, no valid flow state found");
}
ApiError flow_state_expired() {
  return auth(400, "flow_state_expired", "Flow state has expired");
}
ApiError bad_code_verifier() {
  return auth(403, "bad_code_verifier",
              "code challenge does not match previously saved code verifier");
}
ApiError user_not_found() {
  return auth(404, "user_not_found", "User not found");
}
ApiError auth_store_failure() {
  return auth(500, "unexpected_failure", "Database error, please try again");
}

ApiError sign_in_first(std::string_view table) {
  return rest(401, "42501", "permission denied for table " + std::string(table), std::nullopt,
              "Sign in first.");
}
ApiError jwt_rejected(TokenError why) {
  // The client treats an ended session as it treats an expired token: it refreshes, is told
  // the session is gone, and signs out.
  if (why == TokenError::Expired || why == TokenError::SessionEnded)
    return rest(401, "PGRST303", "JWT expired");
  return rest(401, "PGRST301", "JWT could not be verified");
}
ApiError row_security(std::string_view table) {
  return rest(403, "42501",
              "new row violates row-level security policy for table " + quoted(table));
}
ApiError permission_denied(std::string_view table) {
  return rest(403, "42501", "permission denied for table " + std::string(table));
}

ApiError table_not_found(std::string_view table) {
  return rest(404, "PGRST205",
              "Could not find the table 'public." + std::string(table) + "' in the schema cache");
}
ApiError method_not_supported(std::string_view method) {
  return rest(405, "PGRST117", "Unsupported HTTP method: " + std::string(method));
}
ApiError parse_failure(std::string_view what) {
  return rest(400, "PGRST100", "failed to parse " + std::string(what));
}
ApiError unknown_column(std::string_view table, std::string_view column) {
  return rest(400, "42703",
              "column " + std::string(table) + "." + std::string(column) + " does not exist");
}
ApiError unknown_body_column(std::string_view table, std::string_view column) {
  return rest(400, "PGRST204",
              "Could not find the '" + std::string(column) + "' column of '" + std::string(table) +
                  "' in the schema cache");
}
ApiError invalid_body(std::string details) {
  return rest(400, "PGRST102", "Empty or invalid json", std::move(details));
}
ApiError too_many_rows(size_t limit) {
  return rest(413, "PGRST413", "Too many rows in one request",
              "At most " + std::to_string(limit) + " rows may be sent in one request",
              "Send the rows in several requests");
}
ApiError update_needs_one_object() {
  return invalid_body("an update takes one object");
}
ApiError json_comparison() {
  return rest(400, "42883", "operator does not exist: json = unknown", std::nullopt,
              "No operator matches the given name and argument types.");
}
ApiError json_ordering() {
  return rest(400, "42883", "could not identify an ordering operator for type json");
}
ApiError invalid_uuid(std::string_view text) {
  return rest(400, "22P02", "invalid input syntax for type uuid: " + quoted(text));
}
ApiError invalid_timestamp(std::string_view text) {
  return rest(400, "22007",
              "invalid input syntax for type timestamp with time zone: " + quoted(text));
}
ApiError unsupported_unicode_escape() {
  return rest(400, "22P05", "unsupported Unicode escape sequence");
}
ApiError nul_in_text() {
  return rest(400, "22P05", "unsupported Unicode escape sequence",
              "\\u0000 cannot be converted to text.");
}
ApiError conflict_target_mismatch() {
  return rest(400, "42P10",
              "there is no unique or exclusion constraint matching the ON CONFLICT target");
}
ApiError too_many_shares_sent(size_t per_hour) {
  return rest(429, "54000", "Too many shares sent",
              "At most " + std::to_string(per_hour) + " shares may be sent in an hour",
              "Try again later");
}
ApiError too_many_pending_shares(size_t limit) {
  return rest(429, "54000", "Too many shares are waiting for this receiver",
              "At most " + std::to_string(limit) + " shares may wait for one receiver",
              "The receiver must accept or reject some first");
}
ApiError share_content_not_object() {
  return rest(400, "23514",
              "new row for relation \"shares\" violates check constraint "
              "\"shares_content_data_object\"",
              "content_data must be a JSON object");
}
ApiError not_null(std::string_view table, std::string_view column) {
  return rest(400, "23502",
              "null value in column " + quoted(column) + " of relation " + quoted(table) +
                  " violates not-null constraint");
}
ApiError single_object_required(size_t rows) {
  return rest(406, "PGRST116", "Cannot coerce the result to a single JSON object",
              "The result contains " + std::to_string(rows) + " rows");
}

ApiError duplicate_key(std::string_view table) {
  return rest(
      409, "23505",
      "duplicate key value violates unique constraint " + quoted(std::string(table) + "_pkey"));
}
ApiError null_value() {
  return rest(400, "23502", "null value violates not-null constraint");
}
ApiError invalid_value() {
  return rest(400, "22023", "invalid value");
}
ApiError database_unavailable() {
  return rest(503, "PGRST000", "Database connection error");
}
ApiError database_error() {
  return rest(500, "XX000", "Database error");
}

}  // namespace velora::errors
