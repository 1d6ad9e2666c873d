// SPDX-License-Identifier: GPL-3.0-or-later
// MenuScore: the score board, a scrolling table with one PlayerGUITable row per player. It shows
// the local best players (with the field-size selector of the sizes that have content), the best
// online players, or the result of the match just ended with "WIN" / "DRAW" in the place column.
// A tap on a row's avatar opens that player's statistics.
//
// Node tree made by MakeMenuScore:
//   MenuScore                                this board; its Panel (AnimeFaderGUI)
//     ResultScoreText, button_closepanel, button_menu
//     ContainerButtonSelectField             the field sizes
//     header                                 the column captions
//     list/viewport/content                  emptylabel (first child), then the rows
//     blockcontentresscore                   shown while an online table loads
//     endbuttons/button_playagain, button_tomenu   the end of a match: play again, the main menu
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "engine/button.h"
#include "engine/sprite.h"
#include "engine/text.h"
#include "rules/score_records.h"
#include "toolkit/mono_panel.h"

namespace nf {

class ContainerButtonSelectField;
class CoreController;
class MenuConfigSystem;
class MenuController;
class MenuRecentMatches;
class MenuStatistics;
class PlayerGUITable;

class MenuScore : public MonoPanel {
 public:
  using Template = std::function<PlayerGUITable&(engine::Node& parent)>;
  // The background of the local player's own row.
  static constexpr engine::Color kHighlight{0.851f, 0.9976535f, 1, 1};
  // The list's insets from the screen's top and bottom; above the end buttons while they show.
  static constexpr float kListTop = 410, kListBottom = 20,
                         kReplayRow = 120,  // the replay button's row over the other two
      kEndButtonsSpace = 40 + 150 + 20 + kReplayRow + 30;  // margin, rows, gap

  MenuScore();

  CoreController& coreController;
  MenuController* menuController = nullptr;
  engine::Handle<engine::Text> ResultScoreText;
  Template prefPlayer;  // MakePlayerGUITable by default; its height is the row pitch
  std::vector<engine::Handle<engine::Node>> plscorelist;
  engine::Handle<ContainerButtonSelectField> containerButtonSelectField;
  int selectshowscoreboard = 0;  // 0 local best players, 1 online best players
  engine::Handle<engine::Node> blockcontentresscore;
  int indexfieldselectonline = 0;
  engine::Handle<engine::Button> button_closepanel, button_menu;
  engine::Handle<engine::Node> content, emptylabel;
  // Under the board at the end of a match, so nobody hunts through the in-match menu.
  engine::Handle<engine::Node> endbuttons;
  engine::Handle<engine::Button> button_playagain, button_tomenu, button_replay;
  // Under the local best players: the matches kept on this device.
  engine::Handle<engine::Button> button_recent;
  engine::Handle<MenuRecentMatches> menuRecentMatches;
  engine::Handle<MenuStatistics> menuStatistics;
  engine::Handle<MenuConfigSystem> menuConfigSystem;

  // The badge picture of a seat on the match screen (mode 1); none when unset or no badge.
  std::function<engine::SpriteRef(int playerindex)> badgePicture;
  // The online best players of a field size: the answer arrives through `reply` (nothing on a
  // failed request). Unset while the game has no online client.
  std::function<void(int fieldsize, std::function<void(std::optional<BestPlayers>)> reply)>
      getOnlineScore;

  void PanelStart() override;
  void ActionShowBestScore();
  void ActionShowBestScoreOnline();
  void ClickButfieldScore(int i);
  void ShowPanelScoreBoard(bool showbuttomenu, float delay = 0);
  // loadiconfrom: 0 the local table, 1 the end of a match, 2 an online table.
  void UpdateScoreBoard(const BestPlayers& bestplayers, int loadiconfrom, int field, bool ingame);
  void ActionHidePanel() override;
  void ActionMenu();
  // The end-of-match buttons: a new match of the same settings, or the main menu (no question:
  // the match is over).
  void ActionPlayAgain();
  void ActionToMenu();
  // The end of a match: its replay on the battle screen; leaving it shows this board again.
  void ActionReplay();
  // The local best players: the list of recent matches.
  void ActionShowRecent();
  void ClearScoreBoard();
  // The end of a match: the board of its players in result order.
  void ShowScoreBoardInGame(const BestPlayers& result, double delay);

  // The board again in the current language (its rows' rank names, the titles it composes).
  void RefreshLanguage();

  // The rows on the board, in display order.
  std::vector<PlayerGUITable*> Rows() const;
  // The flags of the field sizes that occur in the table's entries. An entry whose size the list
  // of field sizes does not hold (a damaged store) is skipped.
  static std::vector<int> FieldFlags(const BestPlayers& table);

 private:
  void SetEndButtons(bool show);
  // Shortens the list above the bottom buttons while they show.
  void FitListAbove(bool buttons);
  // The end of a match's board, kept for showing it again after its replay.
  BestPlayers endresult_;
  PlayerGUITable& MakeRow(float h, int n);
  void OpenStatistics(PlayerGUITable& row, const Ref<Player>& player, int field, bool ingame);
  bool started_ = false;
  // Counts every change of what the board shows; an online answer carries the count of its
  // request and is dropped when the board has moved on (another size, the local board, closed).
  unsigned boardShown_ = 0;
  // The board on display, so that a change of language can show it again.
  BestPlayers lasttable_;
  int lastmode_ = -1;
  int lastfield_ = 10;
  bool lastingame_ = false;
  float rowheight_ = 0;
};

MenuScore& MakeMenuScore(engine::Node& parent);

}  // namespace nf
