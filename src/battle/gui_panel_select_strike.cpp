// SPDX-License-Identifier: GPL-3.0-or-later
#include "battle/gui_panel_select_strike.h"

#include "engine/pointer.h"

#include "battle/battle_pictures.h"
#include "core/core_controller.h"
#include "core/enums.h"
#include "rules/rules_build.h"
#include "rules/strike_charge.h"
#include "text/localization_text.h"

namespace nf {

namespace {

// Builds the strike panel, fills it from the strike table and handles its taps. The factory at the
// end lays out the nodes and hands the panel its handles, and BuildButtons then makes one button
// per table row, once, on whichever call needs the buttons first. Showing the panel refreshes the
// stock, prices and names from the game state. A tap goes through ActionSelected, which asks
// StrikeSelect and either hides the panel or calls the hook for the refusal. The row number ties
// the table, the button list and the click listeners together, so their order must stay the same.
engine::Text& AddText(engine::Node& parent, const char* name, engine::Vec2 size, engine::Vec2 pos,
                      int fontsize, engine::TextAnchor align) {
  engine::Node& node = parent.AddChild(name);
  node.rectTransform().SetSizeDelta(size);
  node.rectTransform().SetAnchoredPosition(pos);
  auto& text = node.AddComponent<engine::Text>();
  text.SetFontSize(fontsize);
  text.SetAlignment(align);
  text.SetColor(GUIPanelSelectStrike::colornormal);
  text.SetRaycastTarget(false);
  return text;
}

// A null piece leaves the image without a sprite for the caller to set later, as the kind icon
// does. Taps are off by default so that decorations do not take them from the button they lie on.
engine::Image& AddImage(engine::Node& node, const char* piece, engine::Color color,
                        bool raycast = false) {
  auto& image = node.AddComponent<engine::Image>();
  if (piece) image.SetSprite(BattlePictures::Piece(piece));
  image.SetColor(color);
  image.SetRaycastTarget(raycast);
  return image;
}

// The light plate behind a warning number, drawn under it and hidden until needed.
engine::Image& AddWarningPlate(engine::Node& parent, const char* name, engine::Vec2 pos) {
  engine::Node& node = parent.AddChild(name);
  node.rectTransform().SetSizeDelta({72, 60});
  node.rectTransform().SetAnchoredPosition(pos);
  // The themes give the button shape but not their colour round: the plate stays light on
  // every button (the tag the theme controller keeps the colour of).
  node.SetTag("ThemeConstColor");
  auto& plate = AddImage(node, "menu/button_soft", GUIPanelSelectStrike::colorwarningplate);
  plate.SetType(engine::Image::Type::Sliced);
  plate.SetVisible(false);
  return plate;
}

// The step is the height plus a gap of 12 between buttons (136 - 124).
constexpr float kButtonWidth = 820, kButtonHeight = 124, kButtonStep = 136;

// The template kind button.
GUIButtonStrike& MakeButtonStrike(engine::Node& parent) {
  // The offsets run from the middle of the button: with a width of 820 the icon sits at -340 and
  // the uses left at 340. Each warning plate is added before its text, because later children are
  // drawn over earlier ones.
  engine::Node& node = parent.AddChild("button_strike");
  node.rectTransform().SetSizeDelta({kButtonWidth, kButtonHeight});
  // This image takes the taps for the whole button, so it is the one child-free plate here with
  // raycasts on.
  auto& plate = AddImage(node, "menu/button_soft", engine::Color::White(), true);
  plate.SetType(engine::Image::Type::Sliced);
  auto& strike = node.AddComponent<GUIButtonStrike>();
  auto& button = node.AddComponent<engine::Button>();
  button.SetTargetGraphic(&plate);
  strike.button = &button;
  engine::Node& icon = node.AddChild("icon");
  icon.rectTransform().SetSizeDelta({100, 100});
  icon.rectTransform().SetAnchoredPosition({-kButtonWidth / 2 + 70, 0});
  strike.icon = &AddImage(icon, nullptr, engine::Color::White());
  strike.nameregion =
      &AddText(node, "nameregion", {330, 90}, {-60, 0}, 40, engine::TextAnchor::MiddleLeft);
  strike.nameregion->SetFontStyle(engine::FontStyle::Bold);
  strike.priceplate = &AddWarningPlate(node, "priceplate", {200, 0});
  strike.textprice =
      &AddText(node, "textprice", {150, 90}, {200, 0}, 40, engine::TextAnchor::MiddleCenter);
  engine::Node& coin = node.AddChild("coin");
  coin.rectTransform().SetSizeDelta({48, 48});
  coin.rectTransform().SetAnchoredPosition({140, 0});
  AddImage(coin, "battle/coin", engine::Color::White());
  strike.countplate = &AddWarningPlate(node, "countplate", {kButtonWidth / 2 - 70, 0});
  strike.textcountshoot = &AddText(node, "textcountshoot", {120, 90}, {kButtonWidth / 2 - 70, 0},
                                   40, engine::TextAnchor::MiddleCenter);
  // The infinity sign shares its place with the uses left. BuildButtons keeps one of the two: it
  // blanks the text for an unlimited kind and hides the sign for a limited one.
  engine::Node& infinity = node.AddChild("imageinfinity");
  infinity.rectTransform().SetSizeDelta({96, 48});
  infinity.rectTransform().SetAnchoredPosition({kButtonWidth / 2 - 70, 0});
  strike.imageinfinity = &AddImage(infinity, "battle/infinity", GUIPanelSelectStrike::colornormal);
  return strike;
}

}  // namespace

void GUIButtonStrike::SetPriceWarning(bool warning) {
  // The state is kept so that SetTextColor can apply it again when the plain colour changes.
  pricewarning_ = warning;
  if (textprice) textprice->SetColor(warning ? GUIPanelSelectStrike::colorwarning : colortext);
  if (priceplate) priceplate->SetVisible(warning);
}

void GUIButtonStrike::SetCountWarning(bool warning) {
  countwarning_ = warning;
  if (textcountshoot)
    textcountshoot->SetColor(warning ? GUIPanelSelectStrike::colorwarning : colortext);
  if (countplate) countplate->SetVisible(warning);
}

void GUIButtonStrike::SetTextColor(engine::Color color) {
  // Set before the two warning calls below, which read it for a text that carries no warning.
  colortext = color;
  if (nameregion) nameregion->SetColor(color);
  if (imageinfinity) imageinfinity->SetColor(color);
  SetPriceWarning(pricewarning_);
  SetCountWarning(countwarning_);
}

void GUIPanelSelectStrike::Awake() {
  BuildButtons();
}

void GUIPanelSelectStrike::BuildButtons() {
  // Awake, ActionShowPanel and SetLook all come here, in no fixed order. Without the flag a second
  // call would add every button and listener again.
  if (built_) return;
  built_ = true;
  if (ButtonBudget) ButtonBudget->onClick.AddListener([this] { AddShopShow(); });
  engine::Node* content = node().Find("scrollRect/content");
  // A panel laid out without a scroll area gets the buttons directly on its own node.
  if (!content) content = &node();
  // This extra button is never put in the list and is switched off at the end, so list positions
  // match table rows from 0.
  GUIButtonStrike& first = MakeButtonStrike(*content);
  select.UpdateNames();
  for (int i = 0; i < static_cast<int>(baseStrikes.size()); ++i) {
    const BaseStrike& kind = baseStrikes[i];
    GUIButtonStrike& b = MakeButtonStrike(*content);
    b.node().SetName("button_strike_" + std::to_string(i));
    // Centres the column on the content, row 0 at the top. Five rows would give 272, 136, 0, -136
    // and -272.
    b.rectTransform().SetAnchoredPosition(
        {0, kButtonStep * (static_cast<float>(baseStrikes.size()) - 1) / 2 - kButtonStep * i});
    b.regionstrike = kind.regionstrike;
    b.textprice->SetText(std::to_string(kind.price));
    b.price = kind.price;
    // A negative maximum leaves the text empty, since the infinity sign stands in its place.
    b.textcountshoot->SetText(kind.maxstrike >= 0 ? std::to_string(kind.maxstrike) : "");
    // Only the unlimited 1x1 keeps the infinity sign.
    if (kind.maxstrike >= 0) b.imageinfinity->SetVisible(false);
    b.index = i;
    b.countshoot = kind.maxstrike;
    b.icon->SetSprite(BattlePictures::StrikeIcon(i));
    b.nameregion->SetText(kind.nameregion);
    // The row is captured by value and equals the button's position in the list, because the same
    // pass pushes it. Reordering the list later would make taps pick another kind.
    b.button->onClick.AddListener([this, i] { ActionSelected(i); });
    gUIButtonStrikeslist.push_back(&b);
  }
  DefaultStrike();
  first.node().SetActive(false);
}

void GUIPanelSelectStrike::DefaultStrike() {
  select.DefaultStrike();
  if (onSelectionChanged) onSelectionChanged();
}

void GUIPanelSelectStrike::ActionShowPanel() {
  // The layer is raised first and the panel after it. The other way round, the layer would lie
  // over the panel and every tap on a button would close it.
  if (outside) {
    outside->SetActive(true);
    outside->SetAsLastSibling();
  }
  node().SetActive(true);
  node().SetAsLastSibling();
  // The buttons have to exist before the refresh, which walks the list and would otherwise find
  // nothing to update.
  BuildButtons();
  UpdateButtonBudget();
}

void GUIPanelSelectStrike::HidePanel() {
  // The layer goes with the panel. Left active, it would go on taking taps meant for the seas.
  node().SetActive(false);
  if (outside) outside->SetActive(false);
}

namespace {

// The clear layer under the strike panel: a tap that misses the panel closes it, and reaches
// nothing behind it (no sea starts aiming).
class TapOutsideStrikePanel : public engine::Component, public engine::IPointerClickHandler {
 public:
  engine::Handle<GUIPanelSelectStrike> panel;
  void OnPointerClick(engine::PointerEventData&) override {
    if (panel) panel->HidePanel();
  }
};

}  // namespace

bool GUIPanelSelectStrike::Shown() const {
  // Also false when the panel itself is on but one of its parents is hidden.
  return node().activeInHierarchy();
}

int GUIPanelSelectStrike::StockPlayerIndex() const {
  auto& core = CoreBuildAll();
  const auto& state = *core.gameState;
  switch (state.gameSettings->indexgametype) {
    case GameType::Net:
      // Falls back to seat 0 while an online match has no local player set.
      return core.localplayer ? core.localplayer->dataplayer->playerindex : 0;
    case GameType::Friend:
      return state.gameTurn->playerturnindex;
    default:
      return 0;
  }
}

void GUIPanelSelectStrike::UpdateButtonBudget() {
  const auto& state = *CoreBuildAll().gameState;
  const int player = StockPlayerIndex();
  const auto& players = state.players->playerslist;
  // An index outside the list or an empty seat counts as no bonus, so the panel can be refreshed
  // before the players are in place.
  const int bonus = player >= 0 && player < static_cast<int>(players.size()) && players[player]
                        ? players[player]->datagamescore->bonuscoins
                        : 0;
  const int coin = StrikeCharge::WalletCoins();
  std::string label = std::to_string(coin);
  if (bonus > 0) label.append("(").append(std::to_string(bonus)).append(")");
  if (auto* text = budgetlabel.get()) text->SetText(label);
  // Bonus coins count towards the price. With 12 coins and a bonus of 3 the funds are 15: a kind
  // at 15 stays plain and one at 16 gets the warning.
  const int funds = bonus + coin;
  select.UpdateNames();
  // Row 0, the free unlimited 1x1, is never touched.
  for (int i = 1; i < static_cast<int>(gUIButtonStrikeslist.size()); ++i) {
    GUIButtonStrike* b = gUIButtonStrikeslist[i].get();
    if (!b || i >= static_cast<int>(baseStrikes.size())) continue;
    const BaseStrike& kind = baseStrikes[i];
    b->countshoot = StrikeSelect::CountShootLeft(kind, state, player);
    b->textcountshoot->SetText(std::to_string(b->countshoot));
    b->SetCountWarning(b->countshoot == 0);
    b->SetPriceWarning(kind.price > funds);
    b->nameregion->SetText(kind.nameregion);
  }
}

bool GUIPanelSelectStrike::ActionSelected(int index) {
  if (index < 0 || index >= static_cast<int>(gUIButtonStrikeslist.size())) return false;
  GUIButtonStrike* b = gUIButtonStrikeslist[index].get();
  if (!b) return false;
  // Tests the count stored by the last refresh, before the rules are asked. Any positive count
  // passes and so does -1 for unlimited, while 0 or another negative number gives the popup.
  if (b->countshoot <= 0 && b->countshoot != -1) {
    if (onNoShots) onNoShots(LocalizationText::index20_1());
    return false;
  }
  const auto& state = *CoreBuildAll().gameState;
  int player = state.gameTurn->playerturnindex;
  // The player whose turn it is pays for the strike. Before a turn is set the index is negative,
  // and the seat whose stock is displayed is used.
  if (player < 0) player = StockPlayerIndex();
  // StrikeSelect tests the stock again against the game state, so an outdated number on the button
  // cannot decide alone. Only success hides the panel; a refusal leaves it open for another
  // choice.
  switch (select.ActionSelected(index, state, player)) {
    case StrikeSelect::Refusal::none:
      if (onSelectionChanged) onSelectionChanged();
      HidePanel();
      return true;
    case StrikeSelect::Refusal::noShotsLeft:
      if (onNoShots) onNoShots(LocalizationText::index20_1());
      return false;
    case StrikeSelect::Refusal::notEnoughCoins:
      // The shop is not opened here. The callback is handed over for the dialog to run if the
      // player agrees, so this panel must still exist then.
      if (onNotEnoughCoins) onNotEnoughCoins([this] { AddShopShow(); });
      return false;
    case StrikeSelect::Refusal::unknownKind:
      return false;
  }
  return false;
}

void GUIPanelSelectStrike::SetLook(const BattleLook& look) {
  // Without this, a theme set before the panel was first shown would colour an empty list, and the
  // buttons made later would keep their default colour.
  BuildButtons();
  if (auto* text = budgetlabel.get()) text->SetColor(look.colortext);
  for (auto& handle : gUIButtonStrikeslist)
    if (auto* b = handle.get()) b->SetTextColor(look.colortext);
}

void GUIPanelSelectStrike::AddShopShow() {
  // Hiding comes first so that neither the panel nor its tap layer is left over the shop.
  HidePanel();
  if (onShowShop) onShowShop();
}

GUIPanelSelectStrike& MakeGuiPanelSelectStrike(engine::Node& parent, std::string name) {
  // Added before the panel, so it lies underneath. The name is still needed here, which is why it
  // is moved only for the second node.
  engine::Node& outside = parent.AddChild(name + "Outside");
  outside.rectTransform().Stretch();
  // Fully transparent, yet needed: the image gives the layer a surface that taps can hit.
  outside.AddComponent<engine::Image>().SetColor(engine::Color::Clear());
  auto& closer = outside.AddComponent<TapOutsideStrikePanel>();
  outside.SetActive(false);
  engine::Node& node = parent.AddChild(std::move(name));
  node.rectTransform().SetSizeDelta({900, 1300});
  // Raycasts are on so that a tap between the buttons stops at the panel body and does not fall
  // through to the layer that closes it.
  auto& body = AddImage(node, "menu/panel_soft", engine::Color::White(), true);
  body.SetType(engine::Image::Type::Sliced);
  engine::Node& budget = node.AddChild("ButtonBudget");
  budget.rectTransform().SetSizeDelta({400, 110});
  budget.rectTransform().SetAnchoredPosition({0, 1300 / 2.0f - 90});
  auto& plate = AddImage(budget, "menu/button_soft", engine::Color::Bytes(0xF3, 0x9C, 0x12), true);
  plate.SetType(engine::Image::Type::Sliced);
  auto& button = budget.AddComponent<engine::Button>();
  button.SetTargetGraphic(&plate);
  engine::Node& coin = budget.AddChild("coin");
  coin.rectTransform().SetSizeDelta({64, 64});
  coin.rectTransform().SetAnchoredPosition({-130, 0});
  AddImage(coin, "battle/coin", engine::Color::White());
  auto& label =
      AddText(budget, "secondlabel", {240, 90}, {40, 0}, 46, engine::TextAnchor::MiddleCenter);
  label.SetFontStyle(engine::FontStyle::Bold);
  engine::Node& scroll = node.AddChild("scrollRect");
  scroll.rectTransform().SetSizeDelta({860, 1000});
  // The list spans -590 to 410 and the budget button, centred at 560, spans 505 to 615, so the two
  // do not overlap.
  scroll.rectTransform().SetAnchoredPosition({0, -90});
  engine::Node& content = scroll.AddChild("content");
  content.rectTransform().SetAnchors({0, 0}, {1, 1});
  content.rectTransform().Stretch();
  auto& panel = node.AddComponent<GUIPanelSelectStrike>();
  panel.ButtonBudget = &button;
  panel.budgetlabel = &label;
  panel.outside = &outside;
  closer.panel = &panel;
  button.onClick.AddListener([&panel] { panel.AddShopShow(); });
  // Starts hidden, like the layer; ActionShowPanel switches both on.
  node.SetActive(false);
  return panel;
}

}  // namespace nf
