// SPDX-License-Identifier: GPL-3.0-or-later
// Class-wide events and widget listener lists: a subscription's lifetime is the handler's.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/event.h"

namespace {

using engine::Event;
using engine::Listeners;
using engine::Subscription;

struct Hub {
  static inline Event<int> Changed;
};

TEST(Event, HandlerLivesExactlyAsLongAsItsSubscription) {
  std::vector<int> seen;
  {
    Subscription s = Hub::Changed.Add([&](int v) { seen.push_back(v); });
    Hub::Changed.Raise(1);
    Subscription moved = std::move(s);  // a moved subscription keeps the handler
    Hub::Changed.Raise(2);
  }
  Hub::Changed.Raise(3);  // gone with the subscription
  EXPECT_EQ(seen, (std::vector<int>{1, 2}));
  EXPECT_EQ(Hub::Changed.Count(), 0u);
}

TEST(Event, HandlersMayUnsubscribeOthersAndThemselvesWhileRaised) {
  Event<> e;
  std::vector<char> seen;
  auto second = std::make_unique<Subscription>();
  Subscription first = e.Add([&] {
    seen.push_back('a');
    second.reset();  // the screen of the second handler is destroyed by the first
  });
  *second = e.Add([&] { seen.push_back('b'); });
  Subscription late;
  Subscription third = e.Add([&] {
    seen.push_back('c');
    if (!late.Active()) late = e.Add([&] { seen.push_back('d'); });  // heard from next raise
  });
  e.Raise();
  EXPECT_EQ(seen, (std::vector<char>{'a', 'c'}));
  seen.clear();
  e.Raise();
  EXPECT_EQ(seen, (std::vector<char>{'a', 'c', 'd'}));
}

TEST(Event, SubscriptionOutlivingItsEventIsHarmless) {
  Subscription s;
  {
    Event<int> local;
    s = local.Add([](int) {});
  }
  s.Reset();  // the event is gone; nothing to remove, nothing crashes
  EXPECT_FALSE(s.Active());
}

TEST(Listeners, CountsAndRemovesListeners) {
  Listeners<> click;
  int a = 0, b = 0;
  auto id = click.AddListener([&] { ++a; });
  click.AddListener([&] { ++b; });
  EXPECT_EQ(click.Count(), 2u);
  click.Invoke();
  click.RemoveListener(id);
  click.Invoke();
  click.RemoveAllListeners();
  click.Invoke();
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
  EXPECT_EQ(click.Count(), 0u);
}

TEST(Listeners, ListenerMayDestroyTheOwnerOfTheList) {
  struct Widget {
    Listeners<> onClick;
  };
  auto w = std::make_unique<Widget>();
  int calls = 0;
  w->onClick.AddListener([&] {
    ++calls;
    w.reset();
  });
  w->onClick.AddListener([&] { ++calls; });
  w->onClick.Invoke();
  EXPECT_EQ(calls, 2);  // the list lives until the raise ends
  EXPECT_EQ(w, nullptr);
}

}  // namespace
