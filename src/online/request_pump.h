// SPDX-License-Identifier: GPL-3.0-or-later
// The request pump under every online client: it builds the time-stamped form posts, sends them
// with the shared request secret, turns a reply into the expected record, counts failed exchanges
// (the failure budget shared by every request), reports every outcome as a short text code,
// downloads avatars, and keeps the once-a-second clock of the lobby and table polls.
//
// The pump runs its transfers as routines of the component that owns it, so stopping that
// component's routines abandons every exchange under way.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/sprite.h"
#include "online/net_records.h"
#include "platform/http_client.h"
#include "platform/json_form.h"
#include "platform/log.h"

namespace platform {
class Settings;
}

namespace nf {

// Requests with the "?timestamp=" suffix every server script expects.
class StampedRequests {
 public:
  // The local date and time as 100-nanosecond ticks since 1 January of year 1.
  static std::string Ticks();
  static platform::HttpRequest PostWithTimestamp(const std::string& url,
                                                 platform::FormFields formData);
  static platform::HttpRequest GetWithTimestamp(const std::string& url);
  static platform::HttpRequest TextureWithTimestamp(const std::string& url);
};

// Which polls run. Only the pump's clock fires them; the clients turn them on and off.
class PollClock {
 public:
  bool List() const { return list_; }
  bool Table() const { return table_; }
  void SetList(bool on) { list_ = on; }
  void SetTable(bool on) { table_ = on; }
  void Stop() { list_ = table_ = false; }
  // True once per whole second of `now`, whether or not the last polls were answered.
  bool Due(double now);

 private:
  bool list_ = false;
  bool table_ = false;
  int nextUpdate_ = 1;
};

class RequestPump {
 public:
  using Codes = std::function<void(const std::string&)>;
  template <class T>
  using Reply = std::function<void(std::optional<T>)>;
  using PictureReply = std::function<void(std::shared_ptr<engine::Picture>)>;

  explicit RequestPump(engine::Component& owner) : owner_(owner) {}

  // Settings (read from the platform's settings when the client wakes).
  std::string host;  // without a trailing "/"
  std::string gamename = "???";
  std::string scorename = "???";
  platform::Secret secret_code;
  std::string netversion = "0";
  int maxsend = 10;

  // Takes the server address, the secret and the names from `settings`.
  void Configure(const platform::Settings& settings);
  // Online play can be used: a server address, a request secret and a game name are set.
  bool Available() const;
  // Why online play is off, or "" when it is on.
  std::string DisabledMessage() const;
  // The form every script starts with.
  platform::FormFields Form() const;

  // Sends a form and handles the reply: `response` gets the body read as a T (or nothing),
  // `connecterror` the result codes. `enabledresponse` says whether the body is read at all,
  // `trysend` whether a failed transfer is sent again while the failure budget lasts.
  template <class T>
  void StartNetActionRequestData(const std::string& url, platform::FormFields formFields,
                                 Reply<T> response, Codes connecterror, bool enabledresponse,
                                 bool trysend) {
    StartRequest(
        url, std::move(formFields),
        [response](const std::optional<std::string>& body) {
          if (!response) return;
          response(body ? platform::json::FromText<T>(*body) : std::nullopt);
        },
        std::move(connecterror), enabledresponse, trysend);
  }
  // Sends a form once and hands the raw answer to `done`: no code is reported, nothing is
  // counted or resent. Stopping the routines abandons it.
  void Exchange(std::string url, platform::FormFields form,
                std::function<void(const platform::HttpResponse&)> done);
  // Sends a form and drops whatever comes back; no code is reported, nothing counted.
  void WebRequestPostDataShot(const std::string& url, platform::FormFields formFields);
  // Sends a form outside the routines and the retry machinery: nothing waits for the answer and
  // stopping the routines cannot take it back.
  void SendWithoutWaiting(const std::string& url, platform::FormFields formFields);
  // A post that ends a match (its score, its close). It goes outside the routines with a retry of
  // its own, a try a second up to `maxsend` more times, so stopping the polls and the sign-in that
  // follows cannot take it back. `answered` is called once the server answered it.
  void SendFinal(std::string url, platform::FormFields form, std::function<void()> answered = {});
  std::size_t FinalsPending() const { return finalsUnderWay_ + finals_.size(); }
  // Downloads the avatar of the player `index` (a netindex); `response` gets the picture, the
  // default avatar when the bytes are no picture, or nothing when the download failed.
  void GetNetTexture2D(const std::string& index, PictureReply response, int tries = 0);
  // The avatar address of `index` before the time stamp.
  std::string AvatarUrl(const std::string& index) const;

  // Abandons every exchange under way (their replies are never handled) and drops replies until
  // the next request is started.
  void StopAll();
  // How often StopAll has run: what was started since it last ran has not been abandoned.
  std::uint64_t stops() const { return stops_; }

  PollClock& polls() { return polls_; }
  const PollClock& polls() const { return polls_; }
  int maxsendcount() const { return maxsendcount_; }
  bool runrepeat() const { return runrepeat_; }
  const LastLog& lastlog() const { return lastlog_; }

  // Sees every request as it leaves (diagnostics and tests).
  std::function<void(const platform::HttpRequest&)> watch;

  // Moves the transfers on; called every frame.
  void Pump();
  platform::HttpClient& http() { return http_; }

 private:
  using Body = std::function<void(const std::optional<std::string>&)>;
  platform::HttpClient::Id Send(platform::HttpRequest request, platform::HttpClient::Callback done);
  void StartRequest(std::string url, platform::FormFields form, Body response, Codes connecterror,
                    bool enabledresponse, bool trysend);
  void SendRequest(std::string url, platform::FormFields form, Body response, Codes connecterror,
                   bool enabledresponse, bool trysend);
  engine::Routine GetRequest(std::string url, platform::FormFields form,
                             std::function<void(const platform::HttpResponse&)> callback);
  void WebActionRequestPost(const platform::HttpResponse& request, const std::string& url,
                            const platform::FormFields& formFields, const Body& response,
                            const Codes& connecterror, bool enabledresponse, bool trysend);
  engine::Routine WebRequestPostImage(std::string url, PictureReply response, int counttikout,
                                      int tries);
  engine::Routine Shot(std::string url, platform::FormFields form);

  struct Final {
    std::string url;
    platform::FormFields form;
    std::function<void()> answered;
    int triesLeft = 0;
    double due = 0;  // the game clock's time of the next try
  };
  void TryFinal(Final final);

  engine::Component& owner_;
  std::vector<Final> finals_;  // waiting for their next try
  std::size_t finalsUnderWay_ = 0;
  platform::HttpClient http_;
  PollClock polls_;
  int maxsendcount_ = 0;
  bool runrepeat_ = true;
  std::uint64_t stops_ = 0;
  LastLog lastlog_;
  bool logDisabled_ = true;
};

}  // namespace nf
