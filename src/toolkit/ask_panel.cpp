// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/ask_panel.h"

#include <algorithm>
#include <utility>

#include "engine/button.h"
#include "engine/canvas.h"
#include "engine/font.h"
#include "engine/resources.h"
#include "engine/scroll_rect.h"
#include "toolkit/theme_data.h"
#include "toolkit/ui_on_click.h"

namespace nf {

namespace {
// A clone looks like its template as the template looks now: a theme may have restyled the
// template's pictures since it was made.
void CopyLook(const engine::Node& from, engine::Node& to) {
  const auto source = from.GetComponentsInChildren<engine::Image>(true);
  const auto target = to.GetComponentsInChildren<engine::Image>(true);
  // Images are paired by their position in the two lists, so a clone needs the same structure as
  // its template; the shorter list ends the copy.
  for (std::size_t i = 0; i < source.size() && i < target.size(); ++i) {
    target[i]->SetSprite(source[i]->sprite());
    target[i]->SetType(source[i]->type());
    target[i]->SetColor(source[i]->color());
  }
}
}  // namespace

void AskPanel::Awake() {
  instance_ = this;
  if (!makeButton) makeButton = MakeAskButton;
  rectTransform().Stretch();
  node().SetActive(false);
}

void AskPanel::OnDestroy() {
  // Only the registered panel clears the pointer, so destroying an older one leaves its successor
  // registered.
  if (instance_.get() == this) instance_.reset();
}

float AskPanel::RowHeight() const {
  return butobj ? butobj->rectTransform().size().y : 0;
}

// Lays the text out at its full font size, which is the best-fit maximum when best fit is on, and
// returns the height of the lines after the first. Three lines of 50 give 100; one line or none
// gives 0.
float ExtraLinesHeight(const engine::Text& text, float width) {
  const int size = text.bestFit() ? text.bestFitMaxSize() : text.fontSize();
  const engine::TextLayout layout = engine::LayoutText(
      text.text(), text.richText(), size, text.bold(), text.wrap() ? width : 0, text.lineSpacing());
  if (layout.lines.size() <= 1) return 0;
  return layout.lineHeight * static_cast<float>(layout.lines.size() - 1);
}

float AskPanel::TitleExtraHeight() const {
  if (!title) return 0;
  return ExtraLinesHeight(*title, title->rectTransform().size().x);
}

// The index follows the order of creation: the answers from 0, then the cancel button if there is
// one. An index out of range gives null.
engine::Node* AskPanel::GetButton(int index) const {
  if (index < 0 || index >= static_cast<int>(buttons.size())) return nullptr;
  return buttons[index].get();
}

// Builds a row with makeButton, under content when that is set, gives it the template's current
// look and attaches the click. The row is appended to buttons, whose order Relayout takes as the
// order from top to bottom.
engine::Node& AskPanel::CloneButton(const std::string& text, bool bold, std::function<void()> click,
                                    const std::string& name) {
  engine::Node& b = makeButton(content ? *content : node());
  b.SetName(name);
  if (butobj) CopyLook(*butobj, b);
  if (auto* button = b.GetComponent<engine::Button>())
    button->onClick.AddListener(std::move(click));
  if (auto* label = b.GetComponentInChildren<engine::Text>(true)) {
    label->SetText(text);
    label->SetFontStyle(bold ? engine::FontStyle::Bold : engine::FontStyle::Normal);
    label->SetAlignment(engine::TextAnchor::MiddleCenter);
  }
  b.SetActive(true);
  buttons.emplace_back(&b);
  return b;
}

void AskPanel::SetBackgroundCancels(bool cancels) {
  if (!buttonBG) return;
  engine::Node& bg = *buttonBG;
  if (cancels) {
    bg.GetOrAddComponent<UIOnClick>();
    auto& button = bg.GetOrAddComponent<engine::Button>();
    // Exactly one listener, however often questions are asked.
    button.onClick.RemoveAllListeners();
    button.onClick.AddListener([this] {
      Hide();
      if (cancel_) {
        // Called through a copy, since the handler may ask a new question and so replace cancel_
        // while it is still running.
        auto cancel = cancel_;
        cancel();
      }
    });
  } else {
    if (auto* sound = bg.GetComponent<UIOnClick>()) engine::Destroy(sound);
    if (auto* button = bg.GetComponent<engine::Button>()) {
      // The listeners go first, so a press does nothing even if the component outlives this call.
      button->onClick.RemoveAllListeners();
      engine::Destroy(button);
    }
  }
}

// Stacks the rows from the top and fits content, title, list and body to them. Unless forced, it
// goes on only when the title or a label differs from the texts kept in laidout_ by the last pass,
// which makes repeated calls cheap.
void AskPanel::Relayout(bool force) {
  std::vector<std::string> texts;
  texts.reserve(buttons.size() + 1);
  texts.push_back(title ? title->text() : std::string{});
  for (const auto& b : buttons) {
    auto* label = b ? b->GetComponentInChildren<engine::Text>(true) : nullptr;
    texts.push_back(label ? label->text() : std::string{});
  }
  // A caller may still rewrite a label after asking (the resume question's first answer).
  if (!force && texts == laidout_) return;
  laidout_ = std::move(texts);
  const float h = RowHeight();
  float bottom = 0, shown = 0;
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    if (!buttons[i]) continue;
    engine::Node& b = *buttons[i];
    float row = h;
    // An answer of two lines ("Continue" over the match's time and level) gets a taller row.
    if (auto* label = b.GetComponentInChildren<engine::Text>(true))
      row += ExtraLinesHeight(*label, label->rectTransform().size().x);
    auto& rt = b.rectTransform();
    rt.SetSizeDelta({rt.sizeDelta().x, row});
    // Rows hang from the top edge, so y runs negative: rows of 130, 180 and 130 sit at 0, -130 and
    // -310.
    rt.SetAnchoredPosition({0, -bottom});
    bottom += row;
    // bottom totals all the rows for scrolling, while shown stops after kVisibleRows of them and
    // so caps the body's height.
    if (i < static_cast<std::size_t>(kVisibleRows)) shown += row;
  }
  if (content)
    content->rectTransform().SetSizeDelta({content->rectTransform().sizeDelta().x, bottom});
  // The body shows the first kVisibleRows rows whole; the title grows by its further lines and
  // pushes the list down.
  const float titleExtra = TitleExtraHeight();
  if (title) {
    auto& trt = title->rectTransform();
    trt.SetSizeDelta({trt.sizeDelta().x, kTitleHeight + titleExtra});
  }
  if (list) {
    auto& lrt = list->rectTransform();
    lrt.SetOffsetMax({lrt.offsetMax().x, -kListTop - titleExtra});
  }
  if (imageBG) {
    auto& body = imageBG->rectTransform();
    body.SetSizeDelta({body.sizeDelta().x, shown + kBodyExtra + titleExtra});
  }
}

