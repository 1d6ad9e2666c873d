// SPDX-License-Identifier: GPL-3.0-or-later
// The lobby and the tables: making and joining a table, polling it, turns, chat and leaving.
// A table is written only by compare-and-set on its revision, so several server processes may
// serve one database; a writer that lost the race reads again and decides again.
#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "core/date_stamp.h"
#include "platform/json_form.h"
#include "platform/log.h"
#include "rules/shot_resolution.h"
#include "rules/strike_rules.h"
#include "server/api/crypto.h"
#include "server/api/service_impl.h"
#include "server/table/table_rules.h"

namespace nfserver {
namespace {

using platform::json::FromText;
using platform::json::ToText;
using OJson = nlohmann::ordered_json;

constexpr int kAttempts = 16;
constexpr int kLobbyTables = 100;
constexpr std::size_t kMaxChat = 500;
// A seat's last poll is written at most this often (and at most every third of the leave time),
// so that nearly every poll is a read only.
constexpr std::int64_t kPollWriteMs = 5000;

std::optional<nf::GameState> ReadTable(const store::Game& game) {
  auto state = FromText<nf::GameState>(game.state);
  if (!state || !nf::GameStateValid(*state)) {
    platform::Log("table ", game.id, " cannot be read");
    return std::nullopt;
  }
  return state;
}

}  // namespace

std::shared_ptr<const nf::GameState> Service::Impl::Parsed(
    const store::TableRead& read, const std::optional<table::TableCache::Held>& held) {
  if (held && held->rev == read.game.rev) return held->state;
  auto state = ReadTable(read.game);
  if (!state) return nullptr;
  auto shared = std::make_shared<const nf::GameState>(std::move(*state));
  parsed.Put(read.game.id, read.game.rev, shared);
  return shared;
}

std::shared_ptr<const nf::GameState> Service::Impl::ParsedAt(const store::Game& game) {
  const auto held = parsed.Find(game.id);
  if (held && held->rev == game.rev) return held->state;
  if (game.state.empty()) return nullptr;
  auto state = ReadTable(game);
  if (!state) return nullptr;
  auto shared = std::make_shared<const nf::GameState>(std::move(*state));
  parsed.Put(game.id, game.rev, shared);
  return shared;
}

namespace {

const store::Seat* SeatOf(const std::vector<store::Seat>& seats, const std::string& netindex) {
  for (const auto& s : seats)
    if (s.netindex == netindex) return &s;
  return nullptr;
}

std::string Placeholder(const nf::GameState& state, int seat) {
  OJson j;
  j["player"] = platform::json::Write(*state.players->playerslist[static_cast<std::size_t>(seat)]);
  j["field"] = platform::json::Write(*state.dataField[static_cast<std::size_t>(seat)]);
  return j.dump();
}

// Puts a freed seat back as it was before it was taken.
bool RestoreSeat(nf::GameState& state, int seat, const std::string& placeholder) {
  const auto j = OJson::parse(placeholder, nullptr, false);
  if (!j.is_object() || !j.contains("player") || !j.contains("field")) return false;
  auto player = nf::New<nf::Player>();
  auto field = nf::New<nf::DataField>();
  if (!platform::json::Read(j["player"], *player) || !platform::json::Read(j["field"], *field))
    return false;
  state.players->playerslist[static_cast<std::size_t>(seat)] = player;
  state.dataField[static_cast<std::size_t>(seat)] = field;
  return true;
}

// The name a seat shows: the account's. A guest's account takes the name its device chose the
// first time, as the score data call does, until the cabinet changes it.
std::string AccountName(store::Store& store, store::Account& account, const std::string& chosen) {
  if (account.playername.empty()) {
    account.playername = CleanName(chosen);
    if (!account.playername.empty())
      store.UpdateAccount(account.netindex, [&](store::Account& a) {
        if (!a.playername.empty()) return false;
        a.playername = account.playername;
        return true;
      });
  }
  return account.playername;
}

}  // namespace

// ---- lobby ----

Response Service::Impl::GameList(const Form& form) {
  if (!ByRegtoken(form.Text("netindex"), form.Text("regtoken"))) return Forbidden();
  const std::int64_t now = Now();
  OJson reply;
  reply["indexfield"] = OJson::array({1});
  reply["netgameslist"] = OJson::array();
  // The newest tables only: a lobby reply stays small however many tables wait.
  for (auto& game : store.GamesInPhase(store::kWaiting, form.Text("gamename"), kLobbyTables)) {
    const auto seats = store.SeatsOf(game.id);
    const auto* creator = SeatOf(seats, game.creator);
    if (!creator || now - creator->last_poll > settings.creator_seconds * 1000LL) {
      // The creator has gone: the table closes.
      game.phase = store::kClosed;
      store.SaveGame(game, game.rev, {}, {});
      continue;
    }
    const auto j = OJson::parse(game.state, nullptr, false);
    if (!j.is_object()) continue;
    OJson entry;
    entry["players"] = j.value("players", OJson::object());
    entry["gameSettings"] = j.value("gameSettings", OJson::object());
    entry["gameTurn"] = j.value("gameTurn", OJson::object());
    reply["netgameslist"].push_back(std::move(entry));
  }
  return Response::Json(reply.dump());
}

void Service::Impl::FillFromAccount(nf::Player& seat, const store::Account& account,
                                    const Form& form) {
  const std::string scorename =
      settings.scorename.empty() ? form.Text("scorename") : settings.scorename;
  seat.datatopscore->datalist.clear();
  for (const auto& text : store.ScoresOf(account.netindex, scorename))
    if (auto d = platform::json::FromText<nf::DataTopScore::Data>(text))
      seat.datatopscore->datalist.push_back(*d);
  seat.netparameters->activation = account.activation;
  seat.netparameters->turnir = account.turnir;
  seat.netparameters->verify = account.verify;
}

Response Service::Impl::GameMake(const Form& form, const std::string& client) {
  auto posted = FromText<nf::GameState>(form.Text("data"));
  if (!posted) return BadRequest("data is not a match");
  if (const auto problem = nf::GameStateProblem(*posted); !problem.empty())
    return BadRequest("the match cannot be played: " + problem);
  const auto& posted_seats = posted->players->playerslist;
  if (posted_seats.size() < 2) return BadRequest("a match needs two seats");
  if (posted->gameTurn->gameturnindex != 0 || posted->gameTurn->playerturnindex < 0)
    return BadRequest("a new match starts at turn 0 with a first player");
  const nf::NetDataLogin creator_login = *posted_seats[0]->netdatalogin;
  auto account = ByGametoken(creator_login.netindex, creator_login.gametoken);
  if (!account) return Forbidden();
  const int size = posted->gameSettings->FieldSize();
  const auto own = table::OwnSea(*posted->dataField[0], size);
  if (!own) return BadRequest("the maker's fleet breaks the rules");

  if (!WithinLimit("tables", client, settings.limits.tables)) return TooMany();

  // Of the post the table takes the maker's fleet, the settings he chose and the first player;
  // his seat is his account's, every other seat waits for a player.
  const std::string netindex = std::to_string(account->netindex);
  // One waiting table per player: making a new one leaves the one made before.
  for (const auto older : store.WaitingGamesOf(netindex)) LeaveGame(older, netindex);
  const std::int64_t now = Now();
  auto state = nf::New<nf::GameState>();
  state->gameSettings = nf::New<nf::GameSettings>(*posted->gameSettings);
  state->gameTurn->playerturnindex = posted->gameTurn->playerturnindex;
  state->players->playerslist.push_back(table::SeatFor(
      0, netindex, AccountName(store, *account, posted_seats[0]->dataplayer->playername)));
  FillFromAccount(*state->players->playerslist.back(), *account, form);
  state->dataField.push_back(nf::New<nf::DataField>(*own));
  for (std::size_t i = 1; i < posted_seats.size(); ++i) {
    // A waiting seat keeps a legal fleet in its place until a joiner brings his own.
    const auto placeholder = table::OwnSea(*posted->dataField[i], size);
    if (!placeholder) return BadRequest("a waiting seat's sea breaks the rules");
    state->players->playerslist.push_back(table::FreeSeat(static_cast<int>(i)));
    state->dataField.push_back(nf::New<nf::DataField>(*placeholder));
  }
  store::Game game;
  game.gamename = form.Text("gamename");
  game.phase = store::kWaiting;  // seat 1 and up wait for players
  game.turn_started = now;
  game.created = now;
  game.creator = netindex;
  store::Seat seat;
  seat.seat = 0;
  seat.netindex = netindex;
  seat.gametoken = TokenDigest(creator_login.gametoken);
  seat.regtoken = account->regtoken;
  seat.last_poll = now;
  const auto id = store.AddGame(game, seat, [&](std::int64_t new_id) {
    state->gameTurn->netindex = std::to_string(new_id);
    return ToText(*state);
  });
  platform::Log("table ", id, " made by ", netindex);
  return DataConnectReply("", std::to_string(id), 0);
}

Response Service::Impl::GameJoin(const Form& form) {
  const auto player = FromText<nf::Player>(form.Text("data"));
  const auto field = FromText<nf::DataField>(form.Text("anydata"));
  if (!player || !field) return BadRequest("data is not a player or anydata not a sea");
  const auto& login = *player->netdatalogin;
  auto account = ByGametoken(login.netindex, login.gametoken);
  if (!account) return Forbidden();
  const auto id = ParseId(form.Text("game_id"));
  if (!id) return Code("1001");
  const std::string netindex = std::to_string(account->netindex);

  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    auto game = store.GameById(*id);
    if (!game) return Code("1001");
    if (game->phase == store::kClosed) return Code("1002");
    if (game->phase != store::kWaiting) return DataConnectReply("", "701", 0);
    auto state = ReadTable(*game);
    if (!state) return Response::Text("table damaged", 500);
    auto& seats = state->players->playerslist;
    for (std::size_t i = 0; i < seats.size(); ++i)
      if (seats[i]->netdatalogin->netindex == netindex)
        return DataConnectReply("", "700", static_cast<int>(i));

    // Friends-only tables seat only the creator's friends.
    const auto creator_id = ParseId(game->creator);
    const auto creator = creator_id ? store.AccountByNetindex(*creator_id) : std::nullopt;
    if (state->gameSettings->onlyfriends || (creator && creator->onlyfriends)) {
      const auto friends = creator ? IntList(creator->friends) : std::vector<int>{};
      if (std::find(friends.begin(), friends.end(), static_cast<int>(account->netindex)) ==
          friends.end())
        return DataConnectReply("", "701", 0);
    }
    const int seat = table::FirstFreeSeat(*state);
    if (seat < 0) return DataConnectReply("", "701", 0);

    store::Seat record;
    record.game_id = *id;
    record.seat = seat;
    record.netindex = netindex;
    record.gametoken = TokenDigest(login.gametoken);
    record.regtoken = account->regtoken;
    record.last_poll = Now();
    record.placeholder = Placeholder(*state, seat);

    // Of the post the seat takes the joiner's fleet alone; the rest is his account's.
    const auto own = table::OwnSea(*field, state->gameSettings->FieldSize());
    if (!own) return BadRequest("the fleet breaks the rules");
    seats[static_cast<std::size_t>(seat)] = table::SeatFor(
        seat, netindex, AccountName(store, *account, player->dataplayer->playername));
    FillFromAccount(*seats[static_cast<std::size_t>(seat)], *account, form);
    state->dataField[static_cast<std::size_t>(seat)] = nf::New<nf::DataField>(*own);
    if (const auto problem = nf::GameStateProblem(*state); !problem.empty())
      return BadRequest("the seat cannot be played: " + problem);

    if (!table::HasFreeSeat(*state)) {
      // Every seat is taken: the start countdown begins.
      state->gameTurn->gameturnindex = 1;
      game->phase = store::kRunning;
      game->turn_started = record.last_poll;
    }
    game->state = ToText(*state);
    if (store.SaveGame(*game, game->rev, {record}, {})) {
      platform::Log("table ", *id, " seat ", seat, " taken by ", netindex);
      return DataConnectReply("", "700", seat);
    }
  }
  return Response::Text("table busy, try again", 503);
}

