// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/font.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <map>
#include <unordered_map>

#include "platform/log.h"

namespace engine {

namespace {
// One open face a style, set to the size last asked for: a face of its own for every size
// would hold the font's tables (and the shaper's copy of them) once per size.
struct Face {
  // Stays null until Get first needs this style, then is reused for every size until Shutdown
  // closes it.
  TTF_Font* font = nullptr;
  // Get compares this with the size asked for, so repeated calls at one size skip the resize.
  int size = 0;
};
struct FontState {
  bool ready = false;
  std::string regular, bold;
  Face faces[2];                                  // regular, bold
  std::unordered_map<std::string, float> widths;  // key: size|bold|text
};
// One state built on first use and shared by all of Fonts, so a change of face or size is seen by
// every caller.
FontState& State() {
  static FontState s;
  return s;
}

// fontconfig's answer for a pattern, or empty. The pattern is a fixed string of ours.
std::string FcMatch(const char* pattern) {
  // The %{file} format prints the path with no line end, so the output can be opened as it stands.
  // When fc-match is not installed its error text is dropped and the result is empty.
  std::string cmd = std::string("fc-match -f '%{file}' '") + pattern + "' 2>/dev/null";
  FILE* pipe = popen(cmd.c_str(), "r");
  if (!pipe) return {};
  std::array<char, 512> buf{};
  std::string out;
  while (fgets(buf.data(), static_cast<int>(buf.size()), pipe)) out += buf.data();
  pclose(pipe);
  return out;
}

// Opens the file for real, since a path can exist without holding a font. The library must already
// be running or every open fails, which is why Init and TryFiles start it before they look for
// faces.
bool UsableFont(const std::string& path) {
  if (path.empty() || !std::filesystem::exists(path)) return false;
  TTF_Font* f = TTF_OpenFont(path.c_str(), 12);
  if (!f) return false;
  TTF_CloseFont(f);
  return true;
}

// Tries the fixed path first, so the usual case starts no child process.
std::string FindFace(bool bold) {
  const char* std_path = bold ? "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
                              : "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  if (UsableFont(std_path)) return std_path;
  std::string fc = FcMatch(bold ? "DejaVu Sans:style=Bold" : "DejaVu Sans");
  // fontconfig answers with some font for any name; take it only when it is a DejaVu face.
  if (fc.find("DejaVu") != std::string::npos && UsableFont(fc)) return fc;
  return {};
}
}  // namespace

bool Fonts::Init(std::string* error) {
  auto& s = State();
  if (s.ready) return true;
  // Shutdown closes the faces but leaves the library running, so a later Init finds it started and
  // skips this.
  if (!TTF_WasInit() && TTF_Init() != 0) {
    if (error) *error = std::string("the font library did not start: ") + TTF_GetError();
    return false;
  }
  s.regular = FindFace(false);
  s.bold = FindFace(true);
  // Only the regular face is required; ready stays false here, so Get keeps returning nullptr.
  if (s.regular.empty()) {
    if (error)
      *error = "no usable font: DejaVu Sans was not found (install the fonts-dejavu-core package)";
    return false;
  }
  if (s.bold.empty()) s.bold = s.regular;  // bold text then shows in the regular face
  s.ready = true;
  return true;
}

bool Fonts::TryFiles(const std::string& regular, const std::string& bold, std::string* error) {
  // Closes the old faces and drops the cached widths, which belong to the old files. It comes
  // before any check, so a call that fails leaves the fonts not ready instead of on the earlier
  // pair.
  Shutdown();
  if (!TTF_WasInit() && TTF_Init() != 0) {
    if (error) *error = std::string("the font library did not start: ") + TTF_GetError();
    return false;
  }
  auto& s = State();
  if (!UsableFont(regular)) {
    if (error) *error = "no usable font: " + regular + " cannot be opened";
    return false;
  }
  s.regular = regular;
  s.bold = UsableFont(bold) ? bold : regular;
  s.ready = true;
  return true;
}

bool Fonts::Ready() {
  return State().ready;
}

void Fonts::Shutdown() {
  auto& s = State();
  for (Face& f : s.faces) {
    if (f.font) TTF_CloseFont(f.font);
    // Back to null and size 0, so the next Get opens the file anew.
    f = Face{};
  }
  s.widths.clear();
  s.ready = false;
}

// Opens the style's face on first use and afterwards only resizes it. Ready can therefore be true
// while no face is open yet, and nullptr can still come back when opening or resizing fails.
TTF_Font* Fonts::Get(int pixelSize, bool bold) {
  auto& s = State();
  if (!s.ready) return nullptr;
  pixelSize = std::clamp(pixelSize, 1, 1000);
  Face& face = s.faces[bold ? 1 : 0];
  if (!face.font) {
    face.font = TTF_OpenFont((bold ? s.bold : s.regular).c_str(), pixelSize);
    if (!face.font) return nullptr;
    TTF_SetFontHinting(face.font, TTF_HINTING_LIGHT);
    face.size = pixelSize;
  } else if (face.size != pixelSize) {
    // The size is recorded only after the change succeeds, so a failed one is tried again on the
    // next call.
    if (TTF_SetFontSize(face.font, pixelSize) != 0) return nullptr;
    face.size = pixelSize;
  }
  return face.font;
}

const std::string& Fonts::Path(bool bold) {
  return bold ? State().bold : State().regular;
}

float Fonts::Measure(const std::string& utf8, int pixelSize, bool bold) {
  if (utf8.empty()) return 0;
  auto& s = State();
  // Size and style lead the key, so "OK" at 24 pixels in bold is stored as "24b|OK" and cannot
  // meet the regular "24r|OK".
  std::string key = std::to_string(pixelSize) + (bold ? "b|" : "r|") + utf8;
  if (auto it = s.widths.find(key); it != s.widths.end()) return it->second;
  TTF_Font* f = Get(pixelSize, bold);
  int w = 0, h = 0;
  if (f) TTF_SizeUTF8(f, utf8.c_str(), &w, &h);
  // Text that keeps changing, such as a counter, adds a new entry for each value; emptying the
  // whole map bounds its memory at the cost of measuring again.
  if (s.widths.size() > 200000) s.widths.clear();
  s.widths[key] = static_cast<float>(w);
  return static_cast<float>(w);
}

float Fonts::LineHeight(int pixelSize, bool bold) {
  TTF_Font* f = Get(pixelSize, bold);
  // Without a face the height is estimated, 23.4 for size 20, so layout still gets a usable line
  // distance.
  return f ? static_cast<float>(TTF_FontLineSkip(f)) : pixelSize * 1.17f;
}

// ---- UTF-8 ----

static std::size_t CharLength(unsigned char c) {
  // The lead byte's top bits give the length: 0xC3 shifted right by 5 is 6, so "é" (C3 A9) takes
  // two bytes.
  if (c < 0x80) return 1;
  if ((c >> 5) == 0x6) return 2;
  if ((c >> 4) == 0xE) return 3;
  if ((c >> 3) == 0x1E) return 4;
  return 1;  // a stray byte counts as one character
}

std::size_t Utf8Length(const std::string& s) {
  std::size_t n = 0;
  // A sequence cut short at the end still counts as one character, because the step just carries i
  // past the end.
  for (std::size_t i = 0; i < s.size(); i += CharLength(static_cast<unsigned char>(s[i]))) ++n;
  return n;
}

void Utf8PopBack(std::string& s) {
  if (s.empty()) return;
  std::size_t i = s.size() - 1;
  while (i > 0 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) --i;
  // The loop stopped at the lead byte, so all bytes of the last character go together: "aé"
  // becomes "a", not "a" with half a character.
  s.erase(i);
}

std::string Utf8Prefix(const std::string& s, std::size_t n) {
  std::size_t i = 0;
  while (n > 0 && i < s.size()) {
    i += CharLength(static_cast<unsigned char>(s[i]));
    --n;
  }
  // A cut-short last sequence can push i past the end, hence the limit. An n beyond the length
  // gives the whole string.
  return s.substr(0, std::min(i, s.size()));
}

// ---- rich text ----

std::vector<StyledChar> ParseRichText(const std::string& text, bool rich) {
  std::vector<StyledChar> out;
  // Open colour tags, innermost last; closing one brings back the colour around it.
  std::vector<Color> stack;
  std::size_t i = 0;
  while (i < text.size()) {
    if (rich && text[i] == '<') {
      auto close = text.find('>', i);
      if (close != std::string::npos) {
        std::string_view tag(text.data() + i + 1, close - i - 1);
        std::optional<Color> c;
        // The hex digits start after the 7 characters of "color=#". A tag that does not parse
        // falls through and is shown as ordinary text, beginning with its "<".
        if (tag.starts_with("color=#") && (c = ParseHexColor(tag.substr(7)))) {
          stack.push_back(*c);
          i = close + 1;
          continue;
        }
        if (tag.starts_with("color=\"#") && tag.ends_with("\"") &&
            (c = ParseHexColor(tag.substr(8, tag.size() - 9)))) {
          stack.push_back(*c);
          i = close + 1;
          continue;
        }
        // A closing tag with nothing open is kept as text too.
        if (tag == "/color" && !stack.empty()) {
          stack.pop_back();
          i = close + 1;
          continue;
        }
      }
    }
    // Limited to the bytes left, so a cut-short last character does not carry i past the end.
    std::size_t len = std::min(CharLength(static_cast<unsigned char>(text[i])), text.size() - i);
    StyledChar ch{text.substr(i, len), stack.empty() ? Color::White() : stack.back(),
                  !stack.empty()};
    out.push_back(std::move(ch));
    i += len;
  }
  return out;
}

std::string StripTags(const std::string& text) {
  std::string out;
  for (auto& c : ParseRichText(text, true)) out += c.utf8;
  return out;
}

// ---- layout ----

namespace {
struct Word {
  std::vector<const StyledChar*> chars;
  bool newline = false;  // a forced break before this word
  bool space = false;    // this "word" is a run of spaces
};

std::string Join(const std::vector<const StyledChar*>& chars, std::size_t from, std::size_t to) {
  std::string s;
  for (std::size_t i = from; i < to; ++i) s += chars[i]->utf8;
  return s;
}

// Makes runs of equal colour from characters.
void AppendRuns(TextLine& line, const std::vector<const StyledChar*>& chars, int px, bool bold) {
  std::size_t i = 0;
  while (i < chars.size()) {
    std::size_t j = i + 1;
    while (j < chars.size() && chars[j]->tinted == chars[i]->tinted &&
           chars[j]->color == chars[i]->color)
      ++j;
    TextRun run;
    run.text = Join(chars, i, j);
    run.color = chars[i]->color;
    run.tinted = chars[i]->tinted;
    line.runs.push_back(std::move(run));
    i = j;
  }
  // Positions come from measuring the whole prefix, so kerning across runs stays right.
  std::string prefix;
  for (auto& r : line.runs) {
    // If "AB" measures 30 and "ABcd" 52, the second run gets x 30 and width 22.
    r.x = Fonts::Measure(prefix, px, bold);
    prefix += r.text;
    r.width = Fonts::Measure(prefix, px, bold) - r.x;
  }
  line.width = Fonts::Measure(prefix, px, bold);
}
}  // namespace

TextLayout LayoutText(const std::string& text, bool rich, int pixelSize, bool bold, float wrapWidth,
                      float lineSpacing) {
  TextLayout layout;
  layout.pixelSize = pixelSize;
  layout.bold = bold;
  layout.lineHeight = Fonts::LineHeight(pixelSize, bold) * lineSpacing;
  // The lines below hold pointers into this vector, so it must stay unchanged until the layout is
  // done.
  auto chars = ParseRichText(text, rich);

  // Lines split at "\n", then words wrapped greedily; a word wider than the line breaks anywhere.
  std::vector<std::vector<const StyledChar*>> hard_lines(1);
  for (auto& c : chars) {
    // Each "\n" opens a new line even at the very end, so "a\n" gives two lines and empty text
    // gives one empty line. Dropping "\r" makes Windows line ends work alike.
    if (c.utf8 == "\n")
      hard_lines.emplace_back();
    else if (c.utf8 != "\r")
      hard_lines.back().push_back(&c);
  }
  for (auto& hl : hard_lines) {
    if (wrapWidth <= 0 || Fonts::Measure(Join(hl, 0, hl.size()), pixelSize, bold) <= wrapWidth) {
      TextLine line;
      AppendRuns(line, hl, pixelSize, bold);
      layout.lines.push_back(std::move(line));
      continue;
    }
    std::size_t start = 0;
    while (start < hl.size()) {
      // Find the longest prefix from start that fits, preferring a break after a space.
      std::size_t end = start, last_space = std::string::npos;
      std::string acc;
      while (end < hl.size()) {
        std::string next = acc + hl[end]->utf8;
        // The end > start test lets one character through even when it is wider than the line;
        // without it the loop would never advance.
        if (Fonts::Measure(next, pixelSize, bold) > wrapWidth && end > start) break;
        acc = std::move(next);
        if (hl[end]->utf8 == " ") last_space = end;
        ++end;
      }
      std::size_t cut = end;
      // With room for "ab c" in "ab cd", end is 4 and the last space 2, so cut is 3: this line
      // shows "ab" and the next starts at "cd". When the rest fits, or no space lies after the
      // first character, the cut stays at end.
      if (end < hl.size() && last_space != std::string::npos && last_space > start)
        cut = last_space + 1;
      // Trailing spaces of a wrapped line do not count towards its width.
      std::size_t shown = cut;
      while (shown > start && hl[shown - 1]->utf8 == " ") --shown;
      std::vector<const StyledChar*> part(hl.begin() + start, hl.begin() + shown);
      TextLine line;
      AppendRuns(line, part, pixelSize, bold);
      layout.lines.push_back(std::move(line));
      start = cut;
      while (start < hl.size() && hl[start]->utf8 == " " && start != cut) ++start;
    }
  }
  for (auto& l : layout.lines) layout.width = std::max(layout.width, l.width);
  float face = Fonts::LineHeight(pixelSize, bold);
  layout.height = layout.lines.empty()
                      ? 0
                      : face + layout.lineHeight * static_cast<float>(layout.lines.size() - 1);
  return layout;
}

}  // namespace engine
