// SPDX-License-Identifier: GPL-3.0-or-later
#include "server/api/service.h"

#include <algorithm>
#include <chrono>
#include <future>
#include <nlohmann/json.hpp>

#include "platform/json_form.h"
#include "platform/log.h"
#include "server/api/crypto.h"
#include "server/api/service_impl.h"

namespace nfserver {

std::int64_t WallClockMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

Service::Service(Settings settings, store::Store& store, mail::Mailer& mailer, Clock clock)
    : impl_(std::make_unique<Impl>(std::move(settings), store, mailer, std::move(clock))) {
  // Pings once before the first request, so that /healthz starts from a real result. A database
  // that is down does not stop the construction, since Probe catches the exception.
  Probe();
}

void Service::Probe() {
  try {
    impl_->store.Ping();
    impl_->database_up = true;
  } catch (const std::exception& e) {
    // exchange returns the state before this failure, so the log gets a line when the database
    // goes from up to down and not at each failed probe after that. The error counter below still
    // counts every failure.
    if (impl_->database_up.exchange(false))
      platform::Log("the database does not answer: ", e.what());
    impl_->metrics.DatabaseError();
  }
}

void Service::Answered(const std::string& path, int status, double seconds) {
  impl_->metrics.Answered(path, status, seconds);
}

// The function is called anew for each /metrics request, on the thread that handles it; until one
// is set, the gauge reads 0.
void Service::CountConnectionsWith(std::function<long()> connections) {
  impl_->connections = std::move(connections);
}

// Lets the queued Handle try PollFromMemory for table polls. Without this call those polls go to
// the database threads like other requests.
void Service::SoleWriter(std::function<std::uint64_t()> outside_writes) {
  impl_->sole_writer = true;
  impl_->outside_writes = std::move(outside_writes);
}

Service::~Service() = default;

// The blocking form: the request starts on the caller's thread without going through either pool's
// queue, and the call returns when the answer is there.
Response Service::Handle(const Request& request) {
  return impl_->Handle(request);
}

namespace {

// The same script is also reached through Script, which answers it with GameTable when memory has
// no answer.
constexpr const char* kPollPath = "/multiv4/multigame/gametable.php";

// The requests whose answer costs a password hash.
bool Hashes(const Request& request) {
  // These go to the hashing pool, so that slow hashes do not hold the database threads. A script
  // left out here still works, but does its hashing on a database thread.
  static const char* const kScripts[] = {"/multiv4/multilogin/login.php",
                                         "/multiv4/multilogin/accountregistration.php",
                                         "/multiv4/multilogin/passworddrop.php"};
  for (const char* s : kScripts)
    if (request.path == s) return true;
  // The cabinet hashes on a POST; with another method it goes to the database pool.
  return request.path == "/multiv4/multilogin/cabinet.php" && request.method == "POST";
}

}  // namespace

void Service::Handle(Request request, http::Reply reply) {
  // Health and metrics answer from what is known already, never waiting for the database, so a
  // busy server is not taken for a dead one by its load balancer.
  if (request.path == "/healthz") {
    // Reads the result of the last Probe, so this answer is as fresh as that probe.
    return reply(impl_->database_up ? Response::Text("ok")
                                    : Response::Text("database unavailable", 503));
  }
  if (request.path == "/metrics") {
    Metrics::Gauges gauges;
    gauges.connections = impl_->connections ? impl_->connections() : 0;
    gauges.hashing_queue = static_cast<long>(impl_->hashing.Queued());
    gauges.database_queue = static_cast<long>(impl_->database.Queued());
    gauges.database_up = impl_->database_up;
    gauges.polls_from_memory = impl_->polls_from_memory.Sum();
    Response response = Response::Text(impl_->metrics.Text(gauges));
    response.content_type = "text/plain; version=0.0.4; charset=utf-8";
    return reply(std::move(response));
  }
  // A poll of a table this process holds current is answered here and now, from memory.
  if (impl_->sole_writer && request.path == kPollPath) {
    // The reply is moved from only when memory had an answer; otherwise it is still whole for the
    // queue below.
    if (auto answer = impl_->PollFromMemory(request)) return reply(std::move(*answer));
  }
  // Everything else waits for the database (or for a hash): on threads of its own, so that a
  // slow commit holds no I/O thread and every other connection is still served meanwhile.
  auto shared =
      std::make_shared<std::pair<Request, http::Reply>>(std::move(request), std::move(reply));
  // The queued work holds this plain pointer, so Impl has to outlive it.
  Impl* impl = impl_.get();
  // Reads the request through shared, since the parameter itself was moved from above.
  WorkPool& pool = Hashes(shared->first) ? impl->hashing : impl->database;
  // The work and this function share the request and reply, so that a refused submission still
  // leaves a reply to call.
  const bool queued =
      pool.TrySubmit([impl, shared] { impl->Serve(shared->first, std::move(shared->second)); });
  // A pool that takes no more work gives a 503 at once, on the calling thread, instead of leaving
  // the client without an answer.
  if (!queued) shared->second(Response::Text("busy, try again", 503));
}

namespace {

// Fields that carry records as JSON text.
constexpr const char* kJsonFields[] = {"data", "anydata", "turnnetdatalogin"};
// CheckForm applies this bound before a handler gets the form, so a deeply nested record is
// refused before it is turned into an object.
constexpr int kMaxJsonDepth = 32;

bool StartsWith(const std::string& s, const std::string& prefix) {
  // compare cuts the range to the length of s, so a string shorter than the prefix is simply
  // unequal and raises no error.
  return s.compare(0, prefix.size(), prefix) == 0;
}

// Scripts that change state: a request identical to one of the last minutes is a replay.
bool ChangesState(const std::string& script) {
  // Names are compared without their folder. The turn script is listed too, but Route hands its
  // digest to GameTurn instead of recording it itself.
  static const char* const kScripts[] = {
      "gameturn.php",         "gameclose.php",        "gamemessage.php", "accountlike.php",
      "accountaddfriend.php", "accountsendclaim.php", "loginclose.php"};
  for (const char* s : kScripts)
    if (script == s) return true;
  return false;
}

// The secrets are compared by their digests, made once for the accepted ones.
bool SecretAccepted(const std::vector<std::string>& digests, std::string_view offered) {
  return TokenMatchesOneOf(offered, digests);
}

}  // namespace

Service::Impl::~Impl() {
  // Turns waiting for their commit answer from the store's thread, and a turn that lost its
  // table to another write tries again on the database threads: those stop taking work first,
  // then every open turn is let finish.
  database.Stop();
  // turns_open is read under turns_mutex. With no turn open the wait ends at once; otherwise
  // whoever closes the last one has to signal turns_done.
  std::unique_lock lock(turns_mutex);
  turns_done.wait(lock, [&] { return turns_open == 0; });
}

// Route returns either a response, sent here, or nothing, which means the reply was handed on and
// will be called later, as a turn does after its commit.
void Service::Impl::Serve(const Request& request, http::Reply reply) {
  std::optional<Response> now;
  try {
    now = Route(request, reply);
  } catch (const std::exception& e) {
    // Store errors and replays are turned into answers in Route; what arrives here is another kind
    // of failure. Its text goes to the log, and the client gets a fixed message.
    platform::Log("request failed: ", request.path, ": ", e.what());
    now = Response::Text("server error", 500);
  }
  if (now) reply(std::move(*now));
}

// Serve may return before the answer exists, when a turn waits for its commit. The future blocks
// until the reply is called, on whichever thread, and so keeps the promise alive for the lambda,
// which holds it by reference.
Response Service::Impl::Handle(const Request& request) {
  std::promise<Response> answer;
  auto later = answer.get_future();
  Serve(request, [&answer](Response r) { answer.set_value(std::move(r)); });
  return later.get();
}

std::optional<Response> Service::Impl::Route(const Request& request, http::Reply& reply) {
  try {
    const std::string& path = request.path;
    // The queued Handle answers this path itself; this serves the blocking one.
    if (path == "/healthz")
      return database_up ? Response::Text("ok") : Response::Text("database unavailable", 503);
    // The pictures, the cabinet and the confirmation page come before Admit, which would refuse
    // them: it takes POST forms from two folders that carry the accepted secret.
    if (StartsWith(path, "/image/users/")) return AvatarImage(path);
    if (path == "/multiv4/multilogin/cabinet.php") return Cabinet(request);
    if (path == "/multiv4/multilogin/confirm.php") return Confirm(request);

    std::string folder, script;
    std::optional<Form> form;
    // Comes before the replay check, so a refused form leaves no digest behind. Once it passes,
    // form is set and may be dereferenced below.
    if (auto refusal = Admit(request, folder, script, form)) return std::move(*refusal);
    // The same request again (its script, time stamp and body): refused. The device's time stamp
    // is its local time, so it is only ever compared with itself.
    if (ChangesState(script)) {
      // Covers the query as well as the body, so two requests that differ in either have different
      // digests and both run.
      const std::string digest = TokenDigest(script + "\n" + request.query + "\n" + request.body);
      // A turn counts its digest in the transaction of its own write, so that one commit keeps
      // both and the turn waits for one commit, not two.
      if (folder == "multigame" && script == "gameturn.php") return GameTurn(*form, digest, reply);
      if (!store.FirstSeen(digest, Now())) return Replayed();
    }
    return Script(folder, script, *form, request.client_address);
  } catch (const store::ReplayedRequest&) {
    // A replay that surfaces as an exception, from inside a transaction, gets the same 409 as one
    // found by FirstSeen above.
    return Replayed();
  } catch (const store::StoreError& e) {
    platform::Log("store: ", e.what());
    // Failed requests go into the same counter as failed probes.
    metrics.DatabaseError();
    return Response::Text("storage unavailable", 503);
  }
}

// Splits a path into its folder and script. Both must come in empty, because an empty script
// afterwards is what marks a path outside the two folders.
std::optional<Response> Service::Impl::ScriptOf(const Request& request, std::string& folder,
                                                std::string& script) {
  const std::string& path = request.path;
  for (const char* f : {"/multiv4/multilogin/", "/multiv4/multigame/"}) {
    const std::string_view prefix(f);
    if (StartsWith(path, f)) {
      // Skips the 9 characters of "/multiv4/" and drops the closing slash: "/multiv4/multilogin/"
      // has 20 characters, and substr(9, 10) gives "multilogin".
      folder = std::string(prefix.substr(9, prefix.size() - 10));
      script = path.substr(prefix.size());
    }
  }
  // Also catches a path that ends right after the folder. An unknown path gets 404 whatever its
  // method; 405 is for paths inside the folders.
  if (script.empty()) return Response::Text("not found", 404);
  if (request.method != "POST") return Response::Text("only POST", 405);
  return std::nullopt;
}

// A template so that the owning Form and the FormView pass the same checks. Returns nothing when
// the form may go on, else the refusal to send.
template <class F>
std::optional<Response> Service::Impl::CheckForm(const F& form) const {
  for (const auto& [name, value] : form.fields)
    if (!http::ValidUtf8(name) || !http::ValidUtf8(value))
      return BadRequest("the form is not valid UTF-8");
  for (const char* name : kJsonFields) {
    // A record that is absent passes; whether it is needed is left to the script's handler.
    const auto value = form.Find(name);
    if (value && !platform::json::DepthWithin(*value, kMaxJsonDepth))
      return BadRequest("a record nested too deep");
  }
  if (!SecretAccepted(secret_digests, form.View("secret_code"))) return Forbidden();
  // The name is compared only when the setting is filled and the form carries the field, so a form
  // without it passes. The score table below follows the same rule.
  if (!settings.gamename.empty() && form.Has("gamename") &&
      form.View("gamename") != settings.gamename)
    return Response::Text("unknown game", 404);
  if (!settings.scorename.empty() && form.Has("scorename") &&
      form.View("scorename") != settings.scorename)
    return Response::Text("unknown score table", 404);
  return std::nullopt;
}

// The template's body is in this file, so the FormView version has to be instantiated here for
// other files to link with it. Admit's call instantiates the Form version.
template std::optional<Response> Service::Impl::CheckForm(const http::FormView& form) const;

// The checks run from cheap to costly: path and method first, then parsing the body, then its
// content. When nothing is returned, folder, script and form are all set.
std::optional<Response> Service::Impl::Admit(const Request& request, std::string& folder,
                                             std::string& script, std::optional<Form>& form) {
  if (auto refusal = ScriptOf(request, folder, script)) return refusal;
  form = http::ParseUrlEncoded(request.body);
  if (!form) return BadRequest("the form cannot be read");
  return CheckForm(*form);
}

// Expects a folder from ScriptOf, which yields two names, so whatever is not "multilogin" is
// treated as "multigame". A script asked for in the wrong folder gets 404.
Response Service::Impl::Script(const std::string& folder, const std::string& script,
                               const Form& form, const std::string& client) {
  if (folder == "multilogin") {
    if (script == "loginfree.php") return LoginFree(form, client);
    if (script == "login.php") return Login(form, client);
    if (script == "accountregistration.php") return Registration(form, client);
    if (script == "passworddrop.php") return PasswordDrop(form, client);
    if (script == "loginclose.php") return LoginClose(form);
    if (script == "accountaddfriend.php") return AddFriend(form);
    if (script == "accountlike.php") return Like(form);
    if (script == "accountsendclaim.php") return SendClaim(form);
    if (script == "datagetscore.php") return GetScore(form);
    if (script == "datasendscore.php") return SendScore(form);
    if (script == "datagettopscores.php") return TopScores(form);
  } else {
    if (script == "gamelist.php") return GameList(form);
    if (script == "gamemake.php") return GameMake(form, client);
    if (script == "gamejoin.php") return GameJoin(form);
    if (script == "gametable.php") return GameTable(form);
    if (script == "gamemessage.php") return GameMessage(form);
    if (script == "gameclose.php") return GameClose(form);
    if (script == "gamewatch.php") return GameWatch(form, client);
    if (script == "gamewatchlist.php") return GameWatchList(form, client);
  }
  return Response::Text("not found", 404);
}

std::optional<store::Account> Service::Impl::ByGametoken(const std::string& netindex,
                                                         const std::string& gametoken) {
  return ByToken(netindex, gametoken, &store::Account::gametoken);
}

std::optional<store::Account> Service::Impl::ByRegtoken(const std::string& netindex,
                                                        const std::string& regtoken) {
  return ByToken(netindex, regtoken, &store::Account::regtoken);
}

// The last argument picks the token to compare, so both kinds share one check. A malformed number,
// an unknown account, a blocked one and a wrong token all give the same empty result, and callers
// cannot tell them apart.
std::optional<store::Account> Service::Impl::ByToken(const std::string& netindex,
                                                     const std::string& token,
                                                     std::string store::Account::*which) {
  const auto id = ParseId(netindex);
  if (!id) return std::nullopt;
  auto account = store.AccountByNetindex(*id);
  // A blocked account proves nothing with its tokens.
  if (!account || account->blocked || !TokenMatches(token, (*account).*which)) return std::nullopt;
  return account;
}

bool Service::Impl::WithinLimit(const std::string& kind, const std::string& subject, int limit) {
  // A limit of 0 or less switches the check off, and nothing is counted.
  if (limit <= 0) return true;
  // The division numbers the hours, so counts start afresh at the full hour and not an hour after
  // the first hit: 7,199,999 ms is hour 1, and 7,200,000 ms is hour 2.
  const int hits = store.Hit(kind + ":" + subject, Now() / (3600 * 1000LL));
  // Logs the step over the limit once: with a limit of 5, a count of 5 passes, 6 is refused and
  // logged, and 7 is refused without a line.
  if (hits == limit + 1) platform::Log("limit of ", kind, " reached by ", subject);
  return hits <= limit;
}

std::vector<std::string> Service::Impl::LimitKinds() {
  return {"registrations", "resets", "mails", "guests", "tables", "signins"};
}

void Service::Sweep() {
  const std::int64_t now = impl_->Now();
  // In milliseconds, like Now(). Being 64 bits wide, it keeps the products below from overflowing
  // an int: 30 days are already 2,592,000,000 ms.
  const std::int64_t day = 24 * 3600 * 1000LL;
  try {
    // Takes points in time, not ages: the cut-off for finished tables, the one for guests, and the
    // present.
    const auto counts = impl_->store.Sweep(now - impl_->settings.keep_finished_days * day,
                                           now - impl_->settings.guest_days * day, now);
    if (counts.tables || counts.links || counts.guests)
      platform::Log("retention: deleted ", counts.tables, " tables, ", counts.links,
                    " mail links, ", counts.guests, " guests");
  } catch (const store::StoreError& e) {
    // A failed sweep is logged and dropped, so the caller can go on and sweep again later.
    platform::Log("retention: ", e.what());
  }
}

// ---- helpers ----

std::optional<std::int64_t> ParseId(std::string_view text) {
  // Eighteen digits fit in 64 bits whatever they are, so the loop below needs no overflow check.
  if (text.empty() || text.size() > 18) return std::nullopt;
  std::int64_t v = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
  }
  // Zero is refused, so a returned id is positive. A minus sign has already failed as a non-digit,
  // while leading zeros pass: "007" gives 7.
  if (v <= 0) return std::nullopt;
  return v;
}

