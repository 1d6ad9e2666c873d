// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/finished_matches.h"

#include <algorithm>
#include <set>

#include "platform/json_form.h"
#include "platform/log.h"
#include "platform/stored_record.h"

namespace nf {

// Stores ended matches in numbered slots and reads them back sorted by match number, because a
// slot's position says nothing about age. Reading and writing pass the same check, Problem. Keep
// builds on ReadSlots: its front entry gives the next number, its back entry the slot to overwrite
// when all are taken.
std::string FinishedMatches::Key(int slot) {
  return "finishedmatch_" + std::to_string(slot);
}

std::string FinishedMatches::Problem(const FinishedMatch& match) {
  if (match.number < 0 || match.number > kNumberLimit) return "no number in range";
  if (!match.gamestate) return "no match";
  const GameState& state = *match.gamestate;
  // Goes first: it proves the records dereferenced below are present.
  if (auto problem = GameStateProblem(state); !problem.empty()) return problem;
  if (state.gameTurn->gameFinishStatus.finishgame == 0) return "the match had not ended";
  if (state.historylist.size() > kHistoryLimit) return "a history longer than any match";
  const int seats = static_cast<int>(state.players->playerslist.size());
  // With two seats, -1, 0 and 1 pass and 2 is refused.
  if (match.localseat < -1 || match.localseat >= seats) return "the device's seat is no seat";
  return "";
}

namespace {

struct Slot {
  int slot = 0;
  FinishedMatch match;
};

// Every readable kept match with its slot, newest first.
std::vector<Slot> ReadSlots() {
  std::vector<Slot> out;
  std::set<int> numbers;
  for (int slot = 0; slot < FinishedMatches::kept; ++slot) {
    const std::string key = FinishedMatches::Key(slot);
    if (!platform::Services::Store().HasKey(key)) continue;
    auto match = platform::LoadRecord<FinishedMatch>(key);
    const std::string problem = match ? FinishedMatches::Problem(*match) : "unreadable";
    if (!problem.empty()) {
      platform::Log("kept match skipped: ", key, ": ", problem);
      continue;
    }
    // One number once: a copied entry would show one match twice.
    if (!numbers.insert(match->number).second) continue;
    out.push_back({slot, std::move(*match)});
  }
  // Keep depends on this order for both the next number and the oldest slot.
  std::sort(out.begin(), out.end(),
            [](const Slot& a, const Slot& b) { return a.match.number > b.match.number; });
  return out;
}

}  // namespace

std::vector<FinishedMatch> FinishedMatches::List() {
  std::vector<FinishedMatch> out;
  for (auto& s : ReadSlots()) out.push_back(std::move(s.match));
  return out;
}

bool FinishedMatches::Keep(const GameState& state, int localseat, const std::string& date) {
  FinishedMatch match;
  match.date = date;
  match.localseat = localseat;
  // The copy has to be deep: the players are held by reference, so clearing tokens through a
  // shared one would empty those of the caller's match.
  match.gamestate = New<GameState>(platform::json::DeepCopy(state));
  // Account tokens prove a player to the server; a replay has no use for them.
  for (auto& player : match.gamestate->players->playerslist) {
    player->netdatalogin->gametoken.clear();
    player->netdatalogin->regtoken.clear();
  }
  const auto slots = ReadSlots();
  // Problem has capped the stored number at kNumberLimit, so adding 1 cannot overflow an int.
  match.number = slots.empty() ? 0 : slots.front().match.number + 1;
  if (auto problem = Problem(match); !problem.empty()) {
    platform::Log("match not kept: ", problem);
    return false;
  }
  // A slot without a readable match first; with twenty kept, the oldest one's.
  int slot = slots.empty() ? 0 : slots.back().slot;
  // Slots skipped by ReadSlots count as free and get overwritten. With 0, 1 and 3 in use, the
  // search stops at 2.
  if (static_cast<int>(slots.size()) < kept) {
    std::set<int> used;
    for (const auto& s : slots) used.insert(s.slot);
    for (int i = 0; i < kept; ++i)
      if (!used.count(i)) {
        slot = i;
        break;
      }
  }
  return platform::SaveRecord(Key(slot), match);
}

}  // namespace nf
