// SPDX-License-Identifier: GPL-3.0-or-later
// ninefleets: the game. With --headless --script FILE it runs the whole app without a window on a
// virtual clock and executes the script (see engine/script_runner.h): exit 0 when every line ran
// and held, 1 with the failing line otherwise, 2 when no usable font exists. With --tour DIR it
// writes a screenshot of every screen into DIR (see app/tour.h) and exits.
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <string>

#include "app/game_scene.h"
#include "app/tour.h"
#include "core/core_controller.h"
#include "engine/app.h"
#include "engine/raster_cache.h"
#include "engine/resources.h"
#include "engine/script_runner.h"
#include "online/net_controller.h"
#include "platform/device.h"
#include "platform/json_form.h"
#include "platform/key_value_store.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/sdl/sdl_services.h"
#include "platform/services.h"
#include "platform/settings.h"
#include "text/language_choice.h"
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#include <emscripten/html5.h>

#include "platform/web/web_storage.h"
#endif

namespace {

const std::vector<platform::FlagSpec>& AppFlags() {
  static const std::vector<platform::FlagSpec> flags = {
      {"headless", false, "", "run without a window (for scripts and tests)"},
      {"script", true, "FILE", "run the commands of FILE on a virtual clock and exit"},
      {"real-time", false, "",
       "run the script's clock at the wall clock's pace (for play against a live server)"},
      {"tour", true, "DIR", "write a screenshot of every screen into DIR and exit"},
      {"software", false, "", "draw with the software renderer"},
      {"seed", true, "N", "seed the random source, so that a script replays the same match"},
      {"version", false, "", "print the version and exit"},
  };
  return flags;
}

// The text language of this run: the one asked for on the command line, else the device's.
int StartLanguage(const platform::Settings& settings) {
  if (settings.Language()) return *settings.Language() == "ru" ? 0 : 1;
  return nf::IsRussianLocale(platform::Services::Device().LanguageCode()) ? 0 : 1;
}

// The window the player left last time; without one, a window that fits the desktop. Stored
// values are checked: a size out of reason is not taken.
void RememberedWindow(engine::AppOptions& options) {
  auto& store = platform::Services::Store();
  const int w = store.GetInt("windowwidth", 0), h = store.GetInt("windowheight", 0);
  const auto sane = [](int v) { return v >= 240 && v <= 16384; };
  if (!sane(w) || !sane(h)) {
    options.fitDesktop = true;
    return;
  }
  options.width = w;
  options.height = h;
  if (store.HasKey("windowx") && store.HasKey("windowy")) {
    options.x = store.GetInt("windowx");
    options.y = store.GetInt("windowy");
  }
}

void RememberWindow(const engine::App& app) {
  const auto place = app.windowPlace();
  if (!place) return;  // full screen, maximised or no window: the last window place stays
  auto& store = platform::Services::Store();
  store.SetInt("windowx", place->x);
  store.SetInt("windowy", place->y);
  store.SetInt("windowwidth", place->width);
  store.SetInt("windowheight", place->height);
  store.Save();
}

#ifdef __EMSCRIPTEN__
// What the page's script may ask the running game: the active screen objects with their places
// (as the scripted runner's dump writes them) and the game state, for a browser test that plays
// by real taps and needs to know where to tap.
engine::App* g_page_app = nullptr;

std::string StateJson() {
  auto* core = nf::CoreController::Instant();
  if (!core || !core->gameState) return "null";
  return platform::json::ToText(*core->gameState);
}
#endif

}  // namespace

#ifdef __EMSCRIPTEN__
extern "C" {
EMSCRIPTEN_KEEPALIVE const char* nf_page_dump() {
  static std::string text;
  text = g_page_app ? engine::ScriptRunner(*g_page_app).Dump() : "[]";
  return text.c_str();
}
// Draws the current screen `count` times over and answers the milliseconds one drawing took on
// average (for measuring a frame's cost in the browser).
EMSCRIPTEN_KEEPALIVE double nf_page_draw(int count) {
  if (!g_page_app || count <= 0) return 0;
  const double start = emscripten_get_now();
  for (int i = 0; i < count; ++i) g_page_app->Draw();
  return (emscripten_get_now() - start) / count;
}
EMSCRIPTEN_KEEPALIVE const char* nf_page_state() {
  static std::string text;
  text = StateJson();
  return text.c_str();
}
}
#endif

