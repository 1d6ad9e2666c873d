// SPDX-License-Identifier: GPL-3.0-or-later
// Everything the server keeps: accounts, mail links, tables with their seats, chat lines,
// complaints, scores and avatars. One interface over SQLite (one process) and PostgreSQL (several
// processes behind a load balancer). Every write that the server answers for is committed before
// the call returns. Failures of the database surface as StoreError, which the request layer turns
// into a 500 answer.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace nfserver::store {

struct StoreError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A request that was seen already within the replay window: nothing of its write was kept.
struct ReplayedRequest : std::runtime_error {
  ReplayedRequest() : std::runtime_error("replayed request") {}
};

struct Account {
  std::int64_t netindex = 0;
  std::string regtoken;   // digest of the registration token
  std::string gametoken;  // digest of the token of the latest sign-in
  std::string login;      // e-mail address, "" for a guest
  std::string pwhash;     // argon2id, "" for a guest
  int activation = 0;     // 2: activated account
  std::string playername;
  int turnir = 0;
  int verify = 0;
  int onlyfriends = 0;
  std::string friends = "[]";     // JSON list of netindexes
  std::string likers = "[]";      // JSON list of netindexes
  int fail_count = 0;             // failed sign-ins in the current window
  std::int64_t fail_since = 0;    // start of that window (ms)
  std::int64_t locked_until = 0;  // unused: the lock follows from fail_count within its window
  std::int64_t created = 0;
  int blocked = 0;        // 1: blocked by the operator; signs in as a wrong password would
  std::int64_t seen = 0;  // the last sign-in (ms)
};

// A complaint of one player about another, with the table they shared and what the accused
// wrote there.
struct Claim {
  std::int64_t from = 0;
  std::int64_t to = 0;
  std::int64_t at = 0;
  std::int64_t game_id = 0;  // 0: no shared table
  std::string messages;      // JSON list of the accused's chat lines in that table
};

// What a retention sweep removed.
struct SweepCounts {
  std::int64_t tables = 0;
  std::int64_t links = 0;
  std::int64_t guests = 0;
};

// What a followed mail link does: "register" makes an activated account, "reset" sets a password.
struct MailLink {
  std::string kind;
  std::string login;
  std::string pwhash;
  std::string playername;
};

// Phases of a table.
enum GamePhase : int { kWaiting = 0, kRunning = 1, kFinished = 2, kClosed = 3 };

struct Game {
  std::int64_t id = 0;
  std::string gamename;
  std::string state;     // the table as JSON, with every token blanked
  std::int64_t rev = 0;  // grows with every write; writers compare it
  int phase = kWaiting;
  std::int64_t turn_started = 0;  // ms; the current turn began then
  std::int64_t created = 0;
  std::string creator;  // netindex of seat 0
};

// A seat held by an online player, with the digests of the tokens that took it.
struct Seat {
  std::int64_t game_id = 0;
  int seat = 0;
  std::string netindex;
  std::string gametoken;
  std::string regtoken;
  std::int64_t last_poll = 0;  // ms
  std::string placeholder;     // the seat as it was before it was taken (JSON)
};

struct ChatLine {
  std::string tonetindex;
  std::string fromindex;
  std::string text;
  std::int64_t at = 0;
};

// A table, its seats and a poller's newest chat line, as they were at one moment.
struct TableRead {
  Game game;                // its state "" when the table is still at the revision the reader holds
  std::vector<Seat> seats;  // by seat
  std::optional<ChatLine> chat;  // when asked for and there is one
};

struct TopScore {
  std::int64_t netindex = 0;
  std::string playername;
  std::string likers;
  std::string data;  // one DataTopScore.Data as JSON
};

class Store {
 public:
  virtual ~Store() = default;

  virtual std::int64_t AddAccount(const Account& account) = 0;
  virtual std::optional<Account> AccountByNetindex(std::int64_t netindex) = 0;
  virtual std::optional<Account> AccountByLogin(const std::string& login) = 0;
  // Changes one account under its row lock: `change` sees the row as stored now and returns
  // whether to write it. False when there is no such account. Parallel changes all count.
  virtual bool UpdateAccount(std::int64_t netindex,
                             const std::function<bool(Account&)>& change) = 0;
  // Counts one sign-in attempt without the device's token, in one statement: the count of
  // attempts since the last success, restarted when the last count is older than `window_start`.
  virtual int CountSignInAttempt(std::int64_t netindex, std::int64_t window_start,
                                 std::int64_t now) = 0;
  virtual void ClearSignInAttempts(std::int64_t netindex) = 0;
  virtual void SetGametoken(std::int64_t netindex, const std::string& digest,
                            std::int64_t seen) = 0;
  virtual void SetRegtoken(std::int64_t netindex, const std::string& digest) = 0;
  // A new password also ends any lock.
  virtual void SetPassword(std::int64_t netindex, const std::string& pwhash) = 0;
  virtual void SetBlocked(std::int64_t netindex, bool blocked) = 0;
  // Removes the account and everything that names it: seats of tables still waiting, scores,
  // avatar, complaints, mail links, and its place in other players' friends and likers.
  virtual void DeleteAccount(std::int64_t netindex) = 0;

  // Abuse limits: one more hit of `name` in its hour, and the count so far.
  virtual int Hit(const std::string& name, std::int64_t hour) = 0;
  virtual int Hits(const std::string& name, std::int64_t hour) = 0;
  // False when the digest was seen before (and not yet forgotten).
  virtual bool FirstSeen(const std::string& digest, std::int64_t now) = 0;
  virtual void ForgetSeen(std::int64_t before) = 0;
  // Asks the database something trivial; throws StoreError when it does not answer.
  virtual void Ping() = 0;

