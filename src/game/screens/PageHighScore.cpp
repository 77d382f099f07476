/*
 * Fills in and animates the page for a new best score. CallStart sets the texts, starts the
 * count-up or writes the rounded score, and replaces the page's hero with a copy of the model
 * whose idHero equals Modules::codeHeroUse. OnUpdate then slides that copy towards pointShowHero
 * and reads the back key. Key and tap both end in TapToContinue, which hands the page to
 * run_end::MovePageOver.
 */
#include "game/screens/PageHighScore.h"

#include <cmath>
#include <string>

#include "engine/core/Input.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "game/base/UiControl.h"
#include "game/hero/HeroController.h"
#include "game/presentation/EffectUpScore.h"
#include "game/screens/RunEnd.h"
#include "game/services/HouseAdView.h"

using engine::GameObject;
using engine::Vec3;

void PageHighScore::Declare(engine::TypeBuilder<PageHighScore>& t) {
  t.Field("textHighScore", &PageHighScore::textHighScore)
      .Field("pointBeginHero", &PageHighScore::pointBeginHero)
      .Field("pointShowHero", &PageHighScore::pointShowHero)
      .Field("angleBeginHero", &PageHighScore::angleBeginHero)
      .Field("speedMove", &PageHighScore::speedMove)
      .Field("textTitleHighScore", &PageHighScore::textTitleHighScore)
      .Field("textTapToContinue", &PageHighScore::textTapToContinue);
  t.Routine("CallStart", &PageHighScore::CallStart).Routine("TapToContinue", &PageHighScore::TapToContinue);
}

void PageHighScore::CallStart() {
  UiControl::SetLocalized(textTitleHighScore.Get(), "otherNewHighScore");
  UiControl::SetLocalized(textTapToContinue.Get(), "otherTapContinue");
  // The new best counts up from zero where the label has the effect.
  GameObject* best = textHighScore.Get();
  if (auto* effect = best ? best->GetComponent<EffectUpScore>() : nullptr) {
    UiControl::SetText(best, "0");
    effect->StartEffect(static_cast<float>(Modules::totalScore));
  } else {
    UiControl::SetText(best, std::to_string(static_cast<long long>(std::lround(Modules::totalScore))));
  }
  if (GameObject* old = myHero.Get()) world().Destroy(old);  // its shadow is a child and goes with it
  myHero.Reset();
  for (const GameObjectRef& model : Modules::listHeroUse) {
    GameObject* m = model.Get();
    auto* hc = m ? m->GetComponent<HeroController>() : nullptr;
    // Empty references and models without a HeroController are passed over. With no match myHero
    // stays empty, and OnUpdate then moves nothing.
    if (!hc || hc->idHero != Modules::codeHeroUse) continue;
    GameObject* shown = world().Instantiate(m, pointBeginHero, engine::QuatFromEuler(angleBeginHero), gameObject());
    myHero = shown;
    // Looked up on the copy, because hc belongs to the shared template.
    auto* show = shown->GetComponent<HeroController>();
    show->SetupShowMenu(1);
    show->CallAniMenu(show->aniRunNormal, 1.0f, true);
    break;
  }
}

void PageHighScore::OnUpdate() {
  if (GameObject* hero = myHero.Get()) {
    const Vec3 p = hero->transform().position();
    const Vec3 d = pointShowHero - p;
    const float len = glm::length(d);
    const float step = speedMove * engine::Time::deltaTime();
    // At the default 3 units per second, the 4 units from z 6 to z 2 take about 1.33 s. Landing
    // exactly once the rest fits in one step prevents overshoot and keeps a distance of zero out
    // of the division.
    hero->transform().SetPosition(len <= step ? pointShowHero : p + d / len * step);
  }
  // The back key that closes an advertisement over the page is the ad's.
  if (HouseAdView::TakesBackKey()) return;
  if (engine::Input::GetKeyDown(engine::Key::Escape) || engine::Input::GetKeyDown(engine::Key::Back)) TapToContinue();
}

void PageHighScore::TapToContinue() {
  run_end::PlayClip(Modules::audioButton);
  run_end::MovePageOver(gameObject());
}
