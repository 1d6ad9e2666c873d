// SPDX-License-Identifier: GPL-3.0-or-later
// The browser build's on-screen keyboard. A phone's browser opens its keyboard only for a
// focused text element of the page, so while a game text field is focused a hidden one of the
// page's (see the page shell) is focused in its place; what is typed there comes back here as
// the field's typed text and Backspaces, for the engine to pass on with its other input. Keys
// the browser reports as keys (Enter, and every key of a physical keyboard) reach the game
// through SDL as on the desktop.
#pragma once

#include <string>
#include <vector>

namespace platform::web {

// What the page's element is for: it picks the element's type and the phone's keyboard.
enum class KeyboardKind { Text, Password, Email, Number, Pin };

// Focuses the page's element holding `text` (the field's content, for the phone to edit).
void ShowKeyboard(const std::string& text, KeyboardKind kind);
// Blurs it; the phone's keyboard goes.
void HideKeyboard();

// One edit made on the page's element: so many Backspaces, then the text typed.
struct KeyboardEdit {
  int backspaces = 0;
  std::string text;
};
// The edits made since the last call, oldest first.
std::vector<KeyboardEdit> TakeKeyboardEdits();

}  // namespace platform::web
