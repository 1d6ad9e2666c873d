#include "server/http/http_server.h"

#include <algorithm>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/log.h"
#include "platform/utc_time.h"

namespace nfserver::http {

namespace beast = boost::beast;
namespace bhttp = boost::beast::http;
namespace net = boost::asio;
using tcp = net::ip::tcp;

Response Response::Text(std::string body, int status) {
  Response r;
  r.status = status;
  r.body = std::move(body);
  return r;
}

Response Response::Json(std::string body) {
  Response r;
  r.content_type = "application/json; charset=utf-8";
  r.body = std::move(body);
  return r;
}

Response Response::Html(std::string body, int status) {
  Response r;
  r.status = status;
  r.content_type = "text/html; charset=utf-8";
  r.body = std::move(body);
  // The cabinet's pages load nothing from elsewhere and may not be framed.
  r.headers.emplace_back("Content-Security-Policy",
                         "default-src 'none'; style-src 'unsafe-inline'; img-src 'self'; "
                         "form-action 'self'; frame-ancestors 'none'");
  r.headers.emplace_back("X-Content-Type-Options", "nosniff");
  r.headers.emplace_back("Referrer-Policy", "no-referrer");
  return r;
}

Response Response::Redirect(const std::string& location) {
  Response r;
  r.status = 303;
  r.headers.emplace_back("Location", location);
  return r;
}

namespace {

// One line per request, gathered in memory and written to stderr in batches, so that a busy
// server does not queue its workers on the log. Lines reach stderr within a fifth of a second.
class RequestLog {
 public:
  RequestLog() : thread_([this] { Flusher(); }) {}
  ~RequestLog() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }

  void Add(std::string line) {
    std::string full;
    {
      std::lock_guard lock(mutex_);
      buffer_ += line;
      buffer_ += '\n';
      if (buffer_.size() < 64 * 1024) return;
      full.swap(buffer_);
    }
    Write(full);
  }

 private:
  static void Write(const std::string& text) {
    if (text.empty()) return;
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
  }

  void Flusher() {
    std::unique_lock lock(mutex_);
    while (!stop_) {
      wake_.wait_for(lock, std::chrono::milliseconds(200));
      std::string out;
      out.swap(buffer_);
      lock.unlock();
      Write(out);
      lock.lock();
    }
    Write(buffer_);
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::string buffer_;
  bool stop_ = false;
  std::thread thread_;
};

// The time of a log line, formatted once a second per thread: the C library's time conversion
// takes a process-wide lock.
std::string UtcNow() {
  thread_local std::time_t last = 0;
  thread_local std::string text;
  const std::time_t now = std::time(nullptr);
  if (now != last) {
    text = platform::UtcText("%Y-%m-%d %H:%M:%S", now);
    last = now;
  }
  return text;
}

struct Shared {
  ServerOptions options;
  Handler handler;
  mutable RequestLog log;  // shared by every session, which see the rest as constant
};

// One connection: read a request, answer it, and again while the peer keeps the connection.
class Session : public std::enable_shared_from_this<Session> {
 public:
  Session(tcp::socket&& socket, std::shared_ptr<const Shared> shared)
      : stream_(std::move(socket)), shared_(std::move(shared)) {}

  void Start() {
    net::dispatch(stream_.get_executor(),
                  beast::bind_front_handler(&Session::Read, shared_from_this()));
  }

 private:
  void Read() {
    parser_.emplace();
    parser_->header_limit(16 * 1024);
    parser_->body_limit(shared_->options.body_limit);
    stream_.expires_after(shared_->options.idle_timeout);
    bhttp::async_read(stream_, buffer_, *parser_,
                      beast::bind_front_handler(&Session::OnRead, shared_from_this()));
  }

  void OnRead(beast::error_code ec, std::size_t) {
    if (ec == bhttp::error::end_of_stream || ec == beast::error::timeout ||
        ec == net::error::operation_aborted || ec == net::error::connection_reset ||
        ec == net::error::eof) {
      return Close();
    }
    if (ec == bhttp::error::body_limit) return Refuse(413, "request body too large");
    if (ec) return Refuse(400, "malformed request");

    const auto started = std::chrono::steady_clock::now();
    auto& in = parser_->get();
    Request request;
    request.method = std::string(in.method_string());
    const std::string_view target(in.target().data(), in.target().size());
    const auto q = target.find('?');
    request.path = std::string(target.substr(0, q));
    if (q != std::string_view::npos) request.query = std::string(target.substr(q + 1));
    if (auto it = in.find(bhttp::field::content_type); it != in.end())
      request.content_type = std::string(it->value());
    request.body = std::move(in.body());

    Response response;
    try {
      response = shared_->handler(request);
    } catch (const std::exception& e) {
      platform::Log("request failed: ", request.path, ": ", e.what());
      response = Response::Text("server error", 500);
    }
    if (shared_->options.log_requests) {
      const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(
                              std::chrono::steady_clock::now() - started)
                              .count();
      // Only the path: queries and bodies may carry tokens.
      shared_->log.Add(UtcNow() + " " + request.method + " " + request.path + " " +
                       std::to_string(response.status) + " " +
                       std::to_string(response.body.size()) + "B " + std::to_string(micros) + "us");
    }
    Write(std::move(response), in.keep_alive());
  }

