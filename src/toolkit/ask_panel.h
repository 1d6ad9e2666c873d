// SPDX-License-Identifier: GPL-3.0-or-later
// AskPanel: the one modal question dialog: a title, a list of answer buttons, an optional cancel
// button and a dimmed background that may also cancel. The waiting view of an online match shows
// it with a game card of the players who have joined.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/image.h"
#include "engine/node.h"
#include "engine/text.h"
#include "toolkit/game_gui_table.h"

namespace nf {

class AskPanel : public engine::Component {
 public:
  enum class AskPhase { None = 0, Help = 1 };
  using Template = std::function<engine::Node&(engine::Node& parent)>;
  using Response = std::function<void(int)>;
  using Cancel = std::function<void()>;

  // The body is fitted to this many rows at most; more rows scroll.
  static constexpr int kVisibleRows = 4;
  // The body's height beyond its rows: a one-line title and the margins. A title of more lines
  // adds their height to the title, and so to the body.
  static constexpr float kBodyExtra = 112.5f;
  // The title's box for one line, and the list's distance from the body's top below it.
  static constexpr float kTitleHeight = 76;
  static constexpr float kListTop = 94.5f;

  AskPhase askPhasestate = AskPhase::None;
  engine::Handle<GameGUITable> gameGUITable;
  engine::Handle<engine::Text> title;
  engine::Handle<engine::Node> butobj;  // the button template (inactive); its height is a row
  Template makeButton;                  // makes a button like butobj under a parent
  engine::Handle<engine::Node> content;
  engine::Handle<engine::Node> imageBG;
  engine::Handle<engine::Node> buttonBG;
  engine::Handle<engine::Node> list;  // the scrolling list under the title
  std::vector<engine::Handle<engine::Node>> buttons;

  static AskPanel* Instance() { return instance_.get(); }
  static AskPanel* Build() { return Instance(); }

  // Builds and shows a question. `response` gets the zero-based answer index, `cancel` runs on
  // cancel; an empty `button_cancel` makes no cancel button; with `canceledBG` false a tap
  // outside the body does nothing.
  void SetAskPanel(Response response, Cancel cancel, const std::string& title,
                   const std::string& button_cancel, const std::vector<std::string>& button_answer,
                   AskPhase askPhase = AskPhase::None, bool canceledBG = true);
  // Turns the question just built into the waiting view: the dialog with an empty game card.
  void ShowWithPlayers();
  void Hide();
  // Closes only a question carrying that tag; the tag is reset in every case.
  void Hide(AskPhase askPhase);
  engine::Node* GetButton(int index) const;
  bool Shown() const { return node().activeSelf(); }
  // A row of one line: the template's height. A button whose text has more lines is taller by
  // their height.
  float RowHeight() const;
  // What the title adds to the body beyond its one line (0 for a one-line title).
  float TitleExtraHeight() const;

 protected:
  void Awake() override;
  void OnDestroy() override;
  void LateUpdate() override { Relayout(false); }

 private:
  engine::Node& CloneButton(const std::string& text, bool bold, std::function<void()> click,
                            const std::string& name);
  void SetBackgroundCancels(bool cancels);
  void FitSize();
  // Row heights, positions, the title's box and the body's height from the texts shown; only
  // when a text changed unless forced.
  void Relayout(bool force);
  std::vector<std::string> laidout_;  // the title and labels the layout was made for
  static inline engine::Handle<AskPanel> instance_;
  Response response_;
  Cancel cancel_;
};

// The dialog, "AskPanel", stretched over `parent`: background, body, title, scrolling list,
// button template and the game card of the waiting view. Buttons are named "button_answer_0",
// "button_answer_1", ... and "button_cancel"; the background is "buttonBG".
AskPanel& MakeAskPanel(engine::Node& parent);
// One answer row: a themed button plate with a centred label, a full row high.
// The height a label needs beyond its box's one line to show every line of its text at its full
// size, wrapped at `width` (0 for a text of one line).
float ExtraLinesHeight(const engine::Text& text, float width);
engine::Node& MakeAskButton(engine::Node& parent);

}  // namespace nf
