// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/input_field.h"

#include <cmath>

#include "engine/app.h"
#include "engine/font.h"
#include "engine/node.h"
#include "engine/text.h"
#include "engine/time.h"

namespace engine {

// Holds an editable string and mirrors it into a label, with a mask, a blinking caret and a
// placeholder. Typed input builds a changed copy of text_ and hands it to SetText, which cuts it
// to the limit and notifies only on a real change. Refresh then redraws from the current state, so
// code that changes the text, focus or caret has to call it. Focus is asked for through the event
// system's selection, while OnSelect and OnDeselect do the actual switching.
void InputField::SetText(std::string t) {
  if (limit_ > 0 && Utf8Length(t) > static_cast<std::size_t>(limit_))
    t = Utf8Prefix(t, static_cast<std::size_t>(limit_));
  if (t == text_) return;
  text_ = std::move(t);
  Refresh();
  onValueChanged.Invoke(text_);
}

void InputField::SetTextWithoutNotify(std::string t) {
  if (limit_ > 0 && Utf8Length(t) > static_cast<std::size_t>(limit_))
    t = Utf8Prefix(t, static_cast<std::size_t>(limit_));
  text_ = std::move(t);
  Refresh();
}

void InputField::SetContentType(ContentType c) {
  content_ = c;
  Refresh();
}

void InputField::SetCharacterLimit(int n) {
  limit_ = std::max(0, n);
  // Storing the text again applies a lower limit at once: with n = 3, "abcde" becomes "abc", and
  // onValueChanged stays silent.
  SetTextWithoutNotify(text_);
}

void InputField::SetTextComponent(Handle<Text> t) {
  label_ = t;
  Refresh();
}

void InputField::SetPlaceholder(Handle<Graphic> g) {
  placeholder_ = g;
  Refresh();
}

std::string InputField::ShownText() const {
  if (!masked()) return text_;
  return std::string(Utf8Length(text_), '*');
}

void InputField::Refresh() {
  if (Text* t = label_.get()) {
    std::string shown = ShownText();
    // The caret exists only in the label's copy; text_ and the listeners don't see it.
    if (focused_ && caret_shown_) shown += "|";
    t->SetRichText(false);
    t->SetText(shown);
  }
  if (Graphic* p = placeholder_.get()) p->SetVisible(text_.empty() && !focused_);
}

void InputField::ActivateInputField() {
  if (!isActiveAndEnabled() || !IsInteractable()) return;
  if (App* app = App::Current())
    app->events().SetSelected(&node());
  else
    OnSelect();
}

void InputField::DeactivateInputField() {
  if (!focused_) return;
  // The selection is cleared only if this node holds it, so another control's selection survives.
  if (App* app = App::Current(); app && app->events().selected() == &node())
    app->events().SetSelected(nullptr);
  else
    OnDeselect();
}

void InputField::OnSelect() {
  focused_ = true;
  caret_phase_ = 0;
  caret_shown_ = true;
  Refresh();
}

void InputField::OnDeselect() {
  // Without this check a second call would fire onEndEdit again for the same edit.
  if (!focused_) return;
  focused_ = false;
  caret_shown_ = false;
  Refresh();
  onEndEdit.Invoke(text_);
}

void InputField::OnPointerClick(PointerEventData&) {
  ActivateInputField();
}

// Multi-byte characters pass only for Standard and Password. Control characters are refused for
// every type, so a newline gets in only through InsertText's own multi-line branch.
static bool Accepts(InputField::ContentType type, const std::string& ch) {
  using T = InputField::ContentType;
  if (ch.size() != 1) return type == T::Standard || type == T::Password;
  char c = ch[0];
  if (static_cast<unsigned char>(c) < 0x20) return false;
  switch (type) {
    case T::IntegerNumber:
    case T::Pin:
      return (c >= '0' && c <= '9') || (type == T::IntegerNumber && c == '-');
    case T::EmailAddress:
      return c != ' ';
    default:
      return true;
  }
}

void InputField::InsertText(const std::string& utf8) {
  if (!focused_ || !IsInteractable()) return;
  std::string t = text_;
  // Character by character, so a limit or a content type cuts exactly.
  for (std::size_t i = 0; i < utf8.size();) {
    std::size_t len = 1;
    unsigned char c = static_cast<unsigned char>(utf8[i]);
    // The lead byte gives the length of the UTF-8 sequence: 0xC3 means 2 bytes. substr stops at
    // the end of the string if the last sequence is cut short.
    if (c >= 0xF0)
      len = 4;
    else if (c >= 0xE0)
      len = 3;
    else if (c >= 0xC0)
      len = 2;
    std::string ch = utf8.substr(i, len);
    i += len;
    if (ch == "\n" && multi_line_) {
      t += ch;
      continue;
    }
    if (!Accepts(content_, ch)) continue;
    if (limit_ > 0 && Utf8Length(t) >= static_cast<std::size_t>(limit_)) break;
    t += ch;
  }
  SetText(std::move(t));
}

void InputField::Backspace() {
  if (!focused_ || text_.empty()) return;
  std::string t = text_;
  Utf8PopBack(t);
  SetText(std::move(t));
}

void InputField::Submit() {
  if (multi_line_ && focused_) {
    InsertText("\n");
    return;
  }
  DeactivateInputField();
}

void InputField::OnDisable() {
  Selectable::OnDisable();
  DeactivateInputField();
}

void InputField::Update() {
  if (!focused_) return;
  // The caret blinks twice a second.
  caret_phase_ += Time::deltaTime();
  // A phase of 1.3 shows the caret and 1.7 hides it; the label is rebuilt only when that flips.
  bool shown = std::fmod(caret_phase_, 1.0) < 0.5;
  if (shown != caret_shown_) {
    caret_shown_ = shown;
    Refresh();
  }
}

}  // namespace engine
