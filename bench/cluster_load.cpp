// SPDX-License-Identifier: GPL-3.0-or-later
// Simulated players against the game server's load balancer (the cluster trial of
// scripts/cluster, over HTTPS). Each thread plays a few 2-seat matches, each seat on a keep-alive
// connection of its own so that the two seats of one match may land on different processes: every
// seat polls its table once an interval, the seat on turn fires at the next cell of the other's
// sea it does not know yet (it learns each shot's result and each sunk ship's ring from the
// tables it polls, as a device does), and now and then a seat sends the other a chat line. A
// finished match is followed by a new one between two new guests.
//
// It reports polls, turns and chat lines per second with their p50 and p99 latencies, and the
// failed requests. It checks as it goes that no poll shows a table older than a turn already
// acknowledged to either seat, and at the end that every acknowledged turn is in its table, read
// from every process still alive (so every process sees each table alike).
//
// With --kill-pid the process of that pid is killed with SIGKILL at --kill-at seconds: the figures
// then tell how long requests failed after the kill. With --warmup the rates and latencies count
// only the requests begun after that many seconds, when every player has signed in and made or
// joined his table: those first requests are the same work whatever serves them, and a slower
// cluster spends more of the run on them.
//
//   cluster_load --url https://localhost:8443 --ca CERT --secret FILE [--threads N]
//                [--matches N] [--seconds S] [--interval-ms MS] [--direct PORT,...]
//                [--kill-pid PID --kill-at S] [--warmup S]
// Exit status 0 when no acknowledged turn was lost, no table went back, every process read alike
// and the failures after a kill lasted less than 2 s; 1 otherwise.
#include <curl/curl.h>
#include <signal.h>
#include <sys/types.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/game_state.h"
#include "platform/json_form.h"
#include "sea_known.h"
#include "server/http/form.h"

