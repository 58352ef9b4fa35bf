#pragma once
// Enemies of the kinds as start-up installs them: made in the harness's world, their set-up run
// by the first frame, facing and targeting the player at the origin.
#include <gtest/gtest.h>

#include "enemy_harness.h"
#include "game/enemy/core/enemy.h"
#include "game/enemy/core/enemy_object.h"
#include "game/object/obj_angle_heading.h"

namespace kindtest {

using enemytest::FakeMotion;
using enemytest::g_seams;
using enemytest::HitSpec;
using enemytest::MotionScript;
using enemytest::script_rand;

inline constexpr int32_t kTowardOrigin = 2048;  // from (0, 0, 100)

class KindHarness : public enemytest::EnemyHarness {
 protected:
  // An enemy of the kind after its set-up frame, its target the player.
  EnemyObject* make(uint8_t kind, uint8_t variant = 0, uint8_t kind_bits = 0) {
    EnemyObject* e = make_enemy(kind, variant);
    EXPECT_NE(e, nullptr);
    if (e == nullptr) return nullptr;
    e->kind_bits = kind_bits;
    frame();
    EXPECT_EQ(e->routine, kRoutineMain) << "the kind's set-up ran";
    aim_at_player(e);
    return e;
  }
  void aim_at_player(EnemyObject* e) {
    e->target = player;
    e->target_point = &player->position;
    obj_set_yaw_matrix(e, kTowardOrigin);
    enemy_target_measure(e);
  }
};

}  // namespace kindtest
