// SPDX-License-Identifier: GPL-3.0-or-later
#include "battle/player_icon_gui.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "battle/battle_pictures.h"
#include "battle/gui_controller.h"
#include "engine/app.h"
#include "toolkit/animate_icon.h"
#include "toolkit/anime_fader_gui.h"

namespace nf {

// Runs a player's avatar: its tap action and touch area, the picture with its fade and blinking,
// and the marks around it. The root node carries the button and a clear hit image, while all that
// is drawn hangs under a centred child of fixed size, so the touch area can grow without changing
// the picture. The builder sets the handles and leaves the marks hidden; SetElements then shows
// them from the player's record, and the hide methods clear them.
void PlayerIconGUI::SetAction(std::function<void()> call) {
  auto* button = GetComponent<engine::Button>();
  if (!button) return;
  // Clearing first makes a new action replace the old one; an empty call leaves the button without
  // an action.
  button->onClick.RemoveAllListeners();
  if (call) button->onClick.AddListener(std::move(call));
}

void PlayerIconGUI::FitTouchArea() {
  auto* app = engine::App::Current();
  if (!app) return;
  const float canvas = app->canvasComponent().scaleFactor();
  auto& rt = rectTransform();
  const engine::Vec2 size = rt.size();
  const engine::Rect shown = rt.ScreenRect();
  // The scale factors below divide by canvas and size, and the wanted size divides by those
  // factors, so a zero in any of these values has to stop here.
  if (canvas <= 0 || size.x <= 0 || size.y <= 0 || shown.height <= 0 || shown.width <= 0) return;
  // Reference units per unit of the icon along each axis (the seas shrink with many seats).
  const float sx = shown.width / canvas / size.x, sy = shown.height / canvas / size.y;
  // The wanted size is absolute, so repeated calls settle and the area can shrink again, but not
  // below the picture. For example, 92 units shown as 46 pixels on a canvas scale of 1 give sx =
  // 0.5; a minimum of 80 would then need 160 units, a growth of 68.
  const engine::Vec2 want{std::max(picturesize, std::ceil(kMinTouchTarget / sx)),
                          std::max(picturesize, std::ceil(kMinTouchTarget / sy))};
  const engine::Vec2 grow{want.x - size.x, want.y - size.y};
  if (std::abs(grow.x) < 0.5f && std::abs(grow.y) < 0.5f) return;
  // With fixed anchors a change in sizeDelta changes the size by the same amount. With pivot x 0
  // and a growth of 68, the position moves by -34, so each side gains 34.
  rt.SetSizeDelta({rt.sizeDelta().x + grow.x, rt.sizeDelta().y + grow.y});
  // Whatever the pivot, the centre (and so the picture) stays where it was.
  rt.SetAnchoredPosition({rt.anchoredPosition().x + (rt.pivot().x - 0.5f) * grow.x,
                          rt.anchoredPosition().y + (rt.pivot().y - 0.5f) * grow.y});
}

void PlayerIconGUI::FadeInImage() {
  if (!UserImage) return;
  if (auto* fader = UserImage->node().GetComponent<AnimeFaderGUI>()) fader->FadeIn();
}

void PlayerIconGUI::SetIconSprite(engine::SpriteRef sprite) {
  if (!UserImage) return;
  // No sprite means the default picture, set at once without a fade.
  if (!sprite) {
    UserImage->SetSprite(GuiController::IconTextureDefault());
    return;
  }
  FadeInImage();
  UserImage->SetSprite(std::move(sprite));
}

void PlayerIconGUI::SetIconTexture(std::shared_ptr<engine::Picture> texture, bool smooth) {
  if (!UserImage) return;
  if (!texture) {
    UserImage->SetSprite(GuiController::IconTextureDefault());
    return;
  }
  // The parameter is empty after the move, so the sprite is made from the member. Both members
  // hold the picture until the next texture or OnDestroy.
  texture2D = std::move(texture);
  timesprite = engine::Sprite::Whole(texture2D, {0, 0});
  if (smooth) FadeInImage();
  UserImage->SetSprite(timesprite);
}

void PlayerIconGUI::AnimateIcon(bool act) {
  auto* anim = GetComponent<nf::AnimateIcon>();
  if (!anim) return;
  if (act) {
    // The frames are fetched at the first blink and kept for later ones.
    if (anim->animlastic.empty()) anim->animlastic = nf::AnimateIcon::LasticFrames();
    anim->spriteIcon = UserImage;
    anim->StartBlinking();
  } else {
    anim->StopBlinking();
  }
}

void PlayerIconGUI::HideElements() {
  // The turn mark is not among those hidden here or in HideTurnElements.
  for (auto* mark : {ver.get(), turnir.get(), indicator.get()})
    if (mark) mark->SetActive(false);
  HideTurnElements();
}

void PlayerIconGUI::HideTurnElements() {
  if (victory) victory->SetActive(false);
  if (pass) pass->SetActive(false);
}

void PlayerIconGUI::SetElements(const Player& player) {
  if (ver) ver->SetActive(player.netparameters->verify > 0);
  if (turnir) turnir->SetActive(player.netparameters->turnir > 0);
  const auto& score = *player.datagamescore;
  if (pass) pass->SetActive(score.pass > 0);
  if (passcount) passcount->SetText(std::to_string(score.pass));
  if (victory) victory->SetActive(score.resultat == ScoreResultat::win);
  // This branch only turns the indicator on; a later call with another state leaves it showing
  // until HideElements runs.
  if (score.resultat == ScoreResultat::outgame ||
      player.netdatalogin->status == PlayerNetStatus::leftgame) {
    if (indicator) {
      indicator->SetActive(true);
      if (auto* image = indicator->GetComponent<engine::Image>()) image->SetColor({1, 0, 0, 1});
    }
  }
}

void PlayerIconGUI::UncheckRayCast() {
  if (UserImage) UserImage->SetRaycastTarget(false);
  // Once the button is gone, SetAction finds none and does nothing.
  if (auto* button = GetComponent<engine::Button>()) engine::Destroy(button);
}

engine::SpriteRef PlayerIconGUI::ShownSprite() const {
  return UserImage ? UserImage->sprite() : nullptr;
}

void PlayerIconGUI::OnDestroy() {
  // The sprite was made from the texture, so it is let go first.
  timesprite.reset();
  texture2D.reset();
}

namespace {

engine::Node& AddMark(engine::Node& parent, const std::string& name, const std::string& picture,
                      engine::Vec2 anchor, float size) {
  engine::Node& n = parent.AddChild(name);
  n.rectTransform().SetAnchors(anchor, anchor);
  n.rectTransform().SetSizeDelta({size, size});
  auto& image = n.AddComponent<engine::Image>();
  image.SetSprite(BattlePictures::Piece(picture));
  image.SetRaycastTarget(false);
  // Marks start hidden and wait for the player's state to show them.
  n.SetActive(false);
  return n;
}

}  // namespace

PlayerIconGUI& MakePlayerIconGUI(engine::Node& parent, float size) {
  engine::Node& node = parent.AddChild("PlayerIcon");
  node.rectTransform().SetSizeDelta({size, size});
  auto& hit = node.AddComponent<engine::Image>();
  hit.SetColor(engine::Color::Clear());  // the button's touch area
  auto& button = node.AddComponent<engine::Button>();
  button.SetTargetGraphic(&hit);
  auto& icon = node.AddComponent<PlayerIconGUI>();
  auto& anim = node.AddComponent<nf::AnimateIcon>();
  icon.picturesize = size;

  engine::Node& pic = node.AddChild("picture");
  // Anchored to the centre with its own size, so FitTouchArea can enlarge the root without
  // stretching the picture.
  pic.rectTransform().SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
  pic.rectTransform().SetSizeDelta({size, size});
  icon.picture = pic;

  engine::Node& ringnode = pic.AddChild("ring");
  // The ring reaches 6 units beyond the picture on each side and the avatar stays 6 inside it: for
  // size 92 they are 104 and 80 across.
  ringnode.rectTransform().Stretch({-6, -6}, {6, 6});
  auto& ring = ringnode.AddComponent<engine::Image>();
  ring.SetSprite(BattlePictures::Piece("battle/avatar_ring"));
  ring.SetRaycastTarget(false);
  icon.ring = ring;

  engine::Node& user = pic.AddChild("UserImage");
  user.rectTransform().Stretch({6, 6}, {-6, -6});
  auto& image = user.AddComponent<engine::Image>();
  image.SetSprite(GuiController::IconTextureDefault());
  image.SetPreserveAspect(true);
  auto& fader = user.AddComponent<AnimeFaderGUI>();
  fader.durationFadeIn = 0.4f;
  icon.UserImage = image;
  anim.spriteIcon = image;

  // Marks scale with the avatar: at size 92 a mark is 38.64, the pass count's font is cut to 23
  // and the victory mark is about 46.4.
  const float mark = size * 0.42f;
  icon.turn = AddMark(pic, "turn", "battle/mark_turn", {0, 1}, mark);
  engine::Node& passnode = AddMark(pic, "pass", "battle/mark_pass", {1, 1}, mark);
  icon.pass = passnode;
  // As a child of the pass mark, the number is shown and hidden together with it.
  engine::Node& count = passnode.AddChild("passcount");
  count.rectTransform().Stretch();
  auto& counttext = count.AddComponent<engine::Text>();
  counttext.SetFontSize(static_cast<int>(mark * 0.6f));
  counttext.SetFontStyle(engine::FontStyle::Bold);
  counttext.SetAlignment(engine::TextAnchor::MiddleCenter);
  counttext.SetRaycastTarget(false);
  icon.passcount = counttext;
  icon.indicator = AddMark(pic, "indicator", "battle/mark_indicator", {1, 0}, mark);
  icon.ver = AddMark(pic, "ver", "battle/mark_verified", {0, 0}, mark);
  icon.turnir = AddMark(pic, "turnir", "battle/mark_tournament", {0.5f, 0}, mark);
  icon.victory = AddMark(pic, "victory", "battle/mark_victory", {0.5f, 1}, mark * 1.2f);
  return icon;
}

}  // namespace nf
