// SPDX-License-Identifier: GPL-3.0-or-later
// Inside the service: the handlers of each script and what they share. Only the api/ files
// include this.
#pragma once

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/game_state.h"
#include "core/online_name.h"
#include "server/api/crypto.h"
#include "server/api/metrics.h"
#include "server/api/service.h"
#include "server/api/table_writes.h"
#include "server/api/work_pool.h"
#include "server/http/form.h"
#include "server/table/table_cache.h"
#include "server/table/table_rules.h"

namespace nfserver {

using http::Form;
using http::Request;
using http::Response;

struct Service::Impl {
  Impl(Settings s, store::Store& st, mail::Mailer& m, Clock c)
      : settings(std::move(s)),
        counted(st, writes),
        store(counted),
        mailer(m),
        clock(std::move(c)),
        hashing(settings.hash_threads, static_cast<std::size_t>(settings.hash_queue)),
        database(DatabaseThreads(settings.database_threads),
                 static_cast<std::size_t>(std::max(1, settings.database_queue)),
                 Spinners(http::AvailableProcessors())) {
    for (const auto& secret : settings.secrets) secret_digests.push_back(TokenDigest(secret));
  }

  // A thread that spins waiting for work only pays where another processor can hand it some
  // meanwhile: on one or a few, it spins on the processor the work would come from, and takes
  // its time away from the requests in flight.
  static int Spinners(int processors) { return processors / 4; }

  static int DatabaseThreads(int asked) {
    if (asked > 0) return asked;
    // One more than the processors, as the store has connections: more threads would only
    // queue for a connection and wake each other.
    return std::max(8, http::AvailableProcessors() + 1);
  }

  Settings settings;
  std::vector<std::string> secret_digests;  // of settings.secrets
  // Every table write of this process is counted on its way to the store.
  TableWrites writes;
  CountedStore counted;
  store::Store& store;
  mail::Mailer& mailer;
  Clock clock;
  Metrics metrics;
  std::atomic<bool> database_up{false};
  std::function<long()> connections;
  // Declared last: they finish their queues before the rest goes.
  WorkPool hashing;
  WorkPool database;

  std::int64_t Now() const { return clock(); }

  // Serves a request and answers through `reply`: at once, or later from another thread (a turn
  // answers once its write is committed, and frees the calling thread meanwhile).
  void Serve(const Request& request, http::Reply reply);
  // Serve, waiting for the answer.
  Response Handle(const Request& request);
  // The checks every script's request passes before its handler: a form of valid text with
  // records nested within limits, an accepted secret, this server's game and score table. A
  // refusal, or nothing with the script's folder, name and form.
  std::optional<Response> Admit(const Request& request, std::string& folder, std::string& script,
                                std::optional<Form>& form);
  // Serve's work: the answer, or none when `reply` was taken to answer later.
  std::optional<Response> Route(const Request& request, http::Reply& reply);
  // The script a request names: its folder and name, or the refusal of a path or method.
  static std::optional<Response> ScriptOf(const Request& request, std::string& folder,
                                          std::string& script);
  // The checks of a read form (Form, or http::FormView read in place).
  template <class F>
  std::optional<Response> CheckForm(const F& form) const;
  Response Script(const std::string& folder, const std::string& script, const Form& form,
                  const std::string& client);

  // One more hit of an abuse limit of this hour; false once it is past `limit` (0: no limit).
  bool WithinLimit(const std::string& kind, const std::string& subject, int limit);
  // The names of the limits an address is counted under.
  static std::vector<std::string> LimitKinds();

  // accounts.cpp
  Response LoginFree(const Form& form, const std::string& client);
  Response Login(const Form& form, const std::string& client);
  Response Registration(const Form& form, const std::string& client);
  Response PasswordDrop(const Form& form, const std::string& client);
  Response Confirm(const Request& request);
  Response LoginClose(const Form& form);
  Response AddFriend(const Form& form);
  Response Like(const Form& form);
  Response SendClaim(const Form& form);

  // scores.cpp
  Response GetScore(const Form& form);
  Response SendScore(const Form& form);
  Response TopScores(const Form& form);

  // cabinet.cpp
  Response Cabinet(const Request& request);
  Response AvatarImage(const std::string& path);

