// SPDX-License-Identifier: GPL-3.0-or-later
// A one-line (or multi-line) text input. A tap focuses it and starts the platform's text input;
// typed text, Backspace and Enter arrive through the event system. In masked mode (Password or
// Pin) the label shows one asterisk per character.
#pragma once

#include <string>

#include "engine/event.h"
#include "engine/selectable.h"

namespace engine {

class Text;

class InputField : public Selectable, public IPointerClickHandler, public ISelectHandler {
 public:
  enum class ContentType { Standard, Password, Pin, IntegerNumber, EmailAddress };
  Listeners<const std::string&> onValueChanged;
  Listeners<const std::string&> onEndEdit;

  const std::string& text() const { return text_; }
  void SetText(std::string t);  // notifies onValueChanged when it changes
  void SetTextWithoutNotify(std::string t);
  ContentType contentType() const { return content_; }
  void SetContentType(ContentType c);
  bool masked() const { return content_ == ContentType::Password || content_ == ContentType::Pin; }
  // Limit in characters (code points); 0 is none.
  int characterLimit() const { return limit_; }
  void SetCharacterLimit(int n);
  bool multiLine() const { return multi_line_; }
  void SetMultiLine(bool v) { multi_line_ = v; }
  Handle<Text> textComponent() const { return label_; }
  void SetTextComponent(Handle<Text> t);
  Handle<Graphic> placeholder() const { return placeholder_; }
  void SetPlaceholder(Handle<Graphic> g);

  bool isFocused() const { return focused_; }
  void ActivateInputField();
  void DeactivateInputField();
  // From the event system while focused.
  void InsertText(const std::string& utf8);
  void Backspace();
  void Submit();
  // What the label shows: the text, or its mask.
  std::string ShownText() const;

  void OnPointerClick(PointerEventData& e) override;
  void OnSelect() override;
  void OnDeselect() override;

 protected:
  void OnDisable() override;
  void Update() override;

 private:
  void Refresh();
  std::string text_;
  ContentType content_ = ContentType::Standard;
  int limit_ = 0;
  bool multi_line_ = false, focused_ = false;
  Handle<Text> label_;
  Handle<Graphic> placeholder_;
  double caret_phase_ = 0;
  bool caret_shown_ = false;
};

}  // namespace engine
