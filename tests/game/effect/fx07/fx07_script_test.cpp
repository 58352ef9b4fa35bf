// The spawners of scripts and weapon mains: rings, timed trails, followers and the part-bound
// particle emitters.
#include "fx07_scene.h"
#include "game/effect/effect_draw.h"
#include "game/effect/particle_pool.h"

namespace {

using fx07_test::Fx07Test;
using fx07_test::g_scene;

// From an object at y 200, type 4 makes three rings at that height, types 0, 2 and 3 make two
// rings 140 lower, and type 5 makes none.
TEST_F(Fx07Test, RingsGoAtOrBelowTheObjectByType) {
  carrier->position = Vec4{10, 200, 30, 1};
  struct Case {
    uint8_t type;
    int32_t rings;
    float y;
  };
  for (const Case& c :
       {Case{4, 3, 200}, Case{3, 2, 60}, Case{2, 2, 60}, Case{0, 2, 60}, Case{5, 0, 0}}) {
    EXPECT_EQ(fx07_spawn_k21(carrier, c.type), c.rings) << int(c.type);
    std::vector<EffectInstance*> made = of_kind(21);
    ASSERT_EQ(made.size(), size_t(c.rings));
    for (EffectInstance* e : made) {
      EXPECT_FLOAT_EQ(e->position.y, c.y);
      EXPECT_FLOAT_EQ(e->position.x, 10);
    }
    // The rings must be gone before the next case, since of_kind() counts every ring on the active
    // list.
    effect_kill_mask(0xffffffff);
  }
}

TEST_F(Fx07Test, ARingGrowsMoreSlowlyForLaterMembersAndFades) {
  ASSERT_EQ(fx07_spawn_k21(carrier, 4), 3);
  update();
  std::vector<EffectInstance*> made = of_kind(21);
  ASSERT_EQ(made.size(), 3u);
  const auto* first = emu::to_ptr<RingBuffer>(made[0]->buffer);
  const auto* second = emu::to_ptr<RingBuffer>(made[1]->buffer);
  EXPECT_FLOAT_EQ(first->inner_radius, 3.0f);
  EXPECT_FLOAT_EQ(first->width, 9.0f);
  // Each member has its own scale: the first ring starts at 3, the second at 0.65 of that, 1.95.
  EXPECT_FLOAT_EQ(second->inner_radius, 3 * 0.65f);
  EXPECT_EQ(made[0]->colour, 0x7090c060u);
  update();
  // The second step adds 0.98 of the first one's growth: 3 + 2.94 = 5.94.
  EXPECT_FLOAT_EQ(first->inner_radius, 3 * (1 + 0.98f));
  EXPECT_EQ(made[0]->colour >> 24, 0x70u - 8);
  // Alpha 0x70 is 112 and loses 8 a step from the second update on, so it is used up by the
  // fifteenth; these bring the total to sixteen.
  for (int i = 0; i < 14; ++i) update();
  EXPECT_TRUE(of_kind(21).empty());
}

TEST_F(Fx07Test, AScriptTrailFadesInHoldsAndFadesOut) {
  // Row 4: alpha 0x70, a quarter of it a frame in and out; 8 frames of the hold are the fades'.
  ASSERT_EQ(fx07_spawn_row_script(part, 4, 1, 0, 12), 1);
  // at() throws on an empty list, so a missing trail fails the test instead of reading a bad
  // pointer.
  EffectInstance* e = of_kind(10).at(0);
  EXPECT_EQ(e->category, 2u);
  // Pair 1 begins at point 2, as each pair takes two entries of trail_points.
  EXPECT_EQ(fx07::params(e).point, 2);
  int frames = 0;
  int full = 0;
  // The bound of 50 ends the loop even if the trail never does.
  while (!of_kind(10).empty() && frames < 50) {
    update();
    ++frames;
    // The list is asked first, because e may only be read while the trail is still active.
    if (!of_kind(10).empty() && (e->colour >> 24) == 0x70) ++full;
  }
  // 4 frames in, 4 held at full (the last fade-in frame, then hold 12 - 8), 4 out.
  EXPECT_EQ(full, 5);
  // Alpha runs 28, 56, 84, 112 over frames 1 to 4, stays at 112 to frame 8, then drops by 28 a
  // frame and is gone at frame 12.
  EXPECT_EQ(frames, 12);
  part->trail_points = nullptr;
  EXPECT_EQ(fx07_spawn_row_script(part, 4, 0, 0, 12), 0);
  EXPECT_EQ(fx07_spawn_row_script(part, 46, 0, 0, 12), 0);
}

// In row 0 the colour depends on class and kind: class 6 has its own colours for kinds 64 and 65,
// while class 2 with kind 64 gets the same grey as class 6 with kind 66. Row 1 gives its own
// colour even to class 6, kind 64.
TEST_F(Fx07Test, ARowTrailTakesItsColourFromTheObject) {
  const Vec4 a{0, 0, 0, 1}, b{0, 0, 10, 1};
  struct Case {
    uint8_t object_class, kind, row;
    uint32_t colour;
  };
  const Case cases[] = {
      {6, 64, 0, 0x38404028}, {6, 65, 0, 0x38102040}, {6, 66, 0, 0x38383838},
      {2, 64, 0, 0x38383838}, {6, 64, 1, 0x607f7f7f},
  };
  for (const Case& c : cases) {
    carrier->class_id = c.object_class;
    carrier->kind = c.kind;
    EffectInstance* e = fx07_spawn_row(carrier, c.row, 3, 20, a, b);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->colour, c.colour) << int(c.object_class) << "/" << int(c.kind);
    effect_kill_mask(0xffffffff);
  }
  // A part of kind 2 gets the colour that class 6, kind 64 got above.
  part->kind = 2;
  EffectInstance* e = fx07_spawn_row(part, 0, 3, 20, a, b);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->colour, 0x38404028u);
  // Its ends: A and the tip-scaled B through the part's joint 3.
  update();
  // Joint 3 is unrotated at y 30, so A at the origin ends up at y 30 and B keeps its z of 10.
  EXPECT_FLOAT_EQ(e->position.y, 30);
  EXPECT_FLOAT_EQ(e->prev_position.z, 10);
  EXPECT_EQ(fx07_spawn_row(part, 46, 3, 20, a, b), nullptr);
}

