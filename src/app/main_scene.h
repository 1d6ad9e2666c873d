// SPDX-License-Identifier: GPL-3.0-or-later
// The scene the program opens on. Until the menu screens exist it is a plain main menu with the
// title, the version and the six buttons of the main menu under the names the menus will keep
// (Canvas/MenuMain/button_single, ...).
#pragma once

#include "engine/app.h"

namespace nf {

// Builds the main menu under the app's canvas in the text language (0 Russian, 1 English).
engine::Node& BuildMainScene(engine::App& app, int language);

}  // namespace nf
