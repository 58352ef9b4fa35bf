// The set's creator, its dispatch, the particle steps and the set's random conventions.
#include <algorithm>
#include <cstring>

#include "base/heap.h"
#include "em1dfx_fixture.h"
#include "game/effect/hue_cycle.h"
#include "game/flow/heap.h"

namespace em1dtest {
namespace {

using em1dfx::Particle;

// In an id the top byte is the kind and the byte below it is 0xff, so 0x0cff011a is kind 12.
struct TypeCase {
  uint8_t type;
  std::vector<uint32_t> ids;  // in creation order
  bool weapon_owner;          // owner2 is the part on each
  int subtype;                // -1: not set
};

class Em1dFxCreate : public Em1dFx {};

TEST_F(Em1dFxCreate, EachTypeMakesItsInstancesWithCategoryOwnersAndSubtype) {
  const TypeCase cases[] = {
      {0, {0x00ff0005}, true, -1},
      {1, {0x04ff011a}, false, -1},
      {2, {0x08ff0002, 0x09ff041a}, true, 0},
      {4, {0x08ff0002, 0x09ff041a}, true, 2},
      {5, {0x0cff011a, 0x0dff0002, 0x0eff011a}, false, -1},
      {6, {0x10ff011a}, false, -1},
      {7, {0x06ff0000}, true, -1},
      {9, {0x0aff011a}, false, 1},
      {13, {0x0bff011a}, false, 2},
      {14, {0x05ff001a}, true, -1},
  };
  PartObject* part = weapon();
  for (const TypeCase& c : cases) {
    SCOPED_TRACE(int(c.type));
    // No pass runs between rows, so earlier instances stay alive. This row's start at index
    // before, which relies on live() listing instances in creation order.
    const size_t before = live().size();
    EffectInstance* last = em1dfx_create(owner, c.type);
    const std::vector<EffectInstance*> all = live();
    ASSERT_EQ(all.size() - before, c.ids.size());
    for (size_t i = 0; i < c.ids.size(); ++i) {
      EffectInstance* e = all[before + i];
      EXPECT_EQ(e->id, c.ids[i]);
      EXPECT_EQ(e->category, 0x40000u);
      EXPECT_EQ(e->update, effect_routine_id(em1dfx_update));
      EXPECT_EQ(e->owner.get(), owner);
      // Type 5 gives only its third instance the part.
      const bool with_part = c.weapon_owner || (c.type == 5 && i == 2);
      EXPECT_EQ(e->owner2.get(), with_part ? static_cast<GameObject*>(part) : nullptr);
      if (c.subtype >= 0) {
        EXPECT_EQ(em1dfx::params(e).subtype, c.subtype);
      }
    }
    EXPECT_EQ(last, all.back());
  }
}

// weapon() is not called, so the owner's child slot holds no part. Type 5 drops just its third
// instance, kind 14, and returns its second. The loop leaves nothing alive, so live()[0] is type
// 5's first.
TEST_F(Em1dFxCreate, WithoutThePartTheTypesThatNeedItMakeNothing) {
  for (uint8_t type : {0, 2, 3, 4, 7, 14, 15, 200}) {
    SCOPED_TRACE(int(type));
    EXPECT_EQ(em1dfx_create(owner, type), nullptr);
    EXPECT_TRUE(live().empty());
  }
  EffectInstance* last = em1dfx_create(owner, 5);
  ASSERT_EQ(live().size(), 2u);
  EXPECT_EQ(live()[0]->id, 0x0cff011au);
  EXPECT_EQ(last->id, 0x0dff0002u);
}

// The part is present, so the flag alone accounts for the missing kind 14. SetUp clears the flag
// again before the next test.
TEST_F(Em1dFxCreate, TypeFiveLeavesTheBladeParticlesOutWhileFlag3073IsSet) {
  weapon();
  game_flag_set(em1dfx::kBladeQuietFlag);
  em1dfx_create(owner, 5);
  EXPECT_EQ(live().size(), 2u);
  EXPECT_TRUE(of_kind(14).empty());
}

TEST_F(Em1dFxCreate, KindsWithoutBehaviourAreNeverChanged) {
  for (uint8_t kind : {2, 3, 15, 18, 0xfe}) {
    SCOPED_TRACE(int(kind));
    EffectInstance* e = em1dfx::make(0x40000, 26, 1, kind);
    ASSERT_NE(e, nullptr);
    e->owner = owner;
    std::vector<uint8_t> before(sizeof(EffectInstance));
    std::memcpy(before.data(), e, sizeof(EffectInstance));
    frame(0, 3);
    ASSERT_TRUE(alive(e));
    EXPECT_EQ(std::memcmp(before.data(), e, sizeof(EffectInstance)), 0);
  }
}

// ---- The particle steps over a pool of the set's own ----

class Em1dFxSteps : public Em1dFx {
 protected:
  // The steps are called through walk() on a single particle, with no update pass. It starts on
  // looping list 1 with alpha 0, so it does not run out by itself and alpha sums begin at zero.
  void SetUp() override {
    Em1dFx::SetUp();
    e = em1dfx::make(0x40000, 26, 1, 2);  // a kind with no behaviour: the steps run alone
    ASSERT_NE(e, nullptr);
    e->owner = owner;
    ASSERT_TRUE(particle_pool_create(e, 5, 8));
    em1dfx::params(e).move_on = 1;
    p = em1dfx::take(e);
    em1dfx::particle_frames(e, p, 1, 0);
    p->colour = 0;
    p->pos = Vec4{0, 20000, 0, 1};
  }
  int32_t run(em1dfx::Step step, int times = 1) {
    int32_t kept = 0;
    for (int i = 0; i < times; ++i) kept = em1dfx::walk(e, step);
    return kept;
  }
  EffectInstance* e = nullptr;
  Particle* p = nullptr;
};

// Alpha climbs by fade_in: 20, 40, then 60 cut to alpha_max 50, in the same three steps that use
// up the countdown. Life 1 lasts until kEnding is set; in life 3 the colour comes from
// kFadeColours instead.
TEST_F(Em1dFxSteps, ColourCycleLifeFadesInHoldsUntilEndingThenRunsOutOnList2) {
  p->mode = em1dfx::kModeCycle;
  p->alpha_max = 50;
  p->fade_in = 20;
  p->countdown = 3;
  p->hue = 15;
  run(em1dfx::pstep);
  EXPECT_EQ(alpha_of(p->colour), 20);
  EXPECT_EQ(p->colour & 0xffffff, em1dfx::kCycleColours[15]);
  EXPECT_EQ(p->hue, 0);  // the cycle wraps
  run(em1dfx::pstep, 2);
  EXPECT_EQ(alpha_of(p->colour), 50);
  EXPECT_EQ(p->life, 1);
  run(em1dfx::pstep, 20);  // holds on the looping list while the instance does not end
  EXPECT_EQ(p->life, 1);
  e->flags |= em1dfx::kEnding;
  run(em1dfx::pstep);  // life 2
  run(em1dfx::pstep, 3);
  EXPECT_EQ(p->life, 3);
  EXPECT_LT(p->hue, 4);
  // Read before the step, which colours by the hue it finds and may then advance it, as the cycle
  // did from 15 to 0.
  const uint8_t hue = p->hue;
  run(em1dfx::pstep);
  EXPECT_EQ(p->colour & 0xffffff, em1dfx::kFadeColours[hue]);
  // List 2 from a record of 0-7 lasts at most 16 frames; then the ending instance ends.
  int frames = 0;
  // List 2 has 8 records of 2 frames, so a start at record 7 leaves 2 frames and one at record 0
  // leaves 16. The limit of 40 keeps a missing flag from hanging the test.
  while (!(e->flags & kEffectKillAfter) && frames < 40) {
    run(em1dfx::pstep);
    ++frames;
  }
  EXPECT_LE(frames, 16);
  EXPECT_TRUE(e->flags & kEffectKillAfter);
}

TEST_F(Em1dFxSteps, MotionKindsFloorClampAndGrowth) {
  struct Case {
    uint8_t mode;
    uint8_t move_on;
    Vec4 start, vel, acc;
    Vec4 pos_after, vel_after;
    uint16_t scale_after;
  };
  // Position takes the velocity before the velocity takes the acceleration: y goes 10300 - 2 =
  // 10298, then vel.y goes -2 - 1 = -3. With move_on 0 neither changes. Bit 0x10 lifts 10230 - 5 =
  // 10225 to kFloor but leaves the velocity at -5. Bit 0x20 adds the low half of joint_word to the
  // scale, 100 + 7 = 107.
  const Case cases[] = {
      {0x02,
       1,
       {0, 10300, 0, 1},
       {1, -2, 3, 0},
       {0, -1, 0, 0},
       {1, 10298, 3, 1},
       {1, -3, 3, 0},
       100},
      {0x02,
       0,
       {0, 10300, 0, 1},
       {1, -2, 3, 0},
       {0, -1, 0, 0},
       {0, 10300, 0, 1},
       {1, -2, 3, 0},
       100},
      {0x12,
       1,
       {0, 10230, 0, 1},
       {0, -5, 0, 0},
       {0, 0, 0, 0},
       {0, em1dfx::kFloor, 0, 1},
       {0, -5, 0, 0},
       100},
      {0x22, 1, {0, 10300, 0, 1}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 10300, 0, 1}, {0, 0, 0, 0}, 107},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.mode) * 10 + c.move_on);
    p->mode = c.mode;
    p->hue = 16;
    p->pos = c.start;
    p->vel = c.vel;
    p->acc = c.acc;
    p->scale = 100;
    p->joint_word = 0x50007;  // only the low half grows the scale
    em1dfx::params(e).move_on = c.move_on;
    p->frames_left = 2;
    run(em1dfx::pstep);
    EXPECT_FLOAT_EQ(p->pos.x, c.pos_after.x);
    EXPECT_FLOAT_EQ(p->pos.y, c.pos_after.y);
    EXPECT_FLOAT_EQ(p->pos.z, c.pos_after.z);
    EXPECT_FLOAT_EQ(p->vel.y, c.vel_after.y);
    EXPECT_EQ(p->scale, c.scale_after);
  }
}

