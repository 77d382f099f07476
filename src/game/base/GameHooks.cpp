/*
 * Expands the list in ZEM_GAME_HOOKS once per task with a local macro, so a hook added to that
 * list is emptied, checked and named here without another edit.
 */
#include "game/base/GameHooks.h"

#include "engine/core/TypeInfo.h"

namespace {
// The third column of the list names these constants, so `need` becomes true or false in the
// macros below.
constexpr bool needed = true;
constexpr bool pending = false;
}  // namespace

void GameHooks::Reset() {
#define ZEM_GAME_HOOK_RESET(name, signature, need) name = nullptr;
  ZEM_GAME_HOOKS(ZEM_GAME_HOOK_RESET)
#undef ZEM_GAME_HOOK_RESET
}

std::vector<std::string> GameHooks::Unbound() {
  std::vector<std::string> names;
// #name turns the member's own name into the text reported.
#define ZEM_GAME_HOOK_UNBOUND(name, signature, need) \
  if (need && !name) names.push_back(#name);
  ZEM_GAME_HOOKS(ZEM_GAME_HOOK_UNBOUND)
#undef ZEM_GAME_HOOK_UNBOUND
  return names;
}

std::vector<std::string> GameHooks::Pending() {
  std::vector<std::string> names;
#define ZEM_GAME_HOOK_PENDING(name, signature, need) \
  if (!need) names.push_back(#name);
  ZEM_GAME_HOOKS(ZEM_GAME_HOOK_PENDING)
#undef ZEM_GAME_HOOK_PENDING
  return names;
}

void GameHooks::RequireBound() {
  const std::vector<std::string> missing = Unbound();
  if (missing.empty()) return;
  std::string list;
  for (const std::string& n : missing) list += (list.empty() ? "" : ", ") + n;
  throw engine::UsageError("game hooks not bound at start: " + list);
}
