// Golden trace of the parameter set-up of every kind code at every difficulty: the hp each of the
// sixteen draws gives, and what the set-up copies onto the enemy and its model (scale, class
// rows, fade, the player's hit byte, bound radius and reference joint, grab joints and tables,
// kind flags, attack level). A change to one kind's row shows as that kind's line.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "class/c_model.h"
#include "enemy_harness.h"
#include "enemy_setup_traces.h"
#include "game/enemy/core/enemy.h"
#include "game/enemy/core/enemy_tables.h"
#include "game/record/game_record.h"

namespace {

using enemytest::EnemyHarness;
using enemytest::script_rand;

void idle(GameObject*) {}
const enemytest::KindSpec kIdle{0x00, idle, idle, nullptr};

constexpr uint32_t kJoints = 32;

// "4x230 8x250": the hp of draws 0-15 in draw order, equal neighbours counted together.
std::string hp_runs(EnemyObject* e) {
  std::ostringstream s;
  int32_t last = 0;
  int run = 0;
  auto flush = [&] {
    if (run) s << (s.tellp() > 0 ? " " : "") << run << "x" << last;
  };
  for (uint32_t draw = 0; draw < 16; ++draw) {
    script_rand({draw});
    enemy_params_setup(e);
    EXPECT_EQ(e->hp_max, e->hp);
    if (run && e->hp == last) {
      ++run;
      continue;
    }
    flush();
    last = e->hp;
    run = 1;
  }
  flush();
  return s.str();
}

// The joint whose translation row the model's reference point names; -1 for none.
int reference_joint(const Model* m) {
  for (uint32_t j = 0; j < m->joint_count; ++j)
    if (m->bound_centre == emu::to_addr(&model_world_matrix(m, j)->row[3])) return int(j);
  return -1;
}

class EnemySetupTrace : public EnemyHarness {
 protected:
  std::string line_of(uint8_t kind, uint8_t variant, uint8_t difficulty) {
    game_record().difficulty = difficulty;
    game_record().hp_band = difficulty;
    EnemyObject* e = make_enemy(kind, variant, &kIdle);
    if (e == nullptr) return {};
    Model* m = give_model(e, kJoints);
    e->kind_flags = 0;
    std::ostringstream s;
    s << std::hex << int(kind) << "." << int(variant) << std::dec << " d" << int(difficulty)
      << ": hp " << hp_runs(e);
    s << " scale " << e->scale.x << " rows " << int(e->class_row) << "/" << int(e->class_row2)
      << " fade " << e->dispose.param_a << "/" << e->dispose.value << " hit "
      << int(e->player_hit_byte) << " radius " << m->bound_radius << " joint " << reference_joint(m)
      << " grab " << int(e->grab_joints[0]) << "/" << int(e->grab_joints[1]) << " flags "
      << std::hex << e->kind_flags << std::dec << " attack " << int(e->attack_level);
    // The grab tables do not change with the difficulty.
    for (uint32_t t = 0; t < 4 && difficulty == 0; ++t) {
      if (e->grab_tables[t] == 0) continue;
      s << " " << char('A' + t) << "=";
      const GrabOffset* g = emu::to_ptr<const GrabOffset>(e->grab_tables[t]);
      for (uint32_t i = 0; i < kGrabTableEntries[t]; ++i)
        s << "(" << g[i].x << "," << g[i].y << "," << g[i].z << "," << g[i].w << ")";
    }
    enemy_remove(e);
    frame(2);
    return s.str();
  }
};

TEST_F(EnemySetupTrace, EveryKindStartsAsItsTraceHolds) {
  std::string all;
  for (uint32_t kind = 0; kind < kEnemyKinds; ++kind) {
    // Kinds 0x21-0x24 of variant 1 draw their hp from kind 0x29's rows.
    const uint8_t variants = kind >= 0x21 && kind <= 0x24 ? 2 : 1;
    for (uint8_t v = 0; v < variants; ++v)
      for (uint8_t d = 0; d < 4; ++d) all += line_of(uint8_t(kind), v, d) + "\n";
  }
  EXPECT_EQ(all, kEnemySetupTraces);
}

}  // namespace
