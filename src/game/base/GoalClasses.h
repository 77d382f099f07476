#pragma once
// Level data of the goal items, handed to the registry by the resource holder.
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

// Pictures and sound clips are named assets; empty means none.
using Picture = std::string;
using SoundClip = std::string;

// One kind of mission item: its icon in dialogs and panels, its road model.
struct ListMissionsClass {
  Picture icon;
  engine::Ref<engine::GameObject> model;
};

// One challenge letter and its road model.
struct ListChallengeClass {
  std::string value;
  engine::Ref<engine::GameObject> model;
};
