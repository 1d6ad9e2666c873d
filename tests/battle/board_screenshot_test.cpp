// SPDX-License-Identifier: GPL-3.0-or-later
// A nine-seat board drawn headless: every sea shows its cells, marks and labels, and the marks
// have the colours of their kind.
#include <SDL.h>
#include <SDL_image.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <set>

#include <gtest/gtest.h>

#include "battle/seas_fixture.h"

namespace nf::testing {
namespace {

struct Picture {
  SDL_Surface* s = nullptr;
  explicit Picture(const std::filesystem::path& file) {
    if (SDL_Surface* raw = IMG_Load(file.string().c_str())) {
      s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
      SDL_FreeSurface(raw);
    }
  }
  ~Picture() {
    if (s) SDL_FreeSurface(s);
  }
  // The colour at a point with the origin bottom-left.
  std::uint32_t At(int x, int y) const {
    auto* row = static_cast<std::uint8_t*>(s->pixels) + (s->h - 1 - y) * s->pitch;
    return reinterpret_cast<std::uint32_t*>(row)[x] & 0xFFFFFF;
  }
  std::size_t Colours(const engine::Rect& r) const {
    std::set<std::uint32_t> seen;
    for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.height); y += 2)
      for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.width); x += 2)
        seen.insert(At(x, y));
    return seen.size();
  }
};

class BoardScreenshot : public SeasFixture {};

TEST_F(BoardScreenshot, NineSeatsAreDrawn) {
  Build(9);
  auto& history = *Core().historyController;
  for (int sea = 1; sea < 9; ++sea)
    history.AddAnyHistory(GameHistory{0, sea, -1, {{sea, 1}, {sea + 11, 1}, {sea + 22, 1}}});
  // A wounded deck on sea 4: its dot is drawn in the wounded colour.
  auto& ship = Core().gameState->dataField[4]->shipslist[0];
  const int deck = ship.decks[0].index;
  ship.decks[0].result = ShootType::hit;
  ship.life -= 1;
  history.AddAnyHistory(GameHistory{0, 4, -1, {{deck, 0}}});
  controller->SetFieldFromHistory();
  controller->ShowShipsByFieldIndex(0);
  app.Step(1.0);  // the fill-in animations end

  const auto file = std::filesystem::temp_directory_path() /
                    ("nf_seas_board_" + std::to_string(getpid()) + ".png");
  std::string error;
  ASSERT_TRUE(app.Screenshot(file, &error)) << error;
  Picture shot(file);
  ASSERT_TRUE(shot.s);
  EXPECT_EQ(shot.s->w, 1080);
  EXPECT_EQ(shot.s->h, 1920);
  for (int i = 0; i < 9; ++i) {
    const engine::Rect area = Field(i).PlaceLayerField->rectTransform().ScreenRect();
    EXPECT_GT(shot.Colours(area), 8u) << "sea " << i << " is not blank";
  }
  // The tiles lie only under the seas: above the board the screen behind them shows.
  const engine::Rect content = controller->PlaceContent->rectTransform().ScreenRect();
  ASSERT_LT(content.y + content.height + 20, 1920);
  const engine::Color behind = app.background;
  const std::uint32_t above = shot.At(540, static_cast<int>(content.y + content.height + 10));
  EXPECT_EQ(above, (static_cast<std::uint32_t>(behind.R8()) << 16) |
                       (static_cast<std::uint32_t>(behind.G8()) << 8) | behind.B8())
      << std::hex << above;
  const engine::Vec2 dot = Field(4).cellslist[deck]->GetCenterPosition();
  const std::uint32_t c = shot.At(static_cast<int>(dot.x), static_cast<int>(dot.y));
  const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
  EXPECT_GT(r, 200) << std::hex << c;
  EXPECT_GT(r, b + 60) << std::hex << c;
  EXPECT_GT(g, 110) << std::hex << c;
  if (!std::getenv("NF_KEEP_SHOT")) std::filesystem::remove(file);
}

}  // namespace
}  // namespace nf::testing
