// The controller shapes stage 4 onward share, called as a controller is: the lift (sinking and
// rising, its matrix from the area's data, the light moved with it) and the colour control.
#include <gtest/gtest.h>

#include <cstring>

#include "area_harness.h"
#include "emu/memory/console_memory.h"
#include "game/area/ascr_controllers.h"
#include "game/area/ascr_event_kit.h"
#include "game/flow/progress.h"
#include "game/record/game_record.h"
#include "game/stage/light.h"

namespace {

// Drives the shared lift and colour controllers by direct calls: a test builds a ControllerState,
// writes the event frame into the progress record and calls the controller for that frame. The
// ControllerState and AreaElevator carry the motion from one call to the next, so frames have to
// be fed in order. The lift also moves the player and, if its parameters ask for it, the light
// zone in g_LightManager. SetUp therefore copies that manager after the area has loaded, and
// TearDown puts it back before the base class tears the area down.
class EventKit : public areatest::AreaHarness {
 protected:
  void SetUp() override {
    AreaHarness::SetUp();
    enter(0x400);
    load();
    saved_ = g_LightManager;
  }
  void TearDown() override {
    g_LightManager = saved_;
    for (uint32_t f : {3072u, 3073u, 3074u}) flag(f, false);
    progress().event_frame = 0;
    AreaHarness::TearDown();
  }
  // One zone light at height y, as the current set's only zone.
  static LightZoneRecord* one_zone(float y) {
    // The manager refers to its zones by console address, so the record has to lie in console
    // memory, where to_addr can name it.
    auto* z = static_cast<LightZoneRecord*>(emu::console_static_bytes(sizeof(LightZoneRecord), 16));
    std::memset(z, 0, sizeof *z);
    z->cy = y;
    g_LightManager.zones = emu::to_addr(z);
    g_LightManager.zone_count = 1;
    return z;
  }
  static void run(ControllerState& s, AreaElevator& lift, const AreaElevatorParams& p,
                  uint16_t from, uint16_t to) {
    // Both ends are included: 11 to 13 makes three calls. The next run has to go on from the frame
    // after.
    for (uint32_t f = from; f <= to; ++f) {
      progress().event_frame = uint16_t(f);
      ascr_elevator_control(&s, lift, p);
    }
  }
  LightManager saved_;
};

TEST_F(EventKit, ALiftMovesItsMatrixThePlayerAndItsLightAndStopsAtItsLimit) {
  const Mat4 start{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {5, 100, 7, 1}}};
  struct Case {
    float speed, acceleration, limit;
    float moved_after_3;  // by the three frames after the start: speed, +acc, +2 acc
    float last_speed;
  } cases[] = {
      {0.5f, 0.25f, 1.0f, 0.5f + 0.75f + 1.0f, 1.0f},       // rising
      {-0.5f, -0.25f, -1.0f, -0.5f - 0.75f - 1.0f, -1.0f},  // sinking
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.speed);
    LightZoneRecord* zone = one_zone(300);
    const AreaElevatorParams p{10, 20, c.speed, c.acceleration, c.limit, 0, 1, &start, true, 1, 0};
    AreaElevator lift{};
    ControllerState s{1, 0, 0};
    game_player().position.y = 50;
    // Frame 10 is the start frame: it loads the matrix but moves nothing, so y is still 100. When
    // rising, frames 11 to 13 add 0.5, 0.75 and 1.0, which gives 102.25 for the lift, 52.25 for
    // the player and 302.25 for the light.
    run(s, lift, p, 1, 10);
    EXPECT_EQ(lift.transform.row[3].x, 5.0f);
    EXPECT_EQ(lift.transform.row[3].y, 100.0f);
    run(s, lift, p, 11, 13);
    EXPECT_FLOAT_EQ(lift.transform.row[3].y, 100.0f + c.moved_after_3);
    EXPECT_FLOAT_EQ(game_player().position.y, 50.0f + c.moved_after_3);
    EXPECT_FLOAT_EQ(zone->cy, 300.0f + c.moved_after_3);
    EXPECT_FLOAT_EQ(lift.speed, c.last_speed);
    // The limit has the sign of the motion, and the speed stays on it until frame 20, the end
    // frame, clears active.
    run(s, lift, p, 14, 19);
    EXPECT_FLOAT_EQ(lift.speed, c.last_speed);
    EXPECT_EQ(s.active, 1);
    run(s, lift, p, 20, 20);
    EXPECT_EQ(s.active, 0);
  }
}

TEST_F(EventKit, ALiftWithoutAMatrixStartsFromTheIdentityAndMovesNoLight) {
  LightZoneRecord* zone = one_zone(300);
  const AreaElevatorParams p{1, 100, 2.0f, 0, 2.0f, 0, 1};
  AreaElevator lift{};
  // A stale value for the start frame to overwrite: frame 1 sets the identity, so x becomes 0, and
  // frame 2 adds the first 2.0 to y.
  lift.transform.row[3].x = 9;
  ControllerState s{1, 0, 0};
  run(s, lift, p, 1, 2);
  EXPECT_EQ(lift.transform.row[0].x, 1.0f);
  EXPECT_EQ(lift.transform.row[3].x, 0.0f);
  EXPECT_EQ(lift.transform.row[3].y, 2.0f);
  EXPECT_EQ(zone->cy, 300.0f);
}

int g_applied = 0;
void count_apply() { ++g_applied; }

TEST_F(EventKit, TheColourControlAppliesOnceAndRaisesTheLevelEveryThirdFrame) {
  const AreaColourControl control{3072, 3073, 3074, count_apply};
  // With 3073 set, a frame divisible by 3 raises the level by one, but 129 drops back to 128;
  // frame 4 leaves 10 as it is. 3074 gives 128 even on frame 4, and also when both flags are set.
  struct Case {
    bool once, rise, hold;
    uint16_t frame;
    uint8_t level, after;
  } cases[] = {
      {false, true, false, 3, 10, 11},   {false, true, false, 4, 10, 10},
      {false, true, false, 6, 128, 129}, {false, true, false, 9, 129, 128},
      {false, false, false, 3, 10, 10},  {false, false, true, 4, 10, 128},
      {false, true, true, 3, 128, 128},  {true, false, false, 3, 10, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.once << c.rise << c.hold << " frame " << c.frame);
    flag(3072, c.once);
    flag(3073, c.rise);
    flag(3074, c.hold);
    g_applied = 0;
    ControllerState s{1, 0, 0};
    progress().event_frame = c.frame;
    uint8_t level = c.level;
    ascr_colour_control(&s, control, level);
    EXPECT_EQ(level, c.after);
    EXPECT_EQ(g_applied, c.once ? 1 : 0);
    EXPECT_EQ(s.step, c.once ? 1 : 0);
    // Where 3072 was set, step is now 1, which keeps this second call from applying again.
    ascr_colour_control(&s, control, level);
    EXPECT_EQ(g_applied, c.once ? 1 : 0) << "applied once";
  }
}

}  // namespace
