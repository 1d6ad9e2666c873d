// SPDX-License-Identifier: GPL-3.0-or-later
// The HTTP side of the game server: Boost.Beast on Asio, asynchronous, keep-alive, one event loop
// per I/O thread for any number of idle connections. Each request is handed whole to one handler
// function, which answers with a status, a content type and a body; a handler that waits (for the
// database) answers later from a thread of its own, so that no I/O thread waits with it.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace nfserver::http {

struct Request {
  std::string method;  // "GET", "POST", ...
  std::string path;    // the target without its query
  std::string query;   // what follows the first '?', or ""
  std::string content_type;
  std::string body;
  // The client's address: the socket's peer, or what a trusted proxy in front of us says.
  std::string client_address;
  // For the web files: what the client takes, and the copy it already has.
  std::string accept_encoding, if_none_match, if_modified_since;
};

struct Response {
  int status = 200;
  std::string content_type = "text/plain; charset=utf-8";
  std::string body;
  // A body made once and sent to many, in place of `body` when set.
  std::shared_ptr<const std::string> shared_body;
  std::vector<std::pair<std::string, std::string>> headers;

  const std::string& Body() const { return shared_body ? *shared_body : body; }

  static Response Text(std::string body, int status = 200);
  static Response Json(std::string body);
  static Response Html(std::string body, int status = 200);
  static Response Redirect(const std::string& location);
};

using Handler = std::function<Response(const Request&)>;
// Answers through `reply`, from any thread and at any later time (exactly once).
using Reply = std::function<void(Response)>;
using AsyncHandler = std::function<void(Request, Reply)>;

struct ServerOptions {
  std::string address = "127.0.0.1";
  unsigned short port = 8080;  // 0 picks a free port (see HttpServer::Port)
  // Bodies above this are refused with 413 as soon as their size is known, before they are read.
  std::size_t body_limit = 256 * 1024;
  int threads = 0;  // I/O threads, each with its own event loop; 0: one per processor
  // A request's head must have come whole this long after its first byte.
  std::chrono::seconds head_timeout{15};
  // And its body this long after its head.
  std::chrono::seconds body_timeout{30};
  // A kept-alive connection that sends nothing for this long is closed.
  std::chrono::seconds idle_timeout{60};
  // Open connections per client address; more are closed as soon as they are accepted.
  int connections_per_address = 64;
  // Peers (load balancers) whose PROXY protocol header or X-Forwarded-For names the client.
  // From any other peer both are ignored and the socket's address counts.
  std::vector<std::string> trusted_proxies;
  bool log_requests = true;
  // Told of every answer (its path, status and seconds since the request's head), for metrics.
  std::function<void(const std::string& path, int status, double seconds)> on_answer;
};

// The processors this process may run on (its affinity, as taskset or a service manager sets
// it), at least one: what the thread counts follow by default.
int AvailableProcessors();

class HttpServer {
 public:
  HttpServer(ServerOptions options, Handler handler);
  HttpServer(ServerOptions options, AsyncHandler handler);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Binds and listens; false with the reason when the address cannot be used.
  bool Listen(std::string& error);
  // The port listened on, once Listen succeeded.
  unsigned short Port() const;
  // Client connections open now.
  long ActiveConnections() const;
  // The I/O threads Run serves on.
  int Threads() const;
  // Serves on the worker threads until Stop; returns when they have all finished.
  void Run();
  // Safe from any thread and from a signal-watching thread.
  void Stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace nfserver::http
