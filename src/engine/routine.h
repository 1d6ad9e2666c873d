// SPDX-License-Identifier: GPL-3.0-or-later
// Routines: resumable work written as C++20 coroutines and stepped by the engine on the main
// thread.
//
//   engine::Routine Blinker::Blink() {
//     for (;;) {
//       image->SetVisible(!image->Visible());
//       co_await engine::WaitSeconds{0.5};
//     }
//   }
//   ...
//   StartRoutine(Blink());   // on a component: runs at once up to the first wait
//
// A routine waits for seconds of the engine clock (WaitSeconds), the next frame (NextFrame), the
// end of the current frame (EndOfFrame), the next physics step of 0.02 s (FixedStep), a condition
// (WaitUntil), a Transfer<T> that someone completes later (an HTTP reply), or another routine
// (co_await Child()). It ends when its owner component is destroyed or its node deactivated, or
// when stopped.
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "engine/time.h"

namespace engine {

struct WaitSeconds {
  double seconds = 0;
};
struct NextFrame {};
struct EndOfFrame {};
struct FixedStep {};
using WaitPhysicsStep = FixedStep;
struct WaitUntil {
  std::function<bool()> condition;
};

namespace detail {
struct PendingBase {
  bool done = false;
  virtual ~PendingBase() = default;
};
template <class T>
struct Pending : PendingBase {
  std::optional<T> value;
};
template <>
struct Pending<void> : PendingBase {};
}  // namespace detail

// A result that arrives later. The producer keeps a copy and calls Complete; a routine that
// co_awaits it resumes on the next frame after completion with the value.
template <class T = void>
class Transfer {
 public:
  Transfer() : state_(std::make_shared<detail::Pending<T>>()) {}
  template <class U = T>
  requires(!std::is_void_v<U>) void Complete(U value) {
    if (state_->done) return;
    state_->value = std::move(value);
    state_->done = true;
  }
  void Complete() requires std::is_void_v<T> { state_->done = true; }
  bool Done() const { return state_->done; }
  template <class U = T>
  requires(!std::is_void_v<U>) const U& Result() const { return *state_->value; }
  const std::shared_ptr<detail::Pending<T>>& State() const { return state_; }

 private:
  std::shared_ptr<detail::Pending<T>> state_;
};

class Routine {
 public:
  enum class Wait { None, Seconds, Frame, EndOfFrame, Fixed, Until, Pending, Child };

  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  struct promise_type {
    Wait wait = Wait::None;
    std::int64_t until_us = 0;
    std::int64_t frame = 0;
    std::int64_t fixed = 0;
    std::function<bool()> condition;
    std::shared_ptr<detail::PendingBase> pending;
    Handle child;         // the routine this one awaits
    Handle continuation;  // the routine awaiting this one
    bool failed = false;

    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
      std::coroutine_handle<> await_suspend(Handle h) noexcept {
        auto& p = h.promise();
        if (p.continuation && !p.failed) {
          p.continuation.promise().child = {};
          return p.continuation;
        }
        return std::noop_coroutine();
      }
      void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();

    struct SimpleAwaiter {
      bool ready;
      bool await_ready() const noexcept { return ready; }
      void await_suspend(std::coroutine_handle<>) const noexcept {}
      void await_resume() const noexcept {}
    };
    SimpleAwaiter Suspend(Wait kind) {
      wait = kind;
      frame = Time::frameCount();
      fixed = Time::fixedStepCount();
      return {false};
    }
    SimpleAwaiter await_transform(WaitSeconds w) {
      until_us = Time::Microseconds() + Time::ToMicroseconds(w.seconds);
      return Suspend(Wait::Seconds);
    }
    SimpleAwaiter await_transform(NextFrame) { return Suspend(Wait::Frame); }
    SimpleAwaiter await_transform(EndOfFrame) { return Suspend(Wait::EndOfFrame); }
    SimpleAwaiter await_transform(FixedStep) { return Suspend(Wait::Fixed); }
    SimpleAwaiter await_transform(WaitUntil w) {
      if (w.condition && w.condition()) return {true};
      condition = std::move(w.condition);
      return Suspend(Wait::Until);
    }
    template <class T>
    auto await_transform(const Transfer<T>& t) {
      struct Awaiter {
        std::shared_ptr<detail::Pending<T>> state;
        promise_type* self;
        bool await_ready() const noexcept { return state->done; }
        void await_suspend(std::coroutine_handle<>) noexcept {
          self->pending = state;
          self->Suspend(Wait::Pending);
        }
        T await_resume() {
          self->pending.reset();
          if constexpr (!std::is_void_v<T>) return *state->value;
        }
      };
      return Awaiter{t.State(), this};
    }
    auto await_transform(Routine&& r);
  };

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (handle_) handle_.destroy();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() {
    if (handle_) handle_.destroy();
  }

  bool Valid() const { return static_cast<bool>(handle_); }
  bool Done() const { return !handle_ || handle_.done(); }
  Handle Release() { return std::exchange(handle_, {}); }
  Handle Get() const { return handle_; }

 private:
  Handle handle_;
};

inline auto Routine::promise_type::await_transform(Routine&& r) {
  struct Awaiter {
    Routine child;
    promise_type* self;
    bool await_ready() const noexcept { return child.Done(); }
    std::coroutine_handle<> await_suspend(Handle parent) noexcept {
      auto h = child.Get();
      h.promise().continuation = parent;
      self->child = h;
      self->wait = Wait::Child;
      return h;  // the child runs at once, up to its first wait
    }
    void await_resume() noexcept { self->wait = Wait::None; }
  };
  return Awaiter{std::move(r), this};
}

// Names one started routine so that its owner can stop it.
struct RoutineId {
  std::uint64_t value = 0;
  explicit operator bool() const { return value != 0; }
  bool operator==(const RoutineId&) const = default;
};

}  // namespace engine
