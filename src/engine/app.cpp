// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/app.h"

#include <SDL.h>
#include <SDL_image.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#include <emscripten/html5.h>

#include "engine/input_field.h"
#include "platform/web/web_keyboard.h"
#endif

#include <algorithm>
#include <map>
#include <string>

#include "engine/audio.h"
#include "engine/canvas.h"
#include "engine/font.h"
#include "engine/gpu_check.h"
#include "engine/renderer.h"
#include "engine/resources.h"
#include "engine/screen.h"
#include "engine/time.h"
#include "platform/log.h"

namespace engine {

struct App::Window {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Surface* surface = nullptr;  // the headless backend's offscreen picture
  // A window drawn by SDL's software renderer: our blitters draw straight into its surface.
  bool software = false;
  std::map<SDL_FingerID, int> fingers;
  SDL_Cursor* cursors[3] = {};  // the system cursors by CursorShape, made when first wanted
  ~Window() {
    for (SDL_Cursor* c : cursors)
      if (c) SDL_FreeCursor(c);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    if (surface) SDL_FreeSurface(surface);
  }
};

App::App(AppOptions options)
    : options_(std::move(options)),
      scene_(std::make_unique<Scene>()),
      events_(std::make_unique<EventSystem>(*scene_)),
      window_(std::make_unique<Window>()) {
  current_ = this;
  Time::Reset();
  if (!options_.assets.empty()) Resources::SetRoot(options_.assets);
  int w = std::max(1, options_.width), h = std::max(1, options_.height);
  scene_->SetScreenSize({static_cast<float>(w), static_cast<float>(h)});
  Screen::Set(w, h);
  canvas_ = &scene_->CreateRoot("Canvas");
  canvas_->AddComponent<Canvas>();
}

App::~App() {
  // The device this app opened closes before the scene goes: the mixing thread then no longer
  // reads the clips and streams the scene held.
  if (opened_audio_) AudioDevice::Close();
  scene_.reset();  // components go first: they may still talk to the renderer or the audio
  renderer_.reset();
  window_.reset();
  if (sdl_video_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  if (current_ == this) current_ = nullptr;
}

SDL_Window* App::sdlWindow() const {
  return window_->window;
}
SDL_Renderer* App::sdlRenderer() const {
  return window_->renderer;
}

Canvas& App::canvasComponent() {
  return *canvas_->GetComponent<Canvas>();
}

Vec2 App::screenSize() const {
  return scene_->screenSize();
}

App::InitResult App::Init(std::string* error) {
  std::string message;
  if (!Fonts::Init(&message)) {
    if (error) *error = message;
    return InitResult::NoFont;
  }
  int w = std::max(1, options_.width), h = std::max(1, options_.height);
  if (options_.headless) {
    window_->surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (window_->surface) window_->renderer = SDL_CreateSoftwareRenderer(window_->surface);
    if (!window_->renderer) {
      if (error) *error = std::string("the offscreen surface failed: ") + SDL_GetError();
      return InitResult::NoVideo;
    }
  } else {
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");  // touches arrive as touches only
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_VIDEO_HIGHDPI_DISABLED, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
      if (error) *error = std::string("no display: ") + SDL_GetError();
      return InitResult::NoVideo;
    }
    sdl_video_ = true;
    if (options_.fitDesktop) {
      // About 80 % of the desktop's usable height, in the portrait proportions of the screens.
      SDL_Rect usable;
      if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 0) {
        h = std::max(480, usable.h * 8 / 10);
        w = std::min(usable.w, h * 9 / 16);
      }
    }
    int x = options_.x.value_or(SDL_WINDOWPOS_CENTERED);
    int y = options_.y.value_or(SDL_WINDOWPOS_CENTERED);
    if (options_.x && options_.y) {
      // A remembered place is used only while its title bar is on some display: a monitor
      // unplugged since must not leave the window out of reach.
      bool onscreen = false;
      for (int d = 0; d < SDL_GetNumVideoDisplays() && !onscreen; ++d) {
        SDL_Rect b;
        if (SDL_GetDisplayBounds(d, &b) != 0) continue;
        onscreen =
            x + std::min(w, 100) > b.x && x < b.x + b.w - 50 && y >= b.y - 10 && y < b.y + b.h - 50;
      }
      if (!onscreen) x = y = SDL_WINDOWPOS_CENTERED;
    }
#ifdef __EMSCRIPTEN__
    // The page's canvas is sized in device pixels by the loop (FollowCanvas), the page's style
    // keeps it filling the page: nothing for SDL to resize or scale.
    const Uint32 window_flags = 0;
#else
    const Uint32 window_flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
#endif
    window_->window = SDL_CreateWindow(options_.title.c_str(), x, y, w, h, window_flags);
    if (!window_->window) {
      if (error) *error = std::string("the window did not open: ") + SDL_GetError();
      return InitResult::NoVideo;
    }
    // OpenGL is loaded only where it can be a real GPU: a software rasteriser behind it (as
    // under a virtual display or without a GPU driver) costs a large library, its threads and
    // its memory, and draws no faster than our own blitters on the window's surface.
    std::string why;
    bool software = options_.software;
    if (software)
      why = "asked for";
    else if (!GpuLikely(window_->window, &why))
      software = true;
    if (!software) {
      Uint32 flags = SDL_RENDERER_ACCELERATED | (options_.vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
      window_->renderer = SDL_CreateRenderer(window_->window, -1, flags);
      if (!window_->renderer) {
        platform::Log("engine: no accelerated renderer (", SDL_GetError(),
                      "), drawing in software");
      } else if (std::string gl = SoftwareGl(window_->renderer); !gl.empty()) {
        platform::Log("engine: OpenGL is the software rasteriser ", gl,
                      ", drawing with our own blitters");
        SDL_DestroyRenderer(window_->renderer);
        window_->renderer = nullptr;
      }
    } else {
      platform::Log("engine: drawing in software without OpenGL (", why, ")");
    }
    if (!window_->renderer) {
      // The window's own surface, shown without going through OpenGL.
      SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
      window_->renderer = SDL_CreateRenderer(window_->window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!window_->renderer) {
      if (error) *error = std::string("no renderer: ") + SDL_GetError();
      return InitResult::NoVideo;
    }
    SDL_RendererInfo info;
    window_->software = SDL_GetRendererInfo(window_->renderer, &info) == 0 &&
                        (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    SDL_StopTextInput();
#ifdef __EMSCRIPTEN__
    // A phone's browser opens its keyboard only for a focused text element of the page: the
    // page's hidden one stands in for the game's field while it is focused. A physical keyboard
    // still types through SDL, which keeps its keys out of that element.
    events_->onTextInputWanted = [this](bool on) {
      on ? SDL_StartTextInput() : SDL_StopTextInput();
      Node* node = on ? events_->selected() : nullptr;
      InputField* field = node ? node->GetComponent<InputField>() : nullptr;
      if (!field) {
        platform::web::HideKeyboard();
        return;
      }
      using Kind = platform::web::KeyboardKind;
      Kind kind = Kind::Text;
      switch (field->contentType()) {
        case InputField::ContentType::Password:
          kind = Kind::Password;
          break;
        case InputField::ContentType::Pin:
          kind = Kind::Pin;
          break;
        case InputField::ContentType::EmailAddress:
          kind = Kind::Email;
          break;
        case InputField::ContentType::IntegerNumber:
          kind = Kind::Number;
          break;
        case InputField::ContentType::Standard:
          break;
      }
      platform::web::ShowKeyboard(field->text(), kind);
    };
#else
    events_->onTextInputWanted = [](bool on) { on ? SDL_StartTextInput() : SDL_StopTextInput(); };
#endif
    events_->onCursorShape = [this](CursorShape shape) {
      const int i = static_cast<int>(shape);
      static constexpr SDL_SystemCursor kinds[] = {SDL_SYSTEM_CURSOR_ARROW, SDL_SYSTEM_CURSOR_HAND,
                                                   SDL_SYSTEM_CURSOR_CROSSHAIR};
      if (!window_->cursors[i]) window_->cursors[i] = SDL_CreateSystemCursor(kinds[i]);
      if (window_->cursors[i]) SDL_SetCursor(window_->cursors[i]);
    };
  }
  renderer_ = std::make_unique<Renderer>(window_->renderer, window_->surface);
  PrepareDraw();
  Vec2 out = renderer_->outputSize();
  scene_->SetScreenSize(out);
  Screen::Set(static_cast<int>(out.x), static_cast<int>(out.y));
  return InitResult::Ok;
}

void App::RunFrame(std::int64_t delta_us, bool draw) {
  Time::BeginFrame(delta_us);
  if (onFrame) onFrame();
  scene_->RunFixedSteps(Time::Microseconds());
  scene_->RunStarts();
  scene_->RunUpdate();
  scene_->RunRoutines();
  scene_->RunLateUpdate();
  if (draw) DrawIfNeeded(false);
  scene_->RunEndOfFrame();
  scene_->FlushDestroyed();
}

void App::DrawIfNeeded(bool force) {
  if (!renderer_) return;
  if (!force && !scene_->redrawRequested()) return;
  scene_->ClearRedraw();
  PrepareDraw();
  renderer_->DrawScene(*scene_, background);
  if (window_->window) SDL_RenderPresent(window_->renderer);
  if (++frames_drawn_ == 1) {
    // The sound card is looked for once the window shows its first picture, beside the game.
    if (options_.audio && !options_.headless) {
      AudioDevice::OpenInBackground();
      opened_audio_ = true;
    }
    if (onFirstDraw) onFirstDraw();
  }
}

void App::Step(double seconds, double maxFrame) {
  std::int64_t total = Time::ToMicroseconds(seconds);
  std::int64_t frame = std::max<std::int64_t>(1, Time::ToMicroseconds(maxFrame));
  while (total > 0) {
    std::int64_t d = std::min(frame, total);
    RunFrame(d, options_.drawWhileStepping);
    total -= d;
  }
}

void App::Frame(double seconds) {
  RunFrame(Time::ToMicroseconds(seconds), options_.drawWhileStepping);
}

void App::Tap(Vec2 p) {
  events_->PointerDown(p, -1);
  events_->PointerUp(p, -1);
}

void App::ToggleFullScreen() {
  if (!window_->window) return;
  SDL_SetWindowFullscreen(window_->window, fullScreen() ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  scene_->RequestRedrawNow();
}

bool App::fullScreen() const {
  return window_->window &&
         (SDL_GetWindowFlags(window_->window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

std::optional<App::WindowPlace> App::windowPlace() const {
  if (!window_->window || fullScreen()) return std::nullopt;
  if (SDL_GetWindowFlags(window_->window) & (SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED))
    return std::nullopt;
  WindowPlace p;
  SDL_GetWindowPosition(window_->window, &p.x, &p.y);
  SDL_GetWindowSize(window_->window, &p.width, &p.height);
  return p;
}

void App::Resize(int width, int height) {
  width = std::max(1, width);
  height = std::max(1, height);
  if (window_->window) {
    SDL_SetWindowSize(window_->window, width, height);
  } else if (window_->surface) {
    renderer_.reset();
    SDL_DestroyRenderer(window_->renderer);
    SDL_FreeSurface(window_->surface);
    window_->surface =
        SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    window_->renderer = window_->surface ? SDL_CreateSoftwareRenderer(window_->surface) : nullptr;
    if (window_->renderer)
      renderer_ = std::make_unique<Renderer>(window_->renderer, window_->surface);
  }
  Vec2 size = renderer_ ? renderer_->outputSize()
                        : Vec2{static_cast<float>(width), static_cast<float>(height)};
  scene_->SetScreenSize(size);
  Screen::Set(static_cast<int>(size.x), static_cast<int>(size.y));
}

void App::PrepareDraw() {
  if (!window_->software || !renderer_) return;
  // Asking for the output size lets the software renderer take the window's current surface
  // (a resize replaces it); the blitters then draw into that one.
  renderer_->outputSize();
  renderer_->SetDirectTarget(SDL_GetWindowSurface(window_->window));
}

bool App::Screenshot(const std::filesystem::path& file, std::string* error) {
  if (!renderer_) {
    if (error) *error = "nothing draws in this app";
    return false;
  }
  PrepareDraw();
  renderer_->DrawScene(*scene_, background);
  Vec2 size = renderer_->outputSize();
  int w = static_cast<int>(size.x), h = static_cast<int>(size.y);
  SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!shot) {
    if (error) *error = SDL_GetError();
    return false;
  }
  bool ok = SDL_RenderReadPixels(window_->renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, shot->pixels,
                                 shot->pitch) == 0 &&
            IMG_SavePNG(shot, file.string().c_str()) == 0;
  if (!ok && error) *error = SDL_GetError();
  SDL_FreeSurface(shot);
  if (window_->window) scene_->RequestRedrawNow();  // the shot was drawn but not shown
  return ok;
}

bool App::PumpEvents() {
  bool any = false;
  SDL_Event e;
  Vec2 out = renderer_ ? renderer_->outputSize() : scene_->screenSize();
  int ww = 1, wh = 1;
  if (window_->window) SDL_GetWindowSize(window_->window, &ww, &wh);
  float kx = out.x / std::max(1, ww), ky = out.y / std::max(1, wh);
  auto mouse = [&](int x, int y) { return Vec2{x * kx, out.y - y * ky}; };
#ifdef __EMSCRIPTEN__
  // What the phone's keyboard typed into the page's element, as the keys a physical one sends.
  for (const auto& edit : platform::web::TakeKeyboardEdits()) {
    any = true;
    KeyEventData key;
    key.key = "Backspace";
    for (int i = 0; i < edit.backspaces; ++i) events_->KeyDown(key);
    if (!edit.text.empty()) events_->TextInput(edit.text);
  }
#endif
  while (SDL_PollEvent(&e)) {
    any = true;
    switch (e.type) {
      case SDL_QUIT:
        quit_ = true;
        break;
      case SDL_APP_WILLENTERBACKGROUND:
        FocusLost.Raise();
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
            e.window.event == SDL_WINDOWEVENT_MINIMIZED)
          FocusLost.Raise();
        // The mouse leaving the window leaves whatever it hovered (a sea's aiming preview).
        if (e.window.event == SDL_WINDOWEVENT_LEAVE && !events_->AnyPointerDown())
          events_->PointerMove({-1e6f, -1e6f}, -1);
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
            e.window.event == SDL_WINDOWEVENT_RESIZED) {
          Vec2 size = renderer_->outputSize();
          scene_->SetScreenSize(size);
          Screen::Set(static_cast<int>(size.x), static_cast<int>(size.y));
          out = size;
          SDL_GetWindowSize(window_->window, &ww, &wh);
          kx = out.x / std::max(1, ww);
          ky = out.y / std::max(1, wh);
        }
        scene_->RequestRedrawNow();
        break;
      case SDL_MOUSEBUTTONDOWN:
        if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
          events_->PointerDown(mouse(e.button.x, e.button.y), -1);
        break;
      case SDL_MOUSEBUTTONUP:
        if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
          events_->PointerUp(mouse(e.button.x, e.button.y), -1);
        if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_RIGHT)
          events_->SecondaryClick(mouse(e.button.x, e.button.y));
        break;
      case SDL_MOUSEMOTION:
        if (e.motion.which != SDL_TOUCH_MOUSEID)
          events_->PointerMove(mouse(e.motion.x, e.motion.y), -1);
        break;
      case SDL_MOUSEWHEEL: {
        int x = 0, y = 0;
        SDL_GetMouseState(&x, &y);
        events_->Scroll(mouse(x, y),
                        {static_cast<float>(e.wheel.x), static_cast<float>(e.wheel.y)});
        break;
      }
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        auto& f = window_->fingers;
        auto it = f.find(e.tfinger.fingerId);
        int id = 0;
        if (it != f.end()) {
          id = it->second;
        } else {
          // A finger that is not followed (one lands while another is down and multi-touch is
          // off, or its press was never seen) is ignored until it lifts.
          if (e.type != SDL_FINGERDOWN) break;
          if (!f.empty() && multiTouchAllowed && !multiTouchAllowed()) break;
          while (std::any_of(f.begin(), f.end(), [&](auto& kv) { return kv.second == id; })) ++id;
          f[e.tfinger.fingerId] = id;
        }
        Vec2 p{e.tfinger.x * out.x, (1 - e.tfinger.y) * out.y};
        if (e.type == SDL_FINGERDOWN) events_->PointerDown(p, id);
        if (e.type == SDL_FINGERMOTION) events_->PointerMove(p, id);
        if (e.type == SDL_FINGERUP) {
          events_->PointerUp(p, id);
          f.erase(e.tfinger.fingerId);
        }
        break;
      }
      case SDL_TEXTINPUT:
        events_->TextInput(e.text.text);
        break;
      case SDL_KEYDOWN: {
        const SDL_Keycode sym = e.key.keysym.sym;
        if (sym == SDLK_F11 && !e.key.repeat) {
          ToggleFullScreen();
          break;
        }
        KeyEventData key;
        key.key = sym == SDLK_KP_ENTER ? "Return" : SDL_GetKeyName(sym);
        key.shift = (e.key.keysym.mod & KMOD_SHIFT) != 0;
        key.ctrl = (e.key.keysym.mod & KMOD_CTRL) != 0;
        key.alt = (e.key.keysym.mod & KMOD_ALT) != 0;
        if (!key.key.empty()) events_->KeyDown(key);
        break;
      }
      default:
        break;
    }
  }
  return any;
}

#ifdef __EMSCRIPTEN__
// In the browser the page owns the loop: it calls back once per display frame, and the program
// must return to it between frames or nothing is shown and no input arrives. Run hands the loop
// over and does not return (the app must outlive main's stack frame; the page ends with its tab).
int App::Run() {
  if (!renderer_) return 1;
  scene_->RequestRedrawNow();
  web_last_us_ = -1;
  emscripten_set_main_loop_arg([](void* self) { static_cast<App*>(self)->WebFrame(); }, this, 0,
                               true);
  return 0;
}

// The canvas keeps the page's size in device pixels, so that a phone's screen is drawn sharp:
// the page's style stretches it over the page, and a new size (a turned phone, a resized
// window, a zoom) resizes the window, which lays the scene out again.
void App::FollowCanvas() {
  if (!window_->window) return;
  double css_w = 0, css_h = 0;
  if (emscripten_get_element_css_size("#canvas", &css_w, &css_h) != EMSCRIPTEN_RESULT_SUCCESS)
    return;
  const double ratio = std::max(1.0, emscripten_get_device_pixel_ratio());
  const int w = static_cast<int>(css_w * ratio + 0.5), h = static_cast<int>(css_h * ratio + 0.5);
  int ww = 0, wh = 0;
  SDL_GetWindowSize(window_->window, &ww, &wh);
  if (w > 0 && h > 0 && (w != ww || h != wh)) SDL_SetWindowSize(window_->window, w, h);
}

void App::WebFrame() {
  const std::int64_t t = static_cast<std::int64_t>(emscripten_get_now() * 1000.0);
  FollowCanvas();
  PumpEvents();
  if (quit_) {
    emscripten_cancel_main_loop();
    return;
  }
  // A tab in the background gets no frames at all; coming back counts as a third of a second.
  const std::int64_t delta =
      web_last_us_ < 0 ? 0 : std::clamp<std::int64_t>(t - web_last_us_, 0, 333333);
  web_last_us_ = t;
  RunFrame(delta, true);
}
#else
int App::Run() {
  if (!renderer_) return 1;
  const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
  auto now_us = [&] {
    return static_cast<std::int64_t>(static_cast<double>(SDL_GetPerformanceCounter()) / freq * 1e6);
  };
  // Video drivers without an event wait of their own (the dummy one) would make SDL poll every
  // millisecond; there the loop sleeps in short naps instead.
  const char* driver = SDL_GetCurrentVideoDriver();
  const bool real_wait =
      driver && std::string(driver) != "dummy" && std::string(driver) != "offscreen";
  std::int64_t last = now_us();
  std::int64_t planned = 0;  // how long the loop meant to sleep before this frame
  scene_->RequestRedrawNow();
  while (!quit_) {
    PumpEvents();
    if (quit_) break;
    std::int64_t t = now_us();
    // A pause far longer than planned (a dragged window, a sleeping laptop) counts as a third of
    // a second at most, so that nothing jumps.
    std::int64_t delta = std::clamp<std::int64_t>(t - last, 0, planned + 333333);
    last = t;
    RunFrame(delta, true);

    // Wait for the next frame slot, or much longer while nothing moves.
    int fps = targetFrameRateSource ? targetFrameRateSource() : options_.targetFrameRate;
    std::int64_t interval = fps > 0 ? 1000000 / fps : 0;
    std::int64_t wait = interval - (now_us() - t);
    bool idle = !scene_->redrawRequested() && !events_->AnyPointerDown();
    std::int64_t wake = scene_->NextWakeMicroseconds();
    if (idle && wake != -1) {
      // Nothing animates: sleep until a routine is due (at most a second) or input arrives.
      std::int64_t until = wake == INT64_MAX ? 1000000 : wake - Time::Microseconds();
      wait = std::clamp<std::int64_t>(until, wait, 1000000);
    }
    planned = std::max<std::int64_t>(wait, 0);
    if (wait <= 0) continue;
    if (real_wait) {
      SDL_WaitEventTimeout(nullptr, static_cast<int>((wait + 999) / 1000));
      continue;
    }
    const std::int64_t until = now_us() + wait;
    for (std::int64_t left = wait; left > 0 && !SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
         left = until - now_us()) {
      SDL_Delay(static_cast<Uint32>(std::min<std::int64_t>(left / 1000 + 1, 50)));
      SDL_PumpEvents();
    }
  }
  return 0;
}
#endif
}  // namespace engine
