/*
 * Sends friend invitations through the social network and turns the answer into coins. The
 * dialog's button and SendWithoutReward share one request and differ in what happens to the
 * result: the first passes it to RewardInviteFB, the second just logs an error.
 */
#include "game/online/MessageInviteFB.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/ui/Graphic.h"
#include "game/base/GameTexts.h"
#include "game/base/UiControl.h"
#include "platform/SocialNetwork.h"

namespace {

void SendInvite(std::function<void(const platform::GraphResult&)> done) {
  platform::SocialNetwork* n = platform::SocialNetwork::Current();
  // With no network present, done is not called, so no reward is worked out.
  if (!n) return engine::Log("social: no social network to invite friends on");
  n->AppRequest(GameTexts::Get("menuMessageInvite"), 100, "", GameTexts::Get("menuTitleInvite"), std::move(done));
}

void Close(engine::GameObject* box) {
  UiControl::CloseBox(box);
  Modules::PlayAudioClipFree(Modules::audioButton, false);
}
}  // namespace

void MessageInviteFB::StartShowMessage() {
  UiControl::SetLocalizedInSet(textTitle.Get(), "menuInvite", engine::FontSet::A);
  UiControl::SetLocalizedInSet(textNote.Get(), "menuNoteInvite", engine::FontSet::B);
  UiControl::SetLocalizedInSet(textButton.Get(), "menuButtonInvite", engine::FontSet::A);
}

void MessageInviteFB::ButtonInviteClick() {
  // The callback captures nothing of the dialog, which is closed right below, possibly before the
  // answer arrives.
  SendInvite([](const platform::GraphResult& r) {
    if (!r.error.empty()) engine::Log("social: invitation: " + r.error);
    RewardInviteFB(r.rawText);
  });
  ButtonCloseClick();
}

void MessageInviteFB::ButtonCloseClick() { Close(gameObject()); }

void MessageInviteFB::SendWithoutReward() {
  SendInvite([](const platform::GraphResult& r) {
    if (!r.error.empty()) engine::Log("social: invitation: " + r.error);
  });
}

void MessageInviteFB::RewardInviteFB(const std::string& result) {
  // Parsing without exceptions yields a discarded value for bad text, which fails the object test
  // and pays nothing.
  const auto j = nlohmann::json::parse(result, nullptr, false);
  if (!j.is_object() || !j.contains("to") || !j["to"].is_string()) return;
  const std::string to = j["to"].get<std::string>();
  if (to.empty()) return;
  // Ids are separated by commas: "12,34,56" has two, so three friends count.
  int n = 1;
  for (char c : to) n += c == ',';
  // Never below nothing, whatever the allowance holds.
  const int reward = std::max(0, std::min(n * Modules::coinBonusInvite, Modules::coinMaxInvite));
  // Three friends at 100 coins with 250 left pay 250 and leave an allowance of 0.
  Modules::totalCoin += reward;
  Modules::SaveCoin();
  Modules::coinMaxInvite -= reward;
  Modules::SaveCheckInviteFB();
}
