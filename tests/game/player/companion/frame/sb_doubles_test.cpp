// Kinds sb07 and sb08, the hero's doubles: their weapons by placement or by the player, the
// chain object, the grip twirl that waits for part 25, the pose at the fixed point, and the
// reaction states their tables have no rows for.
#include <gtest/gtest.h>

#include "box_recorder.h"
#include "class/c_motion.h"
#include "game/object/object_manager.h"
#include "game/player/player_states.h"
#include "game/player/sb_doubles.h"
#include "hero_double_world.h"

namespace {

using sbtest::HeroDoubleWorld;
using sbtest::g_hero_variant;
using sbtest::g_own_variant;

// Builds doubles of kinds 0, 7 and 8 through the world's double_of, steps them so that init and
// main run, and reads back their parts, ties and flags. SetUp registers the weapon models before a
// test creates anything, because a weapon without a model makes no part. Tests that loop over
// cases destroy the classes they filled at the end of each pass, so that a row does not see the
// objects of the one before it.
class HeroDoubles : public HeroDoubleWorld {
 protected:
  void SetUp() override {
    HeroDoubleWorld::SetUp();
    weapon_models({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 57, 58});
  }
  static int chain_objects_of(GameObject* o) {
    int n = 0;
    // obj_next takes no argument, so the place in the list is kept outside this loop and the body
    // must not begin another walk. The owner test leaves out chain objects that belong to other
    // characters.
    for (GameObject* c = obj_first(6); c; c = obj_next())
      n += c->kind == 166 && c->owner.get() == o;
    return n;
  }
};

TEST_F(HeroDoubles, AHiddenSb07TakesThePlayersWeaponAndLevelAndAPlacedOneItsPlacements) {
  CharacterBlock* pb = pl_block_of(player);
  pb->weapon_kind = 13;
  pb->weapon_level = 1;
  // Created hidden with weapon 0 and level 0, so finding weapon 13 at level 1 after the step can
  // only come from the player's block filled above. The placed one names weapon 3, level 1, and
  // must ignore that block.
  SbWork* hidden = double_of(7, 0, 0, 0, true);
  SbWork* placed = double_of(7, 3, 1);
  ASSERT_TRUE(hidden && placed);
  step(hidden);
  step(placed);
  PartObject* h = part_find(hidden, 13, 0);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->sub, 1) << "the player's level";
  EXPECT_EQ(parts_of(hidden, 0), 0);
  PartObject* p = part_find(placed, 3, 0);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->sub, 1);
  EXPECT_EQ(parts_of(placed, 13), 0);
  EXPECT_EQ(tie_of(p, 1), bone_of(placed, 16)) << "weapon 3's joint 1 on the back bone";
}

TEST_F(HeroDoubles, TheWeaponTablesDifferBetweenSb07AndSb08) {
  struct Case {
    uint8_t kind, weapon;
    int parts;
    bool back_tie;  // joint 1 on bone 16
  };
  // The same weapon gives different results by kind: weapon 2 makes one part for both, but joint 1
  // goes to bone 16 only for sb08, while weapon 4 makes a part for sb08 and none for sb07.
  const Case cases[] = {
      {7, 2, 1, false}, {8, 2, 1, true},  {7, 57, 0, false}, {8, 57, 1, false},
      {7, 58, 0, false}, {8, 58, 1, false}, {7, 4, 0, false},  {8, 4, 1, true},
      {7, 1, 2, false}, {8, 1, 2, false}, {7, 14, 1, true},   {8, 9, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "sb0" << int(c.kind) << " weapon " << int(c.weapon));
    SbWork* w = double_of(c.kind, c.weapon);
    ASSERT_NE(w, nullptr);
    step(w);
    EXPECT_EQ(parts_of(w, c.weapon), c.parts);
    // Rows that expect no part skip the tie checks, so their back_tie value plays no role.
    if (PartObject* p = part_find(w, c.weapon, 0)) {
      EXPECT_EQ(tie_of(p, 1) == bone_of(w, 16), c.back_tie);
      if (c.weapon == 1) {
        EXPECT_EQ(tie_of(p, 1), bone_of(w, 22)) << "the second hand";
      }
    }
    destroy_class(4);
    destroy_class(kSbClass);
  }
  // Models 4 to 12 are all registered by SetUp, so the zero counts come from sb07's own choice of
  // weapons and not from a failed creation.
  for (uint8_t weapon = 4; weapon <= 12; ++weapon) {
    SbWork* w = double_of(7, weapon);
    ASSERT_NE(w, nullptr);
    step(w);
    EXPECT_EQ(parts_of(w, weapon), 0) << int(weapon);
    destroy_class(4);
    destroy_class(kSbClass);
  }
}

