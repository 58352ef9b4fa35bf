// Family 28: the description rows spawned on an object, the mounted described sets and the rules
// that end them, the dust cloud and its pieces.
#include "game/effect2/fx28.h"

#include <set>

#include "fx2_fixture.h"
#include "game/effect/fx03_described.h"
#include "game/effect2/effect2_frame.h"
#include "game/effect2/fx28_internal.h"

namespace fx2test {
namespace {

constexpr uint8_t kFamily = 28;

// Effects are compared by description: a spawned instance keeps the 32-bit address of its
// description in its parameters, and the helpers turn a list and index into the same kind of
// address, so the two can be tested for equality.
class Fx28 : public EffectFamily2 {
 protected:
  // A stage object with joint 0 at (100, 20, 100) and joint 1 at (100, 80, 100).
  GameObject* stage_object() {
    // The object's own position is put on the floor, 20 below joint 0 and 80 below joint 1. That
    // makes a placement taken from the position distinguishable by its y from one taken from
    // either joint.
    GameObject* o = character(5, {{100, 20, 100}, {100, 80, 100}});
    o->position = Vec4{100, 0, 100, 1};
    return o;
  }
  // The description an instance of family 3 or 28 reads (its parameter word 0).
  static uint32_t desc_of(const EffectInstance* e) { return fx03::work<fx03::SpriteWork>(e).desc; }
  static uint32_t listed(uint32_t list, uint32_t index) {
    return emu::to_addr(fx28::list_desc(list, index));
  }
};

// Row 5 repeats its first description: the indices run 0, 1, 2, 3, 0, 0, so six effects come from
// four descriptions. The whole vectors are compared, which also relies on live() giving the
// instances in the order they were spawned.
TEST_F(Fx28, RowFiveSpawnsItsSixDescriptionsOfListTwoInOrder) {
  EXPECT_EQ(effect_spawn_joint_descs(stage_object(), 5, 0, nullptr), 6);
  std::vector<uint32_t> descs;
  for (EffectInstance* e : live()) {
    EXPECT_EQ(family_of(e), 3);
    EXPECT_EQ(e->category, 0x100000u);
    descs.push_back(desc_of(e));
  }
  const std::vector<uint32_t> want = {listed(2, 0), listed(2, 1), listed(2, 2),
                                      listed(2, 3), listed(2, 0), listed(2, 0)};
  EXPECT_EQ(descs, want);
}

// The same offset (5, 6, 7) is applied to two different bases. With bit 15 set, the base is the
// object's position (100, 0, 100), giving (105, 6, 107); with joint 1 it is (100, 80, 100), giving
// (105, 86, 107). A null offset leaves the base unchanged.
TEST_F(Fx28, TheJointFormPlacesEachSpawnedEffect) {
  const Vec4 offset{5, 6, 7, 1};
  struct Case {
    int16_t joint;
    const Vec4* offset;
    Vec4 at;
  };
  // Bit 15: the object's position plus the offset, or the position alone without one.
  const Case cases[] = {{int16_t(0x8000), &offset, {105, 6, 107, 1}},
                        {int16_t(0x8000), nullptr, {100, 0, 100, 1}},
                        {1, &offset, {105, 86, 107, 1}},
                        {1, nullptr, {100, 80, 100, 1}}};
  GameObject* o = stage_object();
  for (const Case& c : cases) {
    // Killing all categories and running one update clears the previous case's effect, so the
    // count of one below belongs to this case alone.
    effect_kill_mask(~0u);
    update();
    ASSERT_EQ(effect_spawn_joint_descs(o, 0, c.joint, c.offset), 1);
    ASSERT_EQ(live().size(), 1u);
    const Vec4 p = live()[0]->position;
    EXPECT_FLOAT_EQ(p.x, c.at.x) << c.joint;
    EXPECT_FLOAT_EQ(p.y, c.at.y) << c.joint;
    EXPECT_FLOAT_EQ(p.z, c.at.z) << c.joint;
  }
}

TEST_F(Fx28, ARowPastTheTableSpawnsNothing) {
  EXPECT_EQ(effect_spawn_joint_descs(stage_object(), 26, 0, nullptr), 0);
  EXPECT_EQ(effect_spawn_joint_descs_b(255, nullptr), 0);
  EXPECT_TRUE(live().empty());
}

// No update runs between the spawn and the checks, so the visible flag and the position must
// already have been set by the spawn call itself.
TEST_F(Fx28, TheSecondWalkDrawsEachEffectAtTheGivenPoint) {
  const Vec4 at{300, 40, 200, 1};
  EXPECT_EQ(effect_spawn_joint_descs_b(5, &at), 6);
  ASSERT_EQ(live().size(), 6u);
  for (EffectInstance* e : live()) {
    EXPECT_TRUE(e->flags & kEffectVisible);
    EXPECT_FLOAT_EQ(e->position.x, 300.0f);
    EXPECT_FLOAT_EQ(e->position.y, 40.0f);
  }
}

TEST_F(Fx28, ATargetSpritePicksListFifteensDescriptionByTypeAndNoneAboveThree) {
  GameObject* o = stage_object();
  // Index into list 15 for types 0 to 3, for example type 2 takes entry 5. Types 4 and 5 have no
  // entry here, and the continue in the loop leaves before the array would be read with them.
  const uint32_t by_type[4] = {4, 0, 5, 6};
  for (uint8_t type = 0; type < 6; ++type) {
    effect_kill_mask(~0u);
    update();
    fx28_spawn_set_e(o, type);
    if (type >= 4) {
      EXPECT_TRUE(live().empty()) << int(type);
      continue;
    }
    ASSERT_EQ(live().size(), 1u) << int(type);
    EffectInstance* e = live()[0];
    EXPECT_EQ(family_of(e), kFamily);
    EXPECT_EQ(kind_of(e), 7);
    EXPECT_EQ(e->category, 0x100000u);
    EXPECT_EQ(e->owner.get(), o);
    EXPECT_EQ(desc_of(e), listed(15, by_type[type])) << int(type);
  }
}

TEST_F(Fx28, TheEmitterSetTakesOnlyAnEmitterDescription) {
  GameObject* o = stage_object();
  fx28_spawn_set_c(o);
  ASSERT_EQ(of(kFamily, 4).size(), 1u);
  EXPECT_EQ(desc_of(of(kFamily, 4)[0]), emu::to_addr(fx28::set_c_desc()));
  // The emitter mounted above has to be gone first, because the final check that nothing is live
  // is what shows the two refused mounts created no instance.
  effect_kill_mask(~0u);
  update();
  // The same spawner with a sprite description, and a sprite set with an emitter one.
  EXPECT_EQ(fx28::mount(o, fx28::set_a_desc(0), fx28::kEmitter, 0), nullptr);
  EXPECT_EQ(fx28::mount(o, fx28::set_c_desc(), fx28::kSprite, 0), nullptr);
  EXPECT_TRUE(live().empty());
}

// With joint 0 at (100, 20, 100), the first sprite lands at (94, 21, 113), an offset of (-6, 1,
// 13). The second differs in the sign of its x offset and lands at x 106.
TEST_F(Fx28, TheSpritePairRidesBothMountOffsets) {
  GameObject* o = stage_object();
  fx28_spawn_set_b(o);
  std::vector<EffectInstance*> pair = of(kFamily, 5);
  ASSERT_EQ(pair.size(), 2u);
  update();
  EXPECT_FLOAT_EQ(pair[0]->position.x, 94.0f) << "step 0: -6 on joint 0";
  EXPECT_FLOAT_EQ(pair[1]->position.x, 106.0f) << "step 1: +6 on joint 0";
  EXPECT_FLOAT_EQ(pair[0]->position.y, 21.0f);
  EXPECT_FLOAT_EQ(pair[0]->position.z, 113.0f);
}

// The kinds react to the owner differently: kind 3 stays in state 1 and ends in state 2, while
// kind 4 does the reverse. Rows that end carry a y of 0 that is not compared.
TEST_F(Fx28, EachMountedKindEndsOnItsOwnersState) {
  using Spawn = void (*)(GameObject*);
  struct Case {
    Spawn spawn;
    uint8_t kind;
    uint8_t state, parameter;
    bool ends;
    float y;  // where it rides while it stays
  };
  const Case cases[] = {
      {fx28_spawn_set_a, 3, 1, 0, false, 95},  {fx28_spawn_set_a, 3, 2, 0, true, 0},
      {fx28_spawn_set_c, 4, 2, 0, false, -20}, {fx28_spawn_set_c, 4, 1, 0, true, 0},
      {fx28_spawn_set_b, 5, 0, 3, true, 0},    {fx28_spawn_set_b, 5, 1, 0, true, 0},
      {fx28_spawn_set_b, 5, 2, 2, false, 21},  {fx28_spawn_set_d, 6, 1, 0, true, 0},
      {fx28_spawn_set_d, 6, 2, 3, false, -19},
  };
  for (const Case& c : cases) {
    effect_kill_mask(~0u);
    update();
    GameObject* o = stage_object();
    c.spawn(o);
    // The instances are collected before the owner's state changes, because afterwards an ended
    // one would no longer be found by kind. Its position is read only in the rows where it is
    // expected to stay.
    const std::vector<EffectInstance*> made = of(kFamily, c.kind);
    ASSERT_FALSE(made.empty()) << int(c.kind);
    o->state = c.state;
    o->parameter = c.parameter;
    update();
    EXPECT_EQ(alive(made[0]), !c.ends) << int(c.kind) << " " << int(c.state);
    if (!c.ends) {
      EXPECT_FLOAT_EQ(made[0]->position.y, c.y) << int(c.kind);
    }
  }
  // Any owner leaving play ends it.
  effect_kill_mask(~0u);
  update();
  GameObject* o = stage_object();
  fx28_spawn_set_d(o);
  o->flags |= 0x10;
  update();
  EXPECT_TRUE(of(kFamily, 6).empty());
}

// The id splits into kind 1, family 0x1c (28) and a low half of 0. The cloud is followed update by
// update to its end, with pieces told apart by address, so a burst shows up as several addresses
// not met before.
TEST_F(Fx28, TheDustCloudBurstsFivePiecesAtDelaysOfFiveSixNineOrTenAndEndsAfterItsCountdown) {
  const Vec4 at{200, 0, 200, 1};
  EffectInstance* dust = fx28_spawn_at(&at);
  ASSERT_NE(dust, nullptr);
  EXPECT_EQ(dust->id, 0x011c0000u);
  EXPECT_EQ(dust->category, 0x100000u);
  std::set<int> gaps;
  int last_burst = 0, updates = 0;
  size_t made = 0;
  std::set<EffectInstance*> seen;
  // The cap of 400 makes a cloud that never ends fail the count below instead of looping forever.
  while (alive(dust) && updates < 400) {
    update();
    ++updates;
    size_t fresh = 0;
    for (EffectInstance* p : of(kFamily, 2))
      if (seen.insert(p).second) ++fresh;
    if (fresh == 0) continue;
    EXPECT_EQ(fresh, 5u) << "at update " << updates;
    // The gap counts the updates strictly between two bursts: bursts at updates 10 and 16 give 16
    // - 10 - 1 = 5. The first burst has no predecessor, which last_burst == 0 stands for, since
    // updates is at least 1 here.
    if (last_burst != 0) gaps.insert(updates - last_burst - 1);
    last_burst = updates;
    made += fresh;
  }
  // Set up, 209 countdown updates, then the one that ends it.
  EXPECT_EQ(updates, 211);
  // More than 50 pieces at five a burst means more than ten bursts within the cloud's life.
  EXPECT_GT(made, 50u);
  for (int g : gaps) EXPECT_TRUE(g == 5 || g == 6 || g == 9 || g == 10) << g;
  EXPECT_GE(gaps.size(), 2u) << "the delay is drawn";
}

// First the values a new piece is given are checked, then its motion is overwritten with known
// numbers so that a single update can be predicted exactly.
TEST_F(Fx28, ADustPieceSinksThenDriftsAndFadesOut) {
  const Vec4 at{200, 0, 200, 1};
  fx28_spawn_at(&at);
  update(3);
  std::vector<EffectInstance*> pieces = of(kFamily, 2);
  ASSERT_EQ(pieces.size(), 5u);
  EffectInstance* p = pieces[0];
  EXPECT_EQ(p->colour & 0xffffffu, 0x222806u);
  // Made in this pass and updated in it once already.
  const float e = fx2::param_float(p, 0);
  // The mask 0xa has only bits 1 and 3, so the drawn start value is 70, 72, 78 or 80. One update
  // has already taken 3 off the alpha: a piece that drew 78 shows 75.
  EXPECT_GE(e, 70.0f);
  EXPECT_LE(e, 80.0f) << "70 + (m & 0xa)";
  EXPECT_EQ(alpha_of(p), int(e) - 3);
  const uint8_t a = alpha_of(p);
  EXPECT_LT(p->velocity.z, -6.0f);
  // The z velocity goes from -0.1 to -0.1 + 0.3 = 0.2, past zero, and is expected to be set to 0.
  // In the same update y falls from 2 to 0.5, and the position moves by that reduced value, not by
  // the old one.
  p->velocity = Vec4{1, 2, -0.1f, 0};
  p->acceleration = Vec4{0, 0, 0.3f, 0};
  const Vec4 before = p->position;
  const uint16_t size = p->scale;
  update();
  EXPECT_EQ(alpha_of(p), a - 3);
  EXPECT_EQ(p->scale, size + 20);
  EXPECT_FLOAT_EQ(p->velocity.z, 0.0f) << "a velocity turned upward stops";
  EXPECT_FLOAT_EQ(p->velocity.y, 0.5f);
  EXPECT_FLOAT_EQ(p->position.y, before.y + 0.5f);
  // Alpha is set to 2 with the colour bytes kept. The next loss of 3 is more than is left, so the
  // piece has to end instead of wrapping round to a high alpha.
  p->colour = (p->colour & 0xffffffu) | 2u << 24;
  update();
  EXPECT_FALSE(alive(p));
}

}  // namespace
}  // namespace fx2test
