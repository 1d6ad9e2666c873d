// SPDX-License-Identifier: GPL-3.0-or-later
#include "server/http/http_server.h"

#include <sched.h>
#include <sys/socket.h>
#include <sys/uio.h>

#include <algorithm>
#include <atomic>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>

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
// server does not queue its workers on the log. Each thread gathers its own lines, so that threads
// answering at once share no lock; lines reach stderr within a fifth of a second.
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

  // Appends one line; `line` is the calling thread's to build the next one in.
  void Add(std::string& line) {
    Buffer& own = Own();
    std::string full;
    {
      std::lock_guard lock(own.mutex);
      own.text.append(line).push_back('\n');
      if (own.text.size() >= 64 * 1024) full.swap(own.text);
    }
    line.clear();
    Write(full);
  }

 private:
  struct Buffer {
    std::mutex mutex;
    std::string text;
  };

  Buffer& Own() {
    struct Held {
      std::uint64_t owner;
      std::shared_ptr<Buffer> buffer;
    };
    thread_local std::vector<Held> held;
    for (const auto& h : held)
      if (h.owner == instance_) return *h.buffer;
    auto buffer = std::make_shared<Buffer>();
    {
      std::lock_guard lock(mutex_);
      buffers_.push_back(buffer);
    }
    held.push_back({instance_, buffer});
    return *buffer;
  }

  static void Write(const std::string& text) {
    if (text.empty()) return;
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
  }

  void FlushAll() {
    std::vector<std::shared_ptr<Buffer>> buffers;
    {
      std::lock_guard lock(mutex_);
      buffers = buffers_;
    }
    std::string out;
    for (const auto& b : buffers) {
      std::lock_guard lock(b->mutex);
      out += b->text;
      b->text.clear();
    }
    Write(out);
  }

  void Flusher() {
    std::unique_lock lock(mutex_);
    while (!stop_) {
      wake_.wait_for(lock, std::chrono::milliseconds(200));
      lock.unlock();
      FlushAll();
      lock.lock();
    }
    lock.unlock();
    FlushAll();
  }

  static std::uint64_t NextInstance() {
    static std::atomic<std::uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
  }

  const std::uint64_t instance_ = NextInstance();
  std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<std::shared_ptr<Buffer>> buffers_;
  bool stop_ = false;
  std::thread thread_;
};

// The time of a log line, formatted once a second per thread: the C library's time conversion
// takes a process-wide lock.
const std::string& UtcNow() {
  thread_local std::time_t last = 0;
  thread_local std::string text;
  const std::time_t now = std::time(nullptr);
  if (now != last) {
    text = platform::UtcText("%Y-%m-%d %H:%M:%S", now);
    last = now;
  }
  return text;
}

// The address as text, an IPv4 address mapped into IPv6 written as IPv4.
std::string AddressText(const net::ip::address& a) {
  if (a.is_v6() && a.to_v6().is_v4_mapped())
    return net::ip::make_address_v4(net::ip::v4_mapped, a.to_v6()).to_string();
  return a.to_string();
}

// An address given as text (from a header), normalised; "" when it is no address.
std::string NormalAddress(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  // "[v6]:port" and "v4:port" as some proxies write them.
  if (!text.empty() && text.front() == '[') {
    const auto close = text.find(']');
    if (close == std::string_view::npos) return "";
    text = text.substr(1, close - 1);
  } else if (std::count(text.begin(), text.end(), ':') == 1) {
    text = text.substr(0, text.find(':'));
  }
  beast::error_code ec;
  const auto a = net::ip::make_address(std::string(text), ec);
  return ec ? "" : AddressText(a);
}

// Open connections per client address.
class ConnectionCounts {
 public:
  explicit ConnectionCounts(int cap) : cap_(cap) {}
  bool Take(const std::string& address) {
    std::lock_guard lock(mutex_);
    int& n = counts_[address];
    if (cap_ > 0 && n >= cap_) {
      if (n == 0) counts_.erase(address);
      return false;
    }
    ++n;
    return true;
  }
  void Give(const std::string& address) {
    std::lock_guard lock(mutex_);
    const auto it = counts_.find(address);
    if (it != counts_.end() && --it->second <= 0) counts_.erase(it);
  }

 private:
  const int cap_;
  std::mutex mutex_;
  std::unordered_map<std::string, int> counts_;
};

