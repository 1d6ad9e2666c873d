// SPDX-License-Identifier: GPL-3.0-or-later
// ThemeController: the theme applicator of the scene. It reads the shipped themes, restores the
// six stored theme indices when it starts and restyles its groups of scene objects when a theme is
// chosen: backgrounds, buttons (their colours taken in turn), inputs, dropdowns, action buttons,
// the chat pieces, the menus' labels (each in the theme's text colour for where it stands), and the
// three groups of option buttons whose chosen button is lit.
//
// The groups are filled by the screens that make the objects, or by CollectGroups, which sorts
// every picture of the scene into its group by the theme picture it shows.
#pragma once

#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/image.h"
#include "engine/node.h"
#include "engine/selectable.h"
#include "engine/text.h"
#include "toolkit/theme_data.h"

namespace nf {

class ThemeController : public engine::Component {
 public:
  // The stored keys of the six indices (integers, absent = 0).
  static constexpr const char* keybg = kThemeBGKey;
  static constexpr const char* keybutton = "themsindexbutton";
  static constexpr const char* keyactbutton = "themsindexactbutton";
  static constexpr const char* keyfillcells = "themeindexfillcells";
  static constexpr const char* keyfillwating = "themeindexfillwating";
  static constexpr const char* keysizewords = "themeindexsizewords";

  std::vector<ThemeData> themeDatas;
  int themeindex = 0;
  int indexcolor = 0;  // the position in the button colours of the group being restyled
  std::vector<engine::Handle<engine::Image>> bgimage, bgcolor, subbgimage, buttons,
      buttonsconstcolor, inputs, drops, ActionButton, fastmessage, typedword, chat;
  // The menus' labels in the theme's text colours: plain labels on the background and panels,
  // labels on the restyled buttons, and the texts over the foot of the background.
  std::vector<engine::Handle<engine::Text>> texts, buttontexts, foottexts;
  // What the restyled inputs show: the typed text and, fainter, the hint of an empty field, both
  // in the colour of the button labels, since the inputs take the buttons' colours.
  std::vector<engine::Handle<engine::Text>> inputtexts, inputhints;
  std::vector<engine::Handle<engine::Selectable>> SelectWaitButton, SelectFillButton,
      SelectSizeWordButton;

  // A node with this tag keeps its own colour when the buttons are restyled (the icon buttons).
  static constexpr const char* tagconstcolor = kThemeConstColorTag;

  static ThemeController* obj() { return obj_.get(); }

  // Reads "themes.json" of the assets folder; false (and the log says why) when it cannot be
  // used, in which case one plain theme stands in so that every index still means something.
  bool LoadThemes();
  // Sorts every picture below `root` (hidden ones too) into its group by the picture it shows,
  // then the menus' marked labels by where they stand.
  void CollectGroups(engine::Node& root);

  void ChangeThemeBG(int theme);
  void ChangeThemeWhiteButton(int theme);
  void ChangeThemeActButton(int theme);
  void ChangeThemeFillCells(int theme);
  void ChangeThemeFillWatingCells(int theme);
  void ChangeThemeSizeWords(int theme);

  // A theme index the table holds: `theme` itself, or the first theme for any other value.
  int ValidTheme(int theme) const;
  // The stored index of `key`, repaired to a theme the table holds.
  int StoredTheme(const char* key) const;
  const ThemeData& Theme(int theme) const;

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  void Store(const char* key, int theme);
  void CollectTexts(engine::Node& root);
  bool OnThemedBackground(const engine::Node& label) const;
  int ValidOption(const std::vector<engine::Handle<engine::Selectable>>& group, int theme) const;
  void LightOption(std::vector<engine::Handle<engine::Selectable>>& group, int theme);
  static inline engine::Handle<ThemeController> obj_;
};

// The applicator on a node `ThemeController` under `parent`; it collects the scene's pictures
// and applies the stored themes when it starts.
ThemeController& MakeThemeController(engine::Node& parent);

}  // namespace nf
