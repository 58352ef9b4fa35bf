// Area 0x500: the power stance held on the pier's end, counted frame by frame, and the pick-up
// it makes appear once; event T500A's jump off the quay.
#include <gtest/gtest.h>

#include "class/c_asset.h"
#include "game/area/ascr_stage5.h"
#include "game/event/event_controllers.h"
#include "game/flow/progress.h"
#include "game/object/game_object.h"
#include "game/object/object_manager.h"
#include "stage4b_fixture.h"

namespace {

// Stands the player on or off the pier of area 0x500 in a chosen state, steps frames, and reads
// the standing count and the pick-up it leads to. A further test drives T500A's controller
// directly by event frame. SetUp loads the area before the player is placed, and because the
// player's state is shared, TearDown puts the idle state back.
constexpr uint8_t kPowerState = 7, kIdleState = 0;

class Harbour : public areatest::FlagsClearedArea {
 protected:
  Harbour() : FlagsClearedArea({283, 292, 293, 460, 568}) {}
  void SetUp() override {
    FlagsClearedArea::SetUp();
    enter(0x500);
    load();
    // The pick-up's set is the game's own (asset key 1), not the area's.
    asset_new(5, 0xa3, 4, 1);
  }
  void TearDown() override {
    game_player().state = kIdleState;
    FlagsClearedArea::TearDown();
  }
  static void stand(float x, float z, uint8_t state) {
    CharacterObject& p = game_player();
    p.position = Vec4{x, 190, z, 1};
    p.state = state;
  }
  static GameObject* gift() { return obj_find(5, 0xa3, 4); }
};

// On the pier the power state adds one a frame and another state zeroes the count. Off the pier
// the count is left alone in either state, which is why it goes on from 10 to 12 after the return.
TEST_F(Harbour, TheCountHoldsOutsideThePierAndRestartsInAnotherState) {
  stand(3600, 6000, kPowerState);
  frame(10);
  EXPECT_EQ(ascr_500_standing(), 10);
  stand(3400, 6000, kPowerState);  // off the pier's end
  frame(5);
  EXPECT_EQ(ascr_500_standing(), 10);
  stand(3400, 6000, kIdleState);
  frame();
  EXPECT_EQ(ascr_500_standing(), 10);
  stand(3600, 6000, kPowerState);
  frame(2);
  EXPECT_EQ(ascr_500_standing(), 12);
  stand(3600, 6000, kIdleState);
  frame();
  EXPECT_EQ(ascr_500_standing(), 0);
}

// The limits are inclusive: x 3500 and 3800 and z 5900 and 6200 count, while x 3499 and z 6201
// don't.
TEST_F(Harbour, TheEdgeOfThePierCountsAsOn) {
  struct Case {
    float x, z;
    bool on;
  } cases[] = {{3500, 6000, true},
               {3800, 6200, true},
               {3650, 5900, true},
               {3499, 6000, false},
               {3650, 6201, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << " " << c.z);
    // An idle frame on the pier zeroes the count; off the pier it would only hold, and the last
    // row's 1 would carry over.
    stand(3600, 6000, kIdleState);
    frame();
    stand(c.x, c.z, kPowerState);
    frame();
    EXPECT_EQ(ascr_500_standing(), c.on ? 1 : 0);
  }
}

TEST_F(Harbour, The901stFrameMakesThePickUpOnce) {
  character(1);
  stand(3600, 6000, kPowerState);
  frame(900);
  EXPECT_FALSE(game_flag_test(568));
  EXPECT_EQ(gift(), nullptr);
  frame();
  EXPECT_TRUE(game_flag_test(568));
  GameObject* g = gift();
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->position, (Vec4{3627, 188, 6062, 1}));
  // Keys and rows run in parallel, so index i means the same object in both.
  const std::vector<std::array<uint16_t, 6>> keys = object_keys();
  const std::vector<areatest::ObjectRow> rows = objects();
  bool found = false;
  for (size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].kind != 0xa3) continue;
    found = true;
    EXPECT_EQ(keys[i][0], 356);
    EXPECT_EQ(keys[i][1], 1);
    EXPECT_EQ(keys[i][2], game_player().kind);
    EXPECT_EQ(keys[i][3], 0);
  }
  EXPECT_TRUE(found);
  // The stance goes on for 50 more frames, so the count stays past its limit and still must not
  // make a second pick-up.
  frame(50);
  EXPECT_EQ(obj_count(5, 0xa3, 4), 1u);
}

TEST_F(Harbour, T500aJumpsOffTheQuayInAnArc) {
  evop_controller_on(0);
  ProgressRecord& p = progress();
  auto run = [&p](uint16_t f) {
    p.script_status = 1;
    p.event_frame = f;
    controllers_run();
  };
  run(1);
  EXPECT_EQ(cam_game_camera()->eye.x, 4798.55f);
  GameObject* a = obj_create(ObjectCreateParams{5, 0x14, 0, 0, 0, 0, 0});
  ASSERT_NE(a, nullptr);
  p.actor_slots[2] = emu::to_addr(a);
  run(50);
  EXPECT_EQ(a->position, (Vec4{5050, 550, 2530, 1}));
  run(51);
  run(52);
  // The rise shrinks by 0.8 a frame: 20 on frame 51, then 19.2 on frame 52. The forward move is 8
  // a frame, 16 in two.
  EXPECT_EQ(a->position.y, 550 + 20 + 19.2f);
  EXPECT_EQ(a->position.z, 2530 + 16.0f);
  // The fixture's TearDown leaves slot 2 alone, so the test empties it here.
  p.actor_slots[2] = 0;
}

}  // namespace
