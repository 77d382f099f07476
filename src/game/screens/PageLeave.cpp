#include "game/screens/PageLeave.h"

#include "game/base/GameHooks.h"
#include "game/base/Modules.h"
#include "game/base/UiControl.h"
#include "game/screens/PageMainGame.h"

namespace page_leave {

void Play(engine::GameObject* page) {
  Modules::autoTapPlay = true;
  UiControl::SetActive(Modules::containMainGame.Get(), true);
  UiControl::SetActive(page, false);
  PageMainGame* main = PageMainGame::Current();
  if (!main) return;
  // Either way the run starts at once: autoTapPlay is set.
  if (Modules::statusGame == StatusGame::over)
    main->ResetGame();
  else
    main->CheckTapNow();
}

void Home(engine::GameObject* page) {
  UiControl::SetActive(Modules::containMainGame.Get(), true);
  UiControl::SetActive(page, false);
  if (PageMainGame* main = PageMainGame::Current(); main && Modules::statusGame == StatusGame::over) main->ResetGame();
}

void Results(engine::GameObject* page) {
  UiControl::SetActive(Modules::containAchievement.Get(), true);
  UiControl::SetActive(page, false);
  // Until the results page is built its stand-in shows, and closes home.
  if (GameHooks::startResults) GameHooks::startResults();
}

}  // namespace page_leave
