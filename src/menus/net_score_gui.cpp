// SPDX-License-Identifier: GPL-3.0-or-later
#include "menus/net_score_gui.h"

#include "menus/record_chart.h"

#include "menus/player_gui_table.h"
#include "menus/rating_star_controller.h"
#include "rules/score_controller.h"
#include "text/localization_text.h"
#include "toolkit/menu_builders.h"
#include "toolkit/screen_parts.h"

namespace nf {

// Fills the statistics panel for one player and keeps its blocks stacked. SetScore writes the
// match figures, then neutral long-term figures, and replaces those only when the player has an
// entry for the field size. SetRecord shows or hides the chart block, and both end in ReDraw,
// because a change in which blocks are shown moves those below. MakeNetScoreGUI builds the nodes
// and fills elementlist, whose order sets the stacking and which SetScore relies on to find the
// match block.
void NetScoreGUI::SetScore(const Player& player, int field, bool ingame) {
  if (elementlist.size() > 1 && elementlist[1]) elementlist[1]->SetActive(ingame);
  // The player must have a datagamescore here, and also a netdatalogin and a dataplayer when the
  // status and name labels exist: none of them is tested for null. Only the long-term entry may be
  // missing.
  const DataGameScore& game = *player.datagamescore;
  if (status)
    status->SetText(LocalizationText::ResultLabel(game.resultat, player.netdatalogin->status));
  if (playername) menus::SetOneLine(*playername, player.dataplayer->playername);
  // A score below zero is shown as 0, so -30 reads "0".
  if (curscore) curscore->SetText(std::to_string(game.score < 0 ? 0 : game.score));
  if (hitcount) hitcount->SetText(std::to_string(game.hit));
  if (strikecount) strikecount->SetText(std::to_string(game.totalshoot));
  if (accuracy) accuracy->SetText(std::to_string(ScoreController::CalculatePercentHit(game)) + "%");
  if (shipdestroy) shipdestroy->SetText(std::to_string(game.destroyed));
  if (discovered) discovered->SetText(std::to_string(game.discovered));

  // The long-term labels are reset first, so that a player without an entry for this field does
  // not keep the figures of the player shown before.
  const auto ranks = LocalizationText::index102();
  if (rating) {
    rating->FillRating(0);
    if (rating->nextexp) rating->nextexp->SetText(std::to_string(ScoreController::stepprogress));
  }
  if (experience) experience->SetText("0");
  if (rank) rank->SetText(ranks.empty() ? std::string() : ranks.front());
  if (wld) wld->SetText("0");
  if (elo) elo->SetText("0");

  // The entry is null when the player has no long-term data or none for this field; the values set
  // above then stand.
  if (const DataTopScore::Data* entry = PlayerGUITable::TopEntry(player, field)) {
    if (experience) experience->SetText(std::to_string(entry->exp));
    if (wld) wld->SetText(std::to_string(entry->win));
    // The callback borrows ranks and this object by reference, so it may only run before SetScore
    // returns.
    ScoreController::CalculateLevel(*entry, [&](const PlayerLevel& level) {
      // A level outside the list of rank names leaves the first name, set above, in place.
      if (rank && level.lvl >= 0 && level.lvl < static_cast<int>(ranks.size()))
        rank->SetText(ranks[static_cast<std::size_t>(level.lvl)]);
      if (rating) {
        // This replaces the fill towards 0 started above; the bar moves from its present width
        // straight to the new one.
        rating->FillRating(level.indicator);
        // Zero or less means that there is no further step to show, hence "max." in place of a
        // number.
        if (rating->nextexp)
          rating->nextexp->SetText(level.next <= 0 ? std::string("max.")
                                                   : std::to_string(level.next));
      }
    });
  }
  ReDraw();
}

void NetScoreGUI::SetRecord(bool show, const std::vector<RecordPoint>& points) {
  if (recordBlock) recordBlock->SetActive(show);
  if (show && recordChart) recordChart->SetRecord(points);
  ReDraw();
}

// Here s is the depth used so far. With blocks 494, 676 and 212 high they land at -10, -514 and
// -1200, and the container becomes 1422 high. With the match block hidden the third moves up to
// -514 and the container shrinks to 736.
void NetScoreGUI::ReDraw() {
  float s = 0;
  for (auto& block : elementlist) {
    if (!block || !block->activeSelf()) continue;
    auto& rt = block->rectTransform();
    rt.SetAnchoredPosition({rt.anchoredPosition().x, -10 - s});
    s += rt.sizeDelta().y + 10;
  }
  if (Container) {
    auto& rt = Container->rectTransform();
    // After the loop s is the bottom edge of the last shown block; the extra 10 leaves the same
    // margin below it as above the first.
    rt.SetSizeDelta({rt.sizeDelta().x, s + 10});
  }
}

namespace {

// The height of one figure row. The block heights and the row offsets are all computed from it, so
// they change together.
constexpr float kFigure = 96;

// Anchor and pivot both sit at the top edge, so ReDraw can place a block by its distance from the
// container's top, as a negative y.
engine::Node& Block(engine::Node& parent, const std::string& name, float height) {
  engine::Node& block = parent.AddChild(name);
  auto& rt = block.rectTransform();
  rt.SetAnchors({0.5f, 1}, {0.5f, 1});
  rt.SetPivot({0.5f, 1});
  rt.SetSizeDelta({menus::kColumnWidth, height});
  return block;
}

// Adds one row, `row` heights below the block's top, and returns its value label. The label's
// parent node is the row itself, which is how the callers move a row afterwards. Blocks with a
// heading or a name above their rows pass 0 and set the offset themselves.
engine::Text& Figure(engine::Node& block, const std::string& name, const TextPair& caption,
                     int row) {
  engine::Node& n = block.AddChild(name);
  auto& rt = n.rectTransform();
  rt.SetAnchors({0, 1}, {1, 1});
  rt.SetPivot({0.5f, 1});
  rt.SetSizeDelta({0, kFigure});
  rt.SetAnchoredPosition({0, -kFigure * static_cast<float>(row)});
  engine::Node& c = n.AddChild("caption");
  c.rectTransform().SetAnchors({0, 0}, {0.62f, 1});
  c.rectTransform().SetSizeDelta({-10, 0});
  menus::MakeFixedLabel(c, "", caption, 42, engine::TextAnchor::MiddleLeft);
  engine::Node& v = n.AddChild("value");
  v.rectTransform().SetAnchors({0.62f, 0}, {1, 1});
  v.rectTransform().SetSizeDelta({-10, 0});
  auto& value = menus::MakeLabel(v, "", "", 44, engine::TextAnchor::MiddleRight);
  value.SetFontStyle(engine::FontStyle::Bold);
  value.SetWrap(false);
  return value;
}

}  // namespace

NetScoreGUI& MakeNetScoreGUI(engine::Node& parent) {
  engine::Node& container = parent.AddChild("NetScoreGUI");
  auto& crt = container.rectTransform();
  crt.SetAnchors({0.5f, 1}, {0.5f, 1});
  crt.SetPivot({0.5f, 1});
  // The height is provisional: ReDraw at the end fits it to the blocks.
  crt.SetSizeDelta({menus::kColumnWidth + 20, 1200});
  auto& gui = container.AddComponent<NetScoreGUI>();
  gui.Container = &container;

  // The name, then four rows: result, rank, the star bar and experience. The block is exactly
  // that tall, so the next block follows the last row without an empty one between.
  engine::Node& player = Block(container, "block_player", 110 + kFigure * 4);
  {
    engine::Node& name = player.AddChild("playername");
    auto& rt = name.rectTransform();
    rt.SetAnchors({0, 1}, {1, 1});
    rt.SetPivot({0.5f, 1});
    rt.SetSizeDelta({0, 110});
    auto& label = menus::MakeLabel(name, "", "", 60);
    label.SetFontStyle(engine::FontStyle::Bold);
    label.SetBestFit(true, 20, 60);
    gui.playername = &label;
  }
  // Puts a row below the name, which is 110 high: row 2 goes to -110 - 192 = -302.
  auto place = [](engine::Node& node, int row) {
    node.rectTransform().SetAnchoredPosition({0, -110 - kFigure * static_cast<float>(row)});
  };
  // The result and the rank are phrases under one-word captions: their values take the wider
  // part of the row so that a long one is drawn at full size.
  auto widen = [](engine::Text& value) {
    // Depends on the tree Figure makes: the row is the value's parent and holds a child named
    // "caption".
    engine::Node& row = *value.node().parent();
    row.Find("caption")->rectTransform().SetAnchors({0, 0}, {0.4f, 1});
    value.rectTransform().SetAnchors({0.4f, 0}, {1, 1});
  };
  gui.status = &Figure(player, "status", {"Итог", "Result"}, 0);
  place(*gui.status->node().parent(), 0);
  widen(*gui.status);
  gui.rank = &Figure(player, "rank", {"Звание", "Rank"}, 0);
  place(*gui.rank->node().parent(), 1);
  widen(*gui.rank);
  {
    engine::Node& bar = player.AddChild("ratingrow");
    auto& rt = bar.rectTransform();
    rt.SetAnchors({0, 1}, {1, 1});
    rt.SetPivot({0.5f, 1});
    rt.SetSizeDelta({0, kFigure});
    place(bar, 2);
    // The number on the bar is the experience the next rank begins at; the caption says so.
    engine::Node& caption = bar.AddChild("caption");
    caption.rectTransform().SetAnchors({0, 0}, {0.44f, 1});
    caption.rectTransform().SetSizeDelta({-10, 0});
    menus::MakeFixedLabel(caption, "", {"Опыт до звания", "Next rank at"}, 38,
                          engine::TextAnchor::MiddleLeft)
        .SetBestFit(true, 22, 38);
    // The width of 0 is replaced at once by the anchors, which stretch the bar over the right part
    // of the row. The bar measures its real width at each fill, so nothing depends on the size
    // given here.
    ratingstarcontroller& stars = MakeRatingStarController(bar, {0, 56});
    auto& srt = stars.node().rectTransform();
    srt.SetAnchors({0.44f, 0.5f}, {1, 0.5f});
    srt.SetSizeDelta({-10, 56});
    srt.SetAnchoredPosition({0, 0});
    gui.rating = &stars;
  }
  gui.experience = &Figure(player, "experience", {"Опыт", "Experience"}, 0);
  place(*gui.experience->node().parent(), 3);

  // Six rows and a heading of 100. A figure added to the table below needs this count raised as
  // well, or it runs into the next block.
  engine::Node& match = Block(container, "block_match", kFigure * 6 + 100);
  {
    engine::Node& head = match.AddChild("heading");
    head.rectTransform().SetAnchors({0, 1}, {1, 1});
    head.rectTransform().SetPivot({0.5f, 1});
    head.rectTransform().SetSizeDelta({0, 100});
    menus::MakeFixedLabel(head, "", {"Этот бой", "This match"}, 50, engine::TextAnchor::LowerLeft)
        .SetFontStyle(engine::FontStyle::Bold);
  }
  // The order of this table is the order of the rows on screen; each entry ties a label handle to
  // its node name and caption.
  const struct {
    engine::Handle<engine::Text>* label;
    const char* name;
    TextPair caption;
  } figures[] = {
      {&gui.curscore, "curscore", {"Очки", "Score"}},
      {&gui.hitcount, "hitcount", {"Попадания", "Hits"}},
      {&gui.strikecount, "strikecount", {"Выстрелы", "Shots"}},
      {&gui.accuracy, "accuracy", {"Точность", "Accuracy"}},
      {&gui.shipdestroy, "shipdestroy", {"Потоплено кораблей", "Ships sunk"}},
      {&gui.discovered, "discovered", {"Найдено кораблей", "Ships found"}},
  };
  int row = 0;
  for (const auto& f : figures) {
    engine::Text& value = Figure(match, f.name, f.caption, 0);
    // The rows start under the heading: accuracy, at index 3, goes to -100 - 288 = -388.
    value.node().parent()->rectTransform().SetAnchoredPosition(
        {0, -100 - kFigure * static_cast<float>(row++)});
    *f.label = &value;
  }

  engine::Node& total = Block(container, "block_total", kFigure * 2 + 20);
  gui.wld = &Figure(total, "wld", {"Победы", "Wins"}, 0);
  gui.elo = &Figure(total, "elo", {"Рейтинг Эло", "Elo rating"}, 1);

  engine::Node& record = Block(container, "block_record", RecordChart::kHeight);
  gui.recordChart = &MakeRecordChart(record, menus::kColumnWidth);
  gui.recordBlock = &record;
  record.SetActive(false);

  // The match block must stay at index 1, since SetScore switches it by that index.
  gui.elementlist = {&player, &match, &total, &record};
  gui.ReDraw();
  return gui;
}

}  // namespace nf
