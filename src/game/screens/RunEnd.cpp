// The end of a run: the save-me revival, the first-game-over bonus, the
// game over with its banking and next page, the interstitial count, and the
// in-run banners of the bonus road and the online race.
#include "game/screens/RunEnd.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/anim/ParticleEmitter.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/ui/Graphic.h"
#include "game/base/GameHooks.h"
#include "game/base/GameTexts.h"
#include "game/base/Modules.h"
#include "game/base/UiControl.h"
#include "game/hero/EnemyController.h"
#include "game/hero/HeroController.h"
#include "game/screens/MessageSaveMe.h"
#include "game/screens/PageHighScore.h"
#include "game/screens/PageMainGame.h"
#include "game/world/TerrainController.h"

using engine::GameObject;

namespace run_end {

void PlayClip(const std::string& clip) {
  if (!clip.empty() && GameHooks::playAudioClip) GameHooks::playAudioClip(clip);
}

std::string Text(const std::string& key) { return GameTexts::Has(key) ? GameTexts::Get(key) : std::string(); }

void EndRunNow() {
  if (Modules::bonusFirst < 1)
    Modules::ShowBonusFirst();
  else
    Modules::HandleGameOver();
}

namespace {
// Back to the home screen, once the current pass is over.
void GoHome() {
  if (PageMainGame* page = PageMainGame::Current()) page->Invoke("ResetGame", 0.0f);
}
}  // namespace

void MovePageOver(GameObject* from) {
  if (Modules::totalMysteryBox > 0 && GameHooks::startOpenBox) {
    Modules::nextPageOpenBox = "ShowAchievement";
    UiControl::SetActive(Modules::containOpenBox.Get(), true);
    UiControl::SetActive(from, false);
    GameHooks::startOpenBox();
  } else if (GameHooks::startResults) {
    UiControl::SetActive(Modules::containAchievement.Get(), true);
    UiControl::SetActive(from, false);
    GameHooks::startResults();
  } else {
    GoHome();
  }
}

}  // namespace run_end

namespace {
HeroController* Hero() {
  GameObject* h = Modules::mainCharacter.Get();
  return h ? h->GetComponent<HeroController>() : nullptr;
}

// Everything the hero would run into right after the revival is taken away.
void ClearTheWay(const HeroController& hero) {
  engine::PhysicsWorld* physics = engine::PhysicsWorld::Of(hero.world());
  if (!physics || !GameHooks::clearForReborn) return;
  std::vector<engine::Collider*> near;
  physics->OverlapSphere(hero.transform().position(), Modules::rangeReborn * Modules::speedGame, near);
  std::vector<engine::Ref<GameObject>> objects;
  for (engine::Collider* c : near) objects.emplace_back(c->gameObject());
  for (const auto& o : objects)
    if (GameObject* obj = o.Get()) GameHooks::clearForReborn(*obj);
}

void PlayBanner(GameObject* banner, const char* state) {
  auto* animator = banner->GetComponent<engine::Animator>();
  if (!animator) return;
  for (const engine::AnimatorStateInfo& s : animator->states)
    if (s.name == state) animator->Play(state);
}

// The first texts under the banner's second child, in order. A fixed list:
// the bonus-road banner shows in the middle of a run.
struct Texts {
  engine::Text* at[3] = {};
  size_t count = 0;
  bool empty() const { return count == 0; }
  size_t size() const { return count; }
  engine::Text* operator[](size_t i) const { return at[i]; }
};

Texts BannerTexts(GameObject* banner) {
  Texts out;
  if (banner->transform().childCount() < 2) return out;
  GameObject* holder = banner->transform().GetChild(1)->gameObject();
  for (engine::Transform* child : holder->transform().children())
    if (auto* t = child->gameObject()->GetComponent<engine::Text>(); t && out.count < 3) out.at[out.count++] = t;
  return out;
}

void SetBannerText(engine::Text* t, const std::string& text, const engine::Color* tint) {
  if (!t) return;
  t->fontSet = engine::FontSet::A;
  if (tint) t->color = *tint;
  t->text = text;
}
}  // namespace

bool Modules::HandleReborn() {
  const int price = MessageSaveMe::Price();
  if (price > totalKey) return false;
  totalKey -= price;
  SaveKey();

  HeroController* hero = Hero();
  if (hero) hero->ResetItemUse();
  RebornGame();
  if (hero) hero->ReStart();

  if (GameObject* par = parReborn.Get()) {
    par->SetActive(true);
    std::vector<engine::ParticleEmitter*> emitters;
    par->GetComponentsInChildren(emitters, true);
    for (engine::ParticleEmitter* e : emitters) e->Play();
  }
  run_end::PlayClip(audioParReborn);

  if (hero) ClearTheWay(*hero);
  if (EnemyController* chaser = EnemyController::Current()) chaser->ReStart(false);
  if (hero) hero->statusHero = StatusHero::run;
  return true;
}

