// SPDX-License-Identifier: GPL-3.0-or-later
#include "battle/battle_keys.h"

#include <algorithm>

#include "battle/action_gui_button.h"
#include "battle/gui_cell.h"
#include "battle/gui_field.h"
#include "battle/gui_field_controller.h"
#include "battle/gui_panel_select_strike.h"
#include "battle/gui_strike.h"
#include "battle/tap_controller.h"
#include "engine/app.h"
#include "engine/button.h"
#include "engine/image.h"

namespace nf {

namespace {

// Turns key presses into aiming and firing on the seas. OnEnable registers a handler that leads to
// KeyDown, which moves the cursor state in fieldindex and cellindex and then lets Draw show it or
// Fire tap it. Update hides the cursor once aiming is no longer possible, and redraws it when
// shown_ was cleared while the frame is still active. EnsureCursor and NextSea use
// gUIFieldController and gUIStrike without testing them, so CanAim must have passed first.
constexpr engine::Color kCursorColor{1.0f, 0.62f, 0.0f, 1.0f};

// A frame of four strips, one cell in size, drawn over the cells.
engine::Node& MakeCursorFrame(engine::Node& parent) {
  engine::Node& node = parent.AddChild("KeyCursor");
  node.rectTransform().SetSizeDelta({GuiCell::templatesize, GuiCell::templatesize});
  // Strips are 16% of a cell thick.
  const float t = GuiCell::templatesize * 0.16f;
  const struct {
    const char* name;
    engine::Vec2 min, max, size;
  } strips[] = {{"top", {0, 1}, {1, 1}, {0, t}},
                {"bottom", {0, 0}, {1, 0}, {0, t}},
                {"left", {0, 0}, {0, 1}, {t, 0}},
                {"right", {1, 0}, {1, 1}, {t, 0}}};
  for (const auto& s : strips) {
    engine::Node& strip = node.AddChild(s.name);
    auto& rt = strip.rectTransform();
    rt.SetAnchors(s.min, s.max);
    // On the axis where both anchors meet, the pivot sits on that same edge, so the strip lies
    // inside the cell. For "top" both y anchors are 1, which gives the pivot {0.5, 1} and lets the
    // strip hang down from the upper edge.
    rt.SetPivot({s.min.x == s.max.x ? s.min.x : 0.5f, s.min.y == s.max.y ? s.min.y : 0.5f});
    rt.SetAnchoredPosition({0, 0});
    rt.SetSizeDelta(s.size);
    auto& image = strip.AddComponent<engine::Image>();
    image.SetColor(kCursorColor);
    image.SetRaycastTarget(false);
  }
  return node;
}

}  // namespace

void BattleKeys::OnEnable() {
  auto* app = engine::App::Current();
  if (!app) return;
  // The handler holds a handle instead of this, so a key that arrives after the component is gone
  // is simply not taken.
  engine::Handle<BattleKeys> self(this);
  keys_ = app->events().AddKeyHandler(
      [self](const engine::KeyEventData& key) { return self && self->KeyDown(key); });
}

void BattleKeys::OnDisable() {
  keys_.Reset();
  HideCursor();
}

GUIField* BattleKeys::Field(int index) const {
  return gUIFieldController ? gUIFieldController->GetGuiFieldByIndex(index) : nullptr;
}

bool BattleKeys::InFront(const engine::Node& node) const {
  auto* app = engine::App::Current();
  return app && app->events().Reachable(node);
}

// One open sea in front is enough, and it need not be the cursor's; EnsureCursor moves the cursor
// to an open one. An open strike panel blocks aiming altogether.
bool BattleKeys::CanAim() const {
  if (!gUIFieldController || !gUIStrike) return false;
  if (gUIPanelSelectStrike && gUIPanelSelectStrike->Shown()) return false;
  for (const auto& handle : gUIFieldController->fieldslist)
    if (GUIField* field = handle.get())
      if (gUIStrike->OpenSea(field->fieldindex) && InFront(field->node())) return true;
  return false;
}

void BattleKeys::EnsureCursor() {
  if (GUIField* field = Field(fieldindex); field && gUIStrike->OpenSea(fieldindex)) {
    const int cells = field->fieldsize * field->fieldsize;
    // A cell outside this sea is replaced by a middle one: with fieldsize 10, 100 / 2 + 5 = 55,
    // which is row 5, column 5 counted from 0.
    if (cellindex < 0 || cellindex >= cells) cellindex = cells / 2 + field->fieldsize / 2;
    return;
  }
  for (const auto& handle : gUIFieldController->fieldslist)
    if (GUIField* field = handle.get(); field && gUIStrike->OpenSea(field->fieldindex)) {
      fieldindex = field->fieldindex;
      const int size = field->fieldsize;
      // The middle of the sea, kept when the cursor comes back to a sea of the same size.
      if (cellindex < 0 || cellindex >= size * size) cellindex = (size / 2) * size + size / 2;
      return;
    }
}

void BattleKeys::MoveCursor(int dx, int dy) {
  GUIField* field = Field(fieldindex);
  if (!field) return;
  const int size = field->fieldsize;
  // Rows are counted from the top of the sea, as their labels 1 to 10 read.
  const int x = std::clamp(cellindex % size + dx, 0, size - 1);
  const int y = std::clamp(cellindex / size + dy, 0, size - 1);
  // Column and row are clamped apart, so the cursor stops at an edge and never wraps into the next
  // row: on a sea of size 10, right from cell 59 stays at 59.
  cellindex = y * size + x;
}

void BattleKeys::NextSea(int step) {
  const int count = static_cast<int>(gUIFieldController->fieldslist.size());
  // The search runs up to k == count, so the current sea is tried last and stays selected if it is
  // the only open one.
  for (int k = 1; k <= count; ++k) {
    // The second modulo keeps the index from going negative: with 2 seas, index 0 and step -1, -1
    // % 2 is -1, then (-1 + 2) % 2 gives 1.
    const int i = ((fieldindex + step * k) % count + count) % count;
    if (gUIStrike->OpenSea(i)) {
      fieldindex = i;
      return;
    }
  }
}

void BattleKeys::Fire() {
  GUIField* field = Field(fieldindex);
  if (!field || !field->tapController) return;
  // The point is fetched first, then cursor and preview are cleared before the tap goes out. The
  // cell itself is remembered, so the next key resumes from it.
  const engine::Vec2 point = field->GetSnapPointCellByIndexPlace(cellindex).snappoint;
  HideCursor();
  gUIStrike->ClearPreview();
  field->tapController->ExactTap(point);
}

// The order of the tests matters: Escape closes an open strike panel before it can reach the menu,
// and number keys come before the CanAim test because they also work over that panel, where CanAim
// is false.
bool BattleKeys::KeyDown(const engine::KeyEventData& key) {
  const std::string& k = key.key;
  // The in-match menu, whenever the battle screen is the one in front.
  const bool panel = gUIPanelSelectStrike && gUIPanelSelectStrike->Shown();
  if (k == "Escape" && panel) {
    gUIPanelSelectStrike->HidePanel();
    return true;
  }
  if (k == "Escape") {
    ActionGUIButton* bar = actionGUIButton.get();
    if (!bar || !bar->button_menu || !InFront(bar->button_menu->node()) ||
        !bar->button_menu->IsInteractable())
      return false;
    bar->ActionMenu();
    return true;
  }
  ActionGUIButton* bar = actionGUIButton.get();
  // True only when bar is set, which is why the S branch below can use bar without a test.
  const bool kinds = bar && bar->button_selectstrike &&
                     bar->button_selectstrike->IsInteractable() &&
                     bar->button_selectstrike->node().activeInHierarchy();
  // A kind by its number, on the battle screen or over the open strike panel.
  if (k.size() == 1 && k[0] >= '1' && k[0] <= '7' && kinds && gUIPanelSelectStrike &&
      (panel || CanAim())) {
    // Digits map to indexes from zero: "3" selects 2.
    gUIPanelSelectStrike->ActionSelected(k[0] - '1');
    // If the frame is still drawn and aiming is possible, Update sees the cleared flag and calls
    // Draw, which asks for the preview again.
    shown_ = false;  // the preview takes the new kind
    return true;
  }
  if (!CanAim()) return false;
  if (k == "S" && !key.ctrl) {
    if (!kinds) return false;
    bar->ActionSelectStrike();
    return true;
  }
  int dx = 0, dy = 0;
  if (k == "Left" || k == "A") dx = -1;
  if (k == "Right" || k == "D") dx = 1;
  if (k == "Up" || k == "W") dy = -1;
  if (k == "Down") dy = 1;
  const bool tab = k == "Tab";
  const bool fire = k == "Return" || k == "Space";
  if (!dx && !dy && !tab && !fire) return false;
  // Taken before EnsureCursor may pick a sea. If the cursor was on no open sea, this key only
  // places and shows it; Return or Space does not fire at a cell the player has not yet seen
  // chosen.
  const bool had = Field(fieldindex) && gUIStrike->OpenSea(fieldindex);
  EnsureCursor();
  if (had && (dx || dy)) MoveCursor(dx, dy);
  if (had && tab) NextSea(key.shift ? -1 : 1);
  if (fire && had) {
    Fire();
    return true;
  }
  Draw();
  return true;
}

void BattleKeys::Draw() {
  GUIField* field = Field(fieldindex);
  if (!field || !field->PlaceLayerStrikeTarget || cellindex < 0) return HideCursor();
  engine::Node* node = cursor_.get();
  // The frame belongs to one sea's layer, so after a change of sea it is destroyed and built again
  // under the new one.
  if (node && node->parent() != field->PlaceLayerStrikeTarget.get()) {
    node->Destroy();
    node = nullptr;
  }
  if (!node) {
    node = &MakeCursorFrame(*field->PlaceLayerStrikeTarget);
    cursor_ = node;
  }
  node->SetActive(true);
  // Moved to the end on each draw, so it lies over whatever else was added to the layer since.
  node->SetAsLastSibling();
  // The frame is built at GuiCell::templatesize, and the sea's own cell scale brings it to the
  // size of the cells shown.
  const float scale = field->GetScaleCell();
  node->rectTransform().SetLocalScale({scale, scale, 1});
  node->rectTransform().SetPosition(field->GetSnapPointCellByIndexPlace(cellindex).snappoint);
  gUIStrike->ShowPreview(fieldindex, cellindex);
  shown_ = true;
}

// Only deactivates the node; fieldindex and cellindex keep their values for the next key.
void BattleKeys::HideCursor() {
  if (engine::Node* node = cursor_.get()) node->SetActive(false);
  shown_ = false;
}

void BattleKeys::Update() {
  // Nothing to watch while no cursor is drawn nor waiting to be.
  if (!cursor_ || (!shown_ && !cursor_->activeSelf())) return;
  // The cursor shows only while it may be used; it comes back with the next key.
  if (!CanAim() || !gUIStrike->OpenSea(fieldindex)) {
    // Passes only on the update that hides the frame, so later updates do not keep clearing a
    // preview shown by something else.
    if (cursor_ && cursor_->activeSelf()) {
      HideCursor();
      if (gUIStrike) gUIStrike->ClearPreview();
    }
    return;
  }
  if (!shown_ && cursor_ && cursor_->activeSelf()) Draw();
}

BattleKeys& MakeBattleKeys(engine::Node& parent) {
  return parent.AddChild("BattleKeys").AddComponent<BattleKeys>();
}

}  // namespace nf
