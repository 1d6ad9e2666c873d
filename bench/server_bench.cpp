// SPDX-License-Identifier: GPL-3.0-or-later
// The server's own work per turn, without the network or the disk: reading the posted table,
// refereeing its new entry against the stored one, and writing the new table.
#include <benchmark/benchmark.h>

#include "platform/http_client.h"
#include "platform/json_form.h"
#include "server/http/form.h"
#include "server/table/table_rules.h"

namespace {

std::shared_ptr<nf::DataField> Fleet(int shift) {
  auto field = nf::New<nf::DataField>();
  const int sizes[] = {4, 3, 3, 2, 2, 2, 1, 1, 1, 1};
  for (int k = 0; k < 10; ++k) {
    nf::Ship ship;
    ship.index = k;
    ship.life = sizes[k];
    for (int d = 0; d < sizes[k]; ++d)
      ship.decks.push_back({(k % 5) * 20 + (k / 5) * 6 + shift + d, -1});
    field->shipslist.push_back(ship);
  }
  field->maxStrike.assign(7, nf::MaxStrike{});
  return field;
}

// A running 2-seat table with `shots` shots behind it, seat 0 on turn.
nf::GameState Table(int shots) {
  nf::GameState s;
  for (int i = 0; i < 2; ++i) {
    auto p = nf::New<nf::Player>();
    p->dataplayer->playerindex = i;
    p->dataplayer->playertype = nf::PlayerType::Online;
    p->dataplayer->playername = "Player" + std::to_string(i);
    p->netdatalogin->netindex = std::to_string(100 + i);
    s.players->playerslist.push_back(p);
    s.dataField.push_back(Fleet(i));
  }
  for (int n = 0; n < shots; ++n) {
    nf::GameHistory shot;
    shot.playerindex = n % 2;
    shot.fieldindex = 1 - n % 2;
    shot.cellslist.push_back({n % 100, nf::ShootType::miss});
    s.historylist.push_back(shot);
  }
  s.gameTurn->playerturnindex = 0;
  s.gameTurn->gameturnindex = 2 + shots;
  return s;
}

nf::GameState Next(const nf::GameState& table) {
  nf::GameState next = platform::json::DeepCopy(table);
  nf::GameHistory shot;
  shot.playerindex = 0;
  shot.fieldindex = 1;
  shot.cellslist.push_back({57, nf::ShootType::miss});
  next.historylist.push_back(shot);
  next.gameTurn->playerturnindex = 1;
  return next;
}

void BM_TurnWholePath(benchmark::State& state) {
  const auto table = Table(static_cast<int>(state.range(0)));
  const std::string stored = platform::json::ToText(table);
  const std::string posted = platform::json::ToText(Next(table));
  for (auto _ : state) {
    const auto t = platform::json::FromText<nf::GameState>(stored);
    const auto p = platform::json::FromText<nf::GameState>(posted);
    const auto outcome = nfserver::table::RefereeTurn(*t, *p, 0, 1000, "2026/03/01 10:00:00");
    if (outcome.verdict != nfserver::table::TurnVerdict::kAccepted) {
      state.SkipWithError("the turn was refused");
      break;
    }
    benchmark::DoNotOptimize(platform::json::ToText(outcome.next));
  }
  state.SetLabel(std::to_string(posted.size()) + " bytes posted");
}
BENCHMARK(BM_TurnWholePath)->Arg(0)->Arg(100)->Arg(199);

void BM_CheckTurnOnly(benchmark::State& state) {
  const auto table = Table(static_cast<int>(state.range(0)));
  const auto posted = Next(table);
  for (auto _ : state) benchmark::DoNotOptimize(nfserver::table::CheckTurn(table, posted, 0));
}
BENCHMARK(BM_CheckTurnOnly)->Arg(0)->Arg(100)->Arg(199);

// The referee alone, on records already read: the checks, the shot function and the new table.
void BM_RefereeOnly(benchmark::State& state) {
  const auto table = Table(static_cast<int>(state.range(0)));
  const auto posted = Next(table);
  for (auto _ : state)
    benchmark::DoNotOptimize(
        nfserver::table::RefereeTurn(table, posted, 0, 1000, "2026/03/01 10:00:00"));
}
BENCHMARK(BM_RefereeOnly)->Arg(0)->Arg(199);

// A poll's view for one seat, made once per stored revision and seat.
void BM_SeatView(benchmark::State& state) {
  const auto table = Table(static_cast<int>(state.range(0)));
  for (auto _ : state)
    benchmark::DoNotOptimize(platform::json::ToText(nfserver::table::SeatView(table, 0)));
}
BENCHMARK(BM_SeatView)->Arg(0)->Arg(199);

// The same view written straight from the table, as a turn's answer carries it.
void BM_SeatViewWritten(benchmark::State& state) {
  const auto table = Table(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    std::string out;
    nfserver::table::AppendSeatView(out, table, 0);
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_SeatViewWritten)->Arg(0)->Arg(199);

// A poll's view cut around its clock and chat line, made once per stored revision and seat.
void BM_SeatViewCut(benchmark::State& state) {
  const auto table = Table(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(nfserver::table::CutSeatView(table, 0));
}
BENCHMARK(BM_SeatViewCut)->Arg(0)->Arg(199);

// A turn's form as a device posts it, read and decoded.
void BM_TurnFormRead(benchmark::State& state) {
  const auto table = Table(static_cast<int>(state.range(0)));
  const std::string body = platform::HttpClient::FormBody(
      {{"secret_code", "0123456789abcdef0123456789abcdef"},
       {"game_id", "12345"},
       {"data", platform::json::ToText(Next(table))},
       {"turnnetdatalogin", R"({"netindex":"17","gametoken":"abcdef0123456789"})"}});
  for (auto _ : state) benchmark::DoNotOptimize(nfserver::http::ParseUrlEncoded(body));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * body.size()));
  state.SetLabel(std::to_string(body.size()) + " bytes");
}
BENCHMARK(BM_TurnFormRead)->Arg(0)->Arg(199);

}  // namespace

BENCHMARK_MAIN();
