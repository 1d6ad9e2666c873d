// SPDX-License-Identifier: GPL-3.0-or-later
// Shared records of the match: a record that has several owners is held by reference.
#pragma once

#include "platform/json_form.h"

namespace nf {

template <class T>
using Ref = platform::Ref<T>;

using platform::New;

}  // namespace nf
