// SPDX-License-Identifier: GPL-3.0-or-later
// What the online clients share: the hubs, the request pump, the game this device is in, the
// once-per-match flags of the player menu, and the three notifications every reply ends in.
#pragma once

#include <charconv>
#include <string>

#include "core/game_state.h"
#include "core/player.h"
#include "engine/component.h"
#include "engine/event.h"
#include "online/net_records.h"
#include "online/request_pump.h"

namespace nf {

class CoreConfigController;
class CoreController;

// The two script folders and the script addresses, each "/" + folder + "/" + script; a request
// goes to the host followed by one.
struct NetScripts {
  static constexpr const char* dirlogin = "multiv4/multilogin";
  static constexpr const char* dirgame = "multiv4/multigame";
  static std::string Login(const char* script) { return Path(dirlogin, script); }
  static std::string Game(const char* script) { return Path(dirgame, script); }
  // Appended piece by piece: GCC 12 reports a false overlap in operator+ on a temporary here.
  static std::string Path(const char* dir, const char* script) {
    std::string path = "/";
    path.append(dir).append(script);
    return path;
  }
  static inline const std::string urllogin = Login("/login.php");
  static inline const std::string urlloginfree = Login("/loginfree.php");
  static inline const std::string urldroppassword = Login("/passworddrop.php");
  static inline const std::string urlregistration = Login("/accountregistration.php");
  static inline const std::string urlsendclaim = Login("/accountsendclaim.php");
  static inline const std::string urlsendaddfriend = Login("/accountaddfriend.php");
  static inline const std::string urlsendlike = Login("/accountlike.php");
  static inline const std::string urlcabinet = Login("/cabinet.php");
  static inline const std::string urlloginclose = Login("/loginclose.php");
  static inline const std::string urldatagetscore = Login("/datagetscore.php");
  static inline const std::string urldatasendscore = Login("/datasendscore.php");
  static inline const std::string urldatagetopscore = Login("/datagettopscores.php");
  static inline const std::string urlgamemake = Game("/gamemake.php");
  static inline const std::string urlgamejoin = Game("/gamejoin.php");
  static inline const std::string urlgamelist = Game("/gamelist.php");
  static inline const std::string urlgametable = Game("/gametable.php");
  static inline const std::string urlgameturn = Game("/gameturn.php");
  static inline const std::string urlsendchat = Game("/gamemessage.php");
  static inline const std::string urlgameclose = Game("/gameclose.php");
  static inline const std::string urlgamewatch = Game("/gamewatch.php");
  static inline const std::string urlgamewatchlist = Game("/gamewatchlist.php");
};

struct NetEvents {
  // A lobby reply arrived.
  static inline engine::Event<const NetGameLobby&> Lobby;
  // A table reply arrived.
  static inline engine::Event<const GameState&> OnTable;
  // A result code, an account code or a screen command.
  static inline engine::Event<const std::string&> Message;

  // Result codes raised as messages, or dropped.
  static RequestPump::Codes ToMessages() {
    return [](const std::string& code) { Message.Raise(code); };
  }
  static RequestPump::Codes Ignore() {
    return [](const std::string&) {};
  }
};

class NetSession {
 public:
  NetSession(engine::Component& owner, RequestPump& pump, CoreController& core,
             CoreConfigController& config)
      : coreController(core), coreConfigController(config), pump(pump), owner_(owner) {}

  CoreController& coreController;
  CoreConfigController& coreConfigController;
  RequestPump& pump;

  std::string game_id = "-1";  // "-1": in no online game
  // The token the seat of the current game was taken with, when it is not this sign-in's own (a
  // seat taken again after a crash). Empty: the sign-in's token is the seat's.
  std::string seattoken;
  SenderCounter senderCounter;

  Player& Local() const;
  // The token that proves the seat of the current game in its turns, chat and close.
  const std::string& SeatToken() const;

  // The records as the forms carry them. No form carries another seat's tokens or the
  // registration token inside a record; the game token stays only where it is the sender's proof.
  // The match, with the game token of seat `proofSeat` kept (-1: none kept).
  static std::string MatchForForm(const GameState& state, int proofSeat);
  // A player, or a sign-in, with its game token as the proof.
  static std::string PlayerForForm(const Player& player);
  static std::string LoginForForm(const NetDataLogin& login);
  // Stops both polls and every exchange under way; replies still under way are never handled.
  void StopTiks();
  // Empty once the client is gone: a reply that arrives later must not touch it.
  engine::Handle<engine::Component> Guard() const {
    return engine::Handle<engine::Component>(owner_);
  }

 private:
  engine::Component& owner_;
};

// A whole number the server sent as text (a version, an account number); anything else is 0.
inline int NetNumber(const std::string& text) {
  int value = 0;
  const auto* end = text.data() + text.size();
  auto [at, ec] = std::from_chars(text.data(), end, value);
  return (ec == std::errc() && at == end) ? value : 0;
}

}  // namespace nf
