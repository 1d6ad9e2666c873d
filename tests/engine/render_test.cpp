// SPDX-License-Identifier: GPL-3.0-or-later
// Drawing under the headless backend: text in Cyrillic and Latin reaches the PNG, images and
// clipping land where the layout says.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/app.h"
#include "engine/canvas.h"
#include "engine/font.h"
#include "engine/image.h"
#include "engine/raster_cache.h"
#include "engine/renderer.h"
#include "engine/sprite.h"
#include "engine/text.h"
#include "platform/file_text.h"

namespace {

using namespace engine;

struct Pixels {
  SDL_Surface* s = nullptr;
  explicit Pixels(const std::filesystem::path& file) {
    SDL_Surface* raw = IMG_Load(file.string().c_str());
    if (raw) {
      s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
      SDL_FreeSurface(raw);
    }
  }
  ~Pixels() {
    if (s) SDL_FreeSurface(s);
  }
  // The colour at a point given with the origin bottom-left.
  SDL_Color At(int x, int y) const {
    auto* row = static_cast<std::uint8_t*>(s->pixels) + (s->h - 1 - y) * s->pitch;
    std::uint32_t v = reinterpret_cast<std::uint32_t*>(row)[x];
    return {static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8),
            static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 24)};
  }
  // Pixels in the rectangle that differ from the colour.
  int CountDifferent(SDL_Rect r, SDL_Color c) const {
    int n = 0;
    for (int y = r.y; y < r.y + r.h; ++y)
      for (int x = r.x; x < r.x + r.w; ++x) {
        SDL_Color p = At(x, y);
        if (std::abs(p.r - c.r) + std::abs(p.g - c.g) + std::abs(p.b - c.b) > 30) ++n;
      }
    return n;
  }
};

class Render : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_EQ(app.Init(&error), App::InitResult::Ok) << error;
    app.background = Color::Black();
  }
  std::filesystem::path Shot(const char* name) {
    auto file = std::filesystem::temp_directory_path() /
                (std::string("nf_engine_") + name + "_" + std::to_string(getpid()) + ".png");
    std::string error;
    EXPECT_TRUE(app.Screenshot(file, &error)) << error;
    return file;
  }
  App app{AppOptions::Headless(540, 960)};
};

TEST_F(Render, CyrillicAndLatinTextIsDrawn) {
  Node& panel = app.canvas().AddChild("panel");
  panel.rectTransform().SetSizeDelta({1000, 400});
  panel.AddComponent<Image>().SetColor(Color::White());
  Node& label = panel.AddChild("label");
  label.rectTransform().Stretch();
  auto& text = label.AddComponent<Text>();
  text.SetText("Морской бой — Sea battle");
  text.SetFontSize(60);
  text.SetColor(Color::Black());
  text.SetAlignment(TextAnchor::MiddleCenter);
  Node& bold = panel.AddChild("bold");
  bold.rectTransform().SetSizeDelta({1000, 100});
  bold.rectTransform().SetAnchoredPosition({0, -150});
  auto& btext = bold.AddComponent<Text>();
  btext.SetText("<color=#FF0000FF>Да</color> / Yes");
  btext.SetFontStyle(FontStyle::Bold);
  btext.SetFontSize(60);
  btext.SetColor(Color::Black());
  btext.SetAlignment(TextAnchor::MiddleCenter);
  app.Frame(0.016);

  auto file = Shot("text");
  Pixels px(file);
  ASSERT_TRUE(px.s);
  // The panel is 1000 x 400 reference units in the middle: 500 x 200 pixels at half scale.
  SDL_Rect panel_px{20, 380, 500, 200};
  int inked = px.CountDifferent(panel_px, {255, 255, 255, 255});
  EXPECT_GT(inked, 1500) << "the label left the panel blank";
  EXPECT_LT(inked, 500 * 200 / 2) << "the label is not text-like";
  // The coloured word is red.
  int red = 0;
  for (int y = 380; y < 420; ++y)
    for (int x = 100; x < 300; ++x) {
      SDL_Color c = px.At(x, y);
      red += (c.r > 180 && c.g < 80 && c.b < 80) ? 1 : 0;
    }
  EXPECT_GT(red, 50);
  std::filesystem::remove(file);
}

