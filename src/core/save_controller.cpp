#include "core/save_controller.h"

#include <algorithm>

#include "core/core_controller.h"
#include "core/enums.h"
#include "core/json_text.h"
#include "platform/log.h"
#include "platform/services.h"

namespace nf {
namespace json = platform::json;

std::string SaveController::SlotKey(int gametype) {
  return "savestates_" + GameTypeName(gametype) + "_0";
}

std::string SaveController::SlotKey() const {
  const auto& state = coreController.gameState;
  const int gametype =
      state && state->gameSettings ? state->gameSettings->indexgametype : GameType::Single;
  return SlotKey(gametype);
}

bool SaveController::GameStateAddSave(int maxload) {
  const auto& state = coreController.gameState;
  if (!state) return false;
  // Online matches live on the server; this device keeps no slot for them.
  if (state->gameSettings && state->gameSettings->indexgametype == GameType::Net) return false;
  auto& list = gameStateSaves.gameStatesSaveList;
  list.push_back(jsontext::ToText(*state));
  if (list.size() > static_cast<std::size_t>(std::max(maxload, 1))) list.erase(list.begin());
  gameStateSaves.ver = platform::Services::Device().VersionText();
  auto& store = platform::Services::Store();
  store.SetString(SlotKey(), jsontext::ToText(gameStateSaves));
  const bool saved = store.Save();
  if (!saved) platform::Log("save state failed: ", SlotKey());
  return saved;
}

std::optional<GameStateSaves> SaveController::ReadSlot(const std::string& key,
                                                       Ref<GameState>& newest) const {
  auto slot = json::FromStored<GameStateSaves>(platform::Services::Store().GetStored(key));
  // A slot of another version is never offered (nor deleted); an empty one holds nothing.
  if (!slot || slot->ver != platform::Services::Device().VersionText()) return std::nullopt;
  if (slot->gameStatesSaveList.empty()) return std::nullopt;
  auto decoded = json::FromText<Ref<GameState>>(slot->gameStatesSaveList.back());
  if (!decoded || !*decoded || !GameStateValid(**decoded)) return std::nullopt;
  newest = std::move(*decoded);
  return slot;
}

GameStateSaves SaveController::GameStateCheck() const {
  Ref<GameState> newest;
  auto slot = ReadSlot(SlotKey(), newest);
  if (!slot) return GameStateSaves{};
  slot->laststate = newest;
  return std::move(*slot);
}

bool SaveController::GameStateLoad() {
  Ref<GameState> newest;
  auto slot = ReadSlot(SlotKey(), newest);
  if (!slot) return false;
  gameStateSaves = std::move(*slot);
  coreController.gameState = std::move(newest);
  return true;
}

void SaveController::GameStateErase() {
  auto& store = platform::Services::Store();
  store.DeleteKey(SlotKey());
  store.Save();
  gameStateSaves.gameStatesSaveList.clear();
}

}  // namespace nf
