// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/script_runner.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "engine/app.h"
#include "engine/canvas.h"
#include "engine/dropdown.h"
#include "engine/input_field.h"
#include "engine/slider.h"
#include "engine/text.h"
#include "engine/toggle.h"

namespace engine {

namespace {

// Splits the arguments of a line: words, or "quoted text" with \" and \\ inside.
bool Words(std::string_view rest, std::vector<std::string>& out, std::string& reason) {
  // Each round skips blanks and takes one word. The text "My Menu/ok" 5, with its quotes, gives
  // two words: My Menu/ok and 5. A quote counts only at the start of a word; inside one it is an
  // ordinary character.
  std::size_t i = 0;
  while (i < rest.size()) {
    while (i < rest.size() && (rest[i] == ' ' || rest[i] == '\t')) ++i;
    if (i >= rest.size()) break;
    std::string word;
    if (rest[i] == '"') {
      ++i;
      bool closed = false;
      while (i < rest.size()) {
        char c = rest[i++];
        // The character after a backslash is taken as it stands, whichever it is, so \n gives the
        // letter n and not a line break.
        if (c == '\\' && i < rest.size()) {
          word += rest[i++];
        } else if (c == '"') {
          closed = true;
          break;
        } else {
          word += c;
        }
      }
      if (!closed) {
        reason = "a quoted argument is not closed";
        return false;
      }
    } else {
      while (i < rest.size() && rest[i] != ' ' && rest[i] != '\t') word += rest[i++];
    }
    out.push_back(std::move(word));
  }
  return true;
}

bool Number(const std::string& s, double& out) {
  try {
    std::size_t used = 0;
    out = std::stod(s, &used);
    // The whole string must be used, which refuses "3s"; infinities and NaN, which stod accepts,
    // are refused too. Text that is no number or out of range throws and ends in the catch.
    return used == s.size() && std::isfinite(out);
  } catch (...) {
    return false;
  }
}

// The carriage return is cut at the end only, for scripts whose lines end in CR LF.
std::string Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return std::string(s);
}

// The rest of the line as one argument: quoted or as it stands.
bool OneArgument(const std::string& rest, std::string& out, std::string& reason) {
  std::string t = Trim(rest);
  if (!t.empty() && t.front() == '"') {
    std::vector<std::string> w;
    if (!Words(t, w, reason)) return false;
    if (w.size() != 1) {
      reason = "expected one argument";
      return false;
    }
    out = w[0];
    return true;
  }
  // Unquoted text keeps its inner spaces and backslashes, and an empty rest succeeds with an empty
  // argument.
  out = t;
  return true;
}

// Active is not enough: a node faded out by its canvas groups or without an area does not count.
// Its position is not tested, so a node beyond the screen edge can still pass.
bool Visible(const Node& n) {
  if (!n.activeInHierarchy() || n.IsDestroying()) return false;
  if (CanvasGroup::EffectiveAlpha(n) <= 0.001f) return false;
  Rect r = n.rectTransform().ScreenRect();
  return r.width > 0 && r.height > 0;
}

// Visits parents before children and skips inactive or dying subtrees whole. The child list is
// iterated directly, so f must not add or remove nodes.
template <class F>
void Walk(Node& n, F&& f) {
  if (!n.activeSelf() || n.IsDestroying()) return;
  f(n);
  for (auto& c : n.children()) Walk(*c, f);
}

bool WriteFile(const std::string& file, const std::string& text, std::string& reason) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (!out) {
    reason = "cannot write " + file;
    return false;
  }
  out << text;
  // Closing flushes the buffer, so a write that fails late, as on a full disk, shows in the test
  // below.
  out.close();
  if (!out) {
    reason = "cannot write " + file;
    return false;
  }
  return true;
}

}  // namespace

