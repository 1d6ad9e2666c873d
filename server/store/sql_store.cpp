// SPDX-License-Identifier: GPL-3.0-or-later
// The store in SQL, written once for SQLite and PostgreSQL.
#include <algorithm>
#include <atomic>
#include <functional>
#include <future>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <unordered_set>
#include <utility>

#include "server/store/sql.h"
#include "server/store/store.h"

namespace nfserver::store {

const std::vector<std::string>& Migrations() {
  static const std::vector<std::string> versions = {
      // 1: accounts, mail links, tables, seats, chat, complaints, scores, avatars.
      R"(
CREATE TABLE accounts (
  netindex {ID},
  regtoken TEXT NOT NULL DEFAULT '',
  gametoken TEXT NOT NULL DEFAULT '',
  login TEXT UNIQUE,
  pwhash TEXT NOT NULL DEFAULT '',
  activation INTEGER NOT NULL DEFAULT 0,
  playername TEXT NOT NULL DEFAULT '',
  turnir INTEGER NOT NULL DEFAULT 0,
  verify INTEGER NOT NULL DEFAULT 0,
  onlyfriends INTEGER NOT NULL DEFAULT 0,
  friends TEXT NOT NULL DEFAULT '[]',
  likers TEXT NOT NULL DEFAULT '[]',
  fail_count INTEGER NOT NULL DEFAULT 0,
  fail_since BIGINT NOT NULL DEFAULT 0,
  locked_until BIGINT NOT NULL DEFAULT 0,
  created BIGINT NOT NULL DEFAULT 0
);
CREATE TABLE mail_links (
  digest TEXT PRIMARY KEY,
  kind TEXT NOT NULL,
  login TEXT NOT NULL,
  pwhash TEXT NOT NULL,
  playername TEXT NOT NULL,
  expires BIGINT NOT NULL,
  used INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE games (
  id {ID},
  gamename TEXT NOT NULL,
  state TEXT NOT NULL,
  rev BIGINT NOT NULL,
  phase INTEGER NOT NULL,
  turn_started BIGINT NOT NULL,
  created BIGINT NOT NULL,
  creator TEXT NOT NULL
);
CREATE INDEX games_by_phase ON games (phase, gamename, id);
CREATE TABLE seats (
  game_id BIGINT NOT NULL,
  seat INTEGER NOT NULL,
  netindex TEXT NOT NULL,
  gametoken TEXT NOT NULL,
  regtoken TEXT NOT NULL,
  last_poll BIGINT NOT NULL,
  placeholder TEXT NOT NULL,
  PRIMARY KEY (game_id, seat)
);
CREATE INDEX seats_by_player ON seats (netindex);
CREATE TABLE chat (
  id {ID},
  game_id BIGINT NOT NULL,
  tonetindex TEXT NOT NULL,
  fromindex TEXT NOT NULL,
  text TEXT NOT NULL,
  at BIGINT NOT NULL
);
CREATE INDEX chat_by_receiver ON chat (game_id, tonetindex, id);
CREATE TABLE claims (
  fromindex BIGINT NOT NULL,
  tonetindex BIGINT NOT NULL,
  at BIGINT NOT NULL,
  PRIMARY KEY (fromindex, tonetindex)
);
CREATE TABLE scores (
  netindex BIGINT NOT NULL,
  scorename TEXT NOT NULL,
  field INTEGER NOT NULL,
  exp BIGINT NOT NULL,
  data TEXT NOT NULL,
  PRIMARY KEY (netindex, scorename, field)
);
CREATE INDEX scores_by_exp ON scores (scorename, field, exp);
CREATE TABLE avatars (
  netindex BIGINT PRIMARY KEY,
  png TEXT NOT NULL
);
)",
      // 2: revisions and blocks of accounts, abuse limits, replayed requests, complaints with
      // their table and messages, the operator's actions.
      R"(
ALTER TABLE accounts ADD COLUMN rev BIGINT NOT NULL DEFAULT 0;
ALTER TABLE accounts ADD COLUMN blocked INTEGER NOT NULL DEFAULT 0;
ALTER TABLE accounts ADD COLUMN seen BIGINT NOT NULL DEFAULT 0;
UPDATE accounts SET seen = created;
CREATE INDEX accounts_by_seen ON accounts (activation, seen);
CREATE TABLE limits (
  name TEXT NOT NULL,
  hour BIGINT NOT NULL,
  hits INTEGER NOT NULL,
  PRIMARY KEY (name, hour)
);
CREATE TABLE replays (
  digest TEXT PRIMARY KEY,
  at BIGINT NOT NULL
);
CREATE INDEX replays_by_age ON replays (at);
ALTER TABLE claims ADD COLUMN game_id BIGINT NOT NULL DEFAULT 0;
ALTER TABLE claims ADD COLUMN messages TEXT NOT NULL DEFAULT '[]';
CREATE TABLE admin_log (
  id {ID},
  at BIGINT NOT NULL,
  action TEXT NOT NULL
);
CREATE INDEX games_by_creator ON games (creator, phase);
CREATE INDEX mail_links_by_login ON mail_links (login);
)",
      // 3: chat lines by age, which every 64th new line prunes: without it each prune read the
      // whole hour of every table's chat.
      R"(
CREATE INDEX chat_by_age ON chat (at);
)",
  };
  return versions;
}

namespace {
constexpr const char* kAccountColumns =
    "netindex, regtoken, gametoken, COALESCE(login, ''), pwhash, activation, playername, turnir, "
    "verify, onlyfriends, friends, likers, fail_count, fail_since, locked_until, created, blocked, "
    "seen";
constexpr const char* kGameColumns =
    "id, gamename, state, rev, phase, turn_started, created, creator";
constexpr const char* kSeatColumns =
    "game_id, seat, netindex, gametoken, regtoken, last_poll, placeholder";

std::string Sql(const std::string& a, const char* b, const std::string& c) {
  return a + b + c;
}
}  // namespace

