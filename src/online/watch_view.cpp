// SPDX-License-Identifier: GPL-3.0-or-later
#include "online/watch_view.h"

#include "engine/image.h"
#include "engine/resources.h"
#include "engine/time.h"
#include "menus/menu_controller.h"
#include "online/net_controller.h"
#include "platform/log.h"
#include "text/localization.h"
#include "text/localization_text.h"
#include "toolkit/menu_builders.h"
#include "toolkit/popup_message.h"

namespace nf {

namespace {

// Polls without a usable answer, one a second, before the view gives up.
constexpr int kMaxFailures = 15;
// A poll not answered within this time is taken for lost.
constexpr double kPollLostSeconds = 10.0;

// What a new answer may change on the screen: the shots, the seats' figures and the end.
std::string Shown(const GameState& table) {
  std::string text = std::to_string(table.historylist.size()) + "/" +
                     std::to_string(table.gameTurn->playerturnindex) + "/" +
                     std::to_string(table.gameTurn->gameFinishStatus.finishgame);
  for (const auto& seat : table.players->playerslist) {
    text += '/';
    text += std::to_string(seat->datagamescore->score);
    text += ':';
    text += std::to_string(seat->netdatalogin->status);
  }
  return text;
}

void Popup(const std::string& text) {
  if (auto* popup = PopupMessage::Instance()) popup->SetTextFast(text);
}

}  // namespace

bool WatchView::Over(const GameState& table) {
  if (table.gameTurn->gameFinishStatus.finishgame != 0) return true;
  // As on the players' devices, fewer than two players still in the match end it, before
  // anybody posts the turn that records it.
  int connected = 0;
  for (const auto& seat : table.players->playerslist)
    connected += seat->netdatalogin->status == PlayerNetStatus::ingame;
  return table.gameTurn->gameturnindex >= 2 && connected <= 1;
}

std::string WatchView::Caption(const GameState& table) {
  if (Over(table)) {
    const Player* winner = nullptr;
    int connected = 0;
    for (const auto& seat : table.players->playerslist) {
      if (seat->datagamescore->resultat == ScoreResultat::win) winner = seat.get();
      if (seat->netdatalogin->status == PlayerNetStatus::ingame) ++connected;
    }
    if (!winner && connected == 1)
      for (const auto& seat : table.players->playerslist)
        if (seat->netdatalogin->status == PlayerNetStatus::ingame) winner = seat.get();
    if (!winner) return LocalizationText::index23();
    const std::string& name = winner->dataplayer->playername;
    return Localization::localization({"Победил " + name + "!", name + " won!"});
  }
  const std::string shots = std::to_string(table.historylist.size());
  // The ribbon holds about twenty letters a line: the Russian text takes two lines.
  return Localization::localization(
      {"Вы зритель\nвыстрелов: " + shots, "Watching, shots: " + shots});
}

void WatchView::Watch(const std::string& game_id) {
  game_id_ = game_id;
  shown_.clear();
  asking_ = false;
  ended_ = false;
  failures_ = 0;
  next_ = 0;
  if (netController) netController->StopListPolling();
  platform::Log("watching online game ", game_id);
}

void WatchView::Leave(const std::string& why) {
  if (!Watching()) return;
  platform::Log("no longer watching online game ", game_id_);
  game_id_.clear();
  shown_.clear();
  if (bar) bar->SetActive(false);
  for (auto& other : hidden_)
    if (other) other->SetActive(true);
  hidden_.clear();
  if (screen.close) screen.close();
  // The read-only view closed the menus; they come back on the online screen, which signs in
  // again and polls the lobby.
  if (menuController) {
    menuController->ShowMenuToMenuMain();
    menuController->ShowOnlineScreen();
  }
  if (!why.empty()) Popup(why);
}

void WatchView::Update() {
  if (!Watching() || ended_ || !netController) return;
  const double now = engine::Time::time();
  // A poll whose answer never comes (the client dropped every request under way) is given up,
  // so the view goes on polling.
  if (asking_ && now - askedAt_ > kPollLostSeconds) {
    asking_ = false;
    ++failures_;
  }
  if (asking_ || now < next_) return;
  next_ = now + 1.0;
  asking_ = true;
  askedAt_ = now;
  engine::Handle<WatchView> self(*this);
  const std::string id = game_id_;
  netController->watch().Poll(id, [self, id](WatchAnswer answer, std::optional<GameState> table) {
    if (!self || self->game_id_ != id) return;
    self->asking_ = false;
    self->Take(answer, std::move(table));
  });
}

void WatchView::Take(WatchAnswer answer, std::optional<GameState> table) {
  if (!Watching()) return;
  if (answer == WatchAnswer::refused)
    return Leave(Localization::localization(
        {"Этот стол закрыт для зрителей", "This table is closed to spectators"}));
  if (answer == WatchAnswer::gone)
    return Leave(Localization::localization({"Стол закрыт", "The table has closed"}));
  if (answer != WatchAnswer::table || !table) {
    if (++failures_ >= kMaxFailures)
      Leave(Localization::localization({"Нет связи с сервером", "No connection to the server"}));
    return;
  }
  failures_ = 0;
  if (!screen.open || !screen.show || !screen.isOpen) return;
  const std::string shown = Shown(*table);
  if (!screen.isOpen()) {
    if (!screen.open(*table)) {
      ++failures_;
      return;
    }
    if (bar) bar->SetActive(true);
    hidden_.clear();
    if (screen.controls)
      for (const auto& child : screen.controls->children())
        if (child.get() != bar.get() && child->activeSelf()) {
          hidden_.emplace_back(child.get());
          child->SetActive(false);
        }
  } else if (shown != shown_) {
    if (!screen.show(*table)) return;
  }
  shown_ = shown;
  if (screen.caption) screen.caption(Caption(*table));
  const bool over = Over(*table);
  if (status)
    status->SetText(over ? LocalizationText::index23()
                         : Localization::localization({"В прямом эфире", "Live"}));
  if (over && !ended_) {
    ended_ = true;
    Popup(Caption(*table));
  }
}

WatchView& MakeWatchView(engine::Node& parent, WatchScreen screen) {
  auto& view = parent.AddChild("WatchView").AddComponent<WatchView>();
  view.screen = std::move(screen);
  engine::Node& root = view.screen.controls ? view.screen.controls->AddChild("watch")
                                            : view.node().AddChild("watch");
  root.rectTransform().Stretch();
  view.bar = &root;
  view.button_back = &menus::MakeButton(root, "button_back", {"Выйти", "Leave"}, -25, 380,
                                        menus::kButtonHeight, 4);
  auto& brt = view.button_back->node().rectTransform();
  brt.SetAnchors({1, 1}, {1, 1});
  brt.SetPivot({1, 1});
  brt.SetAnchoredPosition({-20, -25});
  // The status reads on a plate of the buttons' look, which takes no taps.
  engine::Node& plate = root.AddChild("status");
  auto& prt = plate.rectTransform();
  prt.SetAnchors({0, 1}, {0, 1});
  prt.SetPivot({0, 1});
  prt.SetSizeDelta({420, menus::kButtonHeight});
  prt.SetAnchoredPosition({20, -25});
  auto& image = plate.AddComponent<engine::Image>();
  image.SetSprite(engine::Resources::LoadSprite("menu/button_soft"));
  image.SetType(engine::Image::Type::Sliced);
  image.SetColor(menus::ButtonColor(0));
  image.SetRaycastTarget(false);
  engine::Node& label = plate.AddChild("Text");
  label.rectTransform().Stretch({30, 10}, {-30, -10});
  engine::Text& status = menus::MakeLabel(label, "", "", 54);
  status.SetColor(engine::Color::White());
  status.node().GetComponent<menus::ThemedText>()->role = menus::ThemedText::Role::OnButton;
  status.SetFontStyle(engine::FontStyle::Bold);
  status.SetRaycastTarget(false);
  view.status = status;
  engine::Handle<WatchView> self(view);
  view.button_back->onClick.AddListener([self] {
    if (self) self->Leave();
  });
  root.SetActive(false);
  return view;
}

}  // namespace nf
