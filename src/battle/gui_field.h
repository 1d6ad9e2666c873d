// SPDX-License-Identifier: GPL-3.0-or-later
// One sea view: a 10 x 10 grid of cells with a border, column letters and row numbers, and the
// layers the ships, the preview and the strike image are drawn on. It paints what is known of each
// cell and converts between screen points and cells.
//
// Node tree made by MakeGuiField (the sea view's rectangle is its region):
//   GUIField_<i>                       GUIField, GUIShipsController, a clear tap area image
//     BGField                          highlight behind a sea under attack focus (hidden)
//     PlaceLayerField                  the square cell area; its rectangle is the sea's geometry
//       GuiCell_<index>
//     PlaceLayerFieldLine              border lines and labels: alpha_<k>, digit_<k>, line_<k>
//     PlaceLayerShips                  ships
//     PlaceLayerDeckMarks              the marks of hit decks again, over the ship pictures, so a
//                                      hit on one's own ship shows on one's own sea
//       DeckMark_<index>
//     PlaceLayerStrike                 preview cells and beams
//     PlaceLayerStrikeTarget           the strike image
//     targetField                      the sea may be attacked now (hidden)
//     messagefield/messagetext         cover over a sea whose fleet is destroyed (hidden)
//     substratetouch                   the finger marker of the arrangement drag (hidden)
#pragma once

#include <string>
#include <vector>

#include "battle/battle_theme.h"
#include "battle/gui_cell.h"
#include "core/data_field.h"
#include "core/game_history.h"
#include "core/ref.h"
#include "engine/component.h"
#include "engine/math.h"
#include "engine/node.h"
#include "engine/text.h"
#include "rules/strike_rules.h"

namespace nf {

class TapController;
class GUIShipsController;
class PlayerGUI;

// A column letter or a row number with the highlight behind it.
struct FieldLabel {
  engine::Handle<engine::Node> root;
  engine::Handle<engine::Text> text;
  engine::Handle<engine::Image> bgimage;
};

class GUIField : public engine::Component {
 public:
  struct SnapData {
    engine::Vec2 snappoint;  // a screen point
    int id_snapcell = -1;    // the cell index, -1 for none
  };

  // Geometry of the template, in canvas units: the view's region, the cell area inside it (its
  // centre offset from the region's centre), and the label band around the cell area.
  static constexpr float regionwidth = 480.0f;
  static constexpr float regionheight = 560.0f;
  static constexpr float areasize = 400.0f;
  static constexpr float areaoffsety = 40.0f;
  static constexpr float labelsize = 40.0f;
  static constexpr float linewidth = 6.0f;

  std::vector<engine::Handle<GuiCell>> cellslist;  // position = cell index
  engine::Handle<TapController> tapController;     // set by whoever adds the tap source
  engine::Handle<GUIShipsController> gUIShipsController;
  engine::Handle<PlayerGUI> playerGUI;  // set by whoever adds the badge

  engine::Handle<engine::Node> PlaceLayerField, PlaceLayerFieldLine, PlaceLayerShips,
      PlaceLayerDeckMarks, PlaceLayerStrike, PlaceLayerStrikeTarget;
  engine::Handle<engine::Node> BGField, targetField, messagefield, substratetouch;
  engine::Handle<engine::Text> messagetext;

  int fieldsize = 10;
  int fieldindex = 0;
  SnapData snapData;

  // Hit (the deck of a sunk ship) is a cross, wounded (a deck of a ship afloat) a burst at least
  // as large as the miss ring, miss a ring, so that the three differ by shape as well as by
  // colour. Creation values; the template
  // gives the game's colours (MakeGuiField).
  engine::Color colorhit{1, 0, 0, 1};
  engine::Color colormiss{0, 1, 1, 1};
  engine::Color colortarget{0, 1, 1, 1};
  engine::Color colorwounded{0, 1, 1, 1};
  // The column letters, the row numbers and the border, drawn on the sea tile.
  engine::Color colorlabel = BattleLook{}.colorlabel;
  engine::Color colorline = BattleLook{}.colorline;

