// SPDX-License-Identifier: GPL-3.0-or-later
// Named resources from the assets folder: lookup by name, folders in file-name order, nine-slice
// borders from the slices table, sheets cut by rectangle, and missing or broken pictures.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/app.h"
#include "engine/canvas.h"
#include "engine/image.h"
#include "engine/renderer.h"
#include "engine/resources.h"
#include "platform/file_text.h"

namespace {

using namespace engine;

TEST(Resources, FindsPicturesByNameAndFolder) {
  ASSERT_FALSE(Resources::Root().empty()) << "no assets folder found from the build tree";
  auto avatar = Resources::LoadPicture("userempty");
  ASSERT_TRUE(avatar);
  EXPECT_EQ(avatar->kind(), Picture::Kind::Svg);
  EXPECT_GT(avatar->width(), 0);
  EXPECT_EQ(Resources::LoadPicture("userempty"), avatar);  // loaded once

  auto ships = Resources::LoadAllPictures("Ships");
  ASSERT_GE(ships.size(), 1u);
  for (std::size_t i = 1; i < ships.size(); ++i) EXPECT_LT(ships[i - 1]->name(), ships[i]->name());
  EXPECT_EQ(ships[0]->width(), 1234);
  EXPECT_EQ(ships[0]->height(), 1336);
}

// A folder's pictures are listed without being read; each is read when first drawn, and a file
// in it that is no picture draws nothing and says so once.
TEST(Resources, AFolderIsReadPictureByPictureAsTheyAreDrawn) {
  const auto root =
      std::filesystem::temp_directory_path() / ("nf_folder_" + std::to_string(getpid()));
  std::filesystem::create_directories(root / "sets");
  const std::string red =
      R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="20"><rect width="20" )"
      R"(height="20" fill="#f00"/></svg>)";
  std::ofstream(root / "sets" / "a.svg") << red;
  std::ofstream(root / "sets" / "b.svg") << red;
  std::ofstream(root / "sets" / "c.png") << "no picture at all";
  const auto before = Resources::Root();
  Resources::SetRoot(root);
  {
    const auto sets = Resources::LoadAllPictures("sets");
    ASSERT_EQ(sets.size(), 3u);
    for (const auto& p : sets) EXPECT_FALSE(p->read()) << p->name();
    EXPECT_EQ(Resources::LoadPicture("sets/b"), sets[1]) << "one picture a name";
    App app(AppOptions::Headless(100, 100));
    ASSERT_EQ(app.Init(), App::InitResult::Ok);
    for (int i : {0, 2}) {
      Node& n = app.canvas().AddChild("set" + std::to_string(i));
      n.rectTransform().SetSizeDelta({40, 40});
      n.AddComponent<Image>().SetSprite(Sprite::Cut(sets[i], {0, 0, 20, 20}));
    }
    app.Frame(0.016);
    app.Draw();
    EXPECT_TRUE(sets[0]->read());
    EXPECT_EQ(sets[0]->width(), 20);
    EXPECT_FALSE(sets[1]->read()) << "never drawn";
    EXPECT_TRUE(sets[2]->read());
    EXPECT_EQ(sets[2]->width(), 0);
    EXPECT_TRUE(sets[2]->bytes().empty());
    EXPECT_EQ(app.renderer()->rasterCount(), 1u);
  }
  Resources::SetRoot(before);
  std::filesystem::remove_all(root);
}

TEST(Resources, SlicedPicturesCarryTheirBorders) {
  auto arrow = Resources::LoadSprite("battle/arrow");
  ASSERT_TRUE(arrow);
  EXPECT_EQ(arrow->border.left, 10);
  EXPECT_EQ(arrow->border.right, 72);
  auto avatar = Resources::LoadSprite("userempty");
  ASSERT_TRUE(avatar);
  EXPECT_TRUE(avatar->border.empty());
}

TEST(Resources, MissingAndBrokenPicturesGiveNothing) {
  EXPECT_EQ(Resources::LoadSprite("no/such/picture"), nullptr);
  EXPECT_TRUE(Resources::LoadAllPictures("no_such_folder").empty());
  EXPECT_EQ(Picture::FromBytes("not a picture at all", "junk"), nullptr);
  EXPECT_EQ(Picture::FromBytes("", "empty"), nullptr);
  // An image without its picture still draws (nothing) and the app carries on.
  App app(AppOptions::Headless(100, 100));
  ASSERT_EQ(app.Init(), App::InitResult::Ok);
  auto& image = app.canvas().AddChild("i").AddComponent<Image>();
  image.SetSprite(Resources::LoadSprite("no/such/picture"));
  app.Frame(0.016);
  app.Draw();
  EXPECT_EQ(app.framesDrawn(), 1);
}