Node* ScriptRunner::FindVisible(const std::string& path) const {
  std::string_view suffix = path;
  while (!suffix.empty() && suffix.front() == '/') suffix.remove_prefix(1);
  if (suffix.empty()) return nullptr;
  Node* found = nullptr;
  for (auto& root : app_.scene().roots())
    Walk(*root, [&](Node& n) {
      // The walk cannot be broken off, so later nodes are passed over once there is a match; the
      // first in tree order wins.
      if (found) return;
      // Compare names from the end: "a/b" matches ".../a/b" but not ".../xa/b".
      std::string_view rest = suffix;
      const Node* at = &n;
      while (!rest.empty() && at) {
        auto slash = rest.rfind('/');
        std::string_view last = slash == std::string_view::npos ? rest : rest.substr(slash + 1);
        if (at->name() != last) return;
        rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(0, slash);
        at = at->parent();
      }
      // Names left over mean that the ancestors ran out first. A matching node that is not visible
      // is passed over and the search goes on.
      if (rest.empty() && Visible(n)) found = &n;
    });
  return found;
}

// The input field comes first, so that its own idea of the shown text wins over Text components on
// or below the node. No value means there is no text to read, which differs from an empty text.
std::optional<std::string> ScriptRunner::ShownText(const Node& node) {
  if (auto* f = node.GetComponent<InputField>()) return f->ShownText();
  if (auto* t = node.GetComponent<Text>()) return t->plainText();
  if (auto* t = node.GetComponentInChildren<Text>()) return t->plainText();
  return std::nullopt;
}

std::string ScriptRunner::Dump() const {
  // The ordered variant writes the keys in the order they are set below instead of sorting them.
  nlohmann::ordered_json nodes = nlohmann::ordered_json::array();
  for (auto& root : app_.scene().roots())
    Walk(*root, [&](Node& n) {
      nlohmann::ordered_json j;
      j["path"] = n.Path();
      if (auto* t = n.GetComponent<Text>()) j["text"] = t->plainText();
      j["active"] = n.activeInHierarchy();
      if (auto* s = n.GetComponent<Selectable>()) j["interactable"] = s->IsInteractable();
      if (auto* t = n.GetComponent<Toggle>())
        j["value"] = t->isOn();
      else if (auto* s = n.GetComponent<Slider>())
        j["value"] = s->value();
      else if (auto* d = n.GetComponent<Dropdown>())
        j["value"] = d->value();
      else if (auto* f = n.GetComponent<InputField>())
        j["value"] = f->masked() ? f->ShownText() : f->text();
      Rect r = n.rectTransform().ScreenRect();
      j["rect"] = {{"x", r.x}, {"y", r.y}, {"width", r.width}, {"height", r.height}};
      nodes.push_back(std::move(j));
    });
  return nodes.dump(2) + "\n";
}

