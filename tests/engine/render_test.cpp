// Drawing under the headless backend: text in Cyrillic and Latin reaches the PNG, images and
// clipping land where the layout says.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <filesystem>

#include "engine/app.h"
#include "engine/canvas.h"
#include "engine/image.h"
#include "engine/text.h"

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

}  // namespace
