// SPDX-License-Identifier: GPL-3.0-or-later
// The HTTP client of the browser build: every transfer is a request of the browser's own, so the
// page's origin rules, its TLS and its cookies policy apply as to any page. Replies arrive
// between frames and are handed to their callbacks by the next Pump, as on the desktop.
#include <emscripten/fetch.h>

#include <cstring>

#include "platform/http_client.h"
#include "platform/log.h"

namespace platform {

struct HttpClient::Transfer {
  Id id = 0;
  HttpClient* client = nullptr;
  emscripten_fetch_t* fetch = nullptr;
  std::string postBody;
  std::size_t maxBytes = 0;
  bool closing = false;  // dropped by us: the abort's own error report is not an answer
  Callback done;

  static void Succeeded(emscripten_fetch_t* f) { Ended(f, true); }
  static void Failed(emscripten_fetch_t* f) { Ended(f, false); }
  static void Ended(emscripten_fetch_t* f, bool ok) {
    auto* t = static_cast<Transfer*>(f->userData);
    if (!t || t->closing) return;
    HttpResponse r;
    r.status = f->status;
    if (f->numBytes > t->maxBytes) {
      r.result = HttpResponse::Result::DataProcessingError;
      r.error = "the reply is longer than allowed";
    } else {
      if (f->data && f->numBytes > 0) r.body.assign(f->data, static_cast<std::size_t>(f->numBytes));
      if (ok && r.status > 0 && r.status < 400) {
        r.result = HttpResponse::Result::Success;
      } else if (r.status >= 400) {
        r.result = HttpResponse::Result::ProtocolError;
        r.error = "HTTP/1.1 " + std::to_string(r.status);
      } else {
        // No answer at all: the browser tells a script nothing more (no name, no reason).
        r.result = HttpResponse::Result::ConnectionError;
        r.status = 0;
        r.error = f->statusText[0] ? f->statusText : "the server could not be reached";
      }
    }
    HttpClient& client = *t->client;
    client.finished_.emplace_back(std::move(t->done), std::move(r));
    t->closing = true;
    emscripten_fetch_close(f);
    client.transfers_.erase(t->id);  // frees t
  }
};

HttpClient::HttpClient() = default;

HttpClient::~HttpClient() {
  CancelAll();
}

HttpClient::Id HttpClient::Start(HttpRequest request, Callback done) {
  const Id id = next_++;
  auto t = std::make_unique<Transfer>();
  t->id = id;
  t->client = this;
  t->maxBytes = request.maxBytes;
  t->done = std::move(done);

  emscripten_fetch_attr_t attr;
  emscripten_fetch_attr_init(&attr);
  const bool post = request.method == HttpRequest::Method::Post;
  std::strcpy(attr.requestMethod, post ? "POST" : "GET");
  attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
  attr.timeoutMSecs =
      request.timeoutSeconds <= 0 ? 0 : static_cast<unsigned long>(request.timeoutSeconds * 1000);
  attr.onsuccess = &Transfer::Succeeded;
  attr.onerror = &Transfer::Failed;
  attr.userData = t.get();
  static const char* const kFormHeaders[] = {"Content-Type", "application/x-www-form-urlencoded",
                                             nullptr};
  if (post) {
    t->postBody = FormBody(request.form);
    attr.requestHeaders = kFormHeaders;
    attr.requestData = t->postBody.data();
    attr.requestDataSize = t->postBody.size();
  }
  Transfer* raw = t.get();
  transfers_.emplace(id, std::move(t));
  raw->fetch = emscripten_fetch(&attr, request.url.c_str());
  if (!raw->fetch) {
    HttpResponse failed;
    failed.error = "the transfer could not be started";
    finished_.emplace_back(std::move(raw->done), std::move(failed));
    transfers_.erase(id);
  }
  return id;
}

void HttpClient::Cancel(Id id) {
  auto it = transfers_.find(id);
  if (it == transfers_.end()) return;
  it->second->closing = true;
  if (it->second->fetch) emscripten_fetch_close(it->second->fetch);
  transfers_.erase(it);
}

void HttpClient::CancelAll() {
  while (!transfers_.empty()) Cancel(transfers_.begin()->first);
  finished_.clear();
}

void HttpClient::Finish(Transfer&, int) {}

void HttpClient::Pump() {
  // The callbacks may start new transfers (and so add to the list): take the list first.
  auto ready = std::move(finished_);
  finished_.clear();
  for (auto& [done, response] : ready)
    if (done) done(response);
}

void HttpClient::Drain(double) {
  // The page cannot wait for the browser inside a frame; what is under way at quit time ends
  // with the tab.
  Pump();
}

}  // namespace platform
