// Family 5's kinds through the program's update pass.
#include "game/effect/effect_draw.h"
#include "game/effect/fx00_burst.h"
#include "game/effect/fx05_common.h"
#include "game/effect/trail_buffer.h"
#include "hit_fixture.h"

namespace hittest {
namespace {

using fx05::Fields;

class KindTest : public HitFixture {
 protected:
  void SetUp() override {
    HitFixture::SetUp();
    struck_ = make_object(2, 3, Vec4{500, 0, 500, 1}, 12);
  }
  EffectInstance* make(uint8_t kind, uint8_t joint = 2, uint8_t bank = 0, GameObject* owner = nullptr) {
    EffectInstance* e = fx05::create(kind, bank, 0x42000, emu::to_addr(owner ? owner : struck_));
    EXPECT_NE(e, nullptr);
    Fields{e}.joint() = joint;
    return e;
  }
  // Updates until the instance is gone (at most 400); the number it survived.
  static int lifetime(const EffectInstance* e) {
    int n = 0;
    while (alive(e) && n < 400) {
      update();
      if (alive(e)) ++n;
    }
    return n;
  }

  ActorObject* struck_ = nullptr;
};

// Every kind that starts at a joint: a joint past the model's joints, or an owner without a
// model, ends the instance on its set-up frame before it reads a matrix or shows anything.
TEST_F(KindTest, AJointOutsideTheModelEndsTheInstanceAtOnce) {
  ActorObject* bare = make_object(2, 3, Vec4{500, 0, 500, 1}, 0);
  bare->model = nullptr;
  for (uint8_t kind : {0, 2, 3, 4, 5, 6, 9, 10, 11, 12, 13, 16, 26, 30, 34, 42, 8}) {
    for (GameObject* owner : {static_cast<GameObject*>(struck_), static_cast<GameObject*>(bare)}) {
      SCOPED_TRACE(int(kind));
      EffectInstance* e = make(kind, owner == struck_ ? 12 : 0, 0, owner);
      if (kind == 8 || kind == 10) {
        if (owner == struck_) {
          effect_kill(e);
          continue;  // the root and joint 0 exist
        }
      }
      update();
      EXPECT_FALSE(alive(e));
      EXPECT_TRUE(live(0).empty());
      EXPECT_EQ(live(5, 1).size(), 0u);
    }
  }
  // Kind 13's lines lie in joint 9's frame.
  ActorObject* small = make_object(2, 3, Vec4{500, 0, 500, 1}, 9);
  EffectInstance* line = make(13, 0, 0, small);
  update();
  EXPECT_FALSE(alive(line));
}

TEST_F(KindTest, RandomJointsOfTheFlashesStayInsideTheModel) {
  for (uint16_t joints : {1, 2, 5, 12}) {
    SCOPED_TRACE(joints);
    ActorObject* o = make_object(2, 13, Vec4{500, 0, 500, 1}, joints);
    for (int hit = 0; hit < 20; ++hit) {
      fx05_spawn_on_hit(o, nullptr, 0x80000 | 4 << 16);  // direction 4: flashes only
      for (EffectInstance* e : live(5, 12)) EXPECT_LT(Fields{e}.joint(), joints);
      effect_kill_mask(0xffffffff);
      update();
    }
  }
}

TEST_F(KindTest, OwnerGoneEndsTheInstanceAndDropsTheLink) {
  EffectInstance* e = make(0);
  update(3);
  ASSERT_TRUE(alive(e));
  struck_->flags |= 0x10;
  update();
  EXPECT_FALSE(alive(e));
  EXPECT_EQ(e->owner.addr, 0u);
}

TEST_F(KindTest, RingFadesFourAFrameAndDiesOnTheFifteenthUpdate) {
  EffectInstance* e = make(29, 0, 2);
  update();  // set-up
  EXPECT_EQ(alpha_of(e), 56);
  EXPECT_EQ(e->flags, kEffectVisible);
  EXPECT_EQ(e->draw_kind, 12);
  const auto* r = emu::to_ptr<RingBuffer>(e->buffer);
  EXPECT_EQ(r->segment_exponent, 5);
  EXPECT_EQ(lifetime(e), 14);
  // The first growth step adds 4 and 15; then the rates shrink by 0.9 a frame.
  EffectInstance* f = make(28, 0, 2);
  update(2);
  const auto* g = emu::to_ptr<RingBuffer>(f->buffer);
  EXPECT_FLOAT_EQ(g->inner_radius, 4.1f);
  EXPECT_FLOAT_EQ(g->width, 25.0f);
  EXPECT_EQ(alpha_of(f), 52);
}

TEST_F(KindTest, StainsLieOnTheFloorOrNowhere) {
  EffectInstance* creator = make(10);
  fx05::Rand rand{g_System.fast_random[0]};
  EffectInstance* s = fx05::stain(creator, Vec4{600, 40, 600, 1}, 0, rand);
  ASSERT_NE(s, nullptr);
  EXPECT_FLOAT_EQ(s->position.y, 5.0f);
  EXPECT_EQ(s->draw_kind, 2);
  EXPECT_GE(s->scale, 384);
  EXPECT_LE(s->scale, 447);
  EXPECT_EQ(s->state[0], 1);
  EXPECT_EQ(s->owner.addr, emu::to_addr(struck_));
  no_floor();
  EffectInstance* air = fx05::stain(creator, Vec4{600, 40, 600, 1}, 0, rand);
  update();
  EXPECT_FALSE(alive(air));
  EXPECT_TRUE(alive(s));
  // A stain lives on its own once its owner is gone only when it never had one.
  struck_->flags |= 0x08;
  update();
  EXPECT_FALSE(alive(s));
  // The owner's kind 37 halves its size.
  floor_at(0);
  struck_->flags = 0;
  struck_->kind = 37;
  EffectInstance* half = fx05::stain(make(10), Vec4{600, 40, 600, 1}, 0, rand);
  EXPECT_LE(half->scale, 223);
  EXPECT_GE(half->scale, 192);
}

TEST_F(KindTest, DelayedDropReleasedUnderItsOwnerLeavesTheVariantStain) {
  EffectInstance* e = make(8);
  Fields{e}.set_timer(2);
  Fields{e}.set_speed(1.0f);
  update();  // set-up
  EXPECT_FALSE(e->flags & kEffectVisible);
  update(2);  // the delay
  EXPECT_FALSE(e->flags & kEffectVisible);
  struck_->position.y = 1000;  // the owner now stands above the drop
  update();  // released
  EXPECT_TRUE(e->flags & kEffectVisible);
  update(2);
  EXPECT_FALSE(alive(e));
  auto stains = live(5, 1);
  ASSERT_EQ(stains.size(), 1u);
  EXPECT_EQ(stains[0]->colour & 0xffffff, 0x466464u);
  EXPECT_GE(alpha_of(stains[0]), 0x1f);
}

TEST_F(KindTest, ColourSets) {
  struct Case {
    uint8_t cls, kind;
    uint32_t colour;
  };
  for (const Case c : {Case{2, 3, 0x10483f}, Case{2, 15, 0x466464}, Case{2, 52, 0x107f10},
                       Case{0, 15, 0x10483f}, Case{0, 52, 0x10483f}}) {
    SCOPED_TRACE(c.kind);
    struck_->class_id = c.cls;
    struck_->kind = c.kind;
    EffectInstance* e = make(9);
    update();
    EXPECT_EQ(e->colour & 0xffffff, c.colour);
    effect_kill(e);
  }
}

TEST_F(KindTest, SprayTimerSpraysTwiceOnItsFourthAndSeventeenthFrames) {
  EffectInstance* e = make(21, 2, 2);
  Fields{e}.set_timer(24);
  update();  // set-up
  std::vector<int> frames;
  size_t before = 0;
  for (int frame = 1; frame <= 20 && alive(e); ++frame) {
    update();
    const size_t now = live(5, 0).size();
    if (now > before) frames.push_back(frame);
    before = now;
  }
  EXPECT_EQ(frames, (std::vector<int>{4, 17}));
  EXPECT_EQ(before, 10u);  // kind 0 from the second set too
  EXPECT_TRUE(live(5, 14).empty());
}

TEST_F(KindTest, SparkLineFiresSixteenBurstsOverEightFrames) {
  EffectInstance* e = make(13, 2);
  Fields{e}.roll() = 2;
  update();  // set-up
  int frames = 0;
  while (alive(e) && frames < 20) {
    update();
    ++frames;
  }
  EXPECT_EQ(frames, 8);
  EXPECT_EQ(live(0).size(), 16u);
  const Fx00Burst b{live(0)[0]};
  EXPECT_EQ(b.count(), 1);
  EXPECT_EQ(pool_of(live(0)[0])->count, 8);  // one particle on each of eight frames
}

TEST_F(KindTest, FlashShowsWithItsBurstAfterItsWait) {
  EffectInstance* e = make(12, 5, 5);
  Fields{e}.index() = 1;
  update();  // set-up
  EXPECT_FALSE(e->flags & kEffectVisible);
  const int wait = Fields{e}.timer();
  EXPECT_TRUE(wait == 18 || wait == 24 || wait == 30 || wait == 36);
  update(wait - 1);
  EXPECT_TRUE(live(0).empty());
  update();
  EXPECT_TRUE(e->flags & kEffectVisible);
  ASSERT_EQ(live(0).size(), 1u);
  const Fx00Burst b{live(0)[0]};
  EXPECT_GE(b.count(), 6);
  EXPECT_LE(b.count(), 9);
  EXPECT_EQ(pool_of(live(0)[0])->count, 2 * b.count());  // two emission frames
  EXPECT_FLOAT_EQ(e->position.y, 150.0f);  // held at joint 5
}

TEST_F(KindTest, StreakStainsTheFloorWhenSpent) {
  EffectInstance* e = make(2, 3);
  update();
  ASSERT_TRUE(alive(e));
  EXPECT_EQ(e->draw_kind, 3);
  const auto* t = emu::to_ptr<TrailBuffer>(e->buffer);
  EXPECT_EQ(t->n, 16);
  const int n = lifetime(e);
  EXPECT_GT(n, 10);
  EXPECT_EQ(live(5, 1).size(), 2u);
}

// The three falling streaks after their set-up: each update grows the scale by the kind's step
// and dims it by its fade step while the alpha is at least its bound, else by 1; the update
// after the alpha reached 0 ends the fading, and the next ends the streak.
TEST_F(KindTest, EachFallingStreakGrowsAndDimsByItsKind) {
  struct Case {
    uint8_t kind;
    uint16_t grow;
    uint8_t step, at;
  };
  for (const Case c : {Case{2, 40, 6, 7}, Case{3, 72, 2, 3}, Case{6, 72, 3, 3}}) {
    SCOPED_TRACE(int(c.kind));
    effect_kill_mask(0xffffffff);
    update();
    EffectInstance* e = make(c.kind, 3);
    update();
    ASSERT_TRUE(alive(e));
    for (int n = 0; n < 400 && alpha_of(e) > 0; ++n) {
      const uint16_t scale = e->scale;
      const int a = alpha_of(e);
      update();
      ASSERT_TRUE(alive(e)) << n;
      EXPECT_EQ(e->scale, uint16_t(scale + c.grow)) << n;
      EXPECT_EQ(alpha_of(e), a >= c.at ? a - c.step : a - 1) << n;
    }
    ASSERT_EQ(alpha_of(e), 0);
    update();
    ASSERT_TRUE(alive(e));
    update();
    EXPECT_FALSE(alive(e));
  }
}

// The pulsing puff brightens by 8 a frame from nothing and holds at 79, then fades by 5 while at 5
// or more and by 1 below, and goes on the update after it reached 0; it grows by 3 every frame.
TEST_F(KindTest, PulsingPuffBrightensToItsPeakThenFadesOut) {
  EffectInstance* e = make(39);
  std::vector<int> alphas;
  update();
  uint16_t scale = e->scale;
  alphas.push_back(alpha_of(e));
  for (int n = 0; n < 100 && alive(e); ++n) {
    update();
    if (!alive(e)) break;
    alphas.push_back(alpha_of(e));
    EXPECT_EQ(e->scale, scale + 3) << n;
    scale = e->scale;
  }
  std::vector<int> expected;
  for (int a = 8; a < 79; a += 8) expected.push_back(a);
  int a = 79;
  expected.push_back(a);
  while (a >= 5) expected.push_back(a -= 5);
  while (a > 0) expected.push_back(--a);
  EXPECT_EQ(alphas, expected);
  EXPECT_FALSE(alive(e));
}

// The long streak is set up once: from then on it grows by 143 and dims by 3 a frame until its
// alpha is below 4, which ends it.
TEST_F(KindTest, LongStreakGrowsAndDimsEachFrameUntilItEnds) {
  EffectInstance* e = make(11);
  update();
  ASSERT_TRUE(alive(e));
  EXPECT_EQ(emu::to_ptr<TrailBuffer>(e->buffer)->n, 24) << "the points its trail is drawn through";
  for (int n = 0; n < 400 && alive(e); ++n) {
    const uint16_t scale = e->scale;
    const uint8_t a = alpha_of(e);
    update();
    if (!alive(e)) {
      EXPECT_LT(a, 4) << "ended at frame " << n;
      break;
    }
    ASSERT_GE(a, 4);
    EXPECT_EQ(e->scale, uint16_t(scale + 143)) << n;
    EXPECT_EQ(alpha_of(e), a - 3) << n;
  }
  EXPECT_FALSE(alive(e));
}

TEST_F(KindTest, KindsWithoutBehaviourStayUntouched) {
  for (uint8_t kind : {40, 41, 43, 60}) {
    EffectInstance* e = make(kind);
    update(2);
    EXPECT_TRUE(alive(e));
    EXPECT_EQ(e->state[0], 0);
  }
}

}  // namespace
}  // namespace hittest
