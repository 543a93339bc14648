#include "app/config.h"

#include <charconv>

#include "util/text.h"

namespace velora {
namespace {

Result<Done, std::string> parse_listen(const std::string& text, Config& c) {
  auto colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0)
    return fail("--listen expects HOST:PORT, got \"" + text + "\"");
  std::string host = text.substr(0, colon);
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
    host = host.substr(1, host.size() - 2);
  int port = -1;
  std::string_view p = std::string_view(text).substr(colon + 1);
  auto [end, ec] = std::from_chars(p.data(), p.data() + p.size(), port);
  if (ec != std::errc() || end != p.data() + p.size() || port < 0 || port > 65535)
    return fail("--listen: \"" + std::string(p) + "\" is not a port number");
  c.listen_host = host;
  c.listen_port = port;
  return Done{};
}

Result<size_t, std::string> positive(const char* name, const char* text, size_t max) {
  size_t n = 0;
  std::string_view s(text);
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
  if (ec != std::errc() || end != s.data() + s.size() || n == 0 || n > max)
    return fail(std::string(name) + ": \"" + std::string(s) + "\" is not a valid number");
  return n;
}

std::string without_trailing_slash(std::string url) {
  while (!url.empty() && url.back() == '/') url.pop_back();
  return url;
}

}  // namespace

