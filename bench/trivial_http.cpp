// SPDX-License-Identifier: GPL-3.0-or-later
// The yardstick of the server's load figures: the same Beast HTTP stack answering "ok" at once.
#include <cstdio>
#include <string>

#include "server/http/http_server.h"

int main(int argc, char** argv) {
  nfserver::http::ServerOptions options;
  options.port = static_cast<unsigned short>(argc > 1 ? std::stoi(argv[1]) : 0);
  options.log_requests = false;
  if (argc > 2) options.threads = std::stoi(argv[2]);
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
}