TEST_F(Render, ClippedChildStaysInsideItsMask) {
  Node& view = app.canvas().AddChild("view");
  view.rectTransform().SetSizeDelta({400, 400});
  view.AddComponent<RectMask>();
  Node& big = view.AddChild("big");
  big.rectTransform().SetSizeDelta({2000, 2000});
  big.AddComponent<Image>().SetColor(Color::White());
  auto file = Shot("clip");
  Pixels px(file);
  ASSERT_TRUE(px.s);
  // The mask is 200 x 200 pixels centred on (270, 480).
  EXPECT_EQ(px.At(270, 480).r, 255);
  EXPECT_EQ(px.At(175, 480).r, 255);
  EXPECT_EQ(px.At(160, 480).r, 0);
  EXPECT_EQ(px.At(270, 590).r, 0);
  std::filesystem::remove(file);
}

// A 200 x 100 sheet: its left square is the sprite, red in its top-left quarter and blue
// elsewhere; the right square is green and must never show.
std::shared_ptr<const Sprite> QuarterSprite() {
  static const auto picture = Picture::FromBytes(
      R"(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="100">)"
      R"(<rect width="100" height="100" fill="#0000ff"/><rect width="50" height="50" fill="#ff0000"/>)"
      R"(<rect x="100" width="100" height="100" fill="#00ff00"/></svg>)",
      "quarters");
  return Sprite::Cut(picture, {0, 0, 100, 100});
}

// Turned and mirrored pictures are drawn by the direct blitter; the red quarter lands where the
// turn takes it and the sheet's neighbour never bleeds in.
TEST_F(Render, TurnedAndMirroredPicturesLandWhereTheTurnTakesThem) {
  struct Case {
    const char* name;
    float degrees;
    Vec3 scale;
    bool red_left, red_top;
  };
  const Case cases[] = {
      {"upright", 0, {1, 1, 1}, true, true},    {"quarter", 90, {1, 1, 1}, true, false},
      {"half", 180, {1, 1, 1}, false, false},   {"three_quarters", 270, {1, 1, 1}, false, true},
      {"mirrored", 0, {-1, 1, 1}, false, true}, {"upside_down", 0, {1, -1, 1}, true, false},
  };
  Node& node = app.canvas().AddChild("quarters");
  node.rectTransform().SetSizeDelta({400, 400});
  auto& image = node.AddComponent<Image>();
  image.SetSprite(QuarterSprite());
  for (const Case& c : cases) {
    node.rectTransform().SetLocalRotationZ(c.degrees);
    node.rectTransform().SetLocalScale(c.scale);
    auto file = Shot(c.name);
    Pixels px(file);
    ASSERT_TRUE(px.s);
    // 200 x 200 pixels centred on (270, 480): quarters centred 50 pixels off the middle.
    for (int qx : {-1, 1})
      for (int qy : {-1, 1}) {
        const SDL_Color p = px.At(270 + qx * 50, 480 + qy * 50);
        const bool red = (qx < 0) == c.red_left && (qy > 0) == c.red_top;
        EXPECT_EQ(p.r, red ? 255 : 0) << c.name << " " << qx << "," << qy;
        EXPECT_EQ(p.b, red ? 0 : 255) << c.name << " " << qx << "," << qy;
      }
    EXPECT_EQ(px.CountDifferent({0, 0, 540, 960}, {0, 255, 0, 255}), 540 * 960) << c.name;
    std::filesystem::remove(file);
  }
}

// A picture turned by any angle is drawn by the direct blitters as SDL's own renderer draws it:
// the same pixels but for some along the edges.
TEST_F(Render, APictureTurnedByAnyAngleMatchesSdlsOwnDrawing) {
  Node& node = app.canvas().AddChild("quarters");
  node.rectTransform().SetSizeDelta({400, 400});
  node.AddComponent<Image>().SetSprite(QuarterSprite());
  const auto frame = [&](const char* name) {
    auto file = Shot(name);
    auto px = std::make_unique<Pixels>(file);
    std::filesystem::remove(file);
    return px;
  };
  SDL_Surface* target = app.renderer()->directTarget();
  ASSERT_TRUE(target);
  for (float degrees : {30.f, -100.f, 217.f}) {
    node.rectTransform().SetLocalRotationZ(degrees);
    frame("turn_warm");  // the exact raster size from the second frame on
    const auto direct = frame("turn_direct");
    ASSERT_TRUE(direct->s);
    app.renderer()->SetDirectTarget(nullptr);  // the same through SDL's renderer
    const auto sdl = frame("turn_sdl");
    ASSERT_TRUE(sdl->s);
    app.renderer()->SetDirectTarget(target);
    int differ = 0, red = 0;
    for (int y = 0; y < 960; ++y)
      for (int x = 0; x < 540; ++x) {
        const SDL_Color a = sdl->At(x, y), b = direct->At(x, y);
        if (std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 60) ++differ;
        red += b.r > 200 ? 1 : 0;
      }
    // The picture covers 200 x 200 pixels, a quarter of it red; its edges and the red quarter's
    // make about 1,200 pixels, where the two ways of rounding may pick another neighbour.
    EXPECT_LT(differ, 1000) << degrees;
    EXPECT_NEAR(red, 10000, 600) << degrees;
  }
}

