// A scripted player against the made area's soldier after New Game, the game's random generator
// seeded: the lock-on button held, an attack press every 20 frames, the guard held while the
// soldier swings. Over ten seeds it fells the soldier in at least eight.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "demo_area_children.h"
#include "game/enemy/core/enemy_object.h"
#include "game/object/object_manager.h"

namespace {

using namespace demo_area_test;
namespace dik = input::dik;

constexpr const char* kSeedVariable = "VDR3_FIGHT_SEED";
constexpr int kSeeds = 10, kWinsNeeded = 8;
constexpr int kFightFrames = 4000;
constexpr int kAttackEvery = 20;
constexpr uint8_t kSoldierSwinging = 2;  // the soldier's attack state

EnemyObject* first_soldier() {
  for (ObjectNode* n = obj_manager()->head[obj_list_of(2)].get(); n; n = n->next.get())
    if (!n->removed && n->object->kind == 0) return enemy_of(n->object.get());
  return nullptr;
}

class DemoAreaFight : public DemoAreaChildren {
 protected:
  // One seeded fight; the case passes when the soldier falls before the player does.
  void fight(uint32_t seed) {
    new_game(seed);
    frames(2);  // the set places its soldier
    EnemyObject* s = first_soldier();
    ASSERT_NE(s, nullptr);
    key(true, dik::kLControl);
    bool guarding = false;
    int felled = -1;
    for (int i = 0; i < kFightFrames && felled < 0 && game_player().hp >= 0; ++i) {
      const bool swinging = s->state == kSoldierSwinging;
      if (swinging != guarding) key(guarding = swinging, dik::kI);
      key(!guarding && i % kAttackEvery == 0, dik::kJ);
      frame();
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
