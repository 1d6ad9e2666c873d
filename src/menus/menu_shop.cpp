#include "menus/menu_shop.h"

#include "core/core_controller.h"
#include "core/core_store_controller.h"
#include "engine/image.h"
#include "engine/resources.h"
#include "menus/ad_element_reward_waiter.h"
#include "menus/rewarded_advert.h"
#include "platform/log.h"
#include "platform/services.h"
#include "rules/players_controller.h"
#include "rules/strike_charge.h"
#include "text/localization_text.h"
#include "toolkit/ask_panel.h"
#include "toolkit/audio_controller.h"
#include "toolkit/menu_builders.h"
#include "toolkit/screen_parts.h"
#include "toolkit/shine.h"
#include "toolkit/smooth_digit.h"

namespace nf {

MenuShop::MenuShop()
    : coreController(CoreController::CoreBuild()),
      coreStoreController(CoreStoreController::CoreBuild()) {}

SmoothDigit* MenuShop::Counter() const {
  return CoinTextShop ? CoinTextShop->GetComponent<SmoothDigit>() : nullptr;
}

void MenuShop::PanelStart() {
  if (started_) return;
  started_ = true;
  MonoPanel::PanelStart();
  coreStoreController.ShopLoad();
  if (button_reward) AddButton(*button_reward, [this] { AskAdsShow(); });
  if (button_closepanel) AddButton(*button_closepanel, [this] { ActionHidePanel(); });
  // One coin per earned reward, for the whole run.
  reward_ = RewardedAdvert::RewardEarned.Add([this] { InOutCoin(1); });
  availability_ = RewardedAdvert::Availability.Add([this](bool) { ShowAdvertState(); });

  // Coins left waiting are collected once: the key is cleared and flushed before they are added,
  // so a crash between the two can lose them but never pay them twice.
  auto& store = platform::Services::Store();
  const int pending = store.GetInt(keyaddtry, 0);
  store.SetInt(keyaddtry, 0);
  store.Save();
  if (pending != 0) platform::Log("shop: coins collected from add_try: ", pending);
  InOutCoin(pending);
  ShowAdvertState();
}

void MenuShop::ActionShowPanel() {
  PanelStart();
  MonoPanel::ActionShowPanel();
  ShowAdvertState();
  UpdateCoin();
}

void MenuShop::ShowAdvertState() {
  if (noadverts) noadverts->SetActive(!RewardedAdvert::Provider().Ready());
}

void MenuShop::UpdateCoin() {
  const int amount = StrikeCharge::WalletCoins();
  if (auto* counter = Counter())
    counter->SetSmooth(amount, false);
  else if (CoinTextShop)
    CoinTextShop->SetText(std::to_string(amount));
}

void MenuShop::InOutCoin(int coin) {
  if (coin > 0) {
    if (auto* audio = AudioController::Instance()) audio->PlayCollect();
    if (auto* shine = Shine::Instance(); shine && CoinTextShop)
      shine->ActiveShine(CoinTextShop->node());
  }
  StrikeCharge::InOutCoin(coin);
  UpdateCoin();
}

void MenuShop::OutCoinWithBonus(int coin) {
  if (!coreController.playersController) return;
  Ref<Player> player = coreController.playersController->GetCurrentlyTurnPlayer();
  if (!player) return;
  // The rule side charges: the bonus coins first, then the wallet; the shop shows the wallet.
  StrikeCharge::OutCoinWithBonus(*player->datagamescore, coin);
  UpdateCoin();
}

bool MenuShop::CheckOutCoin(std::function<void(bool)> responcecoin, int coin, bool withask) {
  int bonus = 0;
  if (coreController.playersController)
    if (Ref<Player> player = coreController.playersController->GetCurrentlyTurnPlayer())
      bonus = player->datagamescore->bonuscoins;
  const int left = StrikeCharge::FundsAfterPrice(StrikeCharge::WalletCoins(), bonus, coin);
  if (left >= 0 || !withask) return left >= 0;
  if (auto* ask = AskPanel::Instance()) {
    ask->SetAskPanel(
        [this, responcecoin](int) {
          if (responcecoin) responcecoin(false);
          ActionShowPanel();
        },
        [responcecoin] {
          if (responcecoin) responcecoin(true);
        },
        LocalizationText::index27(), LocalizationText::index1(), {LocalizationText::index28()});
  }
  return false;
}

void MenuShop::SetBonusCurrentField() {
  if (!coreController.gameState || !coreController.gameState->players) return;
  for (auto& player : coreController.gameState->players->playerslist)
    if (player) player->datagamescore->bonuscoins = 2;
}

void MenuShop::AskAdsShow() {
  auto* ask = AskPanel::Instance();
  if (!ask) return;
  ask->SetAskPanel(
      [this](int) {
        // The button waits for the provider to report the next advert as ready.
        if (button_reward) button_reward->SetInteractable(false);
        RewardedAdvert::Provider().Show();
      },
      [] {}, LocalizationText::index65(), LocalizationText::index1(),
      {LocalizationText::index66()});
}

MenuShop& MakeMenuShop(engine::Node& parent) {
  engine::Node& screen = menus::MakeScreen(parent, "MenuShop");
  auto& menu = screen.AddComponent<MenuShop>();
  menu.Panel = &screen;
  engine::Node& title = menus::MakeTitleStrip(screen);
  menus::MakeFixedLabel(title, "", {"Магазин", "Shop"}, 80).SetFontStyle(engine::FontStyle::Bold);
  menu.button_closepanel = &menus::MakeCloseButton(screen);

  engine::Node& coin = screen.AddChild("coin");
  menus::PlaceTop(coin, -320);
  coin.rectTransform().SetSizeDelta({300, 300});
  auto& picture = coin.AddComponent<engine::Image>();
  picture.SetSprite(engine::Resources::LoadSprite("battle/coin"));
  picture.SetPreserveAspect(true);
  picture.SetRaycastTarget(false);

  engine::Node& amount = screen.AddChild("CoinTextShop");
  menus::PlaceTop(amount, -650);
  amount.rectTransform().SetSizeDelta({menus::kColumnWidth, 200});
  auto& text = menus::MakeLabel(amount, "", "0", 150);
  text.SetFontStyle(engine::FontStyle::Bold);
  auto& digit = amount.AddComponent<SmoothDigit>();
  digit.label = &text;
  digit.seconds = 1.5f;
  menu.CoinTextShop = &text;

  engine::Node& about = screen.AddChild("about");
  menus::PlaceTop(about, -880);
  about.rectTransform().SetSizeDelta({menus::kColumnWidth, 260});
  menus::MakeFixedLabel(about, "",
                        {"Монеты оплачивают сильные удары. В каждом бою каждый игрок получает 2 "
                         "бонусные монеты.",
                         "Coins pay for the stronger strikes. In every match each player gets 2 "
                         "bonus coins."},
                        46);

  menu.button_reward =
      &menus::MakeButton(screen, "button_reward", {"Монета за рекламу", "A coin for an advert"},
                         -1180, menus::kColumnWidth, menus::kButtonHeight, 2);
  menu.button_reward->node().AddComponent<AdElementRewardWaiter>();
  engine::Node& none = screen.AddChild("noadverts");
  menus::PlaceTop(none, -1350);
  none.rectTransform().SetSizeDelta({menus::kColumnWidth, 120});
  menus::MakeFixedLabel(none, "", {"Реклама сейчас недоступна", "No advert is available now"}, 40);
  menu.noadverts = &none;
  screen.AddComponent<menus::LanguageFollower>();
  return menu;
}

}  // namespace nf
