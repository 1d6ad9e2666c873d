// SPDX-License-Identifier: GPL-3.0-or-later
// The scripted runner over a small scene: commands, expectations, and the line-numbered failures.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/app.h"
#include "engine/button.h"
#include "engine/image.h"
#include "engine/input_field.h"
#include "engine/script_runner.h"
#include "engine/text.h"
#include "engine/toggle.h"

namespace {

using namespace engine;
namespace fs = std::filesystem;

// Runs short text scripts through ScriptRunner against a small menu scene and checks the scene,
// the files written and the error text. SetUp builds a 540 x 960 headless app with a button whose
// press rewrites its label, a toggle that is on and an inactive button. Run feeds a string to the
// one runner as test.txt, so the clock, focus and texts carry over from one script to the next
// within a test. A failing script returns false and leaves its reason in runner.error().
class Runner : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(app.Init(), App::InitResult::Ok);
    // The process id keeps test processes running at the same time from sharing, and in TearDown
    // deleting, one another's files.
    dir = fs::temp_directory_path() / ("nf_runner_" + std::to_string(getpid()));
    fs::create_directories(dir);
    Node& menu = app.canvas().AddChild("MenuMain");
    menu.rectTransform().Stretch();
    Node& b = menu.AddChild("button_single");
    b.rectTransform().SetSizeDelta({600, 150});
    b.AddComponent<Image>();
    // label is still null here; the listener captures this and reads it at the press, after the
    // lines below have set it.
    b.AddComponent<Button>().onClick.AddListener([this] { label->SetText("pressed"); });
    Node& l = b.AddChild("Text");
    l.rectTransform().Stretch();
    label = &l.AddComponent<Text>();
    label->SetText("Бой");
    Node& t = menu.AddChild("toggle_sound");
    t.rectTransform().SetSizeDelta({100, 100});
    t.rectTransform().SetAnchoredPosition({0, 400});
    t.AddComponent<Image>();
    t.AddComponent<Toggle>().SetIsOnWithoutNotify(true);
    Node& hidden = menu.AddChild("button_hidden");
    hidden.AddComponent<Button>();
    hidden.SetActive(false);
  }
  void TearDown() override { fs::remove_all(dir); }
  bool Run(const std::string& script) {
    std::istringstream in(script);
    return runner.Run(in, "test.txt");
  }
  App app{AppOptions::Headless(540, 960)};
  ScriptRunner runner{app};
  Text* label = nullptr;
  fs::path dir;
};

TEST_F(Runner, RunsCommandsAndHoldsExpectations) {
  runner.stateJson = [] { return std::optional<std::string>("{\"players\":[]}"); };
  // The first expect-text names the button and is answered by the Text below it; the second names
  // the Text itself, by the end of its path, and proves that the tap reached the listener.
  std::string script =
      "# a comment\n\n"
      "wait 0.25\n"
      "expect-text MenuMain/button_single Бой\n"
      "tap MenuMain/button_single\n"
      "expect-text button_single/Text \"pressed\"\n"
      "press 270 480\nmove 280 480\nrelease\n"
      "shot " +
      (dir / "a.png").string() +
      "\n"
      "dump " +
      (dir / "a.json").string() +
      "\n"
      "state " +
      (dir / "s.json").string() + "\n";
  ASSERT_TRUE(Run(script)) << runner.error();
  // Only the wait moves the clock: the tap, pointer and file commands around it add nothing to the
  // 0.25 s.
  EXPECT_NEAR(Time::time(), 0.25, 1e-9);
  EXPECT_GT(fs::file_size(dir / "a.png"), 1000u);
  std::ifstream dump(dir / "a.json");
  auto nodes = nlohmann::json::parse(dump);
  bool saw_toggle = false;
  for (auto& n : nodes) {
    EXPECT_NE(n["path"], "Canvas/MenuMain/button_hidden");  // only the active tree
    if (n["path"] == "Canvas/MenuMain/toggle_sound") {
      saw_toggle = true;
      EXPECT_EQ(n["value"], true);
      EXPECT_EQ(n["interactable"], true);
      // The toggle is 100 canvas units wide and the dump gives 50, so rectangles are written in
      // screen pixels, here at a scale of one half.
      EXPECT_EQ(n["rect"]["width"], 50);
    }
  }
  EXPECT_TRUE(saw_toggle);
  std::ifstream state(dir / "s.json");
  EXPECT_EQ(nlohmann::json::parse(state)["players"].size(), 0u);
}

TEST_F(Runner, StopsAtTheFirstFailingLineWithItsNumberAndReason) {
  const struct {
    const char* script;
    const char* expected;  // in the error
  } cases[] = {
      {"wait 1\ntap MenuMain/button_nothing\n", "test.txt:2: tap MenuMain/button_nothing"},
      {"tap button_hidden\n", "no active, visible node"},
      {"tap ingle\n", "test.txt:1"},  // names match whole, not as text endings
      {"expect-text button_single/Text Other\n", "shows \"Бой\", not \"Other\""},
      {"wait soon\n", "not a number"},
      {"wait\n", "malformed line"},
      {"press 1\n", "malformed line"},
      {"jump 3\n", "unknown command: jump"},
      {"expect-text \"button_single/Text\n", "not closed"},
      {"state x.json\n", "no game state"},
  };
  // Each script must fail, and its error need only contain the expected piece. The first fails on
  // its second line, so lines count from 1; the last fails because this test leaves stateJson
  // unset.
  for (const auto& c : cases) {
    EXPECT_FALSE(Run(c.script)) << c.script;
    EXPECT_NE(runner.error().find(c.expected), std::string::npos)
        << c.script << " gave " << runner.error();
  }
  // Nothing after the failing line runs.
  EXPECT_FALSE(Run("tap nothing\ntap MenuMain/button_single\n"));
  // Had the second tap run, the listener would have set the label to "pressed".
  EXPECT_EQ(label->text(), "Бой");
}

