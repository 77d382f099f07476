#pragma once
// A shown top list (world, country, online race): the answer of the score
// service built into rows under a fresh copy of the board's template, every
// second row tinted, avatars downloaded into the rows as they arrive.
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

struct TopListBoard {
  engine::Ref<engine::GameObject> listTemplate;  // holds "Content" with its template row "Item"
  engine::Ref<engine::GameObject> parent;        // the tab's content: the built list goes here
  engine::Vec3 position{0.0f};                   // its local position there
  engine::Ref<engine::GameObject> panelLoading;  // shown until the list is built
  engine::Ref<engine::GameObject> shown;         // the built list, once there is one
  std::vector<std::string> avatars;              // the rows' downloaded pictures, by position
  // World and country lists show their loading panel again for an empty
  // answer; the online-race list leaves everything as it was.
  bool reloadOnEmpty = true;
};

namespace top_list {

// Builds the board from an answer. "null" or empty: no list (false). A
// malformed answer is logged and builds nothing (false). Avatars are
// downloaded only while `downloadAvatars` (the results page is shown).
bool Show(TopListBoard& board, const std::string& answer, bool downloadAvatars);

}  // namespace top_list
