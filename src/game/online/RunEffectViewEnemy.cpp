/*
 * Plays the end of a race on the live-view panel and hands over to the result box. ResetView
 * readies the panel for a race, StartView takes the outcome once, updates the counters and
 * milestone coins and triggers the animation, and HideEffect then builds the result stage. The
 * outcome travels between the last two in mesWin, stringTitle and bonusCoins, so HideEffect has to
 * come after StartView.
 */
#include "game/online/RunEffectViewEnemy.h"

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/ui/Graphic.h"
#include "game/base/GameAudio.h"
#include "game/base/GameHooks.h"
#include "game/base/GameTexts.h"
#include "game/base/Modules.h"
#include "game/base/UiControl.h"
#include "game/hero/HeroController.h"
#include "game/online/MessageResultOnline.h"
#include "game/online/NetworkMagnager.h"
#include "game/presentation/ColorBGWinLose.h"

using engine::GameObject;

void RunEffectViewEnemy::Declare(engine::TypeBuilder<RunEffectViewEnemy>& t) {
  t.Field("textMessage", &RunEffectViewEnemy::textMessage)
      .Field("colorWin", &RunEffectViewEnemy::colorWin)
      .Field("colorLose", &RunEffectViewEnemy::colorLose)
      .Field("audioEffect", &RunEffectViewEnemy::audioEffect)
      .Field("avatarEnemy", &RunEffectViewEnemy::avatarEnemy)
      .Field("imageCheck", &RunEffectViewEnemy::imageCheck)
      .Field("imageLoading", &RunEffectViewEnemy::imageLoading)
      .Field("myAni", &RunEffectViewEnemy::myAni)
      .Routine("ResetView", &RunEffectViewEnemy::ResetView)
      .Routine("HideEffect", &RunEffectViewEnemy::HideEffect);
}

namespace {
engine::Animator* AnimatorOf(const engine::Ref<GameObject>& ani, GameObject* self) {
  // An empty myAni falls back to the component's own object. Null means no animator, and callers
  // then skip the triggers.
  GameObject* o = ani ? ani.Get() : self;
  return o ? o->GetComponent<engine::Animator>() : nullptr;
}

void SetLabel(GameObject* label, const std::string& text, const engine::Color& color) {
  if (!label) return;
  label->SetActive(true);
  if (auto* t = label->GetComponent<engine::Text>()) {
    t->text = text;
    t->color = color;
  }
}
}  // namespace

// Works from two counts: `reached` is the number of thresholds met, bonusWin the number already
// paid. With 10 wins and bonusWin 1, reached is 2, so kCoins[1] = 5000 is paid and shownWins is
// 10; with bonusWin 0 the same wins pay 1000 + 5000 = 6000.
RunEffectViewEnemy::Milestone RunEffectViewEnemy::MilestoneFor(int totalWin, int bonusWin) {
  // Coins for each milestone reached and not yet paid: 1000 at 3 wins, 5000
  // more at 10, 10000 more at 30; one skipped is paid with the next.
  static constexpr int kWins[] = {3, 10, 30};
  static constexpr int kCoins[] = {1000, 5000, 10000};
  int reached = 0;
  while (reached < 3 && totalWin >= kWins[reached]) ++reached;
  // A bonusWin above `reached` is handed back unchanged rather than lowered, so no milestone is
  // paid twice.
  if (reached <= bonusWin) return {0, bonusWin, 0};
  Milestone m;
  for (int i = bonusWin; i < reached; ++i) m.coins += kCoins[i];
  m.bonusWin = reached;
  m.shownWins = kWins[reached - 1];
  return m;
}

void RunEffectViewEnemy::ResetView() {
  UiControl::SetPicture(avatarEnemy.Get(),
                        Modules::fbEnemyAvatar.empty() ? Modules::iconAvatarNull : Modules::fbEnemyAvatar);
  if (engine::Animator* a = AnimatorOf(myAni, gameObject())) {
    // A win or lose trigger still pending from the last race is cleared first, so it cannot
    // compete with the close.
    a->ResetTrigger("TriWin");
    a->ResetTrigger("TriLose");
    a->SetTrigger("TriClose");
  }
  UiControl::SetPicture(imageCheck.Get(), "");
  UiControl::SetActive(imageLoading.Get(), true);
  UiControl::SetActive(textMessage.Get(), false);
  // Lets StartView accept the next outcome; without this its guard would ignore the next race.
  statusRun = false;
}

