// SPDX-License-Identifier: GPL-3.0-or-later
// The tap event of a sea: press, move and release with the finger point, with and without the
// finger offset of the device settings. The tap source of every sea writes one shared record of
// this kind before it sends an event (TapController::resultatTap); targeting, the field zoom and
// the ships view read it. It lives in a header of its own so that the seas' components and the tap
// source can both name it; TapController aliases these as TapController::Phase, ::Type and
// ::ResultatTap.
#pragma once

#include "engine/math.h"

namespace nf {

// The phase of a tap. Double is never produced.
struct TapPhase {
  enum Value : int { Began = 0, Moved = 1, Ended = 2, Double = 3 };
};

// What a sea's taps are for: firing at it, or moving ships on it.
struct TapType {
  enum Value : int { Shoot = 0, Shift = 1 };
};

struct ResultatTap {
  TapPhase::Value action = TapPhase::Began;
  engine::Vec3 tapposoffset;    // finger point plus the finger offset, screen pixels
  engine::Vec3 tapposnooffset;  // finger point without the offset
  engine::Vec3 startposition;   // finger point at the press
  engine::Vec3 deltaposition;   // the correction added to moves
  bool WithOutMoved = true;     // true until a move has been reported
  int fieldindex = 0;           // the sea's index, copied from the tap source
  TapType::Value type = TapType::Shoot;
  int cellindex = -1;  // never set
  bool isActive = false;
  // A mouse (or key) aim: it points exactly, so no finger offset, no zoom, no jitter absorbed.
  bool exact = false;
};

}  // namespace nf
