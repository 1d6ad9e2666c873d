// SPDX-License-Identifier: GPL-3.0-or-later
// The layer table of the code, checked include by include. A folder may use the folders below it;
// the exceptions the table names are written out here as data, so a wrong arrow fails a test
// instead of waiting for a review.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Rule {
  std::set<std::string> folders;  // folders that may be used through any of their headers
  // Folders that may be used only through the headers listed (paths from src/).
  std::map<std::string, std::set<std::string>> onlyThrough;
};

// From the top down:
//   app
//   menus battle online   (menus and battle open each other's panels through their hubs;
//                          online reaches menus only through MenuController's routes)
//   flow
//   rules                 (no engine; of platform only random, log and stored records)
//   core                  (plain C++ over records, without the engine either)
//   toolkit               (may read core records)
//   text commerce
//   engine
//   platform
//   server                (its own tree over core, rules and platform)
const std::map<std::string, Rule>& Table() {
  static const std::map<std::string, Rule> table = {
      {"app",
       {{"menus", "battle", "online", "flow", "rules", "core", "toolkit", "text", "commerce",
         "engine", "platform"},
        {}}},
      {"menus",
       {{"battle", "flow", "rules", "core", "toolkit", "text", "commerce", "engine", "platform"},
        {}}},
      {"battle",
       {{"menus", "flow", "rules", "core", "toolkit", "text", "commerce", "engine", "platform"},
        {}}},
      {"online",
       {{"flow", "rules", "core", "toolkit", "text", "commerce", "engine", "platform"},
        {{"menus", {"menus/menu_controller.h"}}}}},
      {"flow", {{"rules", "core", "toolkit", "text", "commerce", "engine", "platform"}, {}}},
      {"rules",
       {{"core", "text", "commerce"},
        {{"platform", {"platform/random.h", "platform/log.h", "platform/stored_record.h"}}}}},
      {"core", {{"text", "commerce", "platform"}, {}}},
      {"toolkit", {{"core", "text", "commerce", "engine", "platform"}, {}}},
      {"text", {{"engine", "platform"}, {}}},
      {"commerce", {{"engine", "platform"}, {}}},
      {"engine", {{"platform"}, {}}},
      {"platform", {{}, {}}},
      {"server", {{"core", "rules", "platform"}, {}}},
  };
  return table;
}

// The folder of the layer table a path from the root names: the first part under src/, or the
// server's own tree.
std::string LayerOf(const fs::path& relative) {
  auto part = relative.begin();
  if (part == relative.end()) return {};
  if (*part == "server") return "server";
  if (*part != "src" || ++part == relative.end()) return {};
  return part->string();
}

// One include of ours that the table refuses, as "file:line: message".
std::vector<std::string> CheckFile(const fs::path& root, const fs::path& file) {
  static const std::regex include(R"(^\s*#\s*include\s*([<"])([^">]+)[">])");
  const fs::path relative = fs::relative(file, root);
  const std::string from = LayerOf(relative);
  const auto& table = Table();
  std::vector<std::string> problems;
  std::ifstream in(file);
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    std::smatch m;
    if (!std::regex_search(line, m, include)) continue;
    const std::string target = m[2];
    const std::string where = relative.generic_string() + ":" + std::to_string(number) + ": ";
    const std::string first = fs::path(target).begin()->string();
    // Our headers are named from src/ (or as server/...); a quoted name that is not one of ours
    // is a path relative to the file, which would let an arrow past the table unseen.
    const bool ours = table.count(first) > 0;
    if (!ours) {
      if (m[1] == "\"") problems.push_back(where + "\"" + target + "\" is not named from src/");
      continue;
    }
    if (first == from) continue;
    const Rule& rule = table.at(from);
    if (rule.folders.count(first)) continue;
    if (auto only = rule.onlyThrough.find(first); only != rule.onlyThrough.end()) {
      if (only->second.count(target)) continue;
      std::string list;
      for (const auto& h : only->second) list += (list.empty() ? "" : ", ") + h;
      problems.push_back(where + from + " may use " + first + " only through " + list + ", not " +
                         target);
      continue;
    }
    problems.push_back(where + from + " may not use " + first + " (" + target + ")");
  }
  return problems;
}

