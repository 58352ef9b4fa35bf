// em03's hit handling: the stun limit and super armour, the guard and its counter, the halved
// damage while powered, facing each other, and kind 0x31's death flag.
#include "game/enemy/core/enemy_hit_record.h"
#include "game/enemy/kinds/em03.h"
#include "game/flow/progress.h"
#include "game/object/hit_volume.h"
#include "game/stage/area_state.h"
#include "kinds_fixture.h"

namespace kindtest {
namespace {

constexpr uint8_t kStun = 7;

class Em03Hit : public KindWorld {
 protected:
  // An em03 out of its appearance walking toward the player, full of hit points.
  EnemyObject* walking(uint8_t kind = kEm03Kind, float ahead = 1000.0f) {
    EnemyObject* e = spawn(kind, 0, ahead);
    if (e == nullptr) return nullptr;
    e->target = player;
    e->target_point = &player->position;
    enemy_target_measure(e);
    e->hp = e->hp_max = 100000;
    e->busy = 1;
    enemy_state_set(e, 1, 0, 3);
    e->step = 1;
    return e;
  }
  // The received hit from the player ahead, with the stun already counted as the hit test does.
  void struck(EnemyObject* e, uint8_t reaction, uint32_t flags, uint16_t stun) {
    hit_from_player(e, 1, reaction, flags);
    hit_stun(e) = kStun;
    e->stun = stun;
  }
  // The hit lands on a volume that carries the guard mark.
  static void on_guard(EnemyObject* e) {
    HitVolume* v = e->hit_volumes[0].get();
    v->flags |= 0x8;
    e->last_hit.own_volume = v;
  }
};

TEST_F(Em03Hit, StunBreaksOnlyAboveTheLimitElseSuperArmourKeepsTheMove) {
  struct Case {
    uint8_t powered;
    uint16_t stun;
    bool breaks;
  };
  const Case cases[] = {{0, 300, false}, {0, 301, true}, {1, 500, false}, {1, 501, true}};
  for (const Case& c : cases) {
    EnemyObject* e = walking();
    ASSERT_NE(e, nullptr);
    em03_work(e)->powered = c.powered;
    const uint32_t word = uint32_t(e->state) | e->sub_state << 8 | e->parameter << 16 | e->step << 24;
    struck(e, 0, 0, c.stun);
    const int32_t r = em03_hit_step(e);
    if (c.breaks) {
      EXPECT_EQ(r, 1);
      EXPECT_EQ(e->state, 3) << "stun " << c.stun;
      EXPECT_EQ(e->sub_state, 0);
      EXPECT_EQ(e->parameter, hit_side(e));
      EXPECT_EQ(e->stun, 0);
    } else {
      EXPECT_EQ(r, 0);
      EXPECT_EQ(uint32_t(e->state) | e->sub_state << 8 | e->parameter << 16 | e->step << 24, word)
          << "stun " << c.stun;
      EXPECT_EQ(e->routine, kRoutineMain);
      EXPECT_NE(hit_flags(e) & 0x40000, 0u);
      EXPECT_EQ(e->hit_stop, kStun);
    }
    enemy_remove(e);
    frame(2);
  }
}

TEST_F(Em03Hit, AGuardedHitCountersOrPlaysTheGuardedMotionOrIsTakenWhenPowered) {
  // Without 0x400: the counter from frame 14 of 0:200.
  EnemyObject* e = walking();
  ASSERT_NE(e, nullptr);
  struck(e, 0, 0, 0);
  on_guard(e);
  EXPECT_EQ(em03_hit_step(e), 1);
  EXPECT_EQ(e->state, 3);
  EXPECT_EQ(e->sub_state, 37);
  EXPECT_EQ(em03_work(e)->counter_phase, 1);
  e->hits_taken = 0;
  run();
  EXPECT_EQ(motion_of(e), 200u);
  auto* l = static_cast<MotionControllerLayers*>(e->motion_links.motion_current.get());
  EXPECT_GE(motion_get_frame(l, 0), 14);
  EXPECT_LE(motion_get_frame(l, 0), 15);
  enemy_remove(e);
  frame(2);

  // With 0x400 on an unpowered em03: the guarded-hit motion.
  e = walking();
  ASSERT_NE(e, nullptr);
  struck(e, 0, 0x400, 0);
  on_guard(e);
  EXPECT_EQ(em03_hit_step(e), 1);
  EXPECT_EQ(e->sub_state, 34);
  e->hits_taken = 0;
  run();
  EXPECT_EQ(motion_of(e), 203u);
  enemy_remove(e);
  frame(2);

  // Powered: a normal hit, here the super armour of a plain hit.
  e = walking();
  ASSERT_NE(e, nullptr);
  em03_work(e)->powered = 1;
  struck(e, 0, 0x400, 0);
  on_guard(e);
  EXPECT_EQ(em03_hit_step(e), 0);
  EXPECT_EQ(e->state, 1);
  EXPECT_NE(hit_flags(e) & 0x40000, 0u);
}

TEST_F(Em03Hit, DamageIsHalvedWhilePowered) {
  EnemyObject* e = walking();
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(em03_damage_cb(e, 7), 7);
  em03_work(e)->powered = 1;
  EXPECT_EQ(em03_damage_cb(e, 7), 3);
}

TEST_F(Em03Hit, FaceToFaceByTheTwoYaws) {
  EnemyObject* e = walking(kEm03Kind, 300.0f);
  ASSERT_NE(e, nullptr);
  player->angles.y = 2048;
  EXPECT_EQ(em03_face_to_face(e, player), 1) << "facing each other";
  player->angles.y = 0;
  EXPECT_EQ(em03_face_to_face(e, player), 2) << "the player turned away";
  obj_set_yaw_matrix(e, 1024);
  player->angles.y = 2048;
  EXPECT_EQ(em03_face_to_face(e, player), 0) << "the enemy does not face the player";
  EXPECT_EQ(em03_face_to_face(e, nullptr), 0);
}

TEST_F(Em03Hit, ADyingEm31SetsItsFlagOnlyInAreaD09) {
  constexpr uint32_t kFlag = 554;
  for (uint16_t area : {0xd08, 0xd09}) {
    game_flag_clear(kFlag);
    g_AreaState.area = area;
    EnemyObject* e = walking(kEm31Kind);
    ASSERT_NE(e, nullptr);
    e->hp = 1;
    hit_from_player(e, 100000, 0);
    em03_hit_step(e);
    EXPECT_LT(e->hp, 0);
    EXPECT_EQ(em03_work(e)->powered, 0);
    EXPECT_EQ(game_flag_test(kFlag), area == 0xd09) << std::hex << area;
    enemy_remove(e);
    frame(2);
  }
  g_AreaState.area = 0;
  game_flag_clear(kFlag);
}

}  // namespace
}  // namespace kindtest
