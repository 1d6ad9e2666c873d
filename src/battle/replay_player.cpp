// SPDX-License-Identifier: GPL-3.0-or-later
#include "battle/replay_player.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "battle/read_only_battle.h"
#include "engine/app.h"
#include "engine/key_focus.h"
#include "engine/node.h"
#include "engine/time.h"
#include "rules/match_replay.h"
#include "text/localization_text.h"
#include "toolkit/menu_builders.h"
#include "toolkit/screen_parts.h"

namespace nf {

namespace {

// The cast to int would turn 0.5 into 0, so the one speed below 1 has a fixed text. The others are
// whole numbers: 4.0 gives "4x".
std::string SpeedText(float speed) {
  return speed < 1 ? std::string("0.5x") : std::to_string(static_cast<int>(speed)) + "x";
}

engine::Text* LabelOf(engine::Button* button) {
  if (!button) return nullptr;
  engine::Node* label = button->node().Find("Text");
  return label ? label->GetComponent<engine::Text>() : nullptr;
}

// The control the keyboard's focus frames now, or none.
engine::Node* FramedControl() {
  auto* app = engine::App::Current();
  if (!app) return nullptr;
  engine::Node* node = app->scene().FindActiveBySuffix("KeyFocus");
  auto* focus = node ? node->GetComponent<engine::KeyFocus>() : nullptr;
  engine::Node* framed = focus ? focus->focused() : nullptr;
  // A framed control that is hidden counts as none, so the keys then drive the replay.
  return framed && framed->activeInHierarchy() ? framed : nullptr;
}

}  // namespace

// Constructor and destructor are defined here because the header only declares MatchReplay, and
// destroying the unique_ptr to it needs the full type.
ReplayPlayer::ReplayPlayer() = default;
ReplayPlayer::~ReplayPlayer() = default;

int ReplayPlayer::Shots() const {
  return replay_ ? replay_->Shots() : 0;
}

const GameState* ReplayPlayer::Shown() const {
  return view ? view->Shown() : nullptr;
}

bool ReplayPlayer::Open(const GameState& final, std::function<void()> onLeave) {
  if (!view) return false;
  // Kept in a local until the view has accepted the first state, so a refusal does not make
  // Running() true.
  auto replay = std::make_unique<MatchReplay>(final);
  // The controls and their height must be in place before view->Open, which lays the seas out
  // round the bar.
  MakeControls();
  // The view's bar takes the progress row over the row of buttons; the seas take the rest.
  if (view->controls) view->controls->rectTransform().SetSizeDelta({0, kControlsHeight});
  if (panel) panel->SetActive(true);
  if (!view->Open(replay->StateAt(0))) {
    if (panel) panel->SetActive(false);
    return false;
  }
  replay_ = std::move(replay);
  onLeave_ = std::move(onLeave);
  shot_ = 0;
  speed_ = 1;
  wait_ = 0;
  // A match without shots opens paused, as there is nothing to play.
  playing_ = replay_->Shots() > 0;
  if (auto* app = engine::App::Current()) {
    // The handler holds a Handle and tests it before use, so a key press after this component is
    // gone is ignored. Leave drops the subscription itself.
    engine::Handle<ReplayPlayer> self(this);
    keys_ = app->events().AddKeyHandler(
        [self](const engine::KeyEventData& key) { return self && self->KeyDown(key.key); });
  }
  Refresh();
  return true;
}

void ReplayPlayer::Leave() {
  // With replay_ gone after the first call, a second Leave stops here and onLeave_ runs once per
  // opening.
  if (!replay_) return;
  keys_.Reset();
  playing_ = false;
  replay_.reset();
  if (panel) panel->SetActive(false);
  if (view) view->Close();
  // Called last, when the hub has its own match back. The function is moved out first, so it may
  // itself call Open and store a new onLeave_ without replacing the one being run.
  if (auto back = std::move(onLeave_)) back();
}

void ReplayPlayer::PlayPause() {
  if (!replay_) return;
  // Play at the end starts again from the beginning.
  if (!playing_ && shot_ >= Shots()) ShowShot(0, false);
  // With no shots this stays false. Clearing wait_ gives the next shot its full interval after a
  // pause.
  playing_ = !playing_ && Shots() > 0;
  wait_ = 0;
  Refresh();
}

void ReplayPlayer::Step(int shots) {
  if (!replay_ || shots == 0) return;
  // Stepping by hand pauses playback, while SeekTo leaves it running, so a bar dragged during play
  // goes on from the new shot.
  playing_ = false;
  ShowShot(shot_ + shots, shots == 1);
  Refresh();
}

void ReplayPlayer::SeekTo(int shot) {
  if (!replay_) return;
  ShowShot(shot, false);
  Refresh();
}

void ReplayPlayer::ChangeSpeed(int step) {
  const int next =
      std::clamp(static_cast<int>(speed_) + step, 0, static_cast<int>(kSpeeds.size()) - 1);
  // The sum is clamped as an int, since 0 - 1 would wrap round in the unsigned index. At index 4 a
  // further +1 stays at 8x.
  speed_ = static_cast<std::size_t>(next);
  Refresh();
}

void ReplayPlayer::ShowShot(int shot, bool animate) {
  shot = std::clamp(shot, 0, Shots());
  // Asking for the shot already on view, such as a step past either end, does not redraw the
  // screen.
  if (shot == shot_ && Shown()) return;
  // A step forward of one shot plays it; any other move draws the screen afresh.
  const bool play = animate && shot == shot_ + 1;
  // shot_ changes only after `play` has been worked out from its old value: from 5, an animated
  // move to 6 plays, one to 7 or 4 does not.
  shot_ = shot;
  if (view) view->Show(replay_->StateAt(shot), play);
}

void ReplayPlayer::Update() {
  if (!replay_ || !playing_) return;
  // Time is scaled by the speed, so the 1.2 second interval lasts 2.4 seconds at 0.5x and 0.3 at
  // 4x.
  wait_ += engine::Time::deltaTime() * Speed();
  if (wait_ < kShotSeconds) return;
  // Reset to zero without carrying the excess over, so even a very long frame moves on by one shot
  // and no shot is skipped.
  wait_ = 0;
  ShowShot(shot_ + 1, true);
  if (shot_ >= Shots()) playing_ = false;
  Refresh();
}

bool ReplayPlayer::KeyDown(const std::string& key) {
  if (!replay_) return false;
  // With a control framed the keys work as on every other screen: Space presses that control
  // and the arrows move the frame. Only on the progress bar do Left and Right still step one
  // shot, which is what moving that bar by a notch means here.
  if (engine::Node* framed = FramedControl()) {
    const bool onProgress = progress && framed == &progress->node();
    // False leaves the key unused by the replay, as for the unknown keys at the end. J, K and L
    // get past this test whatever is framed.
    if (key == "Space" || ((key == "Left" || key == "Right") && !onProgress)) return false;
  }
  if (key == "Space" || key == "K") {
    PlayPause();
  } else if (key == "Left" || key == "J") {
    Step(-1);
  } else if (key == "Right" || key == "L") {
    Step(1);
  } else if (key == "=" || key == "+" || key == "Keypad +") {
    ChangeSpeed(1);
  } else if (key == "-" || key == "Keypad -") {
    ChangeSpeed(-1);
  } else if (key == "Home") {
    SeekTo(0);
  } else if (key == "End") {
    SeekTo(Shots());
  } else {
    return false;
  }
  return true;
}

void ReplayPlayer::Refresh() {
  const int shots = Shots();
  if (progress) {
    // The upper end is at least 1, so a match without shots does not give the slider an empty
    // range.
    progress->SetRange(0, static_cast<float>(std::max(1, shots)));
    // Set without notifying, because the slider's listener calls SeekTo, which would come back
    // into Refresh.
    progress->SetValueWithoutNotify(static_cast<float>(shot_));
  }
  if (progressvalue) progressvalue->SetText(std::to_string(shot_) + " / " + std::to_string(shots));
  if (auto* label = LabelOf(button_play.get())) label->SetText(playing_ ? "II" : "\u25B6");
  if (auto* label = LabelOf(button_speed.get())) label->SetText(SpeedText(Speed()));
  if (button_stepback) button_stepback->SetInteractable(shot_ > 0);
  if (button_stepforward) button_stepforward->SetInteractable(shot_ < shots);
  if (!view) return;
  // The count of shots is on the progress bar; the status line keeps to one line.
  const std::string where = shot_ == 0 ? LocalizationText::replay_start()
                            : shot_ >= shots
                                ? LocalizationText::replay_end()
                                : LocalizationText::replay_shot() + " " + std::to_string(shot_);
  view->SetCaption(LocalizationText::replay_title() + ": " + where);
}

void ReplayPlayer::MakeControls() {
  // The controls are built once and kept for later replays; `progress` is the mark that they
  // exist.
  if (progress || !view || !view->controls) return;
  engine::Node& bar = view->controls->AddChild("replay");
  bar.rectTransform().Stretch();
  panel = bar;
  engine::Slider& slider = menus::MakeSliderRow(bar, "progress", {"Выстрел", "Shot"}, 0);
  slider.SetWholeNumbers(true);
  engine::Handle<ReplayPlayer> self(this);
  // The slider reports a float, so it is rounded to the nearest shot rather than cut down.
  slider.onValueChanged.AddListener([self](float v) {
    if (self) self->SeekTo(static_cast<int>(std::lround(v)));
  });
  progress = slider;
  if (engine::Node* value = slider.node().parent()->Find("value"))
    progressvalue = value->GetComponent<engine::Text>();

  engine::Node& buttons = bar.AddChild("buttons");
  auto& rt = buttons.rectTransform();
  rt.SetAnchors({0.5f, 0}, {0.5f, 0});
  rt.SetPivot({0.5f, 0});
  rt.SetSizeDelta({menus::kColumnWidth, 130});
  rt.SetAnchoredPosition({0, 0});
  const struct {
    const char* name;
    TextPair text;
    float width;
    std::function<void()> press;
  } row[] = {
      {"button_back",
       {"Назад", "Back"},
       210,
       [self] {
         if (self) self->Leave();
       }},
      {"button_stepback",
       {"\u25C0", "\u25C0"},
       150,
       [self] {
         if (self) self->Step(-1);
       }},
      {"button_play",
       {"\u25B6", "\u25B6"},
       200,
       [self] {
         if (self) self->PlayPause();
       }},
      {"button_stepforward",
       {"\u25B6\u25B6", "\u25B6\u25B6"},
       150,
       [self] {
         if (self) self->Step(1);
       }},
      {"button_speed",
       {"1x", "1x"},
       150,
       [self] {
         if (self) self->ChangeSpeed(1);
       }},
  };
  const float gap = 22;
  // Starts at minus one gap because five buttons have four gaps between them: 860 units of buttons
  // plus 88 make 948. The row therefore begins at x = -474, and the first button, 210 wide, is
  // centred at -369.
  float total = -gap;
  for (const auto& b : row) total += b.width + gap;
  float x = -total / 2;
  std::vector<engine::Button*> made;
  for (const auto& b : row) {
    engine::Button& button =
        menus::MakeButton(buttons, b.name, b.text, 0, b.width, 130, made.empty() ? 0 : 1);
    button.node().rectTransform().SetAnchoredPosition({x + b.width / 2, 0});
    // One word or sign a button: it shrinks to fit rather than break.
    if (auto* label = LabelOf(&button)) label->SetWrap(false);
    auto press = b.press;
    button.onClick.AddListener([press] { press(); });
    made.push_back(&button);
    x += b.width + gap;
  }
  // These indices follow the order of `row`; adding or moving an entry there means changing them
  // too.
  button_back = made[0];
  button_stepback = made[1];
  button_play = made[2];
  button_stepforward = made[3];
  button_speed = made[4];
  // The speed button counts up and comes round from 8x to 0.5x.
  button_speed->onClick.RemoveAllListeners();
  button_speed->onClick.AddListener([self] {
    if (!self) return;
    // At index 4, 4 + 1 equals the size of kSpeeds, so the index returns to 0. The + key goes
    // through ChangeSpeed and stops at 8x instead.
    if (self->speed_ + 1 >= kSpeeds.size()) {
      self->speed_ = 0;
      self->Refresh();
    } else {
      self->ChangeSpeed(1);
    }
  });
}

ReplayPlayer& MakeReplayPlayer(engine::Node& parent) {
  // `view` is not set here; Open returns false until the caller has set it.
  return parent.AddChild("ReplayPlayer").AddComponent<ReplayPlayer>();
}

}  // namespace nf