// Gives each dotted part two decimal digits, so that versions compare as numbers: "1.2.3" becomes
// 10203. A text without a dot is read as a number already in that form, so "10203" gives the same.
std::optional<int> VersionNumber(const std::string& text) {
  if (text.find('.') == std::string::npos) return ParseInt(text);
  int number = 0;
  int parts = 0;
  std::size_t from = 0;
  // The bound is inclusive so that a closing dot is seen as an empty last part: for "1." the
  // second round starts at the text's end, ParseInt refuses the empty piece, and the whole text is
  // refused.
  while (from <= text.size()) {
    const auto dot = std::min(text.find('.', from), text.size());
    const auto part = ParseInt(text.substr(from, dot - from));
    // A part over 99 would spill into its neighbour's digits, so it is refused, as is a fourth
    // part.
    if (!part || *part < 0 || *part > 99 || ++parts > 3) return std::nullopt;
    number = number * 100 + *part;
    from = dot + 1;
  }
  while (parts++ < 3) number *= 100;
  // Missing parts have been filled with zeros by now: "1.2" reaches 102 in the loop and 10200
  // here, below the 10201 of "1.2.1".
  return number;
}

std::optional<int> ParseInt(const std::string& text) {
  // Nine characters, the minus included, reach at most 999,999,999, which fits in an int.
  if (text.empty() || text.size() > 9) return std::nullopt;
  std::size_t i = text[0] == '-' ? 1 : 0;
  // A lone minus has no digits and is refused.
  if (i == text.size()) return std::nullopt;
  int v = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    v = v * 10 + (text[i] - '0');
  }
  return text[0] == '-' ? -v : v;
}