// ---- polls ----

namespace {

// The table of a poll: the seat's cut view with this poll's turn clock and chat line.
template <class Text>
std::string PollBody(const Text& text, std::int64_t seconds, const store::ChatLine* line,
                     std::string_view netindex) {
  static const std::string kNoLine = ToText(nf::GameMessage{});
  std::string chat;
  if (line) {
    nf::GameMessage message;
    message.netindex = std::string(netindex);
    message.text = line->text;
    message.fromindex = line->fromindex;
    chat = ToText(message);
  }
  const std::string& shown = line ? chat : kNoLine;
  char clock[24];
  const int clock_size =
      std::snprintf(clock, sizeof clock, "%lld", static_cast<long long>(seconds));
  std::string body;
  body.reserve(text.head.size() + static_cast<std::size_t>(clock_size) + text.middle.size() +
               shown.size() + text.tail.size());
  body.append(text.head)
      .append(clock, static_cast<std::size_t>(clock_size))
      .append(text.middle)
      .append(shown)
      .append(text.tail);
  return body;
}

std::string SeatKey(std::int64_t id, int seat) {
  return std::to_string(id).append(1, ':').append(std::to_string(seat));
}

}  // namespace

Service::Impl::Written Service::Impl::WrittenOf(const std::string& seat_key) {
  std::lock_guard lock(polls_mutex);
  // Forgetting them costs at most a write more of a seat polled since.
  if (polls_written.size() > 65536 && !polls_written.count(seat_key)) polls_written.clear();
  auto& written = polls_written[seat_key];
  if (!written) written = std::make_shared<std::atomic<std::int64_t>>(0);
  return written;
}