// Runs one command and returns false with the reason when it fails; blank lines and lines starting
// with # succeed without effect. Run adds the script name and line number to the reason.
bool ScriptRunner::Line(const std::string& raw, std::string& reason) {
  std::string line = Trim(raw);
  if (line.empty() || line.front() == '#') return true;
  auto space = line.find_first_of(" \t");
  std::string cmd = line.substr(0, space);
  std::string rest = space == std::string::npos ? "" : line.substr(space + 1);
  std::vector<std::string> args;
  // Splitting comes before the command is looked at, so an unclosed quote fails every command,
  // also those that read the rest of the line themselves.
  if (!Words(rest, args, reason)) return false;

  auto need = [&](std::size_t n, const char* usage) {
    if (args.size() == n) return true;
    reason = std::string("malformed line, expected: ") + usage;
    return false;
  };

  if (cmd == "wait") {
    double s = 0;
    if (!need(1, "wait SECONDS")) return false;
    // The range test comes after the conversion, so s is compared only when it holds a number.
    // Zero is allowed; the upper limit is one day.
    if (!Number(args[0], s) || s < 0 || s > 86400) {
      reason = "malformed line, the seconds are not a number from 0 to 86400: " + args[0];
      return false;
    }
    Advance(s);
    return true;
  }
  if (cmd == "type") {
    std::string text;
    if (!OneArgument(rest, text, reason)) return false;
    Node* n = app_.events().selected();
    auto* field = n ? n->GetComponent<InputField>() : nullptr;
    // Being selected is not enough: the field must also hold the focus, or the text would have no
    // place to go.
    if (!field || !field->isFocused()) {
      reason = "no input field is focused (tap one first)";
      return false;
    }
    app_.events().TextInput(text);
    return true;
  }
  if (cmd == "wait-until") {
    double s = 0;
    if (!need(3, "wait-until PATH TEXT SECONDS")) return false;
    if (!Number(args[2], s) || s < 0 || s > 86400) {
      reason = "malformed line, the seconds are not a number from 0 to 86400: " + args[2];
      return false;
    }
    const std::string& path = args[0];
    const std::string& expected = args[1];
    // The node is looked up anew each time, since it may appear, vanish or be replaced while time
    // passes.
    auto shows = [&] {
      Node* n = FindVisible(path);
      auto shown = n ? ShownText(*n) : std::nullopt;
      return shown && *shown == expected;
    };
    // A text that is already there costs no time, and with 0 seconds the command is a plain check.
    if (shows()) return true;
    Advance(s, shows);
    // Advance returns in the same way whether the text came or the time ran out, so the condition
    // is asked once more.
    if (shows()) return true;
    Node* n = FindVisible(path);
    auto shown = n ? ShownText(*n) : std::nullopt;
    reason = "after " + args[2] + " s " +
             (!n       ? "no active, visible node's path ends with " + path
              : !shown ? n->Path() + " shows no text"
                       : n->Path() + " shows \"" + *shown + "\", not \"" + expected + "\"");
    return false;
  }
  if (cmd == "tap") {
    std::string path;
    // Read from the rest of the line, so a path with spaces works without quotes.
    if (!OneArgument(rest, path, reason)) return false;
    if (path.empty()) {
      reason = "malformed line, expected: tap PATH";
      return false;
    }
    Node* n = FindVisible(path);
    if (!n) {
      reason = "no active, visible node's path ends with " + path;
      return false;
    }
    app_.Tap(n->rectTransform().ScreenRect().center());
    return true;
  }
  // press/move/release are a finger (pointer 0); the mouse- commands are the mouse (pointer -1),
  // which aims exactly where it points.
  const bool mouse = cmd.starts_with("mouse-");
  // The prefix has six characters, so "mouse-press" becomes "press" and both pointers share the
  // branches below. Another name after the prefix ends as an unknown command.
  const std::string pointer = mouse ? cmd.substr(6) : cmd;
  const int id = mouse ? -1 : 0;
  if (pointer == "press" || pointer == "move") {
    double x = 0, y = 0;
    if (!need(2, (cmd + " X Y").c_str())) return false;
    if (!Number(args[0], x) || !Number(args[1], y)) {
      reason = "malformed line, X and Y must be numbers";
      return false;
    }
    Vec2 p{static_cast<float>(x), static_cast<float>(y)};
    pointer == "press" ? app_.PointerDown(p, id) : app_.PointerMove(p, id);
    return true;
  }
  if (pointer == "release") {
    if (!need(0, cmd.c_str())) return false;
    app_.PointerUp(id);
    return true;
  }
  if (cmd == "key") {
    if (!need(1, "key NAME")) return false;
    // "Shift+Tab" holds Shift; everything else is the key's own name.
    std::string name = args[0];
    // "Shift+Tab" becomes Tab with Shift held; a bare "Shift+" has nothing after the prefix and is
    // passed on unchanged.
    const bool shift = name.starts_with("Shift+") && name.size() > 6;
    if (shift) name = name.substr(6);
    app_.Key(name, shift);
    return true;
  }
  if (cmd == "shot") {
    if (!need(1, "shot FILE.png")) return false;
    std::string why;
    if (!app_.Screenshot(args[0], &why)) {
      reason = "cannot write the screenshot " + args[0] + (why.empty() ? "" : ": " + why);
      return false;
    }
    return true;
  }
  if (cmd == "dump") {
    if (!need(1, "dump FILE.json")) return false;
    return WriteFile(args[0], Dump(), reason);
  }
  if (cmd == "state") {
    if (!need(1, "state FILE.json")) return false;
    // Both an unset callback and one that returns no value lead to the same failure.
    auto text = stateJson ? stateJson() : std::nullopt;
    if (!text) {
      reason = "there is no game state to write";
      return false;
    }
    return WriteFile(args[0], *text + "\n", reason);
  }
  if (cmd == "expect-text") {
    // A path alone is valid: the expected text is then empty, and the node must show an empty
    // text.
    if (args.size() < 1) {
      reason = "malformed line, expected: expect-text PATH TEXT";
      return false;
    }
    // TEXT is the rest of the line after PATH, or one quoted argument.
    std::string expected;
    if (args.size() >= 2) {
      std::string after = Trim(rest);
      // The text is cut from the line itself, not joined from the words: with Menu/title Hello
      // world the path ends at the first blank, and both spaces inside the text survive.
      std::size_t path_end =
          after.front() == '"' ? after.find('"', 1) + 1 : after.find_first_of(" \t");
      std::string tail = Trim(after.substr(path_end));
      if (!tail.empty() && tail.front() == '"') {
        std::vector<std::string> w;
        if (!Words(tail, w, reason)) return false;
        if (w.size() != 1) {
          reason = "malformed line, expected: expect-text PATH TEXT";
          return false;
        }
        expected = w[0];
      } else {
        expected = tail;
      }
    }
    Node* n = FindVisible(args[0]);
    if (!n) {
      reason = "no active, visible node's path ends with " + args[0];
      return false;
    }
    auto shown = ShownText(*n);
    if (!shown) {
      reason = n->Path() + " shows no text";
      return false;
    }
    if (*shown != expected) {
      reason = n->Path() + " shows \"" + *shown + "\", not \"" + expected + "\"";
      return false;
    }
    return true;
  }
  reason = "malformed line, unknown command: " + cmd;
  return false;
}