  // games.cpp
  Response GameList(const Form& form);
  Response GameMake(const Form& form, const std::string& client);
  Response GameJoin(const Form& form);
  Response GameTable(const Form& form);
  // `digest` names the request for the replay check, which the turn makes itself. Takes
  // `reply` and answers through it once the turn's write is committed.
  std::optional<Response> GameTurn(const Form& form, const std::string& digest, http::Reply& reply);
  struct TurnCall;
  // One try of a turn against the table as stored now; answers through the call.
  void TurnAttempt(const std::shared_ptr<TurnCall>& call);
  std::optional<Response> TryTurn(const std::shared_ptr<TurnCall>& call);
  // What the last turn this process took of a table left of it: the table's head and seats as
  // its read found them, moved on by its write, at the write count of that write alone. Only
  // while this process is the database's one writer. The next turn of the table starts from it
  // instead of reading the database; the revision its write checks catches whatever a record
  // could miss, and sends it to read again.
  struct TurnHead {
    TableWrites::Mark mark;
    std::uint64_t outside = 0;
    store::TableRead read;  // the state left out: the parsed-table cache holds it
  };
  std::mutex heads_mutex;
  std::unordered_map<std::int64_t, std::shared_ptr<const TurnHead>> heads;
  // Turns still waiting for their answer, which ~Impl waits for.
  std::mutex turns_mutex;
  std::condition_variable turns_done;
  int turns_open = 0;
  ~Impl();
  Response GameMessage(const Form& form);
  Response GameClose(const Form& form);

  // watch.cpp
  Response GameWatch(const Form& form, const std::string& client);
  Response GameWatchList(const Form& form, const std::string& client);
  // One more watch request of an address this minute; false past settings.watch_per_minute.
  bool WatchWithinRate(const std::string& client);
  // Whether account `watcher` may watch `game`, made with `settings_of_table`.
  bool Watchable(const store::Game& game, const nf::GameSettings& settings_of_table,
                 std::int64_t watcher);
  // A table's spectator view at one revision, cut around its turn clock.
  struct WatchText {
    std::int64_t rev = -1;
    nf::GameSettings settings;
    std::string head, tail;
  };
  // The running watchable tables of one game, gathered at `made`.
  struct WatchList {
    struct Entry {
      store::Game game;  // without its state
      nf::GameSettings settings;
      nlohmann::ordered_json shown;
    };
    std::int64_t made = 0;
    std::vector<Entry> entries;
  };
  std::mutex watch_mutex;
  std::unordered_map<std::string, std::shared_ptr<const WatchText>> watched;
  std::unordered_map<std::string, std::shared_ptr<const WatchList>> watch_lists;
  std::unordered_map<std::string, std::pair<std::int64_t, int>> watch_counts;

  // Who a request names, proven by the token it carries; nothing when the proof fails.
  // A seat's long-term figures and status, from the account record alone: the score table the
  // server keeps (--scorename), else the one the request names.
  void FillFromAccount(nf::Player& seat, const store::Account& account, const Form& form);
  std::optional<store::Account> ByGametoken(const std::string& netindex,
                                            const std::string& gametoken);
  std::optional<store::Account> ByRegtoken(const std::string& netindex,
                                           const std::string& regtoken);
  // The account of `netindex` when `token` matches its token `which`.
  std::optional<store::Account> ByToken(const std::string& netindex, const std::string& token,
                                        std::string store::Account::*which);

  // Leaves a table: a gone seat while the match runs, a freed seat (or a closed table, for its
  // creator) while it waits.
  void LeaveGame(std::int64_t game_id, const std::string& netindex);

