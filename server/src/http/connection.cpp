#include "http/connection.h"

#include <algorithm>
#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>

#include "errors/catalogue.h"
#include "velora/form.h"
#include "velora/text.h"

namespace velora {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using StringResponse = http::response<http::string_body>;
using FileResponse = http::response<http::file_body>;
using Milliseconds = std::chrono::milliseconds;

constexpr const char* kJson = "application/json; charset=utf-8";
constexpr size_t kReadChunk = 16u << 10;
// After a refusal the client's unread bytes are taken for this long, so that closing with them
// unread does not reset the connection before the client has read the answer.
constexpr auto kDrainTime = std::chrono::seconds(1);
constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";

// The decoded path of a request target, without its query.
std::string target_path(std::string_view target) {
  return percent_decode(target.substr(0, target.find_first_of("?#")), false);
}

bool has_control_character(std::string_view text) {
  for (unsigned char c : text)
    if (c < 0x20 || c == 0x7F) return true;
  return false;
}

template <class Response>
void add_cors(Response& res) {
  res.set(http::field::access_control_allow_origin, "*");
  res.set(http::field::access_control_expose_headers,
          "Content-Range, Content-Location, Preference-Applied");
}

class Connection : public std::enable_shared_from_this<Connection> {
 public:
  Connection(tcp::socket socket, std::optional<AddressSlots::Slot> slot, std::string remote,
             const ConnectionContext& context)
      : stream_(std::move(socket)),
        slot_(std::move(slot)),
        remote_(std::move(remote)),
        context_(context),
        buffer_(context.limits.max_head_bytes + kReadChunk) {}

  void start() { wait_for_request(true); }
  void refuse_over_share() { refuse(429); }

 private:
  Milliseconds limit(size_t ms) const { return Milliseconds(ms); }

  // The first request must begin and end its head within the head deadline; a kept-alive
  // connection may wait the idle timeout for its next request, which then has the head deadline.
  void wait_for_request(bool first) {
    const auto now = std::chrono::steady_clock::now();
    if (buffer_.size() > 0) {
      head_deadline_ = now + limit(context_.limits.head_deadline_ms);
      return read_head();
    }
    const auto wait_until =
        now + limit(first ? context_.limits.head_deadline_ms : context_.limits.idle_timeout_ms);
    stream_.expires_at(wait_until);
    stream_.async_read_some(
        buffer_.prepare(kReadChunk),
        [self = shared_from_this(), first, wait_until](beast::error_code ec, size_t n) {
          if (ec) return self->close();
          self->buffer_.commit(n);
          self->head_deadline_ = first ? wait_until
                                       : std::chrono::steady_clock::now() +
                                             Milliseconds(self->context_.limits.head_deadline_ms);
          self->read_head();
        });
  }

  void read_head() {
    parser_.emplace();
    parser_->header_limit(static_cast<std::uint32_t>(context_.limits.max_head_bytes));
    parser_->body_limit(context_.limits.max_body_bytes);
    stream_.expires_at(head_deadline_);
    http::async_read_header(
        stream_, buffer_, *parser_,
        [self = shared_from_this()](beast::error_code ec, size_t) { self->on_head(ec); });
  }

  void on_head(beast::error_code ec) {
    // A stated length over the limit is refused before any of the body is read.
    if (ec == http::error::body_limit) return refuse(413);
    if (ec == http::error::header_limit || ec == http::error::buffer_overflow) return refuse(431);
    if (ec && ec.category() == beast::http::make_error_code(http::error::bad_target).category() &&
        ec != http::error::end_of_stream && ec != http::error::partial_message)
      return refuse(400);
    if (ec) return close();
    auto& req = parser_->get();
    if (static_cast<size_t>(std::distance(req.begin(), req.end())) >
        context_.limits.max_header_lines)
      return refuse(431);
    // No client of this service sends a body of unstated length.
    if (req.find(http::field::transfer_encoding) != req.end()) return refuse(411);
    if (auto length = parser_->content_length();
        length && *length > context_.limits.max_auth_body_bytes &&
        error_shape_for(target_path(req.target())) == ErrorShape::Auth)
      return refuse(413);
    if (equals_ascii_ci(req[http::field::expect], "100-continue") && !parser_->is_done()) {
      stream_.expires_after(limit(context_.limits.body_deadline_ms));
      return asio::async_write(stream_, asio::buffer(kContinue.data(), kContinue.size()),
                               [self = shared_from_this()](beast::error_code e, size_t) {
                                 if (e) return self->close();
                                 self->read_body();
                               });
    }
    read_body();
  }