TEST(Resources, ShipSheetIsCutByRectangleWithPivotAndPixelsPerUnit) {
  auto sheet = Resources::LoadAllPictures("Ships");
  ASSERT_FALSE(sheet.empty());
  auto four = Sprite::Cut(sheet[0], {0, 0, 1234, 334}, {0.5f, 0.5f}, 100);
  auto one = Sprite::Cut(sheet[0], {0, 1002, 334, 334}, {0.5f, 0.5f}, 100);
  EXPECT_EQ(four->NativeSize(), Vec2(1234, 334));
  EXPECT_EQ(Sprite::Cut(sheet[0], {0, 0, 1234, 334}, {0.5f, 0.5f}, 200)->NativeSize(),
            Vec2(617, 167));
  App app(AppOptions::Headless(1300, 400));
  ASSERT_EQ(app.Init(), App::InitResult::Ok);
  app.canvasComponent().SetScaleMode(Canvas::ScaleMode::ConstantPixelSize);
  auto& image = app.canvas().AddChild("ship").AddComponent<Image>();
  image.SetSprite(four);
  image.SetNativeSize();
  EXPECT_EQ(image.rectTransform().sizeDelta(), Vec2(1234, 334));
  image.SetSprite(one);
  image.SetNativeSize();
  EXPECT_EQ(image.rectTransform().sizeDelta(), Vec2(334, 334));
}

// The size the rasteriser itself gives a document, by drawing it whole.
std::optional<std::pair<int, int>> RasterisedSize(const std::string& bytes) {
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  SDL_Surface* s = IMG_LoadSVG_RW(rw);
  SDL_RWclose(rw);
  if (!s) return std::nullopt;
  std::pair<int, int> size{s->w, s->h};
  SDL_FreeSurface(s);
  return size;
}

// Pictures learn their size from the SVG's root tag instead of rasterising it whole; where the
// tag gives a size it must be the one the rasteriser draws, else the picture is drawn at a wrong
// size or cut wrongly.
TEST(Resources, SvgSizeIsReadFromTheRootTagAsTheRasteriserReadsIt) {
  int shipped = 0;
  for (const auto& e : std::filesystem::recursive_directory_iterator(Resources::Root())) {
    if (e.path().extension() != ".svg") continue;
    const auto bytes = platform::ReadWholeFile(e.path());
    ASSERT_TRUE(bytes);
    const auto read = SvgDocumentSize(*bytes);
    ASSERT_TRUE(read) << e.path();
    EXPECT_EQ(read, RasterisedSize(*bytes)) << e.path();
    ++shipped;
  }
  EXPECT_GT(shipped, 50);

  const std::string body = R"(><rect width="4" height="4" fill="#f00"/></svg>)";
  struct Case {
    const char* tag;
    std::optional<std::pair<int, int>> size;
  } cases[] = {
      {R"(<svg xmlns="http://www.w3.org/2000/svg" width="96" height="48")", std::pair{96, 48}},
      {R"(<svg xmlns="http://www.w3.org/2000/svg" width='20px' height='10px')", std::pair{20, 10}},
      {R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 30 12")", std::pair{30, 12}},
      {R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0,0,10.5,7.25")", std::pair{11, 8}},
      {R"(<svg xmlns="http://www.w3.org/2000/svg" stroke-width="3" viewBox="0 0 5 6")",
       std::pair{5, 6}},
      // Left to the rasteriser: other units, percentages, sizes out of reason, broken tags.
      {R"(<svg xmlns="http://www.w3.org/2000/svg" width="10mm" height="10mm")", std::nullopt},
      {R"(<svg xmlns="http://www.w3.org/2000/svg" width="50%" height="50%" viewBox="0 0 8 8")",
       std::nullopt},
      {R"(<svg xmlns="http://www.w3.org/2000/svg" width="1e9" height="4")", std::nullopt},
      {R"(<svg xmlns="http://www.w3.org/2000/svg" width="-4" height="4")", std::nullopt},
      {R"(<svg xmlns="http://www.w3.org/2000/svg" width="4")", std::nullopt},
      {R"(<svg xmlns="http://www.w3.org/2000/svg" width="4" height=")", std::nullopt},
      {R"(<svgx width="4" height="4")", std::nullopt},
  };
  for (const auto& c : cases) {
    const std::string doc = c.tag + body;
    EXPECT_EQ(SvgDocumentSize(doc), c.size) << c.tag;
    if (c.size) {
      EXPECT_EQ(RasterisedSize(doc), c.size) << c.tag;
    }
    // Whichever way the size is learnt, a picture comes out with a sane one or not at all.
    if (auto pic = Picture::FromBytes(doc, "case")) {
      EXPECT_GT(pic->width(), 0) << c.tag;
      EXPECT_LE(pic->width(), 16384) << c.tag;
    }
  }
  // No root tag's end within the document: nothing is read past it.
  EXPECT_EQ(SvgDocumentSize(R"(<svg width="4" height="4")"), std::nullopt);
}

}  // namespace
