// SPDX-License-Identifier: GPL-3.0-or-later
// The one instance of a hub (CoreController and its siblings): made on the first Build, none
// before, and dropped by Reset so that tests start from a fresh one. A hub keeps its constructor
// private and names HubSlot<itself> a friend.
#pragma once

#include <memory>

namespace nf {

template <class Hub>
class HubSlot {
 public:
  static Hub& Build() {
    if (!Slot()) Slot().reset(new Hub());
    return *Slot();
  }
  static Hub* Get() { return Slot().get(); }
  static void Reset() { Slot().reset(); }

 private:
  static std::unique_ptr<Hub>& Slot() {
    static std::unique_ptr<Hub> slot;
    return slot;
  }
};

}  // namespace nf
