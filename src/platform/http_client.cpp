// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/http_client.h"

#include <curl/curl.h>
#include <dlfcn.h>

#include <chrono>
#include <mutex>
#include <type_traits>

#include "platform/log.h"

namespace platform {
namespace {

// libcurl, and the TLS, name and compression libraries under it, are loaded with the first
// transfer: linked into the game they cost a start of every run a few megabytes and some
// milliseconds, though a game that is never played online never needs them.
struct CurlLibrary {
  // Stays false when the library or a function is absent or global_init fails. Start looks at it
  // before the first call through these pointers, which may be null until then.
  bool loaded = false;
  CURLcode (*global_init)(long);
  CURLM* (*multi_init)();
  CURLMcode (*multi_cleanup)(CURLM*);
  CURLMcode (*multi_add_handle)(CURLM*, CURL*);
  CURLMcode (*multi_remove_handle)(CURLM*, CURL*);
  CURLMcode (*multi_perform)(CURLM*, int*);
  CURLMcode (*multi_poll)(CURLM*, struct curl_waitfd[], unsigned int, int, int*);
  CURLMsg* (*multi_info_read)(CURLM*, int*);
  CURL* (*easy_init)();
  void (*easy_cleanup)(CURL*);
  CURLcode (*easy_setopt)(CURL*, CURLoption, ...);
  CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...);
  const char* (*easy_strerror)(CURLcode);
};

const CurlLibrary& Curl() {
  // Built once, by the first caller, so a failed load is not tried again in this run. The library
  // handle is never closed, since the pointers lead into it.
  static const CurlLibrary lib = [] {
    CurlLibrary l{};
    void* h = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (!h) {
      Log("http: libcurl cannot be loaded (", dlerror(), "), online play is off");
      return l;
    }
    bool all = true;
    const auto get = [&](auto& fn, const char* name) {
      // dlsym gives an untyped pointer; the cast takes the type of the member being filled, so
      // each name must stand beside its own member.
      fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(h, name));
      all = all && fn;
    };
    get(l.global_init, "curl_global_init");
    get(l.multi_init, "curl_multi_init");
    get(l.multi_cleanup, "curl_multi_cleanup");
    get(l.multi_add_handle, "curl_multi_add_handle");
    get(l.multi_remove_handle, "curl_multi_remove_handle");
    get(l.multi_perform, "curl_multi_perform");
    get(l.multi_poll, "curl_multi_poll");
    get(l.multi_info_read, "curl_multi_info_read");
    get(l.easy_init, "curl_easy_init");
    get(l.easy_cleanup, "curl_easy_cleanup");
    get(l.easy_setopt, "curl_easy_setopt");
    get(l.easy_getinfo, "curl_easy_getinfo");
    get(l.easy_strerror, "curl_easy_strerror");
    if (!all) {
      Log("http: the loaded libcurl lacks a function the game needs, online play is off");
      return l;
    }
    // libcurl wants its global set-up done before any other call, so this comes before the table
    // is handed out.
    l.loaded = l.global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return l;
  }();
  return lib;
}

// Rounds to the nearest millisecond, 0.0126 giving 13. Zero and negative times give 0, which
// libcurl reads as no limit on the whole transfer and as its default limit on connecting.
long Milliseconds(double seconds) {
  return seconds <= 0 ? 0L : static_cast<long>(seconds * 1000.0 + 0.5);
}

}  // namespace

// libcurl keeps raw pointers to this object and its buffers, so it must stay at one address until
// its easy handle is cleaned up. The map therefore holds it by unique_ptr.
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

  // libcurl calls this from multi_perform, once for each piece of the reply that arrives.
  static size_t Write(char* data, size_t size, size_t count, void* self) {
    auto* t = static_cast<Transfer*>(self);
    const size_t n = size * count;
    // Tested before the append, so the body never grows past the limit: with 90 bytes held and a
    // limit of 100, a piece of 20 is refused whole.
    if (t->body.size() + n > t->maxBytes) {
      // Returning less than was given makes libcurl end the transfer with a write error.
      t->tooLong = true;
      return 0;
    }
    t->body.append(data, n);
    return n;
  }
};

HttpClient::HttpClient() = default;

// The easy handles have to leave the multi handle before it is cleaned up. Callbacks still waiting
// are dropped, not called.
HttpClient::~HttpClient() {
  CancelAll();
  if (multi_) Curl().multi_cleanup(static_cast<CURLM*>(multi_));
}