void AskPanel::FitSize() {
  // Forced, because the rows have just been rebuilt and need placing even when the new texts equal
  // the old ones.
  Relayout(true);
  // A new question starts at the top of its list.
  if (content) content->rectTransform().SetAnchoredPosition({0, 0});
}

// Replaces the current question with a new one. The old buttons go first, then the handlers and
// title are stored, and then come the answer rows and, unless button_cancel is empty, a bold
// cancel row. The layout is done before the panel shows. The response gets the zero-based position
// of the chosen answer; an empty handler is skipped.
void AskPanel::SetAskPanel(Response response, Cancel cancel, const std::string& titleText,
                           const std::string& button_cancel,
                           const std::vector<std::string>& button_answer, AskPhase askPhase,
                           bool canceledBG) {
  askPhasestate = askPhase;
  if (butobj) butobj->SetActive(false);
  for (auto& b : buttons)
    if (b) {
      // Gone from this very frame: a replaced question's buttons are never pressed again.
      b->SetActive(false);
      engine::Destroy(b);
    }
  buttons.clear();
  response_ = std::move(response);
  cancel_ = std::move(cancel);
  if (title) title->SetText(titleText);
  SetBackgroundCancels(canceledBG);
  // The handlers are copied before the dialog closes, so one may ask the next question at once.
  for (std::size_t i = 0; i < button_answer.size(); ++i) {
    const int index = static_cast<int>(i);
    CloneButton(
        button_answer[i], false,
        [this, index] {
          auto response = response_;
          Hide();
          if (response) response(index);
        },
        "button_answer_" + std::to_string(i));
  }
  if (!button_cancel.empty())
    CloneButton(
        button_cancel, true,
        [this] {
          auto cancel = cancel_;
          Hide();
          if (cancel) cancel();
        },
        "button_cancel");
  FitSize();
  // The card belongs to the waiting view, so a plain question hides it.
  if (gameGUITable) gameGUITable->node().SetActive(false);
  node().SetActive(true);
}

