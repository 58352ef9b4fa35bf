// The falling rocks' spawner, its rocks and stones, and the floating props laid out by the
// area's layout.
#include <gtest/gtest.h>

#include <cstring>

#include "class/c_jbody.h"
#include "game/stageobj/throwables.h"
#include "stageobj_world.h"

namespace {

using sotest::FrameRecord;
using sotest::KindCase;

// Gives each test a living player at the origin. Variants matter throughout: for kind 0xe4, 0 is
// the spawner, 1 a rock and 2 a stone; for 0xe5, 0 is the layout object and 1 a prop.
class Rocks : public sotest::StageObjWorld {
 protected:
  void SetUp() override {
    StageObjWorld::SetUp();
    player = emu::console_static<CharacterObject>(1);
    ASSERT_NE(player, nullptr);
    // Zeroing also puts the player at height 0, so a rock's own y can be read as its height above
    // the player.
    std::memset(static_cast<void*>(player), 0, sizeof(CharacterObject));
    player->alive = 1;
    obj_player_set(player);
  }
  void TearDown() override {
    // The player pointer and the layout number are global and would otherwise reach the next test.
    obj_player_set(nullptr);
    g_AreaState.emset = 0;
    StageObjWorld::TearDown();
  }
  static GameObject* placed(uint8_t kind, uint8_t variant, Vec4 at = {0, 0, 0, 1}) {
    KindCase c;
    c.kind = kind;
    c.variant = variant;
    c.position = at;
    return place(c);
  }
  static RockWork* work(GameObject* o) { return reinterpret_cast<RockWork*>(o->extra_work.get()); }
  static uint32_t rocks() { return obj_count(5, 0xe4, 1); }
  // Tries the numbers in turn because the spawner chooses them; returns the lowest one found, or
  // null when no rock lives.
  static GameObject* a_rock() {
    for (uint8_t n = 0; n < 255; ++n)
      if (GameObject* o = obj_find_numbered(5, 0xe4, 1, n)) return o;
    return nullptr;
  }
  // One joint body whose resting and contact the test sets.
  static JointBodyRecord* bodies_for(GameObject* o) {
    auto* set = emu::console_static<JointBodySet>(1);
    auto* record = emu::console_static<JointBodyRecord>(1);
    auto* body = emu::console_static<RigidBody>(1);
    *set = JointBodySet{};
    *record = JointBodyRecord{};
    *body = RigidBody{};
    set->records = record;
    set->bodies = body;
    // The object holds only the set, which points to the record, so writing to the returned record
    // changes what the rock reads on its next frame.
    o->joint_bodies = emu::cptr<JointBodySet>(set);
    return record;
  }

