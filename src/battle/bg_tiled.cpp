// SPDX-License-Identifier: GPL-3.0-or-later
#include "battle/bg_tiled.h"

#include <cmath>

#include "battle/battle_pictures.h"
#include "engine/image.h"
#include "engine/scene.h"

namespace nf {

namespace {

void ShowPicture(engine::Node& tile, const engine::SpriteRef& sprite) {
  if (auto* image = tile.GetComponent<engine::Image>()) image->SetSprite(sprite);
}

}  // namespace

void BGTiled::SetTilePicture(const std::string& name) {
  const engine::SpriteRef sprite = BattlePictures::Piece(name);
  if (!sprite) return;
  tilepicture = name;
  for (auto& tile : BGCellList)
    if (tile) ShowPicture(*tile, sprite);
}

void BGTiled::SetBGTiled(const ZeroCell& zerocell, const engine::Node& placetransform,
                         engine::Node& canvastransform, int n_cell) {
  for (auto& tile : BGCellList) engine::Destroy(tile);
  BGCellList.clear();
  if (!prefBGCelll || n_cell <= 0) return;

  // The tile template's own size, measured on a copy that is never drawn.
  engine::Node& probe = prefBGCelll(canvastransform);
  const engine::Vec2 local = probe.rectTransform().size();
  probe.SetActive(false);
  probe.Destroy();
  if (local.x <= 0 || local.y <= 0) return;

  // One tile spans ten cells: its world size follows the cell size and the content's scale.
  const float T = zerocell.size.x * zerocell.lossyscale.x * 10 / n_cell;
  const float F = zerocell.size.y * zerocell.lossyscale.y * 10 / n_cell;
  if (T <= 0 || F <= 0) return;
  const engine::Vec2 screen = scene().screenSize();
  const int u = static_cast<int>(std::ceil((screen.x + T) / T));
  const int g = static_cast<int>(std::ceil((screen.y + F) / F));
  const engine::Vec3 p = placetransform.rectTransform().position();
  // The first tile sits a whole number of tiles from the content's position, beyond the top
  // right of the screen, so that every tile edge falls on a cell edge of the seas.
  const float x0 = T * std::ceil(std::fabs(T + screen.x - p.x) / T) + p.x - T;
  const float y0 = F * std::ceil(std::fabs(F + screen.y - p.y) / F) + p.y - F;
  const engine::Vec3 scale{zerocell.size.x / (local.x / 10 * n_cell),
                           zerocell.size.y / (local.y / 10 * n_cell), 1};
  const engine::SpriteRef picture =
      tilepicture.empty() ? nullptr : BattlePictures::Piece(tilepicture);
  for (int i = 0; i <= g; ++i)
    for (int j = 0; j <= u; ++j) {
      engine::Node& tile = prefBGCelll(canvastransform);
      tile.SetAsFirstSibling();
      if (picture) ShowPicture(tile, picture);
      tile.rectTransform().SetLocalScale(scale);
      tile.rectTransform().SetPosition(engine::Vec2{x0 - T * j, y0 - F * i});
      BGCellList.push_back(&tile);
    }
}

engine::Node& MakeBGTile(engine::Node& parent) {
  engine::Node& node = parent.AddChild("BGCell");
  node.rectTransform().SetSizeDelta({1000, 1000});
  auto& image = node.AddComponent<engine::Image>();
  image.SetSprite(BattlePictures::Piece("battle/field_tile"));
  image.SetRaycastTarget(false);
  return node;
}

}  // namespace nf
