// SPDX-License-Identifier: GPL-3.0-or-later
#include "menus/menu_recent_matches.h"

#include <algorithm>
#include <string>

#include "core/enums.h"
#include "engine/image.h"
#include "engine/text.h"
#include "text/localization.h"
#include "text/localization_text.h"
#include "toolkit/anime_fader_gui.h"
#include "toolkit/menu_builders.h"
#include "toolkit/screen_parts.h"

namespace nf {

// A date such as "2026/12/25 10:04:33" is cut to its first 16 characters, "2026/12/25 10:04"; a
// shorter one is used whole. If localseat does not name a seat of the match, the line is the date
// alone, without result or score.
std::string RecentMatchHeadline(const FinishedMatch& match) {
  // The date without its seconds.
  std::string line = match.date.size() >= 16 ? match.date.substr(0, 16) : match.date;
  const auto& seats = match.gamestate->players->playerslist;
  if (match.localseat >= 0 && match.localseat < static_cast<int>(seats.size())) {
    // A value that is neither win nor draw reads as the third word, so an unfinished result looks
    // the same as a loss.
    const int result = seats[static_cast<std::size_t>(match.localseat)]->datagamescore->resultat;
    const std::string word = result == ScoreResultat::win    ? LocalizationText::index50()
                             : result == ScoreResultat::draw ? LocalizationText::index52()
                                                             : LocalizationText::index51();
    // A negative score is shown as 0.
    const int score =
        std::max(0, seats[static_cast<std::size_t>(match.localseat)]->datagamescore->score);
    const TextPair points = {"очки", "score"};
    line += "  \u00B7  " + word + "  \u00B7  " +
            points[static_cast<std::size_t>(Localization::ValidIndex(Localization::selectlang))] +
            " " + std::to_string(score);
  }
  return line;
}

// Runs its wiring once. Closing hides this screen before onClose runs, so the screen it leads to
// opens after this one is gone.
void MenuRecentMatches::PanelStart() {
  if (started_) return;
  started_ = true;
  if (button_closepanel)
    AddButton(*button_closepanel, [this] {
      ActionHidePanel();
      if (onClose) onClose();
    });
  MonoPanel::PanelStart();
}

// The list is read before the rows are made, because each row's button keeps an index into it.
// Returning from a replay also comes through here and so reads the list anew.
void MenuRecentMatches::ActionShowRecent() {
  PanelStart();
  matches_ = FinishedMatches::List();
  Fill();
  ActionShowPanel();
}

// Before the first showing there are no rows to translate. Later the rows are rebuilt from the
// matches already read, so their indexes stay the same.
void MenuRecentMatches::RefreshLanguage() {
  if (started_) Fill();
}

// `row` is an index into matches_. An index past the end, or no openReplay handler, leaves the
// screen as it is.
void MenuRecentMatches::ActionReplay(std::size_t row) {
  if (row >= matches_.size() || !openReplay) return;
  // The way back may be taken after this screen is destroyed; the handle turns that call into
  // nothing.
  engine::Handle<MenuRecentMatches> self(this);
  // A local copy, so that the argument does not refer into matches_, which ActionShowRecent
  // replaces when the way back is taken.
  const GameState final = *matches_[row].gamestate;
  // Hidden before the replay opens. If the replay refuses, the same rows are shown again without
  // reading the list.
  ActionHidePanel();
  // Leaving the replay comes back to this list.
  if (!openReplay(final, [self] {
        if (self) self->ActionShowRecent();
      }))
    ActionShowPanel();
}

void MenuRecentMatches::Fill() {
  // Removes the rows one by one instead of emptying the content, because emptylabel is a child of
  // the content too and must survive.
  for (auto& row : rows_) engine::Destroy(row);
  rows_.clear();
  if (emptylabel) emptylabel->SetActive(matches_.empty());
  if (!content) return;
  for (std::size_t i = 0; i < matches_.size(); ++i) {
    const FinishedMatch& match = matches_[i];
    engine::Node& row = content->AddChild("match_" + std::to_string(i));
    // Each row takes 190, of which 170 is the row and 20 the gap. Row 2 starts at -390.
    menus::PlaceTop(row, -static_cast<float>(i) * kRowHeight - 10);
    row.rectTransform().SetSizeDelta({menus::kColumnWidth, kRowHeight - 20});
    auto& back = row.AddComponent<engine::Image>();
    back.SetColor({1, 1, 1, 0.55f});
    back.SetRaycastTarget(false);

    // Joins the names in seat order, with a comma before each but the first, as in "Ann, Bob".
    std::string names;
    for (const auto& seat : match.gamestate->players->playerslist)
      names += (names.empty() ? "" : ", ") + seat->dataplayer->playername;
    engine::Node& text = row.AddChild("text");
    text.rectTransform().SetAnchors({0, 0}, {0.68f, 1});
    text.rectTransform().SetOffsetMin({24, 8});
    text.rectTransform().SetOffsetMax({0, -8});
    auto& label = menus::MakeLabel(text, "", RecentMatchHeadline(match) + "\n" + names, 40,
                                   engine::TextAnchor::MiddleLeft);
    label.SetBestFit(true, 22, 40);

    engine::Button& replay =
        menus::MakeButton(row, "button_replay", {"Повтор", "Replay"}, -15, 260, kRowHeight - 50, 1);
    // Replaces the placing made by MakeButton: the button hangs from the row's top right corner.
    // Its height of 140 leaves 15 above and 15 below in a row of 170.
    auto& rt = replay.node().rectTransform();
    rt.SetAnchors({1, 1}, {1, 1});
    rt.SetPivot({1, 1});
    rt.SetAnchoredPosition({-15, -15});
    if (engine::Node* caption = replay.node().Find("Text"))
      if (auto* text = caption->GetComponent<engine::Text>()) text->SetWrap(false);
    // The index is captured by value and stays right because matches_ is never replaced without
    // the rows being rebuilt at once.
    AddButton(replay, [this, i] { ActionReplay(i); });
    // A thin rule between the rows.
    engine::Node& rule = row.AddChild("rule");
    rule.rectTransform().SetAnchors({0, 0}, {1, 0});
    rule.rectTransform().SetPivot({0.5f, 1});
    rule.rectTransform().SetSizeDelta({0, 3});
    // Hangs from the row's lower edge, 8 to 11 below it, and so lies within the gap of 20.
    rule.rectTransform().SetAnchoredPosition({0, -8});
    auto& ruleImage = rule.AddComponent<engine::Image>();
    ruleImage.SetColor({0.55f, 0.62f, 0.72f, 0.5f});
    ruleImage.SetRaycastTarget(false);
    rows_.push_back(&row);
  }
  // Three matches give a height of 590; an empty list gives 20.
  menus::FitContent(*content, static_cast<float>(matches_.size()) * kRowHeight + 20);
}

// openReplay and onClose stay unset here. Until they are given, Replay does nothing and closing
// just hides the screen.
MenuRecentMatches& MakeMenuRecentMatches(engine::Node& parent) {
  engine::Node& screen = menus::MakeScreen(parent, "MenuRecentMatches");
  auto& menu = screen.AddComponent<MenuRecentMatches>();
  menu.Panel = &screen;
  auto& fader = screen.AddComponent<AnimeFaderGUI>();
  fader.durationFadeIn = 0.3f;
  engine::Node& title = menus::MakeTitleStrip(screen, "title");
  menus::MakeFixedLabel(title, "", {"Последние бои", "Recent matches"}, 76)
      .SetFontStyle(engine::FontStyle::Bold);
  menu.button_closepanel = &menus::MakeCloseButton(screen);
  engine::Node& content = menus::MakeScrollList(screen, "list", 240, 20);
  menu.content = &content;
  // Made once, ahead of the rows; Fill shows it while there are no matches.
  menu.emptylabel =
      &menus::MakeEmptyListLabel(content, {"Здесь будут последние 20 боёв: сыграйте бой",
                                           "Your last 20 matches will be here: play a match"});
  // A new language shows the rows' result words in it.
  screen.AddComponent<menus::LanguageFollower>().onChange = [&menu] { menu.RefreshLanguage(); };
  return menu;
}

}  // namespace nf
