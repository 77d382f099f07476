#pragma once
// Binds every game hook (base/GameHooks.h) to the subsystem that does the
// work: the one place where the floors are wired to each other.
#include <functional>
#include <string>

// `loadScene` is how the app changes scene; tests pass their own or none.
void BindGameHooks(std::function<void(const std::string& sceneName)> loadScene = nullptr);