const std::vector<Statement>& Statements() {
  static const std::vector<std::string> texts = {
      // 0 account_add
      "INSERT INTO accounts (regtoken, gametoken, login, pwhash, activation, playername, turnir, "
      "verify, onlyfriends, friends, likers, created, seen) VALUES ($1, $2, $3, $4, $5, $6, $7, "
      "$8, "
      "$9, $10, $11, $12, $12) RETURNING netindex",
      // 1 account_by_netindex
      Sql("SELECT ", kAccountColumns, " FROM accounts WHERE netindex = $1"),
      // 2 account_by_login
      Sql("SELECT ", kAccountColumns, " FROM accounts WHERE login = $1"),
      // 3 account_save: everything but the sign-in counters, which have statements of their own
      "UPDATE accounts SET regtoken = $2, gametoken = $3, login = $4, pwhash = $5, activation = "
      "$6, playername = $7, turnir = $8, verify = $9, onlyfriends = $10, friends = $11, likers = "
      "$12, rev = rev + 1 WHERE netindex = $1",
      // 4 mail_add
      "INSERT INTO mail_links (digest, kind, login, pwhash, playername, expires) VALUES ($1, $2, "
      "$3, $4, $5, $6)",
      // 5 mail_take: a link answers once, and goes
      "DELETE FROM mail_links WHERE digest = $1 AND used = 0 AND expires > $2 RETURNING "
      "kind, login, pwhash, playername",
      // 6 game_add
      "INSERT INTO games (gamename, state, rev, phase, turn_started, created, creator) VALUES "
      "($1, '', 0, $2, $3, $4, $5) RETURNING id",
      // 7 game_set_state
      "UPDATE games SET state = $2, rev = 1 WHERE id = $1",
      // 8 game_by_id
      Sql("SELECT ", kGameColumns, " FROM games WHERE id = $1 AND rev > 0"),
      // 9 games_in_phase
      Sql("SELECT ", kGameColumns,
          " FROM games WHERE phase = $1 AND gamename = $2 AND rev > 0 ORDER BY id"),
      // 10 game_save
      "UPDATE games SET state = $3, rev = rev + 1, phase = $4, turn_started = $5 WHERE id = $1 "
      "AND rev = $2",
      // 11 seat_put
      "INSERT INTO seats (game_id, seat, netindex, gametoken, regtoken, last_poll, placeholder) "
      "VALUES ($1, $2, $3, $4, $5, $6, $7) ON CONFLICT (game_id, seat) DO UPDATE SET netindex = "
      "excluded.netindex, gametoken = excluded.gametoken, regtoken = excluded.regtoken, last_poll "
      "= excluded.last_poll, placeholder = excluded.placeholder",
      // 12 seat_drop
      "DELETE FROM seats WHERE game_id = $1 AND seat = $2",
      // 13 seats_of
      Sql("SELECT ", kSeatColumns, " FROM seats WHERE game_id = $1 ORDER BY seat"),
      // 14 live_seats_of
      "SELECT s.game_id, s.seat, s.netindex, s.gametoken, s.regtoken, s.last_poll, s.placeholder "
      "FROM seats s JOIN games g ON g.id = s.game_id WHERE s.netindex = $1 AND s.last_poll >= $2 "
      "AND g.phase IN (0, 1)",
      // 15 seat_touch
      "UPDATE seats SET last_poll = $3 WHERE game_id = $1 AND seat = $2 AND last_poll < $3",
      // 16 chat_add
      "INSERT INTO chat (game_id, tonetindex, fromindex, text, at) VALUES ($1, $2, $3, $4, $5)",
      // 17 chat_last
      "SELECT tonetindex, fromindex, text, at FROM chat WHERE game_id = $1 AND tonetindex = $2 "
      "AND at >= $3 ORDER BY id DESC LIMIT 1",
      // 18 claim_add
      "INSERT INTO claims (fromindex, tonetindex, at) VALUES ($1, $2, $3) ON CONFLICT DO NOTHING",
      // 19 score_put
      "INSERT INTO scores (netindex, scorename, field, exp, data) VALUES ($1, $2, $3, $4, $5) ON "
      "CONFLICT (netindex, scorename, field) DO UPDATE SET exp = excluded.exp, data = "
      "excluded.data",
      // 20 scores_of
      "SELECT data FROM scores WHERE netindex = $1 AND scorename = $2 ORDER BY field",
      // 21 scores_top
      "SELECT a.netindex, a.playername, a.likers, s.data FROM scores s JOIN accounts a ON "
      "a.netindex = s.netindex WHERE s.scorename = $1 AND s.field = $2 AND a.activation = 2 "
      "ORDER BY s.exp DESC, a.netindex LIMIT $3",
      // 22 avatar_put
      "INSERT INTO avatars (netindex, png) VALUES ($1, $2) ON CONFLICT (netindex) DO UPDATE SET "
      "png = excluded.png",
      // 23 avatar_get
      "SELECT png FROM avatars WHERE netindex = $1",
      // 24 game_head: everything but the state, for polls that already hold it
      "SELECT id, gamename, '', rev, phase, turn_started, created, creator FROM games WHERE id = "
      "$1 AND rev > 0",
      // 25 chat_prune: lines long past their few seconds in the tables
      "DELETE FROM chat WHERE at < $1",
  };
  static const char* names[] = {"account_add",      "account_by_netindex",
                                "account_by_login", "account_save",
                                "mail_add",         "mail_take",
                                "game_add",         "game_set_state",
                                "game_by_id",       "games_in_phase",
                                "game_save",        "seat_put",
                                "seat_drop",        "seats_of",
                                "live_seats_of",    "seat_touch",
                                "chat_add",         "chat_last",
                                "claim_add",        "score_put",
                                "scores_of",        "scores_top",
                                "avatar_put",       "avatar_get",
                                "game_head",        "chat_prune"};
  static const std::string newest_in_phase =
      Sql("SELECT ", kGameColumns,
          " FROM games WHERE phase = $1 AND gamename = $2 AND rev > 0 ORDER BY id DESC LIMIT $3");
  static const std::string account_lock = "UPDATE accounts SET rev = rev + 1 WHERE netindex = $1";
  // Tables long finished or closed, and running or waiting ones nobody has polled for as long.
  static const std::string old_games =
      "SELECT id FROM games WHERE turn_started < $1 AND (phase IN (2, 3) OR NOT EXISTS (SELECT 1 "
      "FROM seats s WHERE s.game_id = games.id AND s.last_poll >= $1))";
  static const std::string seats_sweep = "DELETE FROM seats WHERE game_id IN (" + old_games + ")";
  static const std::string chat_sweep = "DELETE FROM chat WHERE game_id IN (" + old_games + ")";
  static const std::string games_sweep = "DELETE FROM games WHERE id IN (" + old_games + ")";
  // A table, its seats and a poller's newest chat line in one statement, all columns as text:
  // rows in the order table (0), seats (1 + seat), chat line (100). The state only when the
  // table has moved past the revision the reader holds ($2).
  static const std::string game_with_seats =
      "SELECT 0, CAST(id AS TEXT), gamename, CASE WHEN rev = $2 THEN '' ELSE state END, "
      "CAST(rev AS TEXT), CAST(phase AS TEXT), CAST(turn_started AS TEXT), CAST(created AS TEXT), "
      "creator FROM games WHERE id = $1 AND rev > 0 "
      "UNION ALL SELECT 1 + seat, CAST(game_id AS TEXT), CAST(seat AS TEXT), netindex, gametoken, "
      "regtoken, CAST(last_poll AS TEXT), placeholder, '' FROM seats WHERE game_id = $1 "
      "UNION ALL SELECT 100, tonetindex, fromindex, text, CAST(at AS TEXT), '', '', '', '' FROM "
      "(SELECT tonetindex, fromindex, text, at FROM chat WHERE game_id = $1 AND tonetindex = $3 "
      "AND at >= $4 ORDER BY id DESC LIMIT 1) AS newest ORDER BY 1";
  static const std::pair<const char*, const char*> more[] = {
      {"games_newest_in_phase", newest_in_phase.c_str()},
      {"games_waiting_of", "SELECT id FROM games WHERE creator = $1 AND phase = 0 ORDER BY id"},
      {"account_lock", account_lock.c_str()},
      // Attempts since the last success; a count older than the window starts again at 1.
      {"account_attempt",
       "UPDATE accounts SET fail_count = CASE WHEN fail_since < $2 THEN 1 ELSE fail_count + 1 END, "
       "fail_since = CASE WHEN fail_since < $2 THEN $3 ELSE fail_since END WHERE netindex = $1 "
       "RETURNING fail_count"},
      {"account_attempts_clear",
       "UPDATE accounts SET fail_count = 0, fail_since = 0 WHERE netindex = $1"},
      {"account_set_gametoken",
       "UPDATE accounts SET gametoken = $2, seen = $3 WHERE netindex = $1"},
      {"account_set_regtoken", "UPDATE accounts SET regtoken = $2 WHERE netindex = $1"},
      {"account_set_password",
       "UPDATE accounts SET pwhash = $2, fail_count = 0, fail_since = 0, locked_until = 0 WHERE "
       "netindex = $1"},
      {"account_set_blocked",
       "UPDATE accounts SET blocked = $2, gametoken = '', rev = rev + 1 WHERE netindex = $1"},
      {"account_delete", "DELETE FROM accounts WHERE netindex = $1"},
      {"account_naming", "SELECT netindex FROM accounts WHERE friends LIKE $1 OR likers LIKE $1"},
      {"account_with_lists",
       "SELECT netindex FROM accounts WHERE friends <> '[]' OR likers <> '[]'"},
      {"scores_delete", "DELETE FROM scores WHERE netindex = $1"},
      {"avatar_delete", "DELETE FROM avatars WHERE netindex = $1"},
      {"claims_delete", "DELETE FROM claims WHERE fromindex = $1 OR tonetindex = $1"},
      {"seats_delete", "DELETE FROM seats WHERE netindex = $1"},
      {"chat_delete", "DELETE FROM chat WHERE fromindex = $1 OR tonetindex = $1"},
      {"mail_delete", "DELETE FROM mail_links WHERE login = $1"},
      {"mail_peek",
       "SELECT kind, login, pwhash, playername FROM mail_links WHERE digest = $1 AND used = 0 AND "
       "expires > $2"},
      {"limit_hit",
       "INSERT INTO limits (name, hour, hits) VALUES ($1, $2, 1) ON CONFLICT (name, hour) DO "
       "UPDATE SET hits = limits.hits + 1 RETURNING hits"},
      {"limit_get", "SELECT hits FROM limits WHERE name = $1 AND hour = $2"},
      {"limits_prune", "DELETE FROM limits WHERE hour < $1"},
      // A digest seen within the window is refused; an older one counts as new again.
      {"replay_add",
       "INSERT INTO replays (digest, at) VALUES ($1, $2) ON CONFLICT (digest) DO UPDATE SET at = "
       "excluded.at WHERE replays.at < $3"},
      {"replays_prune", "DELETE FROM replays WHERE at < $1"},
      {"ping", "SELECT 1"},
      {"claim_add_full",
       "INSERT INTO claims (fromindex, tonetindex, at, game_id, messages) VALUES ($1, $2, $3, $4, "
       "$5) ON CONFLICT DO NOTHING"},
      {"claims_all",
       "SELECT fromindex, tonetindex, at, game_id, messages FROM claims ORDER BY at, fromindex"},
      {"chat_from",
       "SELECT tonetindex, fromindex, text, at FROM chat WHERE game_id = $1 AND fromindex = $2 "
       "ORDER BY id LIMIT 50"},
      {"game_shared",
       "SELECT a.game_id FROM seats a JOIN seats b ON a.game_id = b.game_id WHERE a.netindex = $1 "
       "AND b.netindex = $2 ORDER BY a.game_id DESC LIMIT 1"},
      {"seats_sweep", seats_sweep.c_str()},
      {"chat_sweep", chat_sweep.c_str()},
      {"games_sweep", games_sweep.c_str()},
      {"links_sweep", "DELETE FROM mail_links WHERE expires < $1 OR used = 1"},
      // Guests not seen since $1 and seated at no table still waiting or running.
      {"guests_old",
       "SELECT netindex FROM accounts WHERE activation <> 2 AND seen < $1 AND NOT EXISTS (SELECT 1 "
       "FROM seats s JOIN games g ON g.id = s.game_id WHERE s.netindex = CAST(accounts.netindex AS "
       "TEXT) AND g.phase IN (0, 1)) ORDER BY netindex LIMIT 10000"},
      {"admin_log_add", "INSERT INTO admin_log (at, action) VALUES ($1, $2)"},
      {"game_with_seats", game_with_seats.c_str()},
  };
  static const std::vector<Statement> statements = [] {
    std::vector<Statement> out;
    static_assert(std::size(names) == 26, "one name per statement");
    for (std::size_t i = 0; i < texts.size(); ++i) out.push_back({names[i], texts[i].c_str()});
    for (const auto& [name, sql] : more) out.push_back({name, sql});
    return out;
  }();
  return statements;
}

