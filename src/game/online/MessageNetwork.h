#pragma once
// The room lobby: the player's and the room's name, the open rooms (listed
// again every 3 s), create / join random / join a chosen room, and the
// online-race top list of the score service on its second tab.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "game/online/ScoreService.h"
#include "game/online/TopListBoard.h"

class MessageNetwork : public engine::Component {
  ZEM_COMPONENT(MessageNetwork)
  static void Declare(engine::TypeBuilder<MessageNetwork>& t);

  using ObjRef = engine::Ref<engine::GameObject>;
  ObjRef contentFullA, loadingTextA;  // room list and its loading text
  ObjRef contentFullB, loadingTextB;  // ranking and its loading text
  ObjRef inputNamePlay, inputNameRoom;
  ObjRef contentListRoom;  // holds the template entry "Item"
  ObjRef quickMessageBox, textContentMessage;
  engine::Color originColorPlay{0.5f, 0.5f, 0.5f, 1.0f}, originColorRoom{0.5f, 0.5f, 0.5f, 1.0f};
  engine::Color colorWrong{1.0f, 0.2f, 0.2f, 1.0f};
  ObjRef panelNetwork, panelRanking;
  ObjRef listTempMultiPlayer;
  engine::Vec3 pointListMultiPlayer{0.0f};
  std::vector<std::string> listAvatarMultiPlayer;
  ObjRef panelTopMultiPlayer;
  ObjRef roomBox;  // opened once a room is joined from here
  ObjRef textTitle, textNamePlay, textNameRoom, textCreate, textJoinRandom, textTabRooms, textTabRanking, textNoRooms;
  // The two tabs: the shown panel's tab stands out, the other steps back.
  ObjRef tabRooms, tabRanking;
  engine::Color colorTabActive{0.83f, 0.33f, 0.0f, 1.0f}, colorTabIdle{0.15f, 0.25f, 0.37f, 1.0f};
  engine::Color colorTabTextActive{1.0f, 1.0f, 1.0f, 1.0f}, colorTabTextIdle{0.62f, 0.72f, 0.82f, 1.0f};
  bool statusPost = false;
  int maxRooms = 10;

  void CallStart();
  void UpdateRooms();
  void ButtonCreateRoom();
  void ButtonJoinRandom();
  void ButtonJoinSelect(const std::string& nameRoom);
  void ButtonNetwork();
  void ButtonRanking();
  void ButtonCloseBox();
  void ShowQuickMessage(const std::string& text, float seconds);
  void HideQuickMessage();
  void ResetColorPlay();
  void ResetColorRoom();
  void PostScoreWorld();
  void CheckPost();
  void CheckMultiplayerList();

  // What the service answered to this lobby's requests.
  void JoinedRoom();
  void RequestFailed(const std::string& textName);
  void ServiceDown();
  void CloseAfterDown();

  void OnDisable() override;
  void OnLateUpdate() override;

  // Rows shown in the room list now (for tests and the autopilot).
  int RoomsShown() const;

 private:
  // The checked name of an input, saved; "" (with the red placeholder for
  // a second) when it is empty.
  std::string CheckedName(const ObjRef& input, bool room);
  void ChangeLanguage();
  void ShowTab(bool rooms);
  bool shownList_ = false;
  score_service::Exchange post_, list_;
  TopListBoard board_;
};
