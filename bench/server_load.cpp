// SPDX-License-Identifier: GPL-3.0-or-later
// Load on a running ninefleets-server that wrk cannot make: a stream of accepted turns (each one
// the successor of the last) and a crowd of idle keep-alive connections.
//   server_load table PORT -                 makes a running table, prints the form of its poll
//   server_load turns PORT GAMES SECONDS    one device pair per game, each game in its own thread
//   server_load idle PORT CONNECTIONS PID   opens the connections, then reports the server's memory
//   server_load flood PORT SIGNINS SECONDS  that many connections flood password sign-ins while
//                                           one device polls its table; the poll's latency
#include <sys/resource.h>

#include <utility>  // before Asio, which needs std::exchange

#include <algorithm>
#include <atomic>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/game_state.h"
#include "platform/json_form.h"
#include "sea_known.h"
#include "server/http/form.h"

namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace bhttp = boost::beast::http;
using tcp = net::ip::tcp;
using Clock = std::chrono::steady_clock;

const char* Secret() {
  const char* s = std::getenv("NF_BENCH_SECRET");
  return s ? s : "bench-secret";
}

// One keep-alive connection that posts forms.
class Client {
 public:
  explicit Client(unsigned short port) : stream_(ioc_) {
    stream_.connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), port));
  }
  std::string Post(const std::string& path,
                   const std::vector<std::pair<std::string, std::string>>& fields) {
    std::string body = "secret_code=" + nfserver::http::EncodeUrl(Secret());
    for (const auto& [k, v] : fields)
      body += "&" + nfserver::http::EncodeUrl(k) + "=" + nfserver::http::EncodeUrl(v);
    return PostBody(path, std::move(body));
  }
  // Posts a form already encoded.
  std::string PostBody(const std::string& path, std::string body) {
    bhttp::request<bhttp::string_body> req(bhttp::verb::post, path + "?timestamp=1", 11);
    req.set(bhttp::field::host, "127.0.0.1");
    req.set(bhttp::field::content_type, "application/x-www-form-urlencoded");
    req.body() = std::move(body);
    req.keep_alive(true);
    req.prepare_payload();
    bhttp::write(stream_, req);
    bhttp::response<bhttp::string_body> res;
    bhttp::read(stream_, buffer_, res);
    return res.body();
  }

 private:
  net::io_context ioc_;
  beast::tcp_stream stream_;
  beast::flat_buffer buffer_;
};

struct Device {
  nf::NetDataLogin login;
};

Device SignIn(Client& c) {
  const auto r = c.Post("/multiv4/multilogin/loginfree.php",
                        {{"netindex", ""}, {"regtoken", ""}, {"netversion", "1.1.0"}});
  return {platform::json::FromText<nf::NetDataLogin>(r).value_or(nf::NetDataLogin{})};
}

std::shared_ptr<nf::DataField> Fleet() {
  auto field = nf::New<nf::DataField>();
  const int sizes[] = {4, 3, 3, 2, 2, 2, 1, 1, 1, 1};
  for (int k = 0; k < 10; ++k) {
    nf::Ship ship;
    ship.index = k;
    ship.life = sizes[k];
    for (int d = 0; d < sizes[k]; ++d) ship.decks.push_back({(k % 5) * 20 + (k / 5) * 6 + d, -1});
    field->shipslist.push_back(ship);
  }
  field->maxStrike.assign(7, nf::MaxStrike{});
  return field;
}

struct Table {
  Device a, b;
  std::string id;
  nf::GameState state;
};

