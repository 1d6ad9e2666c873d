// SPDX-License-Identifier: GPL-3.0-or-later
// Engine speed: one frame of a busy scene in the software renderer, the start of the app to its
// first drawn frame, and the processor time an idle main menu costs.
#include <benchmark/benchmark.h>

#include <time.h>

#include <string>

#include "app/main_scene.h"
#include "engine/app.h"
#include "engine/image.h"
#include "engine/resources.h"
#include "engine/text.h"
#include "platform/services.h"

namespace {

using namespace engine;

// 2,000 nodes: 100 rows, each a panel with a label and 18 small tiles; one in three tiles shows a
// picture, the rest plain colour. The whole 1080 x 1920 screen is covered.
void BuildBusyScene(App& app) {
  SpriteRef cell = Resources::LoadSprite("battle/cell");
  Node& root = app.canvas().AddChild("root");
  root.rectTransform().Stretch();
  int nodes = 2;
  for (int row = 0; row < 100; ++row) {
    Node& panel = root.AddChild("row" + std::to_string(row));
    auto& rt = panel.rectTransform();
    rt.SetAnchors({0, 1}, {1, 1});
    rt.SetPivot({0.5f, 1});
    rt.SetSizeDelta({0, 19.2f});
    rt.SetAnchoredPosition({0, -19.2f * row});
    panel.AddComponent<Image>().SetColor(HsvToRgb(row / 100.f, 0.3f, 0.9f));
    Node& label = panel.AddChild("label");
    label.rectTransform().SetAnchors({0, 0}, {0.3f, 1});
    label.rectTransform().SetSizeDelta({0, 0});
    auto& text = label.AddComponent<Text>();
    text.SetText("Игрок " + std::to_string(row) + " / Player");
    text.SetFontSize(16);
    nodes += 2;
    for (int i = 0; i < 18; ++i) {
      Node& tile = panel.AddChild("tile");
      auto& t = tile.rectTransform();
      t.SetAnchors({0.3f + i * 0.038f, 0}, {0.3f + i * 0.038f, 0});
      t.SetPivot({0, 0});
      t.SetSizeDelta({38, 18});
      auto& image = tile.AddComponent<Image>();
      if (i % 3 == 0) image.SetSprite(cell);
      image.SetColor(HsvToRgb(i / 18.f, 0.8f, 0.9f));
      ++nodes;
    }
  }
  if (nodes != 2002) std::abort();
}

void BM_Frame2000Nodes100Labels(benchmark::State& state) {
  platform::Services::UseMemory();
  AppOptions options = AppOptions::Headless(1080, 1920);
  App app(options);
  if (app.Init() != App::InitResult::Ok) {
    state.SkipWithError("no font");
    return;
  }
  BuildBusyScene(app);
  app.Frame(1.0 / 60);
  app.Draw();  // text and pictures are rasterised once, as on any screen already shown
  for (auto _ : state) {
    app.Frame(1.0 / 60);
    app.Draw();
  }
}
BENCHMARK(BM_Frame2000Nodes100Labels)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_StartToFirstDrawnFrame(benchmark::State& state) {
  platform::Services::UseMemory();
  const auto root = Resources::FindAssetsDir();
  for (auto _ : state) {
    Resources::SetRoot(root);  // every start loads its pictures afresh
    App app(AppOptions::Headless(540, 960));
    if (app.Init() != App::InitResult::Ok) {
      state.SkipWithError("no font");
      return;
    }
    nf::BuildMainScene(app, 1);
    app.Frame(1.0 / 60);
    app.Draw();
    benchmark::DoNotOptimize(app.framesDrawn());
  }
}
BENCHMARK(BM_StartToFirstDrawnFrame)->Unit(benchmark::kMillisecond);

double ProcessSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec + t.tv_nsec / 1e9;
}

class QuitAfter : public Component {
 public:
  explicit QuitAfter(App& app) : app_(app) {}

 protected:
  void Start() override { StartRoutine(Quit()); }

 private:
  Routine Quit() {
    co_await WaitSeconds{10};
    app_.Quit();
  }
  App& app_;
};

// The real loop with a window (SDL's dummy video driver when there is no display) on the idle
// main menu for ten seconds of wall time.
void BM_IdleMainMenuTenSeconds(benchmark::State& state) {
  platform::Services::UseMemory();
  for (auto _ : state) {
    AppOptions options;
    options.audio = false;
    App app(options);
    std::string error;
    if (app.Init(&error) != App::InitResult::Ok) {
      state.SkipWithError(error.c_str());
      return;
    }
    nf::BuildMainScene(app, 1);
    app.canvas().AddComponent<QuitAfter>(app);
    // From the first drawn frame on: the start itself is measured above.
    double cpu0 = 0;
    app.onFirstDraw = [&] { cpu0 = ProcessSeconds(); };
    app.Run();
    double cpu = ProcessSeconds() - cpu0;
    state.counters["cpu_s"] = cpu;
    state.counters["cpu_percent"] = cpu / 10 * 100;
    state.counters["frames_drawn"] = static_cast<double>(app.framesDrawn());
  }
}
BENCHMARK(BM_IdleMainMenuTenSeconds)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
