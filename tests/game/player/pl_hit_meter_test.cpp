// Type 3's meter as guarded hits feed it and reactions take from it.
#include <gtest/gtest.h>

#include "game/flow/progress.h"
#include "game/object/game_object.h"
#include "game/player/pl_hit_meter.h"
#include "program_startup.h"

namespace {

constexpr uint32_t kMeterActive = 9, kMeterFed = 1497;
constexpr uint8_t kFeedingPart = 238;
constexpr int32_t kFull = 100;

// The program is started once and shared, so the meter and both flags outlive a test. SetUp
// remembers the flags, TearDown clears those that were not set before, and the meter is zeroed at
// both ends.
class Pl03Meter : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(test::program_startup().started);
    was_active_ = game_flag_test(kMeterActive);
    was_fed_ = game_flag_test(kMeterFed);
    game_flag_set(kMeterActive);
    player_.kind = 3;
    part_.kind = kFeedingPart;
    pl03_meter() = 0;
  }
  void TearDown() override {
    if (!was_active_) game_flag_clear(kMeterActive);
    if (!was_fed_) game_flag_clear(kMeterFed);
    pl03_meter() = 0;
  }
  void guard() { pl03_meter_guard(&player_, nullptr, &part_, 0); }

  GameObject player_{};
  GameObject part_{};
  bool was_active_ = false, was_fed_ = false;
};

TEST_F(Pl03Meter, NineFeedingGuardsLeaveItShortOfFullAndTheTenthFillsIt) {
  // With an equal whole gain for each guard, that gain must be 10 or 11: 9 x 11 is 99, still
  // short, and 11 a guard would need 110 cut to 100.
  for (int i = 0; i < 9; ++i) guard();
  EXPECT_LT(pl03_meter(), kFull);
  guard();
  EXPECT_EQ(pl03_meter(), kFull);
  EXPECT_TRUE(game_flag_test(kMeterFed));
}

// A light reaction takes a little less than one feeding guard gave.
TEST_F(Pl03Meter, OneFeedingGuardOutlastsALightReaction) {
  guard();
  pl03_meter_reaction(&player_, nullptr, 0);
  EXPECT_GT(pl03_meter(), 0);
  // Two reactions ask for more than the one guard gave, so the meter has to stop at 0 and not go
  // negative.
  pl03_meter_reaction(&player_, nullptr, 0);
  EXPECT_EQ(pl03_meter(), 0);
}

}  // namespace
