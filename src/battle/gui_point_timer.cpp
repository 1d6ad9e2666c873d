#include "battle/gui_point_timer.h"

#include "battle/battle_pictures.h"
#include "text/localization_text.h"

namespace nf {

void GUIPointTimer::SetRibbonColor(engine::Color color) {
  if (auto* ribbon = Frame ? Frame->GetComponent<engine::Image>() : nullptr)
    ribbon->SetColor(color);
}

void GUIPointTimer::SetTimerText(const std::string& text, engine::Color color) {
  if (!timer) return;
  timer->SetText(text == "0" ? "--:--" : text);
  timer->SetColor(color);
}

void GUIPointTimer::SetTimerText(engine::Color color) {
  if (timer) timer->SetColor(color);
}

void GUIPointTimer::SetTextLevel(const std::string& str) {
  if (think_) {
    StopRoutine(think_);
    think_ = {};
  }
  if (!levelcpu) return;
  levelcpu->SetText(str);
  levelcpu->SetVisible(!str.empty());
}

void GUIPointTimer::SetTextLevelRunThink() {
  if (think_) StopRoutine(think_);
  think_ = {};
  if (!isActiveAndEnabled()) return;
  think_ = StartRoutine(Think());
}

engine::Routine GUIPointTimer::Think() {
  co_await engine::FixedStep{};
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
  text.SetBestFit(true, 18, size);
  text.SetRaycastTarget(false);
  return text;
}

}  // namespace

GUIPointTimer& MakeGUIPointTimer(engine::Node& parent) {
  engine::Node& frame = parent.AddChild("GUIPointTimer");
  auto& rt = frame.rectTransform();
  rt.SetAnchors({0, 1}, {1, 1});
  rt.SetPivot({0.5f, 1});
  rt.SetSizeDelta({-40, 210});
  rt.SetAnchoredPosition({0, -20});
  auto& ribbon = frame.AddComponent<engine::Image>();
  ribbon.SetSprite(BattlePictures::Piece("battle/status_ribbon"));
  ribbon.SetType(engine::Image::Type::Sliced);
  ribbon.SetColor(engine::Color::Bytes(27, 79, 114, 235));
  ribbon.SetRaycastTarget(false);

  auto& self = frame.AddComponent<GUIPointTimer>();
  self.Frame = frame;

  engine::Node& mark = frame.AddChild("ImageMarkTextLevel");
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

  engine::Text& digits = AddText(frame, "text_timer", 72);
  digits.node().rectTransform().SetAnchors({0.68f, 0}, {1, 1});
  digits.node().rectTransform().SetSizeDelta({-50, -40});
  digits.SetWrap(false);
  digits.SetText("--:--");
  digits.SetColor(self.timerdefaultcolor);
  self.timer = digits;
  return self;
}

}  // namespace nf