const std::vector<Statement>& PgStatements() {
  // A turn's write in one statement, so in one round trip and one commit of its own: the table
  // under its revision check and the request's digest, both or neither. The table's row is
  // locked first; a write that got there first moved its revision (or dropped the sender's seat
  // $9 with its token $10, unless $9 is -1), and then nothing is written and nothing counted. A
  // digest seen within the window ($8) leaves the table as it was. The answer is whether the
  // table was as read and whether it was written.
  static const std::vector<Statement> statements = {
      {"game_turn_save",
       "WITH held AS MATERIALIZED (SELECT id FROM games WHERE id = $1 AND rev = $2 AND "
       "(CAST($9 AS INTEGER) < 0 OR EXISTS (SELECT 1 FROM seats WHERE game_id = $1 AND seat = "
       "CAST($9 AS INTEGER) AND gametoken = CAST($10 AS TEXT))) FOR UPDATE), "
       "seen AS (INSERT INTO replays (digest, at) SELECT CAST($6 AS TEXT), CAST($7 AS BIGINT) "
       "FROM held ON CONFLICT (digest) DO UPDATE SET at = excluded.at WHERE replays.at < $8 "
       "RETURNING 1), "
       "saved AS (UPDATE games SET state = $3, rev = rev + 1, phase = $4, turn_started = $5 "
       "WHERE id = $1 AND rev = $2 AND EXISTS (SELECT 1 FROM seen) RETURNING 1) "
       "SELECT (SELECT COUNT(*) FROM held), (SELECT COUNT(*) FROM saved)"},
  };
  return statements;
}

