// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/scene.h"

#include <algorithm>
#include <climits>
#include <exception>

#include "platform/log.h"

namespace engine {

// Runs a tree of nodes through the phases of a frame, steps its coroutines and carries out queued
// destruction. Each started routine sits in a slot; a phase looks at the innermost routine of the
// chain, and resumes it when what it waits for has come. Components are collected afresh for each
// pass, after their Start has run. Destruction is only marked when asked for and done later in one
// flush, which also stops the routines of the dying components. An exception inside a routine is
// logged here and ends its whole chain.
void Routine::promise_type::unhandled_exception() {
  // The final awaiter does not continue the parent of a failed routine, so the failed one stays
  // the leaf, where Resume finds this flag and destroys the chain from the root.
  failed = true;
  try {
    // Rethrows the exception being handled, so that the clauses below can sort it by type.
    throw;
  } catch (const std::exception& e) {
    platform::Log("engine: a routine stopped on an error: ", e.what());
  } catch (...) {
    platform::Log("engine: a routine stopped on an unknown error");
  }
}

// The slot owns the outermost frame; awaited children live in awaiters inside their parent's
// frame, so destroying root frees the chain. A frame must not be destroyed while it executes: when
// running is set, the stop methods only set stopped, and Resume destroys the frame once control is
// back.
struct Scene::Slot {
  std::uint64_t id = 0;
  Routine::Handle root;
  const Component* owner = nullptr;
  bool stopped = false;
  bool running = false;
};

namespace {
enum class Phase { Fixed, Update, EndOfFrame };

// If A awaits B and B awaits C, this gives C. A child that finishes normally clears the link in
// its parent, which then becomes the leaf again.
Routine::Handle Leaf(Routine::Handle h) {
  while (h.promise().child) h = h.promise().child;
  return h;
}

// The frame and step counts were recorded when the wait began. Comparing them strictly keeps a
// routine from resuming twice in one frame: a NextFrame wait begun in frame 10 is ready from frame
// 11, even if the update phase of frame 10 is still to come.
bool Ready(Routine::promise_type& p, Phase phase) {
  using W = Routine::Wait;
  const std::int64_t frame = Time::frameCount();
  switch (phase) {
    case Phase::Fixed:
      return p.wait == W::Fixed && Time::fixedStepCount() > p.fixed;
    case Phase::EndOfFrame:
      return p.wait == W::EndOfFrame;
    case Phase::Update:
      switch (p.wait) {
        case W::Seconds:
          return p.frame < frame && Time::Microseconds() >= p.until_us;
        case W::Frame:
          return p.frame < frame;
        case W::Until:
          return p.frame < frame && (!p.condition || p.condition());
        case W::Pending:
          return p.pending && p.pending->done;
        case W::None:
          return true;
        default:
          return false;
      }
  }
  return false;
}
}  // namespace

Scene::Scene() {
  current_ = this;
}

Scene::~Scene() {
  // Frames go before nodes, because their locals may still refer to components. Clearing each
  // handle keeps the node teardown below from destroying the same frame again.
  for (auto& slot : routines_)
    if (slot->root) {
      slot->root.destroy();
      slot->root = {};
    }
  while (!roots_.empty()) DestroyNodeNow(roots_.back().get());
  // Catches routines without an owner that teardown callbacks started after the first loop.
  for (auto& slot : routines_)
    if (slot->root) slot->root.destroy();
  routines_.clear();
  if (current_ == this) current_ = nullptr;
}

Node& Scene::CreateRoot(std::string name) {
  auto* n = new Node(*this, std::move(name), nullptr);
  roots_.emplace_back(n);
  redraw_ = true;
  return *n;
}

Node* Scene::Find(std::string_view path) const {
  auto slash = path.find('/');
  std::string_view first = path.substr(0, slash);
  for (auto& r : roots_)
    if (r->name() == first)
      return slash == std::string_view::npos ? r.get() : r->Find(path.substr(slash + 1));
  return nullptr;
}

namespace {
bool PathEndsWith(const Node* n, std::string_view suffix) {
  // Compare name by name from the end: "a/b" matches ".../a/b" but not ".../xa/b".
  while (!suffix.empty()) {
    // The suffix names more levels than the node has ancestors.
    if (!n) return false;
    auto slash = suffix.rfind('/');
    std::string_view last = slash == std::string_view::npos ? suffix : suffix.substr(slash + 1);
    if (n->name() != last) return false;
    suffix = slash == std::string_view::npos ? std::string_view{} : suffix.substr(0, slash);
    n = n->parent();
  }
  return true;
}

Node* FindSuffix(Node& n, std::string_view suffix) {
  // Pruning here drops the whole subtree, so testing each node's own flag on the way down is
  // enough.
  if (!n.activeSelf() || n.IsDestroying()) return nullptr;
  if (PathEndsWith(&n, suffix)) return &n;
  for (auto& c : n.children())
    if (Node* found = FindSuffix(*c, suffix)) return found;
  return nullptr;
}
}  // namespace

Node* Scene::FindActiveBySuffix(std::string_view suffix) const {
  while (!suffix.empty() && suffix.front() == '/') suffix.remove_prefix(1);
  // An empty suffix would match the first active node.
  if (suffix.empty()) return nullptr;
  for (auto& r : roots_)
    if (Node* found = FindSuffix(*r, suffix)) return found;
  return nullptr;
}

void Scene::SetScreenSize(Vec2 size) {
  if (size == screen_) return;
  screen_ = size;
  redraw_ = true;
  for (std::size_t i = 0; i < roots_.size(); ++i) roots_[i]->rectTransform().Changed(true);
}

void Scene::ScheduleStart(Component* c) {
  if (c->start_pending_) return;
  c->start_pending_ = true;
  pending_starts_.emplace_back(c);
}

void Scene::RunStarts() {
  // Starts may create components whose Start also runs now.
  for (std::size_t i = 0; i < pending_starts_.size(); ++i) {
    Component* c = pending_starts_[i].get();
    if (!c) continue;
    // Cleared before the checks, so a component that is inactive now can be scheduled again later.
    c->start_pending_ = false;
    if (c->started_ || !c->isActiveAndEnabled()) continue;
    c->started_ = true;
    c->Start();
  }
  pending_starts_.clear();
}

void Scene::CollectUpdates(Node& n, std::vector<Component*>& out) {
  if (!n.activeSelf() || n.IsDestroying()) return;
  for (auto& c : n.components())
    if (c->enabled_ && c->live_ && c->started_ && !c->IsDestroying()) out.push_back(c.get());
  for (auto& child : n.children()) CollectUpdates(*child, out);
}

void Scene::RunFixedSteps(std::int64_t target_us) {
  // With steps of 20000 µs, a fixed clock at 40000 and a target of 95000 run two steps, to 60000
  // and 80000; the remaining 15000 waits for the next call.
  while (Time::fixedMicroseconds() + Time::kFixedStepUs <= target_us) {
    Time::CountFixedStep();
    RunPass(&Component::FixedUpdate);
    StepPhase(static_cast<int>(Phase::Fixed));
  }
}

void Scene::RunPass(void (Component::*step)()) {
  update_list_.clear();
  for (auto& r : roots_) CollectUpdates(*r, update_list_);
  // The pass works on a local list, so a nested pass cannot change it; moving it back afterwards
  // keeps its capacity.
  auto list = std::move(update_list_);
  for (Component* c : list)
    if (c->isActiveAndEnabled()) (c->*step)();
  update_list_ = std::move(list);
}

void Scene::RunUpdate() {
  RunPass(&Component::Update);
}

void Scene::RunLateUpdate() {
  RunPass(&Component::LateUpdate);
}

// ---- routines ----

RoutineId Scene::StartRoutine(Routine routine, Component* owner) {
  if (!routine.Valid()) return {};
  if (owner && (owner->IsDestroying() || !owner->node().activeInHierarchy())) {
    platform::Log("engine: a routine cannot start on the inactive object ", owner->node().Path());
    return {};
  }
  auto slot = std::make_unique<Slot>();
  slot->id = next_routine_++;
  slot->root = routine.Release();
  slot->owner = owner;
  Slot* raw = slot.get();
  routines_.push_back(std::move(slot));
  // Copied before the routine runs. Ids start at 1, so the empty id of a refused start never names
  // a routine.
  RoutineId id{raw->id};
  Resume(*raw);
  return id;
}

bool Scene::Resume(Slot& slot) {
  if (!slot.root || slot.stopped) return true;
  Routine::Handle leaf = Leaf(slot.root);
  slot.running = true;
  leaf.resume();
  slot.running = false;
  // The leaf is looked up again because the resumed one may have finished, handed control to its
  // parent or begun awaiting a child.
  bool finished = slot.stopped || slot.root.done() || Leaf(slot.root).promise().failed;
  if (finished && slot.root) {
    slot.root.destroy();
    slot.root = {};
  }
  redraw_ = true;  // a routine that ran most likely changed something on screen
  return finished;
}

void Scene::StepPhase(int phase) {
  const std::size_t n = routines_.size();  // routines started meanwhile already ran once
  for (std::size_t i = 0; i < n; ++i) {
    Slot& s = *routines_[i];
    if (!s.root || s.stopped || s.running) continue;
    if (Ready(Leaf(s.root).promise(), static_cast<Phase>(phase))) Resume(s);
  }
  // Slots are removed only after the loop, which keeps the indices valid while routines start and
  // stop others.
  std::erase_if(routines_, [](const auto& s) { return !s->root && !s->running; });
}

void Scene::RunRoutines() {
  StepPhase(static_cast<int>(Phase::Update));
}

void Scene::RunEndOfFrame() {
  StepPhase(static_cast<int>(Phase::EndOfFrame));
}

void Scene::StopRoutine(RoutineId id) {
  for (auto& s : routines_)
    if (s->id == id.value) {
      s->stopped = true;
      if (!s->running && s->root) {
        s->root.destroy();
        s->root = {};
      }
    }
}

void Scene::StopRoutinesOf(const Component* owner) {
  for (auto& s : routines_)
    if (s->owner == owner && s->root) {
      s->stopped = true;
      if (!s->running) {
        s->root.destroy();
        s->root = {};
      }
    }
}

std::size_t Scene::RoutineCount() const {
  std::size_t n = 0;
  for (auto& s : routines_) n += (s->root && !s->stopped) ? 1 : 0;
  return n;
}

// At clock 2000000, waits until 3000000 and 2500000 give 2500000; adding a pending transfer gives
// 2050000, and adding a NextFrame wait gives -1.
std::int64_t Scene::NextWakeMicroseconds() const {
  std::int64_t best = INT64_MAX;
  for (auto& s : routines_) {
    if (!s->root || s->stopped) continue;
    auto& p = Leaf(s->root).promise();
    switch (p.wait) {
      case Routine::Wait::Seconds:
        best = std::min(best, p.until_us);
        break;
      case Routine::Wait::Pending:  // answers are looked at twenty times a second when idle
        best = std::min(best, Time::Microseconds() + 50000);
        break;
      default:
        return -1;
    }
  }
  return best;
}

// ---- destruction ----

void Scene::QueueDestroy(Object* object) {
  if (!object || object->IsDestroying()) return;
  // Marking at once makes a second request a no-op and hides the object from updates and searches
  // before it is freed.
  object->MarkDestroying();
  destroy_queue_.emplace_back(object);
  redraw_ = true;
}

void Scene::FlushDestroyed() {
  // Callbacks may queue more objects while a batch is destroyed, so batches are taken until none
  // is left.
  while (!destroy_queue_.empty()) {
    auto queue = std::move(destroy_queue_);
    destroy_queue_.clear();
    for (auto& h : queue) {
      Object* o = h.get();
      if (!o) continue;  // already gone with its parent
      if (auto* n = dynamic_cast<Node*>(o))
        DestroyNodeNow(n);
      else if (auto* c = dynamic_cast<Component*>(o))
        DestroyComponentNow(c);
    }
  }
}

void Scene::DestroyNodeNow(Node* node) {
  // Deactivation comes first, while the subtree is still unmarked and linked to its parent.
  if (node->activeInHierarchy()) node->Deactivate();
  struct Walk {
    static void Run(Scene& s, Node& n) {
      n.MarkDestroying();
      for (std::size_t i = 0; i < n.components_.size(); ++i) {
        Component* c = n.components_[i].get();
        s.StopRoutinesOf(c);
        c->MarkDestroying();
        if (c->awake_) c->OnDestroy();
        s.StopRoutinesOf(c);
      }
      for (std::size_t i = 0; i < n.children_.size(); ++i) Run(s, *n.children_[i]);
    }
  };
  Walk::Run(*this, *node);
  auto& list = node->parent_ ? node->parent_->children_ : roots_;
  auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == node; });
  if (it != list.end()) {
    // Taken out of the list before it is freed, so destructors never meet a half-erased entry. The
    // children go with their parent.
    auto owned = std::move(*it);
    list.erase(it);
    owned.reset();
  }
  redraw_ = true;
}

void Scene::DestroyComponentNow(Component* c) {
  if (c->live_) {
    // Cleared before the callback, so OnDisable already sees the component as switched off.
    c->live_ = false;
    c->OnDisable();
  }
  StopRoutinesOf(c);
  if (c->awake_) c->OnDestroy();
  StopRoutinesOf(c);
  auto& list = c->node_->components_;
  auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == c; });
  if (it != list.end()) {
    auto owned = std::move(*it);
    list.erase(it);
  }
  redraw_ = true;
}

}  // namespace engine
