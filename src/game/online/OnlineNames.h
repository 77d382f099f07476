#pragma once
// The player's and the room's online names as typed: trimmed, and kept to
// the characters the save store can check (letters, digits, '.', ',', '-',
// '/'), so a saved name verifies at the next start. ';' joins the player
// list on the wire, so it never stays in a name either.
#include <string>

namespace online_names {

// Longest name kept, in characters (the room service takes 32 bytes).
constexpr size_t kMaxLength = 16;

// The typed text made a name: outer spaces trimmed, every character the
// store cannot hold dropped, cut to kMaxLength. "" when nothing is left.
std::string Clean(const std::string& typed);

}  // namespace online_names