bool Service::Impl::PollWriteDue(std::atomic<std::int64_t>& written, std::int64_t now) const {
  const std::int64_t every =
      std::min<std::int64_t>(kPollWriteMs, settings.leave_seconds * 1000LL / 3);
  std::int64_t last = written.load(std::memory_order_relaxed);
  while (now - last >= every)
    if (written.compare_exchange_weak(last, now, std::memory_order_relaxed)) return true;
  return false;
}

std::uint64_t Service::Impl::NextInstance() {
  static std::atomic<std::uint64_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

void Service::Impl::Remember(std::int64_t id, std::shared_ptr<PollRecord> record) {
  std::lock_guard lock(records_mutex);
  if (records.size() > 4096 && !records.count(id)) records.clear();
  auto& held = records[id];
  if (held && Current(id, *held) && !Current(id, *record)) return;  // a newer one is there
  // What another seat's poll read at the same moment holds for that seat still.
  if (held && held->mark == record->mark && held->outside == record->outside &&
      held->rev == record->rev && held->seats.size() == record->seats.size()) {
    for (std::size_t i = 0; i < record->seats.size(); ++i) {
      auto& seat = record->seats[i];
      const auto& before = held->seats[i];
      if (before.seat != seat.seat || before.netindex != seat.netindex) continue;
      if (!seat.text) seat.text = before.text;
      if (!seat.chat_known && before.chat_known) {
        seat.chat_known = true;
        seat.chat = before.chat;
      }
    }
  }
  held = std::move(record);
}

// What one thread keeps of the polls it answered, so that a poll takes no lock and shares no
// counter with the polls of other threads while its table stays as it is: the records, and the
// answer last made for each seat (its clock changes once a second).
struct Service::Impl::PollsOfThread {
  struct Answer {
    std::uint64_t record = 0;  // serial
    std::int64_t seconds = -1;
    std::shared_ptr<const std::string> body;
  };
  std::uint64_t owner = 0;
  std::unordered_map<std::int64_t, std::shared_ptr<const PollRecord>> records;
  std::unordered_map<std::uint64_t, Answer> answers;  // by table and seat
};

Service::Impl::PollsOfThread& Service::Impl::ThreadPolls(std::uint64_t owner) {
  thread_local PollsOfThread polls;
  // Bounded, as a thread may come to answer for many tables: an answer takes some kilobytes.
  if (polls.owner != owner || polls.records.size() > 4096 || polls.answers.size() > 2048) {
    polls.records.clear();
    polls.answers.clear();
    polls.owner = owner;
  }
  return polls;
}

const Service::Impl::PollRecord* Service::Impl::RecordOf(std::int64_t id) {
  PollsOfThread& local = ThreadPolls(instance);
  if (const auto it = local.records.find(id); it != local.records.end() && Current(id, *it->second))
    return it->second.get();
  std::shared_ptr<const PollRecord> found;
  {
    std::lock_guard lock(records_mutex);
    if (const auto it = records.find(id); it != records.end()) found = it->second;
  }
  if (!found || !Current(id, *found)) return nullptr;
  auto& slot = local.records[id];
  slot = std::move(found);
  return slot.get();
}

std::optional<Response> Service::Impl::PollFromMemory(const Request& request) {
  std::string folder, script;
  // Whatever would be refused is refused by the database threads, with their reasons.
  if (ScriptOf(request, folder, script) || script != "gametable.php") return std::nullopt;
  // A form that escapes nothing is read in place; one that does, decoded first.
  std::optional<Form> decoded;
  auto form = http::ReadUnescaped(request.body);
  if (!form) {
    decoded = http::ParseUrlEncoded(request.body);
    if (!decoded) return std::nullopt;
    form.emplace();
    for (const auto& [name, value] : decoded->fields) form->fields.emplace_back(name, value);
  }
  if (CheckForm(*form)) return std::nullopt;
  const auto id = ParseId(form->View("game_id"));
  if (!id) return std::nullopt;
  const PollRecord* record = RecordOf(*id);
  if (!record || record->phase == store::kClosed) return std::nullopt;
  const std::string_view netindex = form->View("netindex");
  const PollSeat* mine = nullptr;
  for (const auto& s : record->seats)
    if (s.netindex == netindex) mine = &s;
  // A seat proven by its own token only: a poll by the account's token reads the account.
  if (!mine || !mine->text || !mine->chat_known) return std::nullopt;
  if (!TokenMatches(form->View("regtoken"), mine->regtoken)) return std::nullopt;
  const std::int64_t now = Now();
  // A chat line that has left its window: the database says what shows now.
  if (mine->chat && mine->chat->at < now - settings.chat_seconds * 1000LL) return std::nullopt;

  // The leave rule: a seat newly silent is dealt with by the poll that reads and writes.
  const std::int64_t leave_ms = settings.leave_seconds * 1000LL;
  const std::int64_t creator_ms = settings.creator_seconds * 1000LL;
  std::uint64_t overdue = 0;
  for (const auto& s : record->seats) {
    if (&s == mine) continue;  // the poller has just polled
    const std::int64_t last = std::max(s.last_poll, s.written->load(std::memory_order_relaxed));
    bool late = false;
    if (record->phase == store::kWaiting)
      late = now - last > (s.netindex == record->creator ? creator_ms : leave_ms);
    if (record->phase == store::kRunning) late = now - last > leave_ms;
    if (late && s.seat >= 0 && s.seat < 64) overdue |= std::uint64_t{1} << s.seat;
  }
  if (overdue & ~record->overdue_seen) return std::nullopt;

  // The seat's last poll, when due, is written beside the answer rather than before it.
  if (PollWriteDue(*mine->written, now)) {
    const int seat = mine->seat;
    const bool queued = database.TrySubmit([this, id = *id, seat, now] {
      try {
        store.TouchSeat(id, seat, now);
      } catch (const std::exception& e) {
        platform::Log("table ", id, ": the last poll of seat ", seat, " not kept: ", e.what());
      }
    });
    if (!queued) return std::nullopt;  // the database threads are full: they answer 503 too
  }

  const std::int64_t seconds = std::max<std::int64_t>(0, (now - record->turn_started) / 1000);
  polls_from_memory.Add();
  return Response::Json(
      PollBody(*mine->text, seconds, mine->chat ? &*mine->chat : nullptr, netindex));
}

Response Service::Impl::GameTable(const Form& form) {
  const auto id = ParseId(form.Text("game_id"));
  if (!id) return Code("1001");
  const std::string netindex = form.Text("netindex");
  const std::string regtoken = form.Text("regtoken");

  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    // This process's count of the table's writes, taken before the read: a record of what is
    // read holds only until the next write.
    const auto mark = writes.Of(*id);
    const std::uint64_t outside = Outside();
    // The table, its seats and the poller's chat line in one statement; the table's text only
    // when this process does not hold its revision parsed.
    const std::int64_t now = Now();
    const auto held = parsed.Find(*id);
    auto read = store.GameWithSeats(*id, held ? held->rev : -1, netindex,
                                    now - settings.chat_seconds * 1000LL);
    if (!read) return Code("1001");
    store::Game* game = &read->game;
    if (game->phase == store::kClosed) return Code("1002");
    auto& seats = read->seats;
    store::Seat* mine = nullptr;
    for (auto& s : seats)
      if (s.netindex == netindex) mine = &s;
    // A table is answered only to its seated players, proven by the seat's own token or their
    // account's.
    if (!mine) return Forbidden();
    if (attempt == 0 && !TokenMatches(regtoken, mine->regtoken) && !ByRegtoken(netindex, regtoken))
      return Forbidden();
    // The poller's seat of this table: the key of its last poll written and of its cut.
    const std::string seat_key = SeatKey(*id, mine->seat);
    const std::int64_t mine_read = mine->last_poll;
    if (PollWriteDue(*WrittenOf(seat_key), now)) store.TouchSeat(*id, mine->seat, now);
    mine->last_poll = std::max(mine->last_poll, now);

    // The cached cut of this revision as this seat sees it.
    std::shared_ptr<const TableText> text;
    {
      std::lock_guard lock(tables_mutex);
      auto it = tables.find(seat_key);
      if (it != tables.end() && it->second->rev == game->rev) text = it->second;
    }
    if (!text) {
      const auto stored = Parsed(*read, held);
      if (!stored) return Response::Text("table damaged", 500);
      auto cut = table::CutSeatView(*stored, mine->seat);
      if (!cut) return Response::Text("table damaged", 500);
      auto held_cut = std::make_shared<TableText>();
      static_cast<table::SeatViewCut&>(*held_cut) = std::move(*cut);
      held_cut->rev = game->rev;
      text = std::move(held_cut);
      std::lock_guard lock(tables_mutex);
      if (tables.size() > 4096) tables.clear();
      tables[seat_key] = text;
    }

    // Seats whose players went silent: gone while the match runs, freed while it waits; a
    // waiting table whose creator went silent closes.
    const std::int64_t leave_ms = settings.leave_seconds * 1000LL;
    const std::int64_t creator_ms = settings.creator_seconds * 1000LL;
    std::uint64_t overdue = 0;
    for (const auto& s : seats) {
      bool late = false;
      if (game->phase == store::kWaiting)
        late = now - s.last_poll > (s.netindex == game->creator ? creator_ms : leave_ms);
      if (game->phase == store::kRunning) late = now - s.last_poll > leave_ms;
      if (late && s.seat >= 0 && s.seat < 64) overdue |= std::uint64_t{1} << s.seat;
    }
    std::uint64_t overdue_seen_now = 0;
    if (overdue) {
      std::lock_guard lock(tables_mutex);
      const auto it = overdue_seen.find(*id);
      if (it != overdue_seen.end() && it->second.rev == game->rev &&
          (overdue & ~it->second.seats) == 0) {
        overdue_seen_now = it->second.seats;
        overdue = 0;
      }
    }
    if (overdue) {
      const auto stored = Parsed(*read, held);
      if (!stored) return Response::Text("table damaged", 500);
      nf::GameState state = platform::json::DeepCopy(*stored);
      bool changed = false;
      std::vector<int> drop;
      for (const auto& s : seats) {
        auto& player = *state.players->playerslist[static_cast<std::size_t>(s.seat)];
        if (game->phase == store::kWaiting) {
          if (s.netindex == game->creator && now - s.last_poll > creator_ms) {
            game->phase = store::kClosed;
            changed = true;
          } else if (s.netindex != game->creator && now - s.last_poll > leave_ms &&
                     RestoreSeat(state, s.seat, s.placeholder)) {
            drop.push_back(s.seat);
            changed = true;
          }
        } else if (game->phase == store::kRunning && now - s.last_poll > leave_ms &&
                   player.netdatalogin->status == nf::PlayerNetStatus::ingame &&
                   state.gameTurn->gameFinishStatus.finishgame == 0) {
          player.netdatalogin->status = nf::PlayerNetStatus::leftgame;
          platform::Log("table ", *id, ": seat ", s.seat, " has gone");
          changed = true;
        }
      }
      if (changed && game->phase == store::kRunning &&
          state.gameTurn->gameFinishStatus.finishgame == 0) {
        // A match left by all but one player is over at once, by the game's own end test: the
        // one still there wins as if the others had left, instead of waiting for a turn.
        int present = 0;
        for (const auto& player : state.players->playerslist)
          present += player->netdatalogin->status == nf::PlayerNetStatus::ingame;
        if (present <= 1) {
          nf::TestEndOfMatch(state);
          if (state.gameTurn->gameFinishStatus.finishgame != 0) {
            game->phase = store::kFinished;
            platform::Log("table ", *id, ": over, left by all but one player");
          }
        }
      }
      if (changed) {
        game->state = ToText(state);
        store.SaveGame(*game, game->rev, {}, drop);
        continue;  // read what is stored now, whoever wrote it
      }
      std::lock_guard lock(tables_mutex);
      if (overdue_seen.size() > 4096) overdue_seen.clear();
      overdue_seen[*id] = {game->rev, overdue};
      overdue_seen_now = overdue;
    }

    const std::int64_t seconds = std::max<std::int64_t>(0, (now - game->turn_started) / 1000);
    const store::ChatLine* line = read->chat ? &*read->chat : nullptr;
    std::string body = PollBody(*text, seconds, line, netindex);

    if (sole_writer) {
      // What was read, kept for the polls that follow until this process writes the table.
      auto record = std::make_shared<PollRecord>();
      static std::atomic<std::uint64_t> serials{1};
      record->serial = serials.fetch_add(1, std::memory_order_relaxed);
      record->mark = mark;
      record->outside = outside;
      record->rev = game->rev;
      record->phase = game->phase;
      record->turn_started = game->turn_started;
      record->creator = game->creator;
      record->overdue_seen = overdue_seen_now;
      for (const auto& s : seats) {
        PollSeat seat;
        seat.seat = s.seat;
        seat.netindex = s.netindex;
        seat.regtoken = s.regtoken;
        seat.last_poll = &s == mine ? mine_read : s.last_poll;
        const std::string key = SeatKey(*id, s.seat);
        seat.written = WrittenOf(key);
        if (&s == mine) {
          seat.text = text;
          seat.chat_known = true;
          seat.chat = read->chat;
        } else {
          std::lock_guard lock(tables_mutex);
          const auto it = tables.find(key);
          if (it != tables.end() && it->second->rev == game->rev) seat.text = it->second;
        }
        record->seats.push_back(std::move(seat));
      }
      Remember(*id, std::move(record));
    }
    return Response::Json(std::move(body));
  }
  return Response::Text("table busy, try again", 503);
}

