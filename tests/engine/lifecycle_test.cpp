// SPDX-License-Identifier: GPL-3.0-or-later
// The scene's contract with components: call order, destruction at the end of the frame, handles.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app.h"
#include "engine/node.h"

namespace {

using engine::App;
using engine::Component;
using engine::Handle;
using engine::Node;

// Points at the running test's log. Recorders append to it from their callbacks, so each test
// reads call order as one list of strings such as "a.Awake".
std::vector<std::string>* journal = nullptr;

class Recorder : public Component {
 public:
  explicit Recorder(std::string tag) : tag_(std::move(tag)) {}
  int updates = 0;

 protected:
  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override { Note("Start"); }
  void Update() override {
    // Only the first update is written down, so two frames still leave a single "a.Update"; the
    // counter goes on rising.
    if (updates++ == 0) Note("Update");
  }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }

 private:
  void Note(const char* what) {
    if (journal) journal->push_back(tag_ + "." + what);
  }
  std::string tag_;
};

class Lifecycle : public ::testing::Test {
 protected:
  void SetUp() override { journal = &log; }
  // Runs before the fixture's members are destroyed, so a callback arriving while the app is torn
  // down finds null and writes nothing.
  void TearDown() override { journal = nullptr; }
  std::vector<std::string> log;
  App app{engine::AppOptions::Headless()};
};

TEST_F(Lifecycle, CallsComponentsInEngineOrder) {
  Node& n = app.canvas().AddChild("n");
  n.AddComponent<Recorder>("a");
  EXPECT_EQ(log, (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
  app.Frame(0.1);
  app.Frame(0.1);
  EXPECT_EQ(log, (std::vector<std::string>{"a.Awake", "a.OnEnable", "a.Start", "a.Update"}));
  log.clear();
  // Switching off and on within one frame calls both hooks at once, without a second Awake or
  // Start.
  n.SetActive(false);
  n.SetActive(true);
  n.Destroy();
  // Destroy has added nothing yet: both entries come from the switching above. The next frame
  // appends the last two.
  EXPECT_EQ(log, (std::vector<std::string>{"a.OnDisable", "a.OnEnable"}));
  app.Frame(0.1);
  EXPECT_EQ(log,
            (std::vector<std::string>{"a.OnDisable", "a.OnEnable", "a.OnDisable", "a.OnDestroy"}));
}

TEST_F(Lifecycle, InactiveNodeWakesOnlyWhenActivated) {
  Node& parent = app.canvas().AddChild("parent");
  parent.SetActive(false);
  Node& child = parent.AddChild("child");
  auto& r = child.AddComponent<Recorder>("c");
  app.Frame(0.1);
  EXPECT_TRUE(log.empty());
  parent.SetActive(true);
  app.Frame(0.1);
  EXPECT_EQ(log, (std::vector<std::string>{"c.Awake", "c.OnEnable", "c.Start", "c.Update"}));
  // One update after two frames: the frame run under the inactive parent did not count.
  EXPECT_EQ(r.updates, 1);
}

TEST_F(Lifecycle, HandlesReadEmptyOnlyAfterTheFrameEnds) {
  Node& n = app.canvas().AddChild("n");
  auto& r = n.AddComponent<Recorder>("a");
  Handle<Node> node_handle = &n;
  Handle<Recorder> comp_handle = &r;
  // Built from the derived handle, so emptying must reach a converted copy too.
  Handle<Component> base_handle = comp_handle;
  n.Destroy();
  EXPECT_TRUE(node_handle);  // still there for the rest of this frame
  EXPECT_TRUE(n.IsDestroying());
  app.Frame(0.1);
  EXPECT_FALSE(node_handle);
  EXPECT_FALSE(comp_handle);
  EXPECT_FALSE(base_handle);
  EXPECT_EQ(app.canvas().childCount(), 0u);
}

}  // namespace
