// SPDX-License-Identifier: GPL-3.0-or-later
#include "battle/gui_point_timer.h"

#include "toolkit/popup_message.h"

#include "engine/pointer.h"

#include "battle/battle_pictures.h"
#include "text/localization_text.h"

namespace nf {

// Runs the status ribbon at the top of the battle: a message on the left and the turn clock on the
// right. SetTextLevel and the thinking animation write to the same text, so a new message first
// stops the animation. A message too long for the ribbon is shortened line by line while its full
// text is kept, and a tap on the ribbon shows that in a popup. The factory at the end builds the
// nodes and hands over the handles.
void GUIPointTimer::SetRibbonColor(engine::Color color) {
  if (auto* ribbon = Frame ? Frame->GetComponent<engine::Image>() : nullptr)
    ribbon->SetColor(color);
}

void GUIPointTimer::SetTimerText(const std::string& text, engine::Color color) {
  if (!timer) return;
  // Only the exact text "0" becomes the placeholder; any other text is shown as it comes.
  timer->SetText(text == "0" ? "--:--" : text);
  timer->SetColor(color);
}

void GUIPointTimer::SetTimerText(engine::Color color) {
  if (timer) timer->SetColor(color);
}

void GUIPointTimer::SetTextLevel(const std::string& str) {
  // A routine left running would write its dots over the new message within half a second.
  if (think_) {
    StopRoutine(think_);
    think_ = {};
  }
  // Stored even when there is no text to draw on, so a tap can still find the whole message.
  fulltext_ = str;
  cut_ = false;
  if (!levelcpu) return;
  // Each line is cut on a whole UTF-8 character once it passes the ribbon's room.
  std::string shown;
  std::size_t start = 0;
  // The test includes the end so that an empty last line is handled too: "a\n" gives the line "a"
  // and then an empty one. The break below ends the loop.
  while (start <= str.size()) {
    std::size_t end = str.find('\n', start);
    if (end == std::string::npos) end = str.size();
    const std::string line = str.substr(start, end - start);
    int glyphs = 0;
    std::size_t cutat = line.size();
    // Bytes of the form 10xxxxxx continue a character and are not counted, so a two-byte letter
    // counts once. The cut falls on the first byte of character kLineGlyphs + 1, and a line of
    // exactly kLineGlyphs stays whole.
    for (std::size_t i = 0; i < line.size(); ++i)
      if ((static_cast<unsigned char>(line[i]) & 0xC0) != 0x80 && ++glyphs == kLineGlyphs + 1) {
        cutat = i;
        break;
      }
    if (cutat < line.size()) {
      shown += line.substr(0, cutat) + "…";
      cut_ = true;
    } else {
      shown += line;
    }
    if (end == str.size()) break;
    shown += '\n';
    start = end + 1;
  }
  levelcpu->SetText(shown);
  // An empty message hides the text.
  levelcpu->SetVisible(!str.empty());
}

void GUIPointTimer::ShowFullText() {
  if (!cut_) return;
  if (auto* popups = PopupMessage::Instance()) popups->SetTextFast(fulltext_);
}

namespace {

// The ribbon takes the taps that ask for a cut message in full.
class RibbonTap : public engine::Component,
                  public engine::IPointerDownHandler,
                  public engine::IPointerClickHandler {
 public:
  engine::Handle<GUIPointTimer> line;
  void OnPointerDown(engine::PointerEventData& e) override { e.Use(); }
  void OnPointerClick(engine::PointerEventData&) override {
    if (line) line->ShowFullText();
  }
};

}  // namespace

void GUIPointTimer::SetTextLevelRunThink() {
  if (think_) StopRoutine(think_);
  think_ = {};
  // A routine needs an active component. When it is inactive, the old animation is stopped and the
  // text stays as it was.
  if (!isActiveAndEnabled()) return;
  think_ = StartRoutine(Think());
}

engine::Routine GUIPointTimer::Think() {
  co_await engine::FixedStep{};
  // Never ends by itself: it shows 0, 1, 2, 3 dots and starts over, two seconds a round, until its
  // routine is stopped.
  for (int dots = 0;; dots = (dots + 1) % 4) {
    if (levelcpu) {
      levelcpu->SetText(LocalizationText::index40() + std::string(static_cast<size_t>(dots), '.'));
      levelcpu->SetVisible(true);
    }
    co_await engine::WaitSeconds{0.5};
  }
}

namespace {

engine::Text& AddText(engine::Node& parent, const std::string& name, int size) {
  engine::Node& n = parent.AddChild(name);
  auto& text = n.AddComponent<engine::Text>();
  text.SetFontSize(size);
  text.SetFontStyle(engine::FontStyle::Bold);
  text.SetAlignment(engine::TextAnchor::MiddleCenter);
  // The given size is the upper limit; longer text shrinks, down to 18.
  text.SetBestFit(true, 18, size);
  text.SetRaycastTarget(false);
  return text;
}

}  // namespace

GUIPointTimer& MakeGUIPointTimer(engine::Node& parent) {
  engine::Node& frame = parent.AddChild("GUIPointTimer");
  auto& rt = frame.rectTransform();
  // Stretched along the top edge of the parent. The width of -40 leaves 20 on each side, so a
  // parent 1080 wide gives a ribbon of 1040.
  rt.SetAnchors({0, 1}, {1, 1});
  rt.SetPivot({0.5f, 1});
  rt.SetSizeDelta({-40, 210});
  rt.SetAnchoredPosition({0, -20});
  auto& ribbon = frame.AddComponent<engine::Image>();
  ribbon.SetSprite(BattlePictures::Piece("battle/status_ribbon"));
  ribbon.SetType(engine::Image::Type::Sliced);
  ribbon.SetColor(engine::Color::Bytes(27, 79, 114, 235));
  // Needed for RibbonTap, since the texts and the mark let taps through.
  ribbon.SetRaycastTarget(true);

  auto& self = frame.AddComponent<GUIPointTimer>();
  self.Frame = frame;

  engine::Node& mark = frame.AddChild("ImageMarkTextLevel");
  // The message and its mark take the left 68 percent and the clock the rest. The same 0.68
  // appears in all three anchors, so they have to change together.
  mark.rectTransform().SetAnchors({0, 0}, {0.68f, 1});
  mark.rectTransform().SetSizeDelta({-40, -36});
  auto& markimage = mark.AddComponent<engine::Image>();
  markimage.SetSprite(BattlePictures::Piece("battle/label_mark"));
  markimage.SetType(engine::Image::Type::Sliced);
  markimage.SetColor(engine::Color::Bytes(255, 209, 102, 200));
  markimage.SetRaycastTarget(false);
  markimage.SetVisible(false);
  self.ImageMarkTextLevel = markimage;

  engine::Text& level = AddText(frame, "text_turn", 60);
  level.node().rectTransform().SetAnchors({0, 0}, {0.68f, 1});
  level.node().rectTransform().SetSizeDelta({-60, -30});
  level.SetColor(engine::Color::White());
  level.SetVisible(false);
  self.levelcpu = level;
  frame.AddComponent<RibbonTap>().line = self;

  engine::Text& digits = AddText(frame, "text_timer", 72);
  digits.node().rectTransform().SetAnchors({0.68f, 0}, {1, 1});
  digits.node().rectTransform().SetSizeDelta({-50, -40});
  // Keeps the clock on one line.
  digits.SetWrap(false);
  digits.SetText("--:--");
  digits.SetColor(self.timerdefaultcolor);
  self.timer = digits;
  return self;
}

}  // namespace nf
