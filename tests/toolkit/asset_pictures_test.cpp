// SPDX-License-Identifier: GPL-3.0-or-later
// The shipped pictures, drawn by the same picture loader the game uses: every file draws at its
// declared size, the ship sheets and the strike icon sheet keep the layout the battle screen cuts
// them by, and the nine-slice and animation tables name pictures that exist.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/file_text.h"

namespace {

namespace fs = std::filesystem;

const fs::path kAssets = NF_ASSETS_DIR;

std::string ReadFile(const fs::path& file) {
  return platform::ReadWholeFile(file).value_or("");
}

// A decoded picture as RGBA bytes.
struct Pixels {
  int w = 0, h = 0;
  std::vector<uint8_t> rgba;
  uint8_t Alpha(int x, int y) const { return rgba[(static_cast<size_t>(y) * w + x) * 4 + 3]; }
  // how many pixels of the rectangle are clearly visible
  int Opaque(int x0, int y0, int x1, int y1, int threshold = 64) const {
    int n = 0;
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) n += Alpha(x, y) > threshold;
    }
    return n;
  }
};

std::optional<Pixels> Load(const fs::path& file) {
  SDL_Surface* raw = IMG_Load(file.string().c_str());
  if (!raw) return std::nullopt;
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ABGR8888, 0);
  SDL_FreeSurface(raw);
  if (!rgba) return std::nullopt;
  Pixels p;
  p.w = rgba->w;
  p.h = rgba->h;
  p.rgba.resize(static_cast<size_t>(p.w) * p.h * 4);
  for (int y = 0; y < p.h; ++y) {
    const auto* row = static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch;
    std::copy(row, row + p.w * 4, p.rgba.begin() + static_cast<ptrdiff_t>(y) * p.w * 4);
  }
  SDL_FreeSurface(rgba);
  return p;
}

