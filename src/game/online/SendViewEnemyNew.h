#pragma once
// One live-view stream object of a race. The writer (this device's object)
// copies the own camera's render texture every 0.1 s into a small RGB
// picture, encodes it as JPEG and hands the newest frame to the room
// service's stream at its next send tick; the reader (the opponent's
// object) decodes each frame that arrives and shows it in the corner
// panel's image. Frames are not captured while the latency is above maxPing,
// so the view then freezes on its last picture.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

class SendViewEnemyNew : public engine::Component {
  ZEM_COMPONENT(SendViewEnemyNew)
  static void Declare(engine::TypeBuilder<SendViewEnemyNew>& t);

  std::string myRender = "raceLiveView";       // the own camera's render texture
  engine::Ref<engine::GameObject> myImage;     // shows the received view
  std::string shownPicture = "raceEnemyView";  // stored picture the image shows
  int widthImage = 120, heighImage = 200;
  int quality = 60;  // JPEG, 1..100
  bool isWriting = false;
  int maxPing = 500;                             // milliseconds
  std::vector<uint8_t> sendImage, receiveImage;  // RGBA of widthImage x heighImage
  std::vector<uint8_t> byteImage;                // the last encoded frame
  bool statusSend = false;
  int viewNumber = 0;

  // Starts streaming on the service's object `view`: as writer or reader.
  void Begin(int view, bool writing, engine::GameObject* image);
  void CaptureFrame();

  void OnDestroy() override;

  // A received picture with something on it: not one flat colour.
  static bool NonBlank(const std::vector<uint8_t>& rgba);

 private:
  void Receive(const std::vector<uint8_t>& frame);
};