// ---- turns ----

// A turn on its way: what was posted, and where its answer goes. Its answer is given exactly
// once, also when the server stops meanwhile.
struct Service::Impl::TurnCall {
  TurnCall(Impl& service, std::string text, nf::GameState p, nf::NetDataLogin s, std::int64_t table,
           std::string d, http::Reply r)
      : impl(service),
        data(std::move(text)),
        posted(std::move(p)),
        sender(std::move(s)),
        id(table),
        digest(std::move(d)),
        reply(std::move(r)) {
    std::lock_guard lock(impl.turns_mutex);
    ++impl.turns_open;
  }
  ~TurnCall() {
    // Never left unanswered, whatever dropped the call.
    Answer(Response::Text("busy, try again", 503));
    {
      std::lock_guard lock(impl.turns_mutex);
      --impl.turns_open;
    }
    impl.turns_done.notify_all();
  }
  void Answer(Response response) {
    if (!reply) return;
    auto r = std::move(reply);
    reply = nullptr;
    r(std::move(response));
  }

  Impl& impl;
  // The posted table, parsed for one try at a time: it is let go of on the thread that parsed
  // it, once refereed, and parsed again from its text only when the turn is tried again.
  const std::string data;
  std::optional<nf::GameState> posted;
  const nf::NetDataLogin sender;
  const std::int64_t id;
  const std::string digest;
  http::Reply reply;
  int attempt = 0;
};

