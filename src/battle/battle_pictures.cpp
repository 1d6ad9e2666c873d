// SPDX-License-Identifier: GPL-3.0-or-later
#include "battle/battle_pictures.h"

#include <map>
#include <memory>

#include "core/core_config_controller.h"
#include "engine/resources.h"
#include "platform/log.h"

namespace nf {

namespace {

// Cuts the ship and strike icon sprites out of their sheets and keeps them, along with single
// named pieces, in one cache for the whole program. The two Load functions read the pictures on
// each call, while the list accessors call them on first use and set a flag, so even an empty
// result is not loaded again until Reset. Those accessors return references into the cache, which
// must not be held across a Reset.
struct Cache {
  bool shipsloaded = false;
  bool iconsloaded = false;
  std::vector<std::vector<engine::SpriteRef>> ships;
  std::vector<engine::SpriteRef> icons;
  std::map<std::string, engine::SpriteRef> pieces;
};

Cache& TheCache() {
  static Cache cache;
  return cache;
}

}  // namespace

// Returns one set of four sprites per picture, where entry i has i + 1 decks. Rect y counts from
// the bottom, so the top row starts at 3 * 334 = 1002; each further deck adds 300 to the width,
// from 334 to 1234.
std::vector<std::vector<engine::SpriteRef>> BattlePictures::LoadShipSets(
    const std::string& folder) {
  // Four ships per sheet, 334 pixels high each, from the top: 1, 2, 3 and 4 decks.
  static constexpr engine::Rect rects[4] = {
      {0, 1002, 334, 334}, {0, 668, 634, 334}, {0, 334, 934, 334}, {0, 0, 1234, 334}};
  std::vector<std::vector<engine::SpriteRef>> sets;
  for (auto& picture : engine::Resources::LoadAllPictures(folder)) {
    // Skipped pictures leave no gap, so a set's index counts only those that loaded.
    if (!picture) continue;
    platform::Log("загрузка текстуры ", picture->name());
    std::vector<engine::SpriteRef> set;
    for (int i = 0; i < 4; ++i)
      set.push_back(engine::Sprite::Cut(picture, rects[i], {0.5f, 0.5f}, 100,
                                        picture->name() + "_" + std::to_string(i)));
    sets.push_back(std::move(set));
  }
  return sets;
}

std::vector<engine::SpriteRef> BattlePictures::LoadStrikeIcons(const std::string& name) {
  std::vector<engine::SpriteRef> icons;
  auto picture = engine::Resources::LoadPicture(name);
  if (!picture) return icons;
  const int w = picture->width(), h = picture->height();
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 4; ++j) {
      // Two rows of four, top row first, with y again from the bottom. On a 400 by 200 sheet, icon
      // 5 has i = 1 and j = 1, so x = 100 and y = 200 - 100 - 100 = 0.
      engine::Rect r{static_cast<float>(w / 4 * j), static_cast<float>(h - (h / 2) * i - h / 2),
                     static_cast<float>(w / 4), static_cast<float>(h / 2)};
      icons.push_back(engine::Sprite::Cut(picture, r, {0.5f, 0.5f}, 100,
                                          name + "_" + std::to_string(i * 4 + j)));
    }
  return icons;
}

const std::vector<std::vector<engine::SpriteRef>>& BattlePictures::shipsspritelist() {
  auto& c = TheCache();
  if (!c.shipsloaded) {
    c.ships = LoadShipSets("Ships");
    c.shipsloaded = true;
  }
  return c.ships;
}

const std::vector<engine::SpriteRef>& BattlePictures::iconshootspritelist() {
  auto& c = TheCache();
  if (!c.iconsloaded) {
    c.icons = LoadStrikeIcons("ShootIcons/shooticonset0");
    c.iconsloaded = true;
  }
  return c.icons;
}

engine::SpriteRef BattlePictures::ShipSprite(int decks) {
  const auto& sets = shipsspritelist();
  if (sets.empty() || decks < 1 || decks > 4) return nullptr;
  // The theme is asked for on each call, so a changed setting shows without clearing the cache. An
  // index outside the loaded sets falls back to the first.
  const int theme = CoreConfigController::CoreBuild().ShipsTheme(static_cast<int>(sets.size()));
  const auto& set = sets[theme >= 0 && theme < static_cast<int>(sets.size()) ? theme : 0];
  return set[decks - 1];
}

// Null for an index outside the sheet or when no sheet was loaded.
engine::SpriteRef BattlePictures::StrikeIcon(int index) {
  const auto& icons = iconshootspritelist();
  if (index < 0 || index >= static_cast<int>(icons.size())) return nullptr;
  return icons[index];
}

engine::SpriteRef BattlePictures::Piece(const std::string& name) {
  auto& pieces = TheCache().pieces;
  auto it = pieces.find(name);
  if (it != pieces.end()) return it->second;
  auto sprite = engine::Resources::LoadSprite(name);
  // The result is stored whatever it is, so a name that gave no sprite is not looked up again
  // until Reset.
  pieces[name] = sprite;
  return sprite;
}

void BattlePictures::Reset() {
  TheCache() = Cache{};
}

}  // namespace nf
