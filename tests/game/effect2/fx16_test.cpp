// Family 16: the struck burst and its children, the finisher's ground burst and bolts, and kinds
// the family does not handle.
#include <cmath>
#include <cstring>

#include "finisher_spy.h"
#include "fx2_fixture.h"
#include "game/effect/trail_buffer.h"
#include "game/effect2/fx16.h"
#include "game/part/wp08_ring.h"

namespace fx2test {
namespace {

// Spawns family 16's effects on made-up characters and parts, steps them with update() and checks
// what they leave behind. The spawn call fixes an effect's id, category and parameters, while
// rings, sparks, bolts and sounds come from later updates, so the order of spawn, update and count
// matters. Children are counted by id, or by family and kind, among the effects alive at that
// moment; the tests that run several cases therefore kill what is left between them. The weapon
// part that the finisher starts is caught by a spy.
constexpr uint8_t kFamily = 16;
constexpr uint32_t kRingId = 0x03100005;

class Fx16 : public EffectFamily2 {
 protected:
  // Class 2 with two joints at heights 10 and 60; the last argument picks joint 1 as the effect
  // centre, which is why the burst's sound is expected at y 60.
  GameObject* struck() { return character(2, {{100, 10, 100}, {100, 60, 100}}, 1); }
};

TEST_F(Fx16, TheFinisherLevelOnlyStartsTheWeaponPart) {
  test::FinisherSpy spy;
  ASSERT_EQ(spy.installed().finisher_part, &wp08_spawn) << "the ring of pillars";
  GameObject* o = struck();
  EXPECT_EQ(fx16_spawn_struck(o, 0, 0x80), nullptr);
  ASSERT_EQ(spy.calls().size(), 1u);
  EXPECT_EQ(spy.calls()[0].struck, o);
  EXPECT_EQ(spy.calls()[0].flag, 0);
  EXPECT_TRUE(live().empty()) << "no burst and no joint effect";
}

TEST_F(Fx16, ALevelNoCallerPassesMakesNothing) {
  test::FinisherSpy spy;
  EXPECT_EQ(fx16_spawn_struck(struck(), 0, 6), nullptr);
  EXPECT_TRUE(live().empty());
  EXPECT_TRUE(spy.calls().empty());
}

TEST_F(Fx16, AStruckBurstMakesItsRingsSparksAndSpritesAndEndsInItsFirstUpdate) {
  GameObject* o = struck();
  EffectInstance* burst = fx16_spawn_struck(o, 0, 2);
  ASSERT_NE(burst, nullptr);
  EXPECT_EQ(burst->id, 0x00100007u);
  EXPECT_EQ(burst->category, 0x240400u);
  EXPECT_EQ(of(9, 4).size(), 1u) << "the joint effect of row 0 (bank 5)";
  update();
  EXPECT_FALSE(alive(burst));
  EXPECT_EQ(with_id(kRingId).size(), 2u);
  EXPECT_EQ(of(kFamily, 4).size(), 9u);
  EXPECT_EQ(of(kFamily, 8).size(), 8u);
  ASSERT_EQ(sound_ids(), std::vector<uint32_t>{0x20000d04});
  EXPECT_FLOAT_EQ(sounds()[0].at.y, 60.0f) << "at the effect-centre joint";
  for (EffectInstance* c : of(kFamily, 4)) EXPECT_EQ(c->category, 0x240400u);
}

TEST_F(Fx16, AStruckBurstWhoseOwnerIsLeavingMakesNothing) {
  GameObject* o = struck();
  EffectInstance* burst = fx16_spawn_struck(o, 1, 2);
  ASSERT_NE(burst, nullptr);
  EXPECT_EQ(burst->id, 0x00100008u) << "a companion's bank";
  // The flag goes up after the spawn, so the burst exists and has to notice it in its own first
  // update, before it makes a child or plays a sound.
  o->flags |= 0x10;
  update();
  EXPECT_FALSE(alive(burst));
  EXPECT_TRUE(of(kFamily, 3).empty() && of(kFamily, 4).empty() && of(kFamily, 8).empty());
  EXPECT_TRUE(with_id(kRingId).empty());
  EXPECT_TRUE(sounds().empty());
}

TEST_F(Fx16, TheFacingLevelTurnsTheBurstAwayFromTheAttackerWithoutTilt) {
  GameObject* o = struck();
  o->last_hit.attacker_yaw = 1000;
  ASSERT_NE(fx16_spawn_struck(o, 0, 0x40), nullptr);
  update();
  const std::vector<EffectInstance*> rings = with_id(kRingId);
  ASSERT_EQ(rings.size(), 2u);
  EXPECT_EQ(rings[0]->angle_x, 0);
  // Angles run 4096 to the turn: 1000 + 2048 = 3048, half a turn from the attacker's yaw.
  EXPECT_EQ(rings[0]->angle_y, 3048);
}

TEST_F(Fx16, ARingLosesSevenOfAlphaAnUpdateAndEndsOnTheSixteenth) {
  ASSERT_NE(fx16_spawn_struck(struck(), 0, 2), nullptr);
  update();
  EffectInstance* ring = with_id(kRingId)[0];
  ASSERT_EQ(ring->state[0], 1) << "set up in the burst's update";
  ASSERT_EQ(alpha_of(ring), 0x70);
  // 0x70 is 112, or 16 steps of 7. After update 15 the alpha is 112 - 105 = 7 and the ring still
  // lives; the next step brings it to 0 and ends it.
  for (int n = 1; n <= 15; ++n) {
    update();
    ASSERT_TRUE(alive(ring)) << n;
    EXPECT_EQ(alpha_of(ring), 0x70 - 7 * n) << n;
  }
  update();
  EXPECT_FALSE(alive(ring));
}

TEST_F(Fx16, TheGroundBurstMakesItsBoltsAndColumnOnItsSecondStep) {
  const Vec4 first{200, 0, 300, 1}, second{200, 150, 300, 1};
  EffectInstance* e = fx16_spawn_weapon_pair(nullptr, 0, 0, first, second);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->id, 0x01100007u);
  update();  // set-up
  update();  // step 1
  EXPECT_TRUE(of(kFamily, 5).empty());
  update();  // step 2
  const std::vector<EffectInstance*> bolts = of(kFamily, 5);
  ASSERT_EQ(bolts.size(), 6u);
  EXPECT_EQ(of(kFamily, 6).size(), 1u);
  std::vector<EffectInstance*> circle;
  for (EffectInstance* b : bolts)
    if (b->parameters[0] == 1) circle.push_back(b);
  ASSERT_EQ(circle.size(), 5u);
  const int32_t a0 = circle[0]->angle_y;
  for (uint8_t i = 0; i < 5; ++i) {
    const EffectInstance* b = circle[i];
    EXPECT_EQ(b->parameters[1], i);
    // 819 is 4096 / 5 rounded down, and the mask wraps past a full turn: from a0 = 1000, bolt 4
    // faces 1000 + 3276 = 4276, which becomes 180. The start angle is read from bolt 0, so the
    // test holds for whatever angle the burst picks.
    const int32_t a = (a0 + 819 * i) & 0xfff;
    EXPECT_EQ(b->angle_y, a) << int(i);
    EXPECT_NEAR(b->position.x - second.x, 60.0f * calc_sin(a), 1e-3) << int(i);
    EXPECT_NEAR(b->position.z - second.z, 60.0f * calc_cos(a), 1e-3) << int(i);
    const bool odd = i & 1;
    EXPECT_FLOAT_EQ(b->position.y, odd ? first.y : second.y) << int(i);
    EXPECT_FLOAT_EQ(b->prev_position.y, odd ? second.y : first.y) << int(i);
  }
}

TEST_F(Fx16, AnArcingBoltBendsByTheSquareOfItsStepAndALevelOneLiesFlat) {
  struct Case {
    float top;  // the first point's height; the second point is at 0
  };
  // The level case has a height difference of 0, where a division by it would give infinite or NaN
  // points; the finiteness check in the loop would catch that.
  for (const Case c : {Case{80.0f}, Case{0.0f}}) {
    const Vec4 first{300, c.top, 300, 1}, second{340, 0, 330, 1};
    EffectInstance* e = fx16_spawn_weapon_pair(nullptr, 1, 0, first, second);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->parameters[0], 2) << "arc mode";
    update();
    ASSERT_TRUE(alive(e)) << c.top;
    const Vec4* p = emu::to_ptr<TrailBuffer>(e->buffer)->points.get();
    const float dx = first.x - second.x, dz = first.z - second.z;
    // Squared ground distance: 40 x 40 + 30 x 30 = 2500, so the arc starts from 50. At i = 4 it is
    // sqrt(0.75 x 2500), about 43.3, and at i = 8 it reaches 0, which puts point 8 exactly on the
    // second point's z.
    const float d = dx * dx + dz * dz;
    for (int i = 1; i <= 7; ++i) {
      ASSERT_TRUE(std::isfinite(p[i].x) && std::isfinite(p[i].y)) << c.top << " " << i;
      // Yaw 0 turns the arc along +z; the jitter of the set-up frame is within the spread.
      const float s = std::sqrt((1.0f - float(i * i) / 64.0f) * d);
      EXPECT_NEAR(p[i].z, second.z + s, 0.6f * 16.0f + 1e-3) << c.top << " " << i;
    }
    EXPECT_FLOAT_EQ(p[8].z, second.z);
    effect_kill(e);
  }
}