std::optional<Response> Service::Impl::GameTurn(const Form& form, const std::string& digest,
                                                http::Reply& reply) {
  std::string data = form.Text("data");
  auto posted = FromText<nf::GameState>(data);
  auto sender = FromText<nf::NetDataLogin>(form.Text("turnnetdatalogin"));
  const auto refuse = [&](Response response) {
    return store.FirstSeen(digest, Now()) ? std::move(response) : Replayed();
  };
  if (!posted || !sender)
    return refuse(BadRequest("data is not a match or turnnetdatalogin not a login"));
  const auto id = ParseId(posted->gameTurn->netindex);
  if (!id) return refuse(Code("1001"));
  auto call = std::make_shared<TurnCall>(*this, std::move(data), std::move(*posted),
                                         std::move(*sender), *id, digest, std::move(reply));
  TurnAttempt(call);
  return std::nullopt;
}

void Service::Impl::TurnAttempt(const std::shared_ptr<TurnCall>& call) {
  std::optional<Response> now;
  try {
    now = TryTurn(call);
  } catch (const store::ReplayedRequest&) {
    now = Replayed();
  } catch (const store::StoreError& e) {
    platform::Log("store: ", e.what());
    metrics.DatabaseError();
    now = Response::Text("storage unavailable", 503);
  } catch (const std::exception& e) {
    platform::Log("request failed: gameturn.php: ", e.what());
    now = Response::Text("server error", 500);
  }
  if (now) call->Answer(std::move(*now));
}