// A sliced picture drawn through SDL's own renderer (as the browser build draws, its window
// surface being of a layout our blitters do not write) at positions and sizes that fall between
// pixels: its nine parts meet edge to edge, with no row or column of the background between
// them.
TEST_F(Render, ASlicedPictureDrawnThroughSdlHasNoSeamBetweenItsParts) {
  static const auto picture =
      Picture::FromBytes(R"(<svg xmlns="http://www.w3.org/2000/svg" width="60" height="60">)"
                         R"(<rect width="60" height="60" fill="#ffffff"/></svg>)",
                         "white");
  Node& node = app.canvas().AddChild("sliced");
  auto& image = node.AddComponent<Image>();
  image.SetSprite(Sprite::WithBorder(Sprite::Whole(picture), {20, 20, 20, 20}));
  image.SetType(Image::Type::Sliced);
  SDL_Surface* target = app.renderer()->directTarget();
  ASSERT_TRUE(target);
  app.renderer()->SetDirectTarget(nullptr);
  for (int k = 0; k < 12; ++k) {
    // Sizes and places a fraction of a pixel apart, as a layout scaled to the window gives them.
    const float f = 0.13f * static_cast<float>(k);
    node.rectTransform().SetSizeDelta({401 + 3 * f, 121 + 5 * f});
    node.rectTransform().SetAnchoredPosition({7 * f, 11 * f});
    auto file = Shot("sliced");
    Pixels px(file);
    std::filesystem::remove(file);
    ASSERT_TRUE(px.s);
    const Rect r = node.rectTransform().ScreenRect();
    // Every pixel whose centre lies inside the picture by a pixel is white: a dark one in the
    // middle column or row is a seam.
    const int x0 = static_cast<int>(std::ceil(r.x + 1)), x1 = static_cast<int>(r.x + r.width - 1);
    const int y0 = static_cast<int>(std::ceil(r.y + 1)), y1 = static_cast<int>(r.y + r.height - 1);
    const int cx = static_cast<int>(r.center().x), cy = static_cast<int>(r.center().y);
    int seams = 0;
    for (int y = y0; y < y1; ++y) seams += px.At(cx, y).r < 250 ? 1 : 0;
    for (int x = x0; x < x1; ++x) seams += px.At(x, cy).r < 250 ? 1 : 0;
    EXPECT_EQ(seams, 0) << "size " << r.width << " x " << r.height << " at " << r.x << ", " << r.y;
  }
  app.renderer()->SetDirectTarget(target);
}

// The clear leaves out what a solid picture covers; once the picture goes, its place is cleared.
TEST_F(Render, ASolidPictureLeavesNothingBehindWhenItGoes) {
  app.background = Color{0.2f, 0.4f, 0.6f, 1};
  Node& node = app.canvas().AddChild("solid");
  node.rectTransform().SetSizeDelta({400, 400});
  node.AddComponent<Image>().SetSprite(Sprite::Whole(
      Picture::FromBytes(R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100">)"
                         R"(<rect width="100" height="100" fill="#ff0000"/></svg>)",
                         "solid")));
  const SDL_Color sea{51, 102, 153, 255};
  for (bool shown : {true, true, false}) {
    node.SetActive(shown);
    auto file = Shot(shown ? "solid_shown" : "solid_gone");
    Pixels px(file);
    ASSERT_TRUE(px.s);
    // The picture is 200 x 200 pixels centred on (270, 480).
    const SDL_Rect inside{175, 385, 190, 190};
    EXPECT_EQ(px.CountDifferent(inside, shown ? SDL_Color{255, 0, 0, 255} : sea), 0) << shown;
    EXPECT_EQ(px.CountDifferent({0, 0, 540, 370}, sea), 0) << shown;
    EXPECT_EQ(px.CountDifferent({0, 590, 540, 370}, sea), 0) << shown;
    EXPECT_EQ(px.CountDifferent({0, 370, 160, 220}, sea), 0) << shown;
    EXPECT_EQ(px.CountDifferent({380, 370, 160, 220}, sea), 0) << shown;
    std::filesystem::remove(file);
  }
}

