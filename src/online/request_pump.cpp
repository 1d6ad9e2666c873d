// SPDX-License-Identifier: GPL-3.0-or-later
#include "online/request_pump.h"

#include <algorithm>
#include <ctime>

#include "engine/resources.h"
#include "engine/time.h"
#include "platform/services.h"
#include "platform/settings.h"

namespace nf {
namespace {

// Ticks of 100 ns from 1 January of year 1 to 1 January 1970.
constexpr long long kEpochTicks = 621355968000000000LL;

// The bare codes the server answers with instead of a record.
bool IsBareCode(const std::string& body) {
  // The whole body must match; a longer text that merely contains a code is treated as a record.
  return body == "1001" || body == "1002" || body == "1003";
}

}  // namespace

// --- time stamps

std::string StampedRequests::Ticks() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  std::tm local{};
  localtime_r(&now.tv_sec, &local);
  // The zone offset is added, so the stamp is local time, not UTC. At 1 January 1970 00:00 UTC in
  // a zone one hour ahead, 3600 seconds add 36000000000 ticks to kEpochTicks.
  const long long seconds = static_cast<long long>(now.tv_sec) + local.tm_gmtoff;
  return std::to_string(kEpochTicks + seconds * 10000000LL + now.tv_nsec / 100);
}

platform::HttpRequest StampedRequests::PostWithTimestamp(const std::string& url,
                                                         platform::FormFields formData) {
  platform::HttpRequest r;
  r.method = platform::HttpRequest::Method::Post;
  // The stamp is taken when the request is built, so a resend carries a new one. The url must not
  // have a query of its own.
  r.url = url + "?timestamp=" + Ticks();
  r.form = std::move(formData);
  return r;
}

platform::HttpRequest StampedRequests::GetWithTimestamp(const std::string& url) {
  platform::HttpRequest r;
  r.url = url + "?timestamp=" + Ticks();
  return r;
}

platform::HttpRequest StampedRequests::TextureWithTimestamp(const std::string& url) {
  platform::HttpRequest r = GetWithTimestamp(url);
  // 4u << 20 is 4194304 bytes.
  r.maxBytes = 4u << 20;  // an avatar is a small picture
  return r;
}

// --- the poll clock

bool PollClock::Due(double now) {
  if (now < nextUpdate_) return false;
  // Seconds missed in a slow frame are not made up. With nextUpdate_ at 5, a call at 7.9 returns
  // true once and sets 8.
  nextUpdate_ = static_cast<int>(now) + 1;
  return true;
}

// --- settings

void RequestPump::Configure(const platform::Settings& settings) {
  // Trailing slashes are cut below because the script paths begin with one. An unset game or score
  // name keeps the present value.
  host = settings.Host();
  while (!host.empty() && host.back() == '/') host.pop_back();
  secret_code = settings.RequestSecret();
  if (settings.HasGameName()) gamename = settings.GameName();
  if (settings.HasScoreName()) scorename = settings.ScoreName();
}

bool RequestPump::Available() const {
  return !host.empty() && !secret_code.empty() && !gamename.empty() && gamename != "???";
}

std::string RequestPump::DisabledMessage() const {
  if (Available()) return "";
  const auto& settings = platform::Services::Settings();
  if (host.empty()) return settings.DisabledMessage(platform::Setting::kHost);
  if (secret_code.empty()) return settings.DisabledMessage(platform::Setting::kSecret);
  // Host and secret are present here, so the game name is what is left.
  return settings.DisabledMessage(platform::Setting::kGameName);
}

platform::FormFields RequestPump::Form() const {
  // Callers append their own fields after the secret.
  return {{"secret_code", secret_code.Reveal()}};
}

// --- the request machinery

platform::HttpClient::Id RequestPump::Send(platform::HttpRequest request,
                                           platform::HttpClient::Callback done) {
  // The watcher must see the request before it is moved into the transfer.
  if (watch) watch(request);
  return http_.Start(std::move(request), std::move(done));
}

void RequestPump::StartRequest(std::string url, platform::FormFields form, Body response,
                               Codes connecterror, bool enabledresponse, bool trysend) {
  // Only a new request lifts the stop set by StopAll. Resends go straight to SendRequest and so
  // cannot lift it.
  runrepeat_ = true;
  SendRequest(std::move(url), std::move(form), std::move(response), std::move(connecterror),
              enabledresponse, trysend);
}