Response Code(const char* code) {
  return Response::Text(code);
}

Response Replayed() {
  return Response::Text("replayed request", 409);
}

Response TooMany() {
  return Response::Text("too many requests from this address, try again later", 429);
}

Response Forbidden() {
  return Response::Text("forbidden", 403);
}

Response BadRequest(const std::string& why) {
  return Response::Text(why, 400);
}

Response NetDataLoginReply(const std::string& error, const std::string& netindex,
                           const std::string& regtoken, const std::string& gametoken) {
  nf::NetDataLogin reply;
  reply.error = error;
  reply.netindex = netindex;
  reply.regtoken = regtoken;
  reply.gametoken = gametoken;
  return Response::Json(platform::json::ToText(reply));
}

Response DataConnectReply(const std::string& error, const std::string& dataconnect, int index) {
  // The ordered form keeps the keys in the order they are set here; plain json would sort them by
  // name.
  nlohmann::ordered_json reply;
  reply["error"] = error;
  reply["dataconnect"] = dataconnect;
  reply["index"] = index;
  return Response::Json(reply.dump());
}

std::string CleanName(const std::string& text, std::size_t limit) {
  return nf::OnlineName(text, limit);
}

bool PlausibleEmail(const std::string& text) {
  if (text.size() < 3 || text.size() > 254) return false;
  const auto at = text.find('@');
  if (at == std::string::npos || at == 0 || at + 1 >= text.size()) return false;
  if (text.find('@', at + 1) != std::string::npos) return false;
  for (const char c : text) {
    // Where char is signed, bytes from 0x80 up would be negative and count as below the space; the
    // cast lets letters outside ASCII through.
    const auto u = static_cast<unsigned char>(c);
    if (u <= ' ' || u == 0x7F || c == '<' || c == '>' || c == ',' || c == ';' || c == '"')
      return false;
  }
  return text.find('.', at) != std::string::npos;
}

std::string NormalLogin(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
    out.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
  }
  return out;
}

std::vector<int> IntList(const std::string& json) {
  std::vector<int> out;
  // With false as the last argument a bad text gives a discarded value instead of an exception;
  // that is not an array, so the list comes back empty.
  const auto parsed = nlohmann::json::parse(json, nullptr, false);
  if (!parsed.is_array()) return out;
  for (const auto& v : parsed)
    if (v.is_number_integer()) out.push_back(v.get<int>());
  return out;
}

// The counterpart of IntList: {3, 5} becomes "[3,5]", and an empty list "[]", which IntList reads
// back as empty.
std::string IntListText(const std::vector<int>& list) {
  return nlohmann::json(list).dump();
}

}  // namespace nfserver