struct Shared {
  ServerOptions options;
  AsyncHandler handler;
  std::vector<net::ip::address> trusted;
  mutable RequestLog log;  // shared by every session, which see the rest as constant
  mutable std::unique_ptr<ConnectionCounts> counts;
  mutable std::atomic<long> open{0};  // sessions alive

  bool Trusted(const net::ip::address& a) const {
    const std::string text = AddressText(a);
    for (const auto& t : trusted)
      if (AddressText(t) == text) return true;
    return false;
  }
};

// The PROXY protocol's version 2 header: a fixed signature, then version and command, family,
// and the length of the addresses that follow.
constexpr unsigned char kProxySignature[12] = {0x0D, 0x0A, 0x0D, 0x0A, 0x00, 0x0D,
                                               0x0A, 0x51, 0x55, 0x49, 0x54, 0x0A};
constexpr std::size_t kProxyHead = 16;

enum class ProxyHeader { kNone, kIncomplete, kBad, kRead };

// Reads a PROXY v2 header at the start of `data`: the client's address, and how many bytes the
// header takes. A LOCAL command (the proxy's own health check) names no client.
ProxyHeader ParseProxyHeader(const unsigned char* data, std::size_t size, std::string& address,
                             std::size_t& length) {
  const std::size_t have = std::min(size, sizeof kProxySignature);
  if (std::memcmp(data, kProxySignature, have) != 0) return ProxyHeader::kNone;
  if (size < kProxyHead) return ProxyHeader::kIncomplete;
  const int version = data[12] >> 4;
  const int command = data[12] & 0x0F;
  const int family = data[13] >> 4;
  const std::size_t extra = (static_cast<std::size_t>(data[14]) << 8) | data[15];
  if (version != 2 || command > 1 || extra > 512) return ProxyHeader::kBad;
  if (size < kProxyHead + extra) return ProxyHeader::kIncomplete;
  length = kProxyHead + extra;
  address.clear();
  if (command == 0) return ProxyHeader::kRead;
  const unsigned char* a = data + kProxyHead;
  if (family == 1 && extra >= 12) {
    net::ip::address_v4::bytes_type b;
    std::memcpy(b.data(), a, 4);
    address = AddressText(net::ip::address_v4(b));
  } else if (family == 2 && extra >= 36) {
    net::ip::address_v6::bytes_type b;
    std::memcpy(b.data(), a, 16);
    address = AddressText(net::ip::address_v6(b));
  } else if (family != 0) {
    return ProxyHeader::kBad;
  }
  return ProxyHeader::kRead;
}

// Field names compare without regard to case.
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// One connection: read a request, answer it, and again while the peer keeps the connection.
class Session : public std::enable_shared_from_this<Session> {
 public:
  Session(tcp::socket&& socket, std::shared_ptr<const Shared> shared, net::ip::address peer,
          std::string counted)
      : stream_(std::move(socket)),
        shared_(std::move(shared)),
        peer_(std::move(peer)),
        peer_trusted_(shared_->Trusted(peer_)),
        client_(AddressText(peer_)),
        counted_(std::move(counted)) {
    shared_->open.fetch_add(1, std::memory_order_relaxed);
  }

  ~Session() {
    shared_->open.fetch_sub(1, std::memory_order_relaxed);
    if (!counted_.empty()) shared_->counts->Give(counted_);
  }

  void Start() {
    net::dispatch(stream_.get_executor(),
                  beast::bind_front_handler(peer_trusted_ ? &Session::ReadProxy : &Session::Read,
                                            shared_from_this()));
  }

 private:
  // A trusted proxy may open the connection with a PROXY v2 header naming the client.
  void ReadProxy() {
    std::string address;
    std::size_t length = 0;
    const auto* data = static_cast<const unsigned char*>(buffer_.data().data());
    switch (ParseProxyHeader(data, buffer_.size(), address, length)) {
      case ProxyHeader::kNone:
        return Read();
      case ProxyHeader::kBad:
        return Close();
      case ProxyHeader::kRead:
        buffer_.consume(length);
        if (!address.empty()) {
          client_ = address;
          proxied_ = true;
          // From here the connection counts against the client's own address.
          if (!shared_->counts->Take(client_)) return Close();
          counted_ = client_;
        }
        return Read();
      case ProxyHeader::kIncomplete:
        break;
    }
    stream_.expires_after(shared_->options.head_timeout);
    stream_.async_read_some(buffer_.prepare(1024),
                            [self = shared_from_this()](beast::error_code ec, std::size_t n) {
                              if (ec) return self->Close();
                              self->buffer_.commit(n);
                              self->ReadProxy();
                            });
  }

