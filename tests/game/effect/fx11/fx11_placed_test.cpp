// Family 11's placed kinds from placed records: flames, swarms, flocks, light shafts and refill
// pools.
#include "fx11_fixture.h"
#include "game/effect/fx11_anim.h"
#include "game/effect/fx11_flock_common.h"

namespace fx11test {
namespace {

using FamilyEleven = Fx11Test;

// The four seeds show that the ranges hold whatever the random generator draws, while the colours
// and biases stay fixed. The pool is rebuilt for each seed, so the counts of one flame and one
// halo cover that pass alone. The halo is a second instance, kind 8 with sub-kind 2, made by the
// flame within the same frame.
TEST_F(FamilyEleven, ZeroFlameTakesTheDefaultColoursScalesAndHalo) {
  for (uint32_t seed : {0x873ca9e4u, 0x12345678u, 0xdeadbeefu, 7u}) {
    effect_pool_build(1024);
    g_System.fast_random[2] = seed;
    ASSERT_EQ(Placed().add(4, {0, 0, 0, 1}).spawn(), 1);
    frame();
    const auto flames = live(id_of(4));
    const auto halos = live(id_of(8, 2));
    ASSERT_EQ(flames.size(), 1u);
    ASSERT_EQ(halos.size(), 1u);
    EXPECT_EQ(flames[0]->colour, 0x3f5f797fu);
    EXPECT_GE(flames[0]->scale, 0x30);
    EXPECT_LE(flames[0]->scale, 0x33);
    EXPECT_EQ(flames[0]->depth_bias, 0);
    EffectInstance* h = halos[0];
    const fx11::ScaleAnim& s = fx11::fields<fx11::SpriteFields>(h).scale;
    EXPECT_EQ(h->colour, 0x0d64717fu);
    EXPECT_GE(s.phase, 176);  // the flicker's minimum: the base scale
    EXPECT_LE(s.phase, 239);
    EXPECT_EQ(s.amp, s.phase + 16);
    EXPECT_EQ(h->depth_bias, -32);
  }
}

// Bytes 0 to 3 are the flame's colour, lowest byte first, so 11 22 33 44 reads as 0x44332211. The
// halfwords at 8 and 10 are the flame's scale and the halo's base scale, and those at 12 and 14
// are the two depth biases. The biases are negative to show that they are read as signed.
TEST_F(FamilyEleven, FlameParamsOverrideTheDefaults) {
  std::vector<uint8_t> p(16);
  p[0] = 0x11, p[1] = 0x22, p[2] = 0x33, p[3] = 0x44;
  put16(p, 8, 100);
  put16(p, 10, 300);
  put16(p, 12, uint16_t(-7));
  put16(p, 14, uint16_t(-9));
  Placed().add(4, {0, 0, 0, 1}, p).spawn();
  frame();
  EffectInstance* f = live(id_of(4))[0];
  EffectInstance* h = live(id_of(8, 2))[0];
  EXPECT_EQ(f->colour, 0x44332211u);
  EXPECT_EQ(f->scale, 100);
  EXPECT_EQ(f->depth_bias, -7);
  EXPECT_EQ(fx11::fields<fx11::SpriteFields>(h).scale.phase, 300);
  EXPECT_EQ(h->depth_bias, -9);
}

// The trigger sits above the two lowest bits of byte 3, so trigger 1 is stored as 4 and trigger 2
// as 8. The number at offset 12 is the game flag that a swarm with trigger 2 waits for.
std::vector<uint8_t> swarm(uint8_t trigger, uint16_t count, uint16_t number = 0) {
  std::vector<uint8_t> p(16);
  p[3] = uint8_t(trigger << 2);
  put16(p, 4, count);
  put16(p, 8, 40);
  put16(p, 12, number);
  return p;
}

// Follows the pool's active list by index until kParticleNone. The pointers lead into the pool
// itself, so they show later changes but hold only while the particles live. Tests that compare
// two calls index by index rely on the list keeping its members and order between them.
std::vector<fx11::FlockParticle*> particles(EffectInstance* e) {
  std::vector<fx11::FlockParticle*> v;
  ParticlePool* pool = fx11::pool_of(e);
  for (uint16_t i = pool->active_head; i != kParticleNone;) {
    ParticleEntry* p = particle_entry(pool, i);
    v.push_back(reinterpret_cast<fx11::FlockParticle*>(p));
    i = p->next;
  }
  return v;
}

// Trigger 1 needs neither a flag nor a player nearby: one frame is enough to set up all 12
// particles and put each in state 2.
TEST_F(FamilyEleven, SwarmWithTriggerOneScattersOnItsFirstStep) {
  Placed().add(16, {0, 0, 0, 1}, swarm(1, 12)).spawn();
  frame();
  auto v = live(id_of(16));
  ASSERT_EQ(v.size(), 1u);
  const auto ps = particles(v[0]);
  ASSERT_EQ(ps.size(), 12u);
  for (auto* p : ps) EXPECT_EQ(p->s.head.family_byte, 2) << "fleeing";
}

// The positions are copied, not pointed to, because the particles are changed in place. Exact
// float comparison is right here: a waiting swarm must not move at all on x or z, however many
// frames pass. Height is left unchecked.
TEST_F(FamilyEleven, SwarmWithTriggerTwoWaitsForItsFlagThenScatters) {
  Placed().add(16, {0, 0, 0, 1}, swarm(2, 8, 700)).spawn();
  frame();
  EffectInstance* e = live(id_of(16))[0];
  std::vector<Vec4> at;
  for (auto* p : particles(e)) at.push_back(p->s.position);
  for (int i = 0; i < 30; ++i) frame();
  auto ps = particles(e);
  ASSERT_EQ(ps.size(), at.size());
  for (size_t i = 0; i < ps.size(); ++i) {
    EXPECT_EQ(ps[i]->s.position.x, at[i].x);
    EXPECT_EQ(ps[i]->s.position.z, at[i].z);
    EXPECT_EQ(ps[i]->s.head.family_byte, 0);
  }
  game_flag_set(700);
  frame();
  for (auto* p : particles(e)) EXPECT_EQ(p->s.head.family_byte, 2);
}

// Both kinds read their count from the halfword at 4. Zero and 40000 stand for the two ends:
// nothing to make, and more than can be held. Either way the instance must be gone after its first
// frame instead of living on with an empty pool.
TEST_F(FamilyEleven, SwarmsAndFlocksThatCannotHoldTheirCountEndAtOnce) {
  struct Case {
    uint8_t kind;
    uint16_t count;
  };
  for (const Case c : {Case{16, 0}, Case{16, 40000}, Case{17, 0}, Case{17, 40000}}) {
    effect_pool_build(1024);
    std::vector<uint8_t> p(20);
    put16(p, 4, c.count);
    Placed().add(c.kind, {0, 0, 0, 1}, p).spawn();
    frame();
    EXPECT_EQ(count(id_of(c.kind)), 0u) << int(c.kind) << " " << c.count;
  }
}

// The counterpart of the waiting swarm: the flag is set before the record is spawned, so the swarm
// ends at set-up instead of scattering.
TEST_F(FamilyEleven, SwarmWhoseFlagIsSetAtSetUpNeverAppears) {
  game_flag_set(700);
  Placed().add(16, {0, 0, 0, 1}, swarm(2, 8, 700)).spawn();
  frame();
  EXPECT_EQ(count(id_of(16)), 0u);
}

// Trigger 0 leaves the player's distance as the cause of flight. The player is placed before the
// swarm is spawned, so the first step already sees the right distance.
TEST_F(FamilyEleven, SwarmFleesThePlayerOnlyWithinTheFleeRadius) {
  struct Case {
    Vec4 player;
    bool flees;
  };
  for (const Case c : {Case{{0, 0, 0, 1}, true}, Case{{5000, 0, 5000, 1}, false}}) {
    effect_pool_build(1024);
    for (uint8_t bank : {0, 2, 3, 4}) fxtest::register_bank(bank);
    scripted().position = c.player;
    Placed().add(16, {0, 0, 0, 1}, swarm(0, 6, 0)).spawn();
    for (int i = 0; i < 3; ++i) frame();
    EffectInstance* e = live(id_of(16))[0];
    // Comparing the two truth values checks both directions: with the player at the swarm every
    // particle must flee, and with the player far off none may.
    for (auto* p : particles(e)) EXPECT_EQ(p->s.head.family_byte == 2, c.flees);
  }
}

TEST_F(FamilyEleven, FlockStaysNearHomeAndWithinTurnLimits) {
  std::vector<uint8_t> p(20);
  put16(p, 4, 16);
  put16(p, 8, 20);
  put16(p, 12, 60);
  Placed().add(17, {100, 300, 100, 1}, p).spawn();
  frame();
  EffectInstance* e = live(id_of(17))[0];
  std::vector<uint16_t> heading;
  for (auto* q : particles(e)) heading.push_back(q->s.head.family_word);
  frame();
  auto ps = particles(e);
  ASSERT_EQ(ps.size(), 16u);
  for (size_t i = 0; i < ps.size(); ++i) {
    // Headings wrap at 4096, so the difference is moved to the top of a halfword, read as signed
    // and moved back, which gives the shorter turn. From 4090 to 10 the plain difference is -4080;
    // shifted and cut to 16 bits it is 256, and shifted back it is a turn of 16.
    const int32_t d =
        int32_t(int16_t(uint16_t((ps[i]->s.head.family_word - heading[i]) << 4))) >> 4;
    EXPECT_LE(std::abs(d), 80 + 64);  // at most 80 toward the target plus the wobble
  }
  // A long run, so that a slow drift away from home would show. The bound applies to x and z
  // separately, not to the distance from home.
  for (int i = 0; i < 600; ++i) frame();
  for (auto* q : particles(e)) {
    EXPECT_LT(std::abs(q->s.position.x - 100), 400.0f);
    EXPECT_LT(std::abs(q->s.position.z - 100), 400.0f);
  }
}

// A flock bird keeps its target until it comes within 5 units of it (or its hold runs out): at
// exactly 5 it flies on toward the same point, a little nearer it takes a new one.
TEST_F(FamilyEleven, AFlockBirdTakesANewTargetOnlyWithinFiveUnitsOfItsOwn) {
  std::vector<uint8_t> p(20);
  put16(p, 4, 16);
  put16(p, 8, 20);
  put16(p, 12, 60);
  struct Case {
    float dy;  // with dx 3: 5 units off, or just under
    bool kept;
  };
  // With dx 3 and dy 4 the distance is exactly 5, which does not count as reached. With dy 3.9 it
  // is the root of 24.21, about 4.92, which does.
  for (const Case c : {Case{4.0f, true}, Case{3.9f, false}}) {
    SCOPED_TRACE(c.dy);
    // Ends the flock of the previous case, so that the first live instance of kind 17 is the new
    // one.
    effect_kill_mask(0xffffffff);
    Placed().add(17, {100, 300, 100, 1}, p).spawn();
    frame();
    EffectInstance* e = live(id_of(17)).at(0);
    fx11::FlockParticle* q = particles(e).at(0);
    q->tx = 100, q->ty = 300, q->tz = 100;
    q->s.position = Vec4{103, 300 + c.dy, 100, 1};
    // A hold of 10 cannot run out in the one frame that follows, which leaves the distance as the
    // only reason to change target. A kept target counts the hold down to 9; a new one comes with
    // a fresh hold of at least 32.
    q->s.head.hold = 10;
    frame();
    EXPECT_EQ(q->tx == 100 && q->ty == 300 && q->tz == 100, c.kept);
    if (c.kept)
      EXPECT_EQ(q->s.head.hold, 9);
    else
      EXPECT_GE(q->s.head.hold, 32);
  }
}

// A flock that waits for a game flag holds still until the flag is set; one that names no flag
// has nothing to wait for and flies at once.
TEST_F(FamilyEleven, AFlockWaitingForItsFlagHoldsStillUntilItIsSet) {
  // Returns the flock after its first frame, so set-up is done and any later movement is flight.
  // Earlier flocks are killed first, and flag number 0 means that no flag is named.
  auto flock = [](uint16_t flag) {
    std::vector<uint8_t> p(20);
    p[3] = 0x2;  // wait for the flag
    put16(p, 4, 16);
    put16(p, 8, 20);
    put16(p, 12, 60);
    put16(p, 16, flag);
    effect_kill_mask(0xffffffff);
    Placed().add(17, {100, 300, 100, 1}, p).spawn();
    frame();
    return live(id_of(17)).at(0);
  };
  // Advances the game one frame itself, and one moving bird is enough for true. A false result
  // therefore says that no bird moved on x or z during that frame, and two calls in a row cover
  // two frames.
  auto flies = [](EffectInstance* e) {
    std::vector<Vec4> at;
    for (auto* q : particles(e)) at.push_back(q->s.position);
    frame();
    const auto ps = particles(e);
    for (size_t i = 0; i < ps.size() && i < at.size(); ++i)
      if (ps[i]->s.position.x != at[i].x || ps[i]->s.position.z != at[i].z) return true;
    return false;
  };
  EXPECT_TRUE(flies(flock(0)));
  EffectInstance* e = flock(483);
  EXPECT_FALSE(flies(e));
  EXPECT_FALSE(flies(e));
  game_flag_set(483);
  EXPECT_TRUE(flies(e));
  // Flag 483 also controls the shaft in another test here, so it is not left set.
  game_flag_clear(483);
}

// Byte 1 is the index of the stage part the shaft hangs on, and byte 2 chooses when it shows. Mode
// 1 ties it to a game flag.
std::vector<uint8_t> shaft(uint8_t element, uint8_t mode) {
  std::vector<uint8_t> p(8);
  p[0] = 0;
  p[1] = element;
  p[2] = mode;
  return p;
}

// The shaft's offset is added to its part's translation, so 1 and 10 give x 11, and 3 and 30 give
// z 33. State 4 is hidden and state 1 is fading in. Reaching 112 in 14 steps means 8 a step on
// average. The limit of 100 only keeps a shaft that never finishes from hanging the test.
TEST_F(FamilyEleven, HiddenShaftStartsAtZeroAndFadesInOverFourteenSteps) {
  Mat4* g = stage_groups(2);
  ASSERT_NE(g, nullptr);
  g[1].row[3] = Vec4{10, 20, 30, 1};
  Placed().add(5, {1, 2, 3, 1}, shaft(1, 1)).spawn();  // shown while 483 is set
  frame();
  EffectInstance* e = live(id_of(5))[0];
  EXPECT_EQ(alpha(e), 0);
  EXPECT_EQ(e->state[0], 4);
  EXPECT_FLOAT_EQ(e->position.x, 11.0f);
  EXPECT_FLOAT_EQ(e->position.z, 33.0f);
  game_flag_set(483);
  frame();  // seen: fading in from the next step
  int steps = 0;
  while (e->state[0] == 1 && steps < 100) {
    frame();
    ++steps;
  }
  EXPECT_EQ(steps, 14);
  EXPECT_EQ(alpha(e), 112);
  game_flag_clear(483);
  for (int i = 0; i < 20; ++i) frame();
  EXPECT_EQ(alpha(e), 0);
  EXPECT_EQ(e->state[0], 4);
}

// A stage of two parts has indices 0 and 1, so index 2 is the first one out of range.
TEST_F(FamilyEleven, ShaftOnAPartTheStageLacksEndsAtSetUp) {
  stage_groups(2);
  Placed().add(5, {0, 0, 0, 1}, shaft(2, 0)).spawn();
  frame();
  EXPECT_EQ(count(id_of(5)), 0u);
}

std::vector<uint8_t> refill_pool() {
  std::vector<uint8_t> p(16);
  put16(p, 0, 40);
  put16(p, 2, 30);
  put16(p, 8, 60);
  put16(p, 10, 60);
  return p;
}

TEST_F(FamilyEleven, RefillPoolGivesOnlyWhileTheCountedOrbsLeaveAShortfall) {
  struct Case {
    int32_t need;
    uint16_t small, large;
    bool gives;
  };
  // The cases sit on the edge of the shortfall. One large orb covers a need of 280 but not 281,
  // and two small ones together cover 280 as well. A need of 0 gives nothing even with no orbs on
  // the ground.
  for (const Case c : {Case{0, 0, 0, false}, Case{280, 0, 1, false}, Case{280, 2, 0, false},
                       Case{281, 0, 1, true}, Case{500, 0, 0, true}}) {
    effect_pool_build(1024);
    for (uint8_t bank : {0, 2, 3, 4}) fxtest::register_bank(bank);
    orbs().clear();
    scripted().gauge_need = c.need;
    Placed().add(7, {0, 0, 0, 1}, refill_pool()).spawn();
    // The orb counts are written again before every frame so that each step works from the same
    // numbers. Forty frames take in the gifts of steps 1 and 33 but not a third at step 65, hence
    // two hits.
    for (int i = 0; i < 40; ++i) {
      g_EffectManager.work.ground_last[2] = c.small;
      g_EffectManager.work.ground_last[3] = c.large;
      frame();
    }
    size_t hits = 0;
    for (const Orb& o : orbs()) {
      EXPECT_TRUE(o.hit);
      EXPECT_EQ(o.code, 129);
      EXPECT_EQ(o.life, 32);
      ++hits;
    }
    // One at once, then every 32 steps.
    EXPECT_EQ(hits, c.gives ? 2u : 0u) << c.need;
  }
}

// The first five frames give one orb and leave the 32-step timer running. One frame without need
// resets it, so the second orb comes on the seventh frame instead of the thirty-third.
TEST_F(FamilyEleven, RefillPoolGivesAtOnceWhenAShortfallReturns) {
  scripted().gauge_need = 500;
  Placed().add(7, {0, 0, 0, 1}, refill_pool()).spawn();
  for (int i = 0; i < 5; ++i) frame();
  ASSERT_EQ(orbs().size(), 1u);
  scripted().gauge_need = 0;
  frame();
  scripted().gauge_need = 500;
  frame();
  EXPECT_EQ(orbs().size(), 2u);  // the timer was reset, not left running
}

// One frame makes the whole group: the pool, its glow and two kinds of quad. Only the low 24 bits
// of the pool's colour are compared, because its alpha has just a lower bound. The ripple's cycle
// must not be running, which is why its colour stays plain.
TEST_F(FamilyEleven, RefillPoolMakesItsGlowAndRipplesAndRipplesKeepAPlainColourWithoutTables) {
  Placed().add(7, {0, 0, 0, 1}, refill_pool()).spawn();
  frame();
  EffectInstance* pool = live(id_of(7))[0];
  EXPECT_EQ(pool->colour & 0x00ffffffu, 0x7f7f7fu);
  EXPECT_GE(alpha(pool), 79);
  EXPECT_EQ(count(id_of(8, 2)), 1u);
  EXPECT_EQ(count(id_of(9, 4)), 1u);
  const auto ripple = live(id_of(9, 2));
  ASSERT_EQ(ripple.size(), 1u);
  EXPECT_EQ(ripple[0]->colour, 0x7f7f7f7fu);
  EXPECT_FALSE(fx11::fields<fx11::QuadFields>(ripple[0]).cycle.flags & kColorCycleRunning);
  // The pool's corners lie flat, s out on x and z.
  const Vec4* c = emu::to_ptr<const Vec4>(pool->buffer);
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(c[i].y, 0.0f, 1e-3f);
    EXPECT_NEAR(std::abs(c[i].x), 40.0f, 1e-3f);
    EXPECT_NEAR(std::abs(c[i].z), 40.0f, 1e-3f);
  }
}

// A ring sprite belongs to a beacon; one from a placed record names whatever its bytes hold.
TEST_F(FamilyEleven, PlacedRingSpriteWithoutAPooledParentDies) {
  effect_pool_build(64);
  const uint32_t pool = g_EffectManager.pool.addr;
  // Each value fails in its own way: null, an address inside the first instance instead of at its
  // start, the address just past the 64th instance, one far from the pool, and one before it. The
  // spawn itself must still succeed, so the instance dies in its own first step.
  const uint32_t bogus[] = {0, pool + 42, pool + 64 * uint32_t(sizeof(EffectInstance)), 0x40,
                            pool - 176};
  for (uint32_t parent : bogus) {
    std::vector<uint8_t> p(8);
    std::memcpy(p.data(), &parent, 4);
    ASSERT_EQ(Placed().add(2, {0, 0, 0, 1}, p).spawn(), 1) << parent;
    frame();
    EXPECT_EQ(count(id_of(2)), 0u) << std::hex << parent;
  }
}

// Sprites, quads and spray children are made by their makers, which fill their colour cycles; one
// from a placed record names whatever table its bytes hold: the cycle stops instead of reading
// through it, and the instance steps on.
TEST_F(FamilyEleven, ColourCycleOfAPlacedRecordWithoutATableStops) {
  struct Case {
    uint8_t kind;
    uint32_t cycle_at;  // the ColorCycle in the parameter block
  };
  // The described emitters (kinds 10 and 14) keep a description first: an empty one.
  const uint32_t description = emu::to_addr(
      new (emu::console_static_bytes(sizeof(EffectDescription), 16)) EffectDescription{});
  // The second number is where each kind keeps its cycle, since the fields before it differ in
  // size.
  for (const Case c : {Case{8, 12}, Case{9, 20}, Case{11, 20}, Case{10, 8}, Case{14, 8}}) {
    SCOPED_TRACE(int(c.kind));
    effect_pool_build(64);
    std::vector<uint8_t> p(32);
    if (c.kind == 10 || c.kind == 14) std::memcpy(p.data(), &description, 4);
    p[c.cycle_at] = 0xc1;  // running and looping, a change every frame
    p[c.cycle_at + 1] = 1;
    p[c.cycle_at + 2] = 1;
    const uint32_t nowhere = 0xfff00000u;
    std::memcpy(p.data() + c.cycle_at + 4, &nowhere, 4);
    // The instance is created directly and its parameter block copied in, so scale and colour have
    // to be set by hand before the frame runs.
    EffectInstance* e = effect_create(id_of(c.kind), 1);
    ASSERT_NE(e, nullptr);
    std::memcpy(e->parameters, p.data(), 32);
    e->scale = 10;
    e->colour = 0x40123456;
    frame();
    // Bit 0x40 is the running bit of the 0xc1 written above. Once it is cleared, later steps leave
    // the table address alone. The colour check skips the alpha byte.
    EXPECT_EQ(e->parameters[c.cycle_at] & 0x40, 0);
    EXPECT_EQ(e->colour & 0xffffff, 0x123456u);
  }
}

}  // namespace
}  // namespace fx11test
