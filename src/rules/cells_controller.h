// SPDX-License-Identifier: GPL-3.0-or-later
// The cells of a sea carry no rules of their own: every question about a cell is answered by the
// fleet (ShipsController) or the history (HistoryController). This controller only holds its way
// back to the hub, for screens that are handed one.
#pragma once

namespace nf {

class CoreController;

class CellsController {
 public:
  explicit CellsController(CoreController& core) : coreController(core) {}

  CoreController& coreController;
};

}  // namespace nf