TEST_F(Fx07Test, AFollowingTrailTracksItsJointOrItsObject) {
  const Vec4 point{1, 2, 3, 0};
  carrier->position = Vec4{100, 0, 0, 1};
  // Flag 0x04 ties the trail to joint 5, while flag 0x01 with 0x80 in place of a joint ties it to
  // the object's own position.
  ASSERT_EQ(fx07_spawn_by_flags(carrier, 0x04, 5, 64, 0x40102030, &point), 1);
  ASSERT_EQ(fx07_spawn_by_flags(carrier, 0x01, 0x80, 64, 0x40102030, &point), 1);
  std::vector<EffectInstance*> made = of_kind(7);
  ASSERT_EQ(made.size(), 2u);
  EXPECT_EQ(fx07::params(made[0]).len, 6);
  EXPECT_EQ(fx07::params(made[1]).alpha_shift, 0);
  update();
  EXPECT_FLOAT_EQ(made[0]->position.y, 52);  // joint 5 at y 50
  // The object's x of 100 plus the point's x of 1.
  EXPECT_FLOAT_EQ(made[1]->position.x, 101);
  EXPECT_TRUE(made[0]->flags & kEffectVisible);
  // Without its object it fades out and ends.
  carrier->flags |= 0x10;
  for (int i = 0; i < 8; ++i) update();
  EXPECT_TRUE(of_kind(7).empty());
}

TEST_F(Fx07Test, EmittersMakeFewerParticlesOnRequestAndEndAfterTheirPart) {
  EXPECT_EQ(fx07_spawn_part_effect(part, 7), nullptr);
  // One call makes two emitters: it returns the kind 17 one, and the kind 13 one has to be found
  // on the list.
  EffectInstance* k17 = fx07_spawn_part_effect(part, 1);
  ASSERT_NE(k17, nullptr);
  EXPECT_EQ(uint8_t(k17->id >> 24), 17);
  EffectInstance* smoke = of_kind(13).at(0);
  // Particles are linked by 16-bit index within their pool, so the walk ends at kParticleNone and
  // not at a null pointer.
  auto live = [](EffectInstance* e) {
    auto* pool = emu::to_ptr<ParticlePool>(e->buffer);
    int n = 0;
    for (uint16_t i = pool->active_head; i != kParticleNone; i = particle_entry(pool, i)->next) ++n;
    return n;
  };
  update();
  EXPECT_EQ(live(smoke), 5);
  EXPECT_EQ(live(k17), 32);
  part->frame_flags = 0x01;
  update();
  // With the request bit set the step raises the count by 3, where the first step made 5.
  EXPECT_EQ(live(smoke), 8);
  part->flags |= 0x08;
  for (int i = 0; i < 60; ++i) update();
  EXPECT_TRUE(of_kind(13).empty());
  EXPECT_TRUE(of_kind(17).empty());
}

}  // namespace

namespace {

// The low byte of an emitter's id names its bank, and each particle's frame address must lie
// within that bank's record. Sizes are in words of four bytes, so the range ends just before start
// + 4 x words.
TEST_F(Fx07Test, EachEmittersParticlesPlayFramesOfItsOwnData) {
  ASSERT_NE(fx07_spawn_part_effect(part, 1), nullptr);  // banks 2 and 2
  ASSERT_NE(fx07_spawn_part_effect(part, 2), nullptr);  // banks 5 and 2
  update();
  update();
  int checked = 0;
  for (uint8_t kind : {13, 14, 17}) {
    for (EffectInstance* e : of_kind(kind)) {
      const EffectDataRecord* data = effect_data_find(uint16_t(e->id & 0xff));
      ASSERT_NE(data, nullptr);
      const uint32_t start = data->data.addr, end = start + 4 * data->words;
      auto* pool = emu::to_ptr<ParticlePool>(e->buffer);
      for (uint16_t i = pool->active_head; i != kParticleNone; i = particle_entry(pool, i)->next) {
        const uint32_t frame =
            reinterpret_cast<SpriteParticle*>(particle_entry(pool, i))->frame.addr;
        EXPECT_TRUE(frame >= start && frame < end) << int(kind);
        ++checked;
      }
    }
  }
  // Keeps the test from passing with few or no particles looked at; the first effect alone has 5 +
  // 32 = 37 after one step.
  EXPECT_GT(checked, 40);
}

}  // namespace
