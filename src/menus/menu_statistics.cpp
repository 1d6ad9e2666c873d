// SPDX-License-Identifier: GPL-3.0-or-later
#include "menus/menu_statistics.h"

#include "core/core_controller.h"
#include "core/finished_matches.h"
#include "menus/record_chart.h"

#include "engine/button.h"
#include "engine/image.h"
#include "menus/net_score_gui.h"
#include "toolkit/menu_builders.h"
#include "toolkit/screen_parts.h"

namespace nf {

// Shows one player's statistics in a panel and keeps them current while it is open.
// PlayerLogoClickShowStatistics stores the player, field size and in-game flag, and
// UpdateStatistics reuses them to refresh the score. The match record and the content height are
// worked out only on opening.
void MenuStatistics::PanelStart() {
  if (started_) return;
  started_ = true;
  MonoPanel::PanelStart();
  if (button_closepanel) AddButton(*button_closepanel, [this] { ActionHidePanel(); });
}

// A null player changes nothing: the panel and the player stored earlier stay as they were.
void MenuStatistics::PlayerLogoClickShowStatistics(const Ref<Player>& shown, int size, bool game) {
  PanelStart();
  if (!shown) return;
  player = shown;
  fieldsize = size;
  ingame = game;
  ActionShowPanel();
  if (netScoreGUI) netScoreGUI->SetScore(*player, fieldsize, ingame);
  if (netScoreGUI) {
    // The kept matches are read once when the panel opens, not at every refresh of a match.
    const auto record = PlayerRecord(FinishedMatches::List(), player->dataplayer->playername, size);
    const Player* local = CoreController::CoreBuild().localplayer.get();
    // Equal names also count as the local player, since the one shown may be a different object.
    const bool own = player.get() == local ||
                     (local && player->dataplayer->playername == local->dataplayer->playername);
    // The local player's record section is asked for even when empty, another player's only when
    // kept matches were found.
    netScoreGUI->SetRecord(own || !record.empty(), record);
  }
  if (netScoreGUI && netScoreGUI->Container) {
    // Read after the score and record are set, as both may change the height; 40 is added as a
    // margin.
    const float height = netScoreGUI->Container->rectTransform().sizeDelta().y;
    if (auto* content = netScoreGUI->node().parent()) menus::FitContent(*content, height + 40);
  }
}

void MenuStatistics::UpdateStatistics() {
  if (!player || !isActiveAndEnabled() || !PanelShown()) return;
  if (netScoreGUI) netScoreGUI->SetScore(*player, fieldsize, ingame);
}

MenuStatistics& MakeMenuStatistics(engine::Node& parent) {
  engine::Node& body = menus::MakeDimmedBody(parent, "MenuStatistics", {1000, 1700});
  // The menu sits on the body's parent, so hiding Panel takes the dimming away too.
  engine::Node& panel = *body.parent();
  auto& menu = panel.AddComponent<MenuStatistics>();
  menu.Panel = &panel;
  engine::Node& title = body.AddChild("title");
  title.rectTransform().SetAnchors({0, 1}, {1, 1});
  title.rectTransform().SetPivot({0.5f, 1});
  title.rectTransform().SetSizeDelta({-300, 150});
  title.rectTransform().SetAnchoredPosition({0, -20});
  menus::MakeFixedLabel(title, "", {"Статистика", "Statistics"}, 66)
      .SetFontStyle(engine::FontStyle::Bold);
  menu.button_closepanel =
      &menus::MakeIconButton(body, "button_closepanel", "menu/icon_close", {1, 1}, {-30, -30});
  engine::Node& content = menus::MakeScrollList(body, "list", 190, 30);
  menu.netScoreGUI = &MakeNetScoreGUI(content);
  panel.AddComponent<menus::LanguageFollower>().onChange = [&menu] { menu.UpdateStatistics(); };
  return menu;
}

}  // namespace nf