namespace {

using Clock = std::chrono::steady_clock;
using Fields = std::vector<std::pair<std::string, std::string>>;
using platform::json::FromText;
using platform::json::ToText;

struct Options {
  std::string url = "https://localhost:8443";
  std::string ca;
  std::string secret;
  int threads = 64;
  int matches = 4;  // per thread
  double seconds = 10;
  int interval_ms = 1000;
  std::vector<int> direct;  // the processes' own ports, for the final reading
  pid_t kill_pid = 0;
  double kill_at = 0;
  double warmup = 0;  // seconds not counted in the rates
};

struct Reply {
  int status = 0;  // 0: no answer
  std::string body;
  double ms = 0;
};

size_t Collect(char* data, size_t size, size_t n, void* out) {
  static_cast<std::string*>(out)->append(data, size * n);
  return size * n;
}

// One keep-alive connection to the balancer (or to one process), posting the game's forms.
class Connection {
 public:
  Connection(std::string base, const Options& o) : base_(std::move(base)), o_(o) {
    h_ = curl_easy_init();
  }
  ~Connection() { curl_easy_cleanup(h_); }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  Reply Script(const std::string& script, const Fields& fields) {
    static std::atomic<std::int64_t> ticks{638700000000000000};
    const bool game = script.rfind("game", 0) == 0;
    const std::string url = base_ + (game ? "/multiv4/multigame/" : "/multiv4/multilogin/") +
                            script + "?timestamp=" + std::to_string(++ticks);
    std::string body = "secret_code=" + nfserver::http::EncodeUrl(o_.secret);
    for (const auto& [k, v] : fields)
      body.append("&")
          .append(nfserver::http::EncodeUrl(k))
          .append("=")
          .append(nfserver::http::EncodeUrl(v));
    std::string answer;
    curl_easy_setopt(h_, CURLOPT_URL, url.c_str());
    if (!o_.ca.empty()) curl_easy_setopt(h_, CURLOPT_CAINFO, o_.ca.c_str());
    curl_easy_setopt(h_, CURLOPT_POSTFIELDS, body.c_str());
    curl_easy_setopt(h_, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    curl_easy_setopt(h_, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(h_, CURLOPT_WRITEDATA, &answer);
    curl_easy_setopt(h_, CURLOPT_TIMEOUT, 10L);
    curl_easy_setopt(h_, CURLOPT_NOSIGNAL, 1L);
    Reply reply;
    const auto started = Clock::now();
    const CURLcode rc = curl_easy_perform(h_);
    reply.ms = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
    if (rc != CURLE_OK) return reply;
    long code = 0;
    curl_easy_getinfo(h_, CURLINFO_RESPONSE_CODE, &code);
    reply.status = static_cast<int>(code);
    reply.body = std::move(answer);
    return reply;
  }

 private:
  std::string base_;
  const Options& o_;
  CURL* h_;
};

struct Device {
  std::string netindex, regtoken, gametoken;
  nf::NetDataLogin Login() const {
    nf::NetDataLogin l;
    l.netindex = netindex;
    l.regtoken = regtoken;
    l.gametoken = gametoken;
    return l;
  }
};

std::optional<Device> SignIn(Connection& c) {
  const auto login =
      FromText<nf::NetDataLogin>(c.Script("loginfree.php", {{"netindex", ""},
                                                            {"regtoken", ""},
                                                            {"gametoken", ""},
                                                            {"netversion", "1.1.0"},
                                                            {"gamename", "ninefleets"}})
                                     .body);
  if (!login || login->error != "2") return std::nullopt;
  return Device{login->netindex, login->regtoken, login->gametoken};
}

std::shared_ptr<nf::DataField> Fleet(int shift) {
  auto field = nf::New<nf::DataField>();
  const int sizes[] = {4, 3, 3, 2, 2, 2, 1, 1, 1, 1};
  for (int k = 0; k < 10; ++k) {
    nf::Ship ship;
    ship.index = k;
    ship.life = sizes[k];
    const int row = (k % 5) * 2;
    const int col = (k / 5) * 6 + (shift % 2);
    for (int d = 0; d < sizes[k]; ++d) ship.decks.push_back({row * 10 + col + d, -1});
    field->shipslist.push_back(ship);
  }
  field->maxStrike.assign(7, nf::MaxStrike{});
  return field;
}

nf::Player Seat(const Device& d, int index, const std::string& name) {
  nf::Player p;
  p.dataplayer->playerindex = index;
  p.dataplayer->playertype = nf::PlayerType::Online;
  p.dataplayer->playername = name;
  p.datagamescore->resultat = nf::ScoreResultat::ingame;
  *p.netdatalogin = d.Login();
  return p;
}

// What every thread counts, merged at the end.
struct Tally {
  std::vector<double> polls, turns, chats;  // latencies (ms) of the answered ones
  std::vector<double> accepted;             // of the turns the table took (not refused "1003")
  std::vector<double> errors;               // seconds since the start of each failed request
  long went_back = 0;                       // polls older than a turn acknowledged before
};

// A turn a seat was told had been taken: its table, its place in the history, the cell.
struct Acknowledged {
  std::string table;
  std::size_t entry;
  int cell;
};

// The sea of each seat holds Fleet(seat); each seat fires at the other's.
constexpr int kSeaSize = 10;

struct Match {
  Device seat[2];
  std::string id;
  nfbench::SeaKnown sea[2] = {nfbench::SeaKnown(*Fleet(1), kSeaSize),
                              nfbench::SeaKnown(*Fleet(0), kSeaSize)};  // what each seat knows
  std::size_t learnt[2] = {0, 0};  // the history entries each seat has learnt from
  std::size_t known = 0;           // the history length acknowledged so far
  Clock::time_point due[2];        // each seat's next poll
  int polls[2] = {0, 0};
  bool over = false;
};

class Player {
 public:
  Player(const Options& o, Clock::time_point start, Tally& tally, std::mutex& mutex,
         std::vector<Acknowledged>& acks, std::vector<std::pair<std::string, Device>>& tables)
      : o_(o),
        start_(start),
        tally_(tally),
        mutex_(mutex),
        acks_(acks),
        tables_(tables),
        conn_{Connection(o.url, o), Connection(o.url, o)} {}

  void Run(Clock::time_point end) {
    std::vector<Match> matches(static_cast<std::size_t>(o_.matches));
    const auto interval = std::chrono::milliseconds(o_.interval_ms);
    for (std::size_t m = 0; m < matches.size(); ++m) {
      // The seats' polls are spread over the interval.
      const auto offset = interval * static_cast<int>(m) / static_cast<int>(matches.size());
      if (!Begin(matches[m], Clock::now() + offset)) return;
    }
    while (Clock::now() < end) {
      // The seat due first.
      Match* match = nullptr;
      int seat = 0;
      for (auto& mm : matches)
        for (int s = 0; s < 2; ++s)
          if (!match || mm.due[s] < match->due[seat]) match = &mm, seat = s;
      if (match->due[seat] > end) break;
      std::this_thread::sleep_until(match->due[seat]);
      match->due[seat] += interval;
      if (match->due[seat] < Clock::now()) match->due[seat] = Clock::now();
      Play(*match, seat);
      if (match->over && !Begin(*match, Clock::now())) return;
    }
  }

 private:
  double Now() const { return std::chrono::duration<double>(Clock::now() - start_).count(); }

  void Failed() { tally_.errors.push_back(Now()); }

  // Counts the answered request begun `ms` ago into `into`, past the warm-up.
  void Count(std::vector<double>& into, double ms) {
    if (Now() - ms / 1000 >= o_.warmup) into.push_back(ms);
  }

  // Two new guests make and join a table; the first poll ends its countdown.
  bool Begin(Match& m, Clock::time_point first) {
    for (int attempt = 0; attempt < 20; ++attempt) {
      m = Match{};
      const auto a = SignIn(conn_[0]);
      const auto b = a ? SignIn(conn_[1]) : std::nullopt;
      if (!b) {
        Failed();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        continue;
      }
      m.seat[0] = *a;
      m.seat[1] = *b;
      nf::GameState state;
      for (int i = 0; i < 2; ++i) {
        nf::Player p = Seat(*a, i, i == 0 ? "Maker" : "...");
        if (i == 1) p.netdatalogin->netindex = "none";
        state.players->playerslist.push_back(nf::New<nf::Player>(p));
        state.dataField.push_back(Fleet(i));
      }
      state.gameSettings->onlyfriends = false;
      state.gameSettings->indexcountplayers = 0;
      state.gameTurn->playerturnindex = 0;
      const auto made = nlohmann::json::parse(
          conn_[0]
              .Script("gamemake.php", {{"gamename", "ninefleets"}, {"data", ToText(state)}})
              .body,
          nullptr, false);
      m.id = made.is_object() ? made.value("dataconnect", "") : "";
      if (m.id.empty()) {
        Failed();
        continue;
      }
      const Reply joined = conn_[1].Script("gamejoin.php", {{"data", ToText(Seat(*b, 0, "Joiner"))},
                                                            {"gamename", "ninefleets"},
                                                            {"anydata", ToText(*Fleet(1))},
                                                            {"game_id", m.id}});
      if (joined.status != 200) {
        Failed();
        continue;
      }
      const Reply countdown = Poll(m, 0);
      const auto table = FromText<nf::GameState>(countdown.body);
      if (countdown.status != 200 || !table) {
        Failed();
        continue;
      }
      conn_[0].Script(
          "gameturn.php",
          {{"game_id", m.id}, {"data", ToText(*table)}, {"turnnetdatalogin", ToText(a->Login())}});
      {
        std::lock_guard lock(mutex_);
        tables_.emplace_back(m.id, *a);
      }
      m.due[0] = first;
      m.due[1] = first + std::chrono::milliseconds(o_.interval_ms / 2);
      return true;
    }
    return false;
  }

  Reply Poll(const Match& m, int seat) {
    const Device& d = m.seat[seat];
    return conn_[seat].Script("gametable.php", {{"game_id", m.id},
                                                {"turnscount", "0"},
                                                {"regtoken", d.regtoken},
                                                {"netindex", d.netindex}});
  }

  // One poll of `seat`; a shot when the seat is on turn, and every fifth poll a chat line.
  // Replies are read with the game's own direct reader, which costs the players a fraction of
  // what a general JSON tree does, so that they leave the cores to the cluster they measure.
  void Play(Match& m, int seat) {
    const std::size_t known_before = m.known;
    const Reply r = Poll(m, seat);
    auto table = r.status == 200 ? FromText<nf::GameState>(r.body) : std::nullopt;
    if (!table) {
      Failed();
      return;
    }
    Count(tally_.polls, r.ms);
    const std::size_t history = table->historylist.size();
    if (history < known_before) ++tally_.went_back;
    const int shooter = table->gameTurn->playerturnindex;
    const int running = table->gameTurn->gameturnindex;
    // The seat's own shots since the last poll, resolved, also one whose answer was lost.
    for (auto& i = m.learnt[seat]; i < history; ++i) {
      const auto& h = table->historylist[i];
      if (h.playerindex != seat || h.fieldindex != 1 - seat) continue;
      for (const auto& c : h.cellslist) m.sea[seat].Learn(c.index, c.result == nf::ShootType::hit);
    }
    const int cell = m.sea[seat].NextOpen();
    if (table->gameTurn->gameFinishStatus.finishgame != 0 || cell < 0) {
      m.over = true;
      return;
    }
    if (++m.polls[seat] % 5 == 0) Chat(m, seat);
    if (running < 2 || shooter != seat) return;

    nf::GameHistory shot;
    shot.playerindex = seat;
    shot.fieldindex = 1 - seat;
    shot.cellslist.push_back({cell, nf::ShootType::miss});
    table->historylist.push_back(shot);
    table->gameTurn = nf::New<nf::GameTurn>(*table->gameTurn);
    table->gameTurn->playerturnindex = 1 - seat;
    const Reply t =
        conn_[seat].Script("gameturn.php", {{"game_id", m.id},
                                            {"data", ToText(*table)},
                                            {"turnnetdatalogin", ToText(m.seat[seat].Login())}});
    // Refused by the referee, which the seat's knowledge should never let happen: the cell is
    // taken for known, and the next one is fired next time.
    if (t.status == 200 && t.body == "1003") {
      m.sea[seat].Learn(cell, false);
      Count(tally_.turns, t.ms);
      return;
    }
    // The answer is {"error":"",...,"table":TABLE}: the table as the sender now sees it.
    const std::string_view key = "\"table\":";
    const auto at = t.status == 200 ? t.body.find(key) : std::string::npos;
    const auto answer = at == std::string::npos || t.body.back() != '}'
                            ? std::nullopt
                            : FromText<nf::GameState>(std::string_view(t.body).substr(
                                  at + key.size(), t.body.size() - at - key.size() - 1));
    if (!answer || answer->historylist.size() != history + 1) {
      Failed();
      return;
    }
    Count(tally_.turns, t.ms);
    Count(tally_.accepted, t.ms);
    m.known = history + 1;
    std::lock_guard lock(mutex_);
    acks_.push_back({m.id, history, cell});
  }

  void Chat(const Match& m, int seat) {
    const Device& from = m.seat[seat];
    const Reply r =
        conn_[seat].Script("gamemessage.php", {{"game_id", m.id},
                                               {"fromindex", from.netindex},
                                               {"gametoken", from.gametoken},
                                               {"tonetindex", m.seat[1 - seat].netindex},
                                               {"message", "Fire!"}});
    if (r.status != 200) return Failed();
    Count(tally_.chats, r.ms);
  }

  const Options& o_;
  Clock::time_point start_;
  Tally& tally_;
  std::mutex& mutex_;
  std::vector<Acknowledged>& acks_;
  std::vector<std::pair<std::string, Device>>& tables_;
  Connection conn_[2];
};

double At(std::vector<double>& v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<std::size_t>(q * static_cast<double>(v.size())))];
}

bool ParseArgs(int argc, char** argv, Options& o) {
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string k = argv[i], v = argv[i + 1];
    if (k == "--url") {
      o.url = v;
    } else if (k == "--ca") {
      o.ca = v;
    } else if (k == "--secret") {
      std::ifstream in(v);
      std::getline(in, o.secret);
    } else if (k == "--threads") {
      o.threads = std::stoi(v);
    } else if (k == "--matches") {
      o.matches = std::stoi(v);
    } else if (k == "--seconds") {
      o.seconds = std::stod(v);
    } else if (k == "--interval-ms") {
      o.interval_ms = std::stoi(v);
    } else if (k == "--direct") {
      for (std::size_t at = 0; at < v.size();) {
        const auto comma = std::min(v.find(',', at), v.size());
        o.direct.push_back(std::stoi(v.substr(at, comma - at)));
        at = comma + 1;
      }
    } else if (k == "--kill-pid") {
      o.kill_pid = static_cast<pid_t>(std::stoi(v));
    } else if (k == "--kill-at") {
      o.kill_at = std::stod(v);
    } else if (k == "--warmup") {
      o.warmup = std::stod(v);
    } else {
      return false;
    }
  }
  return (argc % 2) == 1 && !o.secret.empty() && o.threads > 0 && o.matches > 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!ParseArgs(argc, argv, o)) {
    std::fprintf(stderr,
                 "usage: cluster_load --url URL --ca CERT --secret FILE [--threads N] [--matches "
                 "N] [--seconds S] [--interval-ms MS] [--direct PORT,...] [--kill-pid PID "
                 "--kill-at S] [--warmup S]\n");
    return 2;
  }
  curl_global_init(CURL_GLOBAL_ALL);
  std::mutex mutex;
  std::vector<Acknowledged> acks;
  std::vector<std::pair<std::string, Device>> tables;
  std::vector<Tally> tallies(static_cast<std::size_t>(o.threads));
  const auto start = Clock::now();
  const auto end =
      start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(o.seconds));
  std::vector<std::thread> threads;
  for (int t = 0; t < o.threads; ++t)
    threads.emplace_back([&, t] {
      Player p(o, start, tallies[static_cast<std::size_t>(t)], mutex, acks, tables);
      p.Run(end);
    });
  double killed_at = -1;
  if (o.kill_pid > 0) {
    std::this_thread::sleep_until(start + std::chrono::duration_cast<Clock::duration>(
                                              std::chrono::duration<double>(o.kill_at)));
    if (kill(o.kill_pid, SIGKILL) == 0)
      killed_at = std::chrono::duration<double>(Clock::now() - start).count();
  }
  for (auto& t : threads) t.join();
  const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();

  Tally all;
  for (auto& t : tallies) {
    all.polls.insert(all.polls.end(), t.polls.begin(), t.polls.end());
    all.turns.insert(all.turns.end(), t.turns.begin(), t.turns.end());
    all.accepted.insert(all.accepted.end(), t.accepted.begin(), t.accepted.end());
    all.chats.insert(all.chats.end(), t.chats.begin(), t.chats.end());
    all.errors.insert(all.errors.end(), t.errors.begin(), t.errors.end());
    all.went_back += t.went_back;
  }
  std::sort(all.errors.begin(), all.errors.end());
  const double seconds = std::max(0.1, std::min(elapsed, o.seconds) - o.warmup);
  std::printf(
      "players %d (%d threads x %d matches x 2 seats), a poll every %d ms, %.1f s counted\n"
      "polls %.0f/s p50 %.2f ms p99 %.2f ms | turns %.0f/s (%.0f/s taken) p50 %.2f ms p99 %.2f ms "
      "| "
      "chat %.0f/s p50 %.2f ms p99 %.2f ms | errors %zu | tables went back %ld\n",
      o.threads * o.matches * 2, o.threads, o.matches, o.interval_ms, seconds,
      static_cast<double>(all.polls.size()) / seconds, At(all.polls, 0.5), At(all.polls, 0.99),
      static_cast<double>(all.turns.size()) / seconds,
      static_cast<double>(all.accepted.size()) / seconds, At(all.turns, 0.5), At(all.turns, 0.99),
      static_cast<double>(all.chats.size()) / seconds, At(all.chats, 0.5), At(all.chats, 0.99),
      all.errors.size(), all.went_back);
  // Requests fail after a kill only until the balancer has taken the process out: 2 s at most.
  bool errors_brief = true;
  if (killed_at >= 0) {
    std::vector<double> after;
    for (const double e : all.errors)
      if (e >= killed_at) after.push_back(e);
    const double window = after.empty() ? 0.0 : after.back() - killed_at;
    errors_brief = window < 2.0;
    std::printf("killed pid %d at %.2f s: %zu requests failed after it, over %.2f s\n",
                static_cast<int>(o.kill_pid), killed_at, after.size(), window);
  } else if (o.kill_pid > 0) {
    std::printf("pid %d could not be killed\n", static_cast<int>(o.kill_pid));
    errors_brief = false;
  }

  // Every acknowledged turn, read back from each process still alive (or through the balancer).
  std::vector<std::string> bases;
  for (const int port : o.direct) bases.push_back("http://127.0.0.1:" + std::to_string(port));
  if (bases.empty()) bases.push_back(o.url);
  std::map<std::string, std::vector<int>> histories[8];
  int readers = 0;
  std::size_t unreadable = 0;
  for (std::size_t b = 0; b < bases.size() && b < 8; ++b) {
    Connection c(bases[b], o);
    bool alive = true;
    for (const auto& [id, device] : tables) {
      const Reply r = c.Script("gametable.php", {{"game_id", id},
                                                 {"turnscount", "0"},
                                                 {"regtoken", device.regtoken},
                                                 {"netindex", device.netindex}});
      if (r.status == 0) {
        alive = false;  // the process killed
        break;
      }
      const auto table = FromText<nf::GameState>(r.body);
      if (!table) {
        ++unreadable;
        continue;
      }
      auto& cells = histories[readers][id];
      for (const auto& h : table->historylist)
        cells.push_back(h.cellslist.empty() ? -1 : h.cellslist[0].index);
    }
    if (alive) ++readers;
  }
  std::size_t lost = 0, differ = 0;
  for (const auto& ack : acks) {
    const auto& cells = histories[0][ack.table];
    if (ack.entry >= cells.size() || cells[ack.entry] != ack.cell) ++lost;
  }
  for (int r = 1; r < readers; ++r)
    for (const auto& [id, cells] : histories[0])
      if (histories[r][id] != cells) ++differ;
  std::printf(
      "acknowledged turns %zu, lost %zu; tables %zu read from %d process(es), %zu differ, %zu "
      "unreadable\n",
      acks.size(), lost, tables.size(), readers, differ, unreadable);
  curl_global_cleanup();
  return lost == 0 && differ == 0 && unreadable == 0 && all.went_back == 0 && readers > 0 &&
                 errors_brief
             ? 0
             : 1;
}