  // Tables of this process as each seat sees them ("table:seat"), rebuilt whenever the stored
  // revision changes: the seat's view cut around the turn clock and the chat line, which differ
  // per poll and per poller.
  struct TableText : table::SeatViewCut {
    std::int64_t rev = -1;
  };
  std::mutex tables_mutex;
  std::unordered_map<std::string, std::shared_ptr<const TableText>> tables;
  // When each seat's poll was last written by this process ("table:seat"), so that a poll
  // writes at most every few seconds; the polls answered from memory share each count.
  using Written = std::shared_ptr<std::atomic<std::int64_t>>;
  std::mutex polls_mutex;
  std::unordered_map<std::string, Written> polls_written;
  Written WrittenOf(const std::string& seat_key);
  // Claims the write of a seat's last poll when it is due at `now`.
  bool PollWriteDue(std::atomic<std::int64_t>& written, std::int64_t now) const;
  // Tables whose silent seats were already dealt with at a revision: the seats found overdue
  // then (one bit a seat). A seat gone stays overdue on every later poll; its table is read and
  // parsed again only when it changes or another seat falls silent.
  struct Overdue {
    std::int64_t rev = -1;
    std::uint64_t seats = 0;
  };
  std::unordered_map<std::int64_t, Overdue> overdue_seen;  // under tables_mutex
  // Polls answered from memory. Only while this process is its database's one writer (SQLite
  // under its lock): a table's record then stays true until this process writes the table, and
  // each write is counted (TableWrites) before its request is answered. Writes by the operator's
  // commands are counted by `outside_writes`.
  struct PollSeat {
    int seat = 0;
    std::string netindex;
    std::string regtoken;        // digest
    std::int64_t last_poll = 0;  // as read
    Written written;             // and as this process wrote it since
    // The seat's own view and newest chat line, once a poll of that seat was read.
    std::shared_ptr<const TableText> text;
    bool chat_known = false;
    std::optional<store::ChatLine> chat;
  };
  struct PollRecord {
    std::uint64_t serial = 0;  // one of its own, never reused
    TableWrites::Mark mark;
    std::uint64_t outside = 0;
    std::int64_t rev = 0;
    int phase = 0;
    std::int64_t turn_started = 0;
    std::string creator;
    std::vector<PollSeat> seats;
    std::uint64_t overdue_seen = 0;  // silent seats already dealt with at this revision
  };
  bool sole_writer = false;
  std::function<std::uint64_t()> outside_writes;
  const std::uint64_t instance = NextInstance();
  static std::uint64_t NextInstance();
  std::mutex records_mutex;
  std::unordered_map<std::int64_t, std::shared_ptr<const PollRecord>> records;
  std::uint64_t Outside() const { return outside_writes ? outside_writes() : 0; }
  bool Current(std::int64_t id, const PollRecord& record) const {
    return record.mark == writes.Of(id) && record.outside == Outside();
  }
  // Keeps what a poll read, with what an older record of the same moment knew of other seats.
  void Remember(std::int64_t id, std::shared_ptr<PollRecord> record);
  struct PollsOfThread;
  static PollsOfThread& ThreadPolls(std::uint64_t owner);
  // The current record of a table, as this thread holds it; null when there is none.
  const PollRecord* RecordOf(std::int64_t id);
  // A poll answered from the table's record on the calling thread, or nothing when only the
  // database can answer it (an unknown table or seat, a refusal, a seat falling silent, ...).
  std::optional<Response> PollFromMemory(const Request& request);
  SpreadCount polls_from_memory;

  // Tables parsed once per revision, for turns and for the polls' views.
  table::TableCache parsed;
  // The table at the revision `read` gives: the held one when it is at that revision (the read
  // then left its state out), else the read's state parsed, checked and kept. None for a state
  // that cannot be read.
  // The table at `game`'s revision, from the cache or parsed from `game`'s state (then kept);
  // none when neither holds it (a read without the state) or its state cannot be read.
  std::shared_ptr<const nf::GameState> ParsedAt(const store::Game& game);
  std::shared_ptr<const nf::GameState> Parsed(const store::TableRead& read,
                                              const std::optional<table::TableCache::Held>& held);
};

// ---- helpers shared by the handlers ----

// Player names are at most this many characters; passwords at least kMinPassword.
constexpr std::size_t kMaxName = nf::kOnlineNameLimit;
constexpr std::size_t kMinPassword = 8;
Response TooMany();
// 409: the same state-changing request came within the replay window.
Response Replayed();

std::optional<std::int64_t> ParseId(std::string_view text);
std::optional<int> ParseInt(const std::string& text);
Response Code(const char* code);
Response Forbidden();
Response BadRequest(const std::string& why);
Response NetDataLoginReply(const std::string& error, const std::string& netindex = "",
                           const std::string& regtoken = "", const std::string& gametoken = "");
Response DataConnectReply(const std::string& error, const std::string& dataconnect, int index);
// A player's name as the server keeps it: letters (Latin and Russian), digits, spaces, '-' and
// '_', at most `limit` characters; "" (no name) when no letter or digit is left.
std::string CleanName(const std::string& text, std::size_t limit = kMaxName);
bool PlausibleEmail(const std::string& text);
std::string NormalLogin(const std::string& text);
std::vector<int> IntList(const std::string& json);
std::string IntListText(const std::vector<int>& list);
// A PNG of at most 256 KB: signature, header chunk with a sane size, end chunk.
bool LooksLikePng(const std::string& data);

}  // namespace nfserver
