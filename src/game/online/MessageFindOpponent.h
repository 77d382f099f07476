#pragma once
// The quick-match dialog: connects, joins a random room or makes one, waits
// for an opponent (checking once a second), shows both avatars and counts
// 3-2-1 before the master starts the race. Closing it leaves the room.
#include <chrono>
#include <random>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

class MessageFindOpponent : public engine::Component {
  ZEM_COMPONENT(MessageFindOpponent)
  static void Declare(engine::TypeBuilder<MessageFindOpponent>& t);

  using ObjRef = engine::Ref<engine::GameObject>;
  ObjRef myAvatar, enemyAvatar;    // images
  ObjRef iconLoading, numLoading;  // waiting icon, countdown number
  ObjRef textTitle, textStatus, textButtonLobby, textVersus;
  ObjRef lobbyBox;          // the room lobby, opened from here
  bool randomRoom = false;  // a random join was issued
  int countTime = 3;
  bool isClose = false;  // the dialog was closed
  // Seconds alone in a room before looking for another player's room again
  // (a few more at random, so two searchers do not keep missing each other).
  float searchAgainAfter = 3.0f;
  // Seconds the dialog stays after saying the service cannot be reached.
  float downSeconds = 1.5f;

  void CallStart();
  void CheckRooms();
  void RunCountTime();
  void UpdateAvatarEnemy();
  void ButtonCloseBox();
  void ButtonLobby();
  // The service is not there (never answered, or the connection broke):
  // says so, then closes.
  void ServiceDown();
  void CloseAfterDown();
  // The opponent left before the race: the countdown stops and the search
  // goes on.
  void OpponentLeft();

  void OnDisable() override;
  void OnLateUpdate() override;

 private:
  void ShowStatus(const std::string& textName);
  float aloneSeconds_ = 0.0f, aloneLimit_ = 0.0f;
  // Its own source: the run's seeded one stays as a replay needs it.
  std::minstd_rand jitter_{static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count())};
  void Close(bool playSound);
};
