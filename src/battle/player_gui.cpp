// SPDX-License-Identifier: GPL-3.0-or-later
#include "battle/player_gui.h"

#include "toolkit/long_name.h"

#include <algorithm>
#include <vector>

#include "battle/battle_pictures.h"
#include "battle/gui_view_ships_player.h"
#include "battle/player_color.h"
#include "battle/player_icon_gui.h"
#include "core/core_controller.h"
#include "rules/score_controller.h"
#include "text/localization_text.h"
#include "toolkit/anime_fader_gui.h"
#include "toolkit/smooth_digit.h"

namespace nf {

// Fills one player's badge from the current match and builds its nodes. The refresh methods look
// the match up afresh through playerindex, so they can be called separately and in any order once
// the builder has set the handles. The builder leaves playerindex at its default, so the caller
// sets the seat before the first refresh. When the seat has no record, a refresh returns early and
// the badge keeps what it last showed.
std::string RankNameOf(const Player& player) {
  const std::vector<std::string> ranks = LocalizationText::index102();
  // This also keeps the clamp below valid: with an empty table its upper bound would be -1.
  if (ranks.empty()) return {};
  int level = 0;
  // Each entry is ranked in turn; the last one's rank is what stays shown.
  for (const auto& entry : player.datatopscore->datalist)
    level = ScoreController::CalculateLevel(entry.exp).lvl;
  // A level past the table takes the last name: with 10 names, level 12 reads entry 9.
  level = std::clamp(level, 0, static_cast<int>(ranks.size()) - 1);
  return ranks[static_cast<std::size_t>(level)];
}

// Gives none when there is no match or the index lies outside the list; FreshIcons and FreshScore
// test for that before they touch a label.
Ref<Player> PlayerGUI::GetDataPlayer() const {
  auto* core = CoreController::Instant();
  if (!core || !core->gameState || !core->gameState->players) return nullptr;
  const auto& list = core->gameState->players->playerslist;
  if (playerindex < 0 || playerindex >= static_cast<int>(list.size())) return nullptr;
  return list[static_cast<std::size_t>(playerindex)];
}

void PlayerGUI::FreshIcons() {
  Ref<Player> p = GetDataPlayer();
  if (!p) return;
  player = p;
  if (longName) longName->SetText(p->dataplayer->playername);
  if (longRank) longRank->SetText(RankNameOf(*p));
  if (PlayerIcon) PlayerIcon->SetElements(*p);

  // Both states are written on each call, so a player whose status is no longer leftgame gets the
  // white card and the full picture back at the next refresh.
  const bool gone = p->netdatalogin->status == PlayerNetStatus::leftgame;
  if (bgname) bgname->SetColor(gone ? engine::Color{0.5f, 0.5f, 0.5f, 1} : engine::Color::White());
  if (PlayerIcon && PlayerIcon->UserImage) PlayerIcon->UserImage->SetAlpha(gone ? 0.3f : 1.0f);

  auto* core = CoreController::Instant();
  // The hue divides by the seats of the match, not by the players present: with MaxPlayers 4,
  // index 1 gives (90 + 10) / 360, about 0.28. Without settings one seat is assumed.
  const int seats =
      core && core->gameState->gameSettings ? core->gameState->gameSettings->MaxPlayers() : 1;
  if (signcolor) signcolor->SetColor(PlayerColor(seats, playerindex));
  if (PlayerIcon && PlayerIcon->ring) PlayerIcon->ring->SetColor(PlayerColor(seats, playerindex));
}

void PlayerGUI::FreshScore() {
  Ref<Player> p = GetDataPlayer();
  if (!p) return;
  // The floor is for display only: a score of -20 is shown as 0 and the record keeps -20.
  SetSmoothScore(std::max(0, p->datagamescore->score));
}

void PlayerGUI::SetSmoothScore(int n) {
  if (scoreDigit) {
    // The counter goes before the plain label because the builder puts both on the same text node;
    // the plain write serves a badge without a counter.
    scoreDigit->SetSmooth(n, !scoreDigit->isActiveAndEnabled());
  } else if (score) {
    score->SetText(std::to_string(n));
  }
}

void PlayerGUI::FreshShips() {
  auto* core = CoreController::Instant();
  if (!core || !gUIViewShipsPlayer) return;
  const auto& fields = core->gameState->dataField;
  // dataField is indexed by the same seat number as the player list; an empty entry leaves the
  // summary unchanged.
  if (playerindex < 0 || playerindex >= static_cast<int>(fields.size())) return;
  if (const auto& field = fields[static_cast<std::size_t>(playerindex)])
    gUIViewShipsPlayer->UpdateStatusShips(*field);
}

namespace {

engine::Text& AddLabel(engine::Node& parent, const std::string& name, int size, bool bold) {
  engine::Node& n = parent.AddChild(name);
  auto& text = n.AddComponent<engine::Text>();
  text.SetFontSize(size);
  text.SetFontStyle(bold ? engine::FontStyle::Bold : engine::FontStyle::Normal);
  text.SetAlignment(engine::TextAnchor::MiddleLeft);
  text.SetWrap(false);
  text.SetBestFit(true, 14, size);
  text.SetColor(engine::Color::Bytes(27, 58, 92));
  text.SetRaycastTarget(false);
  return text;
}

void Place(engine::Node& n, engine::Vec2 anchor, engine::Vec2 pivot, engine::Vec2 pos,
           engine::Vec2 size) {
  auto& rt = n.rectTransform();
  // Both anchors on one point make sizeDelta the size itself and pos the offset of the pivot from
  // that point.
  rt.SetAnchors(anchor, anchor);
  rt.SetPivot(pivot);
  rt.SetAnchoredPosition(pos);
  rt.SetSizeDelta(size);
}

}  // namespace

PlayerGUI& MakePlayerGUI(engine::Node& parent) {
  engine::Node& node = parent.AddChild("PlayerGUI");
  auto& rt = node.rectTransform();
  // Anchored across the parent's whole width, so the -8 below leaves 4 units free on each side: a
  // parent 400 wide gives a badge of 392.
  rt.SetAnchors({0, 0}, {1, 0});
  rt.SetPivot({0.5f, 0});
  rt.SetSizeDelta({-8, 112});
  rt.SetAnchoredPosition({0, 4});
  auto& badge = node.AddComponent<PlayerGUI>();
  auto& fader = node.AddComponent<AnimeFaderGUI>();
  fader.durationFadeIn = 0.4f;

  engine::Node& bg = node.AddChild("bgname");
  bg.rectTransform().Stretch();
  auto& bgimage = bg.AddComponent<engine::Image>();
  bgimage.SetSprite(BattlePictures::Piece("battle/badge_frame"));
  bgimage.SetType(engine::Image::Type::Sliced);
  bgimage.SetRaycastTarget(false);
  badge.bgname = bgimage;

  engine::Node& sign = node.AddChild("signcolor");
  Place(sign, {0, 0.5f}, {0, 0.5f}, {10, 0}, {30, 48});
  auto& signimage = sign.AddComponent<engine::Image>();
  signimage.SetSprite(BattlePictures::Piece("battle/player_sign"));
  signimage.SetRaycastTarget(false);
  badge.signcolor = signimage;

  PlayerIconGUI& icon = MakePlayerIconGUI(node, 92);
  Place(icon.node(), {0, 0.5f}, {0, 0.5f}, {46, 0}, {92, 92});
  badge.PlayerIcon = icon;

  // Three rows right of the avatar: the name, the rank, the fleet summary; the score at the
  // top right.
  // The name: a long one is cut at the badge's edge rather than shrunk out of reading, and a tap
  // widens it to show the whole name.
  LongName& longname = MakeLongName(node, "longName", {226, 40});
  // The text column starts 10 units past the avatar, which spans 46 to 138. The rows fill the
  // height of 112 exactly: 4 free, name 40, rank 28, summary 36, 4 free.
  Place(longname.node(), {0, 1}, {0, 1}, {148, -4}, {226, 40});
  longname.isShowShortLabelBG = false;
  longname.showFrameBGShort = false;
  // A clear plate takes the taps on the name.
  longname.node().AddComponent<engine::Image>().SetColor(engine::Color::Clear());
  engine::Text& name = *longname.label;
  name.SetFontSize(34);
  name.SetFontStyle(engine::FontStyle::Bold);
  name.SetBestFit(true, 26, 34);
  name.SetColor(engine::Color::Bytes(27, 58, 92));
  name.SetRaycastTarget(false);
  badge.longName = name;
  badge.longNameFrame = longname;
  engine::Text& rank = AddLabel(node, "longRank", 24, false);
  Place(rank.node(), {0, 1}, {0, 1}, {148, -44}, {226, 28});
  badge.longRank = rank;

  engine::Text& scoretext = AddLabel(node, "score", 40, true);
  Place(scoretext.node(), {1, 1}, {1, 1}, {-14, -4}, {90, 64});
  scoretext.SetAlignment(engine::TextAnchor::MiddleRight);
  scoretext.SetText("0");
  auto& digit = scoretext.node().AddComponent<SmoothDigit>();
  digit.label = scoretext;
  digit.seconds = 1;
  badge.score = scoretext;
  badge.scoreDigit = digit;

  // The summary's four slots are 1.9 icon sizes wide each: 30 units high fits 228 across.
  constexpr float kSummaryIcon = 30;
  engine::Node& summary = node.AddChild("summary");
  Place(summary, {0, 0}, {0, 0}, {148, 4}, {kSummaryIcon * 7.6f, kSummaryIcon * 1.2f});
  GUIViewShipsPlayer& ships = MakeGuiViewShipsPlayer(summary, kSummaryIcon);
  badge.gUIViewShipsPlayer = ships;
  return badge;
}

}  // namespace nf