// In the first mode the 5 in joint_word picks the joint point: x is 11800 + 4 * 5 = 11820. In the
// second, vel is an offset from the weapon's root joint, not a speed: 100 + 1, 10400 + 2, 200 + 3.
TEST_F(Em1dFxSteps, FollowedPointAndWeaponJoint) {
  PartObject* part = weapon({100, 10400, 200, 1});
  e->owner2 = part;
  p->mode = em1dfx::kModeFollowPoint;
  p->hue = 16;
  p->joint_word = 1u << 16 | 0x8000 | 5;
  run(em1dfx::pstep);
  EXPECT_FLOAT_EQ(p->pos.x, 11820);
  EXPECT_FLOAT_EQ(p->pos.y, kBodyY + 30);
  p->mode = em1dfx::kModeFollowWeapon;
  p->joint_word = 0;
  p->vel = Vec4{1, 2, 3, 1};
  run(em1dfx::pstep);
  EXPECT_FLOAT_EQ(p->pos.x, 101);
  EXPECT_FLOAT_EQ(p->pos.y, 10402);
  EXPECT_FLOAT_EQ(p->pos.z, 203);
}

// An instance names its palette by console address, as the effect's data would lay it.
uint32_t* console_colours(const uint32_t* colours, uint32_t n) {
  uint32_t* copy = emu::console_static<uint32_t>(n);
  std::copy(colours, colours + n, copy);
  return copy;
}

