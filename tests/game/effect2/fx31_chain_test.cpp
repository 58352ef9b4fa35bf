// Family 31's spark chains with their sparks and twinkles, the glow on an actor's effect joints
// and the described event effects held on one joint.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "fx31_fixture.h"
#include "game/effect/fx03_described.h"
#include "game/effect/particle_pool.h"

namespace fx31test {
namespace {

// Runs family 31's chains, sparks, joint glows and joint-bound effects one frame at a time and
// checks the fields they leave behind. The base fixture holds one actor and builds chains bound to
// its joint 1; the two later fixtures derive from it and replace that actor or turn its joint. A
// chain makes pairs of sparks and a spark makes twinkles, so the tests mark children through
// state[3] to tell new ones from those of earlier frames. Changing the actor between updates then
// shows which effects follow it and which end with it.
class Fx31Chain : public Fx31 {
 protected:
  void SetUp() override {
    Fx31::SetUp();
    actor = character(2, {{0, 0, 0}, {10, 20, 30}});
  }
  // A chain (bank 3) over the points, starting at point `first`, with its segments and step.
  EffectInstance* chain(const std::vector<Vec4>& points, uint8_t first, uint8_t segments,
                        float step, uint8_t pairs_less1 = 0) {
    std::vector<uint8_t> bytes(points.size() * sizeof(Vec4));
    std::memcpy(bytes.data(), points.data(), bytes.size());
    EffectInstance* e = make(22, 3);
    e->owner2 = actor;
    e->parameters[0] = first;
    e->parameters[1] = segments;
    e->parameters[2] = 1;
    e->parameters[3] = pairs_less1;
    // The chain stores only the 32-bit address of its points, so they are copied into the test's
    // emulated memory rather than left in the caller's vector.
    fx2::set_param_u32(e, 4, place.put(bytes));
    fx2::set_param_float(e, 8, step);
    fx2::set_param_float(e, 12, 8.0f);
    set16(e, 16, 20);
    e->parameters[18] = 64;
    e->colour = 0x40506070;
    e->scale = 200;
    e->depth_bias = -12;
    return e;
  }
  // Sparks not seen before, marked as seen.
  static std::vector<EffectInstance*> new_sparks() {
    // This relies on state[3] being 0 in a fresh spark and on the spark leaving it alone; a second
    // call in the same frame returns nothing.
    std::vector<EffectInstance*> out;
    for (EffectInstance* s : of(31, 23))
      if (s->state[3] == 0) {
        s->state[3] = 1;
        out.push_back(s);
      }
    return out;
  }
  GameObject* actor = nullptr;
};

// Each segment here is 5 long and the step is 10, so a single pair at its start finishes it. A
// segment uses two points of its own: the gap from point 1 to point 2 is never walked, and the
// first indices run 0, 2, 4.
TEST_F(Fx31Chain, EachShortSegmentMakesOnePairAndHandsOnToPointKPlusTwo) {
  const std::vector<Vec4> points = {{0, 0, 0, 1},   {5, 0, 0, 1},   {100, 0, 0, 1},
                                    {105, 0, 0, 1}, {200, 0, 0, 1}, {205, 0, 0, 1}};
  chain(points, 0, 3, 10.0f);
  std::vector<int> firsts;
  std::vector<float> at;
  for (int n = 0; n < 5; ++n) {
    update();
    // The first index is sampled after each update and kept only when new, so the list shows the
    // hand-over order even if an index stays for several frames.
    for (const EffectInstance* c : of(31, 22))
      if (std::find(firsts.begin(), firsts.end(), c->parameters[0]) == firsts.end())
        firsts.push_back(c->parameters[0]);
    const auto sparks = new_sparks();
    if (!sparks.empty()) {
      ASSERT_EQ(sparks.size(), 2u) << n;
      // A spark's velocity holds its point in the joint's space, not a speed, so both sparks of a
      // pair carry the same x.
      EXPECT_EQ(sparks[0]->velocity.x, sparks[1]->velocity.x);
      at.push_back(sparks[0]->velocity.x);
    }
  }
  EXPECT_EQ(firsts, (std::vector<int>{0, 2, 4}));
  EXPECT_EQ(at, (std::vector<float>{0, 100, 200}));
  EXPECT_TRUE(of(31, 22).empty());
}

// The segment is 10 long. With a step of 3 the pairs stand at 0, 3 and 6; none is made at 9, since
// less than a whole step is left there. The count byte is one less than the pairs per frame, so 1
// gives {0, 3} and then {6}.
TEST_F(Fx31Chain, ALongSegmentIsWalkedInStepsByThePairsOfEachFrame) {
  struct Case {
    float step;
    uint8_t pairs_less1;
    std::vector<std::vector<float>> frames;  // x of each frame's pairs
  };
  const Case cases[] = {
      {3.0f, 1, {{0, 3}, {6}}},
      {3.0f, 0, {{0}, {3}, {6}}},
      {0.0f, 1, {{0}}},   // a step of 0 walks the segment at once
      {20.0f, 1, {{0}}},  // as does a step longer than it
  };
  for (const Case& c : cases) {
    EffectInstance* e = chain({{0, 0, 0, 1}, {10, 0, 0, 1}}, 0, 1, c.step, c.pairs_less1);
    std::vector<std::vector<float>> frames;
    // The longest case needs three frames with pairs; the cap of five keeps a chain that never
    // ends from hanging the test, and the check after the loop catches it.
    for (int n = 0; n < 5 && alive(e); ++n) {
      update();
      std::vector<float> xs;
      const auto sparks = new_sparks();
      for (size_t i = 0; i < sparks.size(); i += 2) {
        EXPECT_EQ(sparks[i]->parameters[3], 0);
        EXPECT_EQ(sparks[i + 1]->parameters[3], 1);
        // Positions are reached by repeated float steps, so they are rounded to thousandths before
        // the exact comparison.
        xs.push_back(std::round(sparks[i]->velocity.x * 1000) / 1000);
      }
      if (!xs.empty()) frames.push_back(xs);
    }
    EXPECT_EQ(frames, c.frames) << c.step << " " << int(c.pairs_less1);
    EXPECT_FALSE(alive(e));
    // The sparks outlive their chain, so they are removed before the next case starts.
    for (EffectInstance* x : live()) fx2::kill(x);
    update();
  }
}

TEST_F(Fx31Chain, TheSparksTakeTheChainsLookAndALifeCountedDownEachFrame) {
  chain({{0, 0, 0, 1}, {10, 0, 0, 1}}, 0, 1, 3.0f);
  std::vector<int> lives;
  for (int n = 0; n < 3; ++n) {
    update();
    for (const EffectInstance* s : new_sparks()) {
      lives.push_back(fx2::param_s16(s, 16));
      // Only the colour's low 24 bits are compared, because a spark runs its own alpha. The scale
      // is the chain's 200 plus 0 to 127.
      EXPECT_EQ(s->colour & 0xffffff, 0x506070u);
      EXPECT_GE(s->scale, 200);
      EXPECT_LE(s->scale, 327);
      EXPECT_EQ(s->depth_bias, -12);
      EXPECT_EQ(s->owner2.get(), actor);
      EXPECT_EQ(s->parameters[2], 1);
      EXPECT_EQ(s->parameters[18], 64);
      // Only the second spark of a pair circles. Its spin is 32 to 47 in either direction, and its
      // offset's x stays within half of the chain's 8.0. The offset's w is 0, as for a direction,
      // so adding it leaves the point's w alone.
      if (s->parameters[3] == 1) {
        const int16_t spin = fx2::param_s16(s, 30);
        EXPECT_TRUE((spin >= 32 && spin <= 47) || (spin <= -32 && spin >= -47)) << spin;
        EXPECT_LE(std::fabs(s->acceleration.x), 4.0f);
        EXPECT_EQ(s->acceleration.w, 0.0f);
      }
    }
  }
  // Each spark takes the life the chain has when it is made; the spark's own set-up frame has
  // already counted one off.
  EXPECT_EQ(lives, (std::vector<int>{20, 20, 19, 19, 18, 18}));
}

// The spark is made by hand, without a chain, so its life of 12 and its peak alpha of 64 are known
// exactly.
TEST_F(Fx31Chain, ASparkStandsOnItsJointFadesInTwinklesAndFadesOut) {
  EffectInstance* s = make(23, 3);
  s->owner2 = actor;
  s->parameters[2] = 1;
  s->parameters[18] = 64;
  set16(s, 16, 12);
  s->velocity = Vec4{1, 2, 3, 1};
  s->colour = 0x7f506070;
  s->scale = 100;
  update();
  EXPECT_EQ(s->flags & 0x03, 0x03);
  // Joint 1 stands at (10, 20, 30) and is not turned, so the spark's point (1, 2, 3) lands at (11,
  // 22, 33).
  EXPECT_EQ(s->position.x, 11.0f);
  EXPECT_EQ(s->position.y, 22.0f);
  EXPECT_EQ(s->position.z, 33.0f);
  std::vector<int> alphas;
  size_t twinkles = 0;
  int frames = 1;
  while (alive(s) && frames < 100) {
    update();
    ++frames;
    // The set-up update before the loop is not recorded, so alphas[0] belongs to frame 2. From
    // there the alpha climbs by 8, an eighth of the peak, and reaches 64 in frame 9.
    alphas.push_back(fx2::alpha(s));
    for (EffectInstance* t : of(31, 15))
      if (t->state[3] == 0) {
        t->state[3] = 1;
        ++twinkles;
        EXPECT_EQ(t->flags & 0x0b, 0x0b);
        EXPECT_EQ(t->parameters[2], 64);
        EXPECT_EQ(fx2::param_s16(t, 8), 0x7fff);
        EXPECT_EQ(fx2::param_s16(t, 10), 0x7fff);
        EXPECT_GE(t->velocity.y, 0.3f);
        EXPECT_LE(t->velocity.y, 0.5f);
        // The vertical acceleration opposes the rise in proportion to it: a twinkle rising at 0.4
        // gets -0.004.
        EXPECT_FLOAT_EQ(t->acceleration.y, -0.01f * t->velocity.y);
      }
  }
  EXPECT_EQ(std::vector<int>(alphas.begin(), alphas.begin() + 8),
            (std::vector<int>{8, 16, 24, 32, 40, 48, 56, 64}));
  // A twinkle in the first frame after the fade-in (frame 10), the next 6 to 9 frames later:
  // past the life of 12.
  EXPECT_EQ(twinkles, 1u);
  // The fade: up to 7 frames of wait, then 4 a frame from 64 (64 >> 4).
  EXPECT_GE(frames, 12 + 15 + 1);
  EXPECT_LE(frames, 12 + 7 + 15 + 1);
}

// The point is the joint's origin and the offset is 5 along x, so the spark should stay 5 away
// from (10, 20, 30) while it turns.
TEST_F(Fx31Chain, ACirclingSparkTurnsItsOffsetAboutItsPoint) {
  EffectInstance* s = make(23, 3);
  s->owner2 = actor;
  s->parameters[2] = 1;
  s->parameters[3] = 1;
  s->parameters[18] = 64;
  set16(s, 16, 50);
  set16(s, 30, 1024);
  s->velocity = Vec4{0, 0, 0, 1};
  s->acceleration = Vec4{5, 0, 0, 0};
  update();
  const Vec4 first = s->position;
  update();
  EXPECT_NEAR(std::hypot(s->position.x - 10, s->position.y - 20, s->position.z - 30), 5.0f, 1e-3);
  EXPECT_GT(std::hypot(s->position.x - first.x, s->position.z - first.z), 1.0f);
  // This makes 22 updates, well past frame 10 where a plain spark twinkles and well inside the
  // life of 50, so the spark is still there and simply makes none.
  update(20);
  EXPECT_TRUE(of(31, 15).empty());  // circling sparks do not twinkle
}

TEST_F(Fx31Chain, AChainAndItsSparksEndWhenTheActorLeavesOrIsMissing) {
  // A step of 1 over a length of 10 leaves most of the segment unwalked after one frame, so the
  // chain ends because of the actor and not because it is finished.
  EffectInstance* e = chain({{0, 0, 0, 1}, {10, 0, 0, 1}}, 0, 1, 1.0f);
  update();
  ASSERT_EQ(of(31, 23).size(), 2u);
  actor->flags |= 0x08;
  update();
  EXPECT_FALSE(alive(e));
  EXPECT_TRUE(of(31, 23).empty());
  EffectInstance* lone = chain({{0, 0, 0, 1}, {10, 0, 0, 1}}, 0, 1, 1.0f);
  lone->owner2 = nullptr;
  update();
  EXPECT_FALSE(alive(lone));
  EXPECT_TRUE(of(31, 23).empty());
}

TEST_F(Fx31Chain, AChainWhosePointsCannotBeReadEndsAtOnce) {
  EffectInstance* e = chain({{0, 0, 0, 1}, {10, 0, 0, 1}}, 0, 1, 1.0f);
  // Only 16 bytes remain between this address and the top of the 32-bit range, while the segment's
  // two points take 32.
  fx2::set_param_u32(e, 4, 0xfffffff0u);
  update();
  EXPECT_FALSE(alive(e));
  EXPECT_TRUE(of(31, 23).empty());
}

// ---- Joint glow ----

class Fx31JointGlow : public Fx31Chain {
 protected:
  // The actor's three effect joints, each with a size in its code's top half.
  void SetUp() override {
    Fx31Chain::SetUp();
    actor = character(2, {{0, 0, 1000}, {100, 0, 1000}, {0, 100, 1000}});
    auto* codes =
        const_cast<uint32_t*>(reinterpret_cast<const uint32_t*>(actor->effect_data[0].get()));
    // The low bits name the joint and the top half its size: joint 2 gets 0x38002, which is size 3
    // on joint 2. The table is written in place, so this must come before the glow's first update.
    for (uint32_t j = 0; j < 3; ++j) codes[j] = (j + 1) << 16 | 0x8000 | j;
  }
  EffectInstance* glow(int life, uint8_t fade_in = 0, uint8_t tint = 1, uint8_t small = 0) {
    EffectInstance* e = make(13);
    e->owner = actor;
    set16(e, 2, life);
    fx2::set_param_float(e, 12, 10.0f);
    e->parameters[16] = fade_in;
    e->parameters[18] = small;
    e->parameters[19] = tint;
    return e;
  }
  // Walks the pool's active list by index, in list order. The pointers lead into the glow's own
  // pool, so they hold only while the glow does, and the glow needs one update first to have a
  // pool.
  static std::vector<const SpriteParticle*> particles(const EffectInstance* e) {
    std::vector<const SpriteParticle*> out;
    auto* pool = emu::to_ptr<ParticlePool>(e->buffer);
    for (uint16_t i = pool->active_head; i != kParticleNone;) {
      const ParticleEntry* p = particle_entry(pool, i);
      out.push_back(reinterpret_cast<const SpriteParticle*>(p));
      i = p->next;
    }
    return out;
  }
};

TEST_F(Fx31JointGlow, OneSpriteStandsOnEachEffectJointMovedTowardTheCamera) {
  EffectInstance* e = glow(5);
  e->position = Vec4{0, 0, 1000, 1};
  update();
  const auto ps = particles(e);
  ASSERT_EQ(ps.size(), 3u);
  const Vec4 joints[3] = {{0, 0, 1000, 1}, {100, 0, 1000, 1}, {0, 100, 1000, 1}};
  // All move by the glow's own vector toward the eye, which stands at the origin.
  EXPECT_NEAR(e->velocity.z, -10.0f, 1e-5);
  // One shared shift of (0, 0, -10) leaves joint 1's sprite at x 100. Moving it 10 along its own
  // line to the eye would have put it near 99.
  for (uint32_t j = 0; j < 3; ++j) {
    EXPECT_EQ(ps[j]->scale, (j + 1) * 32) << j;
    EXPECT_EQ(ps[j]->colour, e->colour);
    EXPECT_NEAR(ps[j]->position.x, joints[j].x, 1e-4) << j;
    EXPECT_NEAR(ps[j]->position.y, joints[j].y, 1e-4) << j;
    EXPECT_NEAR(ps[j]->position.z, 990.0f, 1e-4) << j;
  }
  EXPECT_EQ(e->colour & 0xffffff, 0x201319u);
  EXPECT_GE(fx2::alpha(e), 32);
  EXPECT_LE(fx2::alpha(e), 35);
  // The sprites follow their joints.
  emu::to_ptr<Mat4>(actor->model->world)[1].row[3].x = 300.0f;
  // The joint matrix is read again each frame, so a change made directly in the matrix shows after
  // one update.
  update();
  EXPECT_NEAR(particles(e)[1]->position.x, 300.0f, 1e-4);
}

TEST_F(Fx31JointGlow, ItsTintAndSizeFollowItsBytes) {
  struct Case {
    uint8_t tint, small;
    uint32_t rgb;
    uint16_t size;
  };
  for (const Case c :
       {Case{0, 0, 0x14110f, 32}, Case{1, 1, 0x201319, 24}, Case{7, 0, 0x1e1816, 32}}) {
    EffectInstance* e = glow(5, 0, c.tint, c.small);
    update();
    EXPECT_EQ(e->colour & 0xffffff, c.rgb) << int(c.tint);
    // Joint 0 has size 1, which gives 32 normally and 24, three quarters of it, with the small
    // byte set.
    EXPECT_EQ(particles(e)[0]->scale, c.size) << int(c.tint);
    fx2::kill(e);
    update();
  }
}

TEST_F(Fx31JointGlow, ItFadesInLivesItsLifeAndFadesOutByTwo) {
  EffectInstance* e = glow(40, 1);
  std::vector<int> alphas;
  for (int n = 0; n < 100 && alive(e); ++n) {
    update();
    alphas.push_back(fx2::alpha(e));
  }
  EXPECT_EQ(std::vector<int>(alphas.begin(), alphas.begin() + 4), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(alphas[31], 32);
  // 40 frames of life, then 2 off a frame from 32-35 until 2 or less.
  EXPECT_GE(alphas.size(), 40u + 15u);
  // From 32 it takes 15 steps of 2 to reach 2; from 35 it takes 17 to reach 1, since 16 steps
  // leave 3.
  EXPECT_LE(alphas.size(), 40u + 17u);
  EXPECT_LE(alphas.back(), 2);
}

TEST_F(Fx31JointGlow, AnActorWithoutJointsInItsFirstListShowsNothingAndStillFadesOut) {
  const auto* table = reinterpret_cast<const uint32_t*>(actor->effect_data[1].get());
  *emu::to_ptr<uint8_t>(table[0]) = 0x80;  // list 0 ends at once
  EffectInstance* e = glow(3);
  update();
  ASSERT_TRUE(alive(e));
  EXPECT_TRUE(particles(e).empty());
  // The first update has used one of the three frames of life, which leaves two before the fade of
  // 15 to 17 steps.
  const int frames = updates_until_gone(e, 100);
  EXPECT_GE(frames, 2 + 15);
  EXPECT_LE(frames, 2 + 17);
}

TEST_F(Fx31JointGlow, AShorterEffectJointListStopsTheSprites) {
  // The actor now counts two effect joints while its list still names three, so the third gets no
  // sprite.
  actor->effect_params[0] = 2;
  EffectInstance* e = glow(3);
  update();
  EXPECT_EQ(particles(e).size(), 2u);
}

TEST_F(Fx31JointGlow, AGlowEndsWhenItsActorLeavesOrIsMissing) {
  EffectInstance* lone = glow(30);
  lone->owner = nullptr;
  update();
  EXPECT_FALSE(alive(lone));
  EffectInstance* e = glow(30);
  update();
  // The actor leaves through bit 0x10 here, where the chain test uses 0x08.
  actor->flags |= 0x10;
  update();
  EXPECT_FALSE(alive(e));
}

TEST_F(Fx31JointGlow, TheGlowFollowsItsActorByMode) {
  actor->position = Vec4{7, 8, 9, 1};
  struct Case {
    uint8_t mode;
    Vec4 at;
  };
  // Mode 0 keeps the glow's own position, mode 1 takes the actor's x and z but keeps its own y,
  // and mode 2 moves it to the first effect joint at (0, 0, 1000).
  for (const Case c : {Case{0, {1, 2, 3, 1}}, Case{1, {7, 2, 9, 1}}, Case{2, {0, 0, 1000, 1}}}) {
    EffectInstance* e = glow(30);
    e->parameters[17] = c.mode;
    e->position = Vec4{1, 2, 3, 1};
    update();
    EXPECT_EQ(e->position.x, c.at.x) << int(c.mode);
    EXPECT_EQ(e->position.y, c.at.y) << int(c.mode);
    EXPECT_EQ(e->position.z, c.at.z) << int(c.mode);
    fx2::kill(e);
    update();
  }
}

// ---- Event effects on a joint ----

class Fx31OnJoint : public Fx31Chain {
 protected:
  void SetUp() override {
    Fx31Chain::SetUp();
    // Joint 1 turned a quarter about y: its x axis points along -z.
    Mat4& m = emu::to_ptr<Mat4>(actor->model->world)[1];
    m.row[0] = Vec4{0, 0, -1, 0};
    m.row[2] = Vec4{1, 0, 0, 0};
  }
};

TEST_F(Fx31OnJoint, ABoundChildStandsInTheJointsSpaceOrOffsetInTheWorld) {
  struct Case {
    uint8_t mode;
    Vec4 at;
  };
  // The offset is (1, 0, 0). Mode 0 turns it with the joint into (0, 0, -1), giving z 29; mode 1
  // adds it unturned, giving x 11.
  for (const Case c : {Case{0, {10, 20, 29, 1}}, Case{1, {11, 20, 30, 1}}}) {
    EffectInstance* e = make(35);
    e->owner = actor;
    e->parameters[18] = 1;
    e->parameters[19] = c.mode;
    e->velocity = Vec4{1, 0, 0, 0};
    e->scale = 100;
    update();
    ASSERT_TRUE(alive(e));
    EXPECT_NEAR(e->position.x, c.at.x, 1e-5) << int(c.mode);
    EXPECT_NEAR(e->position.z, c.at.z, 1e-5) << int(c.mode);
    actor->flags |= 0x08;
    update();
    EXPECT_FALSE(alive(e));
    // Both cases share the actor, so the leaving bit must be cleared or the second child would end
    // at once.
    actor->flags &= ~0x08;
  }
}

TEST_F(Fx31OnJoint, TheSpriteAndTheQuadReadTheirBindingFromTheirOwnBytes) {
  for (uint8_t kind : {32, 34}) {
    EffectInstance* e = make(kind);
    fx2::set_param_u32(e, 0, place.put(std::vector<uint8_t>(112)));
    e->owner = actor;
    e->parameters[4] = 1;
    e->parameters[5] = 1;
    e->velocity = Vec4{0, 5, 0, 0};
    update();
    // Joint 1's height of 20 plus the offset of 5 gives 25; joint 0, at height 0, would give 5, so
    // the joint number in byte 4 was used.
    EXPECT_EQ(e->position.y, 25.0f) << int(kind);
    fx2::kill(e);
    update();
  }
}

TEST_F(Fx31OnJoint, AJointBoundEffectWithoutItsDescriptionEnds) {
  for (uint8_t kind : {32, 33, 34}) {
    EffectInstance* e = make(kind);
    e->parameters[22] = 1;
    update();
    EXPECT_FALSE(alive(e)) << int(kind);
  }
}

TEST_F(Fx31OnJoint, AnEmitterOfOwnChildrenBindsThemToItsJoint) {
  struct Case {
    uint8_t own;
    uint8_t family, kind;
  };
  // Byte 22 chooses what the emitter makes: 1 gives family 31's bound child, 0 the plain family 3
  // child.
  for (const Case c : {Case{1, 31, 35}, Case{0, 3, 48}}) {
    EffectInstance* e = make(33);
    fx03::work<fx03::EmitterWork>(e).desc = place.put(std::vector<uint8_t>(112));
    e->owner = actor;
    e->parameters[20] = 1;
    e->parameters[21] = 1;
    e->parameters[22] = c.own;
    e->velocity = Vec4{0, 5, 0, 0};
    e->scale = 100;
    update(2);
    const auto kids = of(c.family, c.kind);
    ASSERT_EQ(kids.size(), 1u) << int(c.own);
    const EffectInstance* k = kids[0];
    // The low half of the id, whose lowest byte is the bank, passes from the emitter to its child.
    EXPECT_EQ(k->id & 0xffff, e->id & 0xffff);
    if (c.own) {
      EXPECT_EQ(k->owner.get(), actor);
      EXPECT_EQ(k->parameters[18], 1);
      EXPECT_EQ(k->parameters[19], 1);
      EXPECT_EQ(k->position.y, 25.0f);
      // A bound child's velocity is its offset from the joint, so the move flags must be clear or
      // that offset would also be applied as motion.
      EXPECT_EQ(k->flags & (kEffectMove | kEffectFirstMove), 0);
    }
    for (EffectInstance* x : live()) fx2::kill(x);
    update();
  }
}

}  // namespace
}  // namespace fx31test
