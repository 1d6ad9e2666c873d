// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/long_name.h"

#include "engine/canvas.h"
#include "engine/resources.h"
#include "engine/scene.h"
#include "toolkit/anime_scale_gui.h"

namespace nf {

// Switches a name between a short frame, which cuts the text off, and a frame wide enough for all
// of it. A click goes to ToLongName, which collapses the other names first and then measures its
// own text; LateUpdate keeps the wide frame on screen. The islong flag tells the two states apart,
// and the tag set in Start is how names find one another.
void LongName::Start() {
  node().SetTag(tagobject);
  if (LabelBG) LabelBG->SetVisible(isShowShortLabelBG);
  ToShortName();
}

void LongName::SetLabel(const std::string& text) {
  if (label) label->SetText(text);
}

void LongName::SetBGColor(engine::Color color) {
  if (ImageBG) ImageBG->SetColor(color);
}

void LongName::ToShortName() {
  islong = false;
  if (LabelBG) LabelBG->SetVisible(isShowShortLabelBG);
  if (ImageBG) ImageBG->SetVisible(showFrameBGShort);
  if (!framelong) return;
  auto& frame = framelong->rectTransform();
  // The short size is read from the name's own node, so a resized name collapses to its new size.
  // Zeroing the position undoes any shift made by LateUpdate.
  frame.SetSizeDelta(rectTransform().size());
  frame.SetAnchoredPosition({0, 0});
}

// The search covers names that share this one's tag and includes this one. Names in hidden nodes
// have already collapsed through OnDisable.
void LongName::ToShortNameAnyBody() {
  for (auto& root : scene().roots())
    for (auto* other : root->GetComponentsInChildren<LongName>())
      if (other->node().tag() == tagobject) other->ToShortName();
}

void LongName::ToLongName() {
  if (islong) {
    ToShortName();
    return;
  }
  ToShortNameAnyBody();
  if (!framelong || !label) return;
  auto& frame = framelong->rectTransform();
  // With padding 10, a 230-unit text wants 240 and widens a 200-unit frame, while a 190-unit text
  // wants exactly 200 and stays short.
  const float wanted = label->preferredWidth() + padding;
  // A name that already fits stays as it is.
  if (frame.size().x >= wanted) return;
  islong = true;
  if (LabelBG) LabelBG->SetVisible(true);
  if (ImageBG) ImageBG->SetVisible(true);
  // Over its neighbours while it is wide.
  node().SetAsLastSibling();
  frame.SetSizeDelta({wanted, frame.sizeDelta().y});
  if (auto* grow = framelong->GetComponent<AnimeScaleGUI>()) grow->RunAnime();
}

void LongName::OnPointerClick(engine::PointerEventData& e) {
  e.Use();
  ToLongName();
}

void LongName::LateUpdate() {
  if (!islong || !framelong) return;
  const engine::Vec2 screen = scene().screenSize();
  // The test uses the name's own centre, not the frame's, because the frame may have been shifted
  // below.
  const engine::Vec2 c = rectTransform().ScreenRect().center();
  if (c.x < 0 || c.y < 0 || c.x > screen.x || c.y > screen.y) {
    ToShortName();
    return;
  }
  auto& frame = framelong->rectTransform();
  // Half the frame's width decides the shift: on a screen 1000 wide, a frame of 300 around x 900
  // would end at 1050, so its centre moves to 850.
  const float b = frame.ScreenRect().width / 2;
  const float y = frame.position().y;
  // The frame's pivot is its centre, so its position is the centre being placed.
  if (c.x - b < 0)
    frame.SetPosition({b, y, 0});
  else if (c.x + b > screen.x)
    frame.SetPosition({std::abs(screen.x - b), y, 0});
}

LongName& MakeLongName(engine::Node& parent, const std::string& name, engine::Vec2 size) {
  engine::Node& n = parent.AddChild(name);
  // The node stays inactive while it is built, so LongName does not come alive before its handles
  // are filled.
  n.SetActive(false);
  n.rectTransform().SetSizeDelta(size);
  engine::Node& back = n.AddChild("LabelBG");
  back.rectTransform().Stretch();
  auto& labelBG = back.AddComponent<engine::Image>();
  labelBG.SetSprite(engine::Resources::LoadSprite("menu/chip_soft"));
  labelBG.SetType(engine::Image::Type::Sliced);
  labelBG.SetColor(engine::Color::Bytes(255, 255, 255, 200));

  engine::Node& frame = n.AddChild("framelong");
  frame.rectTransform().SetSizeDelta(size);
  auto& imageBG = frame.AddComponent<engine::Image>();
  imageBG.SetSprite(engine::Resources::LoadSprite("menu/chip_soft"));
  imageBG.SetType(engine::Image::Type::Sliced);
  frame.AddComponent<engine::RectMask>();  // a short frame cuts the long name off
  auto& grow = frame.AddComponent<AnimeScaleGUI>();
  grow.From = {0.85f, 0.85f, 1};
  grow.To = {1, 1, 1};
  grow.ScaleTimer = 0.15f;

  engine::Node& text = frame.AddChild("label");
  // Insets of half the padding each side, so an expanded frame just holds the whole name.
  text.rectTransform().Stretch({5, 0}, {-5, 0});
  auto& label = text.AddComponent<engine::Text>();
  label.SetFontSize(static_cast<int>(size.y * 0.55f));
  label.SetWrap(false);
  // A name cut short shows its beginning.
  label.SetAlignment(engine::TextAnchor::MiddleLeft);
  label.SetColor(engine::Color::Bytes(27, 58, 92));

  auto& longName = n.AddComponent<LongName>();
  longName.label = &label;
  longName.framelong = &frame;
  longName.LabelBG = &labelBG;
  longName.ImageBG = &imageBG;
  n.SetActive(true);
  return longName;
}

}  // namespace nf
