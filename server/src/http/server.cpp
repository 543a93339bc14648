#include "http/server.h"

#include <algorithm>
#include <atomic>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <thread>
#include <vector>

#include "http/address_slots.h"
#include "http/connection.h"
#include "http/static_files.h"

namespace velora {
namespace {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

// The content security policy of the served application, for its own origin.
std::string application_csp(const std::string& extra_connect_src) {
  std::string connect = "'self'";
  if (!extra_connect_src.empty()) connect += " " + extra_connect_src;
  return "default-src 'self'; script-src 'self' 'wasm-unsafe-eval' 'unsafe-eval' blob:; "
         "style-src 'self' 'unsafe-inline'; img-src 'self' data: blob:; font-src 'self' data:; "
         "media-src 'self' blob: data:; worker-src 'self' blob:; connect-src " +
         connect +
         "; frame-src 'self' blob:; object-src 'none'; base-uri 'self'; form-action 'self'";
}

}  // namespace

// Members are destroyed in reverse order: the event loops (and the connections they still hold)
// before what connections refer to.
struct HttpServer::Impl {
  std::unique_ptr<AddressSlots> slots;
  std::unique_ptr<StaticFiles> files;
  std::unique_ptr<ConnectionContext> context;
  // One loop per request thread, each run by that thread alone. The first also accepts.
  std::vector<std::unique_ptr<asio::io_context>> loops;
  tcp::acceptor acceptor;
  asio::steady_timer retry;
  size_t next_loop = 0;
  std::atomic<bool> running = false;

  Impl() : loops(make_loops(1)), acceptor(*loops.front()), retry(*loops.front()) {}

  static std::vector<std::unique_ptr<asio::io_context>> make_loops(size_t n) {
    std::vector<std::unique_ptr<asio::io_context>> out;
    for (size_t i = 0; i < n; ++i) out.push_back(std::make_unique<asio::io_context>(1));
    return out;
  }

  // New connections go to the loops in turn.
  asio::io_context& loop_for_next() {
    next_loop = (next_loop + 1) % loops.size();
    return *loops[next_loop];
  }

  void accept() {
    acceptor.async_accept(
        loop_for_next(), [this](boost::system::error_code ec, tcp::socket socket) {
          if (ec == asio::error::operation_aborted) return;
          if (ec) {
            // Out of descriptors or memory for the moment: accepting again at once would spin.
            retry.expires_after(std::chrono::milliseconds(50));
            retry.async_wait([this](boost::system::error_code) { accept(); });
            return;
          }
          boost::system::error_code ignored;
          socket.set_option(tcp::no_delay(true), ignored);
          auto peer = socket.remote_endpoint(ignored);
          std::string address = ignored ? std::string() : peer.address().to_string();
          if (auto slot = slots->take(address))
            serve_connection(std::move(socket), std::move(*slot), std::move(address), *context);
          else
            refuse_connection(std::move(socket), std::move(address), *context);
          accept();
        });
  }
};

HttpServer::HttpServer() : impl_(std::make_unique<Impl>()) {}
HttpServer::~HttpServer() = default;

Result<int> HttpServer::bind(const std::string& host, int port, size_t backlog) {
  boost::system::error_code ec;
  tcp::endpoint endpoint;
  auto address = asio::ip::make_address(host, ec);
  if (!ec) {
    endpoint = tcp::endpoint(address, static_cast<unsigned short>(port));
  } else {
    tcp::resolver resolver(*impl_->loops.front());
    auto found = resolver.resolve(host, std::to_string(port), ec);
    if (ec || found.empty()) return fail("cannot listen on " + host + ": unknown host");
    endpoint = found.begin()->endpoint();
  }
  auto& acceptor = impl_->acceptor;
  acceptor.open(endpoint.protocol(), ec);
  if (!ec) acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
  if (!ec) acceptor.bind(endpoint, ec);
  if (!ec) acceptor.listen(static_cast<int>(backlog), ec);
  if (ec)
    return fail("cannot listen on " + host + ":" + std::to_string(port) + ": " + ec.message());
  return static_cast<int>(acceptor.local_endpoint().port());
}

Status HttpServer::install(const HttpSettings& settings, const Router& router) {
  if (settings.ui_dir) {
    std::error_code ec;
    if (!std::filesystem::is_directory(*settings.ui_dir, ec))
      return fail("cannot serve " + settings.ui_dir->string() + ": not a folder");
    impl_->files = std::make_unique<StaticFiles>(*settings.ui_dir);
  }
  impl_->slots = std::make_unique<AddressSlots>(settings.limits.max_connections_per_address);
  for (size_t i = 1; i < std::max<size_t>(settings.threads, 1); ++i)
    impl_->loops.push_back(std::make_unique<asio::io_context>(1));
  impl_->context = std::make_unique<ConnectionContext>(
      ConnectionContext{router, settings.limits, impl_->files.get(),
                        application_csp(settings.csp_connect_src), settings.trusted_proxies});
  impl_->accept();
  return Done{};
}

void HttpServer::run() {
  impl_->running = true;
  // A loop without connections would return at once.
  std::vector<asio::executor_work_guard<asio::io_context::executor_type>> keep;
  for (auto& loop : impl_->loops) keep.push_back(asio::make_work_guard(*loop));
  std::vector<std::thread> threads;
  for (size_t i = 1; i < impl_->loops.size(); ++i)
    threads.emplace_back([loop = impl_->loops[i].get()] { loop->run(); });
  impl_->loops.front()->run();
  for (auto& t : threads) t.join();
  impl_->running = false;
}

bool HttpServer::running() const {
  return impl_->running;
}

void HttpServer::stop() {
  for (auto& loop : impl_->loops) loop->stop();
}

}  // namespace velora