TEST_F(Em1dFxSteps, LifeStepFadesInHoldsFadesOutAndWalksItsPaletteOnce) {
  em1dfx::params(e).palette = console_colours(em1dfx::kVariantPalettes[1], 32);
  p->mode = em1dfx::kModeMove;
  p->alpha_max = 30;
  p->in_step() = 16;
  p->out_step() = 12;
  // The words are the life, the frames to hold and the palette index. Alpha goes 16, 32 cut to 30,
  // two frames held, then 18 and 6; another 12 would pass zero, so the seventh walk frees the
  // particle. The index goes 29, 30, 31 and stays.
  p->set_life_words(0, 2, 29);
  p->vel = Vec4{0, 0, 0, 0};
  std::vector<int> alphas;
  int32_t kept = 1;
  for (int i = 0; i < 10 && kept; ++i) {
    kept = run(em1dfx::pstep_life);
    if (kept) alphas.push_back(alpha_of(p->colour));
  }
  EXPECT_EQ(alphas, (std::vector<int>{16, 30, 30, 30, 18, 6}));
  EXPECT_EQ(kept, 0);
  // The palette stops at its last entry; the pull adds 0.03 a frame.
  EXPECT_EQ(p->colour & 0xffffff, em1dfx::kVariantPalettes[1][31]);
  // The freed slot still holds the values of its sixth frame: the seventh walk added no pull.
  EXPECT_NEAR(p->vel.y, 6 * em1dfx::kLifePull, 1e-5);
}

