// Emitters and their children: phases, bursts, the end after emit_frames, and the children's
// fades, motion, scale and life.
#include "fx03_fixture.h"

namespace fx03test {
namespace {

class Emitter : public Fx03Fixture {
 protected:
  // An emitter that never pauses: a long phase, a burst every frame, long-lived children.
  Desc emitter() {
    Desc d = desc(1);
    d.u16(4, 0x1).u16(36, 100).u16(56, 0x0fff).u16(64, 0x0200);
    return d;
  }
  EffectInstance* child_of(Desc d) {
    EffectInstance* e = fx03_spawn_from_desc(d, 0);
    EXPECT_NE(e, nullptr);
    update(2);
    const auto c = live(48);
    EXPECT_EQ(c.size(), 1u);
    return c.empty() ? nullptr : c[0];
  }
};

TEST_F(Emitter, EmitFramesEndsTheEmitterAfterThatManyEmittingFramesItsChildrenLiveOn) {
  Desc d = emitter();
  d.u16(48, 30).u16(60, 0x0002);  // a burst every third frame
  EffectInstance* e = fx03_spawn_from_desc(d, 0);
  ASSERT_NE(e, nullptr);
  update(1);  // the start: a phase begins
  EXPECT_TRUE(live(48).empty());
  update(30);
  EXPECT_TRUE(alive(e));
  EXPECT_EQ(live(48).size(), 10u);
  update();
  EXPECT_FALSE(alive(e));
  EXPECT_EQ(live(48).size(), 10u);
}

// The emitter itself shows the record its description names, held for that record's duration;
// a number past the list's end takes its last record, an unknown list the first list.
TEST_F(Emitter, TheEmitterShowsTheRecordItsDescriptionNames) {
  struct Case {
    uint8_t list, entry;
    uint32_t shown_list;
    int32_t shown_entry;
  };
  const Case cases[] = {
      {2, 1, 2, 1}, {1, 2, 1, 2}, {1, 3, 1, 2}, {0, 200, 0, 2}, {3, 1, 3, 0}, {9, 1, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.list) << " " << int(c.entry));
    effect_kill_mask(0xffffffff);
    update();
    Desc d = emitter();
    d.u8(3, c.list).u8(12, c.entry);
    EffectInstance* e = fx03_spawn_from_desc(d, 0);
    ASSERT_NE(e, nullptr);
    ASSERT_NE(e->frame.get(), nullptr);
    EXPECT_EQ(frame_in_list(e, c.shown_list), c.shown_entry);
    EXPECT_EQ(e->frames_left, 200);
  }
}

TEST_F(Emitter, BurstAndIntervalZeroGiveOneChildEveryFrame) {
  EffectInstance* e = fx03_spawn_from_desc(emitter(), 0);
  ASSERT_NE(e, nullptr);
  update(1);
  for (size_t f = 1; f <= 5; ++f) {
    update();
    EXPECT_EQ(live(48).size(), f);
  }
}

TEST_F(Emitter, ABurstMakesItsDrawnCount) {
  Desc d = emitter();
  d.u16(46, 0x0004);
  ASSERT_NE(fx03_spawn_from_desc(d, 0), nullptr);
  update(2);
  EXPECT_EQ(live(48).size(), 4u);
  update();
  EXPECT_EQ(live(48).size(), 8u);
}

TEST_F(Emitter, ADelayWaitsBeforeThePhase) {
  Desc d = emitter();
  d.u16(58, 0x0005);
  ASSERT_NE(fx03_spawn_from_desc(d, 0), nullptr);
  update(5);
  EXPECT_TRUE(live(48).empty());
  update();
  EXPECT_EQ(live(48).size(), 0u);  // the phase begins
  update();
  EXPECT_EQ(live(48).size(), 1u);
}

TEST_F(Emitter, ChildrenTakeTheEmittersLookAndTheDescriptionsRanges) {
  Desc d = emitter();
  d.u8(6, 4).u8(7, 5).u16(42, 0xfffe).u8(44, 3).u8(14, 1).u8(53, 1).u16(4, 0x3).pos(10, 20, 30);
  EffectInstance* c = child_of(d);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->id, uint32_t(kBank) | 3u << 16 | 48u << 24);
  EXPECT_EQ(c->blend, 4);
  EXPECT_EQ(c->palette, 5);
  EXPECT_EQ(c->depth_bias, -2);
  EXPECT_EQ(c->draw_kind, 3);
  const uint16_t want = kEffectVisible | kEffectFrameStep | kEffectBaseMotion | kEffectDistanceCull;
  EXPECT_EQ(c->flags & want, want);
  EXPECT_EQ(c->position.x, 10.0f);
}