  virtual void AddMailLink(const std::string& digest, const MailLink& link,
                           std::int64_t expires) = 0;
  // Uses the link up: it answers once, and only before it expires; then it is deleted.
  virtual std::optional<MailLink> TakeMailLink(const std::string& digest, std::int64_t now) = 0;
  // The link without using it up.
  virtual std::optional<MailLink> PeekMailLink(const std::string& digest, std::int64_t now) = 0;

  // Adds a table and its creator's seat in one transaction; the state is made once the table's
  // id is known, since the table names itself.
  virtual std::int64_t AddGame(const Game& game, const Seat& creator,
                               const std::function<std::string(std::int64_t id)>& state) = 0;
  // Without the state (left "") when `with_state` is false: for readers that hold it already.
  virtual std::optional<Game> GameById(std::int64_t id, bool with_state = true) = 0;
  // Tables of one game name in one phase, oldest first; the newest `limit` of them when given.
  virtual std::vector<Game> GamesInPhase(int phase, const std::string& gamename, int limit = 0) = 0;
  // Ids of the waiting tables a player made.
  virtual std::vector<std::int64_t> WaitingGamesOf(const std::string& creator) = 0;
  // Writes the table if nobody wrote it since `expected_rev` was read (its rev then grows by
  // one), with the seats to put and to drop, in one transaction. False when another write came
  // first: the caller reads again and decides again.
  virtual bool SaveGame(const Game& game, std::int64_t expected_rev, const std::vector<Seat>& put,
                        const std::vector<int>& drop) = 0;
  // SaveGame of the table alone that also counts the request's digest as FirstSeen does, in the
  // same transaction, so that one commit keeps both; it answers through `then` instead of
  // returning. `then(saved, error)` comes once the write is committed: saved false (nothing
  // counted) when another write came first, error a ReplayedRequest (nothing kept) when the
  // digest was seen already, or a StoreError. Where writes share commits, `then` runs on the
  // store's own thread and the caller is free at once: it must be short and must not wait for
  // the store. Elsewhere it runs on the caller's thread before the call returns.
  // `sender`: the seat of the turn's sender and the digest of its token as the caller read
  // them. Where several processes write (PostgreSQL), a seat may be dropped without the table's
  // revision moving (an account deleted elsewhere): the write is then kept only while that seat
  // still holds that token, and is refused as another write first otherwise. Seat -1 asks for
  // no such check, and a database of one process has no need of it.
  struct SeatHeld {
    int seat = -1;
    std::string gametoken;
  };
  using SaveThen = std::function<void(bool saved, std::exception_ptr error)>;
  virtual void SaveGameOnceThen(Game game, std::int64_t expected_rev, std::string digest,
                                std::int64_t now, SeatHeld sender, SaveThen then) = 0;
  virtual std::vector<Seat> SeatsOf(std::int64_t game_id) = 0;
  // The table with its seats and the newest chat line to `chat_to` sent at or after
  // `chat_since` ("" asks for none), in one statement. The state is left out while the table is
  // still at `held_rev`, the revision the caller holds it at (-1: none).
  virtual std::optional<TableRead> GameWithSeats(std::int64_t id, std::int64_t held_rev,
                                                 const std::string& chat_to = {},
                                                 std::int64_t chat_since = 0) = 0;
  // Seats of a player in tables still waiting or running, polled at or after `since`.
  virtual std::vector<Seat> LiveSeatsOf(const std::string& netindex, std::int64_t since) = 0;
  virtual void TouchSeat(std::int64_t game_id, int seat, std::int64_t now) = 0;

  virtual void AddChat(std::int64_t game_id, const ChatLine& line) = 0;
  // The newest line to that player sent at or after `since`.
  virtual std::optional<ChatLine> LastChatTo(std::int64_t game_id, const std::string& to,
                                             std::int64_t since) = 0;

  // One complaint per pair of players; false when it was already made.
  virtual bool AddClaim(const Claim& claim) = 0;
  virtual std::vector<Claim> Claims() = 0;
  // The chat lines a player wrote in a table, oldest first.
  virtual std::vector<ChatLine> ChatFrom(std::int64_t game_id, const std::string& from) = 0;
  // A table both players sat at, the newest; 0 for none.
  virtual std::int64_t SharedGame(const std::string& a, const std::string& b) = 0;

  // Retention: tables finished or closed before `tables_before`, mail links expired before
  // `now`, guests not seen since `guests_before` and seated nowhere.
  virtual SweepCounts Sweep(std::int64_t tables_before, std::int64_t guests_before,
                            std::int64_t now) = 0;
  virtual void LogAdmin(std::int64_t at, const std::string& action) = 0;

  virtual void PutScore(std::int64_t netindex, const std::string& scorename, int field,
                        std::int64_t exp, const std::string& data) = 0;
  virtual std::vector<std::string> ScoresOf(std::int64_t netindex,
                                            const std::string& scorename) = 0;
  // Activated accounts only, by exp from the highest.
  virtual std::vector<TopScore> TopScores(const std::string& scorename, int field, int limit) = 0;

  virtual void PutAvatar(std::int64_t netindex, const std::string& png) = 0;
  virtual std::optional<std::string> Avatar(std::int64_t netindex) = 0;
};

// SQLite under the data directory (WAL, synchronous=FULL).
std::unique_ptr<Store> OpenSqliteStore(const std::string& path, std::string& error);
// PostgreSQL at a postgresql:// address; nothing (with the reason) when it cannot be reached or
// this build has no PostgreSQL client.
std::unique_ptr<Store> OpenPgStore(const std::string& url, std::string& error);

}  // namespace nfserver::store
