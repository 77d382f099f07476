#include <gtest/gtest.h>

#include "engine/core/RingQueue.h"
#include "engine/core/World.h"

using namespace engine;

namespace {

// A base that is not a component and sits first, so the component part of
// Tagged is not at the start of the object.
struct Labelled {
  virtual ~Labelled() = default;
  int label = 7;
};

class Shape : public Component {
 public:
  static constexpr const char* kTypeName = "Shape";
};
class Round : public Shape {
  ZEM_COMPONENT(Round)
};
class Square : public Shape {
  ZEM_COMPONENT(Square)
};
class Tagged : public Labelled, public Component {
  ZEM_COMPONENT(Tagged)
};

TEST(ComponentLookupTest, FindsByConcreteBaseOrSecondBaseTypeTheSameEveryTime) {
  World world;
  GameObject* a = world.CreateObject("A");
  GameObject* b = world.CreateObject("B");
  Round* round = a->AddComponent<Round>();
  Tagged* tagged = a->AddComponent<Tagged>();
  Square* square = b->AddComponent<Square>();
  // Twice each: the second answer comes from what the first one learnt.
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    EXPECT_EQ(a->GetComponent<Shape>(), round);
    EXPECT_EQ(a->GetComponent<Round>(), round);
    EXPECT_EQ(a->GetComponent<Square>(), nullptr);
    EXPECT_EQ(b->GetComponent<Shape>(), square);
    EXPECT_EQ(b->GetComponent<Round>(), nullptr);
    EXPECT_EQ(a->GetComponent<Tagged>(), tagged);
    Labelled* label = ComponentCast<Labelled>(static_cast<Component*>(tagged));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label, static_cast<Labelled*>(tagged));
    EXPECT_EQ(label->label, 7);
    EXPECT_EQ(ComponentCast<Labelled>(static_cast<Component*>(round)), nullptr);
  }
  int shapes = 0;
  b->transform().SetParent(&a->transform());
  a->ForEachComponentInChildren<Shape>([&](Shape*) { ++shapes; });
  EXPECT_EQ(shapes, 2);
}

TEST(RingQueueTest, KeepsOrderWhileWrappingAndGrowing) {
  RingQueue<int> q;
  int next = 0, expect = 0;
  // Fill past several growths while taking from the front, so the ring
  // wraps before it grows.
  for (int round = 0; round < 6; ++round) {
    for (int i = 0; i < 5 + round * 3; ++i) q.push_back(next++);
    for (int i = 0; i < 4; ++i) {
      ASSERT_EQ(q.front(), expect++);
      q.pop_front();
    }
  }
  ASSERT_EQ(q.size(), static_cast<size_t>(next - expect));
  for (size_t i = 0; i < q.size(); ++i) EXPECT_EQ(q[i], expect + static_cast<int>(i));
  EXPECT_EQ(q.back(), next - 1);
  q.clear();
  EXPECT_TRUE(q.empty());
  q.push_back(42);
  EXPECT_EQ(q.front(), 42);
}

}  // namespace