void RequestPump::SendRequest(std::string url, platform::FormFields form, Body response,
                              Codes connecterror, bool enabledresponse, bool trysend) {
  if (!Available()) {
    // Logged once, not at each poll. The caller gets neither a code nor a response while play is
    // off.
    if (logDisabled_) platform::Log(DisabledMessage());
    logDisabled_ = false;
    return;
  }
  // The handler keeps copies of the address and form, because a failed post is sent again from
  // them.
  auto handle = [this, url, form, response, connecterror, enabledresponse,
                 trysend](const platform::HttpResponse& r) {
    WebActionRequestPost(r, url, form, response, connecterror, enabledresponse, trysend);
  };
  owner_.StartRoutine(GetRequest(url, form, std::move(handle)));
}

// Arguments are taken by value: they must live in the routine across the wait, when the caller's
// are gone.
engine::Routine RequestPump::GetRequest(
    std::string url, platform::FormFields form,
    std::function<void(const platform::HttpResponse&)> callback) {
  engine::Transfer<platform::HttpResponse> transfer;
  Send(StampedRequests::PostWithTimestamp(url, std::move(form)),
       [transfer](const platform::HttpResponse& r) mutable { transfer.Complete(r); });
  const platform::HttpResponse reply = co_await transfer;
  callback(reply);
}

void RequestPump::WebActionRequestPost(const platform::HttpResponse& request,
                                       const std::string& url,
                                       const platform::FormFields& formFields, const Body& response,
                                       const Codes& connecterror, bool enabledresponse,
                                       bool trysend) {
  // Recorded before the stop check, so a reply that is then dropped can still be inspected.
  lastlog_.error_0 = request.body;
  lastlog_.error_1 = request.error;
  lastlog_.error_2 = platform::HttpResponse::ResultName(request.result);
  lastlog_.dataconnect = url;
  if (!runrepeat_) return;

  // Tested before Failed(), so a code counts as an answer even when the transport reports failure.
  // It neither spends nor restores the budget.
  if (IsBareCode(request.body)) {
    if (connecterror) connecterror(request.body);
    return;
  }
  if (request.Failed()) {
    if (connecterror) connecterror("1100");
    // The count is shared by all requests made through here. If maxsend were 3, failures one to
    // three would each raise "1100" and may be resent; the fourth raises "1100", then "1004", and
    // ends.
    ++maxsendcount_;
    if (maxsendcount_ > maxsend) {
      // The budget is spent: nothing is resent until some exchange succeeds again.
      if (connecterror) connecterror("1004");
      return;
    }
    if (trysend) SendRequest(url, formFields, response, connecterror, enabledresponse, trysend);
    return;
  }
  // "1101" is raised before the response runs, so listeners hear of the success first.
  if (connecterror) connecterror("1101");
  maxsendcount_ = 0;
  if (!enabledresponse || !response) return;
  // An empty body is still a success; the response gets nullopt to tell it from text.
  if (request.body.empty())
    response(std::nullopt);
  else
    response(request.body);
}

// Reports no codes, spends no budget and resends nothing; `done` judges the raw reply, failures
// included. It is not called when play is off.
void RequestPump::Exchange(std::string url, platform::FormFields form,
                           std::function<void(const platform::HttpResponse&)> done) {
  if (!Available()) return;
  owner_.StartRoutine(GetRequest(std::move(url), std::move(form), std::move(done)));
}

void RequestPump::WebRequestPostDataShot(const std::string& url, platform::FormFields formFields) {
  if (!Available()) return;
  owner_.StartRoutine(Shot(url, std::move(formFields)));
}

engine::Routine RequestPump::Shot(std::string url, platform::FormFields form) {
  engine::Transfer<platform::HttpResponse> transfer;
  Send(StampedRequests::PostWithTimestamp(url, std::move(form)),
       [transfer](const platform::HttpResponse& r) mutable { transfer.Complete(r); });
  co_await transfer;  // the answer is read and dropped
}

void RequestPump::SendWithoutWaiting(const std::string& url, platform::FormFields formFields) {
  if (!Available()) return;
  // No routine is involved, so StopAllRoutines does not affect this post.
  Send(StampedRequests::PostWithTimestamp(url, std::move(formFields)), {});
}

