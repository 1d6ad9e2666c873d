// SPDX-License-Identifier: GPL-3.0-or-later
// Two kinds of handler lists.
//
// Event<Args...> is a class-wide notification (a static member of the class that raises it). Add
// returns a Subscription; the handler stays registered exactly as long as the subscription lives,
// so a screen object that holds its subscriptions never hears a notification after it is gone.
//
// Listeners<Args...> is the per-widget list behind a button's onClick or a toggle's
// onValueChanged: AddListener, RemoveAllListeners, Invoke, Count.
//
// Both tolerate handlers that add or remove handlers (or destroy the owner) while being raised: a
// handler removed during a raise is not called afterwards, one added is called from the next raise.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

// Keeps a handler registered until it is destroyed or Reset.
class Subscription {
 public:
  Subscription() = default;
  explicit Subscription(std::function<void()> remove) : remove_(std::move(remove)) {}
  Subscription(Subscription&& o) noexcept : remove_(std::move(o.remove_)) { o.remove_ = nullptr; }
  Subscription& operator=(Subscription&& o) noexcept {
    if (this != &o) {
      Reset();
      remove_ = std::move(o.remove_);
      o.remove_ = nullptr;
    }
    return *this;
  }
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;
  ~Subscription() { Reset(); }
  void Reset() {
    if (remove_) {
      auto remove = std::move(remove_);
      remove_ = nullptr;
      remove();
    }
  }
  bool Active() const { return static_cast<bool>(remove_); }

 private:
  std::function<void()> remove_;
};

// A group of subscriptions that end together, for a component that listens to several events.
class Subscriptions {
 public:
  void operator+=(Subscription s) { items_.push_back(std::move(s)); }
  void Clear() { items_.clear(); }
  std::size_t size() const { return items_.size(); }

 private:
  std::vector<Subscription> items_;
};

namespace detail {
template <class... Args>
struct HandlerList {
  struct Entry {
    std::uint64_t id;
    std::function<void(Args...)> fn;
    bool removed = false;
  };
  std::vector<Entry> entries;
  std::uint64_t next = 1;
  int raising = 0;

  std::uint64_t Add(std::function<void(Args...)> fn) {
    entries.push_back({next, std::move(fn)});
    return next++;
  }
  void Remove(std::uint64_t id) {
    for (auto& e : entries)
      if (e.id == id) e.removed = true;
    Compact();
  }
  void RemoveAll() {
    for (auto& e : entries) e.removed = true;
    Compact();
  }
  void Compact() {
    if (raising > 0) return;
    std::erase_if(entries, [](const Entry& e) { return e.removed; });
  }
  std::size_t Count() const {
    std::size_t n = 0;
    for (auto& e : entries) n += e.removed ? 0 : 1;
    return n;
  }
  template <class... Call>
  void Raise(Call&&... args) {
    ++raising;
    const std::size_t n = entries.size();  // handlers added meanwhile wait for the next raise
    for (std::size_t i = 0; i < n; ++i) {
      if (entries[i].removed) continue;
      auto fn = entries[i].fn;  // a copy: the entry may move while it runs
      fn(args...);
    }
    --raising;
    Compact();
  }
};
}  // namespace detail

template <class... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;

  [[nodiscard]] Subscription Add(Handler handler) {
    auto id = list_->Add(std::move(handler));
    std::weak_ptr<detail::HandlerList<Args...>> weak = list_;
    return Subscription([weak, id] {
      if (auto list = weak.lock()) list->Remove(id);
    });
  }
  template <class... Call>
  void Raise(Call&&... args) {
    auto keep = list_;  // the event may not die while raised, but be safe with statics
    keep->Raise(std::forward<Call>(args)...);
  }
  template <class... Call>
  void operator()(Call&&... args) {
    Raise(std::forward<Call>(args)...);
  }
  std::size_t Count() const { return list_->Count(); }

 private:
  std::shared_ptr<detail::HandlerList<Args...>> list_ =
      std::make_shared<detail::HandlerList<Args...>>();
};

template <class... Args>
class Listeners {
 public:
  using Handler = std::function<void(Args...)>;
  using Id = std::uint64_t;

  Id AddListener(Handler handler) { return list_->Add(std::move(handler)); }
  void RemoveListener(Id id) { list_->Remove(id); }
  void RemoveAllListeners() { list_->RemoveAll(); }
  template <class... Call>
  void Invoke(Call&&... args) {
    auto keep = list_;  // a handler may destroy the widget that owns this list
    keep->Raise(std::forward<Call>(args)...);
  }
  std::size_t Count() const { return list_->Count(); }

 private:
  std::shared_ptr<detail::HandlerList<Args...>> list_ =
      std::make_shared<detail::HandlerList<Args...>>();
};

}  // namespace engine
