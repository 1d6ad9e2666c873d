// SPDX-License-Identifier: GPL-3.0-or-later
#include "battle/gui_strike.h"

#include <cmath>

#include "battle/battle_effects.h"
#include "battle/battle_pictures.h"
#include "battle/gui_field_controller.h"
#include "battle/gui_panel_select_strike.h"
#include "battle/tap_controller.h"
#include "core/core_config_controller.h"
#include "core/core_controller.h"
#include "engine/scene.h"
#include "rules/rules_build.h"
#include "text/localization_text.h"

namespace nf {

namespace {

// Turns presses and hovering over the seas into shots, and draws the aim, the target cells and the
// fired shot. A press goes through ToShoot: it makes the strike image, PointTarget moves it and
// has PrepareShoot work out the target cells whenever the aim changes cell, and the release clears
// the drawings and fires through shot. ShowPreview draws the same target cells without a press and
// gives way while newstrike exists. MakeBeam and MakeArrow stand apart from the aim and draw a
// shot from its GameHistory record. The functions at the end build the nodes.
engine::Image& AddImage(engine::Node& node, const char* piece, engine::Color color) {
  auto& image = node.AddComponent<engine::Image>();
  if (piece) image.SetSprite(BattlePictures::Piece(piece));
  image.SetColor(color);
  image.SetRaycastTarget(false);
  return image;
}

// Puts a cell-sized effect of a sea's layer on the centre of cell `index`.
void PlaceOnCell(engine::Node& node, GUIField& field, int index) {
  // Effect nodes are built at GuiCell::templatesize; the field's scale fits them to its cells.
  const float scale = field.GetScaleCell();
  node.rectTransform().SetLocalScale({scale, scale, 1});
  node.rectTransform().SetPosition(field.GetSnapPointCellByIndexPlace(index).snappoint);
}

}  // namespace

GUIStrike::GUIStrike() : shot(CoreBuildAll()) {}

const BaseStrike& GUIStrike::RegionStrike() const {
  if (auto* panel = gUIPanelSelectStrike.get()) return panel->RegionStrike();
  return fallback_.RegionStrike();
}

// Asked again in each phase, so an aim begun on an open sea does not fire once that sea may no
// longer be attacked.
bool GUIStrike::AimedAttackable() const {
  return gUIField && shot.IsAttackable(gUIField->fieldindex);
}

void GUIStrike::ToShoot(const ResultatTap& resultat) {
  lasttap = resultat;
  switch (resultat.action) {
    case TapPhase::Began:
      ClearPreview();
      if (auto* controller = gUIFieldController.get()) controller->ChangeField(resultat.fieldindex);
      // No cell has the index -1, so the first PointTarget of this press builds the preview
      // afresh.
      onStrikeAction.id_snapcell_last = -1;
      if (!AimedAttackable()) return;
      MakeImageStrike(RegionStrike());
      PointTarget(resultat);
      return;
    case TapPhase::Moved:
      if (!AimedAttackable()) return;
      PointTarget(resultat);
      return;
    case TapPhase::Ended:
      // The drawings go on every release, fired or not; the target cells in preshootslist stay for
      // Shoot.
      RemoveImageStrike();
      ClearImagePreshoot();
      if (auto* field = gUIField.get()) field->ClearMarkCoordinateField();
      // A release on a sea that may not be attacked fires nothing and changes nothing.
      if (!AimedAttackable()) {
        shot.ClearTarget();
        return;
      }
      // Set before Shoot, so a text that onShotEnded puts up is not overwritten by this one.
      if (!preshootslist.empty() && setTextLevel) setTextLevel(LocalizationText::index49_1());
      Shoot();
      return;
    case TapPhase::Double:
      return;
  }
}

void GUIStrike::PointTarget(const ResultatTap& resultat) {
  if (!newstrike || !gUIField) return;
  newstrike->SetActive(true);
  MovedImageStrike(resultat);
  const engine::Vec3 aim = GetImageStrikePosition();
  const int id = gUIField->GetSnapPointCellTouchPosition(aim.xy()).id_snapcell;
  if (id < 0) {
    // Emptying the list makes a release off the sea fire nothing, and the -1 makes a return to the
    // same cell draw its preview again.
    preshootslist.clear();
    ClearImagePreshoot();
    onStrikeAction.id_snapcell_last = -1;
    gUIField->ClearMarkCoordinateField();
    return;
  }
  // The preview is rebuilt only when the aim moves to another cell.
  if (id == onStrikeAction.id_snapcell_last) return;
  onStrikeAction.id_snapcell_last = id;
  PrepareShoot(id);
}

void GUIStrike::PrepareShoot(int cellindex) {
  GUIField* field = gUIField.get();
  if (!field) return;
  // The marks rely on strikesize, set beforehand by MakeImageStrike or ShowPreview. A refused cell
  // clears both the preview and the marks, so nothing of the former cell remains.
  if (shot.PrepareShoot(cellindex, field->GridCells())) {
    MakeImagePreShoot();
    field->MarkCoordinateField(GUIField::IndexToXY(cellindex, field->fieldsize),
                               {strikesize.x, strikesize.y, strikesize.z});
  } else {
    ClearImagePreshoot();
    field->ClearMarkCoordinateField();
  }
}

void GUIStrike::AddShoots(int cellindex) {
  if (GUIField* field = gUIField.get()) shot.AddShoots(cellindex, field->GridCells());
}

ShotReport GUIStrike::Shoot() {
  GUIField* field = gUIField.get();
  if (preshootslist.empty() || !field) return {};
  const ShotReport report = shot.Shoot(field->fieldindex, RegionStrike());
  if (report.fired && onShotEnded) onShotEnded();
  return report;
}

// The sea comes from the record and not from an aim, so no prepared cells are asked for here.
ShotReport GUIStrike::RobotShoot(const GameHistory& logichistory) {
  if (auto* controller = gUIFieldController.get()) controller->ChangeField(logichistory.fieldindex);
  const ShotReport report = shot.RobotShoot(logichistory, RegionStrike());
  if (report.fired && onShotEnded) onShotEnded();
  return report;
}

// Drops an aim in progress altogether. preview_ keeps its value; ShowPreview sees by the empty
// preshootobjlist that the cells must be drawn again.
void GUIStrike::ClearTarget() {
  RemoveImageStrike();
  ClearImagePreshoot();
  if (auto* field = gUIField.get()) field->ClearMarkCoordinateField();
  shot.ClearTarget();
}

bool GUIStrike::OpenSea(int fieldindex) const {
  GUIFieldController* controller = gUIFieldController.get();
  GUIField* field = controller ? controller->GetGuiFieldByIndex(fieldindex) : nullptr;
  return field && field->tapController && field->tapController->tapActive &&
         shot.IsAttackable(fieldindex);
}

void GUIStrike::ShowPreview(int fieldindex, int cellindex) {
  // Any tap source with isTap set stops the preview, so it cannot replace the target cells of a
  // press.
  for (auto* tap : TapController::Sources())
    if (tap->isTap) return;
  if (newstrike) return;
  GUIFieldController* controller = gUIFieldController.get();
  GUIField* field = controller ? controller->GetGuiFieldByIndex(fieldindex) : nullptr;
  if (!field || cellindex < 0 || cellindex >= field->fieldsize * field->fieldsize ||
      !OpenSea(fieldindex)) {
    ClearPreview();
    return;
  }
  // The strike's index is part of the key, so choosing another strike over the same cell rebuilds
  // the preview.
  const Preview wanted{fieldindex, cellindex, RegionStrike().index};
  if (wanted == preview_ && !preshootobjlist.empty()) return;
  // Must run before preview_ is replaced: it finds the sea to clean by the old fieldindex.
  ClearPreview();
  controller->ChangeField(fieldindex);
  onStrikeAction.id_snapcell_last = -1;
  strikesize = RegionStrike().regionstrike;
  PrepareShoot(cellindex);
  preview_ = wanted;
}

void GUIStrike::ClearPreview() {
  if (preview_ == Preview{}) return;
  ClearImagePreshoot();
  if (GUIFieldController* controller = gUIFieldController.get())
    if (GUIField* field = controller->GetGuiFieldByIndex(preview_.fieldindex))
      field->ClearMarkCoordinateField();
  preview_ = {};
  // With a strike image up, the target belongs to the press and is kept.
  if (!newstrike) shot.ClearTarget();
}

void GUIStrike::MakeImageStrike(const BaseStrike& regionstr) {
  strikesize = regionstr.regionstrike;
  RemoveImageStrike();
  GUIField* field = gUIField.get();
  if (!field || !field->PlaceLayerStrikeTarget) return;
  engine::Node& image = MakeStrikeImage(*field->PlaceLayerStrikeTarget);
  auto* items = image.GetComponent<GUIStrikeItems>();
  const engine::Vec2 cell = field->GetSizeCellFieldWithoutScale();
  // In unscaled units: a 3 x 2 strike over 100 x 100 cells makes a 300 x 200 image, and the scale
  // of the layer comes on top.
  image.rectTransform().SetSizeDelta({cell.x * strikesize.x, cell.y * strikesize.y});
  if (items) {
    if (auto* icon = items->icon.get())
      icon->SetSprite(BattlePictures::StrikeIcon(regionstr.index));
    if (auto* cross = items->CoImageTarget.get()) {
      // The cross-hair marks the aim: the centre of the image's lower-left cell.
      cross->rectTransform().SetSizeDelta(cell);
      cross->rectTransform().SetAnchoredPosition(cell * 0.5f);
      cross->SetActive(CoreConfigController::CoreBuild().configSystem.showpensil);
    }
  }
  image.SetActive(false);  // shown by the first PointTarget
  newstrike = &image;
}

void GUIStrike::RemoveImageStrike() {
  if (auto* image = newstrike.get()) {
    image->SetActive(false);
    image->Destroy();
  }
  // The handle doubles as the sign that a press is aiming, read by PointTarget, ShowPreview and
  // ClearPreview, so it is emptied at once.
  newstrike.reset();
}

// The image's pivot is its lower-left corner. At scale 1 with 100 x 100 cells and the offset point
// at (500, 400), a 3 x 1 image goes to (350, 350) for a finger, with its aim at (400, 400); for
// the mouse it goes to (450, 350), with the aim on (500, 400).
void GUIStrike::MovedImageStrike(const ResultatTap& resultat) {
  engine::Node* image = newstrike.get();
  if (!image) return;
  auto& rt = image->rectTransform();
  const engine::Vec3 scale = rt.lossyScale();
  const float w = rt.size().x * scale.x, h = rt.size().y * scale.y;
  const float px = resultat.tapposoffset.x, py = resultat.tapposoffset.y;
  if (resultat.exact) {
    // The mouse: the aim (the centre of the image's lower-left cell) sits on the cursor itself,
    // so the cell under the cursor is the one the strike is anchored on.
    GUIField* field = gUIField.get();
    const engine::Vec2 cell = field ? field->GetSizeCellFieldWithoutScale() : engine::Vec2{};
    rt.SetPosition(engine::Vec3{px - cell.x * 0.5f * scale.x, py - cell.y * 0.5f * scale.y, 0});
  } else {
    // Centred on the offset finger point; the lower edge never rises above the screen's top.
    rt.SetPosition(engine::Vec3{px - w / 2, std::min(py - h / 2, scene().screenSize().y), 0});
  }
  // Done after the image has moved, as this child would be carried along with it.
  if (auto* items = image->GetComponent<GUIStrikeItems>())
    if (auto* substrate = items->Substrate.get())
      substrate->rectTransform().SetPosition(resultat.tapposnooffset);
}

// Half a cell in from the lower-left corner is the centre of the image's first cell, the one
// PointTarget hands to PrepareShoot.
engine::Vec3 GUIStrike::GetImageStrikePosition() const {
  engine::Node* image = newstrike.get();
  GUIField* field = gUIField.get();
  if (!image || !field) return {};
  const auto& rt = image->rectTransform();
  const engine::Vec3 pos = rt.position();
  const engine::Vec3 scale = rt.lossyScale();
  const engine::Vec2 cell = field->GetSizeCellFieldWithoutScale();
  return {pos.x + cell.x * 0.5f * scale.x, pos.y + cell.y * 0.5f * scale.y, 0};
}

void GUIStrike::MakeImagePreShoot() {
  ClearImagePreshoot();
  GUIField* field = gUIField.get();
  if (!field || !field->PlaceLayerStrike) return;
  for (const auto& cell : preshootslist) {
    engine::Node& node = MakePreviewCell(*field->PlaceLayerStrike, field->colortarget);
    PlaceOnCell(node, *field, cell.index);
    preshootobjlist.push_back(&node);
  }
}

void GUIStrike::ClearImagePreshoot() {
  for (auto& obj : preshootobjlist)
    if (auto* node = obj.get()) {
      node->SetActive(false);
      node->Destroy();
    }
  preshootobjlist.clear();
}

// Spreads the players evenly round the colour circle, shifted by 10 degrees, as a share of 1:
// player 1 of 4 gets (90 + 10) / 360, about 0.28. A count of 0 or less is taken as 1 to keep the
// division defined.
float GUIStrike::PlayerHue(int playerindex, int maxplayers) {
  if (maxplayers <= 0) maxplayers = 1;
  return (360.0f / static_cast<float>(maxplayers) * static_cast<float>(playerindex) + 10.0f) /
         360.0f;
}

void GUIStrike::MakeBeam(const GameHistory& last) {
  if (last.cellslist.empty()) return;
  // Played before the sea is looked up, so the shot is heard even when there is nowhere to draw
  // it.
  BattleSound::PlayWeaponStrike();
  GUIField* field =
      gUIFieldController ? gUIFieldController->GetGuiFieldByIndex(last.fieldindex) : gUIField.get();
  if (!field || !field->PlaceLayerStrike) return;
  const int seats =
      maxplayers > 0 ? maxplayers : shot.coreController.gameState->gameSettings->MaxPlayers();
  const engine::Color tint = engine::HsvToRgb(PlayerHue(last.playerindex, seats), 0.35f, 1);
  for (const auto& cell : last.cellslist) {
    if (cell.index < 0 || cell.index >= field->fieldsize * field->fieldsize) continue;
    engine::Node& beam = MakeBeamObject(*field->PlaceLayerStrike);
    PlaceOnCell(beam, *field, cell.index);
    for (auto* image : beam.GetComponentsInChildren<engine::Image>(true)) image->SetColor(tint);
  }
}

void GUIStrike::MakeArrow(const GameHistory& last) {
  if (!CoreConfigController::CoreBuild().configSystem.showshootarrow) return;
  if (last.cellslist.empty() || !gUIFieldController) return;
  GUIFieldController& controller = *gUIFieldController;
  GUIField* field = controller.GetGuiFieldByIndex(last.fieldindex);
  if (!field || !controller.PlaceContent) return;
  std::optional<engine::Vec2> badge;
  if (badgePosition) badge = badgePosition(last.playerindex);
  // Falls back on the centre of the shooter's own sea, using the player index as a field index;
  // with neither start no arrow is drawn.
  if (!badge)
    if (GUIField* own = controller.GetGuiFieldByIndex(last.playerindex))
      badge = own->rectTransform().ScreenRect().center();
  if (!badge) return;
  const int seats =
      maxplayers > 0 ? maxplayers : shot.coreController.gameState->gameSettings->MaxPlayers();
  const engine::Color color = engine::HsvToRgb(PlayerHue(last.playerindex, seats), 1, 1);
  for (const auto& cell : last.cellslist) {
    if (cell.index < 0 || cell.index >= static_cast<int>(field->cellslist.size())) continue;
    GuiCell* gc = field->cellslist[cell.index].get();
    if (!gc) continue;
    const engine::Vec2 target = gc->GetCenterPosition();
    engine::Node& arrow = MakeArrowObject(*controller.PlaceContent);
    auto& rt = arrow.rectTransform();
    rt.SetPosition(*badge);
    const float dx = target.x - badge->x, dy = target.y - badge->y;
    const float sx = rt.lossyScale().x;
    // The distance is measured on the screen, the size is local: 300 across and 400 up is 500,
    // which at scale 0.5 needs a length of 1000. The height is kept.
    rt.SetSizeDelta({std::sqrt(dx * dx + dy * dy) / (sx > 0 ? sx : 1), rt.sizeDelta().y});
    // The angle is turned from radians to degrees; the same example gives about 53.1.
    rt.SetLocalRotationZ(std::atan2(dy, dx) * 57.29578f);
    if (arrow.childCount() > 0)
      if (auto* image = arrow.child(0)->GetComponent<engine::Image>()) image->SetColor(color);
  }
}

GUIStrike& MakeGuiStrike(engine::Node& parent, std::string name) {
  engine::Node& node = parent.AddChild(std::move(name));
  node.rectTransform().SetSizeDelta({0, 0});
  return node.AddComponent<GUIStrike>();
}

engine::Node& MakeStrikeImage(engine::Node& parent) {
  engine::Node& node = parent.AddChild("strike");
  node.rectTransform().SetPivot({0, 0});
  auto& frame = AddImage(node, "battle/strike_frame", engine::Color{1, 0.95f, 0.75f, 0.9f});
  frame.SetType(engine::Image::Type::Sliced);
  auto& items = node.AddComponent<GUIStrikeItems>();
  engine::Node& cross = node.AddChild("CoImageTarget");
  cross.rectTransform().SetAnchors({0, 0}, {0, 0});
  AddImage(cross, "battle/crosshair", engine::Color{1, 0.3f, 0.25f, 1});
  items.CoImageTarget = &cross;
  engine::Node& icon = node.AddChild("icon");
  // Anchored to the upper right corner with its own lower-left pivot, the icon sits outside the
  // frame and covers no cell of it.
  icon.rectTransform().SetAnchors({1, 1}, {1, 1});
  icon.rectTransform().SetPivot({0, 0});
  icon.rectTransform().SetSizeDelta({56, 56});
  items.icon = &AddImage(icon, nullptr, engine::Color::White());
  engine::Node& substrate = node.AddChild("Substrate");
  substrate.rectTransform().SetSizeDelta({90, 90});
  AddImage(substrate, "battle/touch_marker", engine::Color{1, 1, 1, 0.6f});
  items.Substrate = &substrate;
  return node;
}

engine::Node& MakePreviewCell(engine::Node& parent, engine::Color color) {
  engine::Node& node = parent.AddChild("preshoot");
  node.rectTransform().SetSizeDelta({GuiCell::templatesize, GuiCell::templatesize});
  AddImage(node, "battle/cell_preview", color);
  return node;
}

engine::Node& MakeBeamObject(engine::Node& parent) {
  engine::Node& node = parent.AddChild("beam");
  node.rectTransform().SetSizeDelta({GuiCell::templatesize, GuiCell::templatesize});
  engine::Node& ray = node.AddChild("ray");
  // The beam falls on the cell: its foot is the cell's centre, its body rises above it.
  ray.rectTransform().SetPivot({0.5f, 0});
  ray.rectTransform().SetSizeDelta({64, 420});
  auto& image = AddImage(ray, "battle/beam", engine::Color::White());
  image.SetType(engine::Image::Type::Sliced);
  // The beam removes itself, so MakeBeam keeps no handle to it.
  FadeOutAndDestroy(node, 0.35f, 0.45f);
  return node;
}

engine::Node& MakeArrowObject(engine::Node& parent) {
  engine::Node& node = parent.AddChild("arrow");
  // The pivot is the middle of the tail, so MakeArrow can set position, length and angle one after
  // another while the tail stays on the badge.
  node.rectTransform().SetPivot({0, 0.5f});
  node.rectTransform().SetSizeDelta({512, 30});
  engine::Node& body = node.AddChild("image");
  body.rectTransform().SetAnchors({0, 0}, {1, 1});
  body.rectTransform().Stretch();
  auto& image = AddImage(body, "battle/arrow", engine::Color::White());
  image.SetType(engine::Image::Type::Sliced);
  FadeOutAndDestroy(node, 0.6f, 0.5f);
  return node;
}

}  // namespace nf
