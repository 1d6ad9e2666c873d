// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/game_gui_table.h"

#include "engine/resources.h"
#include "toolkit/awaiting.h"

namespace nf {

// Builds and fills the card of an online match: the names of those who joined, the seats taken and
// the match settings. MakeGameGUITable creates the labels, icons and spinner and stores handles to
// them in the card. Clear brings the spinner back for a card without players, and SetPlayers puts
// names in its place. The optional pieces are checked before use, so a card may lack some of them.
void GameGUITable::Clear() {
  for (auto& icon : playerIconslist) engine::Destroy(icon);
  playerIconslist.clear();
  indexeslist.clear();
  if (AwaitinIndicator) AwaitinIndicator->SetActive(true);
}

// Null players are skipped, while free seats count towards the total. Three players, one of them
// with the identifier "none", give "Ann, Bob" and "2/3".
void GameGUITable::SetPlayers(const GameState& netGame) {
  if (timer) timer->node().SetActive(false);
  if (AwaitinIndicator) AwaitinIndicator->SetActive(false);
  std::string names;
  int joined = 0, seats = 0;
  if (netGame.players) {
    for (const auto& player : netGame.players->playerslist) {
      if (!player) continue;
      ++seats;
      // A seat still free carries "none" as its online identifier.
      if (!player->netdatalogin || player->netdatalogin->netindex == "none") continue;
      // The count before the increment tells whether a name came earlier, so the first one gets no
      // comma.
      if (joined++ > 0) names += ", ";
      names += player->dataplayer ? player->dataplayer->playername : std::string();
    }
  }
  if (nameplayers) nameplayers->SetText(names);
  if (iconTypeGameController && netGame.gameSettings)
    iconTypeGameController->UpdateIcons(*netGame.gameSettings);
  // Written after UpdateIcons, so that this count is the one left in the label.
  if (iconTypeGameController && iconTypeGameController->playercount)
    iconTypeGameController->playercount->SetText(std::to_string(joined) + "/" +
                                                 std::to_string(seats));
}

void GameGUITable::SetBGImageAlpha(float alpha) {
  if (bgimage) bgimage->SetAlpha(alpha);
}

namespace {
const engine::Color kInk = engine::Color::Bytes(27, 58, 92);

engine::Text& Label(engine::Node& parent, const char* name, engine::Vec2 pos, engine::Vec2 size,
                    int fontSize, engine::TextAnchor align) {
  engine::Node& n = parent.AddChild(name);
  n.rectTransform().SetAnchoredPosition(pos);
  n.rectTransform().SetSizeDelta(size);
  auto& t = n.AddComponent<engine::Text>();
  t.SetFontSize(fontSize);
  // A long text shrinks from fontSize down to 18 at the smallest to fit its box.
  t.SetBestFit(true, 18, fontSize);
  t.SetAlignment(align);
  t.SetColor(kInk);
  t.SetRaycastTarget(false);
  return t;
}

// One settings icon: a picture and its value under it.
engine::Text& Icon(engine::Node& parent, const char* name, const char* picture, float x) {
  engine::Node& n = parent.AddChild(name);
  n.rectTransform().SetAnchoredPosition({x, 0});
  n.rectTransform().SetSizeDelta({200, 90});
  engine::Node& pic = n.AddChild("icon");
  pic.rectTransform().SetAnchoredPosition({-60, 0});
  pic.rectTransform().SetSizeDelta({64, 64});
  auto& image = pic.AddComponent<engine::Image>();
  image.SetSprite(engine::Resources::LoadSprite(picture));
  image.SetColor(kInk);
  image.SetPreserveAspect(true);
  image.SetRaycastTarget(false);
  return Label(n, "value", {36, 0}, {130, 70}, 36, engine::TextAnchor::MiddleLeft);
}
}  // namespace

GameGUITable& MakeGameGUITable(engine::Node& parent) {
  engine::Node& n = parent.AddChild("GameGUITable");
  // Inactive while it is assembled, and switched on at the end once its handles are set.
  n.SetActive(false);
  n.rectTransform().SetSizeDelta({860, 260});
  auto& bg = n.AddComponent<engine::Image>();
  bg.SetSprite(engine::Resources::LoadSprite("menu/panel_soft"));
  bg.SetType(engine::Image::Type::Sliced);
  auto& card = n.AddComponent<GameGUITable>();
  card.bgimage = &bg;

  card.nameplayers =
      &Label(n, "nameplayers", {0, 60}, {780, 80}, 38, engine::TextAnchor::MiddleCenter);
  card.timer = &Label(n, "timer", {330, 60}, {140, 60}, 34, engine::TextAnchor::MiddleRight);

  engine::Node& icons = n.AddChild("iconTypeGameController");
  icons.rectTransform().SetAnchoredPosition({0, -50});
  icons.rectTransform().SetSizeDelta({780, 100});
  auto& settings = icons.AddComponent<IconTypeGameController>();
  // The icons are 200 wide and stand 200 apart, from -300 to 300, so they fill the row without
  // overlapping.
  settings.playercount = &Icon(icons, "playercount", "menu/icon_friends", -300);
  settings.gametime = &Icon(icons, "gametime", "menu/icon_replay", -100);
  settings.fieldsize = &Icon(icons, "fieldsize", "menu/icon_field", 100);
  settings.weapons = &Icon(icons, "weapons", "menu/icon_strike", 300);
  // The weapons' name is the longest value ("Advanced"): it takes the card's margin on the right.
  settings.weapons->node().rectTransform().SetAnchoredPosition({46, 0});
  // Widening by 20 and moving by 10 keeps the left edge at -29 (36 - 65 and 46 - 75), in line with
  // the other values; the right edge goes from 101 to 121.
  settings.weapons->node().rectTransform().SetSizeDelta({150, 70});
  settings.weapons->SetWrap(false);  // one word: it shrinks rather than breaks
  card.iconTypeGameController = &settings;

  engine::Node& holder = n.AddChild("ConteinerIcon");
  holder.rectTransform().Stretch();
  card.ConteinerIcon = &holder;

  // The spinner shares its place with the names label, which is why SetPlayers hides it when it
  // writes the names.
  card.AwaitinIndicator = &MakeAwaiting(n, {0, 60}, 70);
  n.SetActive(true);
  return card;
}

}  // namespace nf
