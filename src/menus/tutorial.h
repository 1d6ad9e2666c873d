// SPDX-License-Identifier: GPL-3.0-or-later
// Tutorial: the pages of the guide and their turning. Either the six pages that accompany a match
// of the Tutorial type (turning to the empty page 1 begins the match, turning past the last page
// ends it, both through TutorialEvents::TutorialPage), or one help page of the online screens.
#pragma once

#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/node.h"
#include "engine/text.h"

namespace nf {

struct TutorialInfo {
  std::string info;  // the page's text; an empty page hides the guide
};

class Tutorial : public engine::Component {
 public:
  std::vector<TutorialInfo> tutorialInfo;
  int currentshow = 0;
  engine::Handle<engine::Text> info;  // the page's text
  engine::Handle<engine::Text> page;  // the counter, "1/6"
  engine::Handle<engine::Node> Sub;   // holds the page's content
  bool isSingle = true;               // one help page (true) or the tutorial of a match

  // The six pages of the tutorial match in their order: the goal, the empty page of play, then
  // index201, index202, index207 and index203.
  static std::vector<TutorialInfo> TutorialPages();
  // The single help page of `index` (4, 5, 6), or none.
  static std::vector<TutorialInfo> HelpPages(int index);

  // Loads the six pages and shows the first.
  void ActionBegin();
  // Loads one help page and shows it; an index with no page hides the guide.
  void ViewTutorByIndex(int index);
  // The next page; in the tutorial, raises TutorialPage with the page reached.
  void ActionNext();
  void HideTutorial();

 private:
  void Load(std::vector<TutorialInfo> pages, bool single);
  // Shows page currentshow: Sub and the object only when its text is not empty.
  void ShowPage();
  void UpdateCounter();
};

}  // namespace nf