// A window drawn in software gets the direct blitters too, drawing into the window's own surface
// (the dummy video driver gives windows one in memory).
// Rasters of pictures and text not drawn for a few seconds are let go; what a frame draws stays,
// however long the screen stood still before it.
TEST_F(Render, RastersUnusedForAFewSecondsAreDropped) {
  auto pic = Picture::FromBytes(
      R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="40"><rect width="40" )"
      R"(height="40" fill="#f00"/></svg>)",
      "red");
  ASSERT_TRUE(pic);
  Node& node = app.canvas().AddChild("red");
  node.rectTransform().SetSizeDelta({200, 200});
  node.AddComponent<Image>().SetSprite(Sprite::Whole(pic));
  Node& label = app.canvas().AddChild("label");
  label.rectTransform().SetSizeDelta({400, 100});
  label.AddComponent<Text>().SetText("Nine Fleets");
  app.Frame(0.016);
  app.Draw();
  Renderer& r = *app.renderer();
  EXPECT_EQ(r.rasterCount(), 2u);
  app.Step(30);
  app.Draw();  // still on screen: kept
  EXPECT_EQ(r.rasterCount(), 2u);
  node.SetActive(false);
  app.Step(2);
  app.Draw();
  EXPECT_EQ(r.rasterCount(), 2u) << "gone for less than the grace";
  app.Step(4);
  app.Draw();
  EXPECT_EQ(r.rasterCount(), 1u) << "the picture's raster goes, the label's stays";
  node.SetActive(true);
  app.Draw();
  EXPECT_EQ(r.rasterCount(), 2u);
  EXPECT_EQ(Pixels(Shot("raster_again")).At(270, 480).r, 255) << "drawn again when shown again";
}

