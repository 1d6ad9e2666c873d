// SPDX-License-Identifier: GPL-3.0-or-later
#include "battle/gui_cell.h"

#include "battle/battle_pictures.h"
#include "toolkit/anime_fill_gui.h"

namespace nf {

namespace {
// The squares of all four channels are summed, so only a colour that is near zero in every channel
// counts. White with zero alpha sums to 3 and is not treated as transparent black.
bool IsTransparentBlack(engine::Color c) {
  return c.r * c.r + c.g * c.g + c.b * c.b + c.a * c.a < 1e-10f;
}
}  // namespace

void GuiCell::SetBGColor(engine::Color color) {
  // Visibility follows from the colour alone, so callers hide a cell by passing a clear colour and
  // show it again with any other. Both setters are skipped when nothing changes.
  auto* image = imageBG.get();
  if (!image) return;
  if (!(image->color() == color)) image->SetColor(color);
  const bool show = !IsTransparentBlack(color);
  if (image->Visible() != show) image->SetVisible(show);
}

engine::Color GuiCell::GetBGColor() const {
  auto* image = imageBG.get();
  return image ? image->color() : engine::Color::Clear();
}

void GuiCell::SetMark(const engine::SpriteRef& sprite, engine::Color color) {
  auto* image = imageBG.get();
  if (!image) return;
  if (image->sprite() != sprite) image->SetSprite(sprite);
  // The colour goes through SetBGColor so that a mark given in transparent black also hides the
  // image.
  SetBGColor(color);
}

void GuiCell::SetCenter(engine::Vec2 point) {
  // The cell's pivot is the centre of its rectangle.
  auto& rt = rectTransform();
  const engine::Vec2 pivot = rt.pivot();
  const engine::Vec2 size = GetSize();
  // SetPosition places the pivot, so the centre is shifted by the pivot's distance from the
  // middle. With pivot x 0, width 40 and point x 100 the pivot goes to 100 - 20 = 80, and the cell
  // spans 80 to 120.
  rt.SetPosition(
      engine::Vec2{point.x + (pivot.x - 0.5f) * size.x, point.y + (pivot.y - 0.5f) * size.y});
}

engine::Vec2 GuiCell::GetCenterPosition() const {
  return rectTransform().ScreenRect().center();
}

engine::Vec2 GuiCell::GetSize() const {
  const auto& rt = rectTransform();
  const engine::Vec3 s = rt.lossyScale();
  return {rt.size().x * s.x, rt.size().y * s.y};
}

void GuiCell::SetFill() {
  if (!imageBG) return;
  // The animation component is reused on later calls, so repeated fills do not stack components on
  // the node.
  auto& fill = imageBG->node().GetOrAddComponent<AnimeFillGUI>();
  fill.durationFillIn = 0.25f;
  imageBG->SetType(engine::Image::Type::Filled);
  imageBG->SetFillMethod(engine::Image::FillMethod::Radial360);
  fill.FillIn();
}

GuiCell& MakeGuiCell(engine::Node& parent, std::string name) {
  engine::Node& node = parent.AddChild(std::move(name));
  node.rectTransform().SetSizeDelta({GuiCell::templatesize, GuiCell::templatesize});
  auto& cell = node.AddComponent<GuiCell>();
  auto& image = node.AddComponent<engine::Image>();
  image.SetSprite(BattlePictures::Piece("battle/cell"));
  image.SetRaycastTarget(false);
  image.SetColor(engine::Color::Clear());
  image.SetVisible(false);
  cell.imageBG = &image;
  return cell;
}

}  // namespace nf
