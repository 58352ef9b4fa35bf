/*
 * Checks how family 14 maps a character's weapon type and sub-number to a packed row value, and
 * how spawning and updating behave at their limits. The mapping runs as a table of cases through
 * fx14_weapon_row and its accessor functions. The other tests create instances by id or through
 * the spawn functions, step them with the fixture's update(), and count what is left in the effect
 * list or in a particle pool.
 */
#include "fx14_fixture.h"
#include "game/effect/effect_services.h"

namespace fx14test {
namespace {

using namespace fx14;

struct RowCase {
  uint8_t type, sub, character_kind;
  int32_t part_kind, row, part_index;  // part kind -1: no weapon
};

class WeaponRowTest : public Fx14Test, public ::testing::WithParamInterface<RowCase> {};

TEST_P(WeaponRowTest, MapsTypeAndSubNumberToPartKindRowAndPartIndex) {
  const RowCase& c = GetParam();
  character->kind = c.character_kind;
  block()->weapon_type = c.type;
  block()->weapon_level = c.sub;
  const int32_t w = fx14_weapon_row(character);
  if (c.part_kind < 0) {
    EXPECT_EQ(w, -1);
    return;
  }
  EXPECT_EQ(fx14_row_part_kind(w), c.part_kind);
  EXPECT_EQ(fx14_row_number(w), c.row);
  EXPECT_EQ(fx14_row_part_index(w), c.part_index);
  // Bits 8 to 15 hold none of the three fields: they stay zero even in the case whose part index
  // is 1.
  EXPECT_EQ((w >> 8) & 0xff, 0);
}

// Type 0 picks its row by character kind, 24 or 25. Type 9 starts at row 21 and adds the
// sub-number, so sub-number 20 reaches row 41, the last one, and 21 would give 42.
INSTANTIATE_TEST_SUITE_P(
    Types, WeaponRowTest,
    ::testing::Values(RowCase{0, 0, 0, 0, 24, 0}, RowCase{0, 0, 1, 16, 25, 0},
                      RowCase{1, 0, 0, 13, 12, 0}, RowCase{2, 0, 0, 14, 13, 0},
                      RowCase{3, 0, 0, 15, 14, 0}, RowCase{4, 2, 0, 1, 2, 0},
                      RowCase{5, 1, 0, 3, 7, 1}, RowCase{6, 2, 0, 2, 11, 0},
                      RowCase{7, 1, 0, 17, 16, 0}, RowCase{8, 2, 0, 21, 20, 0},
                      RowCase{9, 0, 0, 18, 21, 0}, RowCase{10, 0, 0, 4, 38, 0},
                      RowCase{11, 0, 0, 27, 39, 0}, RowCase{12, 0, 0, 57, 40, 0},
                      RowCase{13, 0, 0, 58, 41, 0}, RowCase{14, 0, 0, -1, 0, 0},
                      // A saved sub-number that runs past the 42 rows names no weapon.
                      RowCase{9, 21, 0, -1, 0, 0}, RowCase{9, 20, 0, 18, 41, 0}));

TEST_F(Fx14Test, TheStartUpInstallsTheReadersOfCharactersPartsAndTheFloor) {
  const Fx14World& w = fx14_world();
  EXPECT_NE(w.object, nullptr);
  EXPECT_NE(w.character, nullptr);
  EXPECT_NE(w.part_find, nullptr);
  EXPECT_NE(w.floor_height, nullptr);
  EXPECT_NE(w.line_points, nullptr);
  // This gives the fixture's part kind 21, so the search by that kind must find it.
  arm(8);
  EXPECT_EQ(fx14_part_find(character, 21, 0), part);
  set_level(2);
  Fx14CharacterView c;
  ASSERT_TRUE(fx14_character(character, &c));
  EXPECT_EQ(c.charge_level, 2);
  EXPECT_EQ(c.weapon_type, 8);
}

TEST_F(Fx14Test, WeaponTypeFourteenMakesNoWeaponEffect) {
  // The part stays attached with the kind that SetUp gave it, so the refusals below come from the
  // weapon type and not from a missing part.
  block()->weapon_type = 14;
  EXPECT_EQ(fx14_spawn_part_pair(character, 0x13, 1, 30).status, -1);
  EXPECT_EQ(fx14_spawn_player_weapon_set(character, 0).status, -1);
  fx14_spawn_charge_glows(character, 1);
  fx14_spawn_special_glows(character, 2);
  EXPECT_EQ(active_count(), 0);
}

TEST_F(Fx14Test, KindEighteenDiesAtItsFirstUpdateAndKind26WaitsForItsCategory) {
  // The top byte of an id is the kind and the next one the family: 0x12 is kind 18, 0x1A is kind
  // 26, and 0x0E is family 14.
  EffectInstance* a = effect_create(0x120E0002, 0x100);
  EffectInstance* b = effect_create(0x1A0E0002, 0x200);
  ASSERT_TRUE(a && b);
  update();
  EXPECT_EQ(count_kind(18), 0);
  update(50);
  EXPECT_EQ(count_kind(26), 1);
  // Ending the category removes the instance at once, with no further update.
  effect_end_category(0x200);
  EXPECT_EQ(count_kind(26), 0);
}

TEST_F(Fx14Test, AnEndingInstanceWithAnEmptyPoolKillsItselfInThatUpdate) {
  EffectInstance* e = fx14_spawn_player_set(character, 0x10, 3);  // kind 0, 3 frames
  ASSERT_NE(e, nullptr);
  update();
  ASSERT_EQ(particles(e), 11);
  // Emptied by hand: the next update starts the ending and finds nothing left.
  ParticlePool* p = pool(e);
  while (p->active_head != kParticleNone) particle_free(p, particle_entry(p, p->active_head));
  params(e).counter = 1;
  update();
  EXPECT_EQ(count_kind(0), 0);
}

TEST_F(Fx14Test, ADriftParticleOfAlphaStepMinusFourFrom64IsFreedOnItsSixteenthStep) {
  EffectInstance* e = fx14_spawn_player_set(character, 0x40, 1000);  // kind 2 only
  ASSERT_NE(e, nullptr);
  update();
  Particle* p = first_particle(e);
  ASSERT_NE(p, nullptr);
  // Hold the emitter back so the one particle is alone.
  e->flags |= kEffectFamilyMark;
  p->set_alpha(64);
  p->second = -4;
  // Fifteen steps of -4 take alpha from 64 to 4, which still lives; the sixteenth reaches 0 and
  // frees the particle.
  for (int step = 1; step <= 15; ++step) {
    update();
    ASSERT_EQ(particles(e), 1) << step;
  }
  update();
  EXPECT_EQ(particles(e), 0);
}

}  // namespace
}  // namespace fx14test
