// SPDX-License-Identifier: GPL-3.0-or-later
// The scene: the root nodes, the frame phases the App runs, the routines and the queue of objects
// to destroy at the end of the frame. One scene exists per App.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/node.h"
#include "engine/routine.h"

namespace engine {

class Scene {
 public:
  Scene();
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  // A new root node; its parent rectangle is the whole screen.
  Node& CreateRoot(std::string name);
  const std::vector<std::unique_ptr<Node>>& roots() const { return roots_; }
  // A node by its full path from a root ("Canvas/MenuMain/button_single").
  Node* Find(std::string_view path) const;
  // The first active node in tree order whose path ends with the given names, e.g.
  // "MenuMain/button_single" matches "Canvas/Menus/MenuMain/button_single".
  Node* FindActiveBySuffix(std::string_view suffix) const;

  // The screen in pixels; a change lays every canvas out again.
  Vec2 screenSize() const { return screen_; }
  void SetScreenSize(Vec2 size);

  // Frame phases, in the order the App runs them.
  void RunFixedSteps(std::int64_t target_us);
  void RunStarts();
  void RunUpdate();
  void RunRoutines();
  void RunLateUpdate();
  void RunEndOfFrame();
  void FlushDestroyed();

  RoutineId StartRoutine(Routine routine, Component* owner);
  void StopRoutine(RoutineId id);
  void StopRoutinesOf(const Component* owner);
  std::size_t RoutineCount() const;
  // The earliest clock time (microseconds) a waiting routine wants, or -1 when some routine
  // needs every frame; INT64_MAX when none waits on the clock.
  std::int64_t NextWakeMicroseconds() const;

  void QueueDestroy(Object* object);
  bool redrawRequested() const { return redraw_; }
  void ClearRedraw() { redraw_ = false; }
  void RequestRedrawNow() { redraw_ = true; }

  static Scene* Current() { return current_; }

 private:
  friend class Node;
  friend class Component;
  friend void RequestRedraw();
  struct Slot;
  void StepPhase(int phase);
  bool Resume(Slot& slot);
  void DestroyNodeNow(Node* node);
  void DestroyComponentNow(Component* c);
  void ScheduleStart(Component* c);
  void CollectUpdates(Node& n, std::vector<Component*>& out);
  // Calls `step` on every component that was live, enabled and started when the pass began, in
  // tree order, skipping those switched off by an earlier one of the same pass.
  void RunPass(void (Component::*step)());

  std::vector<std::unique_ptr<Node>> roots_;
  std::vector<Handle<Component>> pending_starts_;
  std::vector<std::unique_ptr<Slot>> routines_;
  std::uint64_t next_routine_ = 1;
  std::vector<Handle<Object>> destroy_queue_;
  std::vector<Component*> update_list_;
  Vec2 screen_{1080, 1920};
  bool redraw_ = true;
  static inline Scene* current_ = nullptr;
};

}  // namespace engine