  CharacterObject* player = nullptr;
};

TEST_F(Rocks, TheSpawnerWaitsWhileTwoRocksLiveAndDropsOnceOneHasGone) {
  GameObject* s = placed(0xe4, 0);
  ASSERT_NE(s, nullptr);
  step(s, 2);  // set-up, then the first drop
  EXPECT_EQ(rocks(), 1u);
  EXPECT_EQ(obj_count(5, 0xe4, 2), 4u);  // and its four stones
  // Cuts the interval short so that it runs out on the next frame.
  work(s)->timer0 = 1;
  step(s, 1);  // the interval runs out with one rock alive
  EXPECT_EQ(s->state, 0);
  step(s, 1);
  EXPECT_EQ(rocks(), 2u);
  // The interval runs out again, but with two rocks alive the spawner must stay in state 1 for all
  // five frames.
  work(s)->timer0 = 1;
  step(s, 5);
  EXPECT_EQ(s->state, 1);
  EXPECT_EQ(rocks(), 2u);
  GameObject* rock = a_rock();
  ASSERT_NE(rock, nullptr);
  EXPECT_GE(rock->position.y, 600.0f);  // 600 to 900 above the player
  obj_destroy(rock);
  obj_remove_marked_all();
  // The interval is already over, so the first frame with a free place only returns to state 0;
  // the drop comes one frame later.
  step(s, 1);
  EXPECT_EQ(s->state, 0);
  EXPECT_EQ(rocks(), 1u);
  step(s, 1);
  EXPECT_EQ(rocks(), 2u);
}

TEST_F(Rocks, ARockThatNeverRestsFadesAfter601FramesAndHearsTheGroundOnce) {
  GameObject* r = placed(0xe4, 1, Vec4{100, 50, 100, 1});
  ASSERT_NE(r, nullptr);
  JointBodyRecord* body = bodies_for(r);
  step(r, 1);
  std::vector<FrameRecord> f;
  for (int i = 0; i < 602; ++i) {
    // Two contacts begin; only the first is heard.
    body->new_contact = (i == 10 || i == 200) ? 1 : 0;
    // The count stays up after a contact begins, while new_contact marks only the frame in which
    // it does.
    body->contact_count = i < 10 ? 0 : i < 200 ? 1 : 2;
    // Stepped singly so that the body can change between frames; a rock that ended early would
    // fail the size check.
    std::vector<FrameRecord> one = step(r, 1);
    ASSERT_EQ(one.size(), 1u);
    f.push_back(one[0]);
  }
  uint32_t heard = 0;
  for (const FrameRecord& x : f)
    for (const auto& snd : x.sounds) heard += snd.id == 0xe405u ? 1 : 0;
  EXPECT_EQ(heard, 1u);
  EXPECT_EQ(f[10].sounds.size(), 1u);
  EXPECT_EQ(f[600].state, 0);
  // Frames 0 to 600 make 601 in state 0, and the next one starts the fade.
  EXPECT_EQ(f[601].state, 1);
  // The fade takes 128 frames, then the rock ends.
  f = step(r, 130);
  // The rock ends during this run, so fewer than 130 records are accepted as long as its last
  // frame is among them.
  ASSERT_GE(f.size(), 128u);
  EXPECT_EQ(f[126].routine, kRoutineMain);
  EXPECT_TRUE(!f[127].alive || f[127].routine != kRoutineMain);
}

TEST_F(Rocks, ARestingRockFadesAtOnceAndOneBelowTheWorldEndsWithoutFading) {
  GameObject* r = placed(0xe4, 1, Vec4{100, 50, 100, 1});
  ASSERT_NE(r, nullptr);
  bodies_for(r)->resting = 1;
  step(r, 1);
  std::vector<FrameRecord> f = step(r, 1);
  EXPECT_EQ(f[0].state, 1);
  // The frame that starts the fade leaves 127, matching the 127 further main frames the test above
  // sees before the rock ends.
  EXPECT_EQ(work(r)->timer0, 127);
  obj_destroy(r);
  obj_remove_marked_all();
  // One unit under -563, the lowest height at which the stone test still allows the main routine.
  GameObject* low = placed(0xe4, 1, Vec4{100, -564, 100, 1});
  ASSERT_NE(low, nullptr);
  step(low, 1);
  f = step(low, 1);
  // Either gone already or out of the main routine with state still 0, so the fade's state 1 was
  // not entered.
  EXPECT_TRUE(!f[0].alive || (f[0].routine != kRoutineMain && f[0].state == 0));
}

TEST_F(Rocks, AStoneFallsFasterEachFrameUntilItEndsBelowTheWorld) {
  GameObject* s = placed(0xe4, 2, Vec4{0, 0, 0, 1});
  ASSERT_NE(s, nullptr);
  step(s, 1);
  // Gaining 0.98 a frame from rest, a fall of 563 takes about 34 frames, so 200 leave ample room.
  const std::vector<FrameRecord> f = step(s, 200);
  ASSERT_GE(f.size(), 3u);
  const float d1 = f[0].position.y, d2 = f[1].position.y - f[0].position.y;
  EXPECT_NEAR(d2 - d1, -0.98f, 1e-3f);  // gravity
  // Finds the first frame in which the stone is gone or has left the main routine; the one before
  // it holds its last height.
  size_t end = 0;
  while (end < f.size() && f[end].alive && f[end].routine == kRoutineMain) ++end;
  ASSERT_LT(end, f.size());
  EXPECT_LT(f[end - 1].position.y, 0.0f);
  EXPECT_GE(f[end - 1].position.y, -563.0f);
}

TEST_F(Rocks, TheFloatingPropsFollowTheLayoutAndAnUnlistedLayoutMakesNone) {
  struct Case {
    uint8_t layout;
    std::vector<int16_t> yaws;
  };
  // Each list gives the yaws in order of prop number, so count and order are both checked. Layout
  // 7 has no entry and must make nothing, yet still reach state 1.
  for (const Case& c : {Case{2, {0, 2616, 350}}, Case{4, {570, 0, 0, 900, 1990}}, Case{7, {}}}) {
    SCOPED_TRACE(testing::Message() << "layout " << int(c.layout));
    g_AreaState.emset = c.layout;
    GameObject* s = placed(0xe5, 0);
    ASSERT_NE(s, nullptr);
    step(s, 2);
    EXPECT_EQ(s->state, 1);
    EXPECT_EQ(obj_count(5, 0xe5, 1), c.yaws.size());
    for (uint8_t i = 0; i < c.yaws.size(); ++i) {
      GameObject* p = obj_find_numbered(5, 0xe5, 1, i);
      ASSERT_NE(p, nullptr) << int(i);
      EXPECT_EQ(p->angles.y, c.yaws[i]);
      EXPECT_FLOAT_EQ(p->position.y, 164.0f);
    }
    step(s, 3);  // made once
    EXPECT_EQ(obj_count(5, 0xe5, 1), c.yaws.size());
    // The props outlive the object that made them; left in place, layout 2's three would raise
    // layout 4's count from 5 to 8.
    for (uint8_t i = 0; i < c.yaws.size(); ++i) obj_destroy(obj_find_numbered(5, 0xe5, 1, i));
    obj_destroy(s);
    obj_remove_marked_all();
  }
}

TEST_F(Rocks, AFloatingPropBobsThroughOnePeriodOf256Frames) {
  GameObject* p = placed(0xe5, 1, Vec4{0, 164, 0, 1});
  ASSERT_NE(p, nullptr);
  step(p, 1);
  // Each frame adds 0.2 of the sine, so after 128 frames the prop is 0.2 * 81.4873, about 16.3,
  // above 164, and the second half brings it back down.
  const std::vector<FrameRecord> f = step(p, 256);
  ASSERT_EQ(f.size(), 256u);
  EXPECT_FLOAT_EQ(f[0].position.y, 164.0f);  // sin 0
  // Half a period of sines by 16 of 4096 sums to 1 / tan(pi / 256); a whole one to 0.
  EXPECT_NEAR(f[127].position.y - 164.0f, 0.2f * 81.4873f, 0.05f);
  EXPECT_NEAR(f[255].position.y, 164.0f, 1e-2f);
}

}  // namespace