  void read_body() {
    if (parser_->is_done()) return dispatch();
    stream_.expires_after(limit(context_.limits.body_deadline_ms));
    http::async_read(stream_, buffer_, *parser_,
                     [self = shared_from_this()](beast::error_code ec, size_t) {
                       if (ec == http::error::body_limit) return self->refuse(413);
                       if (ec) return self->close();
                       self->dispatch();
                     });
  }

  void dispatch() {
    stream_.expires_never();
    auto& req = parser_->get();
    keep_alive_ = req.keep_alive();
    head_ = req.method() == http::verb::head;
    HttpRequest request;
    request.method = std::string(req.method_string());
    request.target = std::string(req.target());
    request.path = target_path(request.target);
    if (has_control_character(request.path)) return refuse(400);
    request.headers.reserve(8);
    for (const auto& field : req)
      request.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
    request.body = req.body();
    request.remote_address = client_address(req);
    handle(request);
  }

  // Behind a trusted reverse proxy the client is the one it names.
  std::string client_address(const http::request<http::string_body>& req) const {
    const auto& proxies = context_.trusted_proxies;
    if (std::find(proxies.begin(), proxies.end(), remote_) == proxies.end()) return remote_;
    std::string_view named = trim_ascii(req["X-Real-IP"]);
    return named.empty() ? remote_ : std::string(named);
  }

  void handle(const HttpRequest& request) {
    if (context_.files && (request.method == "GET" || request.method == "HEAD")) {
      if (auto file = context_.files->find(request.path, request.header("Accept-Encoding"))) {
        if (names_etag(request.header("If-None-Match"), file->etag))
          return send_not_modified(*file);
        if (send_file(*file)) return;
      }
    }
    Reply reply;
    try {
      reply = context_.router.handle(request);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "velora-server: internal error on %s %s: %s\n", request.method.c_str(),
                   request.path.c_str(), e.what());
      reply = Reply{500, error_json(errors::internal_error(error_shape_for(request.path)))};
    }
    send(response_of(std::move(reply)));
  }

  std::shared_ptr<StringResponse> response_of(Reply reply) const {
    auto res = std::make_shared<StringResponse>();
    res->version(parser_->get().version());
    res->result(static_cast<unsigned>(reply.status));
    if (!reply.local_only) add_cors(*res);
    for (const auto& [name, value] : reply.headers) res->insert(name, value);
    const int status = reply.status;
    if (status / 100 == 1 || status == 204 || status == 304) return res;
    if (!reply.body.empty()) res->set(http::field::content_type, reply.content_type);
    res->content_length(reply.body.size());
    if (!head_) res->body() = std::move(reply.body);
    return res;
  }

  template <class Response>
  void add_file_headers(Response& res, const StaticFile& file) const {
    res.version(parser_->get().version());
    res.result(http::status::ok);
    add_cors(res);
    res.set(http::field::content_type, file.content_type);
    res.set("Content-Security-Policy", context_.application_csp);
    res.set("X-Content-Type-Options", "nosniff");
    res.set("Referrer-Policy", "no-referrer");
    res.set(http::field::vary, "Accept-Encoding");
    // A file under its build's own name never changes; any other is kept by the browser but
    // asked again each time, so a new build is never missed.
    res.set(http::field::cache_control,
            file.immutable ? "max-age=31536000, immutable" : "no-cache");
    res.set(http::field::etag, file.etag);
  }

  void send_not_modified(const StaticFile& file) {
    auto res = std::make_shared<StringResponse>();
    add_file_headers(*res, file);
    res->result(http::status::not_modified);
    asio::post(stream_.get_executor(), [self = shared_from_this(), res] { self->send(res); });
  }

