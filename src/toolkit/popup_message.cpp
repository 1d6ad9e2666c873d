// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/popup_message.h"

#include <algorithm>

#include "core/core_controller.h"
#include "core/enums.h"
#include "engine/canvas.h"
#include "engine/image.h"
#include "engine/resources.h"
#include "engine/text.h"
#include "toolkit/anime_fader_gui.h"
#include "toolkit/anime_move_gui.h"
#include "toolkit/anime_scale_gui.h"
#include "toolkit/audio_controller.h"
#include "toolkit/message_to_view.h"
#include "toolkit/on_destroy_popup.h"
#include "toolkit/prefsettext.h"

namespace nf {

namespace {
// Creates short messages and retires them through their own destruction. Stacked ones sit in
// messagelist, where the index is the row; Once and OnceMessage hold the single ones. A fader
// destroys its message after fading out, OnDestroyPopup then raises PopupDestroy, and
// onPopupDestroy, subscribed in Awake, drops the entry, moves the rest up and starts the new top
// leaving. A replacement template for stacked messages therefore needs OnDestroyPopup, or the
// stack does not advance.
constexpr engine::Vec2 kPopupSize{960, 120};
const engine::Color kInk = engine::Color::Bytes(20, 42, 70);

// Each link is checked, so with no core, game state or settings the answer is false and a bubble
// fades out by itself.
bool IsCurrentTutorial() {
  auto* core = CoreController::Instant();
  return core && core->gameState && core->gameState->gameSettings &&
         core->gameState->gameSettings->indexgametype == GameType::Tutorial;
}
}  // namespace

engine::Color PopupMessage::TransColor(int selectcolor) {
  switch (selectcolor) {
    case 2:
      return {0.851f, 0.9976535f, 1.0f, 1};
    case 3:
      return {1.0f, 0.92156863f, 0.015686275f, 1};
    case 4:
      return {1.0f, 0.0f, 0.0f, 1};
    case 5:
      return {0.0f, 1.0f, 0.0f, 1};
    default:
      return {1, 1, 1, 1};
  }
}

engine::Vec2 PopupMessage::RowPosition(int row, float h) const {
  // Rows go down from the top with a gap of 5: for h = 120 and offsetup = 10, rows 0, 1 and 2 lie
  // at y = -10, -135 and -260.
  return {0, -row * (h + 5) - offsetup};
}

void PopupMessage::Awake() {
  instance_ = this;
  // Only unset fields are filled in, so a Panel or template assigned earlier is kept.
  if (!Panel) Panel = &node();
  Panel->rectTransform().Stretch();
  if (!prefTextPopup) prefTextPopup = MakePrefTextPopup;
  if (!prefTextMessage) prefTextMessage = MakePrefTextMessage;
  tsize = kPopupSize;
  destroyed_ = OnDestroyPopup::PopupDestroy.Add([this](engine::Node& n) { onPopupDestroy(n); });
}

void PopupMessage::OnDestroy() {
  // The handler captures this, so the subscription ends with the component.
  destroyed_.Reset();
  // A newer layer may have taken over instance_ in its Awake; only the current holder clears it.
  if (instance_.get() == this) instance_.reset();
}

engine::Node& PopupMessage::MakeMessage(const std::string& text, int selectcolor) {
  engine::Node& n = prefTextPopup(content ? *content : node());
  if (auto* box = n.GetComponent<prefsettext>()) {
    box->SetText(text);
    box->setBGColor(TransColor(selectcolor));
    // Without a theme picture the sprite chosen by the template stays.
    if (fastmessageimage && box->bgimage) box->bgimage->SetSprite(fastmessageimage);
  }
  return n;
}

// A message still on screen starts leaving now, fading out over the given time; one already
// leaving is left to finish as it is.
static void SendAway(engine::Node* m, float fadeSeconds) {
  auto* box = m ? m->GetComponent<prefsettext>() : nullptr;
  if (!box || box->isdestroy) return;
  if (auto* fader = m->GetComponent<AnimeFaderGUI>()) {
    // Both times are set before FadeOut so that this fade uses them; in the default template they
    // replace a wait of 1.5 and a fade of 0.5.
    fader->waitdelayfadeout = 0;
    fader->durationFadeOut = fadeSeconds;
    fader->FadeOut();
  }
  // From here on onPopupDestroy also passes over this message when it becomes the top.
  box->isdestroy = true;
}

void PopupMessage::ClearStack() {
  // The entries stay in messagelist until their nodes are destroyed; onPopupDestroy removes them
  // one by one.
  for (const auto& handle : messagelist) SendAway(handle.get(), 0.2f);
}

void PopupMessage::FastClear() {
  // Signed, so that n - 2 goes below zero for a short list and the loop does not run. With three
  // messages, 0 and 1 fade over 0.2 and 0.3 and message 2 stays.
  const int n = static_cast<int>(messagelist.size());
  if (n < maxmessage) return;
  // Every older message leaves at once, one shortly after the other; the newest stays.
  for (int i = 0; i <= n - 2; ++i) SendAway(messagelist[i].get(), i * 0.1f + 0.2f);
}

void PopupMessage::SetTextFast(const std::string& text, int selectcolor) {
  // Runs before the new message joins the list, so the newest old message is the one spared.
  FastClear();
  engine::Node& n = MakeMessage(text, selectcolor);
  messagelist.emplace_back(&n);
  // Messages still fading out keep their rows and are counted, so the new one starts below them
  // and moves up as they go.
  const int row = static_cast<int>(messagelist.size()) - 1;
  n.rectTransform().SetAnchoredPosition(RowPosition(row, n.rectTransform().size().y));
  if (auto* fader = n.GetComponent<AnimeFaderGUI>()) {
    // Alone, it shows and leaves by itself; behind others it waits for its turn at the top.
    if (messagelist.size() == 1)
      fader->FadeInOut();
    else
      fader->FadeIn();
  }
}

void PopupMessage::SetOnceFastText(const std::string& text, int selectcolor) {
  if (Once) {
    // Hidden first, so the old message is out of sight whenever its destruction takes effect.
    Once->SetActive(false);
    engine::Destroy(Once);
  }
  engine::Node& n = MakeMessage(text, selectcolor);
  Once = &n;
  const float h = n.rectTransform().size().y;
  const float rows = static_cast<float>(messagelist.size());
  // The first free row under the stack: two stacked messages and h = 120 give y = -260. It is not
  // entered in messagelist, so it takes no part in later moves.
  n.rectTransform().SetAnchoredPosition({0, -(h + 5) * rows - offsetup});
  if (auto* fader = n.GetComponent<AnimeFaderGUI>()) fader->FadeInOut();
}

void PopupMessage::SetNetMessage(const std::string& text, engine::Node& transformplayer,
                                 int selectcolor) {
  const float h = transformplayer.rectTransform().size().y;
  CloseOnceMessage();
  engine::Node& n = prefTextMessage(transformplayer);
  OnceMessage = &n;
  // Half the icon's height down from the anchor: an icon 200 high gives y = -100. This must come
  // before SetParent, because the offset is meant relative to the icon, not to the layer.
  n.rectTransform().SetAnchoredPosition({0, -h / 2});
  if (NetMessageLayer) {
    n.SetParent(NetMessageLayer.get(), true);
    n.SetAsLastSibling();
  }
  // The nf:: is required: inside this class the plain name means the template member, not the
  // component type.
  if (auto* bubble = n.GetComponent<nf::prefTextMessage>()) {
    bubble->SetText(text);
    bubble->setBGColor(TransColor(selectcolor));
  }
  if (auto* scale = n.GetComponent<AnimeScaleGUI>()) scale->RunAnime();
  if (auto* audio = AudioController::Instance()) audio->PlayMessage();
  // A tutorial's bubble stays until it is replaced or closed.
  if (!IsCurrentTutorial())
    if (auto* fader = n.GetComponent<AnimeFaderGUI>()) fader->FadeInOut();
}

void PopupMessage::CloseOnceMessage() {
  if (!OnceMessage) return;
  OnceMessage->SetActive(false);
  engine::Destroy(OnceMessage);
  // The empty handle makes a repeated call return at once.
  OnceMessage.reset();
}

void PopupMessage::onPopupDestroy(engine::Node& popup) {
  // Only a stacked message re-places the stack. The one-off message and the bubble (also one
  // replaced by its successor, which the Once fields no longer name) never move it.
  auto it = std::find_if(messagelist.begin(), messagelist.end(),
                         [&](const engine::Handle<engine::Node>& h) { return h.get() == &popup; });
  if (it == messagelist.end()) return;
  messagelist.erase(it);
  // The loop below dereferences every handle unchecked, so those whose nodes are already gone must
  // go first.
  std::erase_if(messagelist, [](const engine::Handle<engine::Node>& h) { return !h; });
  // Each message slides to the row of its new index: when row 0 leaves, the one at y = -135 moves
  // to -10.
  for (std::size_t i = 0; i < messagelist.size(); ++i)
    if (auto* mover = messagelist[i]->GetComponent<AnimeMoveGUI>())
      mover->RunAnimeTo(engine::Vec3(RowPosition(static_cast<int>(i), tsize.y)));
  if (messagelist.empty()) return;
  engine::Node& top = *messagelist.front();
  auto* box = top.GetComponent<prefsettext>();
  // A top already sent away keeps its own fade; the next message gets its turn when that one is
  // destroyed.
  if (box && !box->isdestroy)
    if (auto* fader = top.GetComponent<AnimeFaderGUI>()) fader->FadeOut();
}

// ---- templates ----

engine::Node& MakePrefTextPopup(engine::Node& parent) {
  engine::Node& n = parent.AddChild("prefTextPopup");
  // Stays inactive until every component has its fields, and is switched on as the last step.
  n.SetActive(false);
  auto& rt = n.rectTransform();
  rt.SetAnchors({0.5f, 1}, {0.5f, 1});
  // RowPosition relies on this top-centre pivot and anchor: y = -10 puts the upper edge 10 below
  // the parent's top.
  rt.SetPivot({0.5f, 1});
  rt.SetSizeDelta(kPopupSize);
  // A popup never takes a tap: input passes to the screen below.
  n.AddComponent<engine::CanvasGroup>().SetBlocksRaycasts(false);

  engine::Node& bg = n.AddChild("bgimage");
  bg.rectTransform().Stretch();
  auto& image = bg.AddComponent<engine::Image>();
  image.SetSprite(engine::Resources::LoadSprite("menu/popup_stacked"));
  image.SetType(engine::Image::Type::Sliced);
  image.SetRaycastTarget(false);

  engine::Node& label = n.AddChild("text");
  label.rectTransform().Stretch({70, 12}, {-40, -12});
  auto& text = label.AddComponent<engine::Text>();
  text.SetFontSize(40);
  text.SetBestFit(true, 22, 40);
  text.SetAlignment(engine::TextAnchor::MiddleCenter);
  text.SetColor(kInk);
  text.SetRaycastTarget(false);

  auto& box = n.AddComponent<prefsettext>();
  box.text = &text;
  box.bgimage = &image;
  auto& fader = n.AddComponent<AnimeFaderGUI>();
  fader.durationFadeIn = 0.3f;
  fader.waitdelayfadein = 0;
  fader.waitdelayfadeout = 1.5f;
  fader.durationFadeOut = 0.5f;
  // This destruction is what moves the stack on; a message that only faded would keep its row.
  fader.DestroyAfterOut = true;
  auto& mover = n.AddComponent<AnimeMoveGUI>();
  mover.continuemove = true;
  mover.Timer = 0.25f;
  n.AddComponent<OnDestroyPopup>();
  // Invisible before activation, so the message does not flash up ahead of its fade-in.
  n.GetComponent<engine::CanvasGroup>()->SetAlpha(0);
  n.SetActive(true);
  return n;
}

engine::Node& MakePrefTextMessage(engine::Node& parent) {
  engine::Node& n = parent.AddChild("prefTextMessage");
  n.SetActive(false);
  // A node without size: its origin is the point under the icon from which stem and background
  // hang.
  n.rectTransform().SetSizeDelta({0, 0});
  n.AddComponent<engine::CanvasGroup>().SetBlocksRaycasts(false);

  // The pointer: a short stem from the icon's lower edge down to the bubble.
  engine::Node& stem = n.AddChild("point");
  stem.rectTransform().SetPivot({0.5f, 1});
  stem.rectTransform().SetSizeDelta({14, 26});
  auto& point = stem.AddComponent<engine::Image>();
  point.SetRaycastTarget(false);

  engine::Node& bg = n.AddChild("bgimage");
  auto& brt = bg.rectTransform();
  brt.SetPivot({0.5f, 1});
  // The stem reaches down to -26 and the background starts at -20, so they overlap by 6 and show
  // no gap.
  brt.SetAnchoredPosition({0, -20});
  brt.SetSizeDelta({440, 120});
  auto& image = bg.AddComponent<engine::Image>();
  image.SetSprite(engine::Resources::LoadSprite("menu/chip_soft"));
  image.SetType(engine::Image::Type::Sliced);
  image.SetRaycastTarget(false);

  // A child of the background, so the text goes along when MessageToView shifts it.
  engine::Node& label = bg.AddChild("text");
  label.rectTransform().Stretch({28, 14}, {-28, -14});
  auto& text = label.AddComponent<engine::Text>();
  text.SetFontSize(36);
  text.SetBestFit(true, 20, 36);
  text.SetAlignment(engine::TextAnchor::MiddleCenter);
  text.SetColor(kInk);
  text.SetRaycastTarget(false);

  auto& bubble = n.AddComponent<prefTextMessage>();
  bubble.text = &text;
  bubble.bgimage = &image;
  bubble.point = &point;
  auto& fader = n.AddComponent<AnimeFaderGUI>();
  fader.durationFadeIn = 0.2f;
  fader.waitdelayfadeout = 2.5f;
  fader.durationFadeOut = 0.5f;
  fader.DestroyAfterOut = true;
  auto& scale = n.AddComponent<AnimeScaleGUI>();
  scale.From = {0.2f, 0.2f, 1};
  scale.To = {1, 1, 1};
  scale.ScaleTimer = 0.2f;
  n.AddComponent<MessageToView>().bgimage = &bg;
  n.AddComponent<OnDestroyPopup>();
  n.SetActive(true);
  return n;
}

PopupMessage& MakePopupMessage(engine::Node& parent) {
  engine::Node& n = parent.AddChild("PopupMessage");
  n.rectTransform().Stretch();
  engine::Node& layer = n.AddChild("NetMessageLayer");
  layer.rectTransform().Stretch();
  engine::Node& content = n.AddChild("content");
  // The content's top lies 150 lower, so row 0 with offsetup = 10 starts 160 below the parent's
  // top.
  content.rectTransform().Stretch({0, 0}, {0, -150});
  auto& popup = n.AddComponent<PopupMessage>();
  // Set after AddComponent, which is fine because Awake reads neither handle.
  popup.content = &content;
  popup.NetMessageLayer = &layer;
  return popup;
}

}  // namespace nf