void RunEffectViewEnemy::StartView(bool gameWin) {
  // The first outcome stands until ResetView. A second call would count the race twice and could
  // turn a win into a loss.
  if (statusRun) return;
  statusRun = true;
  engine::Animator* a = AnimatorOf(myAni, gameObject());
  if (!gameWin) {
    if (a) {
      a->ResetTrigger("TriWin");
      a->ResetTrigger("TriClose");
      a->SetTrigger("TriLose");
    }
    SetLabel(textMessage.Get(), "YOU\nLOSE", colorLose);
    // Grows until a confirmed post zeroes it in score_service::AcknowledgePost.
    Modules::loseNow += 1;
    mesWin = false;
  } else {
    if (a) {
      a->ResetTrigger("TriLose");
      a->ResetTrigger("TriClose");
      a->SetTrigger("TriWin");
    }
    SetLabel(textMessage.Get(), "YOU\nWIN", colorWin);
    Modules::winNow += 1;
    mesWin = true;
    // Cleared on each win so that HideEffect does not pass on the title and coins of an earlier
    // milestone.
    stringTitle.clear();
    bonusCoins = 0;
    // The total stops at 100, past the last milestone of 30. Later wins still raise winNow but no
    // longer change totalWin or pay coins.
    if (Modules::totalWin < 100) {
      Modules::totalWin += 1;
      const Milestone m = MilestoneFor(Modules::totalWin, Modules::bonusWin);
      if (m.coins > 0) {
        bonusCoins = m.coins;
        Modules::bonusWin = m.bonusWin;
        std::string title = GameTexts::Has("playWinXTimes") ? GameTexts::Get("playWinXTimes") : "WIN ? TIMES";
        // Only the first '?' becomes the number, as in "WIN 10 TIMES"; a text without one is shown
        // as it is.
        if (const size_t q = title.find('?'); q != std::string::npos) title.replace(q, 1, std::to_string(m.shownWins));
        stringTitle = title;
      }
      // Called even when no milestone is due, because totalWin has changed.
      Modules::SaveBonusWinFirst();
    }
  }
  engine::Log(std::string("race: ") + (gameWin ? "won" : "lost"));
  NetworkMagnager::Stats().result = gameWin ? 1 : 2;
  GameAudio::PlayOnce(audioEffect.empty() ? Modules::audioBonusText : audioEffect);
  // Without an effect animation the result follows at once; so it does when
  // the run screen is not shown yet (a race decided in the start animation),
  // where the animation would not play.
  if (!a || !gameObject()->activeInHierarchy()) HideEffect();
}

void RunEffectViewEnemy::HideEffect() {
  gameObject()->SetActive(false);
  UiControl::SetActive(Modules::panelHighScoreNow.Get(), true);
  GameObject* heroObject = Modules::mainCharacter.Get();
  HeroController* hero = heroObject ? heroObject->GetComponent<HeroController>() : nullptr;
  if (mesWin && hero) hero->SetStopGame();
  if (GameHooks::showRunControls) GameHooks::showRunControls(false);
  if (mesWin)
    Modules::ShowMessageWinLose(0, stringTitle, bonusCoins);
  else
    Modules::ShowMessageWinLose(1, "", 0);

  // The model of the previous race goes first, so results do not pile up on the stage. The
  // reference is reset because no new model may follow below.
  if (GameObject* old = modelResultOnline.Get()) world().Destroy(old);
  modelResultOnline.Reset();
  GameObject* stage = Modules::parentResultOnline.Get();
  // Without a hero there is no pose to copy, and the box opens with no model.
  GameObject* pose = hero ? (mesWin ? hero->modelIdelWin.Get() : hero->modelIdelLose.Get()) : nullptr;
  if (stage && pose) {
    GameObject* model = world().Instantiate(pose, stage);
    // The copy is set to the stage's own origin, rotation and scale, so the pose's placement under
    // the hero does not carry over.
    model->transform().SetLocalPosition(engine::Vec3(0.0f));
    model->transform().SetLocalRotation(engine::Quat(1.0f, 0.0f, 0.0f, 0.0f));
    model->transform().SetLocalScale(engine::Vec3(1.0f));
    model->SetActive(true);
    modelResultOnline = model;
  }
  UiControl::SetActive(stage, true);
  GameObject* box = Modules::resultOnlineBox.Get();
  // The result stage's colours: on the stage, or on the box over it.
  ColorBGWinLose* colours = stage ? stage->GetComponent<ColorBGWinLose>() : nullptr;
  if (!colours && box) colours = box->GetComponent<ColorBGWinLose>();
  if (colours) colours->SetColor(mesWin);
  UiControl::OpenBox(box);
  if (auto* result = box ? box->GetComponent<MessageResultOnline>() : nullptr) result->ShowMessageBox();
  // Ends the live view as well: the senders and readers of both view components test this flag
  // before each frame.
  Modules::startViewOnline = false;
  engine::Log("race: the result is shown");
}