namespace {

// The advisory lock that several server processes starting at once on one PostgreSQL database
// take before touching the schema; any fixed number of our own.
constexpr const char* kMigrationLock = "7305118212";

void MigrateLocked(SqlConnection& c, bool pg);

}  // namespace

void Migrate(SqlConnection& c) {
  const bool pg = c.Kind() == Dialect::kPostgres;
  // The lock comes before any CREATE: two processes creating the same table at once collide in
  // the system catalogue even with IF NOT EXISTS. One migrates, the others wait for it and then
  // find nothing left to do. The lock is the session's, so it ends with a lost connection too.
  if (pg) c.Literal(std::string("SELECT pg_advisory_lock(") + kMigrationLock + ")");
  try {
    MigrateLocked(c, pg);
  } catch (...) {
    if (pg) {
      try {
        c.Literal(std::string("SELECT pg_advisory_unlock(") + kMigrationLock + ")");
      } catch (...) {
      }
    }
    throw;
  }
  if (pg) c.Literal(std::string("SELECT pg_advisory_unlock(") + kMigrationLock + ")");
}

namespace {

void MigrateLocked(SqlConnection& c, bool pg) {
  c.Literal("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
  c.Begin();
  try {
    const auto current = c.Literal("SELECT MAX(version) FROM schema_version");
    std::size_t have = 0;
    if (!current.rows.empty() && current.rows[0][0] && !current.rows[0][0]->empty())
      have = static_cast<std::size_t>(std::stoul(*current.rows[0][0]));
    const auto& versions = Migrations();
    if (have > versions.size())
      throw StoreError("the database was made by a newer server (schema version " +
                       std::to_string(have) + ")");
    for (std::size_t v = have; v < versions.size(); ++v) {
      std::string sql = versions[v];
      const std::string id = pg ? "BIGSERIAL PRIMARY KEY" : "INTEGER PRIMARY KEY AUTOINCREMENT";
      for (auto p = sql.find("{ID}"); p != std::string::npos; p = sql.find("{ID}"))
        sql.replace(p, 4, id);
      c.Literal(sql);
    }
    if (have < versions.size()) {
      c.Literal("DELETE FROM schema_version");
      c.Literal("INSERT INTO schema_version (version) VALUES (" + std::to_string(versions.size()) +
                ")");
    }
    c.Commit();
  } catch (...) {
    try {
      c.Rollback();
    } catch (...) {
    }
    throw;
  }
}

}  // namespace

ConnectionPool::ConnectionPool(std::vector<std::unique_ptr<SqlConnection>> connections)
    : all_(std::move(connections)) {
  for (auto& c : all_) free_.push_back(c.get());
}

ConnectionPool::Lease ConnectionPool::Acquire() {
  std::unique_lock lock(mutex_);
  ready_.wait(lock, [&] { return !free_.empty(); });
  auto* c = free_.back();
  free_.pop_back();
  return Lease(*this, c);
}

void ConnectionPool::Release(SqlConnection* c) {
  {
    std::lock_guard lock(mutex_);
    free_.push_back(c);
  }
  ready_.notify_one();
}

namespace {

constexpr std::int64_t kHourMs = 3600 * 1000LL;
// A state-changing request is refused when the same one came within this window.
constexpr std::int64_t kReplayWindowMs = 10 * 60 * 1000LL;

std::int64_t Int(const std::optional<std::string>& v) {
  if (!v || v->empty()) return 0;
  try {
    return std::stoll(*v);
  } catch (...) {
    throw StoreError("not a number in the database: " + *v);
  }
}

std::string Text(const std::optional<std::string>& v) {
  return v.value_or("");
}

Account ReadAccount(const SqlRow& r) {
  Account a;
  a.netindex = Int(r[0]);
  a.regtoken = Text(r[1]);
  a.gametoken = Text(r[2]);
  a.login = Text(r[3]);
  a.pwhash = Text(r[4]);
  a.activation = static_cast<int>(Int(r[5]));
  a.playername = Text(r[6]);
  a.turnir = static_cast<int>(Int(r[7]));
  a.verify = static_cast<int>(Int(r[8]));
  a.onlyfriends = static_cast<int>(Int(r[9]));
  a.friends = Text(r[10]);
  a.likers = Text(r[11]);
  a.fail_count = static_cast<int>(Int(r[12]));
  a.fail_since = Int(r[13]);
  a.locked_until = Int(r[14]);
  a.created = Int(r[15]);
  a.blocked = static_cast<int>(Int(r[16]));
  a.seen = Int(r[17]);
  return a;
}

Game ReadGame(const SqlRow& r) {
  Game g;
  g.id = Int(r[0]);
  g.gamename = Text(r[1]);
  g.state = Text(r[2]);
  g.rev = Int(r[3]);
  g.phase = static_cast<int>(Int(r[4]));
  g.turn_started = Int(r[5]);
  g.created = Int(r[6]);
  g.creator = Text(r[7]);
  return g;
}

Seat ReadSeat(const SqlRow& r) {
  Seat s;
  s.game_id = Int(r[0]);
  s.seat = static_cast<int>(Int(r[1]));
  s.netindex = Text(r[2]);
  s.gametoken = Text(r[3]);
  s.regtoken = Text(r[4]);
  s.last_poll = Int(r[5]);
  s.placeholder = Text(r[6]);
  return s;
}

SqlValue Login(const std::string& login) {
  if (login.empty()) return nullptr;  // guests share no login, so NULL keeps UNIQUE happy
  return login;
}

std::vector<SqlValue> SeatValues(const Seat& s) {
  return {s.game_id,    static_cast<std::int64_t>(s.seat),
          s.netindex,   s.gametoken,
          s.regtoken,   s.last_poll,
          s.placeholder};
}

// Commits the table writes of many requests in one transaction, so that one flush to disk
// serves them all; each request still gets its answer only once its write is committed. Each
// write runs in a savepoint of its own: one that fails takes nothing of the others with it.
// The answers of a committed group are given on a thread of their own, so that the next group
// begins while the requests of the last one are woken.
class GroupCommitter {
 public:
  using Work = std::function<bool(SqlConnection&)>;