std::string help_text() {
  return R"(Usage: velora-server --listen HOST:PORT --data DIR [--database URL] [--ui DIR] [--dev-oauth]

The backend of Velora: accounts (sign-in by e-mail code or Google), the kv_store and shares
tables, over the HTTP interface of the official JavaScript client.

Options:
  --listen HOST:PORT  address to listen on (default 127.0.0.1:8787; port 0 picks a free one)
  --data DIR          data folder: the SQLite database, the generated publishable key and
                      JWT signing secret (mode 0600), and outbox/ with the mails (required)
  --database URL      use PostgreSQL (postgres://user@host:port/db) instead of SQLite
  --ui DIR            serve the built application tree from DIR at /
  --dev-oauth         sign in "with Google" through a local page that asks for an address
                      (for tests and one-machine use; off unless given)
  --help              show this text

Environment:
  VELORA_DATABASE_URL          like --database (keeps a password out of the process list)
  VELORA_PUBLISHABLE_KEY       the key every request must carry (default: generated)
  VELORA_JWT_SECRET            secret that signs access tokens, at least 32 characters
  VELORA_JWT_SECRET_FILE       file holding that secret (default: DIR/jwt_secret, generated)
  VELORA_PUBLIC_URL            this server's address as browsers reach it (default: from --listen)
  VELORA_REDIRECT_URLS         comma-separated addresses allowed as OAuth redirect_to, with
                               wildcards * and ** (this server's own pages are always allowed)
  VELORA_GOOGLE_CLIENT_ID      Google OAuth client; Google sign-in is off without it
  VELORA_GOOGLE_CLIENT_SECRET
  VELORA_OAUTH_AUTHORIZE_URL   provider endpoints (default: Google's)
  VELORA_OAUTH_TOKEN_URL
  VELORA_OAUTH_USERINFO_URL
  VELORA_SMTP_URL              smtp://host:587 or smtps://host:465; without it mails go to
                               DIR/outbox/ and the page /_dev/mail (local clients only)
  VELORA_SMTP_USER, VELORA_SMTP_PASSWORD
  VELORA_SMTP_FROM             sender, e.g. "Velora <login@example.com>" (needed with SMTP)
  VELORA_MAX_BODY_BYTES        largest request body (default 67108864); a larger stated
                               length is answered 413 before the body is read
  VELORA_MAX_ROWS_PER_REQUEST  most rows one insert may carry (default 10000); more is answered
                               413 (PGRST413) before any is stored
  VELORA_MAILS_PER_CLIENT_HOUR sign-in mails one client address may cause per hour (default
                               30); more is answered 429 over_request_rate_limit
  VELORA_MAILS_PER_HOUR        sign-in mails per hour in all (default 1000); more is answered
                               429 over_email_send_rate_limit
  VELORA_SHARES_PER_SENDER_HOUR
                               shares one account may send per hour (default 100)
  VELORA_PENDING_SHARES_PER_RECEIVER
                               shares waiting for one receiver (default 50)
  VELORA_TRUSTED_PROXIES       comma-separated addresses of reverse proxies; a request from one
                               is counted against the client its X-Real-IP header names
  VELORA_MAX_HEAD_BYTES        largest request line and header fields together (default 16384)
  VELORA_MAX_HEADER_LINES      most header fields in one request (default 100)
  VELORA_HEAD_DEADLINE_MS      time to send a whole request head (default 10000)
  VELORA_BODY_DEADLINE_MS      time to send a body, and to take a reply (default 60000)
  VELORA_IDLE_TIMEOUT_MS       a kept-alive connection closes after this long without a
                               request (default 5000)
  VELORA_MAX_CONNECTIONS_PER_ADDRESS
                               connections one client address may hold at once (default 128);
                               more are answered 429 and closed
  VELORA_LISTEN_BACKLOG        connections waiting to be accepted (default 1024; the system's
                               net.core.somaxconn caps it)
  VELORA_THREADS               request threads, each serving its connections (default twice
                               the cores)
  VELORA_DB_POOL               database connections (default 64 with SQLite, 16 with PostgreSQL)
  VELORA_CSP_CONNECT_SRC       extra connect-src sources for the served application
                               (e.g. the speech model host)
)";
}

Result<Invocation, std::string> parse_invocation(const std::vector<std::string>& args,
                                                 const Environment& env) {
  Invocation inv;
  Config& c = inv.config;
  auto value_of = [&](size_t& i) -> std::optional<std::string> {
    if (i + 1 >= args.size()) return std::nullopt;
    return args[++i];
  };
  bool have_data = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      inv.help = true;
      return inv;
    }
    if (a == "--dev-oauth") {
      c.dev_oauth = true;
      continue;
    }
    if (a != "--listen" && a != "--data" && a != "--database" && a != "--ui")
      return fail("unknown option \"" + a + "\" (see --help)");
    auto v = value_of(i);
    if (!v) return fail(a + " needs a value");
    if (a == "--listen") {
      if (auto r = parse_listen(*v, c); !r) return fail(r.error());
    } else if (a == "--data") {
      c.data_dir = *v;
      have_data = true;
    } else if (a == "--database") {
      c.database_url = *v;
    } else {
      c.ui_dir = std::filesystem::path(*v);
    }
  }
  if (!have_data) return fail(std::string("--data DIR is required (see --help)"));

  auto get = [&](const char* name) -> std::string {
    const char* v = env(name);
    return v ? std::string(v) : std::string();
  };
  if (c.database_url.empty()) c.database_url = get("VELORA_DATABASE_URL");
  c.publishable_key = get("VELORA_PUBLISHABLE_KEY");
  c.jwt_secret = get("VELORA_JWT_SECRET");
  c.jwt_secret_file = get("VELORA_JWT_SECRET_FILE");
  c.public_url = without_trailing_slash(get("VELORA_PUBLIC_URL"));
  const std::string redirect_urls = get("VELORA_REDIRECT_URLS");
  for (auto part : split(redirect_urls, ',')) {
    part = trim_ascii(part);
    if (!part.empty()) c.redirect_urls.emplace_back(part);
  }
  c.google.client_id = get("VELORA_GOOGLE_CLIENT_ID");
  c.google.client_secret = get("VELORA_GOOGLE_CLIENT_SECRET");
  if (auto v = get("VELORA_OAUTH_AUTHORIZE_URL"); !v.empty()) c.google.authorize_endpoint = v;
  if (auto v = get("VELORA_OAUTH_TOKEN_URL"); !v.empty()) c.google.token_endpoint = v;
  if (auto v = get("VELORA_OAUTH_USERINFO_URL"); !v.empty()) c.google.userinfo_endpoint = v;
  if (!c.google.client_id.empty() && c.google.client_secret.empty())
    return fail(std::string("VELORA_GOOGLE_CLIENT_SECRET is needed with VELORA_GOOGLE_CLIENT_ID"));
  c.smtp.url = get("VELORA_SMTP_URL");
  c.smtp.user = get("VELORA_SMTP_USER");
  c.smtp.password = get("VELORA_SMTP_PASSWORD");
  c.smtp.from = get("VELORA_SMTP_FROM");
  if (!c.smtp.url.empty() && c.smtp.from.empty())
    return fail(std::string("VELORA_SMTP_FROM is needed with VELORA_SMTP_URL"));
  struct Limit {
    const char* name;
    size_t* target;
    size_t max;
  };
  for (const Limit& l :
       {Limit{"VELORA_MAX_BODY_BYTES", &c.http.max_body_bytes, size_t{1} << 34},
        Limit{"VELORA_MAX_HEAD_BYTES", &c.http.max_head_bytes, size_t{1} << 20},
        Limit{"VELORA_MAX_HEADER_LINES", &c.http.max_header_lines, 10000},
        Limit{"VELORA_HEAD_DEADLINE_MS", &c.http.head_deadline_ms, 3600000},
        Limit{"VELORA_BODY_DEADLINE_MS", &c.http.body_deadline_ms, 3600000},
        Limit{"VELORA_IDLE_TIMEOUT_MS", &c.http.idle_timeout_ms, 3600000},
        Limit{"VELORA_MAX_CONNECTIONS_PER_ADDRESS", &c.http.max_connections_per_address, 1000000},
        Limit{"VELORA_LISTEN_BACKLOG", &c.http.listen_backlog, 65535},
        Limit{"VELORA_MAX_ROWS_PER_REQUEST", &c.max_rows_per_request, 1000000},
        Limit{"VELORA_MAILS_PER_CLIENT_HOUR", &c.mail.per_client_hour, 1000000},
        Limit{"VELORA_MAILS_PER_HOUR", &c.mail.per_hour, 100000000},
        Limit{"VELORA_SHARES_PER_SENDER_HOUR", &c.shares.per_sender_hour, 1000000},
        Limit{"VELORA_PENDING_SHARES_PER_RECEIVER", &c.shares.pending_per_receiver, 1000000},
        Limit{"VELORA_THREADS", &c.threads, 4096}, Limit{"VELORA_DB_POOL", &c.db_pool, 1024}}) {
    if (const char* v = env(l.name); v && *v) {
      auto n = positive(l.name, v, l.max);
      if (!n) return fail(n.error());
      *l.target = *n;
    }
  }
  const std::string proxies = get("VELORA_TRUSTED_PROXIES");
  for (auto part : split(proxies, ',')) {
    part = trim_ascii(part);
    if (!part.empty()) c.trusted_proxies.emplace_back(part);
  }
  c.csp_connect_src = std::string(trim_ascii(get("VELORA_CSP_CONNECT_SRC")));
  for (unsigned char ch : c.csp_connect_src)
    if (ch == ';' || ch == ',' || ch < 0x20 || ch == 0x7F)
      return fail(std::string("VELORA_CSP_CONNECT_SRC: sources are separated by spaces only"));
  return inv;
}

}  // namespace velora