void RequestPump::SendFinal(std::string url, platform::FormFields form,
                            std::function<void()> answered) {
  if (!Available()) return;
  // maxsend counts the resends, so up to maxsend + 1 posts are made. The due time of 0 is unused,
  // as the first goes out at once.
  TryFinal({std::move(url), std::move(form), std::move(answered), maxsend, 0});
}

void RequestPump::TryFinal(Final final) {
  ++finalsUnderWay_;
  // Built in its own statement, before `final` is moved into the callback. The form is copied
  // because a later try needs it.
  auto request = StampedRequests::PostWithTimestamp(final.url, final.form);
  Send(std::move(request),
       [this, final = std::move(final)](const platform::HttpResponse& r) mutable {
         // Counts posts in flight only; those waiting in finals_ for their next try are not
         // included.
         --finalsUnderWay_;
         // A bare code is an answer too: the server has the post, the game is only gone.
         if (!r.Failed() || IsBareCode(r.body)) {
           // Called on delivery only; when the tries run out, the post is logged and `answered`
           // never runs.
           if (final.answered) final.answered();
           return;
         }
         if (final.triesLeft <= 0) {
           platform::Log("not delivered: ", final.url);
           return;
         }
         // With triesLeft at 2, failures lead to two more posts, each at least a second after the
         // last failure, and the third failure gives up.
         --final.triesLeft;
         final.due = engine::Time::time() + 1.0;
         finals_.push_back(std::move(final));
       });
}

void RequestPump::Pump() {
  // Callbacks run here may add to finals_. Their due time is a second ahead, so the loop below
  // leaves them waiting.
  http_.Pump();
  const double now = engine::Time::time();
  for (std::size_t i = 0; i < finals_.size();) {
    if (finals_[i].due > now) {
      ++i;
      continue;
    }
    Final due = std::move(finals_[i]);
    // The entry is taken out before it is sent, since sending may add to the list. The next one
    // slides into place i, so i is not advanced.
    finals_.erase(finals_.begin() + static_cast<std::ptrdiff_t>(i));
    TryFinal(std::move(due));
  }
}

std::string RequestPump::AvatarUrl(const std::string& index) const {
  return host + "/image/users/av" + index + ".png?" + std::to_string(engine::Time::deltaTime());
}

void RequestPump::GetNetTexture2D(const std::string& index, PictureReply response, int tries) {
  // The identifier comes from a server's table: only digits may go into an address.
  const bool digits = !index.empty() && std::all_of(index.begin(), index.end(),
                                                    [](char c) { return c >= '0' && c <= '9'; });
  if (!Available() || !digits) {
    // The caller always gets an answer here, unlike with posts, which are dropped silently.
    if (response) response(nullptr);
    return;
  }
  owner_.StartRoutine(WebRequestPostImage(AvatarUrl(index), std::move(response), 0, tries));
}

engine::Routine RequestPump::WebRequestPostImage(std::string url, PictureReply response,
                                                 int counttikout, int tries) {
  for (;;) {
    engine::Transfer<platform::HttpResponse> transfer;
    Send(StampedRequests::TextureWithTimestamp(url),
         [transfer](const platform::HttpResponse& r) mutable { transfer.Complete(r); });
    const platform::HttpResponse reply = co_await transfer;
    if (reply.Failed()) {
      // tries counts repeats after the first request: 0 asks once, 2 asks up to three times with
      // 0.2 seconds between.
      if (counttikout < tries) {
        ++counttikout;
        co_await engine::WaitSeconds{0.2};
        continue;
      }
      if (response) response(nullptr);
      co_return;
    }
    // Bytes that are not a picture are not asked for again; the stock picture stands in.
    auto picture = engine::Picture::FromBytes(reply.body, url);
    if (!picture) {
      platform::Log("нет картинки");
      picture = engine::Resources::LoadPicture("userempty");
    }
    if (response) response(std::move(picture));
    co_return;
  }
}

// Final posts are not routines and stay in finals_, so they are still delivered after a stop.
void RequestPump::StopAll() {
  ++stops_;
  owner_.StopAllRoutines();
  polls_.Stop();
  // A reply that still reaches WebActionRequestPost is then logged but neither handled nor resent.
  runrepeat_ = false;
}

}  // namespace nf