int main(int argc, char** argv) {
  const auto started = std::chrono::steady_clock::now();
  platform::CommandLine line = platform::ParseCommandLine(argc, argv, AppFlags());
  if (line.Has("help")) {
    std::cout << platform::HelpText("ninefleets", AppFlags());
    return 0;
  }
  if (line.Has("version")) {
    std::cout << "ninefleets " << platform::ApplicationVersion() << "\n";
    return 0;
  }
  for (const auto& e : line.errors) std::cerr << "ninefleets: " << e << "\n";
  for (const auto& u : line.unknown) std::cerr << "ninefleets: unknown flag " << u << "\n";
  if (!line.errors.empty() || !line.unknown.empty() || !line.positional.empty()) {
    if (!line.positional.empty())
      std::cerr << "ninefleets: unexpected argument " << line.positional.front() << "\n";
    std::cerr << "try ninefleets --help\n";
    return 1;
  }
  platform::Settings settings = platform::Settings::Load(line);
  const auto script = line.Value("script");
  const auto tour = line.Value("tour");
  const bool headless = line.Has("headless") || script.has_value() || tour.has_value();

#ifdef __EMSCRIPTEN__
  // The assets are preloaded into the program's own file system.
  engine::Resources::SetRoot("/assets");
#endif
  // The tour plays on an empty store of its own and never touches the player's data.
  if (tour) {
    platform::Services::UseMemory();
  } else {
#ifdef __EMSCRIPTEN__
    // The page mounted the data folder on the browser's storage and filled it before the start.
    platform::web::UseBrowserStorage(settings.DataDir());
#else
    platform::Services::UseDataDir(settings.DataDir());
    // Pictures rasterised in one run are copied from here in the next.
    engine::RasterCache::SetDir(settings.DataDir() / "rasters");
#endif
  }
#ifdef __EMSCRIPTEN__
  // The page has no log file to look at; its console is where a player's report comes from.
  platform::EchoLogToStderr(true);
#else
  // The log lines (pictures loaded, who won, what was refused) are for the log file; the
  // terminal gets the program's own messages only.
  platform::EchoLogToStderr(false);
#endif
  platform::sdl::SdlDevice* device = nullptr;
  if (!headless) device = &platform::sdl::UseSdlServices();
  settings.LogReport();
  // Where the pictures come from: the first thing to know when an installed game shows none.
  if (const auto& assets = engine::Resources::Root(); assets.empty())
    platform::Log("no assets folder found next to the program");
  else
    platform::Log("assets from ", assets.string());
  platform::Services::SetSettings(settings);

  engine::AppOptions options;
  options.headless = headless;
  options.software = line.Has("software");
  if (settings.Window()) {
    options.width = settings.Window()->width;
    options.height = settings.Window()->height;
  } else if (tour) {
    options.width = 1080;  // the portrait reference
    options.height = 1920;
  } else if (!headless) {
    RememberedWindow(options);
  }
  if (headless) options.audio = false;
#ifdef __EMSCRIPTEN__
  // The page: drawn by our blitters
  // (a page has no faster path that every browser offers), at the size the page gives the
  // canvas in device pixels; the canvas follows the page from then on.
  options.software = true;
  if (!headless && !settings.Window()) {
    double w = 0, h = 0;
    if (emscripten_get_element_css_size("#canvas", &w, &h) == EMSCRIPTEN_RESULT_SUCCESS && w >= 1 &&
        h >= 1) {
      const double ratio = std::max(1.0, emscripten_get_device_pixel_ratio());
      options.width = static_cast<int>(w * ratio + 0.5);
      options.height = static_cast<int>(h * ratio + 0.5);
      options.fitDesktop = false;
    }
  }
#endif
#ifdef __EMSCRIPTEN__
  // The page runs the frames after main() has handed the loop over, and main's stack frame is
  // reused from then on: the app must live outside it.
  static engine::App app(options);
#else
  engine::App app(options);
#endif
  std::string error;
  switch (app.Init(&error)) {
    case engine::App::InitResult::Ok:
      break;
    case engine::App::InitResult::NoFont:
      std::cerr << "ninefleets: " << error << "\n";
      return 2;
    case engine::App::InitResult::NoVideo:
      std::cerr << "ninefleets: " << error << "\n";
      return 1;
  }
  if (device) {
    device->AttachWindow(app.sdlWindow(), app.sdlRenderer());
    app.targetFrameRateSource = [] { return platform::Services::Device().TargetFrameRate(); };
    app.multiTouchAllowed = [] { return platform::Services::Device().MultiTouchEnabled(); };
  }

  if (const auto seed = line.Value("seed")) {
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(seed->data(), seed->data() + seed->size(), value);
    if (error != std::errc{} || end != seed->data() + seed->size()) {
      std::cerr << "ninefleets: --seed takes a whole number, not " << *seed << "\n";
      return 1;
    }
    platform::Random::Seed(value);
  }
  if (tour)
    return nf::TourMain(app, {.dir = *tour, .language = StartLanguage(settings)}, std::cerr);
  nf::BuildGameScene(app, StartLanguage(settings));

  if (script) {
    engine::ScriptRunner runner(app);
    runner.realTime = line.Has("real-time");
    runner.stateJson = []() -> std::optional<std::string> {
      auto* core = nf::CoreController::Instant();
      if (!core || !core->gameState) return std::nullopt;
      return platform::json::ToText(*core->gameState);
    };
    if (!runner.RunFile(*script)) {
      std::cerr << runner.error() << "\n";
      return 1;
    }
    return 0;
  }

  app.onFirstDraw = [started] {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                  std::chrono::steady_clock::now() - started)
                  .count();
    platform::Log("first frame drawn after ", ms, " ms");
#ifdef __EMSCRIPTEN__
    // The page's own clock (from the navigation), for measuring the start from outside.
    EM_ASM({ Module.nfFirstFrame = performance.now(); });
#endif
  };
#ifdef __EMSCRIPTEN__
  g_page_app = &app;
#endif
  const int status = app.Run();
  if (!settings.Window()) RememberWindow(app);
  // Leaving during an online game signs the player off.
  if (auto* net = nf::NetController::instant) net->OnApplicationQuit();
  return status;
}