// An accepted turn counts its digest with its write; every other answer counts it here, as every
// other state-changing request does before it is served.
std::optional<Response> Service::Impl::TryTurn(const std::shared_ptr<TurnCall>& call) {
  const auto refuse = [&](Response response) {
    return store.FirstSeen(call->digest, Now()) ? std::move(response) : Replayed();
  };
  if (call->attempt >= kAttempts) return refuse(Response::Text("table busy, try again", 503));
  const std::int64_t id = call->id;
  // This process's count of the table's writes, taken before the read.
  const auto mark = writes.Of(id);
  const std::uint64_t outside = Outside();
  // The table's text is read and parsed only when this process does not hold its revision.
  // Its head and seats are not read either while the last turn of this process left them and
  // this process wrote the table no more since. On a database other processes write too, that
  // is a guess the write checks: a write elsewhere since moved the table's revision, and then
  // the turn is tried again from what is stored.
  const auto held = parsed.Find(id);
  std::optional<store::TableRead> read;
  bool guessed = false;  // the head held, on a database other processes write too
  if (held) {
    std::shared_ptr<const TurnHead> head;
    {
      std::lock_guard lock(heads_mutex);
      if (const auto it = heads.find(id); it != heads.end()) head = it->second;
    }
    if (head && head->mark == mark && head->outside == outside &&
        head->read.game.rev == held->rev) {
      read = head->read;
      guessed = !sole_writer;
    }
  }
  if (!read) read = store.GameWithSeats(id, held ? held->rev : -1);
  if (!read) return refuse(Code("1001"));
  auto& game = read->game;
  if (game.phase == store::kClosed) return refuse(Code("1002"));
  int sender_seat = -1;
  store::Store::SeatHeld sender;
  for (const auto& s : read->seats)
    if (s.netindex == call->sender.netindex && TokenMatches(call->sender.gametoken, s.gametoken)) {
      sender_seat = s.seat;
      sender = {s.seat, s.gametoken};
    }
  const auto table = Parsed(*read, held);
  if (!table) return refuse(Response::Text("table damaged", 500));
  const std::int64_t now = Now();
  if (!call->posted) call->posted = FromText<nf::GameState>(call->data);
  if (!call->posted) return refuse(BadRequest("data is not a match"));
  auto outcome = table::RefereeTurn(*table, *call->posted, sender_seat, now - game.turn_started,
                                    nf::DateStamp());
  call->posted.reset();
  if (outcome.verdict != table::TurnVerdict::kAccepted && guessed) {
    // Refereed on a table another process may have moved on since: refused only on the table as
    // it is stored now.
    {
      std::lock_guard lock(heads_mutex);
      heads.erase(id);
    }
    return TryTurn(call);
  }
  if (outcome.verdict != table::TurnVerdict::kAccepted) {
    // A replay of a turn already taken lands here too: the table has moved on.
    auto answer = refuse(Code("1003"));
    if (answer.status == 200)
      platform::Log("table ", id, ": turn refused, ", table::VerdictName(outcome.verdict),
                    outcome.verdict == table::TurnVerdict::kRefusedShot
                        ? std::string(": ") + nf::ShotRefusalName(outcome.refusal)
                        : std::string());
    return answer;
  }
  if (table->gameTurn->gameturnindex == 1) {
    // The countdown's end: the server draws who opens fire among the seats still in the match;
    // whatever a device posted for the first player counts for nothing.
    std::vector<int> present;
    for (const auto& p : outcome.next.players->playerslist)
      if (p->netdatalogin->status == nf::PlayerNetStatus::ingame)
        present.push_back(p->dataplayer->playerindex);
    if (!present.empty())
      outcome.next.gameTurn->playerturnindex =
          present[static_cast<std::size_t>(RandomBelow(static_cast<int>(present.size())))];
  }
  auto next = std::make_shared<const nf::GameState>(std::move(outcome.next));
  game.state = ToText(*next);
  game.turn_started = now;
  if (next->gameTurn->gameFinishStatus.finishgame != 0) game.phase = store::kFinished;
  // The answer is made now, on this thread: it carries the table as the sender now sees it, his
  // shot resolved, and is sent once the write is kept.
  std::string reply = "{\"error\":\"\",\"dataconnect\":";
  platform::json::AppendString(reply, std::to_string(id));
  reply += ",\"index\":";
  platform::json::Append(reply, next->gameTurn->gameturnindex);
  reply += ",\"table\":";
  table::AppendSeatView(reply, *next, sender_seat);
  reply += '}';
  const std::int64_t rev = game.rev;
  // What this turn leaves of the table's head, for the next turn, once the write is kept.
  auto after = std::make_shared<TurnHead>();
  after->outside = outside;
  after->read.seats = read->seats;
  {
    std::string state = std::move(game.state);  // not copied: the cache holds it parsed
    after->read.game = game;
    game.state = std::move(state);
  }
  after->read.game.rev = rev + 1;
  store.SaveGameOnceThen(std::move(game), rev, call->digest, now, std::move(sender),
                         [this, call, next, rev, mark, after = std::move(after),
                          reply = std::move(reply)](bool saved, std::exception_ptr error) mutable {
                           if (error) {
                             try {
                               std::rethrow_exception(error);
                             } catch (const store::ReplayedRequest&) {
                               call->Answer(Replayed());
                             } catch (const store::StoreError& e) {
                               platform::Log("store: ", e.what());
                               metrics.DatabaseError();
                               call->Answer(Response::Text("storage unavailable", 503));
                             } catch (const std::exception& e) {
                               platform::Log("request failed: gameturn.php: ", e.what());
                               call->Answer(Response::Text("server error", 500));
                             }
                             return;
                           }
                           if (saved) {
                             // Kept only while this write alone moved the count since the read.
                             if (after) {
                               after->mark = writes.Of(call->id);
                               auto expected = mark;
                               ++expected.table;
                               if (after->mark == expected && Outside() == after->outside) {
                                 std::lock_guard lock(heads_mutex);
                                 if (heads.size() > 4096) heads.clear();
                                 heads[call->id] = std::move(after);
                               } else {
                                 std::lock_guard lock(heads_mutex);
                                 heads.erase(call->id);
                               }
                             }
                             // Answered first: keeping the new table lets go of the one it follows.
                             call->Answer(Response::Json(std::move(reply)));
                             parsed.Put(call->id, rev + 1, std::move(next));
                             return;
                           }
                           // Another write came first: the turn is refereed again against what is
                           // stored now, read afresh.
                           {
                             std::lock_guard lock(heads_mutex);
                             heads.erase(call->id);
                           }
                           ++call->attempt;
                           if (!database.TrySubmit([this, call] { TurnAttempt(call); }))
                             call->Answer(Response::Text("busy, try again", 503));
                         });
  return std::nullopt;
}