// A press handler that writes down which pointer pressed it.
class PointerKinds : public Component, public IPointerDownHandler {
 public:
  std::vector<int> ids;
  void OnPointerDown(PointerEventData& e) override { ids.push_back(e.pointerId); }
};

// press/move/release are a finger and the mouse- commands the mouse; key hands its SDL key name
// (with Shift+ held) to the key handlers.
TEST_F(Runner, FingersMouseAndKeysAreTheirOwnKinds) {
  auto& kinds = app.canvas().AddChild("pad").AddComponent<PointerKinds>();
  kinds.node().rectTransform().SetSizeDelta({200, 200});
  // 600 units from the centre, on the other side from the toggle, keeps the pad clear of the
  // menu's controls, so the presses land on it.
  kinds.node().rectTransform().SetAnchoredPosition({0, -600});
  kinds.node().AddComponent<Image>();
  const Vec2 c = kinds.node().rectTransform().ScreenRect().center();
  std::vector<KeyEventData> keys;
  auto sub = app.events().AddKeyHandler([&](const KeyEventData& k) {
    keys.push_back(k);
    return true;
  });
  const std::string at = std::to_string(c.x) + " " + std::to_string(c.y);
  ASSERT_TRUE(Run("press " + at + "\nrelease\nmouse-press " + at + "\nmouse-move " + at +
                  "\nmouse-release\nkey Left\nkey Shift+Tab\nkey 1\n"))
      << runner.error();
  // Pointer id 0 is the finger and -1 the mouse; the move and the releases add no entry.
  EXPECT_EQ(kinds.ids, (std::vector<int>{0, -1}));
  ASSERT_EQ(keys.size(), 3u);
  EXPECT_EQ(keys[0].key, "Left");
  EXPECT_FALSE(keys[0].shift);
  EXPECT_EQ(keys[1].key, "Tab");
  EXPECT_TRUE(keys[1].shift);
  EXPECT_EQ(keys[2].key, "1");
  for (const char* bad : {"key\n", "mouse-press 1\n", "mouse-release 3\n"}) {
    EXPECT_FALSE(Run(bad)) << bad;
    EXPECT_NE(runner.error().find("malformed line"), std::string::npos) << runner.error();
  }
}

// Writes "later" into its label once the clock passes two seconds.
class LateLabel : public Component {
 public:
  Text* label = nullptr;
  void Update() override {
    // From 2 s on this writes at each Update, so the label keeps reading "later" for the timeout
    // cases.
    if (Time::time() >= 2.0 && label) label->SetText("later");
  }
};

TEST_F(Runner, TypeFillsTheFocusedFieldAndWaitUntilWaitsForAText) {
  Node& f = app.canvas().AddChild("input_login");
  f.rectTransform().SetSizeDelta({400, 100});
  f.rectTransform().SetAnchoredPosition({0, -300});
  f.AddComponent<Image>();
  Node& ft = f.AddChild("Text");
  ft.rectTransform().Stretch();
  auto& field = f.AddComponent<InputField>();
  field.SetTextComponent(&ft.AddComponent<Text>());
  app.canvas().AddComponent<LateLabel>().label = label;

  EXPECT_FALSE(Run("type sailor\n"));
  EXPECT_NE(runner.error().find("no input field is focused"), std::string::npos) << runner.error();
  // The tap gives the field its focus, and the second type appends to the first; the quotes keep
  // the leading space.
  ASSERT_TRUE(
      Run("tap input_login\ntype sailor@example.org\ntype \" x\"\n"
          "wait-until button_single/Text later 5\n"))
      << runner.error();
  EXPECT_EQ(field.text(), "sailor@example.org x");
  EXPECT_GE(Time::time(), 2.0);
  EXPECT_LT(Time::time(), 2.1) << "the wait ends with the text, not after all five seconds";

  const struct {
    const char* script;
    const char* expected;
  } cases[] = {
      {"wait-until button_single/Text never 0.5\n",
       "after 0.5 s Canvas/MenuMain/button_single/Text shows \"later\""},
      {"wait-until nothing/here later 0.2\n",
       "no active, visible node's path ends with nothing/here"},
      {"wait-until button_single/Text later\n", "malformed line"},
      {"wait-until button_single/Text later soon\n", "not a number"},
  };
  // The label already reads "later", so waiting for "never" uses up its 0.5 s and the error tells
  // what is shown instead.
  for (const auto& c : cases) {
    EXPECT_FALSE(Run(c.script)) << c.script;
    EXPECT_NE(runner.error().find(c.expected), std::string::npos) << runner.error();
  }
}

TEST_F(Runner, RealTimeKeepsTheWallClocksPace) {
  runner.realTime = true;
  const double before = Time::time();
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(Run("wait 0.3\n")) << runner.error();
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_NEAR(Time::time() - before, 0.3, 1e-4);  // whole microseconds a frame
  // Only a lower bound on wall time: a busy machine may take longer than 0.3 s, but finishing
  // sooner would mean the frames were not paced.
  EXPECT_GE(wall, 0.3) << "the clock may not run ahead of the wall clock";
}

}  // namespace