std::vector<fs::path> AllPictures() {
  std::vector<fs::path> files;
  for (const auto& e : fs::recursive_directory_iterator(kAssets)) {
    if (e.path().extension() == ".svg") files.push_back(e.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

TEST(AssetPictures, EveryPictureDrawsAtItsDeclaredSize) {
  const std::regex size(R"re(<svg[^>]*\swidth="(\d+)"[^>]*\sheight="(\d+)")re");
  const auto files = AllPictures();
  ASSERT_GT(files.size(), 50u);
  for (const auto& file : files) {
    const std::string name = fs::relative(file, kAssets).string();
    const std::string text = ReadFile(file);
    std::smatch m;
    ASSERT_TRUE(std::regex_search(text, m, size)) << name << ": no pixel size";
    const auto pixels = Load(file);
    ASSERT_TRUE(pixels) << name << ": " << IMG_GetError();
    EXPECT_EQ(pixels->w, std::stoi(m[1])) << name;
    EXPECT_EQ(pixels->h, std::stoi(m[2])) << name;
    EXPECT_GT(pixels->Opaque(0, 0, pixels->w, pixels->h, 8), 0) << name << " draws nothing";
    // the loader knows no text, links or filters: a picture must not lean on them
    for (const char* unsupported : {"<text", "<use", "<filter", "<clipPath", "<mask", "<image"}) {
      EXPECT_EQ(text.find(unsupported), std::string::npos) << name << " uses " << unsupported;
    }
  }
}

// Each ship set is cut into four rows 334 px high, from the top: 1 deck (334 px wide), 2 decks
// (634), 3 decks (934), 4 decks (1234). A ship must reach both ends of its rectangle and leave
// the rest of its row empty, or the cut pictures show a ship too short or a piece of another.
TEST(AssetPictures, ShipSheetsKeepTheFourRectangles) {
  const auto sets = fs::directory_iterator(kAssets / "Ships");
  int count = 0;
  for (const auto& e : sets) {
    if (e.path().extension() != ".svg") continue;
    ++count;
    const std::string name = e.path().filename().string();
    const auto p = Load(e.path());
    ASSERT_TRUE(p) << name;
    ASSERT_EQ(p->w, 1234) << name;
    ASSERT_EQ(p->h, 1336) << name;
    for (int decks = 1; decks <= 4; ++decks) {
      const int top = (decks - 1) * 334, width = 334 + 300 * (decks - 1);
      EXPECT_GT(p->Opaque(0, top, 40, top + 334), 500) << name << " " << decks << ": stern";
      EXPECT_GT(p->Opaque(width - 60, top, width, top + 334), 200) << name << " " << decks;
      EXPECT_EQ(p->Opaque(width, top, 1234, top + 334), 0) << name << " " << decks << ": spill";
      // the picture is centred across its row, so the turned ship sits on its cells
      EXPECT_EQ(p->Opaque(0, top, width, top + 8), 0) << name << " " << decks << ": top edge";
      EXPECT_EQ(p->Opaque(0, top + 326, width, top + 334), 0) << name << " " << decks;
    }
  }
  EXPECT_GE(count, 3);
}

// Eight icons in 2 rows of 4; each must show something and no two may look alike.
TEST(AssetPictures, StrikeIconSheetHoldsEightDistinctIcons) {
  const auto p = Load(kAssets / "ShootIcons/shooticonset0.svg");
  ASSERT_TRUE(p);
  const int cw = p->w / 4, ch = p->h / 2;
  auto cell = [&](int k) {
    std::vector<uint8_t> out;
    const int x0 = (k % 4) * cw, y0 = (k / 4) * ch;
    for (int y = y0; y < y0 + ch; ++y) {
      for (int x = x0; x < x0 + cw; ++x) {
        out.push_back(p->rgba[(static_cast<size_t>(y) * p->w + x) * 4]);  // red: the lit cells
      }
    }
    return out;
  };
  std::vector<std::vector<uint8_t>> cells;
  for (int k = 0; k < 8; ++k) cells.push_back(cell(k));
  for (int a = 0; a < 8; ++a) {
    for (int b = a + 1; b < 8; ++b) {
      size_t differ = 0;
      for (size_t i = 0; i < cells[a].size(); ++i)
        differ += std::abs(cells[a][i] - cells[b][i]) > 60;
      EXPECT_GT(differ, cells[a].size() / 20) << "icons " << a << " and " << b << " look alike";
    }
  }
}

// Hit, wounded and miss are told apart by shape as well as colour: their outlines differ.
TEST(AssetPictures, CellMarksDifferInShape) {
  const char* names[] = {"battle/cell_hit", "battle/cell_wounded", "battle/cell_miss"};
  std::vector<Pixels> marks;
  for (const char* n : names) {
    auto p = Load(kAssets / (std::string(n) + ".svg"));
    ASSERT_TRUE(p) << n;
    marks.push_back(*p);
  }
  for (int a = 0; a < 3; ++a) {
    for (int b = a + 1; b < 3; ++b) {
      int differ = 0;
      for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 100; ++x)
          differ += (marks[a].Alpha(x, y) > 64) != (marks[b].Alpha(x, y) > 64);
      }
      EXPECT_GT(differ, 1000) << names[a] << " and " << names[b];
    }
  }
}

TEST(AssetPictures, SliceAndAnimationTablesNameRealPictures) {
  const auto slices = nlohmann::json::parse(ReadFile(kAssets / "slices.json"), nullptr, false);
  ASSERT_TRUE(slices.is_object());
  ASSERT_TRUE(slices.contains("slices"));
  for (const auto& [name, s] : slices["slices"].items()) {
    const auto p = Load(kAssets / (name + ".svg"));
    ASSERT_TRUE(p) << name;
    const int l = s.value("left", -1), t = s.value("top", -1), r = s.value("right", -1),
              b = s.value("bottom", -1);
    EXPECT_TRUE(l >= 0 && t >= 0 && r >= 0 && b >= 0) << name;
    EXPECT_LT(l + r, p->w) << name << ": no stretchable middle across";
    EXPECT_LT(t + b, p->h) << name << ": no stretchable middle down";
  }
  const auto anim = nlohmann::json::parse(ReadFile(kAssets / "animations.json"), nullptr, false);
  ASSERT_TRUE(anim.contains("animlastic"));
  ASSERT_GE(anim["animlastic"].size(), 3u);
  EXPECT_EQ(anim["animlastic"][0], "lastic");  // the blink starts and ends on the open eyes
  for (const auto& frame : anim["animlastic"]) {
    EXPECT_TRUE(fs::exists(kAssets / (frame.get<std::string>() + ".svg"))) << frame;
  }
}

}  // namespace
