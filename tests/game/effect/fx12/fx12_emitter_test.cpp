/*
 * Creates family-12 impacts by hand, runs update passes and checks the particles that come out. An
 * impact carries a style, a material, a normal and perhaps an owner; the next pass turns these and
 * the current area into particles of kinds 50 to 62, which then age by one step a pass. Anything
 * that shapes an impact must therefore be set between its creation and that pass. Tests that go
 * through several cases kill all effects in between, since the pool, the colour slots and the
 * random seed are shared within a test.
 */
#include <map>

#include "box_recorder.h"
#include "fx12_fixture.h"
#include "game/object/collision_group.h"
#include "game/object/collision_world.h"

namespace fx12test {
namespace {

// Lies on the fixture's floor, which covers positive x and z with a sum below 8000, and at the
// floor's own height of 0.
constexpr Vec4 kAt{300, 0, 300, 1};

// A kind enters the map only when a live particle of it is found, so comparing whole maps also
// proves that no other particle kind was made. An empty map means no particles at all. The default
// owner has a single joint, at the impact's own point.
class Emitters : public Fx12Fixture {
 protected:
  // The family-12 particles (kinds 50-62) alive, counted by kind.
  static std::map<int, size_t> particles() {
    std::map<int, size_t> m;
    for (EffectInstance* e : live())
      if (kind_of(e) >= 50 && kind_of(e) <= 62) ++m[kind_of(e)];
    return m;
  }
  ActorObject* owner(uint8_t cls = 2, uint8_t kind = 0x27) {
    return make_object(cls, kind, kAt, {{kAt.x, 0, kAt.z}});
  }
};

TEST_F(Emitters, TheRowOfTheMaterialAndAreaChoosesTheEmitters) {
  struct Case {
    const char* name;
    uint16_t area;
    uint8_t material, style;
    bool with_owner;
    std::map<int, size_t> made;
  };
  // Neighbouring cases change one input at a time. Material 10 gives kind 51 in area 0x100 but
  // kind 50 in 0xA03, and without an owner the puff ends the impact before any emitter runs.
  // Material 60 must give exactly what material 0 gives.
  const Case cases[] = {
      {"puff then emitter 1", 0x100, 10, 1, true, {{62, 1}, {51, 5}}},
      {"puff then emitter 0 in 0xA03", 0xA03, 10, 1, true, {{62, 1}, {50, 5}}},
      {"puff then emitter 0 in 0x500", 0x500, 11, 1, true, {{62, 1}, {50, 5}}},
      {"no owner: the puff kills the impact", 0x100, 10, 1, false, {}},
      {"material 0 runs emitter 1", 0x100, 0, 1, false, {{51, 3}}},
      {"but emitter 0 in 0x500", 0x500, 0, 1, false, {{50, 3}}},
      {"codes from 48 read as 0", 0x100, 60, 1, false, {{51, 3}}},
      {"style 3 dust", 0x100, 33, 3, false, {{58, 5}}},
      {"style 3 grit", 0x100, 3, 3, false, {{59, 5}}},
      {"style 3 spray", 0x100, 25, 3, false, {{60, 9}}},
      {"style 0 has no emitters", 0x100, 33, 0, true, {}},
      {"nor style 4", 0x100, 33, 4, true, {}},
  };
  for (const Case& c : cases) {
    effect_kill_mask(0xffffffff);
    g_AreaState.area = c.area;
    make_impact(c.style, c.material, kAt, c.with_owner ? owner() : nullptr);
    update();
    EXPECT_EQ(particles(), c.made) << c.name;
    // The impact lasts for one update whether or not its style has emitters.
    EXPECT_EQ(count(0), 0u) << c.name;
  }
}

// Leaving out the puff here differs from having no owner: the impact goes on to its emitter and
// still makes the five particles of kind 51.
TEST_F(Emitters, ThePlayerInStateFourGetsNoPuff) {
  ActorObject* player = owner(0, 0);
  player->state = 4;
  make_impact(1, 10, kAt, player);
  update();
  EXPECT_EQ(particles(), (std::map<int, size_t>{{51, 5}}));
}

TEST_F(Emitters, TheGroundPuffLiesFlatUnderItsOwnerForOneHundredTwentyUpdates) {
  struct Case {
    uint8_t cls, kind;
    uint16_t scale;
  };
  // Kinds 0x0B and 0x10 double the puff from 288 to 576, but only for class 2; the last case has
  // kind 0x0B in class 1 and stays at 288.
  for (const Case& c :
       {Case{2, 0x27, 288}, Case{2, 0x0B, 576}, Case{2, 0x10, 576}, Case{1, 0x0B, 288}}) {
    effect_kill_mask(0xffffffff);
    ActorObject* o = owner(c.cls, c.kind);
    o->angles.y = 1000;
    make_impact(1, 10, kAt, o);
    update();
    const auto puffs = live(62);
    ASSERT_EQ(puffs.size(), 1u);
    EffectInstance* p = puffs[0];
    EXPECT_EQ(p->scale, c.scale) << int(c.kind);
    // 512 less than the owner's angle of 1000.
    EXPECT_EQ(p->rotation, 488);
    EXPECT_EQ(p->draw_kind, 2);
    EXPECT_EQ(p->flags, kEffectVisible);
    EXPECT_EQ(p->prev_position, (Vec4{0, 1, 0, 0}));
    EXPECT_EQ(alpha_of(p), 0x2F);
  }
  EffectInstance* p = live(62)[0];
  // The update that made the puff is the first, so 119 more complete the 120 at full alpha. Its
  // alpha 0x2F is 47 and is gone after 47 further updates. The puff is still alive at 0, and the
  // update after that removes it, the 168th in all.
  update(119);
  EXPECT_EQ(alpha_of(p), 0x2F);
  update(47);
  EXPECT_EQ(alpha_of(p), 0);
  EXPECT_TRUE(alive(p));
  update();
  EXPECT_FALSE(alive(p));
}

TEST_F(Emitters, ParticlesTurnToTheNormalAndAZeroNormalStopsThem) {
  // Style 3's spray is tilted straight up before its random yaw, and the up normal keeps it so.
  make_impact(3, 25, kAt);
  update();
  const auto spray = live(60);
  ASSERT_EQ(spray.size(), 9u);
  for (EffectInstance* d : spray) {
    EXPECT_NEAR(d->velocity.x, 0.0f, 1e-4f);
    EXPECT_NEAR(d->velocity.y, 5.21f, 1e-4f);
    EXPECT_NEAR(d->velocity.z, 0.0f, 1e-4f);
  }
  // A normal along +x lays the same spray flat.
  effect_kill_mask(0xffffffff);
  // The impact's prev_position holds the surface normal. It is replaced after creation and before
  // the update, because the emitter reads it only when the impact runs.
  make_impact(3, 25, kAt)->prev_position = Vec4{1, 0, 0, 0};
  update();
  for (EffectInstance* d : live(60)) EXPECT_NEAR(d->velocity.x, 5.21f, 1e-4f);
  // An impact on water carries no normal: its particles stand still.
  effect_kill_mask(0xffffffff);
  make_impact(1, 33, kAt)->prev_position = Vec4{};
  update();
  const auto dust = live(50);
  ASSERT_EQ(dust.size(), 5u);
  for (EffectInstance* d : dust) EXPECT_EQ(d->velocity, Vec4{});
}

TEST_F(Emitters, TheGroundPuffDriftsWithTheMovingFloorItsOwnerStandsOn) {
  // The static floor and a lift of group 0.
  fixture::CollisionChunkSpec s;
  // The first three points repeat the fixture's floor. The other three form the lift, whose
  // triangle contains kAt, as 300 + 300 is less than 700.
  s.vertices = {{0, 0, 0}, {0, 0, 8000}, {8000, 0, 0}, {200, 0, 200}, {200, 0, 500}, {500, 0, 200}};
  fixture::CollisionTriSpec lift;
  lift.v[0] = 3, lift.v[1] = 4, lift.v[2] = 5;
  lift.flags = kCollisionFlagGroup | 0x2 | 0x1;
  s.triangles = {fixture::CollisionTriSpec{}, lift};
  const fixture::Bytes chunk = fixture::collision_chunk(s);
  // The fixture has already loaded a floor, so the world is emptied before this chunk, which
  // brings its own copy, goes in.
  collision_world_reset();
  collision_data_load(put(chunk), uint32_t(chunk.size()));
  CollisionGroupRequest r{};
  r.group = 0;
  r.frames = 4;
  r.to = Vec4{40, 8, -20, 0};
  ASSERT_EQ(collision_group_move(&r), 0);
  collision_groups_update();  // the lift moves (10, 2, -5) a frame
  ActorObject* o = owner();
  CollisionBody* body = emu::console_static<CollisionBody>(1);
  o->body = body;
  make_impact(1, 10, kAt, o);
  update();
  EffectInstance* puff = live(62).at(0);
  EXPECT_EQ(puff->position, kAt);  // standing on no group floor yet
  // The puff follows the group that the owner's body names, not the floor beneath its own
  // position. It lay over the lift from the start and stayed put until this link was set; then one
  // update adds one frame of the lift's motion.
  body->group_floor = emu::to_addr(collision_world_get()->group_lists[0].first.get());
  update();
  EXPECT_EQ(puff->position, (Vec4{kAt.x + 10, kAt.y + 2, kAt.z - 5, 1}));
}

// Both runs start from the same seed, so their first particles draw the same random values and can
// be compared directly. Scale and velocity are copied out before the first batch is killed. A
// multiplier of 3 triples the count and the scale, but velocity grows only 2.4 times.
TEST_F(Emitters, StyleTwoDustScalesWithTheMultiplier) {
  set_material(2);
  const uint32_t seed = 0x2468ace1;
  g_System.fast_random[0] = seed;
  make_impact(2, 2, kAt);
  update();
  const auto plain = live(54);
  ASSERT_EQ(plain.size(), 40u);
  const uint16_t scale = plain[0]->scale;
  const Vec4 velocity = plain[0]->velocity;
  effect_kill_mask(0xffffffff);
  g_System.fast_random[0] = seed;
  make_impact(2, 2, kAt, nullptr, 3);
  update();
  const auto tripled = live(54);
  ASSERT_EQ(tripled.size(), 120u);
  EXPECT_EQ(tripled[0]->scale, 3 * scale);
  EXPECT_NEAR(tripled[0]->velocity.y, 2.4f * velocity.y, 1e-4f);
  EXPECT_NEAR(tripled[0]->velocity.x, 2.4f * velocity.x, 1e-4f);
}

TEST_F(Emitters, StyleOneSprayDropletsWaitTwoUpdatesThenFadeBySlotTwo) {
  make_impact(1, 7, kAt);
  update();
  const auto drops = live(52);
  ASSERT_EQ(drops.size(), 12u);
  for (EffectInstance* d : drops) {
    EXPECT_EQ(alpha_of(d), 0x60);
    const uint8_t step = spark(d).alpha_step();
    // Slot 2 has alpha 0x60, which is 96, so a fade over 24 updates takes 4 a step and one over 27
    // takes 3, rounded down.
    EXPECT_TRUE(step == 0x60 / 24 || step == 0x60 / 27) << int(step);
  }
  update();
  for (EffectInstance* d : drops) EXPECT_EQ(alpha_of(d), 0x60);
  update();
  for (EffectInstance* d : drops) EXPECT_EQ(alpha_of(d), 0x60 - spark(d).alpha_step());
}

TEST_F(Emitters, AFrameListPastTheDataKeepsTheFirstListWithOneReport) {
  // Bank 6 whose list 6, which the spray's droplets ask for, lies past the blob's end.
  std::vector<std::vector<fixture::EffectFrame>> lists(7, {{4, 9}, {0, 0}});
  // List 0 shows image 3 and the others image 4, so the image a droplet ends up with tells which
  // list it was given.
  lists[0] = {{3, 9}, {0, 0}};
  auto blob = fixture::effect_blob(lists);
  const uint32_t past = uint32_t(blob.size() / 4);  // in words: the first word after it
  // The list offsets start at byte 8, four bytes each and counted in words, so the entry for list
  // 6 is at byte 32.
  std::memcpy(blob.data() + 8 + 4 * 6, &past, 4);
  effect_register_data(put(blob), 6, 0, uint32_t(blob.size()));
  test::BoxRecorder boxes;
  make_impact(1, 7, kAt);
  update();
  const auto drops = live(52);
  ASSERT_EQ(drops.size(), 12u);
  for (EffectInstance* d : drops) EXPECT_EQ(d->frame->image, 3);
  // All twelve droplets meet the bad offset, but it is reported once, not once for each.
  EXPECT_EQ(boxes.reports("fx12", 2), 1u);
}

TEST_F(Emitters, PatternAHoldsSixOrSevenThenFiveThenFadesOut) {
  make_impact(1, 33, kAt);
  std::vector<EffectInstance*> dust;
  std::vector<int> state0, state1, state2;
  update();
  dust = live(50);
  ASSERT_EQ(dust.size(), 5u);
  // State 0 starts at 1 because the update that made the particles has already run them once in
  // that state.
  state0.assign(5, 1), state1.assign(5, 0), state2.assign(5, 0);
  std::vector<bool> dead(5, false);
  for (int u = 2; u <= 40; ++u) {
    std::vector<uint8_t> before(5);
    // The state is read before the update, so each update is charged to the state it began in,
    // even when it ends in the next one. Particles known to be dead are no longer read.
    for (size_t i = 0; i < 5; ++i) before[i] = dead[i] ? 0 : dust[i]->state[0];
    update();
    for (size_t i = 0; i < 5; ++i) {
      if (dead[i]) continue;
      if (!alive(dust[i])) {
        dead[i] = true;
        ++state2[i];  // the update that killed it
        continue;
      }
      std::vector<int>* in = before[i] == 0 ? &state0 : before[i] == 1 ? &state1 : &state2;
      ++(*in)[i];
    }
  }
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_TRUE(dead[i]);
    EXPECT_TRUE(state0[i] == 6 || state0[i] == 7) << state0[i];
    EXPECT_EQ(state1[i], 5);
    EXPECT_GE(state2[i], 1);
    EXPECT_LE(state2[i], 13);
  }
}

TEST_F(Emitters, ASlotWithoutAlphaKeepsItsParticlesInvisible) {
  // This slot has alpha 0, so any division of it gives a step of 0. The step must still be 1, or
  // the fade would never progress.
  g_EffectManager.area_colours[0] = 0x00102030;
  make_impact(1, 33, kAt);
  update();
  const auto dust = live(50);
  ASSERT_EQ(dust.size(), 5u);
  for (EffectInstance* d : dust) EXPECT_EQ(spark(d).alpha_step(), 1);
  for (int u = 0; u < 30; ++u) {
    for (EffectInstance* d : dust) {
      if (alive(d)) {
        EXPECT_LE(alpha_of(d), 1);
      }
    }
    update();
  }
}

TEST_F(Emitters, PatternBHoldsAtTheSlotsAlphaAndFallsAway) {
  make_impact(3, 3, kAt);  // style 3, emitter 1: kind 59 of slot 1
  update();
  const auto grit = live(59);
  ASSERT_EQ(grit.size(), 5u);
  EffectInstance* g = grit[0];
  int held = 0, u = 0;
  uint8_t last = 0;
  // Each pass looks at the state the previous update left. Alpha must equal the slot's 0x50 during
  // the hold, and in the fall it may stay level or drop but never rise. The limit of 80 ends the
  // loop if the particle does not die.
  while (alive(g) && u < 80) {
    if (g->state[0] == 1) {
      EXPECT_EQ(alpha_of(g), 0x50);
      ++held;
    }
    if (g->state[0] == 2) {
      EXPECT_LE(alpha_of(g), last);
    }
    last = alpha_of(g);
    update();
    ++u;
  }
  EXPECT_EQ(held, 10 - 1);  // the hold counts its first update in the fade-in
  EXPECT_FALSE(alive(g));
  EXPECT_LE(u, 6 + 10 + 20 + 15);
}

TEST_F(Emitters, PatternBRisesByTheCounterKindFiftyFiveBeforeItsCount) {
  struct Case {
    uint8_t style, material, kind, start;
    int counter_shift;  // the counter the rise divides by, as read after the count
  };
  // Slot 1's alpha is 0x50: kind 55 (style 2) starts at 8, kind 59 (style 3) at 0.
  const Case cases[] = {{2, 0, 55, 8, 1}, {3, 3, 59, 0, 0}};
  for (const Case& c : cases) {
    effect_kill_mask(0xffffffff);
    make_impact(c.style, c.material, kAt);
    update();
    const auto grit = live(c.kind);
    ASSERT_FALSE(grit.empty()) << int(c.kind);
    for (EffectInstance* g : grit) {
      const int counter = spark(g).counter();
      EXPECT_EQ(alpha_of(g), c.start + 0x50 / (counter + c.counter_shift + 1)) << int(c.kind);
    }
  }
}

TEST_F(Emitters, StyleTwoWaterSplashesAndCallsTheSound) {
  make_impact(2, 7, kAt);
  // Fetched before the update that runs the impact. Afterwards the pointer serves only to compare
  // addresses with what the sound call was given.
  EffectInstance* impact = live(0)[0];
  update();
  const size_t n = count(56);
  EXPECT_GE(n, 30u);
  EXPECT_LE(n, 44u);
  ASSERT_EQ(g_sounds.size(), 1u);
  EXPECT_EQ(g_sounds[0].id, 0x0C06080Fu);
  EXPECT_EQ(g_sounds[0].param, int32_t(emu::to_addr(impact)));
  EXPECT_EQ(g_sounds[0].source, &impact->position);
}

TEST_F(Emitters, WideAndNarrowSplashesStandOnTheOwner) {
  struct Case {
    uint8_t material, style;
    size_t least, most, sounds;
  };
  // Material 8 makes the wide splash and material 26 the narrow one, whatever the style; the style
  // decides the sound, which only style 2 calls.
  const Case cases[] = {{8, 1, 22, 29, 0}, {26, 1, 5, 12, 0}, {8, 2, 22, 29, 1}, {26, 3, 5, 12, 0}};
  for (const Case& c : cases) {
    effect_kill_mask(0xffffffff);
    g_sounds.clear();
    ActorObject* o = owner();
    o->position = Vec4{500, 3, 500, 1};
    EffectInstance* impact = make_impact(c.style, c.material, kAt, o);
    // Creation sets the surface height from the impact's own y, here 0, so it is overwritten
    // afterwards. With the owner at 500 and the impact at 300, the drops show that x and z come
    // from the owner and y from the surface height.
    spark(impact).set_surface_height(40.0f);
    update();
    const auto drops = live(56);
    EXPECT_GE(drops.size(), c.least) << int(c.material);
    EXPECT_LE(drops.size(), c.most) << int(c.material);
    for (EffectInstance* d : drops) {
      EXPECT_NEAR(d->position.x, 500.0f, 30.0f);
      EXPECT_NEAR(d->position.y, 40.0f, 6.0f);
    }
    EXPECT_EQ(g_sounds.size(), c.sounds);
  }
  effect_kill_mask(0xffffffff);
  // The same splash without an owner has nothing to stand on and makes no drops.
  make_impact(1, 8, kAt);
  update();
  EXPECT_EQ(count(56), 0u);
}

// The drops of a splash around the owner keep their alpha for the update that makes them and
// eight more, then fade by their own step every update.
TEST_F(Emitters, SplashDropsHoldTheirAlphaForNineUpdatesThenFade) {
  ActorObject* o = owner();
  EffectInstance* impact = make_impact(1, 8, kAt, o);
  spark(impact).set_surface_height(40.0f);
  update();
  const auto drops = live(56);
  ASSERT_FALSE(drops.empty());
  std::vector<uint8_t> made;
  for (EffectInstance* d : drops) made.push_back(alpha_of(d));
  // The count n includes the update that made the drops, so the loop covers updates 2 to 9 and the
  // fade begins with the tenth.
  for (int n = 2; n <= 9; ++n) {
    const float fall = drops[0]->velocity.y;
    update();
    for (size_t i = 0; i < drops.size(); ++i) EXPECT_EQ(alpha_of(drops[i]), made[i]) << n;
    EXPECT_NEAR(drops[0]->velocity.y, fall - 0.48f, 1e-4f) << "they fall at 0.48 a frame";
  }
  update();
  for (size_t i = 0; i < drops.size(); ++i) {
    // Makes sure the first fade step cannot reach zero, so the subtraction below is exact and the
    // drop is still alive to be read.
    ASSERT_GT(made[i], spark(drops[i]).alpha_step());
    EXPECT_EQ(alpha_of(drops[i]), made[i] - spark(drops[i]).alpha_step());
  }
}

TEST_F(Emitters, ParticlesEndWithTheirOwner) {
  ActorObject* o = owner();
  make_impact(1, 33, kAt, o);
  update();
  ASSERT_EQ(count(50), 5u);
  // Setting this bit in the owner's flags is enough: the next update removes all five particles,
  // long before their own fade would end them.
  o->flags |= 0x08;
  update();
  EXPECT_EQ(count(50), 0u);
}

}  // namespace
}  // namespace fx12test