namespace {
// Makes the run's result durable: the terrain position for the next start,
// the coins and the best score, each saved at once. True for a new best.
bool BankRun() {
  TerrainController::UpdateIndexRunTerrain();
  Modules::totalCoin += Modules::coinPlayer;
  Modules::SaveCoin();
  if (!(Modules::scorePlayer > Modules::totalScore)) return false;
  Modules::totalScore = Modules::scorePlayer;
  Modules::SaveScore();
  return true;
}
}  // namespace

void Modules::ShowBonusFirst() {
  // The run is banked before the box opens, so a game closed while the box
  // shows loses nothing; closing the box then only moves on.
  runBanked = BankRun() ? 2 : 1;
  totalCoin += 5000;
  SaveCoin();
  if (std::find(listSkisUnlock.begin(), listSkisUnlock.end(), codeSkisReward) == listSkisUnlock.end()) {
    listSkisUnlock.push_back(codeSkisReward);
    SaveListSkisUnlock();
  }
  bonusFirst = 1;
  SaveBonusWinFirst();
  UiControl::OpenBox(bonusFirstBox.Get());
}

void Modules::CheckShowAds() {
  if (runTimeShowInterstitial < timeShowInterstitial - 1) {
    runTimeShowInterstitial += 1;
    return;
  }
  if (GameHooks::showInterstitial) GameHooks::showInterstitial();
  runTimeShowInterstitial = 0;
}

void Modules::HandleGameOver() {
  CheckShowAds();
  const bool newBest = runBanked ? runBanked == 2 : BankRun();
  runBanked = 0;
  showScorePlay = true;
  if (newBest) {
    UiControl::SetActive(containHighScore.Get(), true);
    UiControl::SetActive(containMainGame.Get(), false);
    GameObject* page = containHighScore.Get();
    if (auto* high = page ? page->GetComponent<PageHighScore>() : nullptr) high->CallStart();
    return;
  }
  run_end::MovePageOver(containMainGame.Get());
}

void Modules::ShowMessageWinLose(int typeMessage, const std::string& textTitle, int valueBonus) {
  GameObject* banner = panelTextEffectWinLose.Get();
  if (!banner) return;
  banner->SetActive(true);
  const engine::Color red(1.0f, 0.0f, 0.0f, 1.0f), green(0.0f, 1.0f, 0.0f, 1.0f);
  const Texts texts = BannerTexts(banner);
  engine::Text* title = texts.empty() ? nullptr : texts[0];
  if (typeMessage == 1)
    SetBannerText(title, run_end::Text("playYouLose"), &red);
  else if (typeMessage == 0)
    SetBannerText(title, run_end::Text("playYouWin"), &green);
  else if (title)
    title->fontSet = engine::FontSet::A;
  const bool bonus = valueBonus >= 1 && !textTitle.empty();
  for (size_t i = 1; i < 3 && i < texts.size(); ++i) texts[i]->gameObject()->SetActive(bonus);
  if (bonus) {
    if (texts.size() > 1) SetBannerText(texts[1], textTitle, nullptr);
    if (texts.size() > 2)
      SetBannerText(texts[2], "+" + std::to_string(valueBonus) + " " + run_end::Text("playCoins"), nullptr);
    totalCoin += valueBonus;
    SaveCoin();
  }
  PlayBanner(banner, "TextEffectWinLoseRun");
}

void Modules::ShowMessageBonusRoad(int typeMessage) {
  GameObject* banner = panelTextEffectBonus.Get();
  if (!banner) return;
  // A win or lose message is never replaced by a later one.
  if (banner->activeInHierarchy() && (oldTypeMessage == 0 || oldTypeMessage == 1)) return;
  banner->SetActive(true);
  const engine::Color red(1.0f, 0.0f, 0.0f, 1.0f), green(0.0f, 1.0f, 0.0f, 1.0f), orange(1.0f, 0.59f, 0.0f, 1.0f);
  const engine::Color* tint = typeMessage == 1 ? &red : typeMessage == 0 ? &green : &orange;
  const char* top = typeMessage == 1 ? "playLoseTop" : typeMessage == 0 ? "playWinTop" : "playBonus";
  const char* down = typeMessage == 1 ? "playLoseDown" : typeMessage == 0 ? "playWinDown" : "playRoad";
  const Texts texts = BannerTexts(banner);
  if (!texts.empty()) SetBannerText(texts[0], run_end::Text(top), tint);
  if (texts.size() > 1) SetBannerText(texts[1], run_end::Text(down), tint);
  PlayBanner(banner, "TextEffectBonusRoadRun");
  oldTypeMessage = typeMessage;
}
