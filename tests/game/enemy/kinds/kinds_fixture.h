#pragma once
// Enemies of the kinds the program's start-up installs, made as an enemy set makes them (their
// routines from EnemyKindTable), each with a chained model and every bank-0 motion scripted,
// standing on a flat floor with the player ahead of them.
#include <gtest/gtest.h>

#include <vector>

#include "box_recorder.h"
#include "class/c_motion.h"
#include "class/c_system.h"
#include "enemy_harness.h"
#include "game/enemy/core/enemy.h"
#include "game/enemy/core/enemy_tables.h"
#include "game/object/hit_volume.h"
#include "game/object/obj_angle_heading.h"
#include "game/object/object_descriptor.h"
#include "game/object/object_manager.h"
#include "game/record/game_record.h"

namespace kindtest {

using enemytest::FakeMotion;
using enemytest::g_seams;
using enemytest::HitSpec;
using enemytest::KindSpec;
using enemytest::MotionScript;
using enemytest::script_rand;

inline constexpr uint32_t kModelJoints = 24;
inline constexpr uint16_t kMotionFrames = 60;
inline const Vec4 kEnemyAt{2000.0f, 0.0f, 2000.0f, 1.0f};

inline std::vector<MotionScript> every_motion(uint16_t frames) {
  std::vector<MotionScript> m;
  for (uint16_t n = 0; n < 256; ++n) m.push_back(MotionScript{n, frames, {}, {}});
  return m;
}

class KindWorld : public enemytest::EnemyHarness {
 protected:
  void SetUp() override {
    EnemyHarness::SetUp();
    // The program's own rows of the parts and stage objects the kinds make.
    for (uint32_t t : {4u, 5u, 6u}) obj_descriptor_install(t, nullptr);
    flat_floor(0.0f);
    game_record().difficulty = 1;
  }

  // The enemy of the kind, through its set-up frame; null when it could not be made.
  // `height` above the floor (an appearance from a hiding place drops from there).
  EnemyObject* spawn(uint8_t kind, uint8_t spawn_mode = 0, float player_ahead = 1000.0f,
                     float height = 0.0f) {
    EnemyObject* e = make_enemy(kind);
    if (e == nullptr) return nullptr;
    e->position = kEnemyAt;
    e->position.y = height;
    e->spawn_mode = spawn_mode;
    e->angles.y = 0;
    give_model(e, kModelJoints);
    if (!motion.install(e)) return nullptr;
    place_player(e, player_ahead);
    frame();
    follow(e);
    return e;
  }
  void place_player(GameObject* e, float ahead) {
    Vec4 at = e->position;
    obj_offset_rotated(at, Vec4{0.0f, 0.0f, ahead, 1.0f}, e->angles.y);
    player->position = at;
    player->prev_position = at;
  }
  // Frames as the program runs them: the hit test's pass clears this frame's hit counts, and
  // the display flips its frame buffer after each.
  void run(uint32_t n = 1) {
    for (uint32_t i = 0; i < n; ++i) {
      frame();
      hit_counters_reset();
      g_System.buffer_index ^= 1u;
    }
  }
  bool listed(const GameObject* o) const {
    return obj_list_find(uint32_t(obj_list_of(2)), o, nullptr) != nullptr;
  }
  // The received hit of a struck enemy as the hit reception leaves it, from the player ahead.
  void hit_from_player(EnemyObject* e, int32_t damage, uint8_t reaction, uint32_t flags = 0) {
    hit(e, enemytest::HitSpec{player, damage, reaction, 0, flags});
    e->last_hit.param20 = uint32_t(-1);
  }
  // Track 0's motion word (0xffff without a layered controller).
  static uint32_t motion_of(GameObject* e) {
    MotionController* c = e->motion_links.motion_current.get();
    if (c == nullptr || c->kind != 1) return 0xffff;
    return motion_get_track_motion(static_cast<MotionControllerLayers*>(c), 0);
  }
  static size_t missing_slot_reports(const test::BoxRecorder& boxes) {
    size_t n = 0;
    for (const test::Box& b : boxes.boxes())
      n += b.text.rfind("Error enemy step slot missing:", 0) == 0;
    return n;
  }

  enemytest::FakeMotion motion{every_motion(kMotionFrames)};
};

// Enemies of the kinds made by the harness at (0, 0, 100), their set-up run by the first frame,
// facing and targeting the player at the origin; for the tests that call a kind's rules alone.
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
