#include "app/run.h"

#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

#include "app/secrets.h"
#include "auth/auth_api.h"
#include "auth/code_sign_in.h"
#include "auth/dev_provider.h"
#include "auth/google_provider.h"
#include "auth/oauth_flow.h"
#include "auth/sessions.h"
#include "http/server.h"
#include "mail/outbox.h"
#include "mail/smtp.h"
#include "rest/rest_api.h"
#include "storage/postgres_store.h"
#include "storage/sqlite_store.h"

namespace velora {
namespace {

Result<std::unique_ptr<Store>, StoreError> open_store(const Config& c) {
  if (!c.database_url.empty())
    return open_postgres_store(c.database_url, c.db_pool ? c.db_pool : 16);
  return open_sqlite_store((c.data_dir / "velora.db").string(), c.db_pool ? c.db_pool : 64);
}

std::string host_for_url(const std::string& host) {
  if (host == "0.0.0.0" || host == "::" || host.empty()) return "127.0.0.1";
  if (host.find(':') != std::string::npos) return "[" + host + "]";
  return host;
}

}  // namespace

int run_server(const Config& config) {
  // Signals are taken by one thread with sigwait; every other thread keeps them blocked.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
  signal(SIGPIPE, SIG_IGN);
  // The database, secrets and mails are for this user only.
  umask(077);
  // Each connection is a descriptor; the usual soft limit of 1024 would refuse clients long
  // before memory or the per-address cap does.
  if (rlimit files{}; getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
  }

  auto secrets = load_secrets(config);
  if (!secrets) {
    std::fprintf(stderr, "velora-server: %s\n", secrets.error().c_str());
    return 1;
  }
  auto store = open_store(config);
  if (!store) {
    std::fprintf(stderr, "velora-server: database: %s\n", store.error().message.c_str());
    return 1;
  }

  HttpServer http;
  auto port = http.bind(config.listen_host, config.listen_port, config.http.listen_backlog);
  if (!port) {
    std::fprintf(stderr, "velora-server: %s\n", port.error().c_str());
    return 1;
  }
  std::string public_url =
      config.public_url.empty()
          ? "http://" + host_for_url(config.listen_host) + ":" + std::to_string(*port)
          : config.public_url;

  std::unique_ptr<Mailer> mailer;
  std::optional<std::filesystem::path> outbox_dir;
  if (config.smtp.url.empty()) {
    outbox_dir = config.data_dir / "outbox";
    mailer = std::make_unique<OutboxMailer>(*outbox_dir);
  } else {
    mailer = std::make_unique<SmtpMailer>(config.smtp);
  }

  Store& db = **store;
  Sessions sessions(db, db, secrets->jwt_secret, public_url + "/auth/v1");
  CodeSignIn codes(db, *mailer, sessions, secrets->jwt_secret, config.mail);
  OAuthFlow oauth(db, db, sessions,
                  OAuthSettings{secrets->jwt_secret, public_url, config.redirect_urls});
  DevProvider* dev = nullptr;
  if (config.dev_oauth) {
    auto provider = std::make_unique<DevProvider>(public_url);
    dev = provider.get();
    oauth.add_provider("google", std::move(provider));
  } else if (!config.google.client_id.empty()) {
    oauth.add_provider("google", std::make_unique<GoogleProvider>(config.google));
  }
  SessionCheck session_check(db, Sessions::kAccessLifetime);
  AuthApi auth(db, db, sessions, session_check, codes, oauth);
  RestApi rest(db, db, config.max_rows_per_request, config.shares);

  Router router(RouterSettings{secrets->publishable_key, outbox_dir},
                Services{auth, rest, sessions, session_check, dev});
  // Twice the cores: some threads wait on the database while the others use the cores.
  const size_t threads =
      config.threads ? config.threads : 2 * std::max(1u, std::thread::hardware_concurrency());
  HttpSettings settings{config.http, threads, config.ui_dir, config.csp_connect_src,
                        config.trusted_proxies};
  if (auto installed = http.install(settings, router); !installed) {
    std::fprintf(stderr, "velora-server: %s\n", installed.error().c_str());
    return 1;
  }

  std::atomic<bool> finished = false;
  std::thread signal_thread([&] {
    int received = 0;
    sigwait(&stop_signals, &received);
    // A signal right after start-up may come before the server runs; stopping then would be lost.
    while (!http.running() && !finished) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (!finished) http.stop();
  });

  std::fprintf(
      stderr, "velora-server: database: %s\n",
      config.database_url.empty() ? (config.data_dir / "velora.db").c_str() : "PostgreSQL");
  std::fprintf(
      stderr, "velora-server: mail: %s\n",
      outbox_dir ? (outbox_dir->string() + " and " + public_url + "/_dev/mail").c_str() : "SMTP");
  if (config.dev_oauth)
    std::fprintf(stderr, "velora-server: Google sign-in is the local page %s%s\n",
                 public_url.c_str(), DevProvider::kPagePath);
  std::fprintf(stderr, "velora-server listening on http://%s:%d\n",
               host_for_url(config.listen_host).c_str(), *port);
  std::fflush(stderr);

  http.run();
  finished = true;
  // Wakes the signal thread when the server ended for another reason.
  pthread_kill(signal_thread.native_handle(), SIGTERM);
  signal_thread.join();
  std::fprintf(stderr, "velora-server stopped\n");
  return 0;
}

}  // namespace velora
