#include "engine/core/AppFocus.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace engine {

namespace {

struct State {
  bool inFront = true;
  std::vector<bool> waiting;  // changes posted, not handed on yet
  std::vector<std::pair<int, AppFocus::Listener>> listeners;
  int nextId = 1;
};

State& S() {
  static State s;
  return s;
}

}  // namespace

void AppFocus::Post(bool inFront) {
  State& s = S();
  if (s.inFront == inFront) return;
  s.inFront = inFront;
  s.waiting.push_back(inFront);
}

bool AppFocus::InFront() { return S().inFront; }

int AppFocus::Add(Listener listener) {
  State& s = S();
  s.listeners.emplace_back(s.nextId, std::move(listener));
  return s.nextId++;
}

void AppFocus::Remove(int id) {
  // Emptied, not erased: Dispatch may be walking the list; it drops the empty ones.
  for (auto& [lid, fn] : S().listeners)
    if (lid == id) fn = nullptr;
}

void AppFocus::Dispatch() {
  State& s = S();
  const std::vector<bool> changes = std::move(s.waiting);
  s.waiting.clear();
  for (bool inFront : changes)
    // By index: a listener may add another (heard from the next change on).
    for (size_t i = 0, n = s.listeners.size(); i < n && i < s.listeners.size(); ++i)
      if (Listener fn = s.listeners[i].second) fn(inFront);
  std::erase_if(s.listeners, [](const auto& e) { return !e.second; });
}

void AppFocus::Reset() {
  State& s = S();
  s.inFront = true;
  s.waiting.clear();
  s.listeners.clear();
}

}  // namespace engine
