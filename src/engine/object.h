// SPDX-License-Identifier: GPL-3.0-or-later
// The base of every scene object (nodes and components) and the weak Handle<T> that everyone but
// the owner holds. A handle reads as empty once its object is destroyed, which happens at the end
// of the frame in which Destroy was called.
#pragma once

#include <memory>
#include <type_traits>

namespace engine {

class Object {
 public:
  Object() = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object() = default;

  // True from Destroy until the object is really gone at the end of the frame.
  bool IsDestroying() const { return destroying_; }

  // The token handles watch; it expires with the object.
  std::weak_ptr<void> LifeToken() const { return life_; }

 protected:
  void MarkDestroying() { destroying_ = true; }

 private:
  friend class Scene;
  std::shared_ptr<int> life_ = std::make_shared<int>(0);
  bool destroying_ = false;
};

template <class T>
class Handle {
 public:
  Handle() = default;
  Handle(std::nullptr_t) {}  // NOLINT: an empty handle
  Handle(T* object) {        // NOLINT: any object converts to its handle
    if (object) {
      ptr_ = object;
      life_ = static_cast<const Object*>(object)->LifeToken();
    }
  }
  Handle(T& object) : Handle(&object) {}  // NOLINT
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Handle(const Handle<U>& other) : Handle(other.get()) {}  // NOLINT: derived to base

  T* get() const { return life_.expired() ? nullptr : ptr_; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  void reset() { *this = Handle(); }
  friend bool operator==(const Handle& a, const Handle& b) { return a.get() == b.get(); }
  friend bool operator==(const Handle& a, std::nullptr_t) { return a.get() == nullptr; }

 private:
  T* ptr_ = nullptr;
  std::weak_ptr<void> life_;
};

}  // namespace engine
