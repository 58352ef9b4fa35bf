// The hero's weapons 57 and 58: their blade volume, the rows of their two value sets that the
// holder's action code picks, and when they strike.
#include <gtest/gtest.h>

#include "class/c_motion.h"
#include "game/player/character_records.h"
#include "part_world.h"

namespace {

constexpr uint32_t kAttack = 0x80000000;

class HeroWeapons : public parttest::PartWorld {
 protected:
  void SetUp() override {
    PartWorld::SetUp();
    part_world_install(startup_world);  // the player's weapon code, as the start-up installs it
    twin = actor(1);
    for (GameObject* o : {static_cast<GameObject*>(player), twin}) motion_of(o);
  }
  // The weapon of the kind in the holder's hand, through its first frame.
  PartObject* weapon(GameObject* holder, uint8_t kind) {
    PartObject* p = part_create(holder, kind, 0, 1, 0, 0, 0);
    EXPECT_NE(p, nullptr);
    if (p == nullptr) return nullptr;
    p->model = posed_model(1);
    part_dispatch(p);
    return p;
  }
  // One frame of the weapon with the holder's motion keys and action code.
  static void swing(PartObject* p, uint32_t keys, uint8_t action) {
    frame(p, parttest::OwnerFrame{.keys = keys, .action_code = action});
  }

  GameObject* twin = nullptr;
};

TEST_F(HeroWeapons, EachKindStrikesWithItsOwnValueSet) {
  struct Case {
    uint8_t kind, row;
    int32_t damage;
    uint32_t direction, sound, second;
    uint8_t attr3;
  } cases[] = {
      {0x39, 0x4a, 550, 5, 0x1b003904, 0x0, 0},   {0x3a, 0x4a, 700, 5, 0x1b003a04, 0x0, 0},
      {0x39, 0x55, 500, 1, 0x19003904, 0x0, 0},   {0x3a, 0x55, 650, 7, 0x1a003a04, 0x200, 4},
      {0x39, 0x96, 1200, 2, 0x1a003904, 0x80, 2}, {0x3a, 0x95, 200, 3, 0x19003a04, 0x0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << int(c.kind) << " row " << int(c.row));
    PartObject* p = weapon(player, c.kind);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->routine, kRoutineMain);
    swing(p, kAttack, c.row);
    ASSERT_TRUE(p->attack_found);
    EXPECT_EQ(p->attack.damage, c.damage);
    EXPECT_EQ(p->attack.direction, c.direction);
    EXPECT_EQ(p->attack.param20, c.sound);
    EXPECT_EQ(p->attack.second_flags, c.second);
    EXPECT_EQ(p->attack.param19, c.attr3);
    EXPECT_EQ(active_mask(p), 1u);
  }
}

TEST_F(HeroWeapons, TheBladeVolumeOfEachKindSitsOnItsJoint) {
  struct Case {
    uint8_t kind;
    float start_z, end_z, end_radius;
  } cases[] = {{0x39, 7, 92, 22}, {0x3a, 9, 109, 20}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.kind));
    PartObject* p = weapon(player, c.kind);
    ASSERT_NE(p, nullptr);
    const HitVolume* v = p->hit_volumes[0].get();
    EXPECT_EQ(v->frame.get(), emu::to_ptr<Mat4>(p->model->world));
    EXPECT_FLOAT_EQ(v->local_start.z, c.start_z);
    EXPECT_FLOAT_EQ(v->local_end.z, c.end_z);
    EXPECT_FLOAT_EQ(v->end_radius, c.end_radius);
    ASSERT_NE(p->trail_points.get(), nullptr);
  }
}

TEST_F(HeroWeapons, StrikesOnlyInTheWindowAndNotDuringTheHoldersHitStop) {
  PartObject* p = weapon(player, 0x39);
  ASSERT_NE(p, nullptr);
  swing(p, 0, 0x4a);
  EXPECT_EQ(active_mask(p), 0u);
  swing(p, kAttack, 0x4a);
  EXPECT_EQ(active_mask(p), 1u);
  pl_block_of(player)->hit_stop_prev = 3;
  swing(p, kAttack, 0x4a);
  EXPECT_EQ(active_mask(p), 0u);
  pl_block_of(player)->hit_stop_prev = 0;
  swing(p, 0, 0x50);
  swing(p, kAttack, 0x50);  // a new window, with a row neither table holds
  EXPECT_FALSE(p->attack_found);
  EXPECT_EQ(active_mask(p), 0u);
}

TEST_F(HeroWeapons, AnEndingTwinTakesItsWeaponWithIt) {
  PartObject* p = weapon(twin, 0x3a);
  ASSERT_NE(p, nullptr);
  swing(p, kAttack, 0x4a);
  EXPECT_EQ(active_mask(p), 1u);
  twin->routine = kRoutineEnd;
  swing(p, kAttack, 0x4a);
  EXPECT_EQ(p->routine, kRoutineEnd);
  EXPECT_EQ(active_mask(p), 0u);
}

}  // namespace
