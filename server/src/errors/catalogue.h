// Every error the API answers, each with its status, code, message and hint defined once here.
// Auth errors take the shape of the auth endpoints, REST errors that of the tables; the few that
// both answer (keys, transport limits) take the shape of the endpoint that was asked.
#pragma once

#include <string>
#include <string_view>

#include "auth/token_error.h"
#include "errors/api_error.h"

namespace velora::errors {

// The publishable key and the request as the HTTP layer sees it.
ApiError no_api_key(ErrorShape shape);
ApiError invalid_api_key(ErrorShape shape);
// A status the HTTP layer answers before any handler runs (400, 404, 411, 413, 429, 431).
ApiError transport(ErrorShape shape, int status);
ApiError internal_error(ErrorShape shape);
ApiError invalid_path();

// Auth: requests.
ApiError bad_json();
ApiError auth_route_not_found();
ApiError email_required();
ApiError phone_provider_disabled();
ApiError unsupported_verification_type();
ApiError verify_fields_required();
ApiError unsupported_grant_type();
ApiError unsupported_logout_scope();
ApiError invalid_email();
// Auth: codes and sign-up.
ApiError otp_expired();
ApiError otp_disabled();
ApiError over_email_send_rate_limit(int seconds);
ApiError email_rate_limit_exceeded();
ApiError over_request_rate_limit();
ApiError email_send_failed();
// Auth: sessions and tokens.
ApiError no_authorization();
ApiError bad_jwt(TokenError why);
ApiError session_not_found();
ApiError token_user_not_found();
ApiError refresh_token_required();
ApiError refresh_token_not_found();
ApiError refresh_token_already_used();
// Auth: OAuth.
ApiError provider_not_enabled();
ApiError code_challenge_method_unsupported();
ApiError bad_oauth_state();
ApiError pkce_fields_required();
ApiError flow_state_not_found();
ApiError flow_state_expired();
ApiError bad_code_verifier();
ApiError user_not_found();
ApiError auth_store_failure();

// REST: access.
ApiError sign_in_first(std::string_view table);
ApiError jwt_rejected(TokenError why);
ApiError row_security(std::string_view table);
ApiError permission_denied(std::string_view table);
// REST: the request.
ApiError table_not_found(std::string_view table);
ApiError method_not_supported(std::string_view method);
ApiError parse_failure(std::string_view what);
ApiError unknown_column(std::string_view table, std::string_view column);
ApiError unknown_body_column(std::string_view table, std::string_view column);
ApiError invalid_body(std::string details);
ApiError update_needs_one_object();
ApiError too_many_rows(size_t limit);
ApiError json_comparison();
ApiError json_ordering();
ApiError invalid_uuid(std::string_view text);
ApiError invalid_timestamp(std::string_view text);
ApiError unsupported_unicode_escape();
ApiError nul_in_text();
ApiError conflict_target_mismatch();
ApiError share_content_not_object();
ApiError too_many_shares_sent(size_t per_hour);
ApiError too_many_pending_shares(size_t limit);
ApiError not_null(std::string_view table, std::string_view column);
ApiError single_object_required(size_t rows);
// REST: the database.
ApiError duplicate_key(std::string_view table);
ApiError null_value();
ApiError invalid_value();
ApiError database_unavailable();
ApiError database_error();

}  // namespace velora::errors
