// SPDX-License-Identifier: GPL-3.0-or-later
#include "menus/record_chart.h"

#include <algorithm>

#include "core/enums.h"
#include "engine/image.h"
#include "toolkit/menu_builders.h"

namespace nf {

namespace {

// Colours that read on the light panels and on the night theme's dark ones alike.
constexpr engine::Color kBarColor{0.22f, 0.52f, 0.88f, 1};
// Shared by the accuracy dots, the "100%" mark and the legend entry, which ties the right-hand
// scale to the curve.
constexpr engine::Color kLineColor{0.84f, 0.16f, 0.3f, 1};
constexpr engine::Color kWinColor{0.86f, 0.55f, 0.0f, 1};
// The size of a match's dot, and the approximate distance between the small squares that join two
// dots.
constexpr float kDot = 18, kStep = 7;

// Positions count from the parent's bottom left corner, and the pivot is the middle of the box's
// lower edge, so a bar stands on the base line. Callers that place a box by its centre change the
// pivot.
engine::Image& Box(engine::Node& parent, const std::string& name, engine::Color color) {
  engine::Node& n = parent.AddChild(name);
  auto& rt = n.rectTransform();
  rt.SetAnchors({0, 0}, {0, 0});
  rt.SetPivot({0.5f, 0});
  auto& image = n.AddComponent<engine::Image>();
  image.SetColor(color);
  image.SetRaycastTarget(false);
  return image;
}

}  // namespace

// Collects the matches in which this device's seat had the given name on the given field size. The
// list is walked from its back, so its last match becomes the first point, which the chart draws
// at the left.
std::vector<RecordPoint> PlayerRecord(const std::vector<FinishedMatch>& kept,
                                      const std::string& name, int field) {
  std::vector<RecordPoint> out;
  for (auto it = kept.rbegin(); it != kept.rend(); ++it) {
    const GameState& state = *it->gamestate;
    const auto& seats = state.players->playerslist;
    // Skips a match whose local seat is not in its player list; the index below needs this check.
    if (it->localseat < 0 || it->localseat >= static_cast<int>(seats.size())) continue;
    if (state.gameSettings->FieldSize() != field) continue;
    const Player& seat = *seats[static_cast<std::size_t>(it->localseat)];
    if (seat.dataplayer->playername != name) continue;
    const DataGameScore& score = *seat.datagamescore;
    RecordPoint point;
    point.score = std::max(0, score.score);
    // Whole percents, rounded down: 7 hits in 12 shots give 700 / 12 = 58. A match without shots
    // counts as 0, which also avoids dividing by zero.
    point.accuracy =
        score.totalshoot > 0 ? std::clamp(score.hit * 100 / score.totalshoot, 0, 100) : 0;
    point.win = score.resultat == ScoreResultat::win;
    out.push_back(point);
  }
  return out;
}

// Draws the whole chart anew from the points; nothing of the previous drawing is reused. The plot
// and the empty message are shown in turn, never both.
void RecordChart::SetRecord(const std::vector<RecordPoint>& points) {
  points_ = points;
  if (emptylabel) emptylabel->SetActive(points.empty());
  engine::Node* area = plot.get();
  if (!area) return;
  for (const auto& child : area->children()) engine::Destroy(child.get());
  area->SetActive(!points.empty());
  if (points.empty()) return;
  // Starting at 1 keeps the division for the bar heights valid when every score is 0.
  int best = 1;
  for (const auto& p : points) best = std::max(best, p.score);
  if (scale) scale->SetText(std::to_string(best));

  const float width = area->rectTransform().rect().width;
  const float h = kPlotHeight;
  // The width is shared among the number of matches that can be kept, not the number given, so
  // columns keep their size and a short record fills only the left part. More points than that
  // would run past the right edge.
  const float slot = width / static_cast<float>(FinishedMatches::kept);
  // The middle of a slot: point 0 is at half a slot, point 2 at two and a half.
  auto x = [&](std::size_t i) { return slot * (static_cast<float>(i) + 0.5f); };
  auto y = [&](int accuracy) { return h * static_cast<float>(accuracy) / 100.0f; };
  for (std::size_t i = 0; i < points.size(); ++i) {
    const RecordPoint& p = points[i];
    // Heights are relative to the best score: 150 against a best of 300 fills half the plot. The
    // minimum of 4 keeps a match with no score visible.
    const float bar = std::max(4.0f, h * static_cast<float>(p.score) / static_cast<float>(best));
    engine::Image& column = Box(*area, "bar_" + std::to_string(i), kBarColor);
    column.rectTransform().SetSizeDelta({slot * 0.62f, bar});
    column.rectTransform().SetAnchoredPosition({x(i), 0});
    if (p.win) {
      engine::Node& star = area->AddChild("win_" + std::to_string(i));
      auto& rt = star.rectTransform();
      rt.SetAnchors({0, 0}, {0, 0});
      rt.SetPivot({0.5f, 0});
      rt.SetSizeDelta({slot, 44});
      // The star sits above the plot, so it never covers a bar: 4 + 44 = 48 fits the 50 that
      // MakeRecordChart leaves free there.
      rt.SetAnchoredPosition({x(i), h + 4});
      auto& mark = menus::MakeLabel(star, "", "\u2605", 40);
      mark.SetColor(kWinColor);
    }
  }
  // The accuracy: a dot at each match, joined by small steps to the next one.
  for (std::size_t i = 0; i < points.size(); ++i) {
    engine::Image& dot = Box(*area, "dot_" + std::to_string(i), kLineColor);
    // The centre of the dot, not its lower edge, has to mark the accuracy.
    dot.rectTransform().SetPivot({0.5f, 0.5f});
    dot.rectTransform().SetSizeDelta({kDot, kDot});
    dot.rectTransform().SetAnchoredPosition({x(i), y(points[i].accuracy)});
    // The last match has no next one to be joined to, and the code below reads point i + 1.
    if (i + 1 == points.size()) continue;
    engine::Node& line = area->AddChild("line_" + std::to_string(i));
    // Stretched over the whole plot, so the positions inside it are the same as those of the dots.
    line.rectTransform().Stretch();
    const float x0 = x(i), y0 = y(points[i].accuracy), x1 = x(i + 1),
                y1 = y(points[i + 1].accuracy);
    const float length = std::hypot(x1 - x0, y1 - y0);
    // A distance of 100 gives 14 steps and so 13 squares, since the loop leaves out both ends,
    // where the dots are. Dots closer than 14 get none between them.
    const int steps = std::max(1, static_cast<int>(length / kStep));
    for (int k = 1; k < steps; ++k) {
      const float t = static_cast<float>(k) / static_cast<float>(steps);
      engine::Image& bit = Box(line, "step", kLineColor);
      bit.rectTransform().SetPivot({0.5f, 0.5f});
      bit.rectTransform().SetSizeDelta({6, 6});
      bit.rectTransform().SetAnchoredPosition({x0 + (x1 - x0) * t, y0 + (y1 - y0) * t});
    }
  }
}

// Builds the fixed parts only: heading, frame, scale labels and legend. The bars and dots appear
// with the first SetRecord that has points.
RecordChart& MakeRecordChart(engine::Node& parent, float width) {
  engine::Node& root = parent.AddChild("RecordChart");
  auto& rt = root.rectTransform();
  rt.SetAnchors({0.5f, 1}, {0.5f, 1});
  rt.SetPivot({0.5f, 1});
  rt.SetSizeDelta({width, RecordChart::kHeight});
  auto& chart = root.AddComponent<RecordChart>();

  engine::Node& head = root.AddChild("heading");
  head.rectTransform().SetAnchors({0, 1}, {1, 1});
  head.rectTransform().SetPivot({0.5f, 1});
  head.rectTransform().SetSizeDelta({0, 90});
  menus::MakeFixedLabel(head, "", {"Последние бои", "Recent matches"}, 50,
                        engine::TextAnchor::LowerLeft)
      .SetFontStyle(engine::FontStyle::Bold);

  // The plot, with the best score at the top of its left edge and 100 % at the right one.
  engine::Node& frame = root.AddChild("frame");
  frame.rectTransform().SetAnchors({0, 1}, {1, 1});
  frame.rectTransform().SetPivot({0.5f, 1});
  // The extra 60 equals the insets of the plot, 10 below and 50 above, so the plot is exactly
  // kPlotHeight high, the height SetRecord computes with.
  frame.rectTransform().SetSizeDelta({0, RecordChart::kPlotHeight + 60});
  frame.rectTransform().SetAnchoredPosition({0, -100});
  auto& back = frame.AddComponent<engine::Image>();
  back.SetColor({0.5f, 0.6f, 0.75f, 0.16f});
  back.SetRaycastTarget(false);
  engine::Node& area = frame.AddChild("plot");
  area.rectTransform().Stretch({90, 10}, {-90, -50});
  chart.plot = &area;
  engine::Node& top = frame.AddChild("scale");
  top.rectTransform().SetAnchors({0, 1}, {0, 1});
  top.rectTransform().SetPivot({0, 1});
  top.rectTransform().SetSizeDelta({86, 50});
  top.rectTransform().SetAnchoredPosition({4, -40});
  chart.scale = &menus::MakeLabel(top, "", "", 30, engine::TextAnchor::MiddleLeft);
  engine::Node& percent = frame.AddChild("percent");
  percent.rectTransform().SetAnchors({1, 1}, {1, 1});
  percent.rectTransform().SetPivot({1, 1});
  percent.rectTransform().SetSizeDelta({86, 50});
  percent.rectTransform().SetAnchoredPosition({-4, -40});
  menus::MakeLabel(percent, "", "100%", 30, engine::TextAnchor::MiddleRight).SetColor(kLineColor);

  // A child of the frame, not of the plot: SetRecord destroys the plot's children and hides the
  // plot just when this message is needed.
  engine::Node& empty = frame.AddChild("emptylabel");
  empty.rectTransform().Stretch({20, 0}, {-20, 0});
  menus::MakeFixedLabel(
      empty, "", {"Здесь появятся ваши последние бои", "Your recent matches will show here"}, 40);
  chart.emptylabel = &empty;

  // The legend under the plot.
  engine::Node& legend = root.AddChild("legend");
  legend.rectTransform().SetAnchors({0, 0}, {1, 0});
  legend.rectTransform().SetPivot({0.5f, 0});
  legend.rectTransform().SetSizeDelta({0, 70});
  // Each key takes the colour constant its marks are drawn with, and left and right are fractions
  // of the legend's width.
  const struct {
    const char* name;
    TextPair text;
    engine::Color color;
    float left, right;
  } keys[] = {
      {"score", {"\u25A0 очки за бой", "\u25A0 score"}, kBarColor, 0.0f, 0.34f},
      {"accuracy", {"\u25CF точность", "\u25CF accuracy"}, kLineColor, 0.34f, 0.68f},
      {"wins", {"\u2605 победа", "\u2605 win"}, kWinColor, 0.68f, 1.0f},
  };
  for (const auto& k : keys) {
    engine::Node& n = legend.AddChild(k.name);
    n.rectTransform().SetAnchors({k.left, 0}, {k.right, 1});
    n.rectTransform().SetSizeDelta({-8, 0});
    menus::MakeFixedLabel(n, "", k.text, 34).SetColor(k.color);
  }
  return chart;
}

}  // namespace nf
