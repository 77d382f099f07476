#pragma once
// The world stream's component types and its level data.
#include <string>

#include "content/DataLoader.h"

// Makes the world's component types creatable from data.
void RegisterWorldTypes();

// Loads the segment templates (data/segments) and then the terrain scenes
// (data/terrain) in one go, so scenes may name segment templates.
content::LoadResult LoadTerrainData(engine::World& world, const std::string& contentDir);
