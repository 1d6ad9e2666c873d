// SPDX-License-Identifier: GPL-3.0-or-later
// Aiming at a sea and firing: the strike image that follows the finger, the preview of the open
// cells the strike would cover, the label marks, the shot on release through the rule side
// (rules/strike_shot.h), and the effects of a shot (beams, arrows).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "battle/gui_field.h"
#include "battle/resultat_tap.h"
#include "core/game_history.h"
#include "engine/component.h"
#include "engine/image.h"
#include "engine/node.h"
#include "rules/strike_rules.h"
#include "rules/strike_shot.h"

namespace nf {

class GUIFieldController;
class GUIPanelSelectStrike;

// The parts of the strike image.
class GUIStrikeItems : public engine::Component {
 public:
  engine::Handle<engine::Node> CoImageTarget;  // the cross-hair
  engine::Handle<engine::Node> Substrate;      // placed under the finger itself
  engine::Handle<engine::Image> icon;          // the strike kind's icon
};

class GUIStrike : public engine::Component {
 public:
  GUIStrike();

  // The rule side: strikesize, preshootslist, onStrikeAction and strikeHistory live there, and
  // are reachable under their own names below.
  StrikeShot shot;
  RegionSize& strikesize = shot.strikesize;
  std::vector<Cell>& preshootslist = shot.preshootslist;
  OnStrikedAction& onStrikeAction = shot.onStrikeAction;
  GameHistory& strikeHistory = shot.strikeHistory;

  engine::Handle<GUIField> gUIField;  // the aimed sea; GUIFieldController::ChangeField sets it
  engine::Handle<GUIFieldController> gUIFieldController;
  engine::Handle<GUIPanelSelectStrike> gUIPanelSelectStrike;  // the selected kind

  engine::Handle<engine::Node> newstrike;  // the strike image, or none
  std::vector<engine::Handle<engine::Node>> preshootobjlist;
  ResultatTap lasttap;  // the last tap handed to ToShoot; the zoom aims with it

  // Wiring to the other parts of the screen.
  // The turn label ("Shot..." on a release that fires).
  std::function<void(const std::string&)> setTextLevel;
  // Ends a fired shot: ActionGUIButton::ActionSetTurn (history, screen, turn, save).
  std::function<void()> onShotEnded;
  // The screen point of the shooter's badge, for the arrows; none: the arrow starts at the
  // centre of the shooter's own sea.
  std::function<std::optional<engine::Vec2>(int playerindex)> badgePosition;
  // The player colour's number of seats (GameSettings.MaxPlayers); 0 takes the match's.
  int maxplayers = 0;

  // The selected kind (row 0 without a panel).
  const BaseStrike& RegionStrike() const;

  // One tap on a sea: Began aims (when the sea may be attacked), Moved moves the aim, Ended
  // removes the image and fires what the preview holds; Double is ignored.
  void ToShoot(const ResultatTap& resultat);
  // Moves the image to the finger and snaps the aim to a cell of the aimed sea.
  void PointTarget(const ResultatTap& resultat);
  // The same with the last tap (the zoom calls this every frame).
  void PointTarget() { PointTarget(lasttap); }
  // The fit test on the cell under the aim; builds or clears the preview and the label marks.
  void PrepareShoot(int cellindex);
  void AddShoots(int cellindex);
  // Fires the preview (or the random shots) at the aimed sea and ends the shot. Nothing is
  // fired, charged or recorded when the preview is empty.
  ShotReport Shoot();
  // The robot's shot: its chosen cell on its chosen sea, the selected kind, no fit test.
  ShotReport RobotShoot(const GameHistory& logichistory);
  // Removes the image, the preview and the label marks; empties the preview list.
  void ClearTarget();
  // The aiming preview before any press (a hovering mouse, the keyboard's cursor): the cells the
  // selected kind would cover when anchored on `cellindex` of sea `fieldindex`, and the label
  // marks. Nothing is shown where nothing could be fired; a press in progress is left alone.
  void ShowPreview(int fieldindex, int cellindex);
  void ClearPreview();
  // Whether a sea may be fired at now: it may be attacked and its taps are on.
  bool OpenSea(int fieldindex) const;

  // Drawing side.
  void MakeImageStrike(const BaseStrike& regionstr);
  void RemoveImageStrike();
  void MovedImageStrike(const ResultatTap& resultat);
  // The centre of the image's lower-left cell, or (0, 0, 0) without an image.
  engine::Vec3 GetImageStrikePosition() const;
  void MakeImagePreShoot();
  void ClearImagePreshoot();
  // One beam per shot cell and one sound per shot.
  void MakeBeam(const GameHistory& last);
  // One arrow from the shooter's badge to every shot cell (showshootarrow on).
  void MakeArrow(const GameHistory& last);
  // The hue of a player's arrows: (360 / maxplayers * playerindex + 10) / 360.
  static float PlayerHue(int playerindex, int maxplayers);

 private:
  bool AimedAttackable() const;
  StrikeSelect fallback_;
  struct Preview {
    int fieldindex = -1, cellindex = -1, kind = -1;
    bool operator==(const Preview&) const = default;
  };
  Preview preview_;
};

// The targeting component on its own node under `parent` (it draws into the seas' layers).
GUIStrike& MakeGuiStrike(engine::Node& parent, std::string name = "GUIStrike");

// Templates of the effects, usable by the screen as they are.
engine::Node& MakeStrikeImage(engine::Node& parent);
engine::Node& MakePreviewCell(engine::Node& parent, engine::Color color);
engine::Node& MakeBeamObject(engine::Node& parent);
engine::Node& MakeArrowObject(engine::Node& parent);

}  // namespace nf
