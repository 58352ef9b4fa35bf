#include <gtest/gtest.h>

#include <vector>

#include "class/c_model.h"
#include "game/flow/progress.h"
#include "game/menu/scroll_layer.h"
#include "game/stageobj/shatter_kinds.h"
#include "stageobj_world.h"

namespace {

using sotest::FrameRecord;
using sotest::KindCase;
using sotest::StageObjWorld;
using sotest::test_model;

KindCase six(uint8_t kind, float y = 0.0f) {
  KindCase c;
  c.cls = 6;
  c.kind = kind;
  c.position = Vec4{0.0f, y, 0.0f, 1.0f};
  return c;
}
bool hidden(const GameObject* o, uint32_t part) {
  return (model_part(o->model.get(), part)->flags & kPartHidden) != 0;
}
const PanelWork* panel(const GameObject* o) {
  return reinterpret_cast<const PanelWork*>(o->extra_work.get());
}

TEST_F(StageObjWorld, PanelKeepsStepZeroThirtyFramesThenEightStepsOfThree) {
  GameObject* o = place(six(0x31), test_model(8, 3));
  ASSERT_NE(o, nullptr);
  step(o, 2);
  game_flag_set(513);
  std::vector<FrameRecord> f = step(o, 1);
  EXPECT_EQ(f[0].state, 1);
  EXPECT_EQ(panel(o)->own_packets, 0x3f);
  f = step(o, 56);
  for (int i = 0; i < 30; ++i) EXPECT_EQ(f[i].sub_state, 0) << i;
  for (int k = 1; k <= 8; ++k)
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(f[30 + 3 * (k - 1) + i].sub_state, k) << k << " " << i;
      EXPECT_EQ(f[30 + 3 * (k - 1) + i].state, 1) << k << " " << i;
    }
  EXPECT_EQ(f[54].state, 2);
}

TEST_F(StageObjWorld, PanelEnteredAfterItsFlagsStartsCrackedOrBroken) {
  struct Case {
    bool shattered;
    uint8_t state;
    uint8_t own_packets;
  } cases[] = {{false, 2, 0x3f}, {true, 4, 0}};
  for (const Case& c : cases) {
    progress_init();
    game_flag_set(513);
    if (c.shattered) game_flag_set(529);
    GameObject* o = place(six(0x31, 1500.0f), test_model(8, 3));
    ASSERT_NE(o, nullptr);
    const std::vector<FrameRecord> f = step(o, 20);
    EXPECT_EQ(f[19].state, c.state) << c.shattered;
    EXPECT_EQ(panel(o)->own_packets, c.own_packets) << c.shattered;
    EXPECT_EQ(hidden(o, 0), c.shattered) << c.shattered;
    EXPECT_EQ(hidden(o, 6), !c.shattered) << c.shattered;
    // Nothing was launched: the pieces' joints stand where the model put them.
    EXPECT_FLOAT_EQ(model_joint(o->model.get(), 1)->local.row[3].y, 0.0f) << c.shattered;
    obj_destroy(o);
    obj_remove_marked_all();
  }
}

// A piece hides the first frame its height is below 1000; the panel finishes once all have.
TEST_F(StageObjWorld, ShatteredPiecesHideAsTheyFallBelowOneThousand) {
  game_flag_set(513);
  GameObject* o = place(six(0x31, 1010.0f), test_model(10, 5));
  ASSERT_NE(o, nullptr);
  step(o, 1);
  game_flag_set(529);
  std::vector<FrameRecord> f = step(o, 2);  // panel parts hidden, then the launch
  EXPECT_EQ(f[0].state, 3);
  EXPECT_TRUE(hidden(o, 0));
  EXPECT_FALSE(hidden(o, 6));
  const Model* m = o->model.get();
  EXPECT_FLOAT_EQ(model_joint(m, 1)->local.row[3].y, 1010.0f);
  EXPECT_EQ(model_joint(m, 1)->flags & 0xff, 8);
  bool fell[4] = {};
  int frames = 0;
  while (o->state == 3 && frames < 400) {
    step(o, 1);
    ++frames;
    for (uint32_t n = 0; n < 4; ++n) {
      if (model_joint(m, 1 + n)->local.row[3].y < 1000.0f) fell[n] = true;
      EXPECT_EQ(hidden(o, 6 + n), fell[n]) << n << " frame " << frames;
    }
  }
  EXPECT_EQ(o->state, 4);
  for (bool b : fell) EXPECT_TRUE(b);
  EXPECT_GT(frames, 5);
}

