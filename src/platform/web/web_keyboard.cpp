// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/web/web_keyboard.h"

#include <emscripten.h>

#include <utility>

namespace platform::web {
namespace {

std::vector<KeyboardEdit>& Pending() {
  static std::vector<KeyboardEdit> edits;
  return edits;
}

}  // namespace

void ShowKeyboard(const std::string& text, KeyboardKind kind) {
  // The page's script owns the element (it exists only in the page).
  EM_ASM(
      {
        if (Module.nfKeyboard) Module.nfKeyboard.show(UTF8ToString($0), $1);
      },
      text.c_str(), static_cast<int>(kind));
}

void HideKeyboard() {
  EM_ASM({
    if (Module.nfKeyboard) Module.nfKeyboard.hide();
  });
}

std::vector<KeyboardEdit> TakeKeyboardEdits() {
  return std::exchange(Pending(), {});
}

}  // namespace platform::web

// The page's script reports each edit of its element here.
extern "C" EMSCRIPTEN_KEEPALIVE void nf_keyboard_edit(int backspaces, const char* text) {
  platform::web::KeyboardEdit edit;
  edit.backspaces = backspaces > 0 ? backspaces : 0;
  if (text) edit.text = text;
  platform::web::Pending().push_back(std::move(edit));
}
