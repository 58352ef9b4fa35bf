// Family 31's lightning field with its bolts, their ends and the sparks where they land, the
// area display, and the sparks thrown from an actor's joints.
#include <cmath>
#include <cstring>

#include "box_recorder.h"
#include "diag/dbg_output.h"
#include "fx31_fixture.h"
#include "game/effect/trail_buffer.h"
#include "game/effect2/fx31_lightning.h"

namespace fx31test {
namespace {

using drawtest::rd32;
using fx31::LightningArea;

// Each test sets up an area record and an instance that refers to it, then either calls a spawner
// directly or runs updates and inspects the children that appear.
class Fx31Lightning : public Fx31 {
 protected:
  // Copies the struct into the emulated memory and returns the 32-bit address that goes into
  // parameter 0. It is a snapshot: changing the LightningArea afterwards has no effect until it is
  // put there again and the new address stored.
  uint32_t area(const LightningArea& a) {
    std::vector<uint8_t> bytes(sizeof a);
    std::memcpy(bytes.data(), &a, sizeof a);
    return place.put(bytes);
  }
  // A parallelogram of no size: every bolt ends at its origin.
  static LightningArea point_area(const Vec4& at) {
    // The braces zero both edges, so whatever point of the parallelogram is picked, it is the
    // origin. That makes a bolt's length predictable.
    LightningArea a{};
    a.type = 1;
    a.origin = at;
    return a;
  }
  // A field, or with kind 3 an instance that only carries a field's parameters (it has no
  // update of its own) for the spawners.
  EffectInstance* field(const LightningArea& a, float start = 0.0f, uint8_t kind = 4) {
    // The frame counts at offsets 10 (bolts) and 12 (sparks) are left alone, so a test that
    // updates the field sets them itself.
    EffectInstance* f = make(kind, 48);
    fx2::set_param_u32(f, 0, area(a));
    fx2::set_param_float(f, 4, start);
    return f;
  }
  // Relies on new instances being listed after the old ones. The clamp to the list's size gives an
  // empty result, rather than a start past the end, when the list has become shorter than it was
  // before.
  static std::vector<EffectInstance*> newest(uint8_t kind, size_t before) {
    auto all = of(31, kind);
    return std::vector<EffectInstance*>(all.begin() + std::min(before, all.size()), all.end());
  }
};

TEST_F(Fx31Lightning, ABoltsSegmentsFollowItsLengthMaskedToEvenCountsFrom6To18) {
  struct Case {
    float length;
    int segments;
  };
  // The count does not simply rise with the length: 800 gives the highest, 18, while the longer
  // 1067 falls back to 6 because of the mask.
  for (const Case c : {Case{150, 6}, Case{450, 12}, Case{800, 18}, Case{1067, 6}}) {
    EffectInstance* f = field(point_area(Vec4{0, 0, c.length, 1}), 0.0f, 3);
    // No update runs in this loop, so the bolts of the earlier cases are still listed and have to
    // be skipped.
    const size_t before = of(31, 5).size();
    fx31_spawn_bolt(f);
    const auto bolts = newest(5, before);
    ASSERT_EQ(bolts.size(), 1u) << c.length;
    EffectInstance* b = bolts[0];
    EXPECT_EQ(b->parameters[15], c.segments) << c.length;
    // Integer division: 12 segments give 170 and 18 give 113, so the steps need not add up to the
    // full 2048.
    EXPECT_EQ(b->rotation, 2048 / c.segments) << c.length;
    EXPECT_FLOAT_EQ(fx2::param_float(b, 16), 1.0f / float(c.segments));
    EXPECT_NEAR(fx2::param_float(b, 20), c.length, 0.01f);
    // The wait before the fade is drawn at random, so only its range of 1 to 8 frames can be
    // checked.
    EXPECT_GE(fx2::param_s16(b, 10), 1);
    EXPECT_LE(fx2::param_s16(b, 10), 8);
  }
}

TEST_F(Fx31Lightning, AFieldLivesItsBoltPhaseThenItsSparkPhase) {
  struct Case {
    int bolt_frames, spark_frames, life;
  };
  // The life is the sum of the two phases, 4 + 3 = 7 in the second case. A spark phase of 0 adds
  // no frame of its own.
  for (const Case c : {Case{5, 0, 5}, Case{4, 3, 7}, Case{1, 0, 1}}) {
    EffectInstance* f = field(point_area(Vec4{0, 0, 300, 1}));
    set16(f, 10, c.bolt_frames);
    set16(f, 12, c.spark_frames);
    EXPECT_EQ(updates_until_gone(f, 50), c.life) << c.bolt_frames << " " << c.spark_frames;
    // Bolts can outlive their field, since they wait and then fade. Everything is killed and one
    // update run so that no child is carried into the next case.
    effect_kill_mask(~0u);
    update();
  }
}

TEST_F(Fx31Lightning, TheFieldStrikesBoltsOnlyInItsBoltPhaseAndSparksInBoth) {
  LightningArea a = point_area(Vec4{0, 0, 300, 1});
  a.interval_base = 2;
  a.start_angle = 3;
  EffectInstance* f = field(a);
  set16(f, 10, 40);
  set16(f, 12, 60);
  // Each child is counted once: state byte 3 is one these kinds leave alone.
  auto fresh = [](uint8_t kind) {
    // Marks what it counts, so it has to be called once after each update for the result to mean
    // "made in this frame".
    size_t n = 0;
    for (EffectInstance* e : of(31, kind))
      if (e->state[3] == 0) {
        e->state[3] = 1;
        ++n;
      }
    return n;
  };
  size_t bolts = 0, sparks = 0;
  for (int n = 0; n < 100 && alive(f); ++n) {
    update();
    // The first update is also the set-up: the start angle of 3 becomes 3 x 512 = 1536 angle
    // units. The field itself is not made visible.
    if (n == 0) {
      EXPECT_EQ(f->angle_y, 3 * 512);
      EXPECT_EQ(f->flags, 0);
    }
    const size_t made_bolts = fresh(5);
    // The loop counts from 0, so updates 0 to 39 are the 40 frames of the bolt phase and 40 is the
    // first frame that must strike none.
    if (n >= 40) {
      EXPECT_EQ(made_bolts, 0u) << n;
    }
    bolts += made_bolts;
    sparks += fresh(9);
  }
  // 40 + 60 frames are exactly the 100 updates of the loop, so the field has to be gone by now.
  EXPECT_FALSE(alive(f));
  // Intervals of at least the base and growing by 4 (then 8) a strike.
  EXPECT_GE(bolts, 2u);
  EXPECT_LE(bolts, 14u);
  EXPECT_GT(sparks, bolts);
}

TEST_F(Fx31Lightning, ATiltSpanOf960LeavesNoSpanAndStillMakesABolt) {
  LightningArea a{};
  a.type = 0;
  // With this span nothing is left to vary the tilt, the edge case under test. The distances below
  // then depend on the radius base and the start value alone.
  a.tilt_span = 960;
  a.radius_base = 200;
  EffectInstance* f = field(a, 50.0f, 3);
  f->position = Vec4{100, 0, 100, 1};
  // The direction and jitter are random, so several bolts are tried against the same distances.
  for (int n = 0; n < 8; ++n) {
    const size_t before = of(31, 5).size();
    fx31_spawn_bolt(f);
    const auto bolts = newest(5, before);
    ASSERT_EQ(bolts.size(), 1u);
    const EffectInstance* b = bolts[0];
    // The jitter alone places it: at most 0.02 of the span of 0 past the radius base.
    const float dx = b->prev_position.x - 100, dz = b->prev_position.z - 100;
    // Radius base 200 plus the field's start value 50, measured on the ground from the field's own
    // position and not from the world's origin.
    EXPECT_NEAR(std::sqrt(dx * dx + dz * dz), 250.0f, 0.01f);
    EXPECT_NEAR(calc_vec_distance(b->position, f->position), 50.0f, 0.01f);
    EXPECT_EQ(b->acceleration.y, 1.0f);
  }
}

TEST_F(Fx31Lightning, ABoltCarriesItsTrailAndTwoEndsAndFadesAfterItsWait) {
  EffectInstance* f = field(point_area(Vec4{0, 0, 450, 1}), 0.0f, 3);
  fx31_spawn_bolt(f);
  EffectInstance* b = of(31, 5).back();
  // Replaces the random wait of 1 to 8 frames, so that the frame in which the fade begins is
  // known.
  set16(b, 10, 2);
  update();
  ASSERT_TRUE(alive(b));
  EXPECT_EQ(b->draw_kind, 16);
  EXPECT_EQ(b->colour, 0x7f7f7f7fu);
  EXPECT_EQ(b->depth_bias, -10);
  EXPECT_GE(b->scale, 12 * 1024);
  EXPECT_LT(b->scale, 12 * 1024 + 2048);
  const auto* trail = emu::to_ptr<TrailBuffer>(b->buffer);
  // A length of 450 gives 12 segments and therefore 13 points, 0 to 12; both end points are exact,
  // without jitter.
  ASSERT_EQ(trail->n, 12);
  const Vec4* p = trail->points.get();
  // Parameter 14 tells which way the trail runs. Either order is valid, so the expected z values
  // are swapped to match it.
  const bool from_end = b->parameters[14] != 0;
  EXPECT_NEAR(p[0].z, from_end ? 450.0f : 0.0f, 0.01f);
  EXPECT_NEAR(p[12].z, from_end ? 0.0f : 450.0f, 0.01f);
  // The middle points lie on the way, bowed and jittered by a part of the length.
  for (int i = 1; i < 12; ++i) {
    const float t = float(i) / 12.0f, along = from_end ? 450.0f * (1 - t) : 450.0f * t;
    // The tolerance is 90 + 9 = 99 units, so neighbouring points may well lie out of order along
    // z.
    EXPECT_NEAR(p[i].z, along, 450.0f * 0.2f + 9.0f) << i;
  }
  const auto ends = of(31, 6);
  ASSERT_EQ(ends.size(), 2u);
  for (const EffectInstance* end : ends) {
    // A sixteenth of the bolt's scale: 12288 gives 768.
    EXPECT_EQ(end->scale, b->scale >> 4);
    EXPECT_EQ(end->flags, kEffectVisible | kEffectCornerQuad);
    EXPECT_EQ(end->draw_kind, 2);
    EXPECT_EQ(end->depth_bias, -30);
    ASSERT_NE(end->buffer, 0u);
  }
  EXPECT_NEAR(ends[0]->position.z, 0.0f, 0.01f);
  // The first end's square lies across the start direction, its corners 0.0883875 of its size
  // out from its centre.
  const Vec4* corner = emu::to_ptr<Vec4>(ends[0]->buffer);
  for (int k = 0; k < 4; ++k) {
    // The factor is close to the square root of 2 over 16. At scale 768 a corner lies about 67.9
    // out, which makes half a side 48.
    EXPECT_NEAR(calc_vec_distance(corner[k], ends[0]->position), ends[0]->scale * 0.0883875f,
                0.01f);
    const Vec4 d{corner[k].x - ends[0]->position.x, corner[k].y - ends[0]->position.y,
                 corner[k].z - ends[0]->position.z, 0};
    const Vec4& n = ends[0]->velocity;
    // A dot product of 0 puts the corner in the plane through the centre at right angles to the
    // end's velocity, which holds the direction here.
    EXPECT_NEAR(d.x * n.x + d.y * n.y + d.z * n.z, 0.0f, 0.01f) << k;
  }
  EXPECT_NEAR(ends[1]->position.z, 450.0f, 0.01f);
  // The wait of 2 counted in the set-up frame and the next; then 32 off a frame, gone at 31.
  update();
  EXPECT_EQ(fx2::alpha(b), 0x7f);
  update();
  EXPECT_EQ(fx2::alpha(b), 0x5f);
  EXPECT_EQ(trail->tail_alpha, 0x5f);
  // Two frames take 0x5f through 0x3f to 0x1f, which is 31. The next update ends the bolt instead
  // of subtracting 32 again, which would go below zero.
  update(2);
  EXPECT_EQ(fx2::alpha(b), 0x1f);
  update();
  EXPECT_FALSE(alive(b));
  // The ends disappear in the same update as their bolt; none is left behind without a parent.
  EXPECT_TRUE(of(31, 6).empty());
}

TEST_F(Fx31Lightning, TheSparksWhereBoltsLandFollowTheAreaType) {
  struct Case {
    uint8_t type;
    uint8_t small;
    uint8_t variant;
    int16_t bias;
    int size0, size, mask;
  };
  // The small flag halves only the first spark's size, 64 to 32; the second keeps 1152. The area
  // type decides the second spark's variant, bias, size and mask.
  const Case cases[] = {
      {0, 0, 2, -200, 64, 1152, 127}, {0, 1, 2, -200, 32, 1152, 127}, {1, 0, 1, -120, 64, 576, 63}};
  for (const Case& c : cases) {
    LightningArea a{};
    a.type = c.type;
    a.radius_base = 100;
    a.origin = Vec4{0, 0, 500, 1};
    a.edge1 = Vec4{100, 0, 0, 0};
    a.edge2 = Vec4{0, 0, 100, 0};
    EffectInstance* f = field(a, 0.0f, 3);
    f->parameters[14] = c.small;
    const size_t before = of(31, 9).size();
    // Called directly on a kind 3 instance, so exactly one pair is made, with no interval or phase
    // involved.
    fx31_spawn_bolt_sparks(f);
    const auto sparks = newest(9, before);
    ASSERT_EQ(sparks.size(), 2u) << int(c.type);
    const EffectInstance* s0 = sparks[0];
    const EffectInstance* s1 = sparks[1];
    // The order within the pair is fixed: the spark with entry 5 is made first, then the one with
    // entry 2. The checks below depend on it.
    EXPECT_EQ(s0->id & 0xff, 5u);
    EXPECT_EQ(s1->id & 0xff, 2u);
    EXPECT_EQ(s0->parameters[14], 0);
    EXPECT_EQ(s0->depth_bias, -20);
    EXPECT_EQ(fx2::param_s16(s0, 24), c.size0);
    EXPECT_EQ(fx2::param_s16(s0, 26), 511);
    EXPECT_EQ(s1->parameters[14], c.variant);
    EXPECT_EQ(s1->depth_bias, c.bias);
    EXPECT_EQ(fx2::param_s16(s1, 24), c.size);
    EXPECT_EQ(fx2::param_s16(s1, 26), c.mask);
    // Both sparks of a pair carry the same value at offset 10, whatever it was drawn as.
    EXPECT_EQ(fx2::param_s16(s0, 10), fx2::param_s16(s1, 10));
    const float lift = c.small ? 20.0f : 30.0f;
    if (c.type == 0) {
      EXPECT_EQ(s0->position.y, lift);
      // In an area of type 0 only the first spark is lifted; the second stays on the ground.
      EXPECT_EQ(s1->position.y, 0.0f);
    } else {
      // Raised along the end normal, edge 1 x -edge 2: straight up here.
      EXPECT_EQ(s0->position.y, lift);
      EXPECT_EQ(s1->position.y, lift);
      // The landing point lies between the origin's z of 500 and the far side at 500 + 100 along
      // edge 2.
      EXPECT_GE(s0->position.z, 500.0f);
      EXPECT_LE(s0->position.z, 600.0f);
    }
    effect_kill_mask(~0u);
    update();
  }
}

TEST_F(Fx31Lightning, TheAreaDisplayDrawsAColouredQuadAndItsOutlineOrNothing) {
  struct Case {
    uint8_t type;
    float span;
    uint32_t colour;
  };
  for (const Case c : {Case{1, 0, 0x7f00803f}, Case{1, 2, 0x7f400000}, Case{0, 50, 0x7f003f3f}}) {
    LightningArea a{};
    a.type = c.type;
    a.radius_base = 100;
    a.radius_span = c.span;
    a.origin = Vec4{-50, -50, 900, 1};
    a.edge1 = Vec4{100, 0, 0, 0};
    a.edge2 = Vec4{0, 0, 100, 0};
    EffectInstance* e = make(7, 48);
    fx2::set_param_u32(e, 0, area(a));
    fx2::set_param_float(e, 4, 50.0f);
    e->position = Vec4{0, -50, 900, 1};
    update();
    EXPECT_TRUE(e->flags & kEffectVisible);
    const size_t before = drawtest::records().size();
    // The draw is called by hand after the update, so the records past the count taken before it
    // belong to this instance alone.
    fx31_kind_dispatch(e);
    const auto quads = records_of(28, before);
    const auto lines = records_of(27, before);
    ASSERT_EQ(quads.size(), 1u) << int(c.type);
    ASSERT_EQ(lines.size(), 1u);
    // Each corner takes 16 bytes from offset 16 on, with its depth word at +4 and its colour at
    // +8. Corner 0 has the same colour in every case; the other three show the type and span.
    EXPECT_EQ(rd32(quads[0].at, 16 + 8), 0x7f001f7fu);
    int32_t deepest = 0;
    for (int k = 1; k < 4; ++k) EXPECT_EQ(rd32(quads[0].at, 16 + 16 * k + 8), c.colour) << k;
    for (int k = 0; k < 4; ++k)
      deepest = std::max(deepest, int32_t(rd32(quads[0].at, 20 + 16 * k)));
    // The largest of the four depth words, shifted down by 6, sorts the whole quad. The outline
    // has to share that bucket.
    EXPECT_EQ(quads[0].bucket, uint32_t(deepest >> 6));
    EXPECT_EQ(lines[0].bucket, quads[0].bucket);
    EXPECT_EQ(rd32(lines[0].at, 8), 0x7f007f7fu);
    // Corners 0, 1, 3, 2 and back to 0.
    EXPECT_EQ(rd32(lines[0].at, 16), rd32(quads[0].at, 16));
    EXPECT_EQ(rd32(lines[0].at, 16 + 16 * 2), rd32(quads[0].at, 16 + 16 * 3));
    EXPECT_EQ(rd32(lines[0].at, 16 + 16 * 4), rd32(quads[0].at, 16));
    // One corner behind the camera: nothing in that frame.
    fx2::set_param_float(e, 4, 0.0f);
    // Both the instance and the area's origin move back, because type 0 is laid out around the
    // instance and type 1 from the origin. The changed record must then be stored again.
    e->position.z = -2000;
    a.origin.z = -2000;
    fx2::set_param_u32(e, 0, area(a));
    const size_t after = drawtest::records().size();
    fx31_kind_dispatch(e);
    EXPECT_EQ(drawtest::records().size(), after);
    fx2::kill(e);
    update();
  }
}

TEST_F(Fx31Lightning, JointSparksComeFromTheActorsListedJointsFasterAtFirst) {
  // Each joint's x is 10 x (index + 1), so a spark's position tells which joint it came from:
  // index 2 lies at 30.
  GameObject* o = character(2, {{10, 0, 0}, {20, 0, 0}, {30, 0, 0}, {40, 0, 0}});
  EffectInstance* e = make(12, 48);
  e->owner = o;
  set16(e, 10, 60);
  std::vector<int> gaps;
  int last = -1;
  for (int n = 0; n < 60; ++n) {
    const size_t before = of(31, 9).size();
    update();
    for (EffectInstance* s : newest(9, before)) {
      EXPECT_EQ(s->owner.get(), o);
      EXPECT_EQ(s->depth_bias, -40);
      EXPECT_EQ(fx2::param_s16(s, 24), 128);
      // The low byte is the joint's index and the byte above it is 0x80.
      const uint32_t code = fx2::param_u32(s, 28);
      EXPECT_EQ(code & 0xff00, 0x8000u);
      EXPECT_EQ(s->position.x, 10.0f * float((code & 0xff) + 1));
      // The first spark has no predecessor, so it starts the measurement without adding a gap.
      if (last >= 0) gaps.push_back(n - last);
      last = n;
    }
  }
  EXPECT_FALSE(alive(e));
  ASSERT_GE(gaps.size(), 4u);
  // The first waits are at most 7 + the step / 2: the step starts at 1.
  EXPECT_LE(gaps[0], 8);
}

TEST_F(Fx31Lightning, JointSparksWithoutTwoJointsOrAnOwnerEndAtOnceWithOneReport) {
  // The report is made once per run of the program, so what earlier tests reported has to be
  // forgotten first.
  DbgReportOnceForgetAll();
  test::BoxRecorder boxes;
  GameObject* one = character(2, {{10, 0, 0}});
  // An actor with a single joint and no actor at all, in one test, so that the limit of one report
  // spans both.
  for (GameObject* o : {one, static_cast<GameObject*>(nullptr)}) {
    EffectInstance* e = make(12, 48);
    e->owner = o;
    set16(e, 10, 60);
    const size_t before = of(31, 9).size();
    update();
    EXPECT_FALSE(alive(e));
    EXPECT_EQ(of(31, 9).size(), before);
  }
  size_t reports = 0;
  // A match at position 0 is a prefix test; boxes with other texts are not counted.
  for (const test::Box& b : boxes.boxes()) reports += b.text.rfind("Error fx31:", 0) == 0;
  EXPECT_EQ(reports, 1u);
}

TEST_F(Fx31Lightning, AFieldWithoutItsAreaRecordEndsWithAReport) {
  DbgReportOnceForgetAll();
  test::BoxRecorder boxes;
  EffectInstance* f = make(4, 48);
  // An address where no area record was placed.
  fx2::set_param_u32(f, 0, 0xfffffff0u);
  // Five frames of bolts are asked for, so ending in the first update can only come from the
  // missing record.
  set16(f, 10, 5);
  update();
  EXPECT_FALSE(alive(f));
  EXPECT_EQ(boxes.count(), 1u);
}

TEST_F(Fx31Lightning, TheFieldItsChildrenAndJointSparksDrawOnlyOnTheEffectsOwnWord) {
  const uint32_t first = g_System.fast_random[0];
  LightningArea a = point_area(Vec4{0, 0, 300, 1});
  a.interval_base = 1;
  EffectInstance* f = field(a);
  set16(f, 10, 30);
  set16(f, 12, 30);
  GameObject* o = character(2, {{10, 0, 0}, {20, 0, 0}, {30, 0, 0}});
  EffectInstance* j = make(12, 48);
  j->owner = o;
  set16(j, 10, 60);
  // The field and the joint sparks both last 60 frames; the other 20 let their last children run
  // on under the same check.
  update(80);
  EXPECT_FALSE(alive(f));
  EXPECT_EQ(g_System.fast_random[0], first);
}

}  // namespace
}  // namespace fx31test
