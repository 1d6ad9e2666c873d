// SPDX-License-Identifier: GPL-3.0-or-later
#include "menus/menu_shop.h"

#include "core/core_controller.h"
#include "core/core_store_controller.h"
#include "core/date_stamp.h"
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
#include "toolkit/localization_controller.h"
#include "toolkit/menu_builders.h"
#include "toolkit/screen_parts.h"
#include "toolkit/shine.h"
#include "toolkit/smooth_digit.h"

namespace nf {

// Shows the wallet's coins and changes them, and offers a free coin either for an advert or, when
// no advert provider is installed, as a gift once a day. Coins are added through InOutCoin and
// strikes are charged through OutCoinWithBonus; StrikeCharge holds the amounts and UpdateCoin
// reads the wallet back for display. CheckOutCoin only tests a price and may lead the player here,
// so charging is a separate call. PanelStart has to run before advert rewards are credited,
// because it makes the subscription, and ShowAdvertState keeps the button and notes in step with
// the provider.
MenuShop::MenuShop()
    : coreController(CoreController::CoreBuild()),
      coreStoreController(CoreStoreController::CoreBuild()) {}

// Returns null when the label is missing or has no SmoothDigit; UpdateCoin then writes plain text
// instead.
SmoothDigit* MenuShop::Counter() const {
  return CoinTextShop ? CoinTextShop->GetComponent<SmoothDigit>() : nullptr;
}

// Runs its body once. A second pass would subscribe to the reward again and could pay two coins
// for one advert.
void MenuShop::PanelStart() {
  if (started_) return;
  started_ = true;
  MonoPanel::PanelStart();
  coreStoreController.ShopLoad();
  if (button_reward)
    AddButton(*button_reward, [this] {
      // The choice is made at the press, so it follows the provider installed at that moment.
      if (RewardedAdvert::Provider().Installed())
        AskAdsShow();
      else
        TakeDailyGift();
    });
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
  // Called even for 0, which adds nothing and plays no sound but brings the displayed amount up to
  // date.
  InOutCoin(pending);
  ShowAdvertState();
}

void MenuShop::ActionShowPanel() {
  PanelStart();
  MonoPanel::ActionShowPanel();
  ShowAdvertState();
  UpdateCoin();
}

void MenuShop::ActionHidePanel() {
  MonoPanel::ActionHidePanel();
  if (auto back = std::move(back_)) {
    // The callback is moved out and back_ emptied before the call. It therefore runs once, and a
    // new callback set through ShowOverMatch while it runs is not wiped. The explicit null is
    // needed because a moved-from std::function has no guaranteed state.
    back_ = nullptr;
    back();
  }
}

// The callback runs at the next ActionHidePanel, once. A later call to this method replaces one
// that is still waiting.
void MenuShop::ShowOverMatch(std::function<void()> back) {
  ActionShowPanel();
  back_ = std::move(back);
}

// The today hook, when set, replaces the clock. Otherwise only the first ten characters of the
// stamp are used, so the time of day does not affect the comparison.
std::string MenuShop::Today() {
  if (today) return today();
  return DateStamp().substr(0, 10);
}

// Tests for equality only: the gift is ready whenever the stored day differs from the current one.
bool MenuShop::DailyGiftReady() const {
  return platform::Services::Store().GetString(keydailygift, "") != Today();
}

void MenuShop::TakeDailyGift() {
  // Checked again here, not just through the button's state, which may have been set before the
  // provider or the day changed.
  if (RewardedAdvert::Provider().Installed() || !DailyGiftReady()) return;
  // The day is stored and flushed before the coin is added, so a crash between the two can lose
  // a gift but never pay it twice.
  auto& store = platform::Services::Store();
  store.SetString(keydailygift, Today());
  store.Save();
  InOutCoin(1);
  ShowAdvertState();
}

// Has two modes. With a provider, the no-advert note shows while no advert is ready and the gift
// note is hidden; without one, the gift note shows and its text tells whether today's coin is
// taken. Call it after a change to either, as TakeDailyGift does once the day is stored.
void MenuShop::ShowAdvertState() {
  RewardedAdvert& provider = RewardedAdvert::Provider();
  const bool gift = !provider.Installed();
  if (noadverts) noadverts->SetActive(!gift && !provider.Ready());
  if (giftnote) {
    // The text sits inside a plate, so the parent is switched to hide both together.
    giftnote->node().parent()->SetActive(gift);
    const bool ready = gift && DailyGiftReady();
    giftnote->SetText(Localization::localization(
        ready ? TextPair{"Одна монета в подарок каждый день", "One coin as a gift every day"}
              : TextPair{"Сегодняшний подарок получен. Следующий — завтра",
                         "Today's gift is taken. The next one comes tomorrow"}));
  }
  if (!button_reward) return;
  // Only gift mode sets the button's state here; in advert mode it is left as it was.
  if (gift) button_reward->SetInteractable(DailyGiftReady());
  // The label's own localizers keep it in the current language.
  const TextPair label = gift ? TextPair{"Подарок дня: монета", "Gift of the day: a coin"}
                              : TextPair{"Монета за рекламу", "A coin for an advert"};
  if (auto* node = button_reward->node().Find("Text")) {
    // The label may carry either localizer, and both must get the new pair, or the next language
    // change would bring back the old caption.
    if (auto* local = node->GetComponent<LocalizationController>())
      local->local = {label[0], label[1]};
    if (auto* fixed = node->GetComponent<menus::FixedText>()) {
      fixed->pair = label;
      fixed->Refresh();
    }
  }
}

void MenuShop::UpdateCoin() {
  const int amount = StrikeCharge::WalletCoins();
  if (auto* counter = Counter())
    counter->SetSmooth(amount, false);
  else if (CoinTextShop)
    CoinTextShop->SetText(std::to_string(amount));
}

// The amount is signed: a positive one adds coins with sound and shine, a negative one takes them
// silently. The display is refreshed last because it reads the wallet after the change.
void MenuShop::InOutCoin(int coin) {
  if (coin > 0) {
    if (auto* audio = AudioController::Instance()) audio->PlayCollect();
    if (auto* shine = Shine::Instance(); shine && CoinTextShop)
      shine->ActiveShine(CoinTextShop->node());
  }
  StrikeCharge::InOutCoin(coin);
  UpdateCoin();
}

// Charges the player whose turn it is. Without a players controller or a current player nothing is
// taken.
void MenuShop::OutCoinWithBonus(int coin) {
  if (!coreController.playersController) return;
  Ref<Player> player = coreController.playersController->GetCurrentlyTurnPlayer();
  if (!player) return;
  // The rule side charges: the bonus coins first, then the wallet; the shop shows the wallet.
  StrikeCharge::OutCoinWithBonus(*player->datagamescore, coin);
  UpdateCoin();
}

// Tells at once whether wallet and bonus coins cover the price, and takes nothing. responcecoin is
// used only when funds are short, withask is set and the ask panel exists. The method then returns
// false immediately and the answer follows from the panel: false along with opening the shop, or
// true from the other callback.
bool MenuShop::CheckOutCoin(std::function<void(bool)> responcecoin, int coin, bool withask) {
  int bonus = 0;
  // Without a current player the bonus counts as 0 and the wallet alone must cover the price.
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

// Sets the bonus, not adds to it: a player holding 0 or 5 ends up with 2. The shop's own text
// promises the same number, so the two must change together.
void MenuShop::SetBonusCurrentField() {
  if (!coreController.gameState || !coreController.gameState->players) return;
  for (auto& player : coreController.gameState->players->playerslist)
    if (player) player->datagamescore->bonuscoins = 2;
}

// Asks before showing an advert; the other answer does nothing. No coin is given here: it comes
// through the RewardEarned subscription made in PanelStart.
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

// Builds the screen from the top down at fixed offsets. The advert caption and the empty gift note
// are only starting values, which ShowAdvertState replaces to suit the provider.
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
  // Must sit on the same node as the text, because Counter looks for it through CoinTextShop.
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
  // The notes under the reward button stand on a light plate, so they read over the sea of the
  // background in every theme.
  const auto notePlate = [&screen](const std::string& name) -> engine::Node& {
    engine::Node& n = screen.AddChild(name);
    menus::PlaceTop(n, -1350);
    n.rectTransform().SetSizeDelta({menus::kColumnWidth, 140});
    auto& plate = n.AddComponent<engine::Image>();
    plate.SetSprite(engine::Resources::LoadSprite("menu/panel_soft"));
    plate.SetType(engine::Image::Type::Sliced);
    plate.SetColor({1, 1, 1, 0.9f});
    plate.SetRaycastTarget(false);
    engine::Node& label = n.AddChild("label");
    label.rectTransform().Stretch({30, 10}, {-30, -10});
    return label;
  };
  engine::Node& none = notePlate("noadverts");
  menus::MakeFixedLabel(none, "", {"Реклама сейчас недоступна", "No advert is available now"}, 40);
  menu.noadverts = none.parent();
  menu.giftnote = &menus::MakeLabel(notePlate("giftnote"), "", "", 40);
  // Hidden until ShowAdvertState first runs and decides which note applies.
  menu.giftnote->node().parent()->SetActive(false);
  // The gift's texts follow the language as the fixed labels do.
  engine::Handle<MenuShop> self(menu);
  screen.AddComponent<menus::LanguageFollower>().onChange = [self] {
    if (self) self->ShowAdvertState();
  };
  return menu;
}

}  // namespace nf
