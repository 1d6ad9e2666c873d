// SPDX-License-Identifier: GPL-3.0-or-later
// The device configuration: ConfigSystem with the remembered settings of each game type, and the
// fixed tables the derived settings are computed from.
#pragma once

#include <string>
#include <vector>

#include "core/config_system.h"
#include "core/enums.h"
#include "core/game_settings.h"
#include "core/hub_slot.h"
#include "core/ref.h"

namespace nf {

class CoreConfigController {
 public:
  using GameSettings = nf::GameSettings;
  using ConfigSystem = nf::ConfigSystem;
  using GameType = nf::GameType;

  static constexpr int offsetindexplayer = ConfigTables::offsetindexplayer;
  static constexpr int limitplayers = ConfigTables::limitplayers;
  static constexpr int limitsaves = ConfigTables::limitsaves;
  static constexpr int defaultselectindexfield = ConfigTables::defaultselectindexfield;
  static constexpr const auto& timerlist = ConfigTables::timerlist;
  static constexpr const auto& fieldssizelist = ConfigTables::fieldssizelist;

  // Stored key of the configuration, and the keys of its two secrets in the credential storage.
  static constexpr const char* storekey = "configsystem";
  static constexpr const char* credentialregtoken = "regtoken";
  static constexpr const char* credentialpassword = "password";

  // The single instance, made on the first call. Making it reads no storage.
  static CoreConfigController& CoreBuild();
  static CoreConfigController* Instant();
  static void Reset();

  CoreConfigController(const CoreConfigController&) = delete;
  CoreConfigController& operator=(const CoreConfigController&) = delete;

  // The remembered settings of game type `index` (made and appended on first use), with
  // indexlanguage set to 0. The caller makes this same record the match's gameSettings.
  // An index that is no game type acts as Single.
  Ref<GameSettings> TransferGameSettingsByTypeGame(int index);

  // Stores configSystem under "configsystem" with regtoken and password empty, puts those two
  // into the credential storage and flushes. False when the store or the credentials failed.
  bool ConfigSave();
  // Restores configSystem from "configsystem" (kept as it is when nothing readable is stored),
  // moves secrets still found in the stored text into the credential storage, and fills regtoken
  // and password from there. True when a stored record was read.
  bool ConfigLoad();

  // Nine entries, empty ones named "№" + seat, repeats prefixed with "." until unique; then the
  // configuration is saved. True when repeats had to be changed.
  bool CheckListNames(std::vector<std::string>& stringlist);
  // One pass of the repeat rule; the last repeated entry, or "" when no two entries were equal.
  static std::string CheckCompareName(std::vector<std::string>& stringlist);

  // configSystem.indexfieldselectonline.
  static int SystemTypeGame();
  // Online requests send this as their language value: always 0.
  static int SystemLanguageForTypeGame() { return 0; }

  // configSystem.systemlanguage, or Russian (0) for a value that names no language.
  int SystemLanguage() const;
  // configSystem.shipstheme when below `count` picture sets, else the default set (1, or 0 when
  // only one set exists).
  int ShipsTheme(int count) const;
  // An index kept under its own key (the theme keys): the stored value when it lies in
  // 0 .. count-1, else `fallback`.
  static int StoredIndex(const std::string& key, int count, int fallback = 0);

  ConfigSystem configSystem;

 private:
  friend class HubSlot<CoreConfigController>;
  CoreConfigController() = default;
};

}  // namespace nf
