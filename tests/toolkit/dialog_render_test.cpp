// SPDX-License-Identifier: GPL-3.0-or-later
// The finished dialog on screen: a question with Cyrillic and Latin text, drawn by the headless
// backend to PNG, shows its body, title and buttons where the layout puts them.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>
#include <unistd.h>

#include <filesystem>

#include "toolkit/ask_panel.h"
#include "toolkit/popup_message.h"
#include "toolkit/toolkit_fixture.h"

namespace nf {
namespace {

struct Png {
  SDL_Surface* s = nullptr;
  explicit Png(const std::filesystem::path& file) {
    if (SDL_Surface* raw = IMG_Load(file.string().c_str())) {
      s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
      SDL_FreeSurface(raw);
    }
  }
  ~Png() {
    if (s) SDL_FreeSurface(s);
  }
  // The colour at a point given with the origin bottom-left, as 0xRRGGBB.
  std::uint32_t At(int x, int y) const {
    auto* row = static_cast<std::uint8_t*>(s->pixels) + (s->h - 1 - y) * s->pitch;
    return reinterpret_cast<std::uint32_t*>(row)[x] & 0xFFFFFF;
  }
  static int Luma(std::uint32_t c) { return ((c >> 16) & 255) + ((c >> 8) & 255) + (c & 255); }
  // Distinct colours and the share of light pixels in a rectangle of screen pixels.
  std::pair<std::size_t, double> Look(const engine::Rect& r) const {
    std::vector<std::uint32_t> seen;
    int light = 0, all = 0;
    for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.height); y += 2)
      for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.width); x += 2) {
        const std::uint32_t c = At(x, y);
        if (seen.size() < 64 && std::find(seen.begin(), seen.end(), c) == seen.end())
          seen.push_back(c);
        light += Luma(c) > 600 ? 1 : 0;
        ++all;
      }
    return {seen.size(), all ? double(light) / all : 0};
  }
};

class DialogRender : public testing::ToolkitFixture {};

TEST_F(DialogRender, QuestionWithCyrillicAndLatinTextIsDrawn) {
  app.background = engine::Color::Black();
  AskPanel& panel = MakeAskPanel(canvas());
  MakePopupMessage(canvas());
  Step(0.05);
  panel.SetAskPanel([](int) {}, [] {}, "Выбор языка\nSelect language", "Отмена", {"РУС", "ENG"});
  Step(0.1);
  const auto file = std::filesystem::temp_directory_path() /
                    ("nf_toolkit_dialog_" + std::to_string(getpid()) + ".png");
  std::string error;
  ASSERT_TRUE(app.Screenshot(file, &error)) << error;
  Png png(file);
  ASSERT_NE(png.s, nullptr) << IMG_GetError();
  EXPECT_EQ(png.s->w, 1080);
  EXPECT_EQ(png.s->h, 1920);

  // The body is a light card; the dimmed background around it is dark.
  const auto body = panel.imageBG->rectTransform().ScreenRect();
  EXPECT_GT(png.Look(body).second, 0.25) << "the body is drawn";
  EXPECT_LT(png.Look({20, 20, 200, 200}).second, 0.05) << "outside is dimmed";
  // Title, buttons and their labels put many colours into the body (text edges, button
  // shading); a blank card would have a handful.
  EXPECT_GT(png.Look(body).first, 20u);
  const auto title = panel.title->rectTransform().ScreenRect();
  EXPECT_GT(png.Look(title).first, 8u) << "the title's text is drawn";
  for (int i = 0; i < 3; ++i) {
    const auto label = panel.GetButton(i)->Find("plate/label")->rectTransform().ScreenRect();
    const auto look = png.Look(label);
    EXPECT_GT(look.first, 8u) << "button " << i;
    EXPECT_GT(look.second, 0.01) << "white letters on button " << i;
  }
  if (!HasFailure()) std::filesystem::remove(file);
}

}  // namespace
}  // namespace nf