// Moves the app forward by the given seconds, in simulated time or paced by the real clock, and
// returns early once the optional condition holds. The condition is tested after a step, not
// before the first one.
void ScriptRunner::Advance(double seconds, const std::function<bool()>& until) {
  constexpr double kFrame = 1.0 / 60;
  if (!realTime) {
    // Frame by frame only when something is awaited; a plain wait steps in one go.
    if (!until) {
      app_.Step(seconds, kFrame);
      return;
    }
    for (double done = 0; done < seconds; done += kFrame) {
      // The last step is cut to what remains: 0.04 s runs as two full frames of 1/60 s and one of
      // about 0.0067 s.
      app_.Step(std::min(kFrame, seconds - done), kFrame);
      if (until()) return;
    }
    return;
  }
  // The steady clock does not jump when the system time is changed.
  const auto start = std::chrono::steady_clock::now();
  double done = 0;
  while (done < seconds) {
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double target = std::min(seconds, elapsed);
    // Time is handed over once a whole frame has built up or the end is reached: 0.010 s elapsed
    // sleeps again, 0.018 s steps by 0.018 s. After a slow step the next one covers all the time
    // missed.
    if (target - done >= kFrame || target >= seconds) {
      app_.Step(target - done, kFrame);
      // At the end target equals seconds exactly, so the loop stops without a rounding remainder.
      done = target;
      if (until && until()) return;
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(4));
    }
  }
}

bool ScriptRunner::Run(std::istream& script, const std::string& name) {
  std::string line;
  int number = 0;
  while (std::getline(script, line)) {
    // Counted before the line is run, and for blank and comment lines too, so the number matches
    // the file.
    ++number;
    std::string reason;
    if (!Line(line, reason)) {
      // A bad third line of demo.txt reads "demo.txt:3: wait x", with the reason indented on the
      // next line. The script stops there and later lines do not run.
      error_ = name + ":" + std::to_string(number) + ": " + Trim(line) + "\n  " + reason;
      return false;
    }
  }
  return true;
}

bool ScriptRunner::RunFile(const std::string& file) {
  std::ifstream in(file);
  if (!in) {
    error_ = file + ": cannot read the script";
    return false;
  }
  return Run(in, file);
}

}  // namespace engine