// A 2-seat table past its countdown: a made it, b joined, a ended the countdown.
Table Running(Client& c) {
  const Device a = SignIn(c), b = SignIn(c);
  nf::GameState state;
  for (int i = 0; i < 2; ++i) {
    auto p = nf::New<nf::Player>();
    p->dataplayer->playerindex = i;
    p->dataplayer->playertype = nf::PlayerType::Online;
    *p->netdatalogin = i == 0 ? a.login : b.login;
    if (i == 1) p->netdatalogin->netindex = "none";
    state.players->playerslist.push_back(p);
    state.dataField.push_back(Fleet());
  }
  state.gameTurn->playerturnindex = 0;
  const auto made = nlohmann::json::parse(
      c.Post("/multiv4/multigame/gamemake.php", {{"data", platform::json::ToText(state)}}), nullptr,
      false);
  const std::string id = made.is_object() ? made.value("dataconnect", "") : "";
  nf::Player joiner;
  *joiner.netdatalogin = b.login;
  c.Post("/multiv4/multigame/gamejoin.php", {{"data", platform::json::ToText(joiner)},
                                             {"anydata", platform::json::ToText(*Fleet())},
                                             {"game_id", id}});
  auto table =
      platform::json::FromText<nf::GameState>(
          c.Post("/multiv4/multigame/gametable.php",
                 {{"game_id", id}, {"regtoken", a.login.regtoken}, {"netindex", a.login.netindex}}))
          .value_or(nf::GameState{});
  const auto started = c.Post("/multiv4/multigame/gameturn.php",
                              {{"data", platform::json::ToText(table)},
                               {"turnnetdatalogin", platform::json::ToText(a.login)}});
  table.gameTurn->gameturnindex += 1;
  // The server drew who opens fire.
  const std::string key = "\"playerturnindex\":";
  if (const auto at = started.find(key); at != std::string::npos)
    table.gameTurn->playerturnindex = std::atoi(started.c_str() + at + key.size());
  return {a, b, id, table};
}

// A device's own copy of its table as a posted form, kept in pieces: the form of a turn is the
// fixed head and tail around the turn counter and the history, and each turn encodes only those
// two, so that the load generator spends little of the machine the server runs on.
class TurnForm {
 public:
  TurnForm(const nf::GameState& table, const nf::NetDataLogin& a, const nf::NetDataLogin& b)
      : turn_(*table.gameTurn) {
    const std::string text = platform::json::ToText(table);
    const auto turn_at = text.find("\"gameTurn\":");
    const auto history_at = text.find(",\"historylist\":");
    const auto field_at = text.find(",\"dataField\":");
    if (turn_at == std::string::npos || history_at == std::string::npos ||
        field_at == std::string::npos)
      return;
    head_ = "secret_code=" + nfserver::http::EncodeUrl(Secret()) +
            "&data=" + nfserver::http::EncodeUrl(text.substr(0, turn_at + 11));
    // The history as it is, without its closing bracket.
    const std::string history = text.substr(history_at, field_at - history_at);
    history_ = nfserver::http::EncodeUrl(history.substr(0, history.size() - 1));
    empty_history_ = history == ",\"historylist\":[]";
    tail_ = nfserver::http::EncodeUrl("]" + text.substr(field_at));
    for (const auto* login : {&a, &b})
      senders_.push_back("&turnnetdatalogin=" +
                         nfserver::http::EncodeUrl(platform::json::ToText(*login)));
  }
  bool Usable() const { return !head_.empty(); }
  nf::GameTurn& Turn() { return turn_; }

  // The form of the table with one more shot of `seat` at `cell`, posted by `seat`.
  std::string WithShot(int seat, int cell) {
    nf::GameHistory shot;
    shot.playerindex = seat;
    shot.fieldindex = 1 - seat;
    shot.cellslist.push_back({cell, nf::ShootType::miss});
    pending_ =
        nfserver::http::EncodeUrl((empty_history_ ? "" : ",") + platform::json::ToText(shot));
    const std::string turn = nfserver::http::EncodeUrl(platform::json::ToText(turn_));
    const auto& sender = senders_[static_cast<std::size_t>(seat)];
    std::string body;
    body.reserve(head_.size() + turn.size() + history_.size() + pending_.size() + tail_.size() +
                 sender.size());
    body.append(head_).append(turn).append(history_).append(pending_).append(tail_).append(sender);
    return body;
  }
  // The last shot was taken: it stays in the history.
  void Keep() {
    history_ += pending_;
    empty_history_ = false;
  }

 private:
  nf::GameTurn turn_;
  std::string head_, history_, tail_, pending_;
  bool empty_history_ = true;
  std::vector<std::string> senders_;
};

