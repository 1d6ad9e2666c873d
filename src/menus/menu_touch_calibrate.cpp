// SPDX-License-Identifier: GPL-3.0-or-later
#include "menus/menu_touch_calibrate.h"

#include <cmath>

#include "core/core_config_controller.h"
#include "engine/canvas.h"
#include "engine/image.h"
#include "engine/resources.h"
#include "platform/log.h"
#include "toolkit/menu_builders.h"
#include "toolkit/screen_parts.h"

namespace nf {

// Lets the player choose how far above the finger the aim sits. CalibrateSurfaceTap turns pointer
// events on the surface into taps, OnCompletedEvent moves the finger and target markers by them,
// and But_ok stores the vertical distance between the two as offsetfinger.y. Between events the
// state is held in startpos and in the marker positions themselves, so what is stored is what the
// screen shows.
CoreConfigController& MenuTouchCalibrate::coreConfigController() {
  return CoreConfigController::CoreBuild();
}

void MenuTouchCalibrate::PanelStart() {
  if (started_) return;
  started_ = true;
  MonoPanel::PanelStart();
  if (but_ok) AddButton(*but_ok, [this] { But_ok(); });
}

void MenuTouchCalibrate::ActionShowPanel() {
  PanelStart();
  MonoPanel::ActionShowPanel();
  if (!Finger || !Target) return;
  // The markers start the stored distance apart around the centre: the finger half of it below,
  // the target half of it above.
  const Vector3& offset = coreConfigController().configSystem.offsetfinger;
  // Both markers return to the centre before their positions are read, so reopening the panel does
  // not add the offset a second time. With a stored y of 100 they end 50 below and 50 above, and
  // pressing OK at once stores 100 again.
  Finger->rectTransform().SetAnchoredPosition({0, 0});
  Target->rectTransform().SetAnchoredPosition({0, 0});
  const engine::Vec3 f = Finger->rectTransform().position();
  const engine::Vec3 t = Target->rectTransform().position();
  Finger->rectTransform().SetPosition({f.x - offset.x / 2, f.y - offset.y / 2, f.z - offset.z / 2});
  Target->rectTransform().SetPosition({t.x + offset.x / 2, t.y + offset.y / 2, t.z + offset.z / 2});
}

float MenuTouchCalibrate::TopEdge() const {
  if (!surfaceCalibrate) return 0;
  const auto& rt = surfaceCalibrate->rectTransform();
  const engine::Rect screen = rt.ScreenRect();
  // The centre height plus half the height, in screen pixels (the height scaled by the canvas).
  return screen.y + screen.height / 2 + screen.height / 2;
}

void MenuTouchCalibrate::OnCompletedEvent(const ResultatTap& resultat) {
  if (!Finger || !Target) return;
  const engine::Vec3 p = resultat.tapposnooffset;
  switch (resultat.action) {
    case TapPhase::Began:
      // Each new press starts over: both markers meet under the finger, and the distance grows
      // from 0.
      startpos = p;
      Finger->rectTransform().SetPosition(p);
      Target->rectTransform().SetPosition(p);
      break;
    case TapPhase::Moved: {
      Finger->rectTransform().SetPosition(p);
      // The target runs three times as far from the start as the finger.
      float a = p.y + 2 * (p.y - startpos.y);
      const float top = TopEdge();
      if (a > top) {
        // Held at the edge; the start follows so that further movement continues from there.
        a = top;
        // Solves a = p.y + 2 * (p.y - startpos.y) for the start. With the top at 1000, a start of
        // 400 and the finger at 700, a would be 1300; it is held at 1000 and the start becomes
        // (2100 - 1000) / 2 = 550. Moving back down to 690 then gives 970, so the target leaves
        // the edge at once.
        startpos.y = (3 * p.y - a) / 2;
      }
      Target->rectTransform().SetPosition({p.x, a, p.z});
      // Happens when the finger goes below the start: from 400 down to 390 the target would land
      // on 370. Both are joined at the finger and the start moves there, so the next upward
      // movement separates them again.
      if (Target->rectTransform().position().y < Finger->rectTransform().position().y) {
        Target->rectTransform().SetPosition(Finger->rectTransform().position());
        startpos = Finger->rectTransform().position();
      }
      break;
    }
    // Lifting the finger leaves the markers where they are, ready for But_ok to measure.
    default:
      break;
  }
}

void MenuTouchCalibrate::But_ok() {
  auto& config = coreConfigController();
  if (Finger && Target) {
    const float distance =
        std::fabs(Finger->rectTransform().position().y - Target->rectTransform().position().y);
    // Only y is written; the x and z parts of the stored offset keep their values.
    config.configSystem.offsetfinger.y = distance;
  }
  // A failed save is only logged: the panel still closes, and the new distance stays in the
  // configuration in memory.
  if (!config.ConfigSave()) platform::Log("calibration: the configuration could not be stored");
  ActionHidePanel();
}

// tap_ is kept between events, so startposition from the press is still there in later phases, and
// WithOutMoved stays false at the release once a drag has happened. Both positions are the raw
// pointer, because the offset is the very thing being set.
void CalibrateSurfaceTap::Send(TapPhase::Value phase, engine::Vec2 position) {
  tap_.action = phase;
  tap_.tapposnooffset = {position.x, position.y, 0};
  tap_.tapposoffset = tap_.tapposnooffset;
  if (phase == TapPhase::Began) {
    tap_.startposition = tap_.tapposnooffset;
    tap_.WithOutMoved = true;
  } else if (phase == TapPhase::Moved) {
    tap_.WithOutMoved = false;
  }
  if (menu) menu->OnCompletedEvent(tap_);
}

void CalibrateSurfaceTap::OnPointerDown(engine::PointerEventData& e) {
  Send(TapPhase::Began, e.position);
}

void CalibrateSurfaceTap::OnDrag(engine::PointerEventData& e) {
  Send(TapPhase::Moved, e.position);
}

void CalibrateSurfaceTap::OnPointerUp(engine::PointerEventData& e) {
  Send(TapPhase::Ended, e.position);
}

namespace {

engine::Node& Marker(engine::Node& parent, const std::string& name, const std::string& picture,
                     engine::Color color) {
  engine::Node& n = parent.AddChild(name);
  n.rectTransform().SetSizeDelta({120, 120});
  auto& image = n.AddComponent<engine::Image>();
  image.SetSprite(engine::Resources::LoadSprite(picture));
  image.SetPreserveAspect(true);
  image.SetColor(color);
  // The markers lie under the finger, so they must let presses through to the surface behind them.
  image.SetRaycastTarget(false);
  return n;
}

}  // namespace

MenuTouchCalibrate& MakeMenuTouchCalibrate(engine::Node& parent) {
  engine::Node& screen = menus::MakeScreen(parent, "MenuTouchCalibrate");
  auto& menu = screen.AddComponent<MenuTouchCalibrate>();
  menu.Panel = &screen;
  engine::Node& title = screen.AddChild("title");
  title.rectTransform().SetAnchors({0, 1}, {1, 1});
  title.rectTransform().SetPivot({0.5f, 1});
  title.rectTransform().SetSizeDelta({-120, 150});
  title.rectTransform().SetAnchoredPosition({0, -30});
  menus::MakeFixedLabel(title, "", {"Калибровка касания", "Touch calibration"}, 72)
      .SetFontStyle(engine::FontStyle::Bold);
  engine::Node& hint = screen.AddChild("hint");
  hint.rectTransform().SetAnchors({0, 1}, {1, 1});
  hint.rectTransform().SetPivot({0.5f, 1});
  hint.rectTransform().SetSizeDelta({-120, 160});
  hint.rectTransform().SetAnchoredPosition({0, -190});
  menus::MakeFixedLabel(hint, "",
                        {"Ведите пальцем вверх, пока прицел не окажется над пальцем так, чтобы "
                         "палец его не закрывал, и нажмите ОК",
                         "Drag a finger upwards until the target sits above it where the finger "
                         "no longer hides it, then press OK"},
                        42);

  engine::Node& surface = screen.AddChild("surfaceCalibrate");
  // Leaves 380 free at the top, where the hint ends at 190 + 160 = 350, and 260 at the bottom for
  // the OK button.
  surface.rectTransform().Stretch({60, 260}, {-60, -380});
  auto& area = surface.AddComponent<engine::Image>();
  area.SetSprite(engine::Resources::LoadSprite("menu/panel_soft"));
  area.SetType(engine::Image::Type::Sliced);
  area.SetColor({1, 1, 1, 0.55f});
  // Put on the node that carries the card's image, so dragging over the card drives the markers.
  surface.AddComponent<CalibrateSurfaceTap>().menu = &menu;
  menu.surfaceCalibrate = &surface;
  menu.Target = &Marker(surface, "Target", "battle/crosshair", engine::Color::Bytes(230, 57, 70));
  // The finger's marker in the game's navy: a white one vanished on the pale card.
  menu.Finger =
      &Marker(surface, "Finger", "battle/touch_marker", engine::Color::Bytes(27, 79, 114));

  menu.but_ok = &menus::MakeButton(screen, "but_ok", {"ОК", "OK"}, 0, 600);
  auto& okRect = menu.but_ok->node().rectTransform();
  okRect.SetAnchors({0.5f, 0}, {0.5f, 0});
  okRect.SetPivot({0.5f, 0});
  okRect.SetAnchoredPosition({0, 60});
  screen.AddComponent<menus::LanguageFollower>();
  return menu;
}

}  // namespace nf
