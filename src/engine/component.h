// SPDX-License-Identifier: GPL-3.0-or-later
// Components give nodes their behaviour. The scene calls them as a game engine does:
//   Awake      once, when the component first exists on an active node;
//   OnEnable   each time it becomes enabled on an active node (after Awake the first time);
//   Start      once, before its first Update, at the start of the next frame's update pass;
//   Update     every frame while enabled on an active node; LateUpdate after all Updates and
//              routines; FixedUpdate once per 0.02 s physics step;
//   OnDisable  each time it stops being enabled and active (also before it is destroyed);
//   OnDestroy  once, when it is really removed at the end of the frame (if it ever woke).
// Routines started on a component end when its node is deactivated or the component destroyed.
#pragma once

#include <string>

#include "engine/object.h"
#include "engine/routine.h"

namespace engine {

class Node;
class RectTransform;
class Scene;

class Component : public Object {
 public:
  Node& node() const { return *node_; }
  RectTransform& rectTransform() const;
  Scene& scene() const;
  const std::string& name() const;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Enabled, on a node that is active in the hierarchy, and not being destroyed.
  bool isActiveAndEnabled() const;

  // What the drawing and the pointer walks look for in a component, worked out once (a
  // component's type never changes), as they ask it of every component many times a frame.
  enum Role : unsigned { kGraphic = 1, kCanvasGroup = 2, kRectMask = 4 };
  unsigned roles() const;

  template <class T>
  T* GetComponent() const;

  // Runs the routine at once up to its first wait, then steps it every frame. Does nothing (and
  // logs) when the node is inactive, as a routine may not start on an object that is switched off.
  RoutineId StartRoutine(Routine routine);
  void StopRoutine(RoutineId id);
  void StopAllRoutines();

 protected:
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void FixedUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  // The node's rectangle changed size (a resize of the window reaches every node).
  virtual void OnRectTransformDimensionsChange() {}

 private:
  friend class Node;
  friend class Scene;
  friend class RectTransform;
  Node* node_ = nullptr;
  bool enabled_ = true;
  bool awake_ = false;
  bool started_ = false;
  bool start_pending_ = false;
  bool live_ = false;                   // OnEnable called and OnDisable not yet
  mutable unsigned char roles_ = 0xFF;  // not worked out yet
};

// Marks the whole screen for redrawing; every setter of a visible property calls it.
void RequestRedraw();

}  // namespace engine