  explicit GroupCommitter(std::unique_ptr<SqlConnection> c)
      : c_(std::move(c)), thread_([this] { Loop(); }), answerer_([this] { AnswerLoop(); }) {}

  ~GroupCommitter() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    ready_.notify_all();
    thread_.join();  // commits what is queued, and hands its answers on
    {
      std::lock_guard lock(answers_mutex_);
      answers_stop_ = true;
    }
    answers_ready_.notify_all();
    answerer_.join();
  }

  enum Kind {
    kWrite,   // runs in a savepoint of its own; answered once committed
    kSingle,  // one statement, which SQLite undoes whole when it fails: no savepoint
    kEarly,   // one statement whose outcome alone matters, not its being kept: answered as soon
              // as it ran. A later write of the same request commits in this group or a later
              // one, so what the request answers for is still kept before its answer.
  };
  // Waits for the answer.
  bool Run(const Work& work, Kind kind = kWrite) {
    std::promise<bool> done;
    auto answer = done.get_future();
    Queue(std::make_unique<Job>(Job{&work,
                                    {},
                                    kind,
                                    [&done](bool result, std::exception_ptr e) {
                                      if (e) {
                                        done.set_exception(e);
                                      } else {
                                        done.set_value(result);
                                      }
                                    },
                                    false,
                                    nullptr}));
    return answer.get();
  }
  // Returns at once; `then` is called on the committer's answering thread once the write is
  // committed (or failed).
  void RunThen(Work work, std::function<void(bool, std::exception_ptr)> then) {
    auto job = std::make_unique<Job>(
        Job{nullptr, std::move(work), kWrite, std::move(then), false, nullptr});
    job->work = &job->owned;
    Queue(std::move(job));
  }

 private:
  struct Job {
    const Work* work;
    Work owned;  // the work of a job nobody waits for, kept here
    Kind kind;
    std::function<void(bool, std::exception_ptr)> answer;
    bool result = false;
    std::exception_ptr error;
  };
  using Batch = std::vector<std::unique_ptr<Job>>;

  void Queue(std::unique_ptr<Job> job) {
    {
      std::lock_guard lock(mutex_);
      queue_.push_back(std::move(job));
    }
    ready_.notify_one();
  }

  static void Answer(Job& job) { job.answer(job.result, job.error); }

  void HandOn(Batch& batch) {
    {
      std::lock_guard lock(answers_mutex_);
      for (auto& job : batch)
        if (job) answers_.push_back(std::move(job));
    }
    answers_ready_.notify_one();
  }

  void AnswerLoop() {
    for (;;) {
      Batch batch;
      {
        std::unique_lock lock(answers_mutex_);
        answers_ready_.wait(lock, [&] { return answers_stop_ || !answers_.empty(); });
        if (answers_.empty()) return;
        batch.swap(answers_);
      }
      for (auto& job : batch) Answer(*job);
    }
  }

  void Loop() {
    for (;;) {
      Batch batch;
      {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [&] { return stop_ || !queue_.empty(); });
        if (queue_.empty()) return;
        batch.swap(queue_);
      }
      try {
        c_->Begin();
        for (auto& job : batch) {
          if (job->kind != kWrite) {
            try {
              job->result = (*job->work)(*c_);
            } catch (...) {
              job->error = std::current_exception();
            }
            if (job->kind == kEarly) {
              Answer(*job);
              job.reset();  // its request goes on and the job with it
            }
            continue;
          }
          try {
            c_->Literal("SAVEPOINT nf_write");
            job->result = (*job->work)(*c_);
            c_->Literal("RELEASE nf_write");
          } catch (...) {
            job->error = std::current_exception();
            try {
              c_->Literal("ROLLBACK TO nf_write");
              c_->Literal("RELEASE nf_write");
            } catch (...) {
            }
          }
        }
        c_->Commit();
      } catch (...) {
        const auto error = std::current_exception();
        try {
          c_->Rollback();
        } catch (...) {
        }
        for (auto& job : batch)
          if (job) job->error = error;
      }
      HandOn(batch);
    }
  }

  std::unique_ptr<SqlConnection> c_;
  std::mutex mutex_;
  std::condition_variable ready_;
  Batch queue_;
  bool stop_ = false;
  std::mutex answers_mutex_;
  std::condition_variable answers_ready_;
  Batch answers_;
  bool answers_stop_ = false;
  std::thread thread_;
  std::thread answerer_;
};

class SqlStore final : public Store {
 public:
  SqlStore(std::unique_ptr<ConnectionPool> pool, std::unique_ptr<SqlConnection> group_connection)
      : pool_(std::move(pool)) {
    if (group_connection) group_ = std::make_unique<GroupCommitter>(std::move(group_connection));
  }

  std::int64_t AddAccount(const Account& a) override {
    auto c = pool_->Acquire();
    const auto r = c->Run(
        "account_add",
        {a.regtoken, a.gametoken, Login(a.login), a.pwhash, static_cast<std::int64_t>(a.activation),
         a.playername, static_cast<std::int64_t>(a.turnir), static_cast<std::int64_t>(a.verify),
         static_cast<std::int64_t>(a.onlyfriends), a.friends, a.likers, a.created});
    if (r.rows.empty()) throw StoreError("no account id returned");
    return Int(r.rows[0][0]);
  }

  std::optional<Account> AccountByNetindex(std::int64_t netindex) override {
    auto c = pool_->Acquire();
    const auto r = c->Run("account_by_netindex", {netindex});
    if (r.rows.empty()) return std::nullopt;
    return ReadAccount(r.rows[0]);
  }

  std::optional<Account> AccountByLogin(const std::string& login) override {
    if (login.empty()) return std::nullopt;
    auto c = pool_->Acquire();
    const auto r = c->Run("account_by_login", {login});
    if (r.rows.empty()) return std::nullopt;
    return ReadAccount(r.rows[0]);
  }