TEST_F(HeroDoubles, OnlyAnSb07OfOwnVariantZeroCarriesTheChainObject) {
  // The chain object needs this model to be made. Without it the count would be 0 for each own
  // variant and the expected 1 for variant 0 would fail.
  ASSERT_EQ(asset_register(place(fixture::model_chunk(skeleton(1, 2))), 132, 6, 166, 0, 0, 2), 1);
  for (uint8_t own : {0, 1, 2}) {
    g_own_variant = own;
    SbWork* w = double_of(7, 0);
    ASSERT_NE(w, nullptr);
    step(w);
    EXPECT_EQ(chain_objects_of(w), own == 0 ? 1 : 0) << int(own);
    destroy_class(6);
    destroy_class(kSbClass);
  }
  // sb08 never makes one.
  SbWork* w = double_of(8, 0);
  ASSERT_NE(w, nullptr);
  step(w);
  EXPECT_EQ(chain_objects_of(w), 0);
  destroy_class(6);
}

TEST_F(HeroDoubles, ADoubleWhosePartsCannotBeMadeReportsOnceAndGoesOn) {
  asset_init();  // no weapon and no chain object model: every creation fails as with a full pool
  // The doubles still need an asset of their own class after the reset, otherwise double_of would
  // have nothing to build them from.
  asset_new(kSbClass, kAssetAny, kAssetAny, 0);
  test::BoxRecorder boxes;
  SbWork* w = double_of(7, 1);
  SbWork* v = double_of(8, 1);
  SbWork* z = double_of(0, 13);
  ASSERT_TRUE(w && v && z);
  const uint32_t bank = w->motion_banks[1];
  step(w, 3);
  step(v, 3);
  step(z, 3);
  EXPECT_EQ(parts_of(z, 13), 0);
  EXPECT_EQ(z->routine, kRoutineMain);
  EXPECT_EQ(parts_of(w, 1), 0);
  EXPECT_EQ(chain_objects_of(w), 0);
  EXPECT_EQ(w->motion_banks[1], bank) << "bank 1 stays as it was";
  EXPECT_EQ(w->routine, kRoutineMain);
  EXPECT_EQ(v->routine, kRoutineMain);
  size_t weapon_reports = 0;
  // rfind with start 0 matches only at the beginning of the text, and the comparison adds 1 or 0.
  // Three doubles stepped three frames each must still leave a sum of 1.
  for (const test::Box& b : boxes.boxes()) weapon_reports += b.text.rfind("Error sb_weapon_part:", 0) == 0;
  EXPECT_EQ(weapon_reports, 1u) << "one report for the site, whatever the characters";
}

TEST_F(HeroDoubles, AHiddenSb07HidesTheBowAndForCharacterZerosVariantOneItsExtraParts) {
  for (uint8_t hero : {0, 1, 2}) {
    g_hero_variant = hero;
    SbWork* w = double_of(7, 0, 0, 0, true);
    ASSERT_NE(w, nullptr);
    step(w);
    EXPECT_TRUE(hidden_part(w, 23)) << int(hero);
    for (uint32_t p : {34u, 35u, 36u}) EXPECT_EQ(hidden_part(w, p), hero == 1) << int(hero) << " " << p;
    destroy_class(kSbClass);
  }
}

