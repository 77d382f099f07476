// A button's frame picture follows its state: held shows the pressed
// picture, switched off the disabled one, and back to the plain one after.
#include <gtest/gtest.h>

#include "engine/EngineTypes.h"
#include "engine/core/World.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"

namespace {

TEST(ButtonLooks, PicturesFollowPressedAndSwitchedOff) {
  engine::RegisterEngineTypes();
  engine::World world;
  engine::GameObject* g = world.CreateObject("Button");
  auto* image = g->AddComponent<engine::Image>();
  image->sprite = "button";
  image->pressedSprite = "button_pressed";
  image->disabledSprite = "button_disabled";
  auto* button = g->AddComponent<engine::Button>();
  // Held, then let go outside it: no click, only the look.
  auto hold = [button](bool on) {
    if (on)
      button->OnPointerDown({0.0f, 0.0f});
    else
      button->OnPointerUp({0.0f, 0.0f}, false);
  };
  EXPECT_EQ(image->ShownSprite(), "button");
  hold(true);
  EXPECT_EQ(image->ShownSprite(), "button_pressed");
  hold(false);
  EXPECT_EQ(image->ShownSprite(), "button");
  button->SetInteractable(false);
  EXPECT_EQ(image->ShownSprite(), "button_disabled");
  EXPECT_LT(image->DrawColor().w, 1.0f) << "and its tint still greys it";
  button->SetInteractable(true);
  EXPECT_EQ(image->ShownSprite(), "button");
  image->pressedSprite.clear();
  hold(true);
  EXPECT_EQ(image->ShownSprite(), "button") << "no pressed picture: the plain one, tinted";
}

}  // namespace
