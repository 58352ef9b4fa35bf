/*
 * Runs the fx12 effects that hang on a joint or on water through whole updates and checks what
 * they leave in the active list. Spawn calls make emitters (kinds 80 and 84) whose children (81
 * and 85) are then counted; splashes make kind-87 drops and may request a sound, while the ground
 * mark steps through its own states. Surface material and water height are set before the effect
 * first updates. Loops over cases kill the earlier effects first, so that each count starts from
 * zero.
 */
#include <set>

#include "box_recorder.h"
#include "fx12_fixture.h"

namespace fx12test {
namespace {

constexpr Vec4 kAt{300, 0, 300, 1};

class JointAndWater : public Fx12Fixture {
 protected:
  // Gives the model three joints, 0 to 2, each 40 above the last, so joint number 3 is the first
  // one past the model.
  ActorObject* character(uint8_t cls, uint8_t kind) {
    return make_object(cls, kind, kAt, {{300, 0, 300}, {300, 40, 300}, {300, 80, 300}});
  }
  // How many smoke puffs the next pass makes: a new puff has had one update.
  static size_t puffs_by_pass() {
    // The update has to come first: a puff made in this pass reads counter 1 only until the next
    // one, so calling this once per update counts each puff once.
    update();
    size_t n = 0;
    for (EffectInstance* p : live(81)) n += p->state[0] == 0 && fx12::SmokeFields{p}.counter() == 1;
    return n;
  }
};

TEST_F(JointAndWater, PlayerSmokeWaitsThenPuffsOncePerUpdateForItsCount) {
  ActorObject* player = character(0, 0);
  // The z offset of 15 puts a puff near 315, and 0.7 x 2.5 = 1.75 of spread is why 1.8 is allowed
  // below.
  const Vec4 offset{0, -2, 15, 0};
  fx12_spawn_spark_dir(player, 0x0A0A0A01, 0.7f, &offset);
  ASSERT_EQ(count(80), 1u);
  EffectInstance* emitter = live(80)[0];
  std::vector<int> puffs;
  // Updates 1 to 9 make nothing, 10 to 19 make one puff each, and the emitter is gone in update
  // 20, which makes none. The limit of 25 ends the loop if the emitter outlives that.
  for (int u = 1; u <= 25; ++u)
    if (size_t n = puffs_by_pass()) {
      EXPECT_EQ(n, 1u);
      puffs.push_back(u);
      if (!alive(emitter)) break;
    } else if (!alive(emitter)) {
      EXPECT_EQ(u, 20);
      break;
    }
  EXPECT_EQ(puffs, (std::vector<int>{10, 11, 12, 13, 14, 15, 16, 17, 18, 19}));
  EXPECT_FALSE(alive(emitter));
  const EffectInstance* p = live(81).back();
  EXPECT_EQ(p->category, 0x4000u);
  EXPECT_EQ(p->owner.get(), player);
  EXPECT_GE(p->scale, 10);
  EXPECT_LE(p->scale, 20);
  // The puff starts at joint 1 with the offset, spread by speed x 2.5 at most.
  EXPECT_NEAR(p->position.z, 315.0f, 1.8f);
}

TEST_F(JointAndWater, EnemySmokeRepeatsItsCycleEverySixtyUpdates) {
  ActorObject* enemy = character(2, 0x0B);
  const Vec4 offset{0, 0, 35, 0};
  // The top byte 0x28 is the 40 puffs of a cycle, and with 0x14 (20) it makes the 60 updates.
  // Unlike the player's emitter, this one is still alive after three cycles.
  fx12_spawn_spark_dir(enemy, 0x28140102, 3.0f, &offset);
  std::vector<size_t> per_cycle(3, 0);
  // Taking 1 from u puts updates 1 to 60 in cycle 0, 61 to 120 in cycle 1 and 121 to 180 in cycle
  // 2.
  for (int u = 1; u <= 180; ++u) per_cycle[(u - 1) / 60] += puffs_by_pass();
  EXPECT_EQ(per_cycle, (std::vector<size_t>{40, 40, 40}));
  EXPECT_EQ(count(80), 1u);
}

TEST_F(JointAndWater, SmokePuffsBrightenForNineUpdatesThenFade) {
  ActorObject* player = character(0, 0);
  const Vec4 offset{0, 0, 0, 0};
  fx12_spawn_spark_dir(player, 0x01010101, 0.7f, &offset);
  update();
  EffectInstance* p = live(81).at(0);
  // The puff has already had one update here, so the eight that follow complete its nine. Alpha
  // moves by 1 per update both ways: up to start + 8, then down to 0 in as many updates. It stays
  // alive for the update that reaches 0 and dies in the next.
  const uint8_t start = alpha_of(p);
  update(8);
  EXPECT_EQ(alpha_of(p), start + 8);
  EXPECT_EQ(p->state[0], 1);
  update(start + 8);
  EXPECT_EQ(alpha_of(p), 0);
  EXPECT_TRUE(alive(p));
  update();
  EXPECT_FALSE(alive(p));
}

TEST_F(JointAndWater, AJointPastTheModelMakesNoEmitter) {
  test::BoxRecorder boxes;
  ActorObject* player = character(0, 0);
  const Vec4 offset{};
  // The low byte is the joint number, 3 here and in 0x0503 below. Both spawners refuse it, yet the
  // two refusals give a single report between them.
  fx12_spawn_spark_dir(player, 0x0A0A0A03, 0.7f, &offset);
  fx12_spawn_spark_player(player, 0x0503, &offset, 10.0f);
  EXPECT_EQ(count(80) + count(84), 0u);
  EXPECT_EQ(boxes.reports("fx12", 1), 1u);
}

TEST_F(JointAndWater, JointSprayOnlyOnSurfacesWithItsBits) {
  struct Case {
    uint8_t material;
    bool sprays;
  };
  // Materials with only bits 3 and 4 (8, 16, 24) give no spray. One of the bits 1, 2, 4 or 32 is
  // enough, and 39 has all four: 32 + 4 + 2 + 1.
  const Case cases[] = {{0, false}, {8, false}, {16, false}, {24, false}, {1, true},
                        {2, true},  {4, true},  {32, true},  {39, true}};
  ActorObject* player = character(0, 0);
  const Vec4 offset{0, 12, 0, 0};
  for (const Case& c : cases) {
    effect_kill_mask(0xffffffff);
    set_material(c.material);
    fx12_spawn_spark_player(player, 0x0502, &offset, 10.0f);
    // Forty updates give a number of sprites that is bounded, not exact, so the check asks for 9
    // to 31.
    update(40);
    const size_t n = count(85);
    if (c.sprays) {
      EXPECT_GT(n, 8u) << int(c.material);
      EXPECT_LT(n, 32u) << int(c.material);
    } else {
      EXPECT_EQ(n, 0u) << int(c.material);
    }
  }
}

TEST_F(JointAndWater, SpraySpritesStayAtTheirJointWithTheOffsetInItsFrame) {
  set_material(1);
  ActorObject* player = character(0, 0);
  const Vec4 offset{12, 0, 0, 0};
  fx12_spawn_spark_player(player, 0x0502, &offset, 10.0f);
  while (count(85) == 0) update();
  EffectInstance* s = live(85)[0];
  // The sprite keeps its own spread in velocity. It is read before the joint moves, because the
  // expected position is built from the new joint, the turned offset and this unturned spread.
  const Vec4 spread = s->velocity;
  // The joint turns a quarter about y and moves: the offset's x becomes -z.
  Mat4& m = *joint(player, 2);
  m.row[0] = Vec4{0, 0, -1, 0};
  m.row[2] = Vec4{1, 0, 0, 0};
  move_joint(player, 2, Vec4{400, 90, 310});
  update();
  // Offset x = 12 times row 0 (0, 0, -1) gives (0, 0, -12), so z is 310 - 12 plus spread and x
  // gets no offset. The y also carries a fixed rise of 5.
  EXPECT_FLOAT_EQ(s->position.x, 400 + spread.x);
  EXPECT_FLOAT_EQ(s->position.y, 90 + spread.y + 5);
  EXPECT_FLOAT_EQ(s->position.z, 310 - 12 + spread.z);
}

TEST_F(JointAndWater, SmallSplashesSettleOnAnyWaterBelowAndMakeNoSound) {
  set_water(0.0f);
  set_material(8);
  // The splash starts 500 above the water, well beyond the hundred that limits the kind made by
  // fx12_spawn_k86, and still gives its drops. Size class 2 gives none.
  for (auto [size_class, drops] : {std::pair{0, 4u}, {1, 2u}, {2, 0u}}) {
    effect_kill_mask(0xffffffff);
    EffectInstance* e = effect_create(0x580C0000, 0x4000);
    ASSERT_NE(e, nullptr);
    e->position = Vec4{300, 500, 300, 1};
    // The size class must be written before the update, since the splash makes its drops and dies
    // in its first one.
    fx12::SplashFields{e}.size_class() = uint8_t(size_class);
    update();
    EXPECT_FALSE(alive(e));
    EXPECT_EQ(count(87), drops) << size_class;
    for (EffectInstance* d : live(87)) EXPECT_LE(d->position.y, 10.0f);
  }
  EXPECT_TRUE(g_sounds.empty());
}

TEST_F(JointAndWater, ASplashNeedsWaterWithinAHundred) {
  set_water(100.0f);
  set_material(25);
  struct Case {
    float y;
    size_t drops;
    size_t sounds;
  };
  // With water at 100, 250 is 150 away and fails, while 150 and 0.5 are 50 and 99.5 away and pass.
  // A height of 0 is exactly 100 away and fails, so the limit itself is outside the range.
  for (const Case& c : {Case{250, 0, 0}, Case{150, 9, 1}, Case{0.5f, 9, 1}, Case{0, 0, 0}}) {
    effect_kill_mask(0xffffffff);
    g_sounds.clear();
    const Vec4 at{300, c.y, 300, 1};
    EffectInstance* splash = fx12_spawn_k86(&at, 0);
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(splash->category, 0x44000u);
    update();
    EXPECT_FALSE(alive(splash));
    EXPECT_EQ(count(87), c.drops) << c.y;
    EXPECT_EQ(g_sounds.size(), c.sounds) << c.y;
    if (c.sounds) {
      EXPECT_EQ(g_sounds[0].id, 0x0C06080Fu);
      // The sound is tied to the splash by its address, which can still be compared after the
      // splash has ended.
      EXPECT_EQ(g_sounds[0].param, int32_t(emu::to_addr(splash)));
    }
    for (EffectInstance* d : live(87)) {
      EXPECT_GE(d->position.y, 100.0f - 1.0f);  // made at the surface, rising up to 10
      EXPECT_EQ(d->colour & 0xffffff, kSlots[3] & 0xffffff);
      EXPECT_GE(alpha_of(d), 56);
      EXPECT_LE(alpha_of(d), 71);
    }
  }
}

TEST_F(JointAndWater, SplashesTakeTheirSizeAndSlotFromClassAndMaterial) {
  set_water(0.0f);
  struct Case {
    uint8_t material, size_class;
    size_t drops;
    uint32_t slot;
  };
  // The material picks the colour slot (7 and 8 use slot 2, 26 uses slot 3) and the size class the
  // number of drops. The last two rows expect no drops, so their slot is not compared.
  const Case cases[] = {{7, 0, 9, 2}, {8, 1, 25, 2}, {26, 1, 25, 3}, {0, 0, 0, 0}, {7, 2, 0, 0}};
  for (const Case& c : cases) {
    effect_kill_mask(0xffffffff);
    set_material(c.material);
    fx12_spawn_k86(&kAt, c.size_class);
    update();
    const auto drops = live(87);
    EXPECT_EQ(drops.size(), c.drops) << int(c.material) << " " << int(c.size_class);
    for (EffectInstance* d : drops) EXPECT_EQ(d->colour & 0xffffff, kSlots[c.slot] & 0xffffff);
  }
}

TEST_F(JointAndWater, DropsWaitSixteenThenFadeByFour) {
  set_water(0.0f);
  set_material(7);
  fx12_spawn_k86(&kAt, 0);
  update();
  EffectInstance* d = live(87).at(0);
  const uint8_t a = alpha_of(d);
  // The update that made the drops is not part of the wait: alpha holds for 16 more, and the 17th
  // takes off the first 4.
  update(16);
  EXPECT_EQ(alpha_of(d), a);
  update();
  EXPECT_EQ(alpha_of(d), a - 4);
}

TEST_F(JointAndWater, TheGroundMarkFadesInHoldsAndFadesOut) {
  std::set<uint8_t> tops;
  std::set<uint16_t> holds;
  for (uint32_t seed = 1; seed <= 64; ++seed) {
    effect_kill_mask(0xffffffff);
    // A different random state for each pass varies the top alpha and the hold, so that the ranges
    // can be checked at their ends after the loop.
    g_System.fast_random[0] = seed * 0x9e3779b9u;
    const Vec4 up{0, 1, 0, 0};
    EXPECT_EQ(fx12_spawn_custom_enemy(&kAt, &up), 0);
    EffectInstance* mark = nullptr;
    for (EffectInstance* e = g_EffectManager.active_head.get(); e; e = e->next.get())
      if (e->id == 0x00FF0002) mark = e;
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->category, 0x40000u);
    EXPECT_EQ(mark->prev_position, up);
    // The first update picks the mark's top alpha and hold, so the fields are read only after it.
    update();
    const fx12::GroundMarkFields f{mark};
    const uint8_t top = f.top_alpha();
    tops.insert(top);
    EXPECT_EQ(top % 2, 0);
    EXPECT_GE(top, 32);
    EXPECT_LE(top, 62);
    const uint16_t hold = f.hold();
    holds.insert(hold);
    EXPECT_GE(hold, 100);
    EXPECT_LE(hold, 131);
    EXPECT_EQ(mark->draw_kind, 2);
    int u = 1;
    while (mark->state[0] == 1) {
      update();
      ++u;
    }
    // The fade-in stops at the first alpha at or above the top.
    EXPECT_GE(alpha_of(mark), top);
    EXPECT_LT(alpha_of(mark), top + f.alpha_step());
    int held = 0;
    while (mark->state[0] == 2) {
      update();
      ++held;
    }
    // The hold is an exact number of updates spent in state 2, counting the one that leaves it.
    EXPECT_EQ(held, hold);
    int fading = 0;
    // The bound of 100 ends the loop for a mark that does not die, and the check after it then
    // fails.
    while (alive(mark) && fading < 100) {
      update();
      ++fading;
    }
    EXPECT_FALSE(alive(mark));
  }
  // Over 64 marks both ends of each range come up.
  EXPECT_EQ(*tops.begin(), 32);
  EXPECT_EQ(*tops.rbegin(), 62);
  EXPECT_EQ(*holds.begin(), 100);
  EXPECT_EQ(*holds.rbegin(), 131);
}

}  // namespace
}  // namespace fx12test
