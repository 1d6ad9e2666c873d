// SPDX-License-Identifier: GPL-3.0-or-later
#include "battle/gui_field.h"

#include <cmath>

#include "battle/battle_pictures.h"
#include "battle/gui_ships_controller.h"
#include "core/enums.h"
#include "engine/canvas.h"
#include "rules/sea_geometry.h"
#include "text/localization_text.h"
#include "toolkit/anime_fill_gui.h"

namespace nf {

namespace {

// What a cell was last painted with, so that a repaint touches only cells that changed.
enum Paint : int { clear = -1, hit = 0, miss = 1, wounded = 2, custom = 3 };

// Searches every deck of every ship. The result points into data.shipslist, so it must not be kept
// across a change to that list.
const Ship* ShipByDeck(int cellindex, const DataField& data) {
  for (const auto& ship : data.shipslist)
    for (const auto& deck : ship.decks)
      if (deck.index == cellindex) return &ship;
  return nullptr;
}

engine::Node& MakeLayer(engine::Node& parent, const char* name, engine::Vec2 size,
                        engine::Vec2 pos) {
  engine::Node& node = parent.AddChild(name);
  node.rectTransform().SetSizeDelta(size);
  node.rectTransform().SetAnchoredPosition(pos);
  return node;
}

// A null piece leaves the image without a sprite, as the border lines need. Raycasts are off so
// that presses go to the clear tap image on the view's root.
engine::Image& AddImage(engine::Node& node, const char* piece, engine::Color color) {
  auto& image = node.AddComponent<engine::Image>();
  if (piece) image.SetSprite(BattlePictures::Piece(piece));
  image.SetColor(color);
  image.SetRaycastTarget(false);
  return image;
}

// The highlight behind the labels of the aimed columns and rows, and the label on it: the same in
// every theme, dark on the light highlight, so that a label stays readable while it is lit.
constexpr engine::Color kMarkColor = engine::Color::Bytes(0xFF, 0xD1, 0x66, 0xE0);
constexpr engine::Color kOnMarkColor = engine::Color::Bytes(0x1B, 0x3A, 0x5C);

// The colour follows the highlight's current visibility, so the highlight has to be switched
// before this is called.
void PaintLabel(const FieldLabel& label, engine::Color plain) {
  auto* text = label.text.get();
  if (!text) return;
  const bool lit = label.bgimage && label.bgimage->Visible();
  const engine::Color color = lit ? kOnMarkColor : plain;
  if (!(text->color() == color)) text->SetColor(color);
}

}  // namespace

Ref<DataField> GUIField::dataField() const {
  auto* ships = gUIShipsController.get();
  return ships ? ships->dataField : nullptr;
}

// Cells are appended row by row, which keeps the position in cellslist equal to the cell index
// that the other methods look up by. The deck marks are dropped too; PaintDeckMark makes them
// again when a hit needs one.
void GUIField::MakeGuiCells() {
  for (auto& cell : cellslist) engine::Destroy(cell ? &cell->node() : nullptr);
  cellslist.clear();
  for (auto& mark : deckmarks_) engine::Destroy(mark ? &mark->node() : nullptr);
  deckmarks_.clear();
  // The new cells carry no paint yet, so the record must be reset with them; a stale entry would
  // make PaintCell skip a cell that needs painting.
  painted_.assign(static_cast<std::size_t>(fieldsize * fieldsize), clear);
  if (!PlaceLayerField) return;
  const engine::Vec2 cellsize = GetSizeCellFieldWithoutScale();
  const engine::Vec2 area = PlaceLayerField->rectTransform().size();
  const float scale = GetScaleCell();
  for (int i = 0; i < fieldsize; ++i)
    for (int j = 0; j < fieldsize; ++j) {
      // With a 400 unit area and 10 cells a side, index 23 is row 2, column 3, and its centre lies
      // at x = 3.5 * 40 - 200 = -60, y = 200 - 2.5 * 40 = 100.
      const int index = fieldsize * i + j;
      GuiCell& cell = MakeGuiCell(*PlaceLayerField, "GuiCell_" + std::to_string(index));
      cell.cell.index = index;
      cell.coordinate = {j, i, 0};
      auto& rt = cell.rectTransform();
      rt.SetLocalScale({scale, scale, 1});
      // The centre of cell (j, i): columns from the left edge, rows down from the top edge.
      rt.SetAnchoredPosition(
          {(j + 0.5f) * cellsize.x - area.x / 2, area.y / 2 - (i + 0.5f) * cellsize.y});
      cellslist.push_back(&cell);
    }
}

// Old lines and labels are destroyed before the layer check, so a repeated call replaces them
// rather than stacking a second set.
void GUIField::UpdateDrawField() {
  for (auto& line : listLines) engine::Destroy(line);
  listLines.clear();
  for (auto* list : {&listdigit, &listalpha}) {
    for (auto& label : *list) engine::Destroy(label.root);
    list->clear();
  }
  if (!PlaceLayerFieldLine || !PlaceLayerField) return;
  engine::Node& layer = *PlaceLayerFieldLine;
  // Measured on the cell layer but used for children of the line layer. This works because
  // MakeGuiField gives both layers the same size and position.
  const engine::Vec2 area = PlaceLayerField->rectTransform().size();
  const float left = -area.x / 2, top = area.y / 2;
  const float cw = area.x / fieldsize, ch = area.y / fieldsize;
  const std::string letters = LocalizationText::index20_0();
  // The letters are UTF-8: split them into characters, one per column.
  std::vector<std::string> alpha;
  // The lead byte tells the length of each character: 0xD0, for example, starts a two-byte one. If
  // the last character is cut short, substr takes what is left and i passes the end, which stops
  // the loop.
  for (std::size_t i = 0; i < letters.size();) {
    std::size_t n = 1;
    const auto c = static_cast<unsigned char>(letters[i]);
    if (c >= 0xF0)
      n = 4;
    else if (c >= 0xE0)
      n = 3;
    else if (c >= 0xC0)
      n = 2;
    alpha.push_back(letters.substr(i, n));
    i += n;
  }

  auto makeLabel = [&](const std::string& name, engine::Vec2 center, engine::Vec2 size,
                       const std::string& text) {
    engine::Node& node = layer.AddChild(name);
    node.rectTransform().SetSizeDelta(size);
    node.rectTransform().SetAnchoredPosition(center);
    FieldLabel label;
    label.root = &node;
    engine::Node& bg = node.AddChild("bgimage");
    bg.rectTransform().Stretch();
    label.bgimage = &AddImage(bg, "battle/label_mark", kMarkColor);
    // Only the image is hidden, not its node, because the label's text is a child of that node and
    // has to stay on screen when the label is not lit.
    label.bgimage->SetVisible(false);
    engine::Node& t = bg.AddChild("text");
    t.rectTransform().SetSizeDelta(size);
    auto& txt = t.AddComponent<engine::Text>();
    txt.SetText(text);
    txt.SetFontSize(static_cast<int>(labelsize * 0.62f));
    txt.SetFontStyle(engine::FontStyle::Bold);
    txt.SetAlignment(engine::TextAnchor::MiddleCenter);
    txt.SetColor(colorlabel);
    txt.SetRaycastTarget(false);
    label.text = &txt;
    return label;
  };
  auto makeLine = [&](const std::string& name, engine::Vec2 center, bool vertical, int order) {
    engine::Node& node = layer.AddChild(name);
    // Lines are centred on the edges of the area, so the extra line width carries each end half a
    // width past the corner and closes it: 400 + 6 = 406.
    const float length = (vertical ? area.y : area.x) + linewidth;
    // Drawn upright rather than turned, so that the line stays a plain rectangle on screen.
    node.rectTransform().SetSizeDelta(vertical ? engine::Vec2{linewidth, length}
                                               : engine::Vec2{length, linewidth});
    node.rectTransform().SetAnchoredPosition(center);
    auto& image = AddImage(node, nullptr, colorline);
    image.SetType(engine::Image::Type::Filled);
    image.SetFillMethod(vertical ? engine::Image::FillMethod::Vertical
                                 : engine::Image::FillMethod::Horizontal);
    image.SetFillOrigin(vertical ? 1 : 0);
    // The four lines fill themselves in one after another.
    auto& fill = node.AddComponent<AnimeFillGUI>();
    fill.durationFillIn = 0.3f;
    fill.waitdelay = 0.1f * order;
    fill.FillIn();
    listLines.push_back(&node);
  };

  // The count runs on through both loops: the vertical lines get 0 and 1, the horizontal ones 2
  // and 3, which gives delays of 0, 0.1, 0.2 and 0.3.
  int order = 0;
  // There is one more edge than there are columns, hence the inclusive bound. Only the two outer
  // edges get a line, and the last edge gets no label.
  for (int k = 0; k <= fieldsize; ++k) {
    const float c = cw * k;
    if (k == 0 || k == fieldsize)
      makeLine("line_v" + std::to_string(k), {left + c, 0}, true, order++);
    if (k < fieldsize) {
      // With fewer letters than columns the remaining labels are empty, but still made, so that a
      // position in listalpha stays a column number.
      const std::string letter = k < static_cast<int>(alpha.size()) ? alpha[k] : "";
      listalpha.push_back(makeLabel("alpha_" + std::to_string(k),
                                    {left + c + cw / 2, top + labelsize / 2}, {cw, labelsize},
                                    letter));
    }
  }
  // Rows go down from the top edge, so row 0 is labelled 1 and its centre is at 200 - 20 = 180 in
  // a 400 unit area with 10 rows.
  for (int k = 0; k <= fieldsize; ++k) {
    const float a = ch * k;
    if (k == 0 || k == fieldsize)
      makeLine("line_h" + std::to_string(k), {0, top - a}, false, order++);
    if (k < fieldsize)
      listdigit.push_back(makeLabel("digit_" + std::to_string(k),
                                    {left - labelsize / 2, top - a - ch / 2}, {labelsize, ch},
                                    std::to_string(k + 1)));
  }
}

// Turns the cell's result into a kind of paint and does nothing if that kind is already on the
// cell. A hit depends on the ship as well: when the ship's life runs out, its decks change from
// wounded to hit although their cell results stay the same.
void GUIField::PaintCell(GuiCell& gc, const DataField* data) {
  int paint = clear;
  if (gc.cell.result == ShootType::miss) {
    paint = miss;
  } else if (gc.cell.result == ShootType::hit) {
    // A hit with no ship under it (a damaged save) is left unpainted rather than guessed at.
    const Ship* ship = data ? ShipByDeck(gc.cell.index, *data) : nullptr;
    if (ship) paint = ship->life <= 0 ? hit : wounded;
  }
  // A negative index becomes a huge unsigned value, so the single size comparison rejects it along
  // with those past the end.
  const std::size_t i = static_cast<std::size_t>(gc.cell.index);
  if (i < painted_.size() && painted_[i] == paint) return;
  // Must be worked out before the record is overwritten on the next line. It limits SetFill to
  // marks that appear on a clear or custom cell; a change from wounded to hit swaps the mark
  // without it.
  const bool wasclear = i >= painted_.size() || painted_[i] == clear || painted_[i] == custom;
  if (i < painted_.size()) painted_[i] = paint;
  switch (paint) {
    case miss:
      gc.SetMark(BattlePictures::Piece("battle/cell_miss"), colormiss);
      PaintDeckMark(gc, nullptr, {}, false);
      break;
    case hit:
      gc.SetMark(BattlePictures::Piece("battle/cell_hit"), colorhit);
      PaintDeckMark(gc, BattlePictures::Piece("battle/cell_hit"), colorhit, true);
      break;
    case wounded:
      gc.SetMark(BattlePictures::Piece("battle/cell_wounded"), colorwounded);
      PaintDeckMark(gc, BattlePictures::Piece("battle/cell_wounded"), colorwounded, true);
      break;
    default:
      // Covers both a cell nothing is known of and a hit without a ship. It returns early so that
      // a cleared cell gets no SetFill.
      gc.SetBGColor(engine::Color::Clear());
      PaintDeckMark(gc, nullptr, {}, false);
      return;
  }
  if (wasclear) gc.SetFill();
}

engine::Image* GUIField::DeckMark(int index) const {
  if (index < 0 || index >= static_cast<int>(deckmarks_.size())) return nullptr;
  return deckmarks_[static_cast<std::size_t>(index)].get();
}

// Marks are made on the first hit of a cell and afterwards only hidden or shown again, so clearing
// and replaying a sea reuses the same nodes.
void GUIField::PaintDeckMark(const GuiCell& gc, const engine::SpriteRef& sprite,
                             engine::Color color, bool show) {
  const int index = gc.cell.index;
  if (index < 0 || !PlaceLayerDeckMarks) return;
  const auto i = static_cast<std::size_t>(index);
  // Growing to the index leaves empty handles for the cells before it, which is why a mark is
  // checked for null wherever it is read.
  if (deckmarks_.size() <= i) deckmarks_.resize(i + 1);
  engine::Image* mark = deckmarks_[i].get();
  if (!show) {
    if (mark) mark->node().SetActive(false);
    return;
  }
  if (!mark) {
    // The same place and size as the cell below, in a layer of the same geometry.
    engine::Node& n = PlaceLayerDeckMarks->AddChild("DeckMark_" + std::to_string(index));
    const auto& from = gc.rectTransform();
    auto& rt = n.rectTransform();
    rt.SetSizeDelta(from.sizeDelta());
    rt.SetLocalScale(from.localScale());
    rt.SetAnchoredPosition(from.anchoredPosition());
    mark = &n.AddComponent<engine::Image>();
    mark->SetRaycastTarget(false);
    deckmarks_[i] = mark;
  }
  mark->SetSprite(sprite);
  mark->SetColor(color);
  mark->node().SetActive(true);
}

// The rings come first because they write misses into the cell results, and the painting pass
// below then shows them at once. Without a fleet no rings are added, and hits stay unpainted.
void GUIField::RedrawField() {
  const Ref<DataField> data = dataField();
  if (data)
    for (const auto& ship : data->shipslist)
      if (ship.life == 0) ChangeResultAroundShip(ship);
  for (auto& cell : cellslist)
    if (auto* gc = cell.get()) PaintCell(*gc, data.get());
}

// Only results are copied. Cells the entry does not name keep what they had, and nothing shows
// until RedrawField.
void GUIField::SetCellsFromHistory(const GameHistory& gameHistory) {
  for (const auto& c : gameHistory.cellslist) {
    if (c.index < 0 || c.index >= static_cast<int>(cellslist.size())) continue;
    if (auto* gc = cellslist[c.index].get()) gc->cell.result = c.result;
  }
}

// The paint record is left alone on purpose: the next RedrawField sees that it differs from the
// empty result and so wipes the cell.
void GUIField::ClearCells() {
  for (auto& cell : cellslist)
    if (auto* gc = cell.get()) gc->cell.result = ShootType::empty;
}

// Only empty cells change, so hits in the block, the ship's own decks included, survive and
// repeated calls have no further effect. The size check also covers a call made before the cells
// exist.
void GUIField::ChangeResultAroundShip(const Ship& ship) {
  const int n = static_cast<int>(cellslist.size());
  for (const auto& deck : ship.decks)
    sea::ForEachAround(deck.index, fieldsize, [&](int index) {
      if (index >= n) return;
      if (auto* gc = cellslist[index].get(); gc && gc->cell.result == ShootType::empty)
        gc->cell.result = ShootType::miss;
    });
}

// The ship whose index is passed is left out, so that a dragged ship does not block its own place.
// An index that no ship has paints around the whole fleet.
void GUIField::FillCellsAroundShip(int indexwithoutship) {
  const Ref<DataField> data = dataField();
  if (!data) return;
  for (const auto& ship : data->shipslist)
    if (ship.index != indexwithoutship) FillAroundShip(ship);
}

void GUIField::FillAroundShip(const Ship& ship) {
  for (const auto& deck : ship.decks)
    sea::ForEachAround(deck.index, fieldsize, [&](int index) {
      // The colour goes through SetColorGuiCell, which records the cell as custom; the next
      // RedrawField therefore replaces this help with the real state.
      SetColorGuiCell(index, engine::Color{1, 0, 0, 0.3f});
    });
}

// poz is the left column and the bottom row of the aimed block, since rows count downwards. With
// poz (3, 5) and size (2, 3), columns 3 and 4 and rows 3 to 5 light up. Labels outside the ranges
// are switched off in the same pass, so no clearing is needed between two aims.
void GUIField::MarkCoordinateField(Vector3Int poz, Vector3Int size) {
  for (int k = 0; k < static_cast<int>(listalpha.size()); ++k)
    if (auto* bg = listalpha[k].bgimage.get()) {
      bg->SetVisible(poz.x <= k && k <= poz.x + size.x - 1);
      PaintLabel(listalpha[k], colorlabel);
    }
  for (int k = 0; k < static_cast<int>(listdigit.size()); ++k)
    if (auto* bg = listdigit[k].bgimage.get()) {
      bg->SetVisible(poz.y - size.y + 1 <= k && k <= poz.y);
      PaintLabel(listdigit[k], colorlabel);
    }
}

void GUIField::ClearMarkCoordinateField() {
  // These values make both ranges empty: columns from -1 to -3 and rows from 1 to -1, so no label
  // can match.
  MarkCoordinateField({-1, -1, 0}, {-1, -1, 0});
}

std::vector<bool> GUIField::MarkedColumns() const {
  std::vector<bool> out;
  for (const auto& label : listalpha) out.push_back(label.bgimage && label.bgimage->Visible());
  return out;
}

std::vector<bool> GUIField::MarkedRows() const {
  std::vector<bool> out;
  for (const auto& label : listdigit) out.push_back(label.bgimage && label.bgimage->Visible());
  return out;
}

// The result is a reference to the snapData member, which the next call of this method or of
// GetSnapPointCellByIndexPlace overwrites. Copy it to keep two results.
const GUIField::SnapData& GUIField::GetSnapPointCellTouchPosition(engine::Vec2 point) {
  snapData.id_snapcell = -1;
  snapData.snappoint = point;
  if (!PlaceLayerField || fieldsize <= 0) return snapData;
  const engine::Rect r = PlaceLayerField->rectTransform().ScreenRect();
  const float cw = r.width / fieldsize, ch = r.height / fieldsize;
  if (cw <= 0 || ch <= 0) return snapData;
  // Floor rather than a plain cast: a point just left of the area gives -0.3, which a cast would
  // turn into column 0 but floor makes -1, and that is rejected below.
  const int column = static_cast<int>(std::floor((point.x - r.x) / cw));
  // Screen y grows upwards while rows count from the top, hence the flip. With the area at (100,
  // 200) and cells of 40, the point (230, 290) falls in column 3 and row 9 - 2 = 7, so index 73,
  // whose centre is (240, 300).
  const int row = fieldsize - 1 - static_cast<int>(std::floor((point.y - r.y) / ch));
  if (column < 0 || column >= fieldsize || row < 0 || row >= fieldsize) return snapData;
  snapData.id_snapcell = row * fieldsize + column;
  snapData.snappoint = {r.x + (column + 0.5f) * cw, r.y + (fieldsize - 1 - row + 0.5f) * ch};
  return snapData;
}

// The index is stored as given, with no range check, so the caller has to pass one that lies in
// the sea. Without a cell layer the point is left at its default.
const GUIField::SnapData& GUIField::GetSnapPointCellByIndexPlace(int index) {
  snapData.id_snapcell = index;
  snapData.snappoint = {};
  if (!PlaceLayerField || fieldsize <= 0) return snapData;
  const engine::Rect r = PlaceLayerField->rectTransform().ScreenRect();
  const float cw = r.width / fieldsize, ch = r.height / fieldsize;
  snapData.snappoint = {r.x + (index % fieldsize + 0.5f) * cw,
                        r.y + (fieldsize - 1 - index / fieldsize + 0.5f) * ch};
  return snapData;
}

engine::Vec2 GUIField::GetDimensionsField() const {
  if (!PlaceLayerField) return {};
  const auto& rt = PlaceLayerField->rectTransform();
  const engine::Vec3 s = rt.lossyScale();
  return {rt.size().x * s.x, rt.size().y * s.y};
}

engine::Vec2 GUIField::GetDimensionsRegion() const {
  return rectTransform().size();
}

engine::Vec2 GUIField::GetSizeCellFieldWithoutScale() const {
  if (!PlaceLayerField || fieldsize <= 0) return {};
  return PlaceLayerField->rectTransform().size() / static_cast<float>(fieldsize);
}

// The maximum avoids a division by zero, and a missing canvas or a scale factor that is not
// positive counts as 1. An area of 400 at world scale 2 with 10 cells gives 80, or 40 under a
// canvas scale factor of 2.
engine::Vec2 GUIField::GetDimensionsCellField() const {
  const engine::Vec2 world = GetDimensionsField() / static_cast<float>(std::max(1, fieldsize));
  const auto* canvas = node().GetComponentInParent<engine::Canvas>();
  const float k = canvas && canvas->scaleFactor() > 0 ? canvas->scaleFactor() : 1.0f;
  return world / k;
}

// Only the width is used, for both axes of a cell, which relies on the cell area being square.
float GUIField::GetScaleCell() const {
  return GetSizeCellFieldWithoutScale().x / GuiCell::templatesize;
}

// Works from the paint record, not from the cell results, so it recolours just what is on screen
// now. Clear and custom cells are passed over: the arrangement help keeps its own colour.
void GUIField::SetLook(const BattleLook& look) {
  colorhit = look.colorhit;
  colorwounded = look.colorwounded;
  colormiss = look.colormiss;
  colortarget = look.colortarget;
  colorlabel = look.colorlabel;
  colorline = look.colorline;
  for (std::size_t i = 0; i < cellslist.size() && i < painted_.size(); ++i) {
    GuiCell* gc = cellslist[i].get();
    if (!gc) continue;
    switch (painted_[i]) {
      case hit:
        gc->SetBGColor(colorhit);
        // The mark over the ships is a separate image and needs the new colour as well, or it
        // would differ from the cell beneath it.
        if (auto* mark = DeckMark(static_cast<int>(i))) mark->SetColor(colorhit);
        break;
      case wounded:
        gc->SetBGColor(colorwounded);
        if (auto* mark = DeckMark(static_cast<int>(i))) mark->SetColor(colorwounded);
        break;
      case miss:
        gc->SetBGColor(colormiss);
        break;
      default:
        break;
    }
  }
  // Goes through PaintLabel so that labels lit at this moment keep the colour meant for the
  // highlight.
  for (const auto* list : {&listalpha, &listdigit})
    for (const auto& label : *list) PaintLabel(label, colorlabel);
  for (auto& line : listLines)
    if (auto* image = line ? line->GetComponent<engine::Image>() : nullptr)
      image->SetColor(colorline);
  if (auto* frame = targetField ? targetField->GetComponent<engine::Image>() : nullptr)
    frame->SetColor(colortarget);
}

// Shows the text only. The messagefield cover around it starts inactive and has to be activated
// separately.
void GUIField::SetActiveFieldMessage(const std::string& str) {
  if (auto* text = messagetext.get()) {
    if (text->text() != str) text->SetText(str);
    text->SetVisible(true);
  }
}

void GUIField::SetColorGuiCell(int cellindex, engine::Color color) {
  if (cellindex < 0 || cellindex >= static_cast<int>(cellslist.size())) return;
  auto* gc = cellslist[cellindex].get();
  if (!gc) return;
  // PaintCell never chooses custom, so this entry cannot match a later result and the next
  // RedrawField is sure to repaint the cell.
  if (static_cast<std::size_t>(cellindex) < painted_.size()) painted_[cellindex] = custom;
  gc->SetMark(BattlePictures::Piece("battle/cell"), color);
}

// An index off the grid gives a default-constructed colour, while a cell that no longer exists
// gives the clear one.
engine::Color GUIField::GetColorGuiCell(int cellindex) const {
  if (cellindex < 0 || cellindex >= static_cast<int>(cellslist.size())) return {};
  auto* gc = cellslist[cellindex].get();
  return gc ? gc->GetBGColor() : engine::Color::Clear();
}

std::vector<Cell> GUIField::GridCells() const {
  std::vector<Cell> grid;
  grid.reserve(cellslist.size());
  // A lost cell is replaced by a default one rather than skipped, so that positions in the result
  // remain cell indices.
  for (const auto& c : cellslist) grid.push_back(c ? c->cell : Cell{});
  return grid;
}

// Builds the layers but neither cells nor border: MakeGuiCells and UpdateDrawField have to be
// called for those. The six layers share one size and position, so an anchored position worked out
// in one of them is valid in the others.
GUIField& MakeGuiField(engine::Node& parent, std::string name) {
  using engine::Color;
  engine::Node& node = parent.AddChild(std::move(name));
  node.rectTransform().SetSizeDelta({GUIField::regionwidth, GUIField::regionheight});
  // A clear image over the whole view takes the presses for the sea's tap source.
  auto& taparea = node.AddComponent<engine::Image>();
  // Made without AddImage, which would switch off the raycasts this image is there to receive.
  taparea.SetColor(Color::Clear());
  auto& field = node.AddComponent<GUIField>();
  const BattleLook daylight;
  field.colorhit = daylight.colorhit;
  field.colorwounded = daylight.colorwounded;
  field.colormiss = daylight.colormiss;
  field.colortarget = daylight.colortarget;

  const engine::Vec2 area{GUIField::areasize, GUIField::areasize};
  const engine::Vec2 areapos{0, GUIField::areaoffsety};
  engine::Node& bgfield = node.AddChild("BGField");
  bgfield.rectTransform().Stretch();
  AddImage(bgfield, "battle/cell", Color{1, 1, 1, 0.28f});
  bgfield.SetActive(false);
  field.BGField = &bgfield;

  field.PlaceLayerField = &MakeLayer(node, "PlaceLayerField", area, areapos);
  field.PlaceLayerFieldLine = &MakeLayer(node, "PlaceLayerFieldLine", area, areapos);
  field.PlaceLayerShips = &MakeLayer(node, "PlaceLayerShips", area, areapos);
  field.PlaceLayerDeckMarks = &MakeLayer(node, "PlaceLayerDeckMarks", area, areapos);
  field.PlaceLayerStrike = &MakeLayer(node, "PlaceLayerStrike", area, areapos);
  field.PlaceLayerStrikeTarget = &MakeLayer(node, "PlaceLayerStrikeTarget", area, areapos);

  // The frame is 28 larger than the cell area, so it stands out by 14 on every side.
  engine::Node& target = MakeLayer(node, "targetField", area + engine::Vec2{28, 28}, areapos);
  auto& targetimage = AddImage(target, "battle/target_mark", field.colortarget);
  targetimage.SetType(engine::Image::Type::Sliced);
  target.SetActive(false);
  field.targetField = &target;

  engine::Node& cover = MakeLayer(node, "messagefield", area, areapos);
  AddImage(cover, "battle/field_destroyed", Color::White());
  engine::Node& message = cover.AddChild("messagetext");
  // Leaves a margin of 20 at the left and right of the cover: 400 - 40 = 360.
  message.rectTransform().SetSizeDelta({GUIField::areasize - 40, 120});
  auto& text = message.AddComponent<engine::Text>();
  text.SetFontSize(34);
  text.SetFontStyle(engine::FontStyle::Bold);
  text.SetAlignment(engine::TextAnchor::MiddleCenter);
  text.SetColor(Color::White());
  text.SetRaycastTarget(false);
  text.SetVisible(false);
  field.messagetext = &text;
  cover.SetActive(false);
  field.messagefield = &cover;

  engine::Node& touch = node.AddChild("substratetouch");
  touch.rectTransform().SetSizeDelta({120, 120});
  AddImage(touch, "battle/touch_marker", Color{1, 1, 1, 0.8f});
  touch.SetActive(false);
  field.substratetouch = &touch;

  // The two components refer to each other. dataField() reaches the fleet through this link, so it
  // returns null until the link is set.
  auto& ships = node.AddComponent<GUIShipsController>();
  ships.gUIField = &field;
  field.gUIShipsController = &ships;
  return field;
}

}  // namespace nf
