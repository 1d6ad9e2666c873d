// SPDX-License-Identifier: GPL-3.0-or-later
// The yardstick of the server's load figures: a trivial Boost.Beast server that reads each
// request whole and answers "ok" at once, keep-alive, on as many threads as the game server has
// I/O threads, each with its own event loop, the way the game server runs them. It knows
// nothing of the game: no logging, no limits, no metrics.
//   server_trivial_http PORT [THREADS]         the bare Beast server
//   server_trivial_http PORT [THREADS] stack   the game server's own HTTP layer with a handler
//                                              answering "ok" (what the layer itself costs)
#include <utility>  // before Asio, which needs std::exchange

#include <algorithm>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "server/http/http_server.h"

namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace bhttp = boost::beast::http;
using tcp = net::ip::tcp;

class Session : public std::enable_shared_from_this<Session> {
 public:
  explicit Session(tcp::socket socket) : stream_(std::move(socket)) {}

  void Read() {
    request_ = {};
    bhttp::async_read(stream_, buffer_, request_,
                      [self = shared_from_this()](beast::error_code ec, std::size_t) {
                        if (ec) return self->Close();
                        self->Write();
                      });
  }

 private:
  void Write() {
    response_ = {};
    response_.version(11);
    response_.result(bhttp::status::ok);
    response_.set(bhttp::field::content_type, "text/plain; charset=utf-8");
    response_.body() = "ok";
    response_.keep_alive(request_.keep_alive());
    response_.prepare_payload();
    bhttp::async_write(stream_, response_,
                       [self = shared_from_this()](beast::error_code ec, std::size_t) {
                         if (ec || !self->response_.keep_alive()) return self->Close();
                         self->Read();
                       });
  }

  void Close() {
    beast::error_code ignored;
    stream_.socket().shutdown(tcp::socket::shutdown_both, ignored);
  }

  beast::tcp_stream stream_;
  beast::flat_buffer buffer_;
  bhttp::request<bhttp::string_body> request_;
  bhttp::response<bhttp::string_body> response_;
};

int Bare(unsigned short port, int threads) {
  std::vector<std::unique_ptr<net::io_context>> loops;
  for (int i = 0; i < threads; ++i) loops.push_back(std::make_unique<net::io_context>(1));
  tcp::acceptor acceptor(*loops[0], tcp::endpoint(net::ip::make_address("127.0.0.1"), port));
  std::size_t next = 0;
  std::function<void()> accept = [&] {
    acceptor.async_accept(*loops[next], [&](beast::error_code ec, tcp::socket socket) {
      if (!ec) {
        socket.set_option(tcp::no_delay(true), ec);
        std::make_shared<Session>(std::move(socket))->Read();
      }
      accept();
    });
    next = (next + 1) % loops.size();
  };
  accept();
  std::printf("listening on 127.0.0.1:%u\n", acceptor.local_endpoint().port());
  std::fflush(stdout);
  std::vector<net::executor_work_guard<net::io_context::executor_type>> keep;
  for (auto& loop : loops) keep.push_back(net::make_work_guard(*loop));
  std::vector<std::thread> workers;
  for (std::size_t i = 1; i < loops.size(); ++i)
    workers.emplace_back([&loops, i] { loops[i]->run(); });
  loops[0]->run();
  for (auto& t : workers) t.join();
  return 0;
}

int Stack(unsigned short port, int threads) {
  nfserver::http::ServerOptions options;
  options.port = port;
  options.threads = threads;
  options.log_requests = false;
  options.connections_per_address = 0;  // the load comes from one address
  nfserver::http::HttpServer server(
      options, [](const nfserver::http::Request&) { return nfserver::http::Response::Text("ok"); });
  std::string error;
  if (!server.Listen(error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  std::printf("listening on 127.0.0.1:%u\n", server.Port());
  std::fflush(stdout);
  server.Run();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const auto port = static_cast<unsigned short>(argc > 1 ? std::stoi(argv[1]) : 0);
  // The game server's default: one I/O thread per processor.
  int threads = nfserver::http::AvailableProcessors();
  if (argc > 2 && std::stoi(argv[2]) > 0) threads = std::stoi(argv[2]);
  if (argc > 3 && std::string(argv[3]) == "stack") return Stack(port, threads);
  return Bare(port, threads);
}
