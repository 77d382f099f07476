// The first-run guide: each awaited command, once accepted, moves the prompt
// on. The main screen starts it at step 0 with the swipe-left prompt.
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/ui/Graphic.h"
#include "game/base/GameHooks.h"
#include "game/hero/HeroController.h"

using engine::GameObject;

namespace {

struct GuideStep {
  const char* prompt;
  float arrowAngle;  // about z; negative: the arrow goes away
};

// Steps 0 to 3: left, right, up, down.
constexpr GuideStep kSwipeSteps[4] = {
    {"playSwipeRight", 180.0f},
    {"playSwipeUp", 270.0f},
    {"playSwipeDown", 90.0f},
    {"playUseHoverboard", -1.0f},
};

void ShowPrompt(const char* textName) {
  GameObject* panel = Modules::panelGameGuide.Get();
  if (!panel) return;
  std::string text = GameHooks::localizedText ? GameHooks::localizedText(textName) : std::string();
  // A missing text shows its name, so the gap is seen rather than a blank prompt.
  if (text.empty()) text = textName;
  Modules::SetText(Modules::GetChildObject(panel, "TextGuide"), text);
}

}  // namespace

void HeroController::NextStepGuide(int commandStep) {
  if (Modules::gameGuide != "YES" || Modules::stepGuide != commandStep) return;
  if (commandStep < 0 || commandStep > 3) return;
  const GuideStep& step = kSwipeSteps[commandStep];
  Modules::stepGuide = commandStep + 1;
  ShowPrompt(step.prompt);
  GameObject* arrow = Modules::GetChildObject(Modules::panelGameGuide.Get(), "ArrowGuide");
  if (!arrow) return;
  if (step.arrowAngle < 0.0f)
    arrow->SetActive(false);
  else
    arrow->transform().SetLocalEulerAngles(engine::Vec3(0.0f, 0.0f, step.arrowAngle));
}

void HeroController::StepGuideSkis() {
  if (Modules::gameGuide != "YES" || Modules::stepGuide != 4) return;
  Modules::stepGuide = 5;
  if (Modules::totalHeadStart < 1) {
    ShowPrompt("playBeginMove");
    Modules::gameGuide = "NO";
    Modules::SaveGameGuide();
    Invoke("RemoveGuide", 1.0f);
    return;
  }
  // With a head start the guide ends when the player uses it.
  ShowPrompt("playUseHoverbike");
  SetAllowHoverbike(true);
  GameObject* icon = Modules::GetChildObject(Modules::panelGameGuide.Get(), "IconItemBuy");
  if (icon)
    if (auto* picture = icon->GetComponent<engine::Image>()) picture->SetEnabled(true);
}

void HeroController::RemoveGuide() {
  if (GameObject* panel = Modules::panelGameGuide.Get()) panel->SetActive(false);
  if (!Modules::dataMissionsUse.empty()) {
    if (GameHooks::updateValueMissions) GameHooks::updateValueMissions();
    if (GameObject* p = Modules::panelMissions.Get()) p->SetActive(true);
  }
  if (!Modules::dataChallengeUse.empty()) {
    if (GameHooks::updateValueChallenge) GameHooks::updateValueChallenge();
    if (GameObject* p = Modules::panelChallenge.Get()) p->SetActive(true);
    if (GameHooks::hideChallengeLater) GameHooks::hideChallengeLater(2.0f);
  }
}