// The integer after `key` in `text`, searched from `from`; `fallback` when it is not there.
int IntAfter(const std::string& text, const std::string& key, int fallback, std::size_t from = 0) {
  const auto at = text.find(key, from);
  return at == std::string::npos ? fallback : std::atoi(text.c_str() + at + key.size());
}

// Plays turns on one table for `seconds` as a device would, recording each accepted turn's
// latency: each seat fires only at cells it does not know yet, learns a hit or a miss from the
// answer's last history entry, and a new match begins as soon as the answer says this one ended.
// Of an answer only these few values are searched for, not the whole table parsed.
void PlayTable(unsigned short port, int seconds, std::vector<double>& latencies, int& refused,
               int& matches) {
  Client c(port);
  const auto end = Clock::now() + std::chrono::seconds(seconds);
  while (Clock::now() < end) {
    const Table t = Running(c);
    ++matches;
    TurnForm form(t.state, t.a.login, t.b.login);
    if (!form.Usable()) {
      ++refused;
      return;
    }
    const int size = t.state.gameSettings->FieldSize();
    const auto fleet = Fleet();  // both seas hold it
    nfbench::SeaKnown seas[2] = {nfbench::SeaKnown(*fleet, size), nfbench::SeaKnown(*fleet, size)};
    while (Clock::now() < end) {
      const int shooter = form.Turn().playerturnindex;
      const int cell = shooter == 0 || shooter == 1 ? seas[shooter].NextOpen() : -1;
      if (cell < 0) break;  // no shot left to fire: a new match
      const std::string body = form.WithShot(shooter, cell);
      const auto started = Clock::now();
      const auto reply = c.PostBody("/multiv4/multigame/gameturn.php", body);
      const double ms = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
      if (reply.rfind("{\"error\":\"\"", 0) != 0) {
        ++refused;
        if (reply == "1003") break;  // refused by the referee: this match is left
        return;
      }
      latencies.push_back(ms);
      form.Keep();
      // The answer's last history entry is this shot, resolved.
      const auto last = reply.rfind("\"cellslist\":");
      const bool hit =
          last != std::string::npos &&
          IntAfter(reply, "\"result\":", nf::ShootType::miss, last) == nf::ShootType::hit;
      seas[shooter].Learn(cell, hit);
      form.Turn().gameturnindex += 1;
      form.Turn().playerturnindex = IntAfter(reply, "\"playerturnindex\":", -1);
      if (IntAfter(reply, "\"finishgame\":", 0) != 0) break;  // a fleet sank: a new match
    }
  }
}

int Turns(unsigned short port, int games, int seconds) {
  std::vector<std::vector<double>> latencies(static_cast<std::size_t>(games));
  std::vector<int> refused(static_cast<std::size_t>(games), 0);
  std::vector<int> matches(static_cast<std::size_t>(games), 0);
  std::vector<std::thread> threads;
  const auto started = Clock::now();
  for (int g = 0; g < games; ++g)
    threads.emplace_back([&, g] {
      const auto i = static_cast<std::size_t>(g);
      PlayTable(port, seconds, latencies[i], refused[i], matches[i]);
    });
  for (auto& t : threads) t.join();
  const double elapsed = std::chrono::duration<double>(Clock::now() - started).count();
  std::vector<double> all;
  int refusals = 0, played = 0;
  for (std::size_t g = 0; g < latencies.size(); ++g) {
    all.insert(all.end(), latencies[g].begin(), latencies[g].end());
    refusals += refused[g];
    played += matches[g];
  }
  std::sort(all.begin(), all.end());
  const auto at = [&](double q) {
    return all.empty() ? 0.0
                       : all[std::min(all.size() - 1, static_cast<std::size_t>(q * all.size()))];
  };
  std::printf(
      "accepted turns: %zu in %.1f s on %d tables = %.0f turns/s; p50 %.2f ms, p99 %.2f ms; "
      "refused %d; matches %d\n",
      all.size(), elapsed, games, all.size() / elapsed, at(0.5), at(0.99), refusals, played);
  return refusals == 0 ? 0 : 1;
}

