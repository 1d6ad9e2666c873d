// SPDX-License-Identifier: GPL-3.0-or-later
// The App: the window (or none), the scene, the event system, the clock and the loop.
//
// Tests and the scripted runner drive it on a virtual clock:
//   engine::App app(engine::AppOptions::Headless());
//   app.Init();
//   ... build nodes under app.canvas() ...
//   app.Step(0.5);                 // half a second of 1/60 s frames, no sleeping
//   app.Tap({540, 960});           // press and release at a screen point
//   app.Screenshot("shot.png");
// The real game calls app.Run(), which paces frames and sleeps while nothing moves.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/event.h"
#include "engine/event_system.h"
#include "engine/scene.h"

namespace engine {

class Renderer;
}  // namespace engine
struct SDL_Window;
struct SDL_Renderer;
namespace engine {

struct AppOptions {
  bool headless = false;
  int width = 540, height = 960;  // window size in screen points
  // Where the window opens (screen points of the desktop); unset: centred.
  std::optional<int> x, y;
  // Size the window to the desktop instead: about 80 % of its usable height, in portrait
  // proportions (the width and height above are then only the fallback).
  bool fitDesktop = false;
  std::string title = "Nine Fleets";
  int targetFrameRate = 60;  // 0: as fast as vsync allows
  bool vsync = true;
  bool software = false;           // force the software renderer
  std::filesystem::path assets;    // empty: found next to the program
  bool audio = true;               // the audio device, opened after the first frame (not headless)
  bool drawWhileStepping = false;  // headless: draw every stepped frame, not only for shots

  // The options of the headless backend at a screen size in pixels.
  static AppOptions Headless(int width = 540, int height = 960) {
    AppOptions o;
    o.headless = true;
    o.width = width;
    o.height = height;
    o.audio = false;
    return o;
  }
};

class App {
 public:
  explicit App(AppOptions options = {});
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  enum class InitResult { Ok, NoVideo, NoFont };
  // Opens the window (or the offscreen surface) and the fonts; the audio device opens once the
  // first frame is shown. A NoFont result means no usable font exists; the caller says so and
  // stops.
  InitResult Init(std::string* error = nullptr);

  Scene& scene() { return *scene_; }
  EventSystem& events() { return *events_; }
  // The root canvas named "Canvas" (made by Init), laid out in 1080 x 1920 reference units.
  Node& canvas() { return *canvas_; }
  class Canvas& canvasComponent();
  Vec2 screenSize() const;
  Renderer* renderer() { return renderer_.get(); }
  // The SDL objects behind the backend (null before Init; no window when headless), for the
  // platform's device facts.
  SDL_Window* sdlWindow() const;
  SDL_Renderer* sdlRenderer() const;
  bool headless() const { return options_.headless; }

  // Virtual clock: runs frames of at most maxFrame seconds until exactly `seconds` passed.
  void Step(double seconds, double maxFrame = 1.0 / 60);
  // One frame of exactly `seconds`.
  void Frame(double seconds);
  std::int64_t framesDrawn() const { return frames_drawn_; }

  // Pointer input in screen pixels, origin bottom-left (delivered at once).
  void PointerDown(Vec2 p, int id = -1) { events_->PointerDown(p, id); }
  void PointerMove(Vec2 p, int id = -1) { events_->PointerMove(p, id); }
  void PointerUp(int id = -1) { events_->PointerUp(id); }
  void Tap(Vec2 p);
  // A key by its SDL key name, as if pressed on the keyboard.
  bool Key(const std::string& name, bool shift = false) {
    return events_->KeyDown({.key = name, .shift = shift});
  }
  // Full screen on the desktop's resolution, or back to the window (F11).
  void ToggleFullScreen();
  bool fullScreen() const;
  // The window's place and size on the desktop, for remembering them; none when headless or
  // full screen.
  struct WindowPlace {
    int x = 0, y = 0, width = 0, height = 0;
  };
  std::optional<WindowPlace> windowPlace() const;
  // Resizes the window or the offscreen surface; the canvas lays itself out again.
  void Resize(int width, int height);

  // Draws the current scene now, changed or not (and shows it in the window).
  void Draw() { DrawIfNeeded(true); }
  // Draws the current scene now (if there is a renderer) and writes it as PNG.
  bool Screenshot(const std::filesystem::path& file, std::string* error = nullptr);

  // The real loop: events, frames at the target rate, drawing only when something changed.
  // Returns when the window closes or Quit is called.
  int Run();
  void Quit() { quit_ = true; }
  void SetTargetFrameRate(int fps) { options_.targetFrameRate = fps; }
  int targetFrameRate() const { return options_.targetFrameRate; }
  // Asked every frame for the frame rate to hold (the battery setting); overrides the option.
  std::function<int()> targetFrameRateSource;
  // Asked at each new touch whether a second finger may act while one is down (the device's
  // multi-touch switch); unset means yes.
  std::function<bool()> multiTouchAllowed;
  // Called once per frame before the components' Update (the HTTP client pumps here).
  std::function<void()> onFrame;
  // Called after the first frame was drawn (for the start-up measure).
  std::function<void()> onFirstDraw;

  static App* Current() { return current_; }

  // Raised when the window loses the focus, is minimised, or the app is sent to the background:
  // whatever a finger or the mouse held down is over, as no release will come.
  static inline Event<> FocusLost;
  // As the system does for those (tests and the scripted runner).
  void LoseFocus() { FocusLost.Raise(); }

  // The colour behind everything.
  Color background = Color::Bytes(18, 44, 74);

 private:
  void RunFrame(std::int64_t delta_us, bool draw);
  void DrawIfNeeded(bool force);
  void PrepareDraw();
  bool PumpEvents();
#ifdef __EMSCRIPTEN__
  void WebFrame();
  void FollowCanvas();
  std::int64_t web_last_us_ = -1;
#endif
  AppOptions options_;
  std::unique_ptr<Scene> scene_;
  std::unique_ptr<EventSystem> events_;
  std::unique_ptr<Renderer> renderer_;
  Node* canvas_ = nullptr;
  std::int64_t frames_drawn_ = 0;
  bool quit_ = false, sdl_video_ = false;
  bool opened_audio_ = false;  // this app looked for the sound card (after its first frame)
  struct Window;
  std::unique_ptr<Window> window_;
  static inline App* current_ = nullptr;
};

}  // namespace engine
