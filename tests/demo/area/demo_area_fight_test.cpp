// A scripted player against the made area's soldier after New Game, the game's random generator
// seeded: the lock-on button held, an attack press every 20 frames, the guard held while the
// soldier swings. Over ten seeds it fells the soldier in at least eight.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "demo_area_fighter.h"

namespace {

using namespace demo_area_test;

constexpr const char* kSeedVariable = "VDR3_FIGHT_SEED";
constexpr int kSeeds = 10, kWinsNeeded = 8;
constexpr int kFightFrames = 4000;
constexpr uint8_t kSoldierSwinging = 2;  // the soldier's attack state

class DemoAreaFight : public DemoAreaFighter {
 protected:
  // One seeded fight; the case passes when the soldier falls before the player does.
  void fight(uint32_t seed) {
    new_game(seed);
    frames(2);  // the set places its soldier
    EnemyObject* s = first_enemy(0);
    ASSERT_NE(s, nullptr);
    lock_on();
    int felled = -1;
    for (int i = 0; i < kFightFrames && felled < 0 && game_player().hp >= 0; ++i) {
      fight_frame(s->state == kSoldierSwinging);
      if (s->hp < 0) felled = i;
    }
    std::printf("seed %u: %s at frame %d, the player's hit points %d\n", seed,
                felled >= 0 ? "felled" : "standing", felled, int(game_player().hp));
    EXPECT_GE(felled, 0) << "seed " << seed << ": the soldier stands with " << s->hp;
    EXPECT_GE(game_player().hp, 0) << "seed " << seed << ": the player fell first";
  }
};

TEST_F(DemoAreaFight, ALockedOnPlayerWhoAttacksAndGuardsFellsTheSoldierInEightOfTenSeeds) {
  if (const char* seed = std::getenv(kSeedVariable)) return fight(uint32_t(std::atoi(seed)));
  const SeededFights f = fight_seeds(kSeedVariable, kSeeds);
  EXPECT_GE(f.wins, kWinsNeeded) << f.report;
  std::printf("%s", f.report.c_str());
}

}  // namespace