  bool UpdateAccount(std::int64_t netindex, const std::function<bool(Account&)>& change) override {
    auto c = pool_->Acquire();
    return InTransaction(*c, [&] {
      // The row lock first: a parallel change waits here and then reads what this one wrote.
      if (c->Run("account_lock", {netindex}).affected != 1) return false;
      const auto r = c->Run("account_by_netindex", {netindex});
      if (r.rows.empty()) return false;
      Account a = ReadAccount(r.rows[0]);
      if (!change(a)) return true;
      c->Run("account_save",
             {a.netindex, a.regtoken, a.gametoken, Login(a.login), a.pwhash,
              static_cast<std::int64_t>(a.activation), a.playername,
              static_cast<std::int64_t>(a.turnir), static_cast<std::int64_t>(a.verify),
              static_cast<std::int64_t>(a.onlyfriends), a.friends, a.likers});
      return true;
    });
  }

  int CountSignInAttempt(std::int64_t netindex, std::int64_t window_start,
                         std::int64_t now) override {
    auto c = pool_->Acquire();
    const auto r = c->Run("account_attempt", {netindex, window_start, now});
    return r.rows.empty() ? 0 : static_cast<int>(Int(r.rows[0][0]));
  }

  void ClearSignInAttempts(std::int64_t netindex) override {
    auto c = pool_->Acquire();
    c->Run("account_attempts_clear", {netindex});
  }

  void SetGametoken(std::int64_t netindex, const std::string& digest, std::int64_t seen) override {
    auto c = pool_->Acquire();
    c->Run("account_set_gametoken", {netindex, digest, seen});
  }

  void SetRegtoken(std::int64_t netindex, const std::string& digest) override {
    auto c = pool_->Acquire();
    c->Run("account_set_regtoken", {netindex, digest});
  }

  void SetPassword(std::int64_t netindex, const std::string& pwhash) override {
    auto c = pool_->Acquire();
    c->Run("account_set_password", {netindex, pwhash});
  }

  void SetBlocked(std::int64_t netindex, bool blocked) override {
    auto c = pool_->Acquire();
    c->Run("account_set_blocked", {netindex, static_cast<std::int64_t>(blocked ? 1 : 0)});
  }

  void DeleteAccount(std::int64_t netindex) override { DeleteAccounts({netindex}); }

  // Deletes accounts with everything naming them; other players' lists are searched once for all.
  void DeleteAccounts(const std::vector<std::int64_t>& ids) {
    std::unordered_set<std::int64_t> gone;
    for (const auto netindex : ids) {
      const auto account = AccountByNetindex(netindex);
      if (!account) continue;
      const std::string id = std::to_string(netindex);
      auto c = pool_->Acquire();
      InTransaction(*c, [&] {
        c->Run("account_delete", {netindex});
        c->Run("scores_delete", {netindex});
        c->Run("avatar_delete", {netindex});
        c->Run("claims_delete", {netindex});
        c->Run("seats_delete", {id});
        c->Run("chat_delete", {id});
        if (!account->login.empty()) c->Run("mail_delete", {account->login});
        return true;
      });
      gone.insert(netindex);
    }
    if (gone.empty()) return;
    // Their places in other players' lists, which are JSON arrays of numbers. One account is
    // looked up by its number; many at once by one pass over the lists that are not empty.
    std::vector<std::int64_t> naming;
    {
      auto c = pool_->Acquire();
      const auto rows =
          gone.size() == 1
              ? c->Run("account_naming", {"%" + std::to_string(*gone.begin()) + "%"}).rows
              : c->Run("account_with_lists", {}).rows;
      for (const auto& row : rows) naming.push_back(Int(row[0]));
    }
    const auto without = [&](std::string& list) {
      const auto parsed = nlohmann::json::parse(list, nullptr, false);
      if (!parsed.is_array()) return false;
      nlohmann::json kept = nlohmann::json::array();
      for (const auto& v : parsed)
        if (!(v.is_number_integer() && gone.count(v.get<std::int64_t>()))) kept.push_back(v);
      if (kept.size() == parsed.size()) return false;
      list = kept.dump();
      return true;
    };
    for (const auto other : naming)
      UpdateAccount(other, [&](Account& a) {
        const bool f = without(a.friends);
        const bool l = without(a.likers);
        return f || l;
      });
  }

  int Hit(const std::string& name, std::int64_t hour) override {
    auto c = pool_->Acquire();
    const auto r = c->Run("limit_hit", {name, hour});
    return r.rows.empty() ? 0 : static_cast<int>(Int(r.rows[0][0]));
  }

  int Hits(const std::string& name, std::int64_t hour) override {
    auto c = pool_->Acquire();
    const auto r = c->Run("limit_get", {name, hour});
    return r.rows.empty() ? 0 : static_cast<int>(Int(r.rows[0][0]));
  }

  bool FirstSeen(const std::string& digest, std::int64_t now) override {
    // Every request that changes something is counted here first: with a group connection it
    // shares the flush to disk of the other requests' writes.
    const std::function<bool(SqlConnection&)> write = [&](SqlConnection& c) {
      return c.Run("replay_add", {digest, now, now - kReplayWindowMs}).affected == 1;
    };
    if (group_) return group_->Run(write, GroupCommitter::kEarly);
    auto c = pool_->Acquire();
    return write(*c);
  }

  void Ping() override {
    auto c = pool_->Acquire();
    c->Run("ping", {});
  }

  void ForgetSeen(std::int64_t before) override {
    auto c = pool_->Acquire();
    c->Run("replays_prune", {before});
  }

  void AddMailLink(const std::string& digest, const MailLink& l, std::int64_t expires) override {
    auto c = pool_->Acquire();
    c->Run("mail_add", {digest, l.kind, l.login, l.pwhash, l.playername, expires});
  }

  std::optional<MailLink> TakeMailLink(const std::string& digest, std::int64_t now) override {
    auto c = pool_->Acquire();
    const auto r = c->Run("mail_take", {digest, now});
    if (r.rows.empty()) return std::nullopt;
    return MailLink{Text(r.rows[0][0]), Text(r.rows[0][1]), Text(r.rows[0][2]), Text(r.rows[0][3])};
  }

  std::optional<MailLink> PeekMailLink(const std::string& digest, std::int64_t now) override {
    auto c = pool_->Acquire();
    const auto r = c->Run("mail_peek", {digest, now});
    if (r.rows.empty()) return std::nullopt;
    return MailLink{Text(r.rows[0][0]), Text(r.rows[0][1]), Text(r.rows[0][2]), Text(r.rows[0][3])};
  }