TEST_F(StageObjWorld, PanelLaunchesOnlyThePiecesItsWorkHolds) {
  constexpr uint32_t kPieces = kPanelPieces + 8;
  game_flag_set(513);
  GameObject* o = place(six(0x31, 1500.0f), test_model(6 + kPieces, 1 + kPieces));
  ASSERT_NE(o, nullptr);
  step(o, 1);
  game_flag_set(529);
  step(o, 3);
  const Model* m = o->model.get();
  EXPECT_EQ(model_joint(m, kPanelPieces)->flags & 0xff, 8);
  EXPECT_EQ(model_joint(m, kPanelPieces + 1)->flags & 0xff, 0);
  EXPECT_FLOAT_EQ(model_joint(m, kPanelPieces + 1)->local.row[3].y, 0.0f);
  EXPECT_EQ(o->state, 3);
}

class SignTest : public StageObjWorld {
 protected:
  // One frame as the system runs it: the scroll-layer list starts empty.
  static const UvRect* frame(GameObject* o) {
    g_ScrollLayers = UvRectList{};
    step(o, 1);
    return g_ScrollLayers.tail.get();
  }
};

TEST_F(SignTest, EachRowShowsFiveFramesOnceTheSceneFrameIsPast141) {
  GameObject* o = place(six(0x32), test_model(6, 1));
  ASSERT_NE(o, nullptr);
  frame(o);
  EXPECT_FALSE(hidden(o, 0));
  EXPECT_TRUE(hidden(o, 1));
  game_flag_set(3074);
  progress().event_frame = 141;
  for (int i = 0; i < 3; ++i) ASSERT_NE(frame(o), nullptr);
  EXPECT_EQ(o->state, 0);
  progress().event_frame = 142;
  struct Origin {
    uint16_t u, v;
  } rows[9] = {{0, 0},   {85, 0},  {170, 0},  {255, 0},  {340, 0},
               {425, 0}, {0, 128}, {85, 128}, {170, 128}};
  for (int r = 0; r < 9; ++r)
    for (int i = 0; i < 5; ++i) {
      const UvRect* linked = frame(o);
      ASSERT_NE(linked, nullptr) << r << " " << i;
      EXPECT_EQ(linked->x, rows[r].u) << r << " " << i;
      EXPECT_EQ(linked->y, rows[r].v) << r << " " << i;
      EXPECT_EQ(linked->w, 85);
      EXPECT_EQ(linked->h, 128);
    }
  EXPECT_EQ(frame(o), nullptr);
  EXPECT_EQ(o->state, 4);
  EXPECT_EQ(frame(o), nullptr);
}

TEST_F(SignTest, SignOfAFinishedSceneShowsItsLastRowOnceAndStops) {
  game_flag_set(3074);
  game_flag_set(3072);
  GameObject* o = place(six(0x32), test_model(6, 1));
  ASSERT_NE(o, nullptr);
  frame(o);
  const UvRect* linked = frame(o);
  ASSERT_NE(linked, nullptr);
  EXPECT_EQ(linked->x, 170);
  EXPECT_EQ(linked->y, 128);
  EXPECT_EQ(o->state, 4);
  EXPECT_EQ(frame(o), nullptr);
}

}  // namespace