struct Scan {
  int files = 0;
  std::vector<std::string> problems;
};

Scan CheckTree(const fs::path& root) {
  Scan scan;
  for (const char* top : {"src", "server"}) {
    if (!fs::exists(root / top)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(root / top)) {
      const auto ext = entry.path().extension();
      if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
      const fs::path relative = fs::relative(entry.path(), root);
      if (!Table().count(LayerOf(relative))) {
        scan.problems.push_back(relative.generic_string() + ": a folder the table does not know");
        continue;
      }
      ++scan.files;
      for (auto& p : CheckFile(root, entry.path())) scan.problems.push_back(std::move(p));
    }
  }
  return scan;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const auto& l : lines) all += l + "\n";
  return all;
}

TEST(Layers, EveryIncludeOfTheTreeFollowsTheTable) {
  const Scan scan = CheckTree(NF_SOURCE_ROOT);
  ASSERT_GT(scan.files, 0) << "no sources found under " << NF_SOURCE_ROOT;
  EXPECT_TRUE(scan.problems.empty()) << Joined(scan.problems);
}

// A small tree with one include of every kind: the check must name each wrong arrow and pass
// each allowed one, or the whole-tree test above proves nothing.
TEST(Layers, TheCheckFindsWrongArrowsAndPassesAllowedOnes) {
  const fs::path root = fs::temp_directory_path() / ("nf_layers_" + std::to_string(getpid()));
  fs::remove_all(root);
  const struct {
    const char* file;
    const char* include;
    bool allowed;
  } cases[] = {
      {"src/core/a.h", "#include \"platform/log.h\"", true},
      {"src/core/b.h", "#include \"engine/node.h\"", false},
      {"src/core/c.h", "#include \"rules/ships_controller.h\"", false},
      {"src/rules/a.cpp", "#include \"platform/random.h\"", true},
      {"src/rules/b.cpp", "#include \"platform/services.h\"", false},
      {"src/rules/c.cpp", "  #  include <engine/time.h>", false},
      {"src/online/a.cpp", "#include \"menus/menu_controller.h\"", true},
      {"src/online/b.cpp", "#include \"menus/menu_main.h\"", false},
      {"src/online/c.cpp", "#include \"battle/gui_field.h\"", false},
      {"src/menus/a.cpp", "#include \"battle/gui_field.h\"", true},
      {"src/toolkit/a.cpp", "#include \"core/game_state.h\"", true},
      {"src/toolkit/b.cpp", "#include \"menus/menu_main.h\"", false},
      {"src/platform/a.cpp", "#include \"core/enums.h\"", false},
      {"src/text/a.h", "#include \"commerce/count_access.h\"", false},
      {"src/engine/a.cpp", "#include \"../menus/menu_main.h\"", false},
      {"src/engine/b.cpp", "#include <SDL2/SDL.h>", true},
      {"server/api/a.cpp", "#include \"rules/rules_build.h\"", true},
      {"server/api/b.cpp", "#include \"server/store/store.h\"", true},
      {"server/api/c.cpp", "#include \"flow/game_controller.h\"", false},
      {"src/app/a.cpp", "#include \"server/store/store.h\"", false},
  };
  for (const auto& c : cases) {
    fs::create_directories((root / c.file).parent_path());
    std::ofstream(root / c.file) << "// fixture\n" << c.include << "\n";
  }
  const Scan scan = CheckTree(root);
  EXPECT_EQ(scan.files, static_cast<int>(std::size(cases)));
  for (const auto& c : cases) {
    const std::string at = std::string(c.file) + ":2: ";
    bool reported = false;
    for (const auto& p : scan.problems) reported = reported || p.rfind(at, 0) == 0;
    EXPECT_EQ(reported, !c.allowed) << c.file << " " << c.include << "\n" << Joined(scan.problems);
  }
  fs::remove_all(root);
}

}  // namespace
