// Twenty thousand frames of seeded random keys in area 0x209 after New Game, whose enemy set keeps
// sending its soldier back: the player's position stays a number inside the room, neither the
// object pools nor the live effects keep growing, and once the keys are let go and the area has
// settled the pools hold what they held when the area began. The sanitizers watch the whole run,
// and the test program's exit code is the verdict.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>

#include "demo_area_counts.h"
#include "demo_area_program.h"

namespace {

using namespace demo_area_test;
using namespace demo_area;

constexpr int kFrames = 20000;
// Long enough for the area's first placements (and the player's landing), and at the end for the
// last blows' objects to end and a respawn that is due to come.
constexpr int kPlaceFrames = 60, kSettleFrames = 300;
constexpr uint32_t kSeed = 0x209;

constexpr const auto& kKeys = kRandomPlayerKeys;

TEST_F(DemoArea, TwentyThousandRandomFramesKeepThePlayerInTheRoomAndLeakNoPoolSlot) {
  new_game();
  // The area's first frames place the set's soldier: what the area holds from then on.
  for (int i = 0; i < kPlaceFrames; ++i) frame();
  const Counts begun = counts();
  std::mt19937 random(kSeed);
  std::array<bool, kKeys.size()> held{};
  Counts first_half, second_half;
  for (int i = 0; i < kFrames; ++i) {
    change_a_key(random, kKeys, held);
    frame();
    const Vec4 p = position();
    ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << "frame " << i;
    ASSERT_GE(p.x, kRoomX0) << "frame " << i;
    ASSERT_LE(p.x, kRoomX1) << "frame " << i;
    ASSERT_GE(p.z, kRoomZ0) << "frame " << i;
    ASSERT_LE(p.z, kRoomZ1) << "frame " << i;
    ASSERT_GT(p.y, kFloorY - 10) << "frame " << i;
    ASSERT_EQ(g_AreaState.area, 0x209) << "frame " << i;
    keep_max(i < kFrames / 2 ? first_half : second_half, counts());
  }
  for (size_t k = 0; k < kKeys.size(); ++k)
    if (held[k]) key(false, kKeys[k]);
  // What the second half of the run needed at most, the first had already needed (with a few
  // slots of slack for a burst that happens to fall late).
  for (uint32_t p = 1; p < kObjPoolCount; ++p)
    EXPECT_LE(second_half.pools[p], first_half.pools[p] + 4) << "pool " << p;
  EXPECT_LE(second_half.effects, first_half.effects + 64);
  for (int i = 0; i < kSettleFrames; ++i) frame();
  const Counts settled = counts();
  // The soldier's blows can fell the player, and then the game's own end of a life takes over
  // (the fall, the game-over screen) and frees the player's parts: the area no longer holds what
  // it began with, but nothing may hold more.
  const bool playing = game_record().state == kGameStateInArea && game_player().hp >= 0;
  for (uint32_t p = 1; p < kObjPoolCount; ++p) {
    if (playing)
      EXPECT_EQ(settled.pools[p], begun.pools[p]) << "pool " << p;
    else
      EXPECT_LE(settled.pools[p], begun.pools[p]) << "pool " << p;
  }
  // How many soldiers stand at the end is the set's respawn count's business: a soldier felled
  // late may be falling while its successor comes.
  for (uint32_t l = 0; l < kObjListCount; ++l) {
    if (int32_t(l) == obj_list_of(2)) continue;
    if (playing)
      EXPECT_EQ(settled.objects[l], begun.objects[l]) << "object list " << l;
    else
      EXPECT_LE(settled.objects[l], begun.objects[l]) << "object list " << l;
  }
}

}  // namespace