TEST_F(Em1dFxSteps, LifeStepCyclesTheHueTableWithBit80) {
  em1dfx::params(e).palette = console_colours(HueCycleTable, 64);
  p->mode = em1dfx::kModeCycle;
  p->alpha_max = 200;
  p->in_step() = 1;
  p->set_life_words(0, 9, 63);
  // Entry 63 colours this frame and the index then wraps to 0; without the cycle bit it would stay
  // on the last entry.
  run(em1dfx::pstep_life);
  EXPECT_EQ(p->colour & 0xffffff, HueCycleTable[63]);
  EXPECT_EQ(p->life_hue(), 0);
  EXPECT_EQ(HueCycleTable[0], 0xfca271u);   // (113, 162, 252)
  EXPECT_EQ(HueCycleTable[63], 0xf4a471u);  // (113, 164, 244)
}

TEST_F(Em1dFxSteps, TintRisesToBetween64And71AndFadesBy8OnceEnding) {
  PartObject* part = weapon({100, 10400, 200, 1});
  e->owner2 = part;
  e->colour = 0x00112233;
  p->colour = 0x05000000;
  p->vel = Vec4{0, 1, 0, 1};
  // Alpha rises by 8 while below 64: 5 + 8 * 8 = 69 after eight steps, and the last two add
  // nothing. The start value decides where between 64 and 71 it stops.
  run(em1dfx::pstep_tint, 10);
  EXPECT_EQ(alpha_of(p->colour), 69);
  EXPECT_EQ(p->colour & 0xffffff, 0x112233u);
  EXPECT_FLOAT_EQ(p->pos.y, 10401);
  e->flags |= em1dfx::kEnding;
  int frames = 0;
  while (run(em1dfx::pstep_tint) != 0) ++frames;
  EXPECT_EQ(frames, 8);  // 61, 53, ... 5, then freed
  EXPECT_TRUE(e->flags & kEffectKillAfter);
}

TEST_F(Em1dFxSteps, AnEndingInstanceWithAnEmptyPoolEndsInThatFrame) {
  particle_free(em1dfx::pool_of(e), reinterpret_cast<ParticleEntry*>(p));
  EXPECT_EQ(run(em1dfx::pstep), 0);
  // An empty pool alone does not end the instance; kEnding must be set too.
  EXPECT_FALSE(e->flags & kEffectKillAfter);
  e->flags |= em1dfx::kEnding;
  run(em1dfx::pstep);
  EXPECT_TRUE(e->flags & kEffectKillAfter);
}

TEST_F(Em1dFx, WithoutItsPoolOrQuadABehaviourEndsInItsFirstFrame) {
  std::vector<EffectInstance*> made;
  for (uint8_t type : {1, 5, 6, 8, 11}) {
    em1dfx_create(owner, type);
  }
  made = live();
  // Without a weapon type 5 makes two instances, the other four types one each. They exist before
  // the heap is filled, so what fails is the memory their first pass asks for.
  ASSERT_EQ(made.size(), 6u);
  while (heap_alloc(game_heap(), 4096, 16) != nullptr) {
  }
  while (heap_alloc(game_heap(), 16, 16) != nullptr) {
  }
  // The sixteen low signals are all up, among them 0x10, 0x80, 0x400 and 0x1000 that keep these
  // kinds going, so a missing signal is not what ends them.
  frame(0xffff);
  for (EffectInstance* e : made) EXPECT_FALSE(alive(e)) << int(kind_of(e));
}

// ---- The random conventions ----

TEST_F(Em1dFx, AFullPoolSkipsTheParticlesWithTheirDraws) {
  EffectInstance* e = create(1);  // the joint trail draws for its particles only
  frame(0x400);
  ASSERT_GE(live_particles(e), 2u);
  for (Particle* p : particles(e)) p->mode = 0;  // no list-2 draws from the walk
  while (Particle* p = em1dfx::take(e)) {
    p->mode = 0;
    p->frame = nullptr;
  }
  // Read once the pool is full, so the first frame's draws do not count. The trail still tries to
  // lay particles in the next frame; a draw made before the check for a free slot would change
  // this word.
  const uint32_t word = g_System.fast_random[0];
  frame(0x400);
  EXPECT_EQ(g_System.fast_random[0], word);
  EXPECT_TRUE(alive(e));
}

}  // namespace
}  // namespace em1dtest
