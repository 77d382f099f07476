// The small visual pieces: the count-up text and the stowed hoverboard.
#include "ItemsFixture.h"
#include "game/hero/PlaySparksSkis.h"
#include "game/presentation/EffectUpScore.h"

TEST_F(ItemsTest, TheCountUpSwellsAndSettlesOnTheFinalNumber) {
  engine::GameObject* label = Label("Score");
  auto* text = label->GetComponent<engine::Text>();
  text->fontSize = 20;
  text->color = engine::Color(1.0f);
  auto* effect = label->AddComponent<EffectUpScore>();
  effect->StartEffect(1234.0f);
  int biggest = 0;
  int steps = 0;
  // The limit of 100 steps keeps a stuck effect from hanging the test. Ten steps of 0.02 s make
  // the expected run 0.2 s long, and the peak of 25 is a quarter above the starting size of 20.
  while (effect->Running() && steps < 100) {
    world.Step(0.02f);
    biggest = std::max(biggest, text->fontSize);
    ++steps;
  }
  EXPECT_EQ(steps, 10);
  EXPECT_EQ(biggest, 25);
  EXPECT_EQ(text->text, "1234");
  EXPECT_EQ(text->fontSize, 20);
  EXPECT_FLOAT_EQ(text->color.z, 1.0f);
}

TEST_F(ItemsTest, TheStowedBoardShowsOnlyWhileBoardsAreOwnedAndNoneIsRidden) {
  engine::GameObject* model = world.CreateObject("Model");
  engine::GameObject* bone = world.CreateObject("Feet", model);
  engine::GameObject* stowed = world.CreateObject("BackBoard", model);
  auto* check = model->AddComponent<CheckUseSkis>();
  check->boneControllSkis = bone;
  check->meshShowSkis = stowed;
  Modules::totalSkis = 0;
  // The step comes before the check because the component, not the assignment, switches the stowed
  // board.
  world.Step(0.02f);
  EXPECT_FALSE(stowed->activeSelf());
  Modules::totalSkis = 2;
  world.Step(0.02f);
  EXPECT_TRUE(stowed->activeSelf());
  // The count is still 2 here, so only the object now hanging under the bone can be what hides the
  // stowed board.
  world.CreateObject("Skis", bone);
  world.Step(0.02f);
  EXPECT_FALSE(stowed->activeSelf());
}