  // Waits for the first byte of the next request for as long as an idle connection may stay.
  void Read() {
    if (buffer_.size() > 0) return ReadHead();
    stream_.expires_after(shared_->options.idle_timeout);
    stream_.async_read_some(buffer_.prepare(4096),
                            [self = shared_from_this()](beast::error_code ec, std::size_t n) {
                              if (ec) return self->Close();
                              self->buffer_.commit(n);
                              self->ReadHead();
                            });
  }

  // From the first byte the head must come whole within its own time, however slowly it drips.
  void ReadHead() {
    parser_.emplace();
    parser_->header_limit(16 * 1024);
    parser_->body_limit(shared_->options.body_limit);
    // A request that came whole in one read (nearly all do) is parsed at once, without waiting
    // for the event loop again.
    beast::error_code ec;
    if (ParseBuffered(ec)) return OnRead(ec, 0);
    if (parser_->is_header_done()) return OnHead({}, 0);
    stream_.expires_after(shared_->options.head_timeout);
    bhttp::async_read_header(stream_, buffer_, *parser_,
                             beast::bind_front_handler(&Session::OnHead, shared_from_this()));
  }

  // Feeds the parser what is buffered; true when that ended the request, whole or refused.
  bool ParseBuffered(beast::error_code& ec) {
    parser_->eager(true);
    while (buffer_.size() > 0) {
      const std::size_t used = parser_->put(buffer_.data(), ec);
      buffer_.consume(used);
      if (ec == bhttp::error::need_more) {
        ec = {};
        return false;
      }
      if (ec || parser_->is_done()) return true;
      if (used == 0) return false;
    }
    return false;
  }

  void OnHead(beast::error_code ec, std::size_t) {
    if (ec) return OnRead(ec, 0);
    stream_.expires_after(shared_->options.body_timeout);
    bhttp::async_read(stream_, buffer_, *parser_,
                      beast::bind_front_handler(&Session::OnRead, shared_from_this()));
  }

  // The client a request speaks for: behind a trusted proxy without a PROXY header, the last
  // X-Forwarded-For entry that is not one of our own proxies.
  std::string ClientOf(const bhttp::request<bhttp::string_body>& in) const {
    if (!peer_trusted_ || proxied_) return client_;
    std::string list;
    const auto range = in.equal_range("X-Forwarded-For");
    for (auto it = range.first; it != range.second; ++it) {
      if (!list.empty()) list += ',';
      list += std::string(it->value());
    }
    std::string_view rest(list);
    while (!rest.empty()) {
      const auto comma = rest.rfind(',');
      const auto entry = comma == std::string_view::npos ? rest : rest.substr(comma + 1);
      rest = comma == std::string_view::npos ? std::string_view() : rest.substr(0, comma);
      const std::string address = NormalAddress(entry);
      if (address.empty()) break;
      beast::error_code bad;
      if (!shared_->Trusted(net::ip::make_address(address, bad))) return address;
    }
    return client_;
  }