HttpClient::Id HttpClient::Start(HttpRequest request, Callback done) {
  const Id id = next_++;
  auto t = std::make_unique<Transfer>();
  t->id = id;
  t->url = request.url;
  t->maxBytes = request.maxBytes;
  t->done = std::move(done);
  // A transfer that cannot start still answers, on the next pump, like any other.
  const auto fail = [&](const char* why) {
    // Result and status keep their defaults, so the caller sees a ConnectionError with status 0.
    HttpResponse failed;
    failed.error = why;
    finished_.emplace_back(std::move(t->done), std::move(failed));
    return id;
  };
  // The multi handle is made by the first Start, so a client that sends nothing never loads
  // libcurl. If it could not be made, the next Start tries again.
  if (!multi_ && Curl().loaded) multi_ = Curl().multi_init();
  t->easy = multi_ ? Curl().easy_init() : nullptr;
  if (!t->easy) return fail("the HTTP client could not be started");
  CURL* e = t->easy;
  Curl().easy_setopt(e, CURLOPT_URL, t->url.c_str());
  // Pump gets from a finished easy handle back to its Transfer through this pointer.
  Curl().easy_setopt(e, CURLOPT_PRIVATE, t.get());
  Curl().easy_setopt(e, CURLOPT_WRITEFUNCTION, &Transfer::Write);
  Curl().easy_setopt(e, CURLOPT_WRITEDATA, t.get());
  Curl().easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorText);
  // Keeps libcurl from using signals, which would act on the whole process.
  Curl().easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  Curl().easy_setopt(e, CURLOPT_TIMEOUT_MS, Milliseconds(request.timeoutSeconds));
  Curl().easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, Milliseconds(request.connectSeconds));
  // Only the web's own schemes; a server address cannot make the client read files or mail.
  Curl().easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  Curl().easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  Curl().easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
  Curl().easy_setopt(e, CURLOPT_MAXREDIRS, 3L);
  // Ordinary certificate validation, said out loud so no default can switch it off.
  Curl().easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
  Curl().easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
  Curl().easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
  Curl().easy_setopt(e, CURLOPT_USERAGENT, "NineFleets");
  // Ends a transfer early when the server announces too great a length; Transfer::Write catches
  // the replies whose length is not known beforehand.
  Curl().easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.maxBytes));
  if (request.method == HttpRequest::Method::Post) {
    // libcurl does not copy POSTFIELDS, so the encoded body lives in the Transfer for as long as
    // the handle does.
    t->postBody = FormBody(request.form);
    Curl().easy_setopt(e, CURLOPT_POST, 1L);
    Curl().easy_setopt(e, CURLOPT_POSTFIELDSIZE, static_cast<long>(t->postBody.size()));
    Curl().easy_setopt(e, CURLOPT_POSTFIELDS, t->postBody.c_str());
  } else {
    Curl().easy_setopt(e, CURLOPT_HTTPGET, 1L);
  }
  if (Curl().multi_add_handle(static_cast<CURLM*>(multi_), e) != CURLM_OK) {
    // The handle never joined the multi handle, so it is only cleaned up here and not removed
    // first.
    Curl().easy_cleanup(e);
    return fail("the transfer could not be started");
  }
  transfers_.emplace(id, std::move(t));
  return id;
}

// The handle goes before the Transfer it points into. An id that is not in the map, such as that
// of a finished transfer, is ignored.
void HttpClient::Cancel(Id id) {
  auto it = transfers_.find(id);
  if (it == transfers_.end()) return;
  Curl().multi_remove_handle(static_cast<CURLM*>(multi_), it->second->easy);
  Curl().easy_cleanup(it->second->easy);
  transfers_.erase(it);
}

void HttpClient::CancelAll() {
  while (!transfers_.empty()) Cancel(transfers_.begin()->first);
  // Also drops answers that are complete but not yet delivered by Pump.
  finished_.clear();
}

// Turns libcurl's outcome into a response and queues it with its callback. It moves both out of
// the Transfer but frees nothing; Pump calls Cancel for that.
void HttpClient::Finish(Transfer& t, int code) {
  HttpResponse r;
  long status = 0;
  Curl().easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
  r.status = static_cast<int>(status);
  r.body = std::move(t.body);
  const auto result = static_cast<CURLcode>(code);
  if (result == CURLE_OK) {
    // libcurl counts an exchange with an error status as a success, so the status is judged here.
    // A 404 becomes a ProtocolError and keeps its body.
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
    r.error = t.errorText[0] ? t.errorText : Curl().easy_strerror(result);
  }
  finished_.emplace_back(std::move(t.done), std::move(r));
}

void HttpClient::Pump() {
  if (multi_ && !transfers_.empty()) {
    CURLM* m = static_cast<CURLM*>(multi_);
    int running = 0;
    Curl().multi_perform(m, &running);
    int left = 0;
    while (CURLMsg* msg = Curl().multi_info_read(m, &left)) {
      if (msg->msg != CURLMSG_DONE) continue;
      Transfer* t = nullptr;
      Curl().easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&t));
      if (!t) continue;
      // Cancel destroys the Transfer, and removing the handle invalidates `msg`, so the id and the
      // result are both used before it.
      const Id id = t->id;
      Finish(*t, msg->data.result);
      Cancel(id);
    }
  }
  // Callbacks run after the bookkeeping: one may start or cancel other transfers.
  auto done = std::move(finished_);
  // A moved-from vector has no promised contents. Emptied here, it collects what the callbacks
  // below add, which waits for the next Pump.
  finished_.clear();
  for (auto& [callback, response] : done)
    if (callback) callback(response);
}

void HttpClient::Drain(double seconds) {
  const auto until =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(Milliseconds(seconds));
  // Runs even with no transfer left or no time given, so that queued answers, such as those of
  // failed starts, are delivered.
  Pump();
  while (!transfers_.empty() && std::chrono::steady_clock::now() < until) {
    int events = 0;
    // Wakes on socket activity or after 50 ms, so the deadline can be overrun by about one such
    // wait.
    Curl().multi_poll(static_cast<CURLM*>(multi_), nullptr, 0, 50, &events);
    Pump();
  }
}

}  // namespace platform
