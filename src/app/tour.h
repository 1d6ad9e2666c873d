// SPDX-License-Identifier: GPL-3.0-or-later
// The screenshot tour: `ninefleets --tour DIR [--lang ru|en] [--window WxH]` builds the whole
// game scene under the headless backend and walks through every screen, panel and dialog the way
// a player would (tapping controls by their node names, starting matches from the menus, firing
// on the seas), on the virtual clock and with the shared random source seeded, so the pictures
// come out the same on every run. Where tapping is impractical (a popup, a speech bubble, an
// advert question that needs a ready advert) the screen's own public operation is called.
//
// It writes into DIR:
//   NN_name.png    one screenshot per stop, numbered in tour order
//   index.txt      one line per picture: the file name, a tab, what it shows; then a line
//                  "# ..." for each group of stops left out, saying why
//   layout.txt     the layout check of every picture (see layout_check.h): one line per
//                  problem, "NN_name.png<TAB>kind: node: detail"; empty when nothing is wrong
//
// The online screens are taken against a game server of the tour's own (see tour_server.h) and
// a second scripted device playing through it, waiting on the wall clock for their answers;
// without the server program they are skipped.
//
// The stops are tables in tour.cpp; a new screen is one more line there.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "app/layout_check.h"
#include "engine/app.h"

namespace nf {

struct TourOptions {
  std::filesystem::path dir;
  int language = 1;        // 0 Russian, 1 English
  std::uint64_t seed = 9;  // added to the fixed seed of every match of the tour
  bool dumpTrees = false;  // also NN_name.png.json: the node tree of each picture
  bool online = true;      // also the online screens, when a game server program is found
};

struct TourShot {
  std::string file;  // "01_main_menu.png"
  std::string what;  // "Main menu: ..."
  std::vector<LayoutProblem> problems;
};

struct TourResult {
  bool ok = false;
  std::string error;  // why a stop could not be reached (or a file not written)
  std::vector<TourShot> shots;
  std::vector<std::string> notes;  // what the tour left out and why ("# " lines of index.txt)
};

// Builds the game scene on `app` (initialised, headless, over an empty in-memory store) and takes
// the tour. Stops at the first screen that cannot be reached.
TourResult RunTour(engine::App& app, const TourOptions& options);

// What `ninefleets --tour` does after the app is made: the tour, its files, and a message on
// `err` for a stop that failed. Returns the exit code: 0 when every picture was written.
int TourMain(engine::App& app, const TourOptions& options, std::ostream& err);

}  // namespace nf