// ---- chat and leaving ----

Response Service::Impl::GameMessage(const Form& form) {
  const auto id = ParseId(form.Text("game_id"));
  if (!id) return Code("1001");
  // The table's head and seats in one statement. A chat line needs none of the table's state,
  // which is left out while this process holds the table's revision.
  const auto held = parsed.Find(*id);
  const auto read = store.GameWithSeats(*id, held ? held->rev : -1);
  if (!read) return Code("1001");
  if (read->game.phase == store::kClosed) return Code("1002");
  const auto& seats = read->seats;
  const std::string from = form.Text("fromindex");
  const auto* sender = SeatOf(seats, from);
  const std::string token = form.Text("gametoken");
  if (!sender || !(TokenMatches(token, sender->gametoken) || ByGametoken(from, token).has_value()))
    return Forbidden();
  const std::string to = form.Text("tonetindex");
  const std::string text = form.Text("message");
  if (text.empty() || text.size() > kMaxChat) return BadRequest("a chat line of 1 to 500 bytes");
  if (!SeatOf(seats, to) || to == from) return DataConnectReply("", "no", 0);
  store.AddChat(*id, store::ChatLine{to, from, text, Now()});
  return DataConnectReply("", "ok", 0);
}

Response Service::Impl::GameClose(const Form& form) {
  const auto id = ParseId(form.Text("game_id"));
  if (!id) return Code("1001");
  const std::string netindex = form.Text("netindex");
  const std::string token = form.Text("gametoken");
  const auto seats = store.SeatsOf(*id);
  const auto* seat = SeatOf(seats, netindex);
  if (!(seat && TokenMatches(token, seat->gametoken)) && !ByGametoken(netindex, token))
    return Forbidden();
  LeaveGame(*id, netindex);
  return DataConnectReply("", "ok", 0);
}

void Service::Impl::LeaveGame(std::int64_t game_id, const std::string& netindex) {
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    auto game = store.GameById(game_id);
    if (!game || game->phase == store::kClosed || game->phase == store::kFinished) return;
    const auto seats = store.SeatsOf(game_id);
    const auto* seat = SeatOf(seats, netindex);
    if (!seat) return;
    auto state = ReadTable(*game);
    if (!state) return;
    std::vector<int> drop;
    if (game->phase == store::kWaiting) {
      if (netindex == game->creator) {
        game->phase = store::kClosed;
      } else if (RestoreSeat(*state, seat->seat, seat->placeholder)) {
        drop.push_back(seat->seat);
      }
    } else {
      auto& login =
          *state->players->playerslist[static_cast<std::size_t>(seat->seat)]->netdatalogin;
      if (login.status == nf::PlayerNetStatus::leftgame) return;
      login.status = nf::PlayerNetStatus::leftgame;
    }
    game->state = ToText(*state);
    if (store.SaveGame(*game, game->rev, {}, drop)) {
      platform::Log("table ", game_id, ": ", netindex, " left");
      return;
    }
  }
}

}  // namespace nfserver