  void OnRead(beast::error_code ec, std::size_t) {
    if (ec == bhttp::error::end_of_stream || ec == beast::error::timeout ||
        ec == net::error::operation_aborted || ec == net::error::connection_reset ||
        ec == net::error::eof) {
      return Close();
    }
    if (ec == bhttp::error::body_limit) return Refuse(413, "request body too large");
    if (ec) return Refuse(400, "malformed request");

    auto& in = parser_->get();
    Request request;
    request.method = std::string(in.method_string());
    const std::string_view target(in.target().data(), in.target().size());
    const auto q = target.find('?');
    request.path = std::string(target.substr(0, q));
    if (q != std::string_view::npos) request.query = std::string(target.substr(q + 1));
    if (auto it = in.find(bhttp::field::content_type); it != in.end())
      request.content_type = std::string(it->value());
    request.client_address = ClientOf(in);
    for (auto [field, value] : {std::pair{bhttp::field::accept_encoding, &request.accept_encoding},
                                {bhttp::field::if_none_match, &request.if_none_match},
                                {bhttp::field::if_modified_since, &request.if_modified_since}})
      if (auto it = in.find(field); it != in.end()) *value = std::string(it->value());
    request.body = std::move(in.body());
    const bool keep_alive = in.keep_alive();

    // The handler may answer later from another thread: the answer comes back to this
    // connection's strand.
    const auto started = std::chrono::steady_clock::now();
    std::string method = request.method, path = request.path;
    auto answer = [self = shared_from_this(), keep_alive, started, method = std::move(method),
                   path = std::move(path)](Response response) mutable {
      // On the connection's own thread (an answer made at once) it is written at once; from
      // another thread it is queued to the connection's thread.
      net::dispatch(self->stream_.get_executor(),
                    [self, keep_alive, started, method = std::move(method), path = std::move(path),
                     response = std::move(response)]() mutable {
                      self->Answer(method, path, started, std::move(response), keep_alive);
                    });
    };
    try {
      shared_->handler(std::move(request), std::move(answer));
    } catch (const std::exception& e) {
      platform::Log("request failed: ", path, ": ", e.what());
      Answer(method, path, started, Response::Text("server error", 500), keep_alive);
    }
  }

  void Answer(const std::string& method, const std::string& path,
              std::chrono::steady_clock::time_point started, Response response, bool keep_alive) {
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(
                            std::chrono::steady_clock::now() - started)
                            .count();
    if (shared_->options.on_answer)
      shared_->options.on_answer(path, response.status, static_cast<double>(micros) / 1e6);
    if (shared_->options.log_requests) {
      // Only the path: queries and bodies may carry tokens.
      thread_local std::string line;
      line.append(UtcNow()).append(1, ' ').append(method).append(1, ' ').append(path);
      line.append(1, ' ').append(std::to_string(response.status)).append(1, ' ');
      line.append(std::to_string(response.Body().size())).append("B ");
      line.append(std::to_string(micros)).append("us");
      shared_->log.Add(line);
    }
    Write(std::move(response), keep_alive, method == "HEAD");
  }

  void Write(Response response, bool keep_alive, bool head = false) {
    // The head is written by hand into a buffer the connection keeps: the same fields as a
    // serializer would write, without building a field list for every answer. A handler's field
    // of one of the names set here takes that field's place.
    static constexpr std::string_view kSet[] = {"Server", "Content-Type", "Cache-Control"};
    const std::string_view values[] = {"ninefleets-server", response.content_type, "no-store"};
    bool replaced[3] = {false, false, false};
    for (const auto& [name, value] : response.headers)
      for (std::size_t i = 0; i < 3; ++i) replaced[i] = replaced[i] || SameName(name, kSet[i]);
    head_.clear();
    const auto status = static_cast<unsigned>(response.status);
    head_.append("HTTP/1.1 ").append(std::to_string(status)).append(1, ' ');
    const auto reason = bhttp::obsolete_reason(bhttp::int_to_status(status));
    head_.append(reason.data(), reason.size());
    head_.append("\r\n");
    const auto field = [this](std::string_view name, std::string_view value) {
      head_.append(name).append(": ");
      // A field never ends the head early, whatever a handler put in it.
      for (const char c : value)
        if (c != '\r' && c != '\n') head_.push_back(c);
      head_.append("\r\n");
    };
    for (std::size_t i = 0; i < 3; ++i) {
      if (!replaced[i]) {
        field(kSet[i], values[i]);
        continue;
      }
      for (const auto& [name, value] : response.headers)
        if (SameName(name, kSet[i])) field(name, value);
    }
    for (const auto& [name, value] : response.headers) {
      bool set_above = false;
      for (const auto set : kSet) set_above = set_above || SameName(name, set);
      if (!set_above) field(name, value);
    }
    if (!keep_alive) field("Connection", "close");
    // "Not modified" sends no body and no length, which would be taken for the file's; an answer
    // to HEAD tells the length of what GET would send, and sends none of it.
    if (response.status != 304) field("Content-Length", std::to_string(response.Body().size()));
    head_.append("\r\n");
    body_ = std::move(response.body);
    shared_body_ = std::move(response.shared_body);
    const std::string& body = shared_body_ ? *shared_body_ : body_;
    const bool send_body = !head && response.status != 304;
    std::string_view parts[2] = {head_, send_body ? std::string_view(body) : std::string_view()};
    // Nearly every answer fits the socket's buffer: written at once, it needs no timer and no
    // wait on the event loop. What does not fit is written as the peer reads, within its time.
    const std::size_t sent = SendNow(parts);
    if (sent == std::size_t(-1)) return Close();
    std::size_t left = sent;
    for (auto& part : parts) {
      const std::size_t skip = std::min(part.size(), left);
      part.remove_prefix(skip);
      left -= skip;
    }
    if (parts[0].empty() && parts[1].empty()) {
      // Requests the peer sent ahead are read on a later turn of the loop, not deeper here.
      if (buffer_.size() > 0)
        return net::post(stream_.get_executor(),
                         beast::bind_front_handler(&Session::OnWrite, shared_from_this(),
                                                   keep_alive, beast::error_code(), sent));
      return OnWrite(keep_alive, {}, sent);
    }
    const std::array<net::const_buffer, 2> out = {net::buffer(parts[0].data(), parts[0].size()),
                                                  net::buffer(parts[1].data(), parts[1].size())};
    stream_.expires_after(std::chrono::seconds(30));
    net::async_write(stream_, out,
                     beast::bind_front_handler(&Session::OnWrite, shared_from_this(), keep_alive));
  }

