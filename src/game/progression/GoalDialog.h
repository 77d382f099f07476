#pragma once
// What the missions and challenge dialogs of the home screen share: each
// shows its active goal, or fetches the day's offer from the score service
// and shows it; its one button accepts the offer or cancels the active goal.
// The first offer after the game starts is accepted without a tap when
// nothing is active. A GoalKind names the profile fields and texts of one kind.
#include <string>

#include "engine/core/Component.h"
#include "game/base/Modules.h"
#include "game/progression/GoalFetch.h"

struct GoalKind {
  const char* logName;       // "missions"
  const char* table;         // the form's table name
  const char* checkRoutine;  // the routine that steps the fetch
  const char* title;         // text keys
  const char* info;
  const char* note;
  const char* noContent;
  std::string& dataUse;  // the active goal ("" for none)
  std::string& dataNew;  // the offer
  std::string& dataOld;  // the goal done today
  bool& newToday;        // a new day: the old goal may be offered again
  bool& autoGet;         // accept the next offer without a tap
  const std::string& link;
  void (*save)();
  void (*reset)();
  bool (*usable)(const std::string& record, std::string* why);
};

class GoalDialog : public engine::Component {
 public:
  GameObjectRef messageBox;     // the dialog root ("TriClose")
  GameObjectRef parentContent;  // shown with a record
  GameObjectRef imageButApplyCancel;
  engine::Color colorApply{0.18f, 0.68f, 0.31f, 1.0f};
  engine::Color colorCancel{0.75f, 0.22f, 0.17f, 1.0f};
  // With nothing to accept the button only closes, and says so.
  engine::Color colorClose{0.22f, 0.45f, 0.68f, 1.0f};
  float requestTime = 0.1f;  // seconds between checks of the fetch
  float maxTime = 10.0f;     // seconds of checks before only the transport's time-out is left
  GameObjectRef textTitle, textInfo, textNote, textNoContent, textApplyCancel;

  // Fills the dialog; fetches an offer when no goal is active.
  void StartShowMessage(bool updateLanguages);
  void ButtonApplyCancelClick();
  void ButtonCloseClick();
  // The no-content state: "No missions" and a button that says Close.
  void HandleFailLoad();
  void UpdateLanguage();
  // A fetch is on its way.
  bool Fetching() const { return fetch_.Started(); }

 protected:
  // The fields both dialogs read from data, and their two buttons.
  template <class C>
  static void DeclareShared(engine::TypeBuilder<C>& t);

  virtual const GoalKind& Kind() const = 0;
  // Shows one record of this kind.
  virtual void SetValueContent(const std::string& data) = 0;
  // The offer becomes the active goal.
  void AcceptOffer();
  // Starts the fetch of an offer (a step every requestTime, see CheckOffer).
  void FetchOffer();
  void CheckOffer();

 private:
  enum class Look { Apply, Cancel, Close };
  void SetButton(Look look);
  // Nothing to show: the no-content text (or a wait while the offer is
  // fetched) and the close button.
  void ShowNoContent(bool waiting);
  GoalFetch fetch_;
};

template <class C>
void GoalDialog::DeclareShared(engine::TypeBuilder<C>& t) {
  t.Field("messageBox", &GoalDialog::messageBox)
      .Field("parentContent", &GoalDialog::parentContent)
      .Field("imageButApplyCancel", &GoalDialog::imageButApplyCancel)
      .Field("colorApply", &GoalDialog::colorApply)
      .Field("colorCancel", &GoalDialog::colorCancel)
      .Field("colorClose", &GoalDialog::colorClose)
      .Field("requestTime", &GoalDialog::requestTime)
      .Field("maxTime", &GoalDialog::maxTime)
      .Field("textTitle", &GoalDialog::textTitle)
      .Field("textInfo", &GoalDialog::textInfo)
      .Field("textNote", &GoalDialog::textNote)
      .Field("textNoContent", &GoalDialog::textNoContent)
      .Field("textApplyCancel", &GoalDialog::textApplyCancel)
      .Routine("ButtonApplyCancelClick", &GoalDialog::ButtonApplyCancelClick)
      .Routine("ButtonCloseClick", &GoalDialog::ButtonCloseClick);
}