TEST_F(Fx16, ThePartBurstSitsOnTheKind13PartWithItsSparksAndFlashes) {
  struct Case {
    uint8_t owner_class;
    uint32_t id, category;
  };
  for (const Case c : {Case{0, 0x02100007, 0x210200}, Case{1, 0x02100008, 0x20200}}) {
    GameObject* o = character(c.owner_class, {{100, 10, 100}});
    o->angles.y = 1024;
    part_of(o, 13, 0, Vec4{400, 70, 500, 1});
    sounds().clear();
    EffectInstance* e = fx16_spawn_on_part13(o);
    ASSERT_NE(e, nullptr) << int(c.owner_class);
    EXPECT_EQ(e->id, c.id);
    EXPECT_EQ(e->category, c.category);
    EXPECT_EQ(e->angle_y, 1024);
    update();
    EXPECT_FALSE(alive(e));
    EXPECT_EQ(of(kFamily, 4).size(), 20u) << int(c.owner_class);
    EXPECT_EQ(with_id(0x08100005).size(), 2u) << int(c.owner_class);
    ASSERT_EQ(sound_ids(), std::vector<uint32_t>{0x21000d04});
    // A part without a model of its own: the burst stands on the part.
    EXPECT_FLOAT_EQ(sounds()[0].at.y, 70.0f);
    for (EffectInstance* k : live()) effect_kill(k);
  }
}

TEST_F(Fx16, WithoutAKind13PartNoBurstIsMade) {
  GameObject* o = character(0, {{100, 10, 100}});
  part_of(o, 14, 0, Vec4{400, 70, 500, 1});
  EXPECT_EQ(fx16_spawn_on_part13(o), nullptr);
  EXPECT_TRUE(live().empty());
}

TEST_F(Fx16, AKindTheFamilyDoesNotHandleStaysAsItIs) {
  // The top byte is the kind, 9, and the next is the family, 0x10 = 16.
  EffectInstance* e = effect_create(0x09100007, 0x240400);
  ASSERT_NE(e, nullptr);
  e->colour = 0x707f7f7f;
  e->parameters[5] = 8;
  EffectInstance before;
  std::memcpy(&before, e, sizeof before);
  // Calls the family's routine directly, so a changed byte in the memcmp could come from nothing
  // but fx16_main.
  for (int n = 0; n < 10; ++n) fx16_main(e);
  EXPECT_EQ(std::memcmp(&before, e, sizeof before), 0);
}

}  // namespace
}  // namespace fx2test
