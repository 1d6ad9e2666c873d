// SPDX-License-Identifier: GPL-3.0-or-later
// Access to the seas of the match.
#pragma once

#include "core/data_field.h"
#include "core/ref.h"

namespace nf {

class CoreController;

class FieldsController {
 public:
  explicit FieldsController(CoreController& core) : coreController(core) {}

  CoreController& coreController;

  // One new, empty sea per player of the match.
  void Prepare();
  // The sea at that position, or none when there is no such sea.
  Ref<DataField> GetFieldByIndex(int index) const;
  int GetCountFields() const;
};

}  // namespace nf
