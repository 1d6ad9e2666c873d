// SPDX-License-Identifier: GPL-3.0-or-later
// What the turn timer last reported: the seconds left as shown and which stretch of the turn
// the last step fell into.
#pragma once

#include "platform/json_form.h"

namespace nf {

struct DataTimer {
  int setingtimer = 0;             // length of the next countdown in seconds
  int timestream = 0;              // the last reported value that was 0 or more
  bool flagEndTimer = false;       // the last step reported exactly 0
  bool flagEndTenSecond = false;   // the last step reported 1 ... 9
  bool flagEndDelayTimer = false;  // the last step reported the end of the grace period
  bool isTimer = false;            // the timer is live; the match ignores steps while it is not
  NF_FIELDS(DataTimer, setingtimer, timestream, flagEndTimer, flagEndTenSecond, flagEndDelayTimer,
            isTimer);
};

}  // namespace nf