  std::int64_t AddGame(const Game& g, const Seat& creator,
                       const std::function<std::string(std::int64_t)>& state) override {
    auto c = pool_->Acquire();
    return InTransaction(*c, [&] {
      const auto r = c->Run("game_add", {g.gamename, static_cast<std::int64_t>(g.phase),
                                         g.turn_started, g.created, g.creator});
      if (r.rows.empty()) throw StoreError("no game id returned");
      const auto id = Int(r.rows[0][0]);
      c->Run("game_set_state", {id, state(id)});
      Seat s = creator;
      s.game_id = id;
      c->Run("seat_put", SeatValues(s));
      return id;
    });
  }

  std::optional<Game> GameById(std::int64_t id, bool with_state) override {
    auto c = pool_->Acquire();
    const auto r = c->Run(with_state ? "game_by_id" : "game_head", {id});
    if (r.rows.empty()) return std::nullopt;
    return ReadGame(r.rows[0]);
  }

  std::vector<Game> GamesInPhase(int phase, const std::string& gamename, int limit) override {
    auto c = pool_->Acquire();
    const auto r =
        limit > 0 ? c->Run("games_newest_in_phase", {static_cast<std::int64_t>(phase), gamename,
                                                     static_cast<std::int64_t>(limit)})
                  : c->Run("games_in_phase", {static_cast<std::int64_t>(phase), gamename});
    std::vector<Game> out;
    for (const auto& row : r.rows) out.push_back(ReadGame(row));
    if (limit > 0) std::reverse(out.begin(), out.end());  // oldest first, as without a limit
    return out;
  }

  std::vector<std::int64_t> WaitingGamesOf(const std::string& creator) override {
    auto c = pool_->Acquire();
    std::vector<std::int64_t> out;
    for (const auto& row : c->Run("games_waiting_of", {creator}).rows) out.push_back(Int(row[0]));
    return out;
  }

  bool SaveGame(const Game& g, std::int64_t expected_rev, const std::vector<Seat>& put,
                const std::vector<int>& drop) override {
    const std::function<bool(SqlConnection&)> write = [&](SqlConnection& c) {
      const auto r = c.Run("game_save", {g.id, expected_rev, g.state,
                                         static_cast<std::int64_t>(g.phase), g.turn_started});
      if (r.affected != 1) return false;
      for (const auto& s : put) c.Run("seat_put", SeatValues(s));
      for (const int seat : drop) c.Run("seat_drop", {g.id, static_cast<std::int64_t>(seat)});
      return true;
    };
    if (group_) return group_->Run(write);
    auto c = pool_->Acquire();
    return InTransaction(*c, [&] { return write(*c); });
  }

  void SaveGameOnceThen(Game g, std::int64_t expected_rev, std::string digest, std::int64_t now,
                        SeatHeld sender, SaveThen then) override {
    if (group_) {
      // The write owns what it writes: the caller goes on meanwhile. The sender's seat needs no
      // check here: this process is the database's one writer, and sees every change of a seat.
      (void)sender;
      return group_->RunThen(
          [g = std::move(g), expected_rev, digest = std::move(digest), now](SqlConnection& c) {
            return SaveOnce(c, g, expected_rev, digest, now);
          },
          std::move(then));
    }
    bool saved = false;
    std::exception_ptr error;
    try {
      auto c = pool_->Acquire();
      saved = c->Kind() == Dialect::kPostgres
                  ? SaveOnceInOneStatement(*c, g, expected_rev, digest, now, sender)
                  : InTransaction(*c, [&] { return SaveOnce(*c, g, expected_rev, digest, now); });
    } catch (...) {
      error = std::current_exception();
    }
    then(saved, error);
  }

  std::vector<Seat> SeatsOf(std::int64_t game_id) override {
    auto c = pool_->Acquire();
    const auto r = c->Run("seats_of", {game_id});
    std::vector<Seat> out;
    for (const auto& row : r.rows) out.push_back(ReadSeat(row));
    return out;
  }

  std::optional<TableRead> GameWithSeats(std::int64_t id, std::int64_t held_rev,
                                         const std::string& chat_to,
                                         std::int64_t chat_since) override {
    auto c = pool_->Acquire();
    auto r = c->Run("game_with_seats", {id, held_rev, chat_to, chat_since});
    if (r.rows.empty() || Int(r.rows[0][0]) != 0) return std::nullopt;  // no such table
    const auto rest = [](SqlRow& row) {
      return SqlRow(std::make_move_iterator(row.begin() + 1), std::make_move_iterator(row.end()));
    };
    TableRead out;
    out.game = ReadGame(rest(r.rows[0]));
    for (std::size_t i = 1; i < r.rows.size(); ++i) {
      const SqlRow row = rest(r.rows[i]);
      if (Int(r.rows[i][0]) == 100) {
        out.chat = ChatLine{Text(row[0]), Text(row[1]), Text(row[2]), Int(row[3])};
      } else {
        out.seats.push_back(ReadSeat(row));
      }
    }
    return out;
  }

  std::vector<Seat> LiveSeatsOf(const std::string& netindex, std::int64_t since) override {
    auto c = pool_->Acquire();
    const auto r = c->Run("live_seats_of", {netindex, since});
    std::vector<Seat> out;
    for (const auto& row : r.rows) out.push_back(ReadSeat(row));
    return out;
  }

  void TouchSeat(std::int64_t game_id, int seat, std::int64_t now) override {
    const std::function<bool(SqlConnection&)> write = [&](SqlConnection& c) {
      c.Run("seat_touch", {game_id, static_cast<std::int64_t>(seat), now});
      return true;
    };
    if (group_) {
      group_->Run(write, GroupCommitter::kSingle);
      return;
    }
    auto c = pool_->Acquire();
    write(*c);
  }

  void AddChat(std::int64_t game_id, const ChatLine& l) override {
    auto c = pool_->Acquire();
    c->Run("chat_add", {game_id, l.tonetindex, l.fromindex, l.text, l.at});
    // A chat line matters for seconds; an hour later it goes.
    if (++chat_lines_ % 64 == 0) c->Run("chat_prune", {l.at - 3600 * 1000LL});
  }

  std::optional<ChatLine> LastChatTo(std::int64_t game_id, const std::string& to,
                                     std::int64_t since) override {
    auto c = pool_->Acquire();
    const auto r = c->Run("chat_last", {game_id, to, since});
    if (r.rows.empty()) return std::nullopt;
    return ChatLine{Text(r.rows[0][0]), Text(r.rows[0][1]), Text(r.rows[0][2]), Int(r.rows[0][3])};
  }

