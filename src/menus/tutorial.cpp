// SPDX-License-Identifier: GPL-3.0-or-later
#include "menus/tutorial.h"

#include <utility>

#include "flow/menu_routes.h"
#include "text/localization_text.h"

namespace nf {

// Turns the pages of the guide: Load replaces the page list and starts at page 0, ActionNext moves
// on, and both go through ShowPage or HideTutorial and then update the counter. An empty text
// hides the node but keeps the position, so after the empty page 1 the next ActionNext shows page
// 2.
std::vector<TutorialInfo> Tutorial::TutorialPages() {
  return {{LocalizationText::index200()}, {""},
          {LocalizationText::index201()}, {LocalizationText::index202()},
          {LocalizationText::index207()}, {LocalizationText::index203()}};
}

std::vector<TutorialInfo> Tutorial::HelpPages(int index) {
  switch (index) {
    case 4:
      return {{LocalizationText::index204()}};
    case 5:
      return {{LocalizationText::index205()}};
    case 6:
      return {{LocalizationText::index206()}};
    default:
      return {};
  }
}

void Tutorial::ActionBegin() {
  Load(TutorialPages(), false);
}

void Tutorial::ViewTutorByIndex(int index) {
  Load(HelpPages(index), true);
}

void Tutorial::Load(std::vector<TutorialInfo> pages, bool single) {
  tutorialInfo = std::move(pages);
  isSingle = single;
  currentshow = 0;
  // ShowPage indexes the list unchecked, so an empty one must not reach it.
  if (tutorialInfo.empty()) {
    HideTutorial();
  } else {
    node().SetActive(true);
    ShowPage();
  }
  UpdateCounter();
}

void Tutorial::ShowPage() {
  const std::string& text = tutorialInfo[static_cast<std::size_t>(currentshow)].info;
  if (Sub) Sub->SetActive(false);
  if (info) info->SetText(text);
  if (!text.empty()) {
    if (Sub) Sub->SetActive(true);
    node().SetActive(true);
  } else {
    node().SetActive(false);
  }
}

void Tutorial::UpdateCounter() {
  if (page)
    page->SetText(std::to_string(currentshow + 1) + "/" + std::to_string(tutorialInfo.size()));
}

void Tutorial::ActionNext() {
  ++currentshow;
  if (currentshow >= 0 && currentshow < static_cast<int>(tutorialInfo.size())) {
    node().SetActive(false);
    ShowPage();
  } else {
    HideTutorial();
  }
  UpdateCounter();
  // The six tutorial pages give the events 1 to 6, where 6 means past the end. Raised last, so a
  // listener finds the page already turned.
  if (!isSingle) TutorialEvents::TutorialPage.Raise(currentshow);
}

void Tutorial::HideTutorial() {
  node().SetActive(false);
}

}  // namespace nf
