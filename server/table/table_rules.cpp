// SPDX-License-Identifier: GPL-3.0-or-later
#include "server/table/table_rules.h"

#include <tuple>
#include <type_traits>

#include "core/enums.h"
#include "platform/json_form.h"
#include "rules/ships_controller.h"
#include "rules/strike_rules.h"

namespace nfserver::table {

// Creates the login record when it is missing, so afterwards the functions here that follow
// netdatalogin without a check can read this player.
void HideTokens(nf::Player& player) {
  if (!player.netdatalogin) player.netdatalogin = nf::New<nf::NetDataLogin>();
  player.netdatalogin->gametoken.clear();
  player.netdatalogin->regtoken.clear();
}

void HideTokens(nf::GameState& state) {
  // A state without a player list has no token to blank. Empty entries of the list are skipped as
  // well.
  if (!state.players) return;
  for (auto& p : state.players->playerslist)
    if (p) HideTokens(*p);
}

// Needs a player list whose entries all have their login record. It gives the player's stored
// playerindex, not his place in the list; TurnSender mixes the two, so they must agree, as they do
// in a seat made by SeatFor or FreeSeat.
int NextPlayerForRobot(const nf::GameState& state) {
  const auto& seats = state.players->playerslist;
  for (std::size_t i = 0; i < seats.size(); ++i)
    if (seats[i]->netdatalogin->status == nf::PlayerNetStatus::ingame)
      return seats[i]->dataplayer->playerindex;
  return -1;
}

int TurnSender(const nf::GameState& table) {
  const auto& seats = table.players->playerslist;
  const int on_turn = table.gameTurn->playerturnindex;
  // A turn index outside the list belongs to nobody, so nobody may send.
  if (on_turn < 0 || on_turn >= static_cast<int>(seats.size())) return -1;
  const auto& player = *seats[static_cast<std::size_t>(on_turn)];
  const bool robot = player.dataplayer->playertype == nf::PlayerType::CPU;
  const bool gone = player.netdatalogin->status == nf::PlayerNetStatus::leftgame;
  // With seat 0 gone, seat 1 a robot on turn and seat 2 connected, the answer is 2. It is -1 when
  // nobody is connected.
  if (robot || gone) return NextPlayerForRobot(table);
  return on_turn;
}

const char* VerdictName(TurnVerdict verdict) {
  switch (verdict) {
    case TurnVerdict::kAccepted:
      return "accepted";
    case TurnVerdict::kNotEntitled:
      return "sender not entitled";
    case TurnVerdict::kMovedOn:
      return "table moved on";
    case TurnVerdict::kNotRunning:
      return "match not running";
    case TurnVerdict::kBadHistory:
      return "history not one entry longer";
    case TurnVerdict::kTooEarly:
      return "a pass before the time is up";
    case TurnVerdict::kLeaverShot:
      return "a shot for a player who has gone";
    case TurnVerdict::kRefusedShot:
      return "the shot breaks the rules";
  }
  // Reached only by a value outside the enum. Without a default case, compilers can warn when a
  // new verdict has no text here.
  return "?";
}

TurnVerdict CheckTurn(const nf::GameState& table, const nf::GameState& posted, int sender_seat) {
  const auto& turn = *table.gameTurn;
  // Comes first, so a table that has not started or has ended answers kNotRunning whoever sends.
  if (turn.gameturnindex < 1 || turn.gameFinishStatus.finishgame != 0)
    return TurnVerdict::kNotRunning;
  // The test for a negative seat is needed because TurnSender also gives -1 for nobody: without it
  // an unknown sender would match a table on which no one may send.
  if (sender_seat < 0 || sender_seat != TurnSender(table)) return TurnVerdict::kNotEntitled;
  if (!posted.gameTurn || posted.gameTurn->gameturnindex != turn.gameturnindex)
    return TurnVerdict::kMovedOn;
  // At counter 1 a table with no history takes a post with none; at counter 2 the same table needs
  // a post with exactly one entry. RefereeTurn relies on this when it reads the posted entry just
  // past the table's own history.
  const std::size_t growth = turn.gameturnindex == 1 ? 0 : 1;
  if (posted.historylist.size() != table.historylist.size() + growth)
    return TurnVerdict::kBadHistory;
  return TurnVerdict::kAccepted;
}

bool PassAllowed(const nf::GameState& table, int sender_seat, std::int64_t elapsed_ms) {
  const int on_turn = table.gameTurn->playerturnindex;
  // A robot's or a leaver's turn is passed at once by the device that plays for them.
  if (sender_seat != on_turn) return sender_seat == TurnSender(table);
  const int limit = table.gameSettings->CountTimer();
  // With a limit of 30 a pass counts from 29000 ms on. A limit of 1 lets it through at once, and 0
  // or less never does.
  return limit > 0 && elapsed_ms >= (limit - 1) * 1000LL;
}

nf::GameState NextTable(const nf::GameState& table) {
  // The copy must be deep: a plain copy would share the turn and the players, and the writes below
  // would then change the table the caller still holds.
  nf::GameState next = platform::json::DeepCopy(table);
  HideTokens(next);
  next.gameTurn->gameturnindex = table.gameTurn->gameturnindex + 1;
  next.gameTurn->timestreamsecond = 0;
  next.gameTurn->gameMessage = nf::GameMessage{};
  return next;
}

TurnOutcome RefereeTurn(const nf::GameState& table, const nf::GameState& posted, int sender_seat,
                        std::int64_t elapsed_ms, const std::string& clock) {
  TurnOutcome out;
  out.verdict = CheckTurn(table, posted, sender_seat);
  if (out.verdict != TurnVerdict::kAccepted) return out;
  // Filled before the entry is judged, because ResolveShot plays the shot on it. A refused outcome
  // can therefore carry a table too, so look at the verdict before using next.
  out.next = NextTable(table);
  if (table.gameTurn->gameturnindex == 1) return out;  // the countdown's end: play begins

  // Of the post, only the new entry's sea, kind and cells; the shooter is the player on turn.
  const nf::GameHistory& posted_entry = posted.historylist[table.historylist.size()];
  // Starts from defaults, so whatever else the post put into its entry never reaches the table.
  nf::GameHistory entry;
  entry.playerindex = posted_entry.playerindex;
  entry.fieldindex = posted_entry.fieldindex;
  entry.enver = posted_entry.enver;
  entry.cellslist = posted_entry.cellslist;
  const int on_turn = table.gameTurn->playerturnindex;
  // An entry without cells is a pass. It is held to the clock here and then goes through
  // ResolveShot like a shot.
  if (entry.cellslist.empty()) {
    if (!PassAllowed(table, sender_seat, elapsed_ms)) {
      out.verdict = TurnVerdict::kTooEarly;
      return out;
    }
  } else if (on_turn >= 0 &&
             table.players->playerslist[static_cast<std::size_t>(on_turn)]->netdatalogin->status ==
                 nf::PlayerNetStatus::leftgame) {
    out.verdict = TurnVerdict::kLeaverShot;
    return out;
  }
  out.report = nf::ResolveShot(out.next, entry, clock);
  if (!out.report.fired) {
    out.verdict = TurnVerdict::kRefusedShot;
    out.refusal = out.report.refusal;
  }
  return out;
}

nf::Ref<nf::Player> SeatFor(int seat, const std::string& netindex, const std::string& name) {
  auto player = nf::New<nf::Player>();
  player->dataplayer->playerindex = seat;
  player->dataplayer->playertype = nf::PlayerType::Online;
  player->dataplayer->playername = name;
  player->datagamescore->resultat = nf::ScoreResultat::ingame;
  player->datagamescore->bonuscoins = kBonusCoinsPerSeat;
  // Replacing kFreeSeat here is what makes the seat taken for FirstFreeSeat.
  player->netdatalogin->netindex = netindex;
  player->netdatalogin->status = nf::PlayerNetStatus::ingame;
  return player;
}

nf::Ref<nf::Player> FreeSeat(int seat) {
  auto player = nf::New<nf::Player>();
  player->dataplayer->playerindex = seat;
  player->dataplayer->playertype = nf::PlayerType::Online;
  // Only a name to show; a free seat is recognised by its netindex.
  player->dataplayer->playername = "...";
  player->netdatalogin->netindex = kFreeSeat;
  return player;
}

std::optional<nf::DataField> OwnSea(const nf::DataField& posted, int size) {
  if (!nf::ShipsController::IsFleetLegal(posted.shipslist, size)) return std::nullopt;
  nf::DataField sea;
  // Only the ships are taken over from the post. The use counters start anew, one for each of the
  // strikecount kinds.
  sea.shipslist = posted.shipslist;
  sea.maxStrike.assign(nf::StrikeSelect::strikecount, nf::MaxStrike{});
  return sea;
}

nf::GameState SeatView(const nf::GameState& table, int seat) {
  nf::GameState view = platform::json::DeepCopy(table);
  // Once the match has ended every fleet is shown, as the end of a match reveals them.
  if (view.gameTurn->gameFinishStatus.finishgame != 0) return view;
  for (std::size_t i = 0; i < view.dataField.size(); ++i) {
    // The place in dataField is the seat number, so a seat of -1 matches none and sees no ship
    // afloat. Empty seas stay in place to keep the numbering.
    if (static_cast<int>(i) == seat || !view.dataField[i]) continue;
    auto& ships = view.dataField[i]->shipslist;
    std::erase_if(ships, [](const nf::Ship& ship) { return ship.life > 0; });
  }
  return view;
}

// Must give the same text as writing out SeatView, so a change to what a seat may see belongs in
// both.
void AppendSeatView(std::string& out, const nf::GameState& table, int seat) {
  const bool ended = table.gameTurn->gameFinishStatus.finishgame != 0;
  const auto seas = [&](const std::vector<nf::Ref<nf::DataField>>& fields) {
    out.push_back('[');
    for (std::size_t i = 0; i < fields.size(); ++i) {
      if (i > 0) out.push_back(',');
      if (ended || static_cast<int>(i) == seat || !fields[i]) {
        platform::json::Append(out, fields[i]);
        continue;
      }
      // A copy of this one sea, so that erasing ships leaves the shared table whole.
      nf::DataField shown = *fields[i];
      std::erase_if(shown.shipslist, [](const nf::Ship& ship) { return ship.life > 0; });
      platform::json::Append(out, shown);
    }
    out.push_back(']');
  };
  // The table's own fields in their order, as the record writer writes them.
  const auto& names = nf::GameState::nf_field_names();
  // Counts along with the fold, which runs from left to right, so the names must stand in the same
  // order as the fields of nf_tie.
  std::size_t at = 0;
  out.push_back('{');
  std::apply(
      [&](const auto&... field) {
        (
            [&](const auto& f) {
              if (at > 0) out.push_back(',');
              platform::json::AppendString(out, names[at++]);
              out.push_back(':');
              // The seas are picked out by their type, not by name; every other field is written
              // as it is.
              if constexpr (std::is_same_v<std::decay_t<decltype(f)>,
                                           std::vector<nf::Ref<nf::DataField>>>) {
                seas(f);
              } else {
                platform::json::Append(out, f);
              }
            }(field),
            ...);
      },
      table.nf_tie());
  out.push_back('}');
}

std::optional<SeatViewCut> CutSeatView(const nf::GameState& table, int seat) {
  // Stand-ins for the clock and the chat line, written where they stand and cut out again. The
  // table is shared, not copied: only its turn is a copy of its own.
  constexpr int kClockMark = -918273645;
  nf::GameMessage chat_mark;
  chat_mark.text = "\x01nf-chat\x01";
  nf::GameState marked = table;
  // The copy above still shares its turn with the table, so the marks need a turn of their own.
  marked.gameTurn = nf::New<nf::GameTurn>(*table.gameTurn);
  marked.gameTurn->timestreamsecond = kClockMark;
  marked.gameTurn->gameMessage = chat_mark;
  std::string all;
  AppendSeatView(all, marked, seat);
  // A key in quotes cannot be found inside a string, where every quote is escaped.
  const std::string clock = "\"timestreamsecond\":" + std::to_string(kClockMark);
  const std::string chat = "\"gameMessage\":" + platform::json::ToText(chat_mark);
  const auto c = all.find(clock);
  const auto m = all.find(chat);
  // The three parts only fit together when the clock stands before the chat line.
  if (c == std::string::npos || m == std::string::npos || m < c) return std::nullopt;
  // The key and its colon stay in the head and only the number is cut: if the match starts at 100,
  // the head ends at 119 and the middle begins at 129, past the ten characters of the mark.
  const std::size_t clock_at = c + clock.size() - std::to_string(kClockMark).size();
  const std::size_t chat_at = m + chat.size() - platform::json::ToText(chat_mark).size();
  SeatViewCut cut;
  cut.head = all.substr(0, clock_at);
  cut.middle = all.substr(c + clock.size(), chat_at - (c + clock.size()));
  cut.tail = all.substr(m + chat.size());
  return cut;
}

// Gives the place in the list, and needs every entry to have its login record.
int FirstFreeSeat(const nf::GameState& state) {
  const auto& seats = state.players->playerslist;
  for (std::size_t i = 0; i < seats.size(); ++i)
    if (seats[i]->netdatalogin->netindex == kFreeSeat) return static_cast<int>(i);
  return -1;
}

bool HasFreeSeat(const nf::GameState& state) {
  return FirstFreeSeat(state) >= 0;
}

}  // namespace nfserver::table