TEST_F(HeroDoubles, Sb08TwirlsItsGripOnlyWhilePart25IsHiddenAndThenShowsPart24) {
  SbWork* w = double_of(8, 13, 2);
  ASSERT_NE(w, nullptr);
  step(w);
  Sb08Work* k = sb08_work(w);
  ASSERT_NE(k, nullptr);
  sb_block(w)->weapon_flags |= 0x400;
  Model* m = w->model.get();
  // The hook is called directly so that only its own work lies between setting part 25 and reading
  // the grip. With the part shown, grip_state has to stay at the 0 written here.
  sb_part_hide(m, 25, false);
  k->bow.grip_state = 0;
  sb08_frame_hook(w);
  EXPECT_EQ(k->bow.grip_state, 0) << "part 25 shown: no twirl";
  EXPECT_TRUE(hidden_part(w, 24));
  sb_part_hide(m, 25, true);
  sb08_frame_hook(w);
  EXPECT_EQ(k->bow.grip_state, 1) << "phase 0 rests the grip and starts its wait";
  EXPECT_GE(k->bow.grip_index, 60);
  EXPECT_FALSE(hidden_part(w, 24));
}

TEST_F(HeroDoubles, Sb08PosesAtTheFixedPointWithItsVolumesOff) {
  SbWork* w = double_of(8, 0, 0, 127);  // not placed yet: it stands where it is put
  ASSERT_NE(w, nullptr);
  // Far from the fixed point on each axis, so the position checks below prove that the double was
  // moved there.
  w->position = Vec4{300.0f, 0.0f, 300.0f, 1.0f};
  step(w, 4);
  EXPECT_EQ(w->state, 0);
  EXPECT_EQ(w->sub_state, 4);
  EXPECT_EQ(sb_block(w)->invuln_timer, 255);
  EXPECT_FLOAT_EQ(w->position.x, 2023.0f);
  EXPECT_FLOAT_EQ(w->position.y, 1499.0f);
  EXPECT_FLOAT_EQ(w->position.z, 1359.0f);
}

TEST_F(HeroDoubles, AStruckDoubleIsBackInStateZeroByItsNextMainFrame) {
  for (uint8_t kind : {7, 8}) {
    SbWork* w = double_of(kind, 0, 0, kind == 7 ? 9 : 0);  // sb07 with a sub-mode past its table
    ASSERT_NE(w, nullptr);
    step(w, 2);
    if (kind == 7) {
      EXPECT_EQ(w->sb.sub_mode, 9);
    }
    w->busy = 1;
    // The low byte is the state and the next one the sub-state: 0x10a puts the double in state 10,
    // sub-state 1.
    pl_state_word_set(w, 0x10a);
    step(w);
    EXPECT_EQ(w->state, 0) << int(kind);
    destroy_class(kSbClass);
  }
}

// sb00 and sb08 keep the hero's hand and grip joints (31, 33-37) out of their motions, as the
// hero does; sb07 lets its motions drive them.
TEST_F(HeroDoubles, Sb00AndSb08LockTheHandJointsAgainstTheirMotionsAndSb07DoesNot) {
  for (uint8_t kind : {0, 7, 8}) {
    SCOPED_TRACE(int(kind));
    SbWork* w = double_of(kind, 0);
    ASSERT_NE(w, nullptr);
    step(w);
    const Model* m = w->model.get();
    ASSERT_NE(m, nullptr);
    // Starting at 29 also covers neighbours that must stay free, such as 30 and 32, so a lock on
    // the whole range would fail.
    for (uint32_t j = 29; j < m->joint_count; ++j) {
      const bool locked = kind != 7 && (j == 31 || (j >= 33 && j <= 37));
      EXPECT_EQ((model_joint(m, j)->flags & kJointLocked) != 0, locked) << "joint " << j;
    }
    destroy_class(4);
    destroy_class(6);
    destroy_class(kSbClass);
  }
}

}  // namespace
