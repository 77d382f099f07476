#pragma once
// The game's start: registers the engine's and the game's types, binds the
// hooks between subsystems, loads the data in dependency order (texts,
// segments and terrain scenes, heroes, interface templates) and opens the
// loading scene, which builds the pools and asks for the main scene. Scene
// changes happen between frames (AfterFrame), so no pass sees half a scene.
#include <memory>
#include <string>

#include "engine/anim/Animated.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"
#include "platform/HouseAdServer.h"
#include "platform/HouseAds.h"
#include "platform/Multiplayer.h"

class GameApp {
 public:
  struct Options {
    std::string contentDir;
    bool showFps = false;  // the frame-rate and log overlay
    bool rooms = false;    // talk to the race's room service (the windowed game, online runs)
  };

  GameApp(engine::World& world, Options options);
  ~GameApp();

  // Loads everything and opens the first scene. Throws DataError (bad data)
  // or UsageError (a binding that names an unknown routine).
  void Start();
  // Call after every frame: performs a requested scene change.
  void AfterFrame();
  // Loads a scene now (data/main/NAME.json), replacing the current one.
  void LoadScene(const std::string& name);
  // Requests a scene change for the end of the frame.
  void RequestScene(const std::string& name) { pendingScene_ = name; }
  const std::string& SceneName() const { return sceneName_; }

  // The first scene opened by Start.
  static constexpr const char* kFirstScene = "Loading";

 private:
  void LoadData();
  engine::World& world_;
  Options options_;
  // The game's physics and clip players; pointer routing (UiSystem) belongs
  // to whoever drives the frames, windowed or headless.
  std::unique_ptr<engine::PhysicsWorld> physics_;
  std::unique_ptr<engine::AnimationSystem> animation_;
  // The advertising network: the game's own house ads (data/ads).
  platform::HouseAds houseAds_;
  // The room service of the online race, when asked for.
  std::unique_ptr<platform::Multiplayer> rooms_;
  // Its catalogue and impression counts on the game's server.
  std::unique_ptr<platform::HouseAdServer> houseAdServer_;
  std::string sceneName_, pendingScene_;
};