// Polls of one table while `signins` connections post password sign-ins without pause.
int Flood(unsigned short port, int signins, int seconds) {
  Client setup(port);
  const Table t = Running(setup);
  std::atomic<bool> stop{false};
  std::atomic<long> hashed{0}, busy{0};
  std::vector<std::thread> flood;
  for (int i = 0; i < signins; ++i)
    flood.emplace_back([&, i] {
      Client c(port);
      while (!stop) {
        try {
          const auto r = c.Post("/multiv4/multilogin/login.php",
                                {{"login", "flood" + std::to_string(i) + "@example.org"},
                                 {"password", "not-the-password"}});
          ++(r.rfind("{", 0) == 0 ? hashed : busy);
        } catch (const std::exception&) {
          return;
        }
      }
    });
  std::vector<double> latencies;
  Client poller(port);
  const auto end = Clock::now() + std::chrono::seconds(seconds);
  while (Clock::now() < end) {
    const auto started = Clock::now();
    poller.Post(
        "/multiv4/multigame/gametable.php",
        {{"game_id", t.id}, {"regtoken", t.a.login.regtoken}, {"netindex", t.a.login.netindex}});
    latencies.push_back(std::chrono::duration<double, std::milli>(Clock::now() - started).count());
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  stop = true;
  for (auto& th : flood) th.join();
  std::sort(latencies.begin(), latencies.end());
  const auto at = [&](double q) {
    return latencies.empty() ? 0.0
                             : latencies[std::min(latencies.size() - 1,
                                                  static_cast<std::size_t>(q * latencies.size()))];
  };
  std::printf(
      "table polls beside %d connections of sign-ins, %d s: %zu polls, p50 %.2f ms, p99 %.2f ms, "
      "max %.2f ms; sign-ins hashed %ld, answered 503 %ld\n",
      signins, seconds, latencies.size(), at(0.5), at(0.99),
      latencies.empty() ? 0 : latencies.back(), hashed.load(), busy.load());
  return 0;
}

long RssKiB(int pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

int Idle(unsigned short port, int connections, int pid) {
  rlimit limit{static_cast<rlim_t>(connections + 100), static_cast<rlim_t>(connections + 100)};
  setrlimit(RLIMIT_NOFILE, &limit);
  const long before = RssKiB(pid);
  net::io_context ioc;
  std::vector<std::unique_ptr<tcp::socket>> sockets;
  const std::string request = "GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n";
  for (int i = 0; i < connections; ++i) {
    auto s = std::make_unique<tcp::socket>(ioc);
    s->connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), port));
    net::write(*s, net::buffer(request));
    char buf[512];
    s->read_some(net::buffer(buf));  // the connection is served and stays open
    sockets.push_back(std::move(s));
  }
  std::this_thread::sleep_for(std::chrono::seconds(2));
  const long after = RssKiB(pid);
  std::printf("%d idle keep-alive connections: server RSS %.1f MiB (%.1f MiB before)\n",
              connections, after / 1024.0, before / 1024.0);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(
        stderr,
        "usage: server_load table PORT - | turns PORT GAMES SECONDS | idle PORT CONNECTIONS PID"
        " | flood PORT SIGNINS SECONDS\n");
    return 2;
  }
  const std::string mode = argv[1];
  const auto port = static_cast<unsigned short>(std::stoi(argv[2]));
  if (mode == "table") {
    // Prints the form of a poll on a fresh running table, for wrk.
    Client c(port);
    const Table t = Running(c);
    std::printf("secret_code=%s&game_id=%s&turnscount=2&regtoken=%s&netindex=%s\n",
                nfserver::http::EncodeUrl(Secret()).c_str(), t.id.c_str(),
                t.a.login.regtoken.c_str(), t.a.login.netindex.c_str());
    return t.id.empty() ? 1 : 0;
  }
  if (mode == "turns") return Turns(port, std::stoi(argv[3]), std::stoi(argv[4]));
  if (mode == "idle") return Idle(port, std::stoi(argv[3]), std::stoi(argv[4]));
  if (mode == "flood" && argc > 4) return Flood(port, std::stoi(argv[3]), std::stoi(argv[4]));
  return 2;
}
