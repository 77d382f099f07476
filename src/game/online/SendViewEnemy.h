#pragma once
// The live view by remote call, the other way a race can carry it: the
// writer copies the own camera's render texture every 0.1 s, encodes it as
// JPEG and calls "SendImage" with the bytes on every device of the room;
// the reader's SendImage decodes the picture and shows it in the corner
// panel. Same rules as the stream: nothing is captured outside a race or
// while the latency is above maxPing, so the view then freezes.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

class SendViewEnemy : public engine::Component {
  ZEM_COMPONENT(SendViewEnemy)
  static void Declare(engine::TypeBuilder<SendViewEnemy>& t);

  std::string myRender = "raceLiveView";       // the own camera's render texture
  engine::Ref<engine::GameObject> myImage;     // shows the received view
  std::string shownPicture = "raceEnemyView";  // stored picture the image shows
  int widthImage = 120, heighImage = 200;
  int quality = 60;  // JPEG, 1..100
  bool isWriting = false;
  int maxPing = 500;                             // milliseconds
  std::vector<uint8_t> sendImage, receiveImage;  // RGBA of widthImage x heighImage
  int viewNumber = 0;

  // Starts sending (writer) or showing (reader) for the service's object `view`.
  void Begin(int view, bool writing, engine::GameObject* image);
  // The writer's repeating step: capture, encode, call "SendImage".
  void SendFrame();
  // The receiver of "SendImage": shows the picture; false when it is none.
  bool SendImage(const std::vector<uint8_t>& jpeg);

  void OnCreate() override;
  void OnDestroy() override;
};
