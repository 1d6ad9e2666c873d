// SPDX-License-Identifier: GPL-3.0-or-later
#include "menus/player_gui_table.h"

#include "battle/player_icon_gui.h"
#include "engine/resources.h"
#include "rules/score_controller.h"
#include "text/localization_text.h"
#include "toolkit/menu_builders.h"
#include "toolkit/screen_parts.h"

namespace nf {

// Fills one row of a score table from a player's data. UpdateScore first resets the row through
// Clear and ClearScore, then writes what the player has; the long-term figures come from the entry
// that TopEntry finds for the field size, a lookup NetScoreGUI shares. The place and the
// background are set by separate calls and survive a refresh. MakePlayerGUITable builds the row
// and hands its labels to the component.
const DataTopScore::Data* PlayerGUITable::TopEntry(const Player& player, int field) {
  if (!player.datatopscore) return nullptr;
  // If two entries have the same field the earlier one wins. The result points into the player's
  // own list, so it must not be kept beyond a change to that list.
  for (const auto& entry : player.datatopscore->datalist)
    if (entry.field == field) return &entry;
  return nullptr;
}

void PlayerGUITable::Clear() {
  if (nameplayer) nameplayer->SetText("");
  if (likes) likes->SetText("0");
  ClearScore();
}

// Without a match score the label is empty rather than "0", so a row shown outside a match has no
// stray figure there.
void PlayerGUITable::ClearScore() {
  if (score) score->SetText("0");
  if (bestword) {
    const auto ranks = LocalizationText::index102();
    bestword->SetText(ranks.empty() ? std::string() : ranks.front());
  }
  if (otherinfo) otherinfo->SetText("0");
  if (playerIconGUI) {
    playerIconGUI->HideTurnElements();
    if (playerIconGUI->turn) playerIconGUI->turn->SetActive(false);
    if (playerIconGUI->indicator) playerIconGUI->indicator->SetActive(false);
  }
  if (gamescore) gamescore->SetText("");
}

void PlayerGUITable::UpdateScore(const Player& player, int field, bool ingame) {
  // The row may still show another player, and the steps below skip whatever this one lacks, so
  // everything is reset first.
  Clear();
  // Comes after Clear, which switches the turn marks off; in the other order any mark that
  // SetElements turns on would be lost.
  if (playerIconGUI) playerIconGUI->SetElements(player);
  if (nameplayer && player.dataplayer)
    menus::SetOneLine(*nameplayer, player.dataplayer->playername);
  const std::size_t likeCount =
      player.netparameters ? player.netparameters->likerslistindex.size() : 0;
  if (likes) {
    likes->SetText(std::to_string(likeCount));
    // A player without likes shows no counter at all rather than a 0.
    likes->node().SetActive(likeCount > 0);
  }
  // Without an entry, experience, wins and rank keep the values ClearScore gave them: 0, 0 and the
  // first rank.
  const DataTopScore::Data* entry = TopEntry(player, field);
  if (!entry) return;
  if (ingame && gamescore && player.datagamescore)
    gamescore->SetText(std::to_string(player.datagamescore->score));
  if (score) score->SetText(std::to_string(entry->exp));
  if (otherinfo) otherinfo->SetText(std::to_string(entry->win));
  if (bestword) {
    const auto ranks = LocalizationText::index102();
    const int lvl = ScoreController::CalculateLevel(entry->exp).lvl;
    // A level with no name in the list leaves the first rank in place.
    if (lvl >= 0 && lvl < static_cast<int>(ranks.size()))
      bestword->SetText(ranks[static_cast<std::size_t>(lvl)]);
  }
}

void PlayerGUITable::SetBGImageAlpha(float alpha) {
  if (bgimage) bgimage->SetAlpha(alpha);
}

// The colour brings its own alpha, so it replaces one set earlier through SetBGImageAlpha.
void PlayerGUITable::SetBGColor(engine::Color color) {
  if (bgimage) bgimage->SetColor(color);
}

void PlayerGUITable::SetPlace(int number) {
  SetPlace(number == 0 ? std::string() : std::to_string(number));
}

void PlayerGUITable::SetPlace(const std::string& text) {
  if (place) place->SetText(text);
}

namespace {

// The edges are fractions of the row, and the size delta trims the cell inside them by 8 across
// and 4 down. In a row 160 high the name's band from 0.45 to 1 is 88, which leaves 84 for the
// text.
engine::Text& Cell(engine::Node& row, const std::string& name, float left, float right,
                   float bottom, float top, int size, engine::TextAnchor align) {
  engine::Node& n = row.AddChild(name);
  auto& rt = n.rectTransform();
  rt.SetAnchors({left, bottom}, {right, top});
  rt.SetSizeDelta({-8, -4});
  auto& text = menus::MakeLabel(n, "", "", size, align);
  // A name of any length stays on its line and shrinks rather than running over its neighbours.
  text.SetWrap(false);
  text.SetBestFit(true, 14, size);
  return text;
}

}  // namespace

PlayerGUITable& MakePlayerGUITable(engine::Node& parent) {
  engine::Node& row = parent.AddChild("PlayerGUITable");
  row.rectTransform().SetSizeDelta({menus::kColumnWidth, 160});
  auto& bg = row.AddComponent<engine::Image>();
  bg.SetSprite(engine::Resources::LoadSprite("menu/panel_soft"));
  bg.SetType(engine::Image::Type::Sliced);
  // The background starts fully transparent; it shows only once a caller sets an alpha or a
  // colour.
  bg.SetColor({1, 1, 1, 0});
  bg.SetRaycastTarget(false);
  auto& table = row.AddComponent<PlayerGUITable>();
  table.bgimage = &bg;

  using A = engine::TextAnchor;
  table.place = &Cell(row, "place", 0.0f, 0.12f, 0, 1, 40, A::MiddleCenter);
  // A place is a number, but the own row says "This is me" there: words may take a line each in
  // this narrow column rather than shrink to a size no one reads, clear of the row's border.
  table.place->SetWrap(true);
  // Leaves 160 - 28 = 132 of the row's height for the words.
  table.place->node().rectTransform().SetSizeDelta({-8, -28});
  engine::Node& iconSlot = row.AddChild("icon");
  // Both anchors meet at the right edge of the place column and the pivot is on the left, so the
  // icon grows rightwards from there, with 15 free above and below.
  iconSlot.rectTransform().SetAnchors({0.12f, 0.5f}, {0.12f, 0.5f});
  iconSlot.rectTransform().SetPivot({0, 0.5f});
  iconSlot.rectTransform().SetSizeDelta({130, 130});
  PlayerIconGUI& icon = MakePlayerIconGUI(iconSlot, 130);
  table.playerIconGUI = &icon;
  table.nameplayer = &Cell(row, "nameplayer", 0.28f, 0.66f, 0.45f, 1, 44, A::MiddleLeft);
  table.nameplayer->SetFontStyle(engine::FontStyle::Bold);
  table.bestword = &Cell(row, "bestword", 0.28f, 0.66f, 0.18f, 0.5f, 32, A::MiddleLeft);
  table.score = &Cell(row, "score", 0.66f, 0.84f, 0.45f, 1, 44, A::MiddleCenter);
  table.gamescore = &Cell(row, "gamescore", 0.66f, 0.84f, 0.1f, 0.45f, 34, A::MiddleCenter);
  table.otherinfo = &Cell(row, "otherinfo", 0.84f, 1.0f, 0.3f, 0.9f, 44, A::MiddleCenter);
  table.likes = &Cell(row, "likes", 0.84f, 1.0f, 0.0f, 0.3f, 28, A::MiddleCenter);
  // Hidden until UpdateScore finds at least one like.
  table.likes->node().SetActive(false);
  return table;
}

}  // namespace nf
