// SPDX-License-Identifier: GPL-3.0-or-later
// The player's record over the matches kept on this device, drawn small: a bar per match for its
// score (oldest on the left), the accuracy of each match as a line over them (0 to 100 %), and a
// star above the matches won. The captions name the newest score and the best one.
//
// Node tree made by MakeRecordChart:
//   RecordChart               this component
//     heading                 "Recent matches"
//     plot                    bar_N, win_N, line_N (a segment from match N to N + 1), dot_N
//     legend                  what the bars, the line and the stars mean
//     emptylabel              shown when no kept match is the player's
#pragma once

#include <string>
#include <vector>

#include "core/finished_matches.h"
#include "engine/component.h"
#include "engine/node.h"
#include "engine/text.h"

namespace nf {

// One kept match as the chart shows it.
struct RecordPoint {
  int score = 0;
  int accuracy = 0;  // hits in every hundred cells fired at
  bool win = false;
  bool operator==(const RecordPoint&) const = default;
};

// The matches of `kept` (newest first) in which the device's seat was played by `name`, on seas
// of `field` cells a side, oldest first.
std::vector<RecordPoint> PlayerRecord(const std::vector<FinishedMatch>& kept,
                                      const std::string& name, int field);

class RecordChart : public engine::Component {
 public:
  static constexpr float kPlotHeight = 260;
  // The whole chart: heading, plot with its margins, legend.
  static constexpr float kHeight = 90 + 10 + kPlotHeight + 60 + 70;

  engine::Handle<engine::Node> plot, emptylabel;
  engine::Handle<engine::Text> scale;  // the best score, at the top of the bars

  void SetRecord(const std::vector<RecordPoint>& points);
  const std::vector<RecordPoint>& Record() const { return points_; }

 private:
  std::vector<RecordPoint> points_;
};

RecordChart& MakeRecordChart(engine::Node& parent, float width);

}  // namespace nf
