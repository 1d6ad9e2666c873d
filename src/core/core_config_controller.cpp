// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/core_config_controller.h"

#include "platform/services.h"
#include "platform/stored_record.h"

namespace nf {
namespace {

bool Within(int value, int count) {
  return value >= 0 && value < count;
}

// Indices read from storage serve as list positions later; one that names nothing acts as its
// default. indexcountplayers of 8 and more is kept: it still means nine players.
void MendSettings(GameSettings& s) {
  if (!Within(s.indexgametype, GameType::count)) s.indexgametype = GameType::Single;
  if (!Within(s.indexgamename, static_cast<int>(ConfigTables::fieldssizelist.size())))
    s.indexgamename = ConfigTables::defaultselectindexfield;
  if (s.indexcountplayers < 0) s.indexcountplayers = 0;
  if (!Within(s.indexuseweapon, 2)) s.indexuseweapon = 0;
}

void MendConfig(ConfigSystem& c) {
  if (!Within(c.systemlanguage, 2)) c.systemlanguage = 0;
  if (!Within(c.indexfieldselectonline, static_cast<int>(ConfigTables::fieldssizelist.size())))
    c.indexfieldselectonline = ConfigTables::defaultselectindexfield;
  if (c.shipstheme < 0) c.shipstheme = ConfigSystem{}.shipstheme;
  std::erase_if(c.settingslist, [](const Ref<GameSettings>& s) { return !s; });
  for (auto& s : c.settingslist) MendSettings(*s);
}

// Puts one secret into the credential storage; an empty one is erased there.
bool PutSecret(const char* key, const std::string& value) {
  auto& credentials = platform::Services::Credentials();
  return value.empty() ? credentials.Erase(key) : credentials.Set(key, value);
}

std::string GetSecret(const char* key) {
  return platform::Services::Credentials().Get(key).value_or("");
}

}  // namespace

CoreConfigController& CoreConfigController::CoreBuild() {
  return HubSlot<CoreConfigController>::Build();
}

CoreConfigController* CoreConfigController::Instant() {
  return HubSlot<CoreConfigController>::Get();
}

void CoreConfigController::Reset() {
  HubSlot<CoreConfigController>::Reset();
}

Ref<GameSettings> CoreConfigController::TransferGameSettingsByTypeGame(int index) {
  if (!Within(index, GameType::count)) index = GameType::Single;
  Ref<GameSettings> found;
  for (const auto& s : configSystem.settingslist) {
    if (s && s->indexgametype == index) {
      found = s;
      break;
    }
  }
  if (!found) {
    found = New<GameSettings>();
    found->indexgametype = index;
    // A new online setup lets spectators watch its open tables; a stored one that predates the
    // setting keeps them out until its maker turns it on.
    found->allowwatch = index == GameType::Net;
    configSystem.settingslist.push_back(found);
  }
  found->indexlanguage = 0;
  return found;
}

bool CoreConfigController::ConfigSave() {
  // The secrets go to the credential storage first, so that a failure there can be told apart
  // and the stored record never carries them.
  // Both are written even when the first fails.
  const bool token = PutSecret(credentialregtoken, configSystem.regtoken);
  const bool password = PutSecret(credentialpassword, configSystem.password);
  const bool secrets = token && password;
  ConfigSystem stored = configSystem;
  stored.regtoken.clear();
  stored.password.clear();
  return platform::SaveRecord(storekey, stored) && secrets;
}

bool CoreConfigController::ConfigLoad() {
  auto stored = platform::LoadRecord<ConfigSystem>(storekey);
  bool movesecrets = false;
  if (stored) {
    configSystem = std::move(*stored);
    MendConfig(configSystem);
    // A configuration written before the secrets moved out still carries them: move them into
    // the credential storage and store the record again without them. If the credential storage
    // refuses, the stored text is left as it is so that nothing is lost.
    bool moved = true;
    if (!configSystem.regtoken.empty()) {
      movesecrets = true;
      moved =
          platform::Services::Credentials().Set(credentialregtoken, configSystem.regtoken) && moved;
    }
    if (!configSystem.password.empty()) {
      movesecrets = true;
      moved =
          platform::Services::Credentials().Set(credentialpassword, configSystem.password) && moved;
    }
    if (movesecrets && !moved) return true;
  }
  configSystem.regtoken = GetSecret(credentialregtoken);
  configSystem.password = GetSecret(credentialpassword);
  if (movesecrets) ConfigSave();
  return stored.has_value();
}

bool CoreConfigController::CheckListNames(std::vector<std::string>& stringlist) {
  const auto seats = static_cast<std::size_t>(limitplayers);
  if (stringlist.size() > seats) stringlist.resize(seats);
  while (stringlist.size() < seats) stringlist.emplace_back();
  for (std::size_t i = 0; i < stringlist.size(); ++i)
    if (stringlist[i].empty()) stringlist[i] = "№" + std::to_string(i + 1);

  // Every pass makes a repeated name longer by one dot, and nine names can repeat only so often;
  // the bound keeps a fault elsewhere from spinning here forever.
  bool changed = false;
  for (int pass = 0; pass < limitplayers * limitplayers; ++pass) {
    if (CheckCompareName(stringlist).empty()) break;
    changed = true;
  }
  ConfigSave();
  return changed;
}

std::string CoreConfigController::CheckCompareName(std::vector<std::string>& stringlist) {
  std::string remembered;
  for (std::size_t i = 0; i < stringlist.size(); ++i) {
    for (std::size_t j = i + 1; j < stringlist.size(); ++j) {
      if (stringlist[j] == stringlist[i]) {
        stringlist[j] = "." + stringlist[j];
        remembered = stringlist[i];
      }
    }
  }
  return remembered;
}

int CoreConfigController::SystemTypeGame() {
  return CoreBuild().configSystem.indexfieldselectonline;
}

int CoreConfigController::SystemLanguage() const {
  return Within(configSystem.systemlanguage, 2) ? configSystem.systemlanguage : 0;
}

int CoreConfigController::ShipsTheme(int count) const {
  if (Within(configSystem.shipstheme, count)) return configSystem.shipstheme;
  const int fallback = ConfigSystem{}.shipstheme;
  return Within(fallback, count) ? fallback : 0;
}

int CoreConfigController::StoredIndex(const std::string& key, int count, int fallback) {
  const int value = platform::Services::Store().GetInt(key, fallback);
  return Within(value, count) ? value : fallback;
}

}  // namespace nf
