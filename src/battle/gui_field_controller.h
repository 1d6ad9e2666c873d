// SPDX-License-Identifier: GPL-3.0-or-later
// All seas of a match: their layout in a grid that fits the free area, the zoom onto a pressed
// sea, and the bulk updates after every shot.
//
// Node tree made by MakeGuiFieldController:
//   GUIFieldController            this component; PlaceFields is this node
//     PlaceContent                the content rectangle that holds all seas; the zoom scales it
//       BGTiled                   the background tiles, in step with the cells; drawn only inside
//                                 the content rectangle (a clip), under the seas
//       FieldsLayer               parent of the sea views GUIField_0 ... GUIField_<n-1>
//
// The parts of a sea view that other screens own are added through onFieldMade: the tap source
// (its events routed to the action controller) and the player badge.
#pragma once

#include <functional>
#include <vector>

#include "battle/battle_theme.h"
#include "battle/bg_tiled.h"
#include "battle/gui_field.h"
#include "battle/resultat_tap.h"
#include "engine/component.h"
#include "engine/node.h"

namespace nf {

class GUIStrike;

class GUIFieldController : public engine::Component {
 public:
  // The sea view template (default MakeGuiField).
  std::function<GUIField&(engine::Node& parent)> prefguifield;
  // Called for every sea view MakeFields makes, once its cells, labels and ships exist: the place
  // to add the tap source (type Shoot, fieldindex = the sea's, its events to the action
  // controller) and the badge.
  std::function<void(GUIField& field)> onFieldMade;
  // ChangeField tells the action controller which sea is aimed at.
  std::function<void(GUIField* field)> onChangeField;
  // ToScaleField shows (true) or hides (false) the action-button container.
  std::function<void(bool show)> onShowActionPanel;
  // Whether the tap source of sea `fieldindex` is switched on; without it every sea counts as on.
  std::function<bool(int fieldindex)> isTapActive;

  engine::Handle<engine::Node> PlaceFields;   // the rectangle the seas may use
  engine::Handle<engine::Node> PlaceContent;  // holds all sea views; zoomed
  engine::Handle<engine::Node> FieldsLayer;
  engine::Handle<BGTiled> bGTiled;
  engine::Handle<GUIStrike> gUIStrike;  // told the aimed sea and asked to follow the zoom

  std::vector<engine::Handle<GUIField>> fieldslist;  // position i shows DataField i
  BGTiled::ZeroCell temp_zerocell;
  float ScaleTimer = 0.2f;
  // The theme's look of the seas: every sea made takes it, SetLook repaints the seas there are.
  BattleLook look;

  // Columns = ceil(sqrt(n)), rows = the integer nearest to sqrt(n).
  static void GridOf(int countfields, int& columns, int& rows);
  // The grid for a place of the given size: GridOf on a place taller than wide; on a landscape
  // place the columns that make every sea largest (among equals, the fewest empty slots).
  static void GridFor(int countfields, engine::Vec2 place, int& columns, int& rows);
  // Puts the seas into the grid that fits the current place, zoomed out to fit it.
  void LayOutFields();

  // Builds the sea views of a new match, one per player, bound to DataField i.
  void MakeFields(int countfields);
  void DestroyFields();
  GUIField* GetGuiFieldByIndex(int index) const;
  // Makes sea `findex` the aimed sea of the action controller and of the targeting.
  void ChangeField(int findex);
  // Clears the grids and copies every history entry into them, then UpdateFields.
  void SetFieldFromHistory();
  // Re-binds, repaints and re-labels every sea.
  void UpdateFields();
  // The tiles and every sea take `newlook`, and so will the seas of the next match.
  void SetLook(const BattleLook& newlook);
  // targetField on exactly the seas the player whose turn it is may attack.
  void ShowAttackField();
  void ShowAllShips();
  void ShowShipsByFieldIndex(int index);
  // Every fleet hidden but the one of sea `index` (-1: every fleet hidden): the friend who holds
  // the device sees only the own fleet.
  void ShowOnlyShipsOf(int index);
  // A press on a sea (Began) focuses it, a release (Ended) zooms back out; Shoot taps only.
  void ToScaleField(const ResultatTap& resultat);
  // Highlights sea `findex` when it may be attacked, and zooms onto it when focusfield is on
  // (and `zoom`: a mouse press never zooms).
  void FocusField(int findex, bool zoom = true);
  void AllFieldView();
  void FastAllFieldView();
  void SetPlaceAndSizeField();
  // Lays the background tiles again for the current zoomed-out view (after the place of the
  // seas changed, e.g. with the banner space): they stay in step with the cells.
  void ReTile();

  // The zoom-out scale that fits the whole content into PlaceFields.
  float AllViewScale() const;
  // The zoom-in scale and content position that centre sea `findex` in PlaceFields.
  float FocusScale(int findex) const;
  engine::Vec2 FocusPosition(int findex) const;
  bool Zooming() const { return static_cast<bool>(zoom_); }

 protected:
  void Awake() override;
  // A new place (the window changed) lays the seas out again.
  void Update() override;

 private:
  engine::Routine ZoomIn(int findex);
  engine::Routine ZoomOut();
  // Scales and moves the seas to `scale` and `target` over ScaleTimer.
  engine::Routine ZoomTo(float scale, engine::Vec2 target, bool followAim);
  void StopZoom();
  bool IsAttackableByTurn(int findex) const;
  engine::RoutineId zoom_;
  engine::Vec2 laidout_;  // the place the seas were last laid out for
};

// The controller under `parent`, filling its parent (PlaceFields is its own node).
GUIFieldController& MakeGuiFieldController(engine::Node& parent,
                                           std::string name = "GUIFieldController");

}  // namespace nf
