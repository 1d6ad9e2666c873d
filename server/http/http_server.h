// The HTTP side of the game server: Boost.Beast on Asio, asynchronous, keep-alive, a small pool
// of worker threads for any number of idle connections. Each request is handed whole to one
// handler function, which answers with a status, a content type and a body.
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
};

struct Response {
  int status = 200;
  std::string content_type = "text/plain; charset=utf-8";
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;

  static Response Text(std::string body, int status = 200);
  static Response Json(std::string body);
  static Response Html(std::string body, int status = 200);
  static Response Redirect(const std::string& location);
};

using Handler = std::function<Response(const Request&)>;

struct ServerOptions {
  std::string address = "127.0.0.1";
  unsigned short port = 8080;  // 0 picks a free port (see HttpServer::Port)
  // Bodies above this are refused with 413 as soon as their size is known, before they are read.
  std::size_t body_limit = 256 * 1024;
  int threads = 0;  // 0: one per processor, at least two
  std::chrono::seconds idle_timeout{300};
  bool log_requests = true;
};

class HttpServer {
 public:
  HttpServer(ServerOptions options, Handler handler);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Binds and listens; false with the reason when the address cannot be used.
  bool Listen(std::string& error);
  // The port listened on, once Listen succeeded.
  unsigned short Port() const;
  // Serves on the worker threads until Stop; returns when they have all finished.
  void Run();
  // Safe from any thread and from a signal-watching thread.
  void Stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace nfserver::http
