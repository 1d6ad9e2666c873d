// SPDX-License-Identifier: GPL-3.0-or-later
// The account calls of the online client: account and free sign-in, logout, registration and
// password reset by mail, the personal cabinet, signing off, the friend, like and complaint
// actions, and the maker's pages in the browser.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "online/net_session.h"

namespace nf {

class ScoreClient;

class AccountClient {
 public:
  AccountClient(NetSession& session, ScoreClient& scores) : s_(session), scores_(scores) {}

  void ActionTryEnter();
  void ActionTryLoginFree();
  void ButtonLogout();
  // Posts the registration, unless its name cleans down to no name: then only kNameRefused is
  // raised.
  void ActionTryRegistration();
  // The code raised for a registration refused on this device for its name.
  static constexpr const char* kNameRefused = "name_NO";
  void ActionDropPassword();
  void ButtonOpenCabinetOnline();
  // Tells the server the player leaves (only in a Net game); sent without waiting.
  void ButtonLoginClose();
  void ActionSendAddFriend(const std::string& tonetindex);
  void ActionSendLike(const std::string& tonetindex);
  void ActionSendClaim(const std::string& tonetindex);

  // The maker's pages (nothing when the page is not set).
  void ButtonStandartEULA();
  void ButtonPrivacyPolice();
  void ButtonSite();
  void ButtonDetail();

  // The name a new account is registered with: the one the player typed for himself in the game
  // (the first of the local players' names), and only when he typed none the name he has online,
  // which for a guest is the one the server made up from the device's model.
  static std::string RegistrationName(const std::string& online,
                                      const std::vector<std::string>& typed);
  static bool CheckEmail(const std::string& text);
  static std::string CheckOnlyAlphaNumericString(const std::string& text);

 private:
  void OnFreeLoginData(const Player& data);
  // A free sign-in posted and not yet ended, nor abandoned by a stop of every exchange.
  bool FreeSignInUnderWay() const;
  void Social(const std::string& url, const std::string& tonetindex);
  static void OpenPage(const std::string& url);

  NetSession& s_;
  ScoreClient& scores_;
  bool freeSignIn_ = false;
  std::uint64_t freeSignInStops_ = 0;  // the pump's stops when it was posted
};

}  // namespace nf
