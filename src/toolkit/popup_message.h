// SPDX-License-Identifier: GPL-3.0-or-later
// PopupMessage: short transient messages over every screen that never block input.
//  - stacked messages (SetTextFast): a column near the top; the oldest leaves first and the
//    others move up; from a third message on, older ones are hurried out;
//  - the one-off message (SetOnceFastText): at most one, under the stack; a new one replaces it;
//  - the speech bubble (SetNetMessage): at most one, under a player's icon, above the battle.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/event.h"
#include "engine/node.h"
#include "engine/sprite.h"

namespace nf {

class PopupMessage : public engine::Component {
 public:
  using Template = std::function<engine::Node&(engine::Node& parent)>;

  engine::Handle<engine::Node> Panel;  // the popup layer; its own object when unset
  engine::Handle<engine::Node> content;
  engine::Handle<engine::Node> NetMessageLayer;
  Template prefTextPopup;    // a stacked or one-off message: MakePrefTextPopup by default
  Template prefTextMessage;  // a bubble: MakePrefTextMessage by default
  std::vector<engine::Handle<engine::Node>> messagelist;  // oldest first; position = row
  engine::Handle<engine::Node> Once;
  engine::Handle<engine::Node> OnceMessage;
  engine::Vec2 tsize;  // the size of a stacked message
  float offsetup = 10;
  int maxmessage = 2;
  // The picture of stacked and one-off messages under the current theme; the template's own
  // picture while none is set.
  engine::SpriteRef fastmessageimage;

  static PopupMessage* Instance() { return instance_.get(); }
  static PopupMessage* Build() { return Instance(); }

  void SetTextFast(const std::string& text, int selectcolor = 0);
  void SetOnceFastText(const std::string& text, int selectcolor = 0);
  void SetNetMessage(const std::string& text, engine::Node& transformplayer, int selectcolor = 0);
  void CloseOnceMessage();
  void FastClear();
  // Every stacked message leaves at once, the newest too (the turn they spoke of is over).
  void ClearStack();

  // The background colour of a message by its colour number (0 and 1 and unknown ones: white).
  static engine::Color TransColor(int selectcolor);
  // The anchored position of row i of the stack for messages of height h.
  engine::Vec2 RowPosition(int row, float h) const;

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  void onPopupDestroy(engine::Node& popup);
  engine::Node& MakeMessage(const std::string& text, int selectcolor);
  static inline engine::Handle<PopupMessage> instance_;
  engine::Subscription destroyed_;
};

// The shipped templates.
engine::Node& MakePrefTextPopup(engine::Node& parent);
engine::Node& MakePrefTextMessage(engine::Node& parent);
// The popup layer: "PopupMessage" stretched over `parent`, with its stack content and the bubble
// layer, drawn above everything added to `parent` before it.
PopupMessage& MakePopupMessage(engine::Node& parent);

}  // namespace nf
