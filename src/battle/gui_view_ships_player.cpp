// SPDX-License-Identifier: GPL-3.0-or-later
#include "battle/gui_view_ships_player.h"

#include <algorithm>

#include "battle/battle_pictures.h"

namespace nf {

// Builds and fills a row of ship icons that shows how many ships of each size a sea still has
// afloat. The builder makes the icons for 4, 3, 2 and 1 decks and stores each one's deck count in
// dataship.life; the update reads it back to choose which ships to count. An update recounts from
// the field it is given and keeps no tally between calls, so it can be repeated freely.
void GUIViewShipsPlayer::UpdateStatusShips(const DataField& dataField) {
  for (auto& handle : gUIShipslist) {
    GUIShip* icon = handle.get();
    if (!icon) continue;
    const int decks = icon->dataship.life;
    int count = 0;
    // The decks list gives the size class and life only tells whether the ship counts: a ship with
    // four decks entries and life 1 still adds to the 4 icon.
    for (const auto& ship : dataField.shipslist)
      if (static_cast<int>(ship.decks.size()) == decks && ship.life > 0) ++count;
    if (auto* text = icon->counttext.get()) {
      const std::string label = std::to_string(count) + "x";
      if (text->text() != label) text->SetText(label);
    }
    if (auto* image = icon->imageShip.get()) {
      auto sprite = BattlePictures::ShipSprite(decks);
      if (image->sprite() != sprite) image->SetSprite(sprite);
    }
    icon->SetbgColor(count > 0 ? engine::Color::Clear() : engine::Color{1, 0, 0, 1});
  }
}

GUIViewShipsPlayer& MakeGuiViewShipsPlayer(engine::Node& parent, float iconsize, std::string name) {
  engine::Node& node = parent.AddChild(std::move(name));
  const float slot = iconsize * 1.9f;
  node.rectTransform().SetSizeDelta({slot * 4, iconsize * 1.2f});
  auto& view = node.AddComponent<GUIViewShipsPlayer>();
  const int sizes[4] = {4, 3, 2, 1};
  for (int k = 0; k < 4; ++k) {
    engine::Node& icon = node.AddChild("ships_" + std::to_string(sizes[k]));
    icon.rectTransform().SetSizeDelta({slot - 6, iconsize * 1.2f});
    // The offsets run -1.5, -0.5, 0.5 and 1.5 slots, which centres the row on the node.
    icon.rectTransform().SetAnchoredPosition({slot * (k - 1.5f), 0});
    auto& ship = icon.AddComponent<GUIShip>();
    ship.dataship.life = sizes[k];
    auto& bg = icon.AddComponent<engine::Image>();
    bg.SetSprite(BattlePictures::Piece("battle/summary_slot"));
    bg.SetType(engine::Image::Type::Sliced);
    bg.SetColor(engine::Color::Clear());
    bg.SetRaycastTarget(false);
    ship.imageBG = &bg;
    engine::Node& picture = icon.AddChild("imageShip");
    // A ship is one square per deck: as high as the slot allows, never wider than the slot.
    const float deck = std::min(iconsize * 0.42f, (slot - 10) / sizes[k]);
    // With iconsize 30 the slot is 57, so four decks get min(12.6, 47 / 4) = 11.75 each and the
    // picture is 47 wide; a single deck takes 12.6.
    picture.rectTransform().SetSizeDelta({deck * sizes[k], deck});
    picture.rectTransform().SetAnchoredPosition({0, iconsize * 0.25f});
    auto& image = picture.AddComponent<engine::Image>();
    image.SetRaycastTarget(false);
    ship.imageShip = &image;
    engine::Node& count = icon.AddChild("counttext");
    count.rectTransform().SetSizeDelta({slot - 6, iconsize * 0.6f});
    count.rectTransform().SetAnchoredPosition({0, -iconsize * 0.25f});
    auto& text = count.AddComponent<engine::Text>();
    text.SetFontSize(static_cast<int>(iconsize * 0.45f));
    text.SetFontStyle(engine::FontStyle::Bold);
    text.SetAlignment(engine::TextAnchor::MiddleCenter);
    text.SetColor(engine::Color::Bytes(0x1B, 0x3A, 0x5C));
    text.SetRaycastTarget(false);
    ship.counttext = &text;
    view.gUIShipslist.push_back(&ship);
  }
  return view;
}

}  // namespace nf