  void Write(Response response, bool keep_alive) {
    auto out = std::make_shared<bhttp::response<bhttp::string_body>>();
    out->version(11);
    out->result(static_cast<unsigned>(response.status));
    out->set(bhttp::field::server, "ninefleets-server");
    out->set(bhttp::field::content_type, response.content_type);
    out->set(bhttp::field::cache_control, "no-store");
    for (auto& [name, value] : response.headers) out->set(name, value);
    out->body() = std::move(response.body);
    out->keep_alive(keep_alive);
    out->prepare_payload();
    response_ = out;
    stream_.expires_after(std::chrono::seconds(30));
    bhttp::async_write(
        stream_, *out,
        beast::bind_front_handler(&Session::OnWrite, shared_from_this(), keep_alive));
  }

  void OnWrite(bool keep_alive, beast::error_code ec, std::size_t) {
    response_.reset();
    if (ec) return Close();
    if (!keep_alive) return Linger();
    Read();
  }

  // A request that cannot be served: answer and close, without reading the rest of its body.
  void Refuse(int status, std::string text) {
    if (shared_->options.log_requests)
      shared_->log.Add(UtcNow() + " refused " + std::to_string(status) + " " + text);
    Write(Response::Text(std::move(text), status), false);
  }

  // Half-close and drain briefly, so that a peer still sending its body sees our answer
  // instead of a reset.
  void Linger() {
    beast::error_code ignored;
    stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
    stream_.expires_after(std::chrono::seconds(2));
    drain_ = std::make_shared<std::array<char, 4096>>();
    DrainSome();
  }

  void DrainSome() {
    stream_.async_read_some(net::buffer(*drain_),
                            [self = shared_from_this()](beast::error_code ec, std::size_t n) {
                              self->drained_ += n;
                              if (ec || self->drained_ > 4 * 1024 * 1024) return self->Close();
                              self->DrainSome();
                            });
  }

  void Close() {
    beast::error_code ignored;
    stream_.socket().shutdown(tcp::socket::shutdown_both, ignored);
    stream_.close();
  }

  beast::tcp_stream stream_;
  beast::flat_buffer buffer_;
  std::optional<bhttp::request_parser<bhttp::string_body>> parser_;
  std::shared_ptr<bhttp::response<bhttp::string_body>> response_;
  std::shared_ptr<std::array<char, 4096>> drain_;
  std::size_t drained_ = 0;
  std::shared_ptr<const Shared> shared_;
};

}  // namespace

struct HttpServer::Impl {
  std::shared_ptr<const Shared> shared;
  net::io_context ioc;
  tcp::acceptor acceptor{ioc};
  unsigned short port = 0;

  void Accept() {
    acceptor.async_accept(net::make_strand(ioc), [this](beast::error_code ec, tcp::socket s) {
      if (ec == net::error::operation_aborted) return;
      if (!ec) {
        beast::error_code ignored;
        s.set_option(tcp::no_delay(true), ignored);
        std::make_shared<Session>(std::move(s), shared)->Start();
      } else if (ec == net::error::no_descriptors) {
        platform::Log("accept: out of file descriptors");
      }
      Accept();
    });
  }
};

HttpServer::HttpServer(ServerOptions options, Handler handler) : impl_(std::make_unique<Impl>()) {
  auto shared = std::make_shared<Shared>();
  shared->options = std::move(options);
  shared->handler = std::move(handler);
  impl_->shared = std::move(shared);
}

HttpServer::~HttpServer() = default;

bool HttpServer::Listen(std::string& error) {
  beast::error_code ec;
  const auto address = net::ip::make_address(impl_->shared->options.address, ec);
  if (ec) {
    error = "not an address: " + impl_->shared->options.address;
    return false;
  }
  const tcp::endpoint endpoint(address, impl_->shared->options.port);
  auto& acceptor = impl_->acceptor;
  acceptor.open(endpoint.protocol(), ec);
  if (!ec) acceptor.set_option(net::socket_base::reuse_address(true), ec);
  if (!ec) acceptor.bind(endpoint, ec);
  if (!ec) acceptor.listen(net::socket_base::max_listen_connections, ec);
  if (ec) {
    error = "cannot listen on " + impl_->shared->options.address + ":" +
            std::to_string(impl_->shared->options.port) + ": " + ec.message();
    return false;
  }
  impl_->port = acceptor.local_endpoint().port();
  return true;
}

unsigned short HttpServer::Port() const {
  return impl_->port;
}

void HttpServer::Run() {
  impl_->Accept();
  int threads = impl_->shared->options.threads;
  if (threads <= 0) threads = std::max(2, static_cast<int>(std::thread::hardware_concurrency()));
  std::vector<std::thread> workers;
  for (int i = 1; i < threads; ++i) workers.emplace_back([this] { impl_->ioc.run(); });
  impl_->ioc.run();
  for (auto& t : workers) t.join();
}

void HttpServer::Stop() {
  net::post(impl_->ioc, [this] {
    beast::error_code ignored;
    impl_->acceptor.close(ignored);
    impl_->ioc.stop();
  });
}

}  // namespace nfserver::http
