// SPDX-License-Identifier: GPL-3.0-or-later
// MenuGuide: the guide panel over the battle and the menus. It holds the page (Tutorial with its
// Sub) and the "next" button, which stays on screen while a page is hidden, so the tutorial goes
// on after its empty page of play.
//
// Node tree made by MakeMenuGuide:
//   MenuGuide                 this panel (takes no taps itself)
//     Tutorial                the page object
//       Sub                   the page: body, info (the text, scrolling), page (the counter)
//     button_next
#pragma once

#include "menus/tutorial.h"
#include "toolkit/mono_panel.h"

namespace nf {

class CoreConfigController;
class CoreController;
class MenuController;

class MenuGuide : public MonoPanel {
 public:
  MenuGuide();

  CoreController& coreController;
  CoreConfigController& coreConfigController;
  MenuController* menuController = nullptr;
  engine::Handle<engine::Button> button_next;
  engine::Handle<Tutorial> tutorial;

  void PanelStart() override;
  // The tutorial of a match: the panel shown with its first page.
  void ActionBeginTutorial();
  // One help page of the online screens (4, 5, 6).
  void ActionShowTutorialByIndex(int index);
  // The next page; the panel closes once the pages are over.
  void ActionNext();

 private:
  bool started_ = false;
};

// The panel under `parent`, which must lie above the battle screen and the menu layer.
MenuGuide& MakeMenuGuide(engine::Node& parent);

}  // namespace nf
