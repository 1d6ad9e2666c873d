// SPDX-License-Identifier: GPL-3.0-or-later
// The screenshot tour of the game program, run as a player's machine runs it: `ninefleets --tour`
// in both languages, in portrait and landscape windows. Every picture named in the index is
// written, has the window's size and shows something; the layout check of every picture is
// clean (no cut or overlapping text, no control too small for a finger, no missing picture).
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <SDL_image.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct TourCase {
  const char* name;
  const char* lang;
  int width, height;
};

// Both languages in both orientations; English at the reference size, Russian on a small phone.
const TourCase kCases[] = {
    {"en_portrait", "en", 1080, 1920},
    {"en_landscape", "en", 1920, 1080},
    {"ru_portrait", "ru", 540, 960},
    {"ru_landscape", "ru", 960, 540},
};

// Runs a program with its arguments (no shell); its exit status, or -1 when it did not run.
int RunProgram(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  // No window and no sound device are needed: the tour draws offscreen.
  ::setenv("SDL_VIDEODRIVER", "dummy", 0);
  ::setenv("SDL_AUDIODRIVER", "dummy", 0);
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<std::string> Lines(const fs::path& file) {
  std::vector<std::string> out;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) out.push_back(line);
  return out;
}

// How many different colours a grid of sample points over the picture shows.
std::size_t SampledColours(SDL_Surface* surface) {
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
  if (!rgba) return 0;
  std::set<std::uint32_t> colours;
  const auto* pixels = static_cast<const std::uint8_t*>(rgba->pixels);
  for (int y = 0; y < rgba->h; y += 7)
    for (int x = 0; x < rgba->w; x += 7)
      colours.insert(*reinterpret_cast<const std::uint32_t*>(pixels + y * rgba->pitch + x * 4));
  SDL_FreeSurface(rgba);
  return colours.size();
}

class Tour : public ::testing::TestWithParam<TourCase> {
 protected:
  // Runs the tour into a folder of this test's own in the build tree (CTest runs the tests side
  // by side), kept for a look afterwards; exit_ is the program's exit status.
  fs::path Pictures() {
    const TourCase& c = GetParam();
    const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    const fs::path dir =
        fs::current_path() / ("tour_" + test.substr(0, test.find('/')) + "_" + c.name);
    fs::remove_all(dir);
    exit_ = RunProgram({NF_GAME_PROGRAM, "--tour", dir.string(), "--lang", c.lang, "--window",
                        std::to_string(c.width) + "x" + std::to_string(c.height)});
    return dir;
  }
  int exit_ = -1;
};

TEST_P(Tour, EveryPictureIsWrittenAtTheWindowSizeAndShowsSomething) {
  const fs::path dir = Pictures();
  ASSERT_EQ(exit_, 0) << "ninefleets --tour failed; see its message above";
  const auto index = Lines(dir / "index.txt");
  ASSERT_GE(index.size(), 20u) << "the index lists too few pictures";
  std::set<std::string> files;
  std::vector<std::string> notes;
  for (const auto& line : index) {
    // "# ..." says which stops were left out and why.
    if (line.rfind("# ", 0) == 0) {
      notes.push_back(line);
      continue;
    }
    const auto tab = line.find('\t');
    ASSERT_NE(tab, std::string::npos) << "index line without a description: " << line;
    const std::string file = line.substr(0, tab);
    EXPECT_FALSE(line.substr(tab + 1).empty()) << file;
    EXPECT_TRUE(files.insert(file).second) << file << " is listed twice";
    SDL_Surface* picture = IMG_Load((dir / file).string().c_str());
    ASSERT_NE(picture, nullptr) << file << " is missing or not a PNG";
    // The landscape stops turn a portrait window on its side.
    const bool turned = file.find("_landscape") != std::string::npos;
    const int w = GetParam().width, h = GetParam().height;
    EXPECT_EQ(picture->w, turned ? std::max(w, h) : w) << file;
    EXPECT_EQ(picture->h, turned ? std::min(w, h) : h) << file;
    // A real screen shows a background, panels, text and pictures: far more than a few colours.
    EXPECT_GE(SampledColours(picture), 24u) << file << " is blank";
    SDL_FreeSurface(picture);
  }
  // With the game server built, the online screens are taken against it; without, the index
  // says they were skipped.
  const auto listed = [&files](const std::string& stop) {
    return std::any_of(files.begin(), files.end(), [&stop](const std::string& f) {
      return f.size() > stop.size() && f.compare(f.size() - stop.size(), stop.size(), stop) == 0;
    });
  };
#ifdef NF_SERVER_BUILT
  for (const char* stop : {"_online_lobby.png", "_online_match_chat.png", "_online_account.png",
                           "_online_best_players.png"})
    EXPECT_TRUE(listed(stop)) << stop << " is not in the index";
#else
  EXPECT_FALSE(listed("_online_lobby.png"));
  EXPECT_EQ(notes.size(), 1u) << "no note says that the online stops were skipped";
#endif
  // Nothing written that the index does not name.
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.path().extension() != ".png") continue;
    EXPECT_TRUE(files.count(entry.path().filename().string()))
        << entry.path().filename() << " is not in the index";
  }
}

TEST_P(Tour, LayoutOfEveryPictureIsClean) {
  const fs::path dir = Pictures();
  ASSERT_EQ(exit_, 0) << "ninefleets --tour failed; see its message above";
  ASSERT_TRUE(fs::exists(dir / "layout.txt"));
  for (const auto& problem : Lines(dir / "layout.txt")) ADD_FAILURE() << problem;
}

INSTANTIATE_TEST_SUITE_P(Windows, Tour, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
