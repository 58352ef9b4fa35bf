/*
 * Runs enemy_act_thrown2 with different attack numbers and checks that 100 and 101 place the enemy
 * ahead of the player while another number just knocks it back. The fixture makes the enemy, sets
 * its reaction state and delivers the hit; the kind's main function then runs the act each frame
 * until it answers nonzero. Scripted motions supply the landing key, and the recorded shakes and
 * rumbles show what the landing and the death set off.
 */
#include <gtest/gtest.h>

#include "enemy_harness.h"
#include "game/enemy/core/enemy_special.h"
#include "game/object/object_manager.h"

namespace {

using enemytest::EnemyHarness;
using enemytest::FakeMotion;
using enemytest::g_seams;

constexpr uint32_t kDownKey = 0x80000;
// Thrown motions 1-3, follow-up 4, get-up 5, other attacks 6 and 7.
const ActThrown2 kRecord{{1, 2, 3}, 4, 5, {6, 7}};

int32_t g_done = 0;
void nothing(GameObject*) {}
void thrown_main(GameObject* o) {
  if (o->state == 3 && g_done == 0) g_done = enemy_act_thrown2(o, &kRecord);
}
const enemytest::KindSpec kThrownKind{0x00, nothing, thrown_main, nothing};

std::vector<enemytest::MotionScript> motions() {
  std::vector<uint32_t> keys(20, 0);
  // Motions 3 and 4 carry the down key on frame 12 of 20; the others have no keys, so they can
  // never report a landing.
  keys[12] = kDownKey;
  std::vector<enemytest::MotionScript> m{{0x0000, 10, {}, {}}};
  for (uint16_t n = 1; n <= 7; ++n)
    m.push_back({n, 20, n == 4 || n == 3 ? keys : std::vector<uint32_t>{}, {}});
  return m;
}

class Thrown2 : public EnemyHarness {
 protected:
  // The attack number picks the branch of the act, and the sign of hp decides between getting up
  // and disposal. g_done is cleared first, or thrown_main would skip the act for the new enemy.
  EnemyObject* thrown(FakeMotion& motion, uint8_t attack, int32_t hp) {
    g_done = 0;
    EnemyObject* e = make_enemy(0x00, 0, &kThrownKind);
    if (e == nullptr) return nullptr;
    frame();
    EXPECT_TRUE(motion.install(e));
    e->coll_flags |= 1u;
    enemy_state_set(e, 3, 12);
    e->position = Vec4{40, 0, 30, 1};
    e->hp = hp;
    player->position = Vec4{0, 0, 0, 1};
    player->angles.y = 0;
    hit(e, {player, 10, 0, attack, 0});
    return e;
  }
  // Returns the frames used. A result equal to the limit means the act did not finish, which is
  // why callers check for less than the limit.
  int32_t run(int32_t limit) {
    int32_t n = 0;
    while (g_done == 0 && n < limit) frame(), ++n;
    return n;
  }
};

TEST_F(Thrown2, PlacedThrowsLandAheadOfThePlayerAndGetUp) {
  for (uint8_t attack : {100, 101}) {
    SCOPED_TRACE(int(attack));
    FakeMotion motion(motions());
    // Both attacks run inside one test, so the recorded shakes must be emptied for the count of
    // one landing to hold the second time.
    g_seams = enemytest::Seams{};
    EnemyObject* e = thrown(motion, attack, 50);
    ASSERT_NE(e, nullptr);
    frame();
    // The player stands at the origin with yaw 0, so ahead is +z. One frame takes the enemy from
    // (40, 30) straight to x 0, z 264, with no slide in between.
    EXPECT_FLOAT_EQ(e->position.z, 264.01895f);
    EXPECT_NEAR(e->position.x, 0.0f, 1e-4);
    EXPECT_EQ(e->body_flags & 0x240u, 0x240u);
    EXPECT_LT(run(200), 200);
    EXPECT_EQ(e->busy, 0);
    ASSERT_EQ(g_seams.shakes.size(), 1u) << "one landing";
    EXPECT_EQ(g_seams.shakes[0].y, 2048);
    EXPECT_EQ(g_seams.shakes[0].frames, 25);
    EXPECT_EQ(e->body_flags & 0x240u, 0u);
    obj_destroy(e);
    frame();
  }
}

TEST_F(Thrown2, AKilledThrownEnemyEndsInDisposal) {
  FakeMotion motion(motions());
  EnemyObject* e = thrown(motion, 101, -3);
  ASSERT_NE(e, nullptr);
  EXPECT_LT(run(200), 200);
  EXPECT_EQ(e->routine, kRoutineEnd);
  ASSERT_EQ(g_seams.rumbles.size(), 1u);
  EXPECT_EQ(g_seams.rumbles[0].kind, 4u);
}

TEST_F(Thrown2, AnyOtherAttackOnlyKnocksBack) {
  FakeMotion motion(motions());
  EnemyObject* e = thrown(motion, 7, 50);
  ASSERT_NE(e, nullptr);
  frame();
  EXPECT_EQ(e->no_hit_frames, 10);
  EXPECT_EQ(e->hit_state, 0x8u);
  EXPECT_EQ(e->body_flags & 0x240u, 0u) << "no throw set-up";
  // Still at its starting z: this branch does not place the enemy ahead of the player.
  EXPECT_FLOAT_EQ(e->position.z, 30.0f);
  EXPECT_LT(run(100), 100);
  EXPECT_EQ(e->busy, 0);
}

}  // namespace
