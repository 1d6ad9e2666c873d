// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/save_controller.h"

#include <algorithm>

#include "core/core_controller.h"
#include "core/enums.h"
#include "platform/log.h"
#include "platform/services.h"

namespace nf {
namespace json = platform::json;

std::string SaveController::SlotKey(int gametype) {
  return "savestates_" + GameTypeName(gametype) + "_0";
}

std::string SaveController::SlotKey() const {
  return SlotKey(CurrentGameType());
}

bool SaveController::GameStateAddSave(int maxload) {
  const auto& state = coreController.gameState;
  if (!state) return false;
  // A match shown read-only is somebody's finished or running match, never this device's save.
  if (coreController.flagslocal.viewonly) return false;
  // Online matches live on the server; this device keeps no slot for them.
  if (state->gameSettings && state->gameSettings->indexgametype == GameType::Net) return false;
  auto& list = gameStateSaves.gameStatesSaveList;
  list.push_back(platform::json::ToText(*state));
  if (list.size() > static_cast<std::size_t>(std::max(maxload, 1))) list.erase(list.begin());
  gameStateSaves.ver = platform::Services::Device().VersionText();
  auto& store = platform::Services::Store();
  store.SetString(SlotKey(), SlotText());
  const bool saved = store.Save();
  if (!saved) platform::Log("save state failed: ", SlotKey());
  return saved;
}

std::string SaveController::SlotText() {
  // The slot written field by field in its declared order, as
  // platform::json::ToText(gameStateSaves) would write it, but with each saved state quoted only
  // once: the older one was quoted when it was the newest. A cached quoting is used only while its
  // state is still the same text.
  const auto& list = gameStateSaves.gameStatesSaveList;
  std::vector<QuotedState> quoted;
  quoted.reserve(list.size());
  std::size_t bytes = 0;
  for (const auto& text : list) {
    auto cached = std::find_if(quotedStates.begin(), quotedStates.end(),
                               [&](const QuotedState& q) { return q.text == text; });
    if (cached != quotedStates.end()) {
      quoted.push_back(std::move(*cached));
      quotedStates.erase(cached);
    } else {
      std::string q;
      q.reserve(text.size() + text.size() / 4 + 2);
      platform::json::AppendString(q, text);
      quoted.push_back({text, std::move(q)});
    }
    bytes += quoted.back().quoted.size() + 1;
  }
  quotedStates = std::move(quoted);

  std::string out;
  out.reserve(bytes + 512);
  out += "{\"ver\":";
  platform::json::AppendString(out, gameStateSaves.ver);
  out += ",\"gameStatesSaveList\":[";
  for (std::size_t i = 0; i < quotedStates.size(); ++i) {
    if (i > 0) out.push_back(',');
    out += quotedStates[i].quoted;
  }
  out += "],\"laststate\":";
  platform::json::Append(out, gameStateSaves.laststate);
  out.push_back('}');
  return out;
}

int SaveController::CurrentGameType() const {
  const auto& state = coreController.gameState;
  return state && state->gameSettings ? state->gameSettings->indexgametype : GameType::Single;
}

std::optional<GameStateSaves> SaveController::ReadSlot(int gametype, Ref<GameState>& newest) const {
  const std::string key = SlotKey(gametype);
  auto stored = platform::Services::Store().GetStored(key);
  if (!stored) return std::nullopt;
  const auto refuse = [&](const std::string& why) -> std::optional<GameStateSaves> {
    platform::Log("save slot ", key, " not resumable: ", why);
    return std::nullopt;
  };
  auto slot = json::FromStored<GameStateSaves>(stored, key);
  if (!slot) return refuse("unreadable");
  // A slot of another version is never offered (nor deleted); an empty one holds nothing.
  if (slot->ver != platform::Services::Device().VersionText())
    return refuse("written by version " + slot->ver.substr(0, 32));
  if (slot->gameStatesSaveList.empty()) return refuse("no state");
  auto decoded = json::FromStoredText<Ref<GameState>>(slot->gameStatesSaveList.back(), key);
  if (!decoded || !*decoded) return refuse("newest state unreadable");
  // Only an online table may leave out ships afloat on other seats' seas.
  const StateCheck check{.hiddenFleets = (*decoded)->gameSettings &&
                                         (*decoded)->gameSettings->indexgametype == GameType::Net};
  if (auto problem = GameStateProblem(**decoded, check); !problem.empty()) return refuse(problem);
  // A slot holds matches of its own game type only; resuming another would save it elsewhere.
  if ((*decoded)->gameSettings->indexgametype != gametype) return refuse("a match of another type");
  newest = std::move(*decoded);
  return slot;
}

GameStateSaves SaveController::GameStateCheck() const {
  Ref<GameState> newest;
  auto slot = ReadSlot(CurrentGameType(), newest);
  if (!slot) return GameStateSaves{};
  slot->laststate = newest;
  return std::move(*slot);
}

bool SaveController::Resumable(int gametype) const {
  Ref<GameState> newest;
  return ReadSlot(gametype, newest).has_value();
}

bool SaveController::GameStateLoad() {
  Ref<GameState> newest;
  auto slot = ReadSlot(CurrentGameType(), newest);
  if (!slot) return false;
  gameStateSaves = std::move(*slot);
  coreController.gameState = std::move(newest);
  return true;
}

void SaveController::GameStateErase() {
  if (coreController.flagslocal.viewonly) return;
  auto& store = platform::Services::Store();
  store.DeleteKey(SlotKey());
  store.Save();
  gameStateSaves.gameStatesSaveList.clear();
}

}  // namespace nf
