// SPDX-License-Identifier: GPL-3.0-or-later
// The HTTP client: form POSTs of text fields, GETs and downloads into bytes, run by libcurl's
// multi interface and driven from the frame loop (Pump), so no thread of ours ever runs. Server
// certificates go through the ordinary TLS validation; every transfer has a time-out and a bound
// on the size of its reply.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

using FormFields = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
  enum class Method { Get, Post };
  Method method = Method::Get;
  std::string url;
  FormFields form;                  // POST: sent URL-encoded, in this order
  double timeoutSeconds = 20;       // the whole exchange
  double connectSeconds = 10;       // reaching the server
  std::size_t maxBytes = 8u << 20;  // a longer reply fails
};

struct HttpResponse {
  // How the exchange ended, named as the client's diagnostics name it.
  enum class Result { Success, ConnectionError, ProtocolError, DataProcessingError };
  Result result = Result::ConnectionError;
  int status = 0;     // the HTTP status, 0 when no answer came
  std::string body;   // what arrived (also for an error status)
  std::string error;  // the transport's error text, "" on success

  // No connection, a transfer fault, or an HTTP error status.
  bool Failed() const { return result != Result::Success; }
  static const char* ResultName(Result r);
};

class HttpClient {
 public:
  using Callback = std::function<void(const HttpResponse&)>;
  using Id = std::uint64_t;

  HttpClient();
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // Starts a transfer; `done` is called from a later Pump (never from inside Start), once.
  Id Start(HttpRequest request, Callback done);
  // Drops a transfer; its callback is never called.
  void Cancel(Id id);
  void CancelAll();
  // Moves every transfer on without blocking and calls the callbacks of the finished ones.
  void Pump();
  // Pumps, sleeping in the sockets, until no transfer is left or `seconds` passed (quit time).
  void Drain(double seconds);
  std::size_t Pending() const { return transfers_.size(); }

  // application/x-www-form-urlencoded.
  static std::string UrlEncode(std::string_view text);
  static std::string FormBody(const FormFields& form);

 private:
  struct Transfer;
  void Finish(Transfer& t, int code);
  void* multi_ = nullptr;
  Id next_ = 1;
  std::map<Id, std::unique_ptr<Transfer>> transfers_;
  std::vector<std::pair<Callback, HttpResponse>> finished_;
};

}  // namespace platform
