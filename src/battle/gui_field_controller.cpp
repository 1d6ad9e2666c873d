// SPDX-License-Identifier: GPL-3.0-or-later
#include "battle/gui_field_controller.h"

#include <algorithm>
#include <cmath>

#include "battle/gui_ships_controller.h"
#include "battle/gui_strike.h"
#include "battle/tap_controller.h"
#include "core/core_config_controller.h"
#include "core/core_controller.h"
#include "core/enums.h"
#include "engine/canvas.h"
#include "engine/time.h"
#include "rules/rules_build.h"
#include "text/localization_text.h"

namespace nf {

namespace {

// The zoom's easing curve: linear from (0, 0) to (1, 1).
float Curve(float t) {
  // Clamping keeps t in range, so a caller that overshoots the time gets the end value and not a
  // sea scaled past its target.
  return std::clamp(t, 0.0f, 1.0f);
}

// A bad index or an empty player slot counts as not out, so callers that need a real player check
// the range themselves, as IsAttackableByTurn does.
bool IsOut(const GameState& state, int index) {
  const auto& players = state.players->playerslist;
  if (index < 0 || index >= static_cast<int>(players.size()) || !players[index]) return false;
  return players[index]->datagamescore->resultat == ScoreResultat::outgame;
}

}  // namespace

void GUIFieldController::Awake() {
  // A template set earlier is kept; the default fills in only when none was given.
  if (!prefguifield)
    prefguifield = [](engine::Node& parent) -> GUIField& { return MakeGuiField(parent); };
}

void GUIFieldController::GridOf(int countfields, int& columns, int& rows) {
  // Rounding the columns up and the rows to nearest still gives enough slots: 5 seas have a root
  // of about 2.24, so 3 columns by 2 rows; 7 seas have about 2.65, so 3 by 3. A negative count is
  // treated as 0 and gives an empty grid.
  const double s = std::sqrt(static_cast<double>(std::max(0, countfields)));
  columns = static_cast<int>(std::ceil(s));
  rows = static_cast<int>(std::lround(s));
}

void GUIFieldController::GridFor(int countfields, engine::Vec2 place, int& columns, int& rows) {
  GridOf(countfields, columns, rows);
  // The square-root grid is already in the outputs here, so a portrait, square or empty place
  // simply keeps it.
  if (countfields <= 0 || place.x <= place.y || place.y <= 0) return;
  const float w = GUIField::regionwidth, h = GUIField::regionheight;
  float best = 0;
  for (int c = 1; c <= countfields; ++c) {
    // Division rounded up: 5 seas in 2 columns need (5 + 1) / 2 = 3 rows.
    const int r = (countfields + c - 1) / c;
    // The tighter direction decides the scale. For 3 seas of, say, 100 by 100 in a place of 1600
    // by 900, one column gives 3, two columns give 4.5 and three columns give about 5.33, so the
    // seas stand in one row of three.
    const float scale = std::min(place.x / (w * c), place.y / (h * r));
    // A sea has to grow by a little to be worth a layout with more empty slots.
    if (scale > best * 1.001f) {
      best = scale;
      columns = c;
      rows = r;
    }
  }
}

void GUIFieldController::LayOutFields() {
  const int count = static_cast<int>(fieldslist.size());
  if (!PlaceContent || count == 0) return;
  const engine::Vec2 place = PlaceFields ? PlaceFields->rectTransform().size() : engine::Vec2{};
  // Update compares against this size, so it must be stored on each layout, or the seas would be
  // laid out again every frame.
  laidout_ = place;
  int columns = 0, rows = 0;
  GridFor(count, place, columns, rows);
  const bool landscape = place.x > place.y;
  const float w = GUIField::regionwidth, h = GUIField::regionheight;
  const float contentw = w * columns, contenth = h * rows;
  PlaceContent->rectTransform().SetSizeDelta({contentw, contenth});
  for (int i = 0; i < count; ++i) {
    GUIField* field = fieldslist[static_cast<std::size_t>(i)].get();
    if (!field) continue;
    // Left to right, then top to bottom, centred in the content rectangle; in a landscape
    // window a short last row is centred too.
    const int g = i / columns;
    // For 5 seas in 3 columns, sea 4 has g = 1 and k = 1, and its row holds 2 seas. The landscape
    // shift is then half a sea width, which puts seas 3 and 4 at x = -w/2 and +w/2, even about the
    // centre.
    const int k = i - columns * g;
    const int inrow = std::min(columns, count - columns * g);
    const float shift = landscape ? (columns - inrow) * w * 0.5f : 0;
    field->rectTransform().SetAnchoredPosition(
        {w * 0.5f + w * k - contentw * 0.5f + shift, -h * g - h * 0.5f + contenth * 0.5f});
  }
  // The order matters: the zoomed-out scale depends on the content size set above, and ReTile
  // reads the scale that results from it.
  FastAllFieldView();
  ReTile();
}

void GUIFieldController::Update() {
  // LayOutFields ends by stopping the zoom and snapping to the full view, so a running zoom is
  // left to finish before a new place is looked at.
  if (fieldslist.empty() || !PlaceFields || Zooming()) return;
  const engine::Vec2 place = PlaceFields->rectTransform().size();
  // Differences under half a unit in both directions are ignored, so rounding noise does not cause
  // a new layout.
  if (std::abs(place.x - laidout_.x) < 0.5f && std::abs(place.y - laidout_.y) < 0.5f) return;
  for (auto* tap : TapController::Sources())
    if (tap->isTap) return;  // not under a finger; the next frame will do
  LayOutFields();
}

void GUIFieldController::MakeFields(int countfields) {
  // The old seas go before the count is checked, so a call with 0 leaves an empty board.
  DestroyFields();
  if (!PlaceContent || !FieldsLayer || countfields <= 0) return;
  auto& core = CoreBuildAll();
  const auto& state = *core.gameState;

  for (int i = 0; i < countfields; ++i) {
    GUIField& field = prefguifield ? prefguifield(*FieldsLayer) : MakeGuiField(*FieldsLayer);
    field.node().SetName("GUIField_" + std::to_string(i));
    fieldslist.push_back(&field);
    // The ships get their sea and their data before MakeGUIShips runs below. A sea without a
    // matching DataField is bound to null.
    if (auto* ships = field.gUIShipsController.get()) {
      ships->gUIField = &field;
      ships->dataField =
          i < static_cast<int>(state.dataField.size()) ? state.dataField[i] : nullptr;
    }
    // Size and index are set before the cells are built, and the look is applied once the cells
    // exist. Keep this order when adding steps.
    field.fieldsize = state.gameSettings->FieldSize();
    field.fieldindex = i;
    field.MakeGuiCells();
    field.UpdateDrawField();
    field.SetLook(look);
    if (auto* ships = field.gUIShipsController.get()) ships->MakeGUIShips();
    if (onFieldMade) onFieldMade(field);
    // Every sea has the same field size, so it does not matter that the last one made sets the
    // cell size used for the tiles.
    temp_zerocell.size = field.GetSizeCellFieldWithoutScale();
  }
  // Layout waits for the whole list, because the grid depends on the number of seas and ReTile
  // needs the cell size taken in the loop.
  LayOutFields();
}

void GUIFieldController::ReTile() {
  if (!PlaceContent) return;
  // The lossy scale includes the scales of the parents as well as the zoom, so this has to run
  // while the content is zoomed out; during a zoom the tiles would be laid for a passing scale.
  const engine::Vec3 lossy = PlaceContent->rectTransform().lossyScale();
  temp_zerocell.lossyscale = {lossy.x, lossy.y};
  // Square tiles: the cell width both ways.
  temp_zerocell.size.y = temp_zerocell.size.x;
  if (auto* tiles = bGTiled.get())
    tiles->SetBGTiled(temp_zerocell, *PlaceContent, tiles->node(), 1);
}

void GUIFieldController::SetLook(const BattleLook& newlook) {
  // The look is stored even when there are no seas yet, since MakeFields hands the stored copy to
  // each new one.
  look = newlook;
  if (auto* tiles = bGTiled.get()) tiles->SetTilePicture(look.fieldtile);
  for (const auto& handle : fieldslist)
    if (auto* field = handle.get()) field->SetLook(look);
}

void GUIFieldController::DestroyFields() {
  // The zoom is stopped first, so it does not go on moving the content while its seas are taken
  // away.
  StopZoom();
  for (auto& field : fieldslist)
    if (auto* f = field.get()) {
      // Switching the node off hides the sea at once, whenever the destroyed node is really
      // removed.
      f->node().SetActive(false);
      f->node().Destroy();
    }
  fieldslist.clear();
}

GUIField* GUIFieldController::GetGuiFieldByIndex(int index) const {
  // The search goes by fieldindex and not by list position, skips handles whose sea is gone, and
  // gives null when nothing matches, so callers must check the result.
  for (const auto& field : fieldslist)
    if (auto* f = field.get(); f && f->fieldindex == index) return f;
  return nullptr;
}

void GUIFieldController::ChangeField(int findex) {
  GUIField* field = GetGuiFieldByIndex(findex);
  // An unknown index passes null on to both the targeting and the callback, so listeners must
  // accept a null sea.
  if (auto* strike = gUIStrike.get()) strike->gUIField = field;
  if (onChangeField) onChangeField(field);
}

void GUIFieldController::SetFieldFromHistory() {
  auto& state = *CoreBuildAll().gameState;
  // The grids show this history alone: a shorter one than shown before (a step back in a
  // replay, a table taken again whole) leaves no mark of the shots it no longer holds.
  for (const auto& handle : fieldslist)
    if (auto* field = handle.get()) field->ClearCells();
  for (const auto& entry : state.historylist) {
    // Entries for a sea that has no view are skipped; the others are applied in list order, then
    // UpdateFields repaints the result.
    GUIField* field = GetGuiFieldByIndex(entry.fieldindex);
    if (!field) continue;
    field->SetCellsFromHistory(entry);
    if (auto* ships = field->gUIShipsController.get())
      ships->dataField = entry.fieldindex < static_cast<int>(state.dataField.size())
                             ? state.dataField[entry.fieldindex]
                             : nullptr;
  }
  UpdateFields();
}

void GUIFieldController::UpdateFields() {
  auto& core = CoreBuildAll();
  const auto& state = *core.gameState;
  const int gametype = state.gameSettings->indexgametype;
  // Without a local player the index is -1.
  const int local = core.localplayer ? core.localplayer->dataplayer->playerindex : -1;
  const auto& players = state.players->playerslist;
  for (int i = 0; i < static_cast<int>(fieldslist.size()); ++i) {
    GUIField* field = fieldslist[i].get();
    if (!field) continue;
    // The data is bound again before the redraws, because the state may hold other DataField
    // objects than when the seas were made.
    if (auto* ships = field->gUIShipsController.get())
      ships->dataField =
          i < static_cast<int>(state.dataField.size()) ? state.dataField[i] : nullptr;
    field->RedrawField();
    if (auto* ships = field->gUIShipsController.get()) ships->RedrawGUIShips();
    if (IsOut(state, i)) {
      if (field->messagefield) field->messagefield->SetActive(true);
      if (field->targetField) field->targetField->SetActive(false);
    }
    const bool ownsea =
        i < static_cast<int>(players.size()) && players[i] &&
        (players[i] == core.localplayer || players[i]->dataplayer->playerindex == local);
    if ((gametype == GameType::Single || gametype == GameType::Net) && ownsea)
      field->SetActiveFieldMessage(LocalizationText::index26_2());
  }
}

bool GUIFieldController::IsAttackableByTurn(int findex) const {
  const auto& state = *CoreBuildAll().gameState;
  const auto& players = state.players->playerslist;
  const int turn = state.gameTurn->playerturnindex;
  if (findex < 0 || findex >= static_cast<int>(players.size())) return false;
  if (turn < 0 || turn >= static_cast<int>(players.size()) || !players[turn]) return false;
  // Nobody may attack their own sea. With three players, player 0 on turn and player 2 out, only
  // sea 1 passes.
  if (findex == players[turn]->dataplayer->playerindex) return false;
  return !IsOut(state, findex);
}

void GUIFieldController::ShowAttackField() {
  for (const auto& handle : fieldslist)
    if (auto* field = handle.get(); field && field->targetField)
      field->targetField->SetActive(IsAttackableByTurn(field->fieldindex));
}

void GUIFieldController::ShowAllShips() {
  for (const auto& handle : fieldslist)
    if (auto* field = handle.get())
      if (auto* ships = field->gUIShipsController.get()) ships->ShowShips(true);
}

void GUIFieldController::ShowShipsByFieldIndex(int index) {
  if (GUIField* field = GetGuiFieldByIndex(index))
    if (auto* ships = field->gUIShipsController.get()) ships->ShowShips(true);
}

void GUIFieldController::ShowOnlyShipsOf(int index) {
  for (const auto& handle : fieldslist)
    if (auto* field = handle.get())
      if (auto* ships = field->gUIShipsController.get())
        ships->ShowShips(field->fieldindex == index);
}

void GUIFieldController::ToScaleField(const ResultatTap& resultat) {
  // Phases other than Began and Ended change nothing, so the panel stays hidden and the sea
  // focused while the finger moves.
  if (resultat.type != TapType::Shoot) return;
  if (resultat.action == TapPhase::Began) {
    if (onShowActionPanel) onShowActionPanel(false);
    // The mouse aims exactly at the sea as drawn: no zoom onto it.
    FocusField(resultat.fieldindex, /*zoom=*/!resultat.exact);
  } else if (resultat.action == TapPhase::Ended) {
    if (onShowActionPanel) onShowActionPanel(true);
    AllFieldView();
  }
}

void GUIFieldController::FocusField(int findex, bool zoom) {
  GUIField* field = GetGuiFieldByIndex(findex);
  if (!field) return;
  const bool tapon = !isTapActive || isTapActive(findex);
  // Only the highlight depends on whether the sea may be attacked; the zoom below follows its own
  // conditions. Moving the node last draws the sea over its neighbours and does not disturb
  // lookups, which use fieldslist.
  if (IsAttackableByTurn(findex) && tapon) {
    if (field->BGField) field->BGField->SetActive(true);
    field->node().SetAsLastSibling();
  }
  if (!zoom || !CoreConfigController::CoreBuild().configSystem.focusfield) return;
  // Two zooms at once would both write the content's scale and position, so the old one must end
  // first.
  StopZoom();
  if (isActiveAndEnabled()) zoom_ = StartRoutine(ZoomIn(findex));
}

float GUIFieldController::AllViewScale() const {
  if (!PlaceFields || !PlaceContent) return 1;
  const engine::Vec2 place = PlaceFields->rectTransform().size();
  const engine::Vec2 content = PlaceContent->rectTransform().size();
  if (content.x <= 0 || content.y <= 0) return 1;
  // The smaller ratio makes both directions fit: content of 1000 by 500 in a place of 500 by 500
  // gets 0.5.
  return std::min(place.y / content.y, place.x / content.x);
}

float GUIFieldController::FocusScale(int findex) const {
  GUIField* field = GetGuiFieldByIndex(findex);
  if (!field || !PlaceFields) return 1;
  const engine::Vec2 place = PlaceFields->rectTransform().size();
  const engine::Vec2 sea = field->GetDimensionsRegion();
  if (sea.x <= 0 || sea.y <= 0) return 1;
  return std::min(place.x / sea.x, place.y / sea.y);
}

engine::Vec2 GUIFieldController::FocusPosition(int findex) const {
  GUIField* field = GetGuiFieldByIndex(findex);
  if (!field) return {};
  // The content moves opposite to the sea's offset, multiplied by the zoom because the offset
  // grows with it. A sea at (200, -100) with scale 2 needs the content at (-400, 200) to be
  // centred.
  return field->rectTransform().anchoredPosition() * -FocusScale(findex);
}

engine::Routine GUIFieldController::ZoomIn(int findex) {
  return ZoomTo(FocusScale(findex), FocusPosition(findex), /*followAim=*/true);
}

engine::Routine GUIFieldController::ZoomOut() {
  return ZoomTo(AllViewScale(), {0, 0}, /*followAim=*/false);
}

engine::Routine GUIFieldController::ZoomTo(float scale, engine::Vec2 target, bool followAim) {
  auto& rt = PlaceContent->rectTransform();
  // Starting from the current scale and position lets a zoom that replaces an interrupted one go
  // on without a jump.
  const float startscale = rt.localScale().x;
  const engine::Vec2 startpos = rt.anchoredPosition();
  // The aim stays under the finger while the sea grows under it.
  const auto follow = [&] {
    if (auto* strike = gUIStrike.get(); strike && followAim) strike->PointTarget();
  };
  co_await engine::FixedStep{};
  float elapsed = 0;
  while (elapsed < ScaleTimer) {
    const float t = Curve(elapsed / ScaleTimer);
    // With ScaleTimer 0.2 and 0.05 elapsed, t is 0.25, so a zoom from 1 to 3 stands at 1.5.
    const float s = startscale + (scale - startscale) * t;
    rt.SetLocalScale({s, s, 1});
    rt.SetAnchoredPosition(startpos + (target - startpos) * t);
    follow();
    co_await engine::NextFrame{};
    elapsed += engine::Time::deltaTime();
  }
  // The loop ends without drawing t = 1, so the exact end values are set here. Clearing zoom_
  // afterwards makes Zooming false and lets Update react to a new place again.
  rt.SetLocalScale({scale, scale, 1});
  rt.SetAnchoredPosition(target);
  follow();
  zoom_ = {};
}

void GUIFieldController::StopZoom() {
  if (zoom_) StopRoutine(zoom_);
  zoom_ = {};
}

void GUIFieldController::AllFieldView() {
  for (const auto& handle : fieldslist)
    if (auto* field = handle.get(); field && field->BGField) field->BGField->SetActive(false);
  StopZoom();
  // A disabled controller starts no routine, so its view then stays at the scale it had.
  if (PlaceContent && isActiveAndEnabled()) zoom_ = StartRoutine(ZoomOut());
}

void GUIFieldController::FastAllFieldView() {
  // A zoom still running would overwrite the view set here on its next frame.
  StopZoom();
  if (!PlaceContent) return;
  const float d = AllViewScale();
  PlaceContent->rectTransform().SetLocalScale({d, d, 1});
  PlaceContent->rectTransform().SetAnchoredPosition({0, 0});
}

void GUIFieldController::SetPlaceAndSizeField() {
  if (PlaceFields && PlaceContent)
    PlaceContent->rectTransform().SetSizeDelta(PlaceFields->rectTransform().size());
}

GUIFieldController& MakeGuiFieldController(engine::Node& parent, std::string name) {
  engine::Node& node = parent.AddChild(std::move(name));
  node.rectTransform().SetAnchors({0, 0}, {1, 1});
  node.rectTransform().Stretch();
  auto& controller = node.AddComponent<GUIFieldController>();
  // The node stretches with its parent, so a window change shows up as a new PlaceFields size,
  // which Update watches for.
  controller.PlaceFields = &node;
  engine::Node& content = node.AddChild("PlaceContent");
  controller.PlaceContent = &content;
  // The tiles lie in step with the cells over the whole screen, but only the part under the seas
  // is drawn: the decoration of the screen stays visible around the board, and the screen is not
  // filled twice.
  engine::Node& tilelayer = content.AddChild("BGTiled");
  tilelayer.rectTransform().SetAnchors({0, 0}, {1, 1});
  tilelayer.rectTransform().Stretch();
  tilelayer.AddComponent<engine::RectMask>();
  auto& tiles = tilelayer.AddComponent<BGTiled>();
  tiles.prefBGCelll = [](engine::Node& p) -> engine::Node& { return MakeBGTile(p); };
  controller.bGTiled = &tiles;
  // Added after the tile layer, so the seas are drawn over the tiles.
  engine::Node& layer = content.AddChild("FieldsLayer");
  layer.rectTransform().SetAnchors({0, 0}, {1, 1});
  layer.rectTransform().Stretch();
  controller.FieldsLayer = &layer;
  return controller;
}

}  // namespace nf