  bool AddClaim(const Claim& claim) override {
    auto c = pool_->Acquire();
    return c->Run("claim_add_full", {claim.from, claim.to, claim.at, claim.game_id, claim.messages})
               .affected == 1;
  }

  std::vector<Claim> Claims() override {
    auto c = pool_->Acquire();
    std::vector<Claim> out;
    for (const auto& row : c->Run("claims_all", {}).rows)
      out.push_back({Int(row[0]), Int(row[1]), Int(row[2]), Int(row[3]), Text(row[4])});
    return out;
  }

  std::vector<ChatLine> ChatFrom(std::int64_t game_id, const std::string& from) override {
    auto c = pool_->Acquire();
    std::vector<ChatLine> out;
    for (const auto& row : c->Run("chat_from", {game_id, from}).rows)
      out.push_back({Text(row[0]), Text(row[1]), Text(row[2]), Int(row[3])});
    return out;
  }

  std::int64_t SharedGame(const std::string& a, const std::string& b) override {
    auto c = pool_->Acquire();
    const auto r = c->Run("game_shared", {a, b});
    return r.rows.empty() ? 0 : Int(r.rows[0][0]);
  }

  SweepCounts Sweep(std::int64_t tables_before, std::int64_t guests_before,
                    std::int64_t now) override {
    SweepCounts counts;
    {
      auto c = pool_->Acquire();
      counts.tables = InTransaction(*c, [&] {
        c->Run("seats_sweep", {tables_before});
        c->Run("chat_sweep", {tables_before});
        return c->Run("games_sweep", {tables_before}).affected;
      });
      counts.links = c->Run("links_sweep", {now}).affected;
      c->Run("limits_prune", {now / kHourMs - 1});
      c->Run("replays_prune", {now - kReplayWindowMs});
    }
    std::vector<std::int64_t> guests;
    {
      auto c = pool_->Acquire();
      for (const auto& row : c->Run("guests_old", {guests_before}).rows)
        guests.push_back(Int(row[0]));
    }
    DeleteAccounts(guests);
    counts.guests = static_cast<std::int64_t>(guests.size());
    return counts;
  }

  void LogAdmin(std::int64_t at, const std::string& action) override {
    auto c = pool_->Acquire();
    c->Run("admin_log_add", {at, action});
  }

  void PutScore(std::int64_t netindex, const std::string& scorename, int field, std::int64_t exp,
                const std::string& data) override {
    auto c = pool_->Acquire();
    c->Run("score_put", {netindex, scorename, static_cast<std::int64_t>(field), exp, data});
  }

  std::vector<std::string> ScoresOf(std::int64_t netindex, const std::string& scorename) override {
    auto c = pool_->Acquire();
    const auto r = c->Run("scores_of", {netindex, scorename});
    std::vector<std::string> out;
    for (const auto& row : r.rows) out.push_back(Text(row[0]));
    return out;
  }

  std::vector<TopScore> TopScores(const std::string& scorename, int field, int limit) override {
    auto c = pool_->Acquire();
    const auto r = c->Run("scores_top", {scorename, static_cast<std::int64_t>(field),
                                         static_cast<std::int64_t>(limit)});
    std::vector<TopScore> out;
    for (const auto& row : r.rows)
      out.push_back({Int(row[0]), Text(row[1]), Text(row[2]), Text(row[3])});
    return out;
  }

  void PutAvatar(std::int64_t netindex, const std::string& png) override {
    auto c = pool_->Acquire();
    c->Run("avatar_put", {netindex, png});
  }

  std::optional<std::string> Avatar(std::int64_t netindex) override {
    auto c = pool_->Acquire();
    const auto r = c->Run("avatar_get", {netindex});
    if (r.rows.empty()) return std::nullopt;
    return Text(r.rows[0][0]);
  }

 private:
  // The table under its revision check, then the request's digest, in the caller's savepoint or
  // transaction: a digest seen already is thrown, which takes the table write back.
  static bool SaveOnce(SqlConnection& c, const Game& g, std::int64_t expected_rev,
                       const std::string& digest, std::int64_t now) {
    const auto r = c.Run("game_save", {g.id, expected_rev, g.state,
                                       static_cast<std::int64_t>(g.phase), g.turn_started});
    if (r.affected != 1) return false;
    if (c.Run("replay_add", {digest, now, now - kReplayWindowMs}).affected != 1)
      throw ReplayedRequest();
    return true;
  }

  // The same as one statement that commits on its own, in one round trip rather than a
  // transaction's three (BEGIN with the first statement, the second, COMMIT); the database
  // groups the flushes of concurrent commits itself. A link lost on the way is tried once more
  // on a new connection, as any statement outside a transaction is: a write kept whose answer
  // was lost then finds its revision gone, and the turn is refereed again as a copy of it would.
  static bool SaveOnceInOneStatement(SqlConnection& c, const Game& g, std::int64_t expected_rev,
                                     const std::string& digest, std::int64_t now,
                                     const SeatHeld& sender) {
    const auto r =
        c.Run("game_turn_save", {g.id, expected_rev, g.state, static_cast<std::int64_t>(g.phase),
                                 g.turn_started, digest, now, now - kReplayWindowMs,
                                 static_cast<std::int64_t>(sender.seat), sender.gametoken});
    if (r.rows.size() != 1 || r.rows[0].size() != 2)
      throw StoreError("no answer to a turn's write");
    const bool matched = Int(r.rows[0][0]) == 1, written = Int(r.rows[0][1]) == 1;
    if (matched && !written) throw ReplayedRequest();
    return written;
  }

  template <class F>
  auto InTransaction(SqlConnection& c, F&& f) -> decltype(f()) {
    c.Begin();
    try {
      auto result = f();
      c.Commit();
      return result;
    } catch (...) {
      try {
        c.Rollback();
      } catch (...) {
      }
      throw;
    }
  }

  std::unique_ptr<ConnectionPool> pool_;
  std::atomic<std::uint64_t> chat_lines_{0};
  std::unique_ptr<GroupCommitter> group_;  // declared last: it stops first
};

}  // namespace

std::unique_ptr<Store> MakeSqlStore(std::unique_ptr<ConnectionPool> pool,
                                    std::unique_ptr<SqlConnection> group_connection) {
  return std::make_unique<SqlStore>(std::move(pool), std::move(group_connection));
}

}  // namespace nfserver::store