  std::vector<engine::Handle<engine::Node>> listLines;
  std::vector<FieldLabel> listdigit, listalpha;

  // The fleet this view shows (its ships view's DataField), or null.
  Ref<DataField> dataField() const;

  // Builds the cells (destroying old ones), and the border and labels.
  void MakeGuiCells();
  void UpdateDrawField();
  // Marks the rings around sunk ships, then colours every cell by its result.
  void RedrawField();
  // Copies one history entry into the grid (cells out of the sea are skipped).
  void SetCellsFromHistory(const GameHistory& gameHistory);
  // Every cell back to nothing known (painted so by the next RedrawField).
  void ClearCells();
  // Every still-unknown cell inside the sea in the 3 x 3 block of a deck becomes a miss.
  void ChangeResultAroundShip(const Ship& ship);
  // Arrangement help: paints where a dragged ship may not go.
  void FillCellsAroundShip(int indexwithoutship);
  void FillAroundShip(const Ship& ship);
  // Highlights the labels of columns poz.x ... poz.x + size.x - 1 and rows
  // poz.y - size.y + 1 ... poz.y; Clear hides every highlight.
  void MarkCoordinateField(Vector3Int poz, Vector3Int size);
  void ClearMarkCoordinateField();
  // The column and row highlighted now (for the screen's checks): each label's highlight state.
  std::vector<bool> MarkedColumns() const;
  std::vector<bool> MarkedRows() const;

  // Screen point to cell: the cell whose square holds the point (left and bottom edges included),
  // its centre as snappoint; outside the cell area id_snapcell is -1 and snappoint the point.
  const SnapData& GetSnapPointCellTouchPosition(engine::Vec2 point);
  // The centre of cell `index` on screen.
  const SnapData& GetSnapPointCellByIndexPlace(int index);

  static Vector3Int IndexToXY(int index, int fsize) { return {index % fsize, index / fsize, 0}; }
  static int XYToIndex(Vector3Int v, int fsize) { return v.y * fsize + v.x; }

  // The cell area's size times its world scale.
  engine::Vec2 GetDimensionsField() const;
  // The view's own rectangle size (its region).
  engine::Vec2 GetDimensionsRegion() const;
  // One cell of the cell area in canvas units, without the world scale.
  engine::Vec2 GetSizeCellFieldWithoutScale() const;
  // The world cell size divided by the canvas scale factor.
  engine::Vec2 GetDimensionsCellField() const;
  // The local scale given to cells and ships: the unscaled cell size over the template's size.
  float GetScaleCell() const;

  // Takes the colours of a theme: the marks already painted keep their shapes and take their
  // kind's new colour, the labels and the border are repainted, the attack frame takes the
  // preview colour.
  void SetLook(const BattleLook& look);

  void SetActiveFieldMessage(const std::string& str);
  void SetColorGuiCell(int cellindex, engine::Color color);
  engine::Color GetColorGuiCell(int cellindex) const;
  // The grid as cells: what the screen knows of the sea, the aiming rules' view of it.
  std::vector<Cell> GridCells() const;

  // The mark over the ship pictures of deck `index` (hidden when the deck is not hit); null
  // before the cells are made.
  engine::Image* DeckMark(int index) const;

 private:
  void PaintCell(GuiCell& cell, const DataField* data);
  // Shows the mark of a hit deck over the ships, or hides it.
  void PaintDeckMark(const GuiCell& cell, const engine::SpriteRef& sprite, engine::Color color,
                     bool show);
  std::vector<int> painted_;  // the result each cell was last painted with
  std::vector<engine::Handle<engine::Image>> deckmarks_;  // position = cell index
};

// The sea view template, in the daylight look (BattleLook's creation values): hit (cross),
// wounded (burst), miss (ring), target (preview).
GUIField& MakeGuiField(engine::Node& parent, std::string name = "GUIField");

}  // namespace nf