// A layer that hides the whole window (a menu over the battle) is drawn alone: what lies beneath
// it is neither drawn nor rasterised, what lies above it is drawn. A layer that lets any pixel
// through (see-through somewhere, short of an edge, faded) hides nothing.
TEST(RenderCover, AnOpaqueFullScreenLayerHidesWhatLiesBeneathIt) {
  const auto svg = [](const std::string& body, const char* name) {
    return Picture::FromBytes(
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="54" height="96">)" + body + "</svg>",
        name);
  };
  const auto blue = svg(R"(<rect width="54" height="96" fill="#00f"/>)", "blue");
  const auto holed = svg(R"(<rect width="54" height="90" fill="#00f"/>)", "holed");
  struct Case {
    const char* name;
    std::shared_ptr<Picture> picture;  // none: a plain colour
    float alpha = 1, groupAlpha = 1, shortBy = 0;
    bool preserveAspect = false;
    bool hides;
  };
  const Case cases[] = {
      // name, picture, colour's alpha, group's alpha, short by, letterboxed, hides
      {"plain colour", nullptr, 1, 1, 0, false, true},
      {"opaque picture", blue, 1, 1, 0, false, true},
      {"nearly opaque colour", nullptr, 0.98f, 1, 0, false, false},
      {"in a fading group", blue, 1, 0.5f, 0, false, false},
      {"a pixel short of the edges", nullptr, 1, 1, 1, false, false},
      {"picture with a clear strip", holed, 1, 1, 0, false, false},
      {"letterboxed picture", blue, 1, 1, 0, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    App app{AppOptions::Headless(540, 960)};
    ASSERT_EQ(app.Init(), App::InitResult::Ok);
    app.background = Color::Black();
    Node& beneath = app.canvas().AddChild("beneath");
    beneath.rectTransform().SetSizeDelta({200, 200});
    beneath.AddComponent<Image>().SetSprite(
        Sprite::Whole(svg(R"(<rect width="54" height="96" fill="#0f0"/>)",
                          ("green " + std::string(c.name)).c_str())));
    Node& group = app.canvas().AddChild("group");
    group.rectTransform().Stretch();
    group.AddComponent<CanvasGroup>().SetAlpha(c.groupAlpha);
    Node& cover = group.AddChild("cover");
    cover.rectTransform().Stretch();
    cover.rectTransform().SetSizeDelta({-c.shortBy, -c.shortBy});
    auto& image = cover.AddComponent<Image>();
    image.SetColor({0, 0, 1, c.alpha});
    if (c.picture) image.SetSprite(Sprite::Whole(c.picture));
    image.SetPreserveAspect(c.preserveAspect);
    Node& above = app.canvas().AddChild("above");
    above.rectTransform().SetSizeDelta({100, 100});
    above.AddComponent<Image>().SetColor(Color::White());
    app.Frame(0.016);
    const auto file =
        std::filesystem::temp_directory_path() / ("nf_cover_" + std::to_string(getpid()) + ".png");
    ASSERT_TRUE(app.Screenshot(file));
    const Pixels shot(file);
    std::filesystem::remove(file);
    const std::size_t pictures = c.picture ? 2 : 1;  // the cover's own and the one beneath
    EXPECT_EQ(app.renderer()->rasterCount(), c.hides ? pictures - 1 : pictures);
    EXPECT_EQ(shot.At(270, 480).r, 255) << "what lies above is drawn";
    // Beside the box above, inside the picture beneath: the cover alone where it hides.
    const SDL_Color at = shot.At(270, 540);
    if (c.hides) {
      EXPECT_EQ(at.g, 0);
      EXPECT_EQ(at.b, 255);
    }
  }
}

// A steady raster is kept in the cache folder and copied from there by the next run (the same
// picture bytes at the same size); a file that is not whole, or not of that size, is a miss and
// the picture is rasterised again.
TEST_F(Render, RastersAreKeptForTheNextRunAndABadFileIsAMiss) {
  const auto dir =
      std::filesystem::temp_directory_path() / ("nf_rasters_" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  RasterCache::SetDir(dir);
  const std::string red =
      R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="40"><rect width="40" )"
      R"(height="40" fill="#f00"/></svg>)";
  Node& node = app.canvas().AddChild("cached");
  node.rectTransform().SetSizeDelta({300, 300});
  auto& image = node.AddComponent<Image>();
  const auto draw = [&](const char* shot) {
    image.SetSprite(Sprite::Whole(Picture::FromBytes(red, "red")));  // as a new run loads it
    return Pixels(Shot(shot)).At(270, 480);
  };
  EXPECT_EQ(draw("cache_first").r, 255);
  std::vector<std::filesystem::path> files;
  for (const auto& e : std::filesystem::directory_iterator(dir)) files.push_back(e.path());
  ASSERT_EQ(files.size(), 1u);
  const std::filesystem::path file = files[0];
  const auto size = std::filesystem::file_size(file);

  // The pixels come from the file: painted green there, green on screen.
  std::string bytes = *platform::ReadWholeFile(file);
  for (std::size_t i = 16; i + 3 < bytes.size(); i += 4) bytes.replace(i, 4, "\x00\xff\x00\xff", 4);
  const auto write = [&](const std::string& b) {
    std::ofstream(file, std::ios::binary | std::ios::trunc).write(b.data(), b.size());
  };
  write(bytes);
  SDL_Color c = draw("cache_green");
  EXPECT_EQ(c.g, 255);
  EXPECT_EQ(c.r, 0);

  // Cut short, grown, or claiming another size: rasterised again, and the file made whole.
  std::string claims = bytes;
  claims[8] = static_cast<char>(claims[8] + 1);
  for (const std::string& bad :
       {bytes.substr(0, bytes.size() - 1), bytes + "x", claims, std::string("NFRASTR1")}) {
    write(bad);
    EXPECT_EQ(draw("cache_bad").r, 255);
    EXPECT_EQ(std::filesystem::file_size(file), size);
  }
  RasterCache::SetDir({});
  std::filesystem::remove_all(dir);
}

// One face a style serves every size: a size asked for after another measures as a face opened
// at that size alone does.
TEST(Fonts, EverySizeMeasuresAsItsOwnFace) {
  ASSERT_TRUE(Fonts::Init());
  const std::string text = "Девять флотов, Nine Fleets";
  for (bool bold : {false, true})
    for (int size : {12, 96, 12, 40, 41, 200, 40}) {
      TTF_Font* own = TTF_OpenFont(Fonts::Path(bold).c_str(), size);
      ASSERT_TRUE(own);
      TTF_SetFontHinting(own, TTF_HINTING_LIGHT);
      int own_w = 0, own_h = 0, w = 0, h = 0;
      TTF_SizeUTF8(own, text.c_str(), &own_w, &own_h);
      TTF_Font* shared = Fonts::Get(size, bold);
      ASSERT_TRUE(shared);
      TTF_SizeUTF8(shared, text.c_str(), &w, &h);
      EXPECT_EQ(w, own_w) << size << (bold ? " bold" : "");
      EXPECT_EQ(h, own_h) << size;
      EXPECT_EQ(TTF_FontLineSkip(shared), TTF_FontLineSkip(own)) << size;
      TTF_CloseFont(own);
    }
}

TEST(SoftwareWindow, DrawsStraightIntoTheWindowSurface) {
  AppOptions options;
  options.software = true;
  options.audio = false;
  options.vsync = false;
  App app(options);
  std::string error;
  ASSERT_EQ(app.Init(&error), App::InitResult::Ok) << error;
  ASSERT_TRUE(app.renderer()->drawsDirect());
  app.background = Color::Black();
  Node& node = app.canvas().AddChild("quarters");
  node.rectTransform().SetSizeDelta({400, 400});
  node.AddComponent<Image>().SetSprite(QuarterSprite());
  const auto file = std::filesystem::temp_directory_path() /
                    ("nf_engine_window_" + std::to_string(getpid()) + ".png");
  for (int pass = 0; pass < 2; ++pass) {
    ASSERT_TRUE(app.Screenshot(file, &error)) << error;
    Pixels px(file);
    ASSERT_TRUE(px.s);
    // 540 x 960 points, 200 x 200 pixels of picture centred: red top-left, blue elsewhere.
    const int cx = px.s->w / 2, cy = px.s->h / 2, q = px.s->w * 50 / 540;
    EXPECT_EQ(px.At(cx - q, cy + q).r, 255) << pass;
    EXPECT_EQ(px.At(cx + q, cy - q).b, 255) << pass;
    EXPECT_EQ(px.At(5, 5).b, 0) << pass;
    app.Resize(600, 1000);  // the next shot draws into the new surface
  }
  std::filesystem::remove(file);
}

// A frame drawn on several threads, band by band, is the frame drawn on one, to the byte.
TEST_F(Render, BandsOnSeveralThreadsDrawTheSameFrameAsOne) {
  for (int i = 0; i < 12; ++i) {
    Node& node = app.canvas().AddChild("piece" + std::to_string(i));
    node.rectTransform().SetSizeDelta({300.f + 40 * i, 200.f + 70 * i});
    node.rectTransform().SetAnchoredPosition({-400.f + 70 * i, -800.f + 140 * i});
    node.rectTransform().SetLocalRotationZ(i % 3 == 0 ? 90.f : 0.f);
    auto& image = node.AddComponent<Image>();
    image.SetSprite(QuarterSprite());
    image.SetColor(Color{1, 0.3f + 0.05f * i, 1, 0.4f + 0.05f * i});
    Node& label = node.AddChild("label");
    label.rectTransform().Stretch();
    auto& text = label.AddComponent<Text>();
    text.SetText("Залп " + std::to_string(i) + " — salvo");
    text.SetFontSize(40);
    text.SetColor(Color{1, 1, 0.5f, 0.8f});
  }
  const auto frame = [&](int threads) {
    app.renderer()->SetDrawThreads(threads);
    auto file = Shot(("bands" + std::to_string(threads)).c_str());
    Pixels px(file);
    std::filesystem::remove(file);
    std::vector<std::uint8_t> bytes;
    if (!px.s) return bytes;
    const auto* base = static_cast<const std::uint8_t*>(px.s->pixels);
    bytes.assign(base, base + px.s->pitch * px.s->h);
    return bytes;
  };
  frame(1);  // pictures are rasterised at their exact sizes from the second frame showing them
  const auto one = frame(1);
  ASSERT_FALSE(one.empty());
  EXPECT_EQ(frame(4), one);
  EXPECT_EQ(frame(3), one);
}

}  // namespace
