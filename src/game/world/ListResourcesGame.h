#pragma once
// Level-set resources of the main scene (pictures, fonts, goal models, sound
// clips), handed to the registry in the first frame.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/TypeInfo.h"
#include "game/base/GoalClasses.h"

// Goal models in data: {"icon": "picture", "model": {"template": "Name"}} and
// {"value": "A", "model": {"template": "Name"}}.
template <>
struct engine::FieldOps<ListMissionsClass> {
  static void Read(const nlohmann::json& v, ListMissionsClass& out, DataReader& r);
  static void Copy(const ListMissionsClass& src, ListMissionsClass& dst, const CopyMap& m) {
    dst.icon = src.icon;
    dst.model = m.Remap(src.model.Get());
  }
};
template <>
struct engine::FieldOps<ListChallengeClass> {
  static void Read(const nlohmann::json& v, ListChallengeClass& out, DataReader& r);
  static void Copy(const ListChallengeClass& src, ListChallengeClass& dst, const CopyMap& m) {
    dst.value = src.value;
    dst.model = m.Remap(src.model.Get());
  }
};

class ListResourcesGame : public engine::Component {
  ZEM_COMPONENT(ListResourcesGame)
  static void Declare(engine::TypeBuilder<ListResourcesGame>& t);

  std::vector<Picture> listIconLang;
  std::vector<std::string> listFontLangA;
  std::vector<std::string> listFontLangB;
  std::vector<Picture> listIconItem;
  std::vector<Picture> listIconBonus;
  std::vector<ListMissionsClass> listMissions;
  std::vector<ListChallengeClass> listChallenge;
  Picture iconHeadStart;
  Picture iconScoreBooster;
  Picture iconAvatarNull;
  std::vector<engine::Ref<engine::GameObject>> audioSource;
  SoundClip audioBackgrond, audioRoadBonus, audioButton, audioTapPlay, audioOpenBox, audioSwipeMove, audioSwipeUp,
      audioSwipeDown, audioUpSkis, audioCollider, audioColliderDie, audioSurprise, audioShowMessage, audioRocket,
      audioCable, audioTrapoline, audioBrokenGlass, audioParReborn, audioParColSkis, audioBonusText, audioEatBonusBox,
      audioPoStart, audioPoNear, audioPoFar;
  engine::Ref<engine::GameObject> textWaitAMoment;

  void OnStart() override;
  // Copies everything into the registry.
  void HandOver();

 private:
  void PrepareForPlay();
};
