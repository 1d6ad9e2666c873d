// SPDX-License-Identifier: GPL-3.0-or-later
#include "menus/menu_guide.h"

#include "core/core_config_controller.h"
#include "engine/resources.h"
#include "rules/rules_build.h"
#include "toolkit/menu_builders.h"

namespace nf {

// Shows tutorial pages in a panel and closes it when none is left. ActionBeginTutorial and
// ActionShowTutorialByIndex open the panel first and then ask the Tutorial for a page, while the
// button leads to ActionNext. The Tutorial keeps the page list and the position; this class only
// reads them to decide when to close. MakeMenuGuide must set button_next before it calls
// PanelStart, which wires the button once.
MenuGuide::MenuGuide()
    : coreController(CoreBuildAll()), coreConfigController(CoreConfigController::CoreBuild()) {}

void MenuGuide::PanelStart() {
  if (started_) return;
  started_ = true;
  MonoPanel::PanelStart();
  if (button_next) AddButton(*button_next, [this] { ActionNext(); });
}

void MenuGuide::ActionBeginTutorial() {
  PanelStart();
  ActionShowPanel();
  if (tutorial) tutorial->ActionBegin();
}

void MenuGuide::ActionShowTutorialByIndex(int index) {
  PanelStart();
  ActionShowPanel();
  if (!tutorial) return;
  tutorial->ViewTutorByIndex(index);
  // An index that leaves the page list empty hides the panel again, so no bare "next" button stays
  // on screen.
  if (tutorial->tutorialInfo.empty()) ActionHidePanel();
}

void MenuGuide::ActionNext() {
  if (!tutorial) return;
  // Moves on first, as the test below reads the position this leaves: with three pages, position 2
  // keeps the panel and 3 closes it.
  tutorial->ActionNext();
  // Past the last page the panel goes too; on the empty page of play only "next" stays.
  if (tutorial->currentshow >= static_cast<int>(tutorial->tutorialInfo.size())) ActionHidePanel();
}

MenuGuide& MakeMenuGuide(engine::Node& parent) {
  using namespace menus;
  engine::Node& panel = parent.AddChild("MenuGuide");
  panel.rectTransform().Stretch();
  auto& guide = panel.AddComponent<MenuGuide>();
  guide.Panel = &panel;

  engine::Node& object = panel.AddChild("Tutorial");
  object.rectTransform().Stretch();
  auto& tutorial = object.AddComponent<Tutorial>();
  guide.tutorial = &tutorial;

  // While a page is read nothing behind it reacts; the shade goes with the page.
  engine::Node& shade = object.AddChild("shade");
  shade.rectTransform().Stretch();
  shade.AddComponent<engine::Image>().SetColor({0, 0, 0, 0.35f});

  engine::Node& sub = object.AddChild("Sub");
  auto& srt = sub.rectTransform();
  srt.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
  srt.SetSizeDelta({960, 1240});
  srt.SetAnchoredPosition({0, 120});
  auto& body = sub.AddComponent<engine::Image>();
  body.SetSprite(engine::Resources::LoadSprite("menu/dialog_body"));
  body.SetType(engine::Image::Type::Sliced);
  tutorial.Sub = &sub;

  engine::Node& text = sub.AddChild("info");
  // On the 960 by 1240 page this leaves 860 by 1080 for the text. The lower margin of 110 clears
  // the counter, which takes the heights from 30 to 100.
  text.rectTransform().Stretch({50, 110}, {-50, -50});
  auto& info = MakeLabel(text, "", "", 40, engine::TextAnchor::UpperLeft);
  // The longest page fits the page in Russian too: the text shrinks instead of being cut.
  info.SetBestFit(true, 20, 40);
  tutorial.info = &info;

  engine::Node& counter = sub.AddChild("page");
  counter.rectTransform().SetAnchors({0, 0}, {1, 0});
  counter.rectTransform().SetPivot({0.5f, 0});
  // The anchors span the page's width, so -100 means 100 narrower than the page, 860, and not a
  // width of its own.
  counter.rectTransform().SetSizeDelta({-100, 70});
  counter.rectTransform().SetAnchoredPosition({0, 30});
  tutorial.page = &MakeLabel(counter, "", "", 40);

  // A child of the panel and not of the Tutorial object, so hiding the page leaves the button in
  // place. The lines below move it to the lower right corner.
  auto& next = MakeButton(panel, "button_next", {"Далее", "Next"}, 0, 300, 130, 1);
  auto& nrt = next.node().rectTransform();
  nrt.SetAnchors({1, 0}, {1, 0});
  nrt.SetPivot({1, 0});
  nrt.SetAnchoredPosition({-40, 300});
  guide.button_next = &next;
  guide.PanelStart();
  return guide;
}

}  // namespace nf