  // Writes what the socket takes without waiting: the bytes sent, or -1 when the connection
  // failed.
  std::size_t SendNow(const std::string_view (&parts)[2]) {
    iovec pieces[2];
    int count = 0;
    for (const auto& part : parts) {
      if (part.empty()) continue;
      pieces[count].iov_base = const_cast<char*>(part.data());
      pieces[count].iov_len = part.size();
      ++count;
    }
    msghdr message{};
    message.msg_iov = pieces;
    message.msg_iovlen = static_cast<std::size_t>(count);
    for (;;) {
      const ssize_t n =
          ::sendmsg(stream_.socket().native_handle(), &message, MSG_DONTWAIT | MSG_NOSIGNAL);
      if (n >= 0) return static_cast<std::size_t>(n);
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
      return std::size_t(-1);
    }
  }

  void OnWrite(bool keep_alive, beast::error_code ec, std::size_t) {
    shared_body_.reset();
    if (ec) return Close();
    if (!keep_alive) return Linger();
    Read();
  }

  // A request that cannot be served: answer and close, without reading the rest of its body.
  void Refuse(int status, std::string text) {
    if (shared_->options.log_requests) {
      std::string line = UtcNow() + " refused " + std::to_string(status) + " " + text;
      shared_->log.Add(line);
    }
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
  std::string head_, body_;  // the answer being written
  std::shared_ptr<const std::string> shared_body_;
  std::shared_ptr<std::array<char, 4096>> drain_;
  std::size_t drained_ = 0;
  std::shared_ptr<const Shared> shared_;
  net::ip::address peer_;
  bool peer_trusted_ = false;
  bool proxied_ = false;  // the client was named by a PROXY header
  std::string client_;
  std::string counted_;  // the address this connection counts against, "" for none
};

}  // namespace

int AvailableProcessors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return CPU_COUNT(&set);
  return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

struct HttpServer::Impl {
  std::shared_ptr<const Shared> shared;
  // One event loop per I/O thread: a connection lives on one of them from its accept to its
  // close, so its handlers never meet another thread's and no loop is shared under a lock.
  std::vector<std::unique_ptr<net::io_context>> loops;
  std::vector<net::executor_work_guard<net::io_context::executor_type>> keep;
  // One timer a loop, made at the start: it makes the loop's descriptors (its event queue) then,
  // so that a process short of descriptors later still has every loop.
  std::vector<std::unique_ptr<net::steady_timer>> made;
  std::unique_ptr<tcp::acceptor> acceptor;
  std::unique_ptr<net::steady_timer> pause;
  std::size_t next_loop = 0;
  unsigned short port = 0;
  // Accepts refused for want of descriptors since the last line about them.
  std::uint64_t fd_refusals = 0;
  std::chrono::steady_clock::time_point fd_logged{};