TEST_F(Emitter, AChildWithoutSpeedPushOrFallStaysWhereItWasBorn) {
  Desc d = emitter();
  d.pos(10, 20, 30).f32(72, 50).f32(76, 50).f32(80, 50);
  EffectInstance* c = child_of(d);
  ASSERT_NE(c, nullptr);
  EXPECT_FALSE(c->flags & (kEffectMove | kEffectFirstMove));
  const Vec4 born = c->position;
  update(20);
  EXPECT_EQ(c->position.x, born.x);
  EXPECT_EQ(c->position.y, born.y);
  EXPECT_EQ(c->position.z, born.z);
}

TEST_F(Emitter, AChildMovesAlongItsDirectionAndFalls) {
  Desc d = emitter();
  d.f32(88, 2).f32(104, 0.5f);  // angles 0: along +z
  EffectInstance* c = child_of(d);
  ASSERT_NE(c, nullptr);
  EXPECT_FLOAT_EQ(c->velocity.z, 2.0f);
  EXPECT_FLOAT_EQ(c->acceleration.y, -0.5f);
  update(3);
  EXPECT_GT(c->position.z, 1.0f);
  EXPECT_LT(c->position.y, 0.0f);
}

TEST_F(Emitter, ANegativeScaleSpeedKillsTheChildWhenItsScaleReachesZero) {
  Desc d = emitter();
  d.u16(36, 50).u16(68, 0x080a);  // -10 a frame
  EffectInstance* c = child_of(d);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->scale, 40);  // stepped in the pass that made it
  update(3);
  EXPECT_TRUE(alive(c));
  EXPECT_EQ(c->scale, 10);
  update();
  EXPECT_FALSE(alive(c));
}

TEST_F(Emitter, FadeOutZeroHoldsFullAlphaUntilLifeRunsOut) {
  Desc d = emitter();
  d.u16(64, 5);  // hold 5, no fades: life 133
  EffectInstance* c = child_of(d);
  ASSERT_NE(c, nullptr);
  update(131);
  EXPECT_TRUE(alive(c));
  EXPECT_EQ(alpha_of(c), 0x80);
  update();
  EXPECT_FALSE(alive(c));
}

TEST_F(Emitter, ChildrenFadeInHoldAndFadeOut) {
  struct Case {
    uint16_t fade_in, hold, fade_out;
    int lifetime;  // passes until the child is gone, the one that made it included
  };
  const Case cases[] = {
      {16, 4, 16, 16 + 5 + 17},  // 0x80 / 16: the fixed-step ramp and stepped fade-out
      {48, 0, 0, 48 + 1 + 128 - 48 - 1 + 48},  // counted ramp, then only life ends it
      {0, 2, 48, 2 + 1 + 48},                  // counted fade-out: 0x80 / 48 leaves a remainder
      {0, 0, 200, 1 + 199},  // more fade-out frames than alpha: counted to a quotient of 0
  };
  for (const Case& c : cases) {
    effect_kill_mask(0xffffffff);
    update();
    Desc d = emitter();
    d.u16(48, 1).u16(62, c.fade_in).u16(64, c.hold).u16(66, c.fade_out);
    ASSERT_NE(fx03_spawn_from_desc(d, 0), nullptr);
    update(1);
    int passes = 0, peak = 0;
    for (; passes < 1000 && (passes == 0 || !live(48).empty()); ++passes) {
      update();
      if (!live(48).empty()) peak = std::max<int>(peak, alpha_of(live(48)[0]));
    }
    EXPECT_EQ(peak, 0x80) << c.fade_in << " " << c.hold << " " << c.fade_out;
    EXPECT_NEAR(passes, c.lifetime, 2) << c.fade_in << " " << c.hold << " " << c.fade_out;
  }
}

}  // namespace
}  // namespace fx03test
