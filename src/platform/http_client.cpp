#include "platform/http_client.h"

#include <curl/curl.h>

#include <chrono>
#include <mutex>

#include "platform/log.h"

namespace platform {
namespace {

void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

long Milliseconds(double seconds) {
  return seconds <= 0 ? 0L : static_cast<long>(seconds * 1000.0 + 0.5);
}

}  // namespace

const char* HttpResponse::ResultName(Result r) {
  switch (r) {
    case Result::Success:
      return "Success";
    case Result::ConnectionError:
      return "ConnectionError";
    case Result::ProtocolError:
      return "ProtocolError";
    case Result::DataProcessingError:
      return "DataProcessingError";
  }
  return "ConnectionError";
}

struct HttpClient::Transfer {
  Id id = 0;
  CURL* easy = nullptr;
  std::string url;
  std::string postBody;
  std::string body;
  std::size_t maxBytes = 0;
  bool tooLong = false;
  char errorText[CURL_ERROR_SIZE] = {};
  Callback done;

  static size_t Write(char* data, size_t size, size_t count, void* self) {
    auto* t = static_cast<Transfer*>(self);
    const size_t n = size * count;
    if (t->body.size() + n > t->maxBytes) {
      // Returning less than was given makes libcurl end the transfer with a write error.
      t->tooLong = true;
      return 0;
    }
    t->body.append(data, n);
    return n;
  }
};

HttpClient::HttpClient() {
  GlobalInit();
  multi_ = curl_multi_init();
}

HttpClient::~HttpClient() {
  CancelAll();
  if (multi_) curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

std::string HttpClient::UrlEncode(std::string_view text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size() * 3);
  for (unsigned char c : text) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
        c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else if (c == ' ') {
      out += '+';
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

std::string HttpClient::FormBody(const FormFields& form) {
  std::string out;
  for (const auto& [key, value] : form) {
    if (!out.empty()) out += '&';
    out += UrlEncode(key);
    out += '=';
    out += UrlEncode(value);
  }
  return out;
}

HttpClient::Id HttpClient::Start(HttpRequest request, Callback done) {
  const Id id = next_++;
  auto t = std::make_unique<Transfer>();
  t->id = id;
  t->url = request.url;
  t->maxBytes = request.maxBytes;
  t->done = std::move(done);
  t->easy = multi_ ? curl_easy_init() : nullptr;
  if (!t->easy) {
    HttpResponse failed;
    failed.error = "the HTTP client could not be started";
    finished_.emplace_back(std::move(t->done), std::move(failed));
    return id;
  }
  CURL* e = t->easy;
  curl_easy_setopt(e, CURLOPT_URL, t->url.c_str());
  curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Transfer::Write);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorText);
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, Milliseconds(request.timeoutSeconds));
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, Milliseconds(request.connectSeconds));
  // Only the web's own schemes; a server address cannot make the client read files or mail.
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(e, CURLOPT_MAXREDIRS, 3L);
  // Ordinary certificate validation, said out loud so no default can switch it off.
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
  curl_easy_setopt(e, CURLOPT_USERAGENT, "NineFleets");
  curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.maxBytes));
  if (request.method == HttpRequest::Method::Post) {
    t->postBody = FormBody(request.form);
    curl_easy_setopt(e, CURLOPT_POST, 1L);
    curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE, static_cast<long>(t->postBody.size()));
    curl_easy_setopt(e, CURLOPT_POSTFIELDS, t->postBody.c_str());
  } else {
    curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
  }
  if (curl_multi_add_handle(static_cast<CURLM*>(multi_), e) != CURLM_OK) {
    curl_easy_cleanup(e);
    HttpResponse failed;
    failed.error = "the transfer could not be started";
    finished_.emplace_back(std::move(t->done), std::move(failed));
    return id;
  }
  transfers_.emplace(id, std::move(t));
  return id;
}

void HttpClient::Cancel(Id id) {
  auto it = transfers_.find(id);
  if (it == transfers_.end()) return;
  curl_multi_remove_handle(static_cast<CURLM*>(multi_), it->second->easy);
  curl_easy_cleanup(it->second->easy);
  transfers_.erase(it);
}

void HttpClient::CancelAll() {
  while (!transfers_.empty()) Cancel(transfers_.begin()->first);
  finished_.clear();
}

void HttpClient::Finish(Transfer& t, int code) {
  HttpResponse r;
  long status = 0;
  curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
  r.status = static_cast<int>(status);
  r.body = std::move(t.body);
  const auto result = static_cast<CURLcode>(code);
  if (result == CURLE_OK) {
    if (r.status >= 400) {
      r.result = HttpResponse::Result::ProtocolError;
      r.error = "HTTP/1.1 " + std::to_string(r.status);
    } else {
      r.result = HttpResponse::Result::Success;
    }
  } else if (t.tooLong || result == CURLE_FILESIZE_EXCEEDED) {
    r.result = HttpResponse::Result::DataProcessingError;
    r.error = "the reply is longer than allowed";
    r.body.clear();
  } else {
    r.result = HttpResponse::Result::ConnectionError;
    r.error = t.errorText[0] ? t.errorText : curl_easy_strerror(result);
  }
  finished_.emplace_back(std::move(t.done), std::move(r));
}

void HttpClient::Pump() {
  if (multi_ && !transfers_.empty()) {
    CURLM* m = static_cast<CURLM*>(multi_);
    int running = 0;
    curl_multi_perform(m, &running);
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(m, &left)) {
      if (msg->msg != CURLMSG_DONE) continue;
      Transfer* t = nullptr;
      curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&t));
      if (!t) continue;
      const Id id = t->id;
      Finish(*t, msg->data.result);
      Cancel(id);
    }
  }
  // Callbacks run after the bookkeeping: one may start or cancel other transfers.
  auto done = std::move(finished_);
  finished_.clear();
  for (auto& [callback, response] : done)
    if (callback) callback(response);
}

void HttpClient::Drain(double seconds) {
  const auto until =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(Milliseconds(seconds));
  Pump();
  while (!transfers_.empty() && std::chrono::steady_clock::now() < until) {
    int events = 0;
    curl_multi_poll(static_cast<CURLM*>(multi_), nullptr, 0, 50, &events);
    Pump();
  }
}

}  // namespace platform
