// Command line and environment of velora-server.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "auth/code_sign_in.h"
#include "auth/google_provider.h"
#include "http/limits.h"
#include "mail/smtp.h"
#include "rest/share_limits.h"
#include "velora/result.h"

namespace velora {

struct Config {
  std::string listen_host = "127.0.0.1";
  int listen_port = 8787;  // TCP port; 0 picks a free one
  std::filesystem::path data_dir;
  std::string database_url;  // empty: SQLite in the data folder
  std::optional<std::filesystem::path> ui_dir;
  bool dev_oauth = false;

  std::string public_url;  // empty: derived from the listen address
  std::vector<std::string> redirect_urls;
  SmtpSettings smtp;            // url empty: the outbox
  GoogleSettings google;        // client_id empty: Google sign-in off
  std::string publishable_key;  // empty: generated into the data folder
  std::string jwt_secret;       // empty: read or generated
  std::string jwt_secret_file;
  HttpLimits http;     // what one client may cost
  size_t threads = 0;  // request threads, each with its own event loop; 0: twice the cores
  size_t max_rows_per_request = 10000;
  MailLimits mail;
  ShareLimits shares;
  std::vector<std::string> trusted_proxies;  // peers whose X-Real-IP names the client
  size_t db_pool = 0;  // connections; 0: 64 with SQLite (cheap, in-process), 16 with PostgreSQL
  std::string csp_connect_src;  // extra connect-src sources for the served application
};

struct Invocation {
  Config config;
  bool help = false;
};

using Environment = std::function<const char*(const char*)>;

Result<Invocation, std::string> parse_invocation(const std::vector<std::string>& args,
                                                 const Environment& env);
std::string help_text();

}  // namespace velora