  explicit Impl(int threads) {
    // The threads serve sockets only: database work runs elsewhere, so one per processor.
    if (threads <= 0) threads = AvailableProcessors();
    for (int i = 0; i < threads; ++i) {
      loops.push_back(std::make_unique<net::io_context>(1));
      keep.push_back(net::make_work_guard(*loops.back()));
      made.push_back(std::make_unique<net::steady_timer>(*loops.back()));
    }
    acceptor = std::make_unique<tcp::acceptor>(*loops[0]);
    pause = std::make_unique<net::steady_timer>(*loops[0]);
  }

  // New connections go to the loops in turn.
  net::io_context& NextLoop() {
    net::io_context& loop = *loops[next_loop];
    next_loop = (next_loop + 1) % loops.size();
    return loop;
  }

  void Accept() {
    acceptor->async_accept(NextLoop(), [this](beast::error_code ec, tcp::socket s) {
      if (ec == net::error::operation_aborted) return;
      if (!ec) {
        beast::error_code ignored;
        s.set_option(tcp::no_delay(true), ignored);
        const auto peer = s.remote_endpoint(ignored).address();
        if (ignored) return Accept();
        // A trusted proxy carries many clients: it counts against no address of its own.
        std::string counted;
        if (!shared->Trusted(peer)) {
          counted = AddressText(peer);
          if (!shared->counts->Take(counted)) {
            s.close(ignored);
            return Accept();
          }
        }
        std::make_shared<Session>(std::move(s), shared, peer, std::move(counted))->Start();
      } else if (ec == net::error::no_descriptors || ec == net::error::no_buffer_space ||
                 ec == net::error::no_memory) {
        // The waiting connection stays in the queue and would be reported again at once:
        // accepting pauses briefly instead, and the shortage is logged once in a while.
        ++fd_refusals;
        const auto now = std::chrono::steady_clock::now();
        if (now - fd_logged >= std::chrono::seconds(10)) {
          platform::Log("accept: ", ec.message(), " (", fd_refusals, " times); pausing accepts");
          fd_logged = now;
          fd_refusals = 0;
        }
        pause->expires_after(std::chrono::milliseconds(50));
        pause->async_wait([this](beast::error_code wait_ec) {
          if (!wait_ec) Accept();
        });
        return;
      }
      Accept();
    });
  }
};

HttpServer::HttpServer(ServerOptions options, Handler handler)
    : HttpServer(std::move(options),
                 AsyncHandler([handler = std::move(handler)](Request request, Reply reply) {
                   reply(handler(request));
                 })) {}

HttpServer::HttpServer(ServerOptions options, AsyncHandler handler)
    : impl_(std::make_unique<Impl>(options.threads)) {
  auto shared = std::make_shared<Shared>();
  shared->options = std::move(options);
  shared->handler = std::move(handler);
  shared->counts = std::make_unique<ConnectionCounts>(shared->options.connections_per_address);
  for (const auto& t : shared->options.trusted_proxies) {
    beast::error_code ec;
    const auto a = net::ip::make_address(t, ec);
    if (!ec) shared->trusted.push_back(a);
  }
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
  for (const auto& t : impl_->shared->options.trusted_proxies) {
    net::ip::make_address(t, ec);
    if (ec) {
      error = "not an address: " + t;
      return false;
    }
  }
  const tcp::endpoint endpoint(address, impl_->shared->options.port);
  auto& acceptor = *impl_->acceptor;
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

long HttpServer::ActiveConnections() const {
  return impl_->shared->open.load(std::memory_order_relaxed);
}

int HttpServer::Threads() const {
  return static_cast<int>(impl_->loops.size());
}

void HttpServer::Run() {
  net::post(*impl_->loops[0], [this] { impl_->Accept(); });
  std::vector<std::thread> workers;
  for (std::size_t i = 1; i < impl_->loops.size(); ++i)
    workers.emplace_back([this, i] { impl_->loops[i]->run(); });
  impl_->loops[0]->run();
  for (auto& t : workers) t.join();
}

void HttpServer::Stop() {
  net::post(*impl_->loops[0], [this] {
    beast::error_code ignored;
    impl_->acceptor->close(ignored);
    impl_->pause->cancel();
    for (auto& guard : impl_->keep) guard.reset();
    for (auto& loop : impl_->loops) loop->stop();
  });
}

}  // namespace nfserver::http
