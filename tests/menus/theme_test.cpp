// SPDX-License-Identifier: GPL-3.0-or-later
// The theme applicator: the shipped themes restyle the backgrounds and the buttons (their colours
// taken in turn), the choice is stored under its keys and restored at the next start, and the
// option groups light the chosen button; the menus' labels take the theme's text colours.
#include "menus/side_screens_fixture.h"

#include <algorithm>
#include <cmath>

#include "engine/dropdown.h"
#include "engine/image.h"
#include "toolkit/menu_builders.h"

namespace nf::testing {
namespace {

std::string Picture(const engine::Image& image) {
  return image.sprite() && image.sprite()->picture ? image.sprite()->picture->name() : "";
}

engine::Color Colour(const std::string& text) {
  const ThemeColor c = ThemeColorOf(text);
  return {c.r, c.g, c.b, c.a};
}

class ThemeApplicator : public SideScreensFixture {};

TEST_F(ThemeApplicator, AChosenThemeRestylesTheScreensAndIsRestoredAtTheNextStart) {
  Boot();
  ThemeController& themes = Themes();
  ASSERT_GE(themes.themeDatas.size(), 2u);
  ASSERT_FALSE(themes.bgimage.empty());
  ASSERT_GE(themes.buttons.size(), 5u);
  MenuController::Show(controller->menuConfigSystem);
  app->Step(0.1);
  Settings().DropTheme->SetValue(1);
  app->Step(0.1);
  const ThemeData night = themes.themeDatas[1];  // a copy: the applicator goes with the run
  EXPECT_EQ(themes.themeindex, 1);
  for (auto& image : themes.bgimage) EXPECT_EQ(Picture(*image), night.bgimage);
  for (std::size_t i = 0; i < themes.buttons.size(); ++i) {
    EXPECT_EQ(Picture(*themes.buttons[i]), night.buttonimage);
    const ThemeColor c = ButtonColorAt(night, static_cast<int>(i));
    EXPECT_EQ(themes.buttons[i]->color(), (engine::Color{c.r, c.g, c.b, c.a})) << i;
  }
  for (const char* key :
       {ThemeController::keybg, ThemeController::keybutton, ThemeController::keyactbutton})
    EXPECT_EQ(Store().GetInt(key), 1) << key;

  Shutdown();
  Boot();
  EXPECT_EQ(Themes().themeindex, 1);
  ASSERT_FALSE(Themes().bgimage.empty());
  EXPECT_EQ(Picture(*Themes().bgimage.front()), night.bgimage);
  EXPECT_EQ(Settings().DropTheme->value(), 1);
}

TEST_F(ThemeApplicator, AnOptionGroupLightsOnlyTheChosenButton) {
  Boot();
  engine::Node& row = app->canvas().AddChild("options");
  for (int i = 0; i < 3; ++i) {
    engine::Node& n = row.AddChild("option_" + std::to_string(i));
    n.AddComponent<engine::Image>();
    Themes().SelectFillButton.emplace_back(&n.AddComponent<engine::Button>());
  }
  Themes().ChangeThemeFillCells(2);
  for (int i = 0; i < 3; ++i)
    EXPECT_FLOAT_EQ(Themes().SelectFillButton[static_cast<std::size_t>(i)]->colors().normalColor.a,
                    i == 2 ? 1.0f : 0.2f);
  EXPECT_EQ(Store().GetInt(ThemeController::keyfillcells), 2);
  // A position the group does not have lights the first button instead.
  Themes().ChangeThemeFillCells(7);
  EXPECT_FLOAT_EQ(Themes().SelectFillButton[0]->colors().normalColor.a, 1.0f);
  EXPECT_EQ(Store().GetInt(ThemeController::keyfillcells), 0);
}

TEST_F(ThemeApplicator, LabelsTakeTheThemesTextColoursForWhereTheyStand) {
  Boot();
  engine::Node& screen = menus::MakeScreen(app->canvas(), "labels");
  engine::Node& card = screen.AddChild("card");
  auto& cardImage = card.AddComponent<engine::Image>();
  cardImage.SetSprite(engine::Resources::LoadSprite("menu/dialog_body"));
  engine::Text& onCard = menus::MakeLabel(card, "text", "A white card", 40);
  engine::Text& plain = menus::MakeLabel(screen, "plain", "Nine Fleets", 60);
  engine::Text& warning = menus::MakeLabel(screen, "warning", "No connection", 40);
  warning.SetColor(engine::Color::Bytes(200, 30, 30));
  engine::Text& foot = menus::MakeLabel(screen, "foot", "v.1.0.0", 30);
  foot.node().GetComponent<menus::ThemedText>()->role = menus::ThemedText::Role::Foot;
  engine::Button& button = menus::MakeButton(screen, "button", {"Бой", "Battle"}, -200);
  auto* onButton = button.node().Find("Text")->GetComponent<engine::Text>();
  engine::Button& icon = menus::MakeButton(screen, "icon", {"Меню", "Menu"}, -400);
  icon.node().SetTag(ThemeController::tagconstcolor);
  auto* onIcon = icon.node().Find("Text")->GetComponent<engine::Text>();
  ThemeController& themes = Themes();
  themes.CollectGroups(app->canvas());

  for (int theme = static_cast<int>(themes.themeDatas.size()) - 1; theme >= 0; --theme) {
    const ThemeData data = themes.themeDatas[static_cast<std::size_t>(theme)];
    themes.ChangeThemeBG(theme);
    themes.ChangeThemeWhiteButton(theme);
    EXPECT_EQ(plain.color(), Colour(data.textcolor)) << data.name;
    EXPECT_EQ(foot.color(), Colour(data.foottextcolor)) << data.name;
    EXPECT_EQ(onButton->color(), Colour(data.buttontextcolor)) << data.name;
    // A colour a screen chose for a reason, and a label on a button keeping its own colour, stay.
    EXPECT_EQ(warning.color(), engine::Color::Bytes(200, 30, 30)) << data.name;
    EXPECT_EQ(onIcon->color(), engine::Color::White()) << data.name;
    // A surface the theme does not restyle keeps the label that was made for it.
    EXPECT_EQ(onCard.color(), menus::TextColor()) << data.name;
  }
  // The daylight theme draws the labels as the screens were made.
  EXPECT_EQ(plain.color(), menus::TextColor());
  EXPECT_EQ(onButton->color(), engine::Color::White());
}

TEST(ThemeTable, EveryShippedThemeKeepsItsTextsReadable) {
  // The plain labels stand on the theme's background and panels: at least 4.5:1 against both by
  // the relative-luminance rule.
  auto luminance = [](const std::string& text) {
    const ThemeColor c = ThemeColorOf(text);
    auto lin = [](float v) {
      return v <= 0.03928f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
    };
    return 0.2126f * lin(c.r) + 0.7152f * lin(c.g) + 0.0722f * lin(c.b);
  };
  auto contrast = [&](const std::string& a, const std::string& b) {
    const float la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
  };
  engine::Resources::SetRoot(engine::Resources::FindAssetsDir());
  const auto text = engine::Resources::LoadText("themes.json");
  ASSERT_TRUE(text);
  std::string error;
  const auto table = ReadThemeTable(*text, &error);
  ASSERT_TRUE(table) << error;
  for (const ThemeData& theme : table->themes) {
    EXPECT_GE(contrast(theme.textcolor, theme.bgcolor), 4.5f) << theme.name;
    EXPECT_GE(contrast(theme.textcolor, theme.subbgcolor), 4.5f) << theme.name;
  }
}

}  // namespace
}  // namespace nf::testing
