#pragma once
// The profile values as the registry holds them, one (field, value) pair
// each, in load order: what `zembrick profile` prints for players and support.
#include <string>
#include <utility>
#include <vector>

std::vector<std::pair<std::string, std::string>> ProfileReport();
