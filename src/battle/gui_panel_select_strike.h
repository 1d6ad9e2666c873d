// SPDX-License-Identifier: GPL-3.0-or-later
// The strike selection panel: one button per strike kind with its icon, name, price and uses
// left, and a budget button with the coins. The table and its rules are StrikeSelect
// (rules/strike_rules.h); picking a kind tests the stock and the coins, firing it charges.
//
// Node tree made by MakeGuiPanelSelectStrike:
//   GUIPanelSelectStrikeOutside          a clear layer under the panel: a tap on it closes the
//                                        panel, the chosen kind kept (shown with the panel)
//   GUIPanelSelectStrike                 the panel (hidden until shown)
//     ButtonBudget/secondlabel
//     scrollRect/content/button_strike_<i>   icon, nameregion, textprice, textcountshoot,
//                                            imageinfinity
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "battle/battle_theme.h"
#include "core/data_field.h"
#include "core/ref.h"
#include "engine/button.h"
#include "engine/component.h"
#include "engine/image.h"
#include "engine/node.h"
#include "engine/text.h"
#include "rules/strike_rules.h"

namespace nf {

class GUIButtonStrike : public engine::Component {
 public:
  int index = 0;
  engine::Handle<engine::Text> textprice, textcountshoot, nameregion;
  RegionSize regionstrike;
  int price = 0;
  int countshoot = -1;  // uses left: -1 unlimited
  engine::Handle<engine::Image> icon, imageinfinity;
  // Light plates behind the price and the uses left, shown with the warning colour so the red
  // reads on every button colour.
  engine::Handle<engine::Image> priceplate, countplate;
  engine::Handle<engine::Button> button;
  // The plain colour of the name, price and uses left (the theme's text colour).
  engine::Color colortext = BattleLook{}.colortext;

  // The price in the warning colour on its plate when too dear, plain otherwise.
  void SetPriceWarning(bool warning);
  // The uses left likewise, the warning when used up.
  void SetCountWarning(bool warning);
  // The plain texts and the infinity sign in `color`; a warning keeps its colour.
  void SetTextColor(engine::Color color);

 private:
  bool pricewarning_ = false, countwarning_ = false;
};

class GUIPanelSelectStrike : public engine::Component {
 public:
  // The colours of counts and prices: a deep red on a light plate when used up or too dear, dark
  // grey otherwise (the theme's text colour once a theme is taken).
  static constexpr engine::Color colorwarning{0.75f, 0, 0, 1};
  static constexpr engine::Color colorwarningplate{1, 0.97f, 0.94f, 1};
  static constexpr engine::Color colornormal{50 / 255.f, 50 / 255.f, 50 / 255.f, 1};

  StrikeSelect select;  // the table and the selected kind
  std::vector<BaseStrike>& baseStrikes = select.baseStrikes;
  std::vector<engine::Handle<GUIButtonStrike>> gUIButtonStrikeslist;
  engine::Handle<engine::Button> ButtonBudget;
  engine::Handle<engine::Text> budgetlabel;  // the budget button's second label
  engine::Handle<engine::Node> outside;      // the layer whose tap closes the panel

  // Wiring to the other parts of the screen.
  std::function<void()> onSelectionChanged;  // ActionGUIButton::UpdateSelectStrikeButton
  std::function<void()> onShowShop;          // the shop panel
  // "Not enough coins": the ask dialog; `buy` is what its "Buy" button does (hide this panel,
  // open the shop).
  std::function<void(std::function<void()> buy)> onNotEnoughCoins;
  // "No shots fired": a quick popup with the text.
  std::function<void(const std::string&)> onNoShots;

  const BaseStrike& RegionStrike() const { return select.RegionStrike(); }
  // The selection back to the 1x1; the select-strike button is refreshed.
  void DefaultStrike();
  static void PrepareForPlayers(std::vector<Ref<DataField>>& fields) {
    StrikeSelect::PrepareForPlayers(fields);
  }

  void ActionShowPanel();
  void HidePanel();
  bool Shown() const;
  // The budget "12(3)", the uses left and their colours, the prices' colours, the names.
  void UpdateButtonBudget();
  // A kind button: used up gives the popup, too dear the dialog; otherwise the kind is selected
  // and the panel hides. True when the selection changed to that kind.
  bool ActionSelected(int index);
  // The budget button: this panel hides, the shop shows.
  void AddShopShow();
  // The texts of the budget and of every kind button take the theme's text colour.
  void SetLook(const BattleLook& look);

  // Whose stock and bonus are shown: the local player online, the turn player in a Friend match,
  // player 0 otherwise.
  int StockPlayerIndex() const;

 protected:
  void Awake() override;

 private:
  void BuildButtons();
  bool built_ = false;
};

GUIPanelSelectStrike& MakeGuiPanelSelectStrike(engine::Node& parent,
                                               std::string name = "GUIPanelSelectStrike");

}  // namespace nf
