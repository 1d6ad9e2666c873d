// SPDX-License-Identifier: GPL-3.0-or-later
#include "battle/gui_ship.h"

#include <algorithm>

#include "battle/battle_effects.h"
#include "battle/battle_pictures.h"
#include "battle/gui_cell.h"
#include "core/enums.h"
#include "engine/time.h"

namespace nf {

// Keeps one ship object in step with a ship record and draws it as a row of deck squares under one
// picture. MakeGuiShip builds the nodes; UpdateDataShip must then take in a record before AddDeck,
// ToDirect and SetShipPicture, because those read dataship. AddDeck shifts the pivot to the first
// deck, and ToDirect and MoveTo turn and place the ship about that point. When a record arrives
// with fewer lives, UpdateDataShip compares it deck by deck with the old copy and starts the
// explosions over the deck squares, so the copy is replaced last.
int GUIShip::UpdateDataShip(const Ship& ship) {
  int explosions = 0;
  if (ship.life < dataship.life) {
    const std::size_t n = std::min(ship.decks.size(), dataship.decks.size());
    for (std::size_t i = 0; i < n; ++i) {
      if (ship.decks[i].result == dataship.decks[i].result) continue;
      if (ship.life > 0)
        BattleSound::PlayShootHit();
      else
        BattleSound::PlayShootDestroy();
      engine::Node* layer = effectlayer ? effectlayer.get() : node().parent();
      engine::Node* at = i < decklist.size() && decklist[i] ? decklist[i].get() : &node();
      if (!layer) continue;
      // The explosion spans about two decks, in the layer's own units.
      const engine::Rect r = at->rectTransform().ScreenRect();
      const engine::Vec3 ls = layer->rectTransform().lossyScale();
      const float side = std::max(r.width, r.height) * 1.8f / (ls.x > 0 ? ls.x : 1);
      ExplodeAtDeck(*at, *layer, {side, side});
      ++explosions;
    }
  }
  dataship = ship;  // a value copy: the decks are never shared with the game state
  return explosions;
}

// Expects the node to be still one cell wide, since the width is multiplied by the deck count.
// With 3 decks and a 100 x 100 node the squares start at x = 0, 100 and 200, the width becomes 300
// and the pivot 1/6, which is 50 units in: the middle of the first deck.
void GUIShip::AddDeck() {
  for (auto& d : decklist) engine::Destroy(d);
  decklist.clear();
  const int n = static_cast<int>(dataship.decks.size());
  auto& rt = rectTransform();
  const engine::Vec2 size = rt.sizeDelta();
  const float h = size.y;
  if (deck) {
    for (int i = 0; i < n; ++i) {
      engine::Node& d = node().AddChild("deck_" + std::to_string(i));
      d.rectTransform().SetAnchors({0, 0.5f}, {0, 0.5f});
      d.rectTransform().SetPivot({0, 0.5f});
      d.rectTransform().SetSizeDelta({h, h});
      d.rectTransform().SetAnchoredPosition({h * i, 0});
      auto& image = d.AddComponent<engine::Image>();
      image.SetColor(engine::Color::Clear());
      image.SetRaycastTarget(false);
      decklist.push_back(&d);
    }
    deck->SetActive(false);
    deck->Destroy();
    deck.reset();
  }
  if (n <= 0) return;
  rt.SetSizeDelta({size.x * n, h});
  // The pivot is the centre of the first deck: a ship is placed and turned about it.
  rt.SetPivot({1.0f / (2.0f * n), 0.5f});
}

void GUIShip::ToDirect() {
  rectTransform().SetLocalRotationZ(dataship.direct == 0 ? 0.0f : -90.0f);
}

// The target is recorded even without the glide, so turning moveranimated on later starts from the
// ship's last place and not from an old target.
void GUIShip::MoveTo(engine::Vec3 pos) {
  movetarget = pos;
  if (!moveranimated) rectTransform().SetPosition(pos);
}

void GUIShip::Update() {
  if (!moveranimated) return;
  const engine::Vec3 now = rectTransform().position();
  const engine::Vec3 d = movetarget - now;
  // Closer than 0.1 unit (0.01 squared) the ship snaps onto the target, as a glide by shares would
  // only creep nearer; the comparison spares a write once it rests there.
  if (d.x * d.x + d.y * d.y < 0.01f) {
    if (!(now == movetarget)) rectTransform().SetPosition(movetarget);
    return;
  }
  // At speed 12 a frame of 1/60 s covers 0.2 of the remaining way. The cap at 1 keeps a long frame
  // from overshooting: 0.2 s would give 2.4.
  const float k = std::min(1.0f, moverspeed * engine::Time::deltaTime());
  rectTransform().SetPosition(now + d * k);
}

void GUIShip::SetbgColor(engine::Color color) {
  auto* image = imageBG.get();
  if (!image) return;
  const engine::Color c = image->color();
  const float dr = c.r - color.r, dg = c.g - color.g, db = c.b - color.b, da = c.a - color.a;
  if (dr * dr + dg * dg + db * db + da * da < 1e-10f) return;
  image->SetColor(color);
}

// Records the size that SetSize scales against. MakeGuiShip calls it while the node is one cell
// wide, before AddDeck widens it.
void GUIShip::SetGuiShip() {
  startSize = rectTransform().size();
}

void GUIShip::SetSize(engine::Vec2 size) {
  if (startSize.x > 0) {
    const float k = size.x / startSize.x;
    rectTransform().SetLocalScale({k, k, 1});
  }
  node().SetAsLastSibling();
}

engine::Vec2 GUIShip::GetSize() const {
  const auto& rt = rectTransform();
  const engine::Vec3 s = rt.lossyScale();
  return {rt.size().x * s.x, rt.size().y * s.y};
}

void GUIShip::SetCenter(engine::Vec2 point) {
  const engine::Vec2 size = GetSize();
  rectTransform().SetPosition(engine::Vec2{point.x + size.x / 2, point.y + size.y / 2});
}

void GUIShip::DeckColor(engine::Color color) {
  if (auto* image = imageShip.get()) image->SetColor(color);
}

void GUIShip::SetShipPicture() {
  auto* image = imageShip.get();
  if (!image) return;
  // A record without decks is drawn by its life count instead.
  const int decks =
      dataship.decks.empty() ? dataship.life : static_cast<int>(dataship.decks.size());
  auto sprite = BattlePictures::ShipSprite(decks);
  if (image->sprite() != sprite) image->SetSprite(sprite);
}

GUIShip& MakeGuiShip(engine::Node& parent, std::string name) {
  engine::Node& node = parent.AddChild(std::move(name));
  node.SetTag("ship");
  node.rectTransform().SetSizeDelta({GuiCell::templatesize, GuiCell::templatesize});
  auto& ship = node.AddComponent<GUIShip>();
  // The placement indicator is the ship's own image, so a press on a ship finds its node.
  auto& bg = node.AddComponent<engine::Image>();
  bg.SetColor(engine::Color::Clear());
  ship.imageBG = &bg;
  engine::Node& picture = node.AddChild("imageShip");
  picture.rectTransform().SetAnchors({0, 0}, {1, 1});
  // Tied to all four edges, the picture grows along when AddDeck widens the node.
  picture.rectTransform().Stretch();
  auto& image = picture.AddComponent<engine::Image>();
  image.SetRaycastTarget(false);
  ship.imageShip = &image;
  engine::Node& deck = node.AddChild("deck");
  deck.rectTransform().SetSizeDelta({GuiCell::templatesize, GuiCell::templatesize});
  ship.deck = &deck;
  ship.SetGuiShip();
  return ship;
}

}  // namespace nf