// Shows the panel together with an emptied player card. Call it after SetAskPanel, which would
// hide the card again.
void AskPanel::ShowWithPlayers() {
  node().SetActive(true);
  if (gameGUITable) {
    gameGUITable->node().SetActive(true);
    gameGUITable->Clear();
  }
}

// Closes the panel and resets the phase; buttons and handlers stay until the next SetAskPanel
// replaces them.
void AskPanel::Hide() {
  node().SetActive(false);
  askPhasestate = AskPhase::None;
}

// Closes the panel only if the current question belongs to the given phase, so a late call leaves
// a newer question on screen. The phase becomes None in either case.
void AskPanel::Hide(AskPhase askPhase) {
  if (askPhasestate == askPhase) node().SetActive(false);
  askPhasestate = AskPhase::None;
}

// ---- the template ----

namespace {
const engine::Color kInk = engine::Color::Bytes(27, 58, 92);
const engine::Color kButton = engine::Color::Bytes(46, 134, 193);
constexpr float kRow = 130;
constexpr float kBodyWidth = 920;

}  // namespace

engine::Node& MakeAskButton(engine::Node& parent) {
  engine::Node& b = parent.AddChild("butobj");
  auto& rt = b.rectTransform();
  // Anchors and pivot on the top edge make y the offset from the top of the list, which Relayout
  // depends on.
  rt.SetAnchors({0, 1}, {1, 1});
  rt.SetPivot({0.5f, 1});
  rt.SetSizeDelta({0, kRow});
  // The whole row takes the press; the visible plate leaves a gap between rows.
  auto& hit = b.AddComponent<engine::Image>();
  hit.SetColor(engine::Color::Clear());
  engine::Node& plate = b.AddChild("plate");
  plate.SetTag(kThemeKeepLookTag);
  // The insets leave a plate of 110 in a row of 130, so neighbouring plates are 20 apart.
  plate.rectTransform().Stretch({0, 10}, {0, -10});
  auto& image = plate.AddComponent<engine::Image>();
  image.SetSprite(engine::Resources::LoadSprite("menu/button_soft"));
  image.SetType(engine::Image::Type::Sliced);
  image.SetColor(kButton);
  image.SetRaycastTarget(false);
  auto& button = b.AddComponent<engine::Button>();
  button.SetTargetGraphic(&image);
  b.AddComponent<UIOnClick>();
  engine::Node& label = plate.AddChild("label");
  label.rectTransform().Stretch({30, 6}, {-30, -6});
  auto& text = label.AddComponent<engine::Text>();
  text.SetFontSize(44);
  text.SetBestFit(true, 20, 44);
  text.SetAlignment(engine::TextAnchor::MiddleCenter);
  text.SetColor(engine::Color::White());
  text.SetRaycastTarget(false);
  return b;
}
// Builds the node tree of the dialog, adds the component and hands it the nodes it works on. The
// body holds the title, the scrolling list and the player card.
AskPanel& MakeAskPanel(engine::Node& parent) {
  engine::Node& n = parent.AddChild("AskPanel");
  // Kept inactive during construction, so the component wakes only after its fields are assigned
  // below.
  n.SetActive(false);
  n.rectTransform().Stretch();

  engine::Node& bg = n.AddChild("buttonBG");
  bg.rectTransform().Stretch();
  // Dims the screen and takes every tap outside the body, cancelling or not.
  bg.AddComponent<engine::Image>().SetColor({0.02f, 0.06f, 0.12f, 0.62f});

  engine::Node& body = n.AddChild("imageBG");
  body.rectTransform().SetSizeDelta({kBodyWidth, kRow + AskPanel::kBodyExtra});
  auto& bodyImage = body.AddComponent<engine::Image>();
  bodyImage.SetSprite(engine::Resources::LoadSprite("menu/dialog_body"));
  bodyImage.SetType(engine::Image::Type::Sliced);

  engine::Node& title = body.AddChild("title");
  auto& trt = title.rectTransform();
  trt.SetAnchors({0, 1}, {1, 1});
  trt.SetPivot({0.5f, 1});
  trt.SetAnchoredPosition({0, -18});
  // The width is relative to the stretched anchors: 920 - 110 leaves 810 for the title.
  trt.SetSizeDelta({-110, AskPanel::kTitleHeight});
  auto& titleText = title.AddComponent<engine::Text>();
  titleText.SetFontSize(44);
  titleText.SetBestFit(true, 20, 44);
  titleText.SetAlignment(engine::TextAnchor::MiddleCenter);
  titleText.SetColor(kInk);
  titleText.SetRaycastTarget(false);

  engine::Node& list = body.AddChild("list");
  list.rectTransform().Stretch({56, 18}, {-56, -AskPanel::kListTop});
  auto& scroll = list.AddComponent<engine::ScrollRect>();
  engine::Node& viewport = list.AddChild("viewport");
  viewport.rectTransform().Stretch();
  engine::Node& content = viewport.AddChild("content");
  auto& crt = content.rectTransform();
  crt.SetAnchors({0, 1}, {1, 1});
  crt.SetPivot({0.5f, 1});
  // The height starts at 0 and is set by Relayout to the sum of the rows.
  crt.SetSizeDelta({0, 0});
  scroll.SetViewport(&viewport);
  scroll.SetContent(&content);
  scroll.SetAxes(false, true);
  scroll.SetMovementType(engine::ScrollRect::MovementType::Clamped);

  // The hidden template has the same parent as its clones, and RowHeight reads the height of a
  // one-line row from it.
  engine::Node& templ = MakeAskButton(content);
  templ.SetActive(false);

  // The waiting view's card sits just above the body, whatever height the body takes.
  auto& card = MakeGameGUITable(body);
  auto& cardRt = card.rectTransform();
  cardRt.SetAnchors({0.5f, 1}, {0.5f, 1});
  // With the pivot on the card's bottom edge and the anchors on the body's top edge, the gap stays
  // 24 as either height changes.
  cardRt.SetPivot({0.5f, 0});
  cardRt.SetAnchoredPosition({0, 24});
  card.node().SetActive(false);
  auto& panel = n.AddComponent<AskPanel>();
  panel.title = &titleText;
  panel.butobj = &templ;
  panel.makeButton = MakeAskButton;
  panel.content = &content;
  panel.imageBG = &body;
  panel.buttonBG = &bg;
  panel.list = &list;
  panel.gameGUITable = &card;
  n.SetActive(true);
  // The component hid the dialog when it woke; it shows with the first question.
  return panel;
}

}  // namespace nf
