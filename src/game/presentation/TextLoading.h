#pragma once
// An animated "Loading" label: the localized word followed by up to three
// dots, for the pages that wait for the network.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

class TextLoading : public engine::Component {
  ZEM_COMPONENT(TextLoading)
  static void Declare(engine::TypeBuilder<TextLoading>& t) {
    t.Field("textLoading", &TextLoading::textLoading);
    t.Field("originText", &TextLoading::originText);
    t.Field("numDots", &TextLoading::numDots);
    t.Field("startOnEnable", &TextLoading::startOnEnable);
    t.Routine("CallStart", &TextLoading::CallStart);
    t.Routine("UpdateText", &TextLoading::UpdateText);
  }

  engine::Ref<engine::GameObject> textLoading;  // the label; null: this object
  std::string originText = "Loading";
  int numDots = 0;
  // Screens that are not pages (the loading screen) start it when shown.
  bool startOnEnable = false;

  void CallStart();
  void UpdateText();
  void OnEnable() override;

 private:
  engine::GameObject* Label() const;
};
