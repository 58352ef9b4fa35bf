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
  std::vector<Env> envs;
  for (int seed = 1; seed <= kSeeds; ++seed)
    envs.push_back({{kSeedVariable, std::to_string(seed)}});
  int wins = 0;
  std::string report;
  for (const program_run::Result& r : run_children(envs, 4, 900)) {
    ASSERT_TRUE(r.started);
    EXPECT_FALSE(r.timed_out || r.signalled) << r.err;
    wins += r.exit_code == 0;
    const size_t at = r.out.find("seed ");
    report +=
        at == std::string::npos ? "(no result)\n" : r.out.substr(at, r.out.find('\n', at) - at + 1);
  }
  EXPECT_GE(wins, kWinsNeeded) << report;
  std::printf("%s", report.c_str());
}

}  // namespace
