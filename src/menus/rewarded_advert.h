// SPDX-License-Identifier: GPL-3.0-or-later
// The rewarded advert as the game uses it: show one, hear that its reward was earned, and hear
// whether one is ready. This build ships without an advertising provider, so the installed
// provider never has an advert ready and showing one does nothing; a provider that really shows
// adverts (or a scripted one in tests) is installed with SetProvider and raises the two
// notifications.
#pragma once

#include <memory>

#include "engine/event.h"

namespace nf {

class RewardedAdvert {
 public:
  virtual ~RewardedAdvert() = default;
  // True when an advert is loaded and may be shown.
  virtual bool Ready() const = 0;
  // Shows an advert if one is loaded; otherwise nothing happens.
  virtual void Show() = 0;
  // False for the build without an advertising provider: the shop then gives a daily gift in
  // place of the advert's coin, so coins can be earned at all.
  virtual bool Installed() const { return true; }

  // The provider of this run (NoAdverts until another is installed).
  static RewardedAdvert& Provider();
  static void SetProvider(std::unique_ptr<RewardedAdvert> provider);

  // Raised once when the user watched an advert far enough to earn its reward.
  static inline engine::Event<> RewardEarned;
  // Raised when an advert becomes ready (true) or stops being ready (false).
  static inline engine::Event<bool> Availability;
};

// No advertising provider: never ready, and showing does nothing.
class NoAdverts : public RewardedAdvert {
 public:
  bool Ready() const override { return false; }
  void Show() override {}
  bool Installed() const override { return false; }
};

}  // namespace nf
