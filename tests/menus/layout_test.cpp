// SPDX-License-Identifier: GPL-3.0-or-later
// The screens in every window shape the game runs in (the portrait reference, a landscape window,
// a small phone) and in both languages: every control on screen, tall enough for a finger, no
// two controls overlapping, and no text cut, also with player names of any UTF-8.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/enums.h"
#include "engine/canvas.h"
#include "engine/selectable.h"
#include "menus_fixture.h"
#include "toolkit/localization_controller.h"

namespace nf::testing {
namespace {

// Walks through the menus as a player would and measures what is on screen at each stop. Problems
// gathers the faults of one screen as sentences, and ExpectClean turns each into a test failure
// that names the window, language and screen. The walk is repeated for each window shape and
// language, and each round has to end on the main menu, where the next one begins.
class MenuLayout : public MenusFixture {
 protected:
  // Every problem of what is on screen now, one sentence each.
  std::vector<std::string> Problems(const std::string& screen) {
    std::vector<std::string> out;
    const engine::Vec2 size = app.screenSize();
    const float scale = app.canvasComponent().scaleFactor();
    std::vector<engine::Selectable*> controls;
    // A screen is picked by a piece of its node path, so everything below a node of that name is
    // checked; hidden or disabled controls are left out.
    for (auto* control : app.canvas().GetComponentsInChildren<engine::Selectable>())
      if (control->isActiveAndEnabled() && control->node().Path().find(screen) != std::string::npos)
        controls.push_back(control);
    for (auto* control : controls) {
      const engine::Rect r = control->rectTransform().ScreenRect();
      const std::string name = control->node().Path();
      // Half a pixel of slack on each side allows for rounding in the scaled layout.
      if (r.x < -0.5f || r.y < -0.5f || r.x + r.width > size.x + 0.5f ||
          r.y + r.height > size.y + 0.5f)
        out.push_back(name + " leaves the screen");
      // Dividing by the canvas scale gives the height in canvas units, so one limit serves all
      // windows: at a scale of 0.5, a control 48 pixels high just passes.
      if (r.height / scale < 96 - 0.5f) out.push_back(name + " is too small for a finger");
      for (auto* other : controls) {
        // Comparing addresses takes each pair once and skips the control itself.
        if (other <= control) continue;
        const engine::Rect o = other->rectTransform().ScreenRect();
        const engine::Rect both = engine::Rect::Intersect(r, o);
        // Controls that only touch, or share a strip of up to one pixel, do not count as
        // overlapping.
        if (both.width > 1 && both.height > 1)
          out.push_back(name + " overlaps " + other->node().Path());
      }
    }
    for (auto* text : app.canvas().GetComponentsInChildren<engine::Text>()) {
      if (!text->isActiveAndEnabled() || text->text().empty()) continue;
      if (text->node().Path().find(screen) == std::string::npos) continue;
      // The badge's name label shows a long name in full when tapped (the battle screen's own).
      if (text->node().Path().find("PlayerGUI") != std::string::npos) continue;
      const int shown = text->shownFontSize();
      const int authored = text->fontSize();
      // Text may be drawn at another size than the authored one, so it is measured at the size
      // shown. The authored size is put back below, or the check itself would change the screens
      // that follow.
      text->SetFontSize(shown);
      const engine::Rect r = text->rectTransform().rect();
      // Wrapped text can only run out of height; a single line must fit the width as well.
      const bool fits = text->preferredHeight() <= r.height + 0.5f &&
                        (text->wrap() || text->preferredWidth() <= r.width + 0.5f);
      text->SetFontSize(authored);
      if (!fits)
        out.push_back(text->node().Path() + " cuts \"" + text->text().substr(0, 40) + "\"");
    }
    return out;
  }

  void ExpectClean(const std::string& screen, const std::string& where) {
    for (const auto& p : Problems(screen)) ADD_FAILURE() << where << ": " << p;
  }
};

TEST_F(MenuLayout, EveryScreenFitsEveryWindowShapeInBothLanguages) {
  // The hard cases for a label: a very long run of wide letters, a name with emoji and Cyrillic,
  // and one made only of spaces.
  Config().configSystem.playernames = {std::string(200, 'W'), "🚢 Капитан 🌊", "     "};
  const struct { int width, height; } windows[] = {{1080, 1920}, {1920, 1080}, {540, 960}};
  for (const auto& w : windows) {
    for (int language : {Localization::kRussian, Localization::kEnglish}) {
      Localization::selectlang = language;
      // Changing selectlang alone tells no one; the event announces it, and the resize and step
      // after it let a frame run before anything is measured.
      GlobalChangeLang.Raise();
      app.Resize(w.width, w.height);
      app.Step(0.1);
      const std::string where = std::to_string(w.width) + "x" + std::to_string(w.height) +
                                (language == Localization::kRussian ? " ru" : " en");
      ExpectClean("MenuMain", where + " main menu");

      // With this index the setup takes three players through the arrangement, which the loop
      // below relies on.
      Config().TransferGameSettingsByTypeGame(GameType::Friend)->indexcountplayers = 1;
      Tap("MenuMain/button_friends");
      ExpectClean("MenuGameSettings", where + " setup");
      Tap("content/button_stateships");
      for (int player = 0; player < 3; ++player) {
        app.Step(0.5);
        // The first player goes straight to the arrangement. Each later one meets the hand-over
        // first and has to tap button_ready before the arrangement can be checked.
        if (player > 0) {
          ExpectClean("MenuStateShips", where + " hand-over to player " + std::to_string(player));
          Tap("MenuStateShips/handover/button_ready");
        }
        ExpectClean("MenuStateShips", where + " arrangement of player " + std::to_string(player));
        Tap("MenuStateShips/button_ok");
      }
      Tap("MenuGameSettings/button_back");

      Tap("MenuMain/button_tutorial");
      // The sixth tap on button_next leaves the guide, which the check for the main menu below
      // confirms.
      for (int page = 0; page < 6; ++page) {
        ExpectClean("MenuGuide", where + " tutorial page " + std::to_string(page));
        Tap("MenuGuide/button_next");
      }
      ASSERT_NE(Visible("MenuMain/button_single"), nullptr) << where;
    }
  }
}

}  // namespace
}  // namespace nf::testing