  // False when the file cannot be opened after all; the router answers then.
  bool send_file(const StaticFile& file) {
    if (file.body && !file.gzipped) {
      auto res = std::make_shared<StringResponse>();
      add_file_headers(*res, file);
      res->content_length(file.body->size());
      if (!head_) res->body() = *file.body;
      asio::post(stream_.get_executor(), [self = shared_from_this(), res] { self->send(res); });
      return true;
    }
    if (file.gzipped) {
      auto res = std::make_shared<StringResponse>();
      add_file_headers(*res, file);
      res->set(http::field::content_encoding, "gzip");
      res->content_length(file.gzipped->size());
      if (!head_) res->body() = *file.gzipped;
      asio::post(stream_.get_executor(), [self = shared_from_this(), res] { self->send(res); });
      return true;
    }
    http::file_body::value_type body;
    beast::error_code ec;
    body.open(file.path.c_str(), beast::file_mode::scan, ec);
    if (ec) return false;
    const auto size = body.size();
    if (head_) {
      auto res = std::make_shared<StringResponse>();
      add_file_headers(*res, file);
      res->content_length(size);
      asio::post(stream_.get_executor(), [self = shared_from_this(), res] { self->send(res); });
      return true;
    }
    auto res = std::make_shared<FileResponse>();
    add_file_headers(*res, file);
    res->body() = std::move(body);
    res->content_length(size);
    asio::post(stream_.get_executor(), [self = shared_from_this(), res] { self->send(res); });
    return true;
  }

  template <class Response>
  void send(std::shared_ptr<Response> res) {
    const bool keep = keep_alive_ && !closing_;
    res->keep_alive(keep);
    if (keep)
      res->set("Keep-Alive", "timeout=" + std::to_string(std::max<size_t>(
                                              1, context_.limits.idle_timeout_ms / 1000)));
    stream_.expires_after(limit(context_.limits.body_deadline_ms));
    http::async_write(stream_, *res,
                      [self = shared_from_this(), res, keep](beast::error_code ec, size_t) {
                        if (ec) return self->close();
                        if (!keep) return self->finish();
                        self->parser_.reset();
                        self->wait_for_request(false);
                      });
  }

  // Answers with a transport error and closes: the rest of the request is not read.
  void refuse(int status) {
    closing_ = true;
    ErrorShape shape = ErrorShape::Rest;
    if (parser_ && parser_->is_header_done()) {
      shape = error_shape_for(target_path(parser_->get().target()));
    }
    auto res = std::make_shared<StringResponse>(static_cast<http::status>(status), 11);
    add_cors(*res);
    res->set(http::field::content_type, kJson);
    res->body() = error_json(errors::transport(shape, status));
    res->prepare_payload();
    keep_alive_ = false;
    send(res);
  }

  // Sends no more, takes what the client still sends for a moment, then closes.
  void finish() {
    beast::error_code ec;
    stream_.socket().shutdown(tcp::socket::shutdown_send, ec);
    stream_.expires_after(kDrainTime);
    drain();
  }

  void drain() {
    buffer_.clear();
    stream_.async_read_some(buffer_.prepare(kReadChunk),
                            [self = shared_from_this()](beast::error_code ec, size_t) {
                              if (ec) return self->close();
                              self->drain();
                            });
  }

  void close() {
    beast::error_code ec;
    stream_.socket().close(ec);
  }

  beast::tcp_stream stream_;
  std::optional<AddressSlots::Slot> slot_;
  std::string remote_;
  const ConnectionContext& context_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  std::chrono::steady_clock::time_point head_deadline_;
  bool keep_alive_ = false;
  bool head_ = false;
  bool closing_ = false;
};

}  // namespace

void serve_connection(tcp::socket socket, AddressSlots::Slot slot, std::string remote_address,
                      const ConnectionContext& context) {
  auto loop = socket.get_executor();
  auto connection = std::make_shared<Connection>(std::move(socket), std::move(slot),
                                                 std::move(remote_address), context);
  asio::post(loop, [connection] { connection->start(); });
}

void refuse_connection(tcp::socket socket, std::string remote_address,
                       const ConnectionContext& context) {
  auto loop = socket.get_executor();
  auto connection = std::make_shared<Connection>(std::move(socket), std::nullopt,
                                                 std::move(remote_address), context);
  asio::post(loop, [connection] { connection->refuse_over_share(); });
}

}  // namespace velora
