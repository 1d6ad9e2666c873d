// SPDX-License-Identifier: GPL-3.0-or-later
#include "menus/menu_score.h"

#include "core/finished_matches.h"
#include "menus/menu_controller.h"
#include "menus/menu_recent_matches.h"

#include "battle/gui_controller.h"
#include "battle/player_icon_gui.h"
#include "core/core_config_controller.h"
#include "core/core_controller.h"
#include "engine/image.h"
#include "menus/menu_config_system.h"
#include "menus/menu_statistics.h"
#include "menus/player_gui_table.h"
#include "platform/log.h"
#include "rules/score_controller.h"
#include "text/localization_text.h"
#include "toolkit/anime_fader_gui.h"
#include "toolkit/container_button_select_field.h"
#include "toolkit/menu_builders.h"
#include "toolkit/screen_parts.h"

namespace nf {

// Fills one scrolling table from three sources: the stored best players, an online reply, or the
// match just ended. The public show methods blank the panel through ShowPanelScoreBoard and then
// reach UpdateScoreBoard, which replaces the rows; the two best-player boards get there through
// ClickButfieldScore, which reads selectshowscoreboard to choose the source. boardShown_ ties an
// online request to the board that asked for it, so a late answer cannot overwrite a newer view.
// The last table and its arguments are kept, which lets a language change redraw without a new
// request. MakeMenuScore builds the nodes, while listeners are attached later by PanelStart.
MenuScore::MenuScore() : coreController(CoreController::CoreBuild()) {}

// The show methods call this first, so started_ must stop a second pass: without it the buttons
// and the size selector would gain another listener on each opening and one tap would act several
// times.
void MenuScore::PanelStart() {
  if (started_) return;
  started_ = true;
  if (button_closepanel) AddButton(*button_closepanel, [this] { ActionHidePanel(); });
  if (button_menu) {
    AddButton(*button_menu, [this] { ActionMenu(); });
    button_menu->node().SetActive(false);
  }
  if (button_playagain) AddButton(*button_playagain, [this] { ActionPlayAgain(); });
  if (button_tomenu) AddButton(*button_tomenu, [this] { ActionToMenu(); });
  if (button_replay) AddButton(*button_replay, [this] { ActionReplay(); });
  if (button_recent) AddButton(*button_recent, [this] { ActionShowRecent(); });
  if (containerButtonSelectField)
    containerButtonSelectField->onSelectField.AddListener([this](int i) { ClickButfieldScore(i); });
  MonoPanel::PanelStart();
}

// Gives one slot per known field size, set to 1 when at least one player has an entry of that
// size. Repeats change nothing: with three sizes and five entries of the second, the result is {0,
// 1, 0}. Players without a top score record are passed over.
std::vector<int> MenuScore::FieldFlags(const BestPlayers& table) {
  std::vector<int> flags(CoreConfigController::fieldssizelist.size(), 0);
  for (const auto& player : table.players) {
    if (!player || !player->datatopscore) continue;
    for (const auto& entry : player->datatopscore->datalist) {
      const int index = GameSettings::GetIndexFieldsBySize(entry.field);
      // A size the list does not hold (a stored entry with field 0, say) names no button.
      if (index < 0 || index >= static_cast<int>(flags.size())) continue;
      flags[static_cast<std::size_t>(index)] = 1;
    }
  }
  return flags;
}

// The selector returns the index of the size to open, and that index is handed on to
// ClickButfieldScore. It stays 0 when there is no score controller or no selector, so the first
// size is shown.
void MenuScore::ActionShowBestScore() {
  PanelStart();
  selectshowscoreboard = 0;
  int a = 0;
  if (coreController.scoreController) {
    const BestPlayers table = coreController.scoreController->GetBestPlayers();
    if (containerButtonSelectField)
      a = containerButtonSelectField->ShowSelectionsButtons(FieldFlags(table),
                                                            indexfieldselectonline);
  }
  ShowPanelScoreBoard(false, 0);
  ClickButfieldScore(a);
  // These two steps must follow ShowPanelScoreBoard, whose SetEndButtons(false) hides this button
  // and lets the list run down to the bottom. Done earlier, the button would vanish again and the
  // list would take its room.
  if (button_recent) button_recent->node().SetActive(true);
  FitListAbove(true);
}

void MenuScore::ActionShowBestScoreOnline() {
  PanelStart();
  selectshowscoreboard = 1;
  int a = 0;
  if (containerButtonSelectField) {
    // No table is at hand yet to tell which sizes have entries, so all of them are offered.
    const std::vector<int> flags(CoreConfigController::fieldssizelist.size(), 1);
    a = containerButtonSelectField->ShowSelectionsButtons(flags, indexfieldselectonline);
  }
  // The title is set before the request because the answer may come much later, or fail and never
  // draw the board.
  if (ResultScoreText) ResultScoreText->SetText(LocalizationText::index53());
  ShowPanelScoreBoard(false, 0);
  ClickButfieldScore(a);
}

// Draws the board of one size from the source in selectshowscoreboard. An index outside the list
// falls back to 0, so fieldssizelist must hold at least one size.
void MenuScore::ClickButfieldScore(int i) {
  const auto& sizes = CoreConfigController::fieldssizelist;
  if (i < 0 || i >= static_cast<int>(sizes.size())) i = 0;
  const int field = sizes[static_cast<std::size_t>(i)];
  // The request remembers the count it raised. If one click makes it 7 and something then raises
  // it to 8, the answer carrying 7 no longer matches and is dropped.
  const unsigned tag = ++boardShown_;
  if (selectshowscoreboard == 1) {
    if (!getOnlineScore) {
      platform::Log("scores: the online best players need the online client");
      return;
    }
    if (blockcontentresscore) blockcontentresscore->SetActive(true);
    // "Loading..." says nothing yet about the table: its empty label waits for the answer.
    if (emptylabel) emptylabel->SetActive(false);
    // The selector is locked while the answer is awaited. A matching answer unlocks it, and so do
    // ShowPanelScoreBoard and ActionHidePanel, which also make a pending answer stale.
    if (containerButtonSelectField) containerButtonSelectField->Actions = false;
    // The answer can arrive after the board is destroyed; the handle then tests false, where a
    // captured this would dangle.
    engine::Handle<MenuScore> self(this);
    getOnlineScore(field, [self, field, tag](std::optional<BestPlayers> reply) {
      // A failed request, or a reply without a table, leaves the board locked as it is.
      if (!self || !reply || self->boardShown_ != tag) return;
      // The title is written into the reply because UpdateScoreBoard displays and stores the title
      // of the table it is given.
      reply->title = LocalizationText::index53();
      self->UpdateScoreBoard(*reply, 2, field, false);
      if (self->containerButtonSelectField) self->containerButtonSelectField->Actions = true;
      if (self->blockcontentresscore) self->blockcontentresscore->SetActive(false);
    });
    return;
  }
  // Without a score controller the table stays empty, and drawing it leaves the empty label on
  // show.
  BestPlayers table;
  if (coreController.scoreController) table = coreController.scoreController->GetBestPlayers();
  table.title = LocalizationText::index30();
  UpdateScoreBoard(table, 0, field, false);
  if (blockcontentresscore) blockcontentresscore->SetActive(false);
}

// The common start of every board: an empty, unlocked panel that the caller fills afterwards.
// Raising the count drops a pending online answer, so the loading cover and the selector lock,
// which that answer would have lifted, are reset here.
void MenuScore::ShowPanelScoreBoard(bool showbuttomenu, float delay) {
  PanelStart();
  ++boardShown_;
  ClearScoreBoard();
  if (blockcontentresscore) blockcontentresscore->SetActive(false);
  if (Panel) Panel->SetActive(true);
  if (containerButtonSelectField) containerButtonSelectField->Actions = true;
  if (Panel)
    if (auto* fader = Panel->GetComponent<AnimeFaderGUI>()) {
      fader->waitdelayfadein = delay;
      fader->FadeIn();
    }
  if (button_menu) button_menu->node().SetActive(showbuttomenu);
  SetEndButtons(false);
  if (content) menus::FitContent(*content, content->rectTransform().sizeDelta().y);
}

// Leaves the label for an empty list visible. UpdateScoreBoard hides it again once at least one
// row has been made.
void MenuScore::ClearScoreBoard() {
  for (auto& row : plscorelist) engine::Destroy(row);
  plscorelist.clear();
  if (emptylabel) emptylabel->SetActive(true);
}

// Rows whose node is gone, or whose node carries no PlayerGUITable, are left out, so the result
// can be shorter than plscorelist.
std::vector<PlayerGUITable*> MenuScore::Rows() const {
  std::vector<PlayerGUITable*> rows;
  for (const auto& row : plscorelist)
    if (row)
      if (auto* table = row->GetComponent<PlayerGUITable>()) rows.push_back(table);
  return rows;
}

// Hangs the row from the top centre of content, which must exist. n counts from 0: with a pitch of
// 100, row 3 sits at y = -300. The row is added to plscorelist, whose size gives the next row its
// n.
PlayerGUITable& MenuScore::MakeRow(float h, int n) {
  PlayerGUITable& row = prefPlayer ? prefPlayer(*content) : MakePlayerGUITable(*content);
  row.node().SetName("row_" + std::to_string(n));
  auto& rt = row.node().rectTransform();
  rt.SetAnchors({0.5f, 1}, {0.5f, 1});
  rt.SetPivot({0.5f, 1});
  rt.SetAnchoredPosition({0, -h * static_cast<float>(n)});
  plscorelist.emplace_back(&row.node());
  return row;
}

void MenuScore::OpenStatistics(PlayerGUITable& row, const Ref<Player>& player, int field,
                               bool ingame) {
  if (!row.playerIconGUI) return;
  engine::Handle<MenuStatistics> stats = menuStatistics;
  // The action keeps its own copies, since the table that supplied the player may be gone by the
  // time of the tap. The statistics handle is taken when the row is made, so menuStatistics has to
  // be set before the board is drawn.
  row.playerIconGUI->SetAction([stats, player, field, ingame] {
    if (stats) stats->PlayerLogoClickShowStatistics(player, field, ingame);
  });
}

// Rebuilds the whole list and remembers its arguments for RefreshLanguage. Without content it
// returns before storing anything. Players are filtered first, then placed, ranked and given an
// icon according to loadiconfrom.
void MenuScore::UpdateScoreBoard(const BestPlayers& bestplayers, int loadiconfrom, int field,
                                 bool ingame) {
  PanelStart();
  if (!content) return;
  // RefreshLanguage passes lasttable_ itself, in which case there is nothing to copy.
  if (&bestplayers != &lasttable_) lasttable_ = bestplayers;
  lastmode_ = loadiconfrom;
  lastfield_ = field;
  lastingame_ = ingame;
  if (ResultScoreText) ResultScoreText->SetText(bestplayers.title);
  ClearScoreBoard();
  // The row pitch is the template's height, measured once on a row that is then removed.
  if (rowheight_ <= 0) {
    PlayerGUITable& probe = prefPlayer ? prefPlayer(*content) : MakePlayerGUITable(*content);
    rowheight_ = probe.node().rectTransform().sizeDelta().y;
    probe.node().SetActive(false);
    engine::Destroy(&probe.node());
  }
  const float h = rowheight_;
  const auto& config = CoreConfigController::CoreBuild().configSystem;
  const Ref<Player>& local = coreController.localplayer;

  // The local player's own row stands above the online table and outside its ranking. It takes
  // position 0 without raising rank, so the first online player gets row 1 and still place 1. It
  // also counts as a row, so the empty label stays hidden even if the reply lists nobody.
  if (loadiconfrom == 2 && local) {
    PlayerGUITable& row = MakeRow(h, 0);
    row.SetBGColor(kHighlight);
    row.SetPlace(LocalizationText::index61());
    if (row.playerIconGUI) {
      row.playerIconGUI->SetIconSprite(nullptr);
      row.playerIconGUI->HideElements();
    }
    row.UpdateScore(*local, field, ingame);
    OpenStatistics(row, local, field, ingame);
  }

  int rank = 0;
  for (const auto& player : bestplayers.players) {
    if (!player || !player->dataplayer) continue;
    // A player without an entry for this size gets no row. This and the robot test come before
    // ++rank, so skipped players leave no gap: a person, a hidden robot and another person are
    // placed 1 and 2.
    if (!PlayerGUITable::TopEntry(*player, field)) continue;
    const bool robot = player->dataplayer->playertype == PlayerType::CPU;
    if (robot && !config.robotistopscore) continue;
    const int n = static_cast<int>(plscorelist.size());
    PlayerGUITable& row = MakeRow(h, n);
    ++rank;
    if (ingame) {
      const int resultat = player->datagamescore->resultat;
      // Only a win or a draw is named in the place column; other results leave it blank.
      row.SetPlace(resultat == ScoreResultat::win || resultat == ScoreResultat::draw
                       ? LocalizationText::ResultLabel(resultat, player->netdatalogin->status)
                       : std::string());
    } else {
      row.SetPlace(rank);
    }
    // Stripes the table: even rows get alpha 0, odd rows 0.4.
    row.SetBGImageAlpha(static_cast<float>(n % 2) * 0.4f);
    if (row.playerIconGUI) {
      row.playerIconGUI->SetIconSprite(nullptr);
      row.playerIconGUI->HideElements();
    }
    row.UpdateScore(*player, field, ingame);
    OpenStatistics(row, player, field, ingame);
    if (!row.playerIconGUI) continue;
    if (loadiconfrom == 1) {
      engine::SpriteRef badge =
          badgePicture ? badgePicture(player->dataplayer->playerindex) : nullptr;
      // A seat's own badge comes first and the robot logo only fills in for a robot without one. A
      // person without a badge keeps an empty icon.
      if (!badge && robot) badge = GuiController::IconLastikLogo();
      row.playerIconGUI->SetIconSprite(badge);
      // The empty check matters when players have no network index: two empty values would compare
      // equal and rows of other players would be highlighted too.
      if (ingame && local && !local->netdatalogin->netindex.empty() &&
          player->netdatalogin->netindex == local->netdatalogin->netindex)
        row.SetBGColor(kHighlight);
      if (robot) row.playerIconGUI->AnimateIcon(false);
    } else if (loadiconfrom == 0) {
      if (robot) {
        row.playerIconGUI->SetIconSprite(GuiController::IconLastikLogo());
        row.playerIconGUI->AnimateIcon(false);
      }
    }
  }
  if (emptylabel) emptylabel->SetActive(plscorelist.empty());
  // Content grows with the rows plus 100 units of spare room: five rows of 120 give 700.
  menus::FitContent(*content, h * static_cast<float>(plscorelist.size()) + 100);
}

// Redraws from the stored table, so an online board needs no new request. A negative lastmode_
// means nothing has been drawn yet.
void MenuScore::RefreshLanguage() {
  if (!PanelShown() || lastmode_ < 0) return;
  // The titles the board composes itself; the end of a match brings its own.
  if (lastmode_ == 0) lasttable_.title = LocalizationText::index30();
  if (lastmode_ == 2) lasttable_.title = LocalizationText::index53();
  UpdateScoreBoard(lasttable_, lastmode_, lastfield_, lastingame_);
}

// Raising the count keeps a late online answer from drawing on the closed board. That answer would
// also have unlocked the selector, so it is unlocked here.
void MenuScore::ActionHidePanel() {
  MonoPanel::ActionHidePanel();
  ++boardShown_;
  if (containerButtonSelectField) containerButtonSelectField->Actions = true;
}

void MenuScore::ActionMenu() {
  if (menuConfigSystem) menuConfigSystem->SetActiveSubmenu(true);
  ActionHidePanel();
}

void MenuScore::ActionPlayAgain() {
  ActionHidePanel();
  if (menuConfigSystem) menuConfigSystem->ActionPlayAgain();
}

void MenuScore::ActionToMenu() {
  ActionHidePanel();
  if (menuConfigSystem) menuConfigSystem->ActionExitToMenu();
}

// Also hides the recent matches button, whichever value is passed; ActionShowBestScore turns it
// back on afterwards. With no game state or settings the match counts as local.
void MenuScore::SetEndButtons(bool show) {
  if (!endbuttons) return;
  endbuttons->SetActive(show);
  // An online match is not played again from here: its seats are found anew in the lobby.
  const bool local = !coreController.gameState || !coreController.gameState->gameSettings ||
                     coreController.gameState->gameSettings->indexgametype != GameType::Net;
  if (button_playagain) button_playagain->node().SetActive(show && local);
  if (button_recent) button_recent->node().SetActive(false);
  FitListAbove(show);
}

void MenuScore::FitListAbove(bool buttons) {
  // The list ends above the buttons while they are shown.
  if (auto* list = content ? content->GetComponentInParent<engine::ScrollRect>() : nullptr) {
    auto& rt = list->node().rectTransform();
    const float bottom = buttons ? kEndButtonsSpace : kListBottom;
    // For a list stretched over the screen with a centred pivot, size and offset together give the
    // two insets. With buttons the bottom inset is 360, so the height shrinks by 410 + 360 = 770
    // and the centre moves by (360 - 410) / 2 = -25. Without them the values are 430 and -195.
    rt.SetSizeDelta({rt.sizeDelta().x, -(kListTop + bottom)});
    rt.SetAnchoredPosition({0, (bottom - kListTop) / 2});
  }
}

// Replays the first match in the finished list. Without the hook or a kept match it returns before
// hiding anything, so the board stays up.
void MenuScore::ActionReplay() {
  if (!menuController || !menuController->hooks.openReplay) return;
  const auto kept = FinishedMatches::List();
  if (kept.empty()) return;
  engine::Handle<MenuScore> self(this);
  // A copy, because the closing callback runs later and endresult_ may hold another match's result
  // by then.
  const BestPlayers result = endresult_;
  ActionHidePanel();
  // Leaving the replay shows the board of the match again, over the match's own screen.
  const bool opened = menuController->hooks.openReplay(*kept.front().gamestate, [self, result] {
    if (self) self->ShowScoreBoardInGame(result, 0);
  });
  // The board is already hidden at this point, so a replay that did not open must bring it back at
  // once.
  if (!opened) ShowScoreBoardInGame(result, 0);
}

void MenuScore::ActionShowRecent() {
  ActionHidePanel();
  if (menuRecentMatches) menuRecentMatches->ActionShowRecent();
}

// SetEndButtons(true) has to follow ShowPanelScoreBoard, which switches the end buttons off. The
// result is stored first so that ActionReplay can return to it.
void MenuScore::ShowScoreBoardInGame(const BestPlayers& result, double delay) {
  endresult_ = result;
  if (containerButtonSelectField) containerButtonSelectField->HideButtons();
  ShowPanelScoreBoard(true, static_cast<float>(delay));
  SetEndButtons(true);
  // The first listed size serves only when no match settings are available.
  int field = CoreConfigController::fieldssizelist[0];
  if (coreController.gameState && coreController.gameState->gameSettings)
    field = coreController.gameState->gameSettings->FieldSize();
  UpdateScoreBoard(result, 1, field, true);
}

// Builds the screen hidden parts included and fills the handles to its own nodes. The links to
// other menus, badgePicture and getOnlineScore stay unset for the caller to supply.
MenuScore& MakeMenuScore(engine::Node& parent) {
  engine::Node& screen = menus::MakeScreen(parent, "MenuScore");
  auto& menu = screen.AddComponent<MenuScore>();
  menu.Panel = &screen;
  auto& fader = screen.AddComponent<AnimeFaderGUI>();
  fader.durationFadeIn = 0.4f;

  engine::Node& title = menus::MakeTitleStrip(screen, "ResultScoreText");
  auto& titleText = menus::MakeLabel(title, "", LocalizationText::index30(), 76);
  titleText.SetFontStyle(engine::FontStyle::Bold);
  // The end of a match names its winner in the title, which may shrink further than a plain one.
  titleText.SetBestFit(true, 26, 76);
  menu.ResultScoreText = &titleText;
  menu.button_closepanel = &menus::MakeCloseButton(screen);
  menu.button_menu =
      &menus::MakeIconButton(screen, "button_menu", "menu/icon_menu", {0, 1}, {40, -50});

  ContainerButtonSelectField& sizes = MakeContainerButtonSelectField(screen);
  menus::PlaceTop(sizes.node(), -210);
  menu.containerButtonSelectField = &sizes;

  engine::Node& header = screen.AddChild("header");
  menus::PlaceTop(header, -330);
  header.rectTransform().SetSizeDelta({menus::kColumnWidth, 70});
  // left and right are fractions of the header's width. The stretch from 0.12 to 0.28 carries no
  // caption.
  const struct {
    const char* name;
    float left, right;
    TextPair text;
  } columns[] = {
      {"place", 0.0f, 0.12f, {"№", "#"}},
      {"player", 0.28f, 0.66f, {"Игрок", "Player"}},
      {"exp", 0.66f, 0.84f, {"Опыт", "Experience"}},
      {"wins", 0.84f, 1.0f, {"Победы", "Wins"}},
  };
  for (const auto& c : columns) {
    engine::Node& n = header.AddChild(c.name);
    n.rectTransform().SetAnchors({c.left, 0}, {c.right, 1});
    n.rectTransform().SetSizeDelta({-8, 0});
    menus::MakeFixedLabel(n, "", c.text, 34,
                          c.left > 0.2f && c.left < 0.3f ? engine::TextAnchor::MiddleLeft
                                                         : engine::TextAnchor::MiddleCenter)
        .SetWrap(false);
  }

  engine::Node& content =
      menus::MakeScrollList(screen, "list", MenuScore::kListTop, MenuScore::kListBottom);
  menu.content = &content;
  menu.emptylabel = &menus::MakeEmptyListLabel(
      content, {"Список пуст: сыграйте бой, чтобы попасть в лучшие игроки",
                "The list is empty: play a match to get among the best players"});

  engine::Node& block = screen.AddChild("blockcontentresscore");
  // The cover starts 410 below the top, the same inset as kListTop, so the size selector and the
  // close button stay uncovered.
  block.rectTransform().Stretch({0, 0}, {0, -410});
  auto& dim = block.AddComponent<engine::Image>();
  dim.SetColor({1, 1, 1, 0.6f});
  menus::MakeFixedLabel(block, "wait", {"Загрузка...", "Loading..."}, 54);
  block.SetActive(false);
  menu.blockcontentresscore = &block;

  engine::Node& end = screen.AddChild("endbuttons");
  auto& ert = end.rectTransform();
  ert.SetAnchors({0.5f, 0}, {0.5f, 0});
  ert.SetPivot({0.5f, 0});
  ert.SetAnchoredPosition({0, 40});
  ert.SetSizeDelta({menus::kColumnWidth, menus::kButtonHeight + 20 + MenuScore::kReplayRow});
  // Two buttons share the row with a gap of 30. For a column 1000 wide, half is 485 and the
  // centres lie at -257.5 and 257.5, which puts the inner edges at -15 and 15.
  const float half = (menus::kColumnWidth - 30) / 2;
  menu.button_playagain =
      &menus::MakeButton(end, "button_playagain", {"Играть ещё раз", "Play again"},
                         -(20 + MenuScore::kReplayRow), half, menus::kButtonHeight, 1);
  menu.button_playagain->node().rectTransform().SetAnchoredPosition(
      {-(half + 30) / 2, -(20 + MenuScore::kReplayRow)});
  menu.button_tomenu =
      &menus::MakeButton(end, "button_tomenu", {"В главное меню", "Main menu"},
                         -(20 + MenuScore::kReplayRow), half, menus::kButtonHeight, 0);
  menu.button_tomenu->node().rectTransform().SetAnchoredPosition(
      {(half + 30) / 2, -(20 + MenuScore::kReplayRow)});
  menu.button_replay = &menus::MakeButton(end, "button_replay", {"Повтор боя", "Replay the match"},
                                          0, menus::kColumnWidth, MenuScore::kReplayRow, 1);
  end.SetActive(false);
  menu.endbuttons = &end;

  menu.button_recent =
      &menus::MakeButton(screen, "button_recent", {"Последние бои", "Recent matches"}, 0,
                         menus::kColumnWidth, menus::kButtonHeight, 1);
  // Stands at the same height as the end buttons, 40 above the bottom edge, so the two must not be
  // shown together; SetEndButtons hides this one.
  auto& brt = menu.button_recent->node().rectTransform();
  brt.SetAnchors({0.5f, 0}, {0.5f, 0});
  brt.SetPivot({0.5f, 0});
  brt.SetAnchoredPosition({0, 40});
  menu.button_recent->node().SetActive(false);
  screen.AddComponent<menus::LanguageFollower>().onChange = [&menu] { menu.RefreshLanguage(); };
  return menu;
}

}  // namespace nf
