/*
 * Runs the motion controllers against small hand-built banks in emulated console memory and checks
 * the poses, root movement, events and return values they give. Fixture specs are packed into a
 * bank, a controller is created and bound to a model, a motion is started from the bank by a
 * packed code, and each frame then goes through begin, keep, step and blend. Kinds 2, 3 and 5 read
 * quaternion, delta-coded and matrix data, and kind 4 is the secondary controller made through an
 * option. Damaged or truncated banks must end in a refused start or an untouched pose, with a
 * single report.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "box_recorder.h"
#include "class/c_motion_data.h"
#include "diag/dbg_output.h"
#include "expect_near.h"
#include "motion_fixture.h"

namespace {

using fixture::Bytes;
using fixture::MotionChannelSpec;
using fixture::MotionRecordSpec;
using motion_test::MotionFixture;

// The square root of one half, which is both the sine and the cosine of 45 degrees. A quaternion
// turns by twice its half angle, so {0, kS, 0, kS} is a quarter turn about y.
constexpr float kS = 0.70710678f;

// Quaternions of F frames, or F vectors.
Bytes quats(const std::vector<std::array<float, 4>>& q) {
  // Frames are laid end to end without padding: a quaternion takes four floats and a vector from
  // vecs() three, so walk()'s data is 48 and 36 bytes.
  std::vector<float> v;
  for (const auto& x : q) v.insert(v.end(), x.begin(), x.end());
  return fixture::motion_floats(v);
}
Bytes vecs(const std::vector<std::array<float, 3>>& p) {
  std::vector<float> v;
  for (const auto& x : p) v.insert(v.end(), x.begin(), x.end());
  return fixture::motion_floats(v);
}

// Helpers shared by the tests below. Each builds on the fixture's memory, so a bank must be placed
// before the start that names its address.
class MotionControllerTest : public MotionFixture {
 protected:
  uint32_t bank(const std::vector<MotionRecordSpec>& records) {
    std::vector<Bytes> r;
    // A spec with neither channels nor frame data becomes a zero-length record. It keeps its
    // number in the bank, which lets a test ask for a motion that is listed but empty.
    for (const MotionRecordSpec& s : records)
      r.push_back(s.channels.empty() && s.frame_data.empty() ? Bytes{} : fixture::motion_record(s));
    return place_bank(fixture::motion_bank(r));
  }
  // Kind 2, one joint: a rotation channel turning about y by frame, a root channel (1, 0, 0),
  // (0, 0, 2), (3, 0, 0).
  MotionRecordSpec walk() {
    MotionRecordSpec s;
    s.frames = 3;
    // Channel flags as the tests use them: 0x1 moves the root, 0x2 rotates the joint given second,
    // 0x4 translates it. The rotations are none, a quarter and a half turn, so each frame gives a
    // different pose.
    s.channels.push_back({0x2, 1, quats({{0, 0, 0, 1}, {0, kS, 0, kS}, {0, 1, 0, 0}})});
    s.channels.push_back({0x1, 0, vecs({{1, 0, 0}, {0, 0, 2}, {3, 0, 0}})});
    // One event word per frame, so the event field tells which frame the controller is on.
    s.events = {0x10, 0x20, 0x30};
    return s;
  }
  MotionController* started(uint32_t kind, Model* m, uint32_t b, uint32_t code, uint32_t flags) {
    MotionController* c = make(kind, m);
    // EXPECT rather than ASSERT, since an ASSERT cannot be used in a function that returns a
    // value. A refused start is recorded as a failure and the test goes on with the controller.
    EXPECT_EQ(motion_ops(c).start(c, b, code, flags), 1u);
    return c;
  }
  // One game frame in the order the controller needs. begin_frame clears the advance bit, keep
  // sets it again, and step does nothing without it. blend_step comes last because it mixes the
  // pose that step has just written with the saved one. The result is step's, not keep's.
  static uint32_t frame_step(MotionController* c, Vec4* root) {
    motion_ops(c).begin_frame(c);
    motion_ops(c).keep(c, 0);
    const uint32_t state = motion_ops(c).step(c, root);
    motion_ops(c).blend_step(c);
    return state;
  }
};

// The expected sizes count alignment padding from the odd start address. For kind 5 with ground
// contact, 2 + 208 bytes end at offset 212 from the boundary, the next multiple of 64 is 256, and
// 256 - 2 gives 254 before the 656-byte ground record.
TEST_F(MotionControllerTest, CreationPlacesEachRecordWithinItsSize) {
  struct Case {
    uint32_t kind, options, cls;
    uint32_t bytes;  // used from a buffer 2 bytes past a 64-byte boundary (ground contact
                     // 64-aligned: 766 = 768 - 2)
  } cases[] = {
      {2, 0, kMotionClassQuat, 2 + 224},
      {3, 0, kMotionClassDelta, 2 + 480},
      {5, 0, kMotionClassMtx, 2 + 208},
      {2, kMotionOptionSecondary, kMotionClassQuat, 2 + 224 + 496},
      {5, kMotionOptionGroundContact, kMotionClassMtx, 254 + 656},
      {3, kMotionOptionPosture, kMotionClassDelta, 2 + 480 + 40},
      {2, 7, kMotionClassQuat, 766 + 656 + 40},
      {1, 4, kMotionClassLayers, 14 + 512 + 2 * 784 + 2 * 3 * 256 + 3 * 144 + 40},
  };
  const uint32_t buffer = motion_test::kControllerAt + 2;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.kind * 10 + k.options);
    // Filling the memory with 0xAB first means that a field expected to be zero or null passes
    // only if creation wrote it.
    std::memset(emu::to_ptr<uint8_t>(motion_test::kControllerAt), 0xAB, 0x4000);
    const uint32_t used = motion_controller_create(buffer, links(), k.kind, 2, 3, k.options);
    EXPECT_EQ(used, k.bytes);
    // Callers reserve memory by motion_controller_size, so creation must not use more than it
    // promises, whatever the alignment of the buffer.
    EXPECT_LE(used, motion_controller_size(k.kind, 2, 3, k.options));
    MotionController* c = links()->motion.get();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(links()->motion_current, links()->motion);
    EXPECT_EQ(c->class_index, k.cls);
    EXPECT_EQ(c->kind, k.kind);
    EXPECT_EQ(c->flags, kMotionSkipBlend);
    EXPECT_EQ(c->plane_valid, -1);
    EXPECT_EQ(c->scale, 1.0f);
    EXPECT_EQ(c->state, 0u);
    EXPECT_EQ(c->model.addr, 0u);
    EXPECT_EQ(emu::to_addr(c) % (k.kind == 1 ? 16 : 4), 0u);
    if (k.options & kMotionOptionSecondary) {
      auto* s = static_cast<MotionControllerSub*>(links()->motion_secondary.get());
      ASSERT_NE(s, nullptr);
      EXPECT_EQ(s->kind, 4);
      EXPECT_EQ(s->class_index, kMotionClassSub);
      EXPECT_EQ(s->rotation_scale, 1.0f);
      EXPECT_EQ(s->first_frame, 0);
      EXPECT_EQ(s->cursor[63], 0u);
    } else {
      EXPECT_EQ(links()->motion_secondary.addr, 0u);
    }
    // This also holds for a null pointer, as 0 % 64 is 0. The next check tells whether the record
    // exists.
    EXPECT_EQ(c->ground.addr % 64, 0u);
    EXPECT_EQ(bool(c->ground), bool(k.options & kMotionOptionGroundContact));
    EXPECT_EQ(bool(c->posture), bool(k.options & kMotionOptionPosture));
  }
  // Kind 0 makes nothing and clears the object's pointers.
  EXPECT_EQ(motion_controller_create(buffer, links(), 0, 0, 0, 0), 0u);
  // The last case of the loop left a controller here, so a zero shows that the pointer was cleared
  // and not just left alone.
  EXPECT_EQ(links()->motion.addr, 0u);
  EXPECT_EQ(links()->motion_current.addr, 0u);
}

// The size is an upper bound that adds room for alignment to each part: kind 2 uses 224 bytes and
// reserves 228, ground contact 656 and 720, posture 40 and 44. Kind 4 gives 0 because it is
// reserved through the secondary option, not as a main kind.
TEST_F(MotionControllerTest, SizesOfEveryKindAndOption) {
  EXPECT_EQ(motion_controller_size(1, 2, 3, 0), (3 * 256 + 784) * 2 + 3 * 144 + 612);
  EXPECT_EQ(motion_controller_size(2, 0, 0, 0), 228u);
  EXPECT_EQ(motion_controller_size(3, 0, 0, 0), 484u);
  EXPECT_EQ(motion_controller_size(4, 0, 0, 0), 0u);
  EXPECT_EQ(motion_controller_size(5, 0, 0, 7), 212u + 500 + 720 + 44);
}

TEST_F(MotionControllerTest, BindSetsTheEventMaskAndResetsThePosture) {
  Model* m = chain_model(2);
  MotionController* c = make(2, m, kMotionOptionPosture);
  // A value that binding must overwrite, so the zero below comes from the reset.
  c->posture->lift = 9;
  motion_bind_model(c, m, 0x5);
  // The mask is the argument 0x5 with 0x300 added.
  EXPECT_EQ(c->event_mask, 0x305u);
  EXPECT_EQ(c->posture->lift, 0.0f);
  EXPECT_EQ(c->posture->side, 1.0f);
}

TEST_F(MotionControllerTest, FirstStartBlendsNothingAndBlendOfOneRunsNoStep) {
  Model* m = chain_model(2);
  const uint32_t b = bank({walk(), walk()});
  MotionController* c = make(2, m);
  ModelJoint* j = model_joint(m, 1);
  // The first start after creation: flag 0x1 suppresses its blend and is cleared.
  ASSERT_EQ(motion_ops(c).start(c, b, motion_code(0, 5), 0), 1u);
  // Five blend frames were asked for in the code, whose arguments are the motion, the blend length
  // and the start frame.
  EXPECT_EQ(c->blend_total, 0.0f);
  EXPECT_EQ(c->blend_remaining, 0.0f);
  EXPECT_EQ(c->flags & kMotionSkipBlend, 0u);
  Vec4 root;
  frame_step(c, &root);  // frame 0: identity rotation
  // Blend frames 1: remaining 0, so the pose is the motion's own.
  ASSERT_EQ(motion_ops(c).start(c, b, motion_code(1, 1, 2), 0), 1u);
  EXPECT_EQ(c->blend_total, 1.0f);
  // Remaining starts at total - 1, as the first step already counts as a blend frame: 1 - 1 = 0.
  EXPECT_EQ(c->blend_remaining, 0.0f);
  frame_step(c, &root);  // frame 2: half turn about y
  // Row 3 keeps the joint's own offset, because walk() has no translation channel for joint 1.
  test::expect_rows_near(j->local, Mat4{{{-1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, -1, 0}, {0, 1, 0, 1}}},
                         4);
  EXPECT_EQ(c->prev_motion, 0);
  EXPECT_EQ(c->motion, 1);
}

TEST_F(MotionControllerTest, BlendFadesFromTheSavedPose) {
  Model* m = chain_model(2);
  MotionRecordSpec turn;
  turn.frames = 1;
  turn.channels.push_back({0x2, 1, quats({{0, kS, 0, kS}})});  // a quarter turn about y
  const uint32_t b = bank({turn});
  MotionController* c = make(2, m);
  // Clears the skip flag left by creation; otherwise this first start would drop its blend.
  c->flags = 0;
  ASSERT_EQ(motion_ops(c).start(c, b, motion_code(0, 4), 0), 1u);
  EXPECT_EQ(c->blend_total, 4.0f);
  EXPECT_EQ(c->blend_remaining, 3.0f);
  // The saved pose is the bind pose; each step weights it by remaining / total against the
  // motion's (rows lerped, then normalised), and the fourth frame is the motion's own.
  Vec4 root;
  const float want[] = {0.75f, 0.5f, 0.25f, 0.0f};
  for (float t : want) {
    frame_step(c, &root);
    SCOPED_TRACE(t);
    // The saved row 0 is (1, 0, 0) and the quarter turn's is (0, 0, -1), so the mix is (t, 0, -(1
    // - t)) before it is normalised. For t = 0.75 the length is about 0.791, which gives x = 0.949
    // and z = -0.316.
    const float len = std::sqrt(t * t + (1 - t) * (1 - t));
    EXPECT_NEAR(model_joint(m, 1)->local.row[0].x, t / len, 1e-5f);
    EXPECT_NEAR(model_joint(m, 1)->local.row[0].z, -(1 - t) / len, 1e-5f);
  }
  EXPECT_EQ(c->blend_remaining, 0.0f);
}

// With one frame the first frame is also the last, so every step is at the end and wraps onto
// frame 0 again.
TEST_F(MotionControllerTest, OneFrameMotionReportsOneAtEveryStepOnFrameZero) {
  Model* m = chain_model(2);
  MotionRecordSpec still;
  still.frames = 1;
  still.channels.push_back({0x4, 1, vecs({{4, 5, 6}})});
  still.events = {0x77};
  MotionController* c = started(2, m, bank({still}), motion_code(0), 0);
  Vec4 root;
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(frame_step(c, &root), 1u);
    EXPECT_EQ(c->frame, 0);
    EXPECT_EQ(c->event, 0x77u);
  }
  test::expect_vec_near(model_joint(m, 1)->local.row[3], {4, 5, 6, 1});
}

// Without hold, keep returns the whole state, here 6. Under hold it masks the state with 3, and 6
// & 3 is 2. The advance bit that keep sets lasts until the next begin_frame.
TEST_F(MotionControllerTest, KeepUnderHoldReturnsTheLowTwoBits) {
  Model* m = chain_model(1);
  MotionController* c = make(2, m);
  c->state = 6;
  EXPECT_EQ(motion_keep(c, 0), 6u);
  EXPECT_TRUE(c->status & kMotionStatusAdvance);
  c->status |= kMotionStatusHold;
  EXPECT_EQ(motion_keep(c, 0), 2u);
  motion_begin_frame(c);
  EXPECT_FALSE(c->status & kMotionStatusAdvance);
}

TEST_F(MotionControllerTest, MotionAdvancesOnlyInFramesItWasKept) {
  Model* m = chain_model(2);
  MotionController* c = started(2, m, bank({walk()}), motion_code(0), 0x40);
  Vec4 root{};
  // No keep follows, so the advance bit stays clear and the step must leave frame and root alone.
  motion_begin_frame(c);
  EXPECT_EQ(motion_quat_step(c, &root), 0u);
  EXPECT_EQ(c->frame, 0);
  test::expect_vec_near(root, {});
}

TEST_F(MotionControllerTest, RootMotionTurnedByTheRootMatrixAndLooping) {
  Model* m = chain_model(2);
  // The model faces +x: local z goes to world x, local x to world -z.
  m->root = Mat4{{{0, 0, -1, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}, {10, 0, 0, 1}}};
  MotionController* c = started(2, m, bank({walk()}), motion_code(0), kMotionStatusRootMotion);
  EXPECT_EQ(c->status, 0x48u);
  EXPECT_EQ(c->event, 0x10u);
  // Each step adds the translation of the frame it leaves, then moves on and loads the new frame's
  // event. Frame 0's (1, 0, 0) becomes world (0, 0, -1), so z goes from 100 to 99; frame 1's (0,
  // 0, 2) becomes (2, 0, 0), so x goes to 102; frame 2's (3, 0, 0) takes z to 96. The matrix's own
  // translation of 10 is not added. Step returns 1 both on reaching the last frame and on
  // wrapping.
  Vec4 root{100, 0, 100, 1};
  struct Step {
    uint32_t state;
    int32_t frame;
    Vec4 root;
    uint32_t event, prev_event;
  } steps[] = {
      {0, 1, {100, 0, 99, 1}, 0x20, 0x10},
      {1, 2, {102, 0, 99, 1}, 0x30, 0x20},
      {1, 0, {102, 0, 96, 1}, 0x10, 0x30},  // wrapped
      {0, 1, {102, 0, 95, 1}, 0x20, 0x10},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.frame);
    EXPECT_EQ(frame_step(c, &root), s.state);
    EXPECT_EQ(c->frame, s.frame);
    test::expect_vec_near(root, s.root);
    EXPECT_EQ(c->event, s.event);
    EXPECT_EQ(c->prev_event, s.prev_event);
  }
  const float* last = static_cast<MotionControllerQuat*>(c)->last_root;
  EXPECT_EQ(last[0], 1.0f);  // frame 0's stored translation, as stored
}

TEST_F(MotionControllerTest, StartFrameIsBoundedByTheLastFrame) {
  Model* m = chain_model(2);
  // Start frame 9 in a three-frame motion is cut to 2, and the event is taken from the frame after
  // the cut.
  MotionController* c = started(2, m, bank({walk()}), motion_code(0, 0, 9), 0);
  EXPECT_EQ(c->frame, 2);
  EXPECT_EQ(c->last_frame, 2);
  EXPECT_EQ(c->event, 0x30u);
}

TEST_F(MotionControllerTest, UnknownOrEmptyMotionLeavesNoCurrentMotion) {
  Model* m = chain_model(2);
  const uint32_t b = bank({walk(), MotionRecordSpec{}});
  MotionController* c = make(2, m);
  // Motion 1 is listed but empty, 2 is just past the two-entry table and 200 is far past it.
  for (uint32_t n : {1u, 2u, 200u}) {
    // A good motion is started first each time, so the refused start has to drop it: a leftover
    // motion would move the root in the step below.
    ASSERT_EQ(motion_ops(c).start(c, b, motion_code(0), 0x40), 1u);
    EXPECT_EQ(motion_ops(c).start(c, b, motion_code(n), 0x40), 0u) << n;
    Vec4 root{};
    EXPECT_EQ(frame_step(c, &root), 0u);
    test::expect_vec_near(root, {});
  }
}

TEST_F(MotionControllerTest, DamagedBankGivesOneReportAndNoRead) {
  test::BoxRecorder boxes;
  Model* m = chain_model(2);
  MotionController* c = make(2, m);
  // A record offset that leads outside console memory.
  const uint32_t b = place(fixture::motion_bank({Bytes{1}}));
  // Word 1 of the bank is the first record's offset from the bank's start. Subtracting b makes the
  // sum land on 0xF0000000 exactly.
  emu::to_ptr<uint32_t>(b)[1] = 0xF0000000u - b;
  EXPECT_EQ(motion_ops(c).start(c, b, motion_code(0), 0), 0u);
  // A channel whose data offset leads outside: the joint keeps its pose.
  MotionRecordSpec s = walk();
  const uint32_t b2 = bank({s});
  const uint32_t record = b2 + emu::to_ptr<uint32_t>(b2)[1];
  const uint32_t first_offset = record + motion_record_head(2) + 4;
  // Channel data offsets count from the record, not from the bank, so the record's address is what
  // is subtracted here.
  emu::to_ptr<uint32_t>(first_offset)[0] = 0xF0000000u - record;
  // The start succeeds because the record itself is sound; the bad channel offset is only met when
  // a step reads frames.
  ASSERT_EQ(motion_ops(c).start(c, b2, motion_code(0), 0), 1u);
  const Mat4 before = model_joint(m, 1)->local;
  Vec4 root{};
  EXPECT_EQ(frame_step(c, &root), 0u);
  EXPECT_EQ(model_joint(m, 1)->local, before);
  // Two different faults were met, but the report is made once, so the count stays at 1.
  EXPECT_EQ(boxes.reports(kMotionModule, kLineMotionBadData), 1u);
}

// A bank is read only within the size it was loaded with, though the bytes after it are there:
// the bank's table, the record's head and events, and the channels' frames each past the end.
// Layout of walk()'s bank: the record at 16, its events at 44-56, the rotation's quaternions
// at 64-112, the root's vectors from 112.
TEST_F(MotionControllerTest, ABankIsReadOnlyWithinItsSize) {
  // Size 6 cuts the first record offset at bytes 4 to 7, 20 cuts the record's head and 50 cuts the
  // events, so those starts are refused. With 64 the events fit but no channel data does, so the
  // motion starts and poses nothing. The root's vectors end at 148, well within 256.
  struct Case {
    uint32_t size;
    bool started;
    bool steps;
  } cases[] = {{6, false, false},
               {20, false, false},
               {50, false, false},
               {64, true, false},
               {256, true, true}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.size);
    // Each case needs fresh fixture memory, and the once-only reports must be forgotten as well,
    // or only the first bad case would be counted.
    SetUp();
    DbgReportOnceForgetAll();
    test::BoxRecorder boxes;
    Model* m = chain_model(2);
    m->root = Mat4{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    MotionController* c = make(2, m);
    const uint32_t b = bank({walk()});
    motion_bank_register(b, k.size);
    ASSERT_EQ(motion_ops(c).start(c, b, motion_code(0), kMotionStatusRootMotion),
              uint32_t(k.started));
    if (!k.started) {
      EXPECT_EQ(boxes.reports(kMotionModule, kLineMotionBadData), 1u);
      continue;
    }
    const Mat4 before = model_joint(m, 1)->local;
    Vec4 root{};
    frame_step(c, &root);
    frame_step(c, &root);  // the second step poses frame 1's quarter turn
    EXPECT_EQ(model_joint(m, 1)->local != before, k.steps);
    EXPECT_EQ(root.x != 0.0f || root.z != 0.0f, k.steps);
    EXPECT_EQ(boxes.reports(kMotionModule, kLineMotionBadData), k.steps ? 0u : 1u);
  }
}

TEST_F(MotionControllerTest, ChannelsOfMissingOrLockedJointsAreSkipped) {
  Model* m = chain_model(2);
  MotionRecordSpec s;
  s.frames = 1;
  s.channels.push_back({0x4, 1, vecs({{7, 7, 7}})});        // locked below
  s.channels.push_back({0x4, 5, vecs({{8, 8, 8}})});        // past the joints
  s.channels.push_back({0x4 | 0x8, 0, vecs({{9, 9, 9}})});  // no attached model
  s.channels.push_back({0x4, 0, vecs({{1, 2, 3}})});
  MotionController* c = started(2, m, bank({s}), motion_code(0), 0);
  // The lock is set after the start, so it is step that has to look at the flag each time it poses
  // a joint.
  model_joint(m, 1)->flags |= kJointLocked;
  const Mat4 locked = model_joint(m, 1)->local;
  Vec4 root;
  frame_step(c, &root);
  EXPECT_EQ(model_joint(m, 1)->local, locked);
  test::expect_vec_near(model_joint(m, 0)->local.row[3], {1, 2, 3, 1});
}

TEST_F(MotionControllerTest, SubControllerPlaysOnceThenReportsOne) {
  Model* m = chain_model(2);
  MotionRecordSpec s;
  s.frames = 3;
  // Delta codes are multiplied by this scale and added to the value so far. The raw (1, 2, 3) is
  // followed by (2, 0, -2) * 0.5 = (1, 0, -1) twice, giving (2, 2, 2) and then (3, 2, 1).
  s.translation_scale = 0.5f;
  using fixture::concat;
  using fixture::delta_raw;
  using fixture::delta_short;
  s.channels.push_back({0x1, 0,
                        concat({delta_raw(1), delta_raw(2), delta_raw(3),  // raw
                                delta_short(2), delta_short(0), delta_short(-2), delta_short(2),
                                delta_short(0), delta_short(-2)})});
  motion_controller_create(motion_test::kControllerAt, links(), 2, 0, 0, kMotionOptionSecondary);
  MotionController* c = links()->motion_secondary.get();
  motion_bind_model(c, m, 0);
  ASSERT_EQ(motion_ops(c).start(c, bank({s}), 0, 0), 1u);
  EXPECT_EQ(c->status, kMotionStatusAdvance);
  Vec4 root{};
  const uint32_t want[] = {0, 0, 1, 1, 1};
  // Step is called without begin_frame or keep: start left the advance bit set and nothing here
  // clears it. The third step plays the last frame and returns 1, and later steps stay there
  // instead of wrapping.
  for (uint32_t w : want) EXPECT_EQ(motion_ops(c).step(c, &root), w);
  // The root holds the last decoded value, not a sum over the steps.
  test::expect_vec_near(root, {3, 2, 1, 0});
  EXPECT_EQ(c->state, 1u);
}

TEST_F(MotionControllerTest, DeltaKindDecodesRawThenDeltasAndRawAgainAfterTheWrap) {
  Model* m = chain_model(2);
  MotionRecordSpec s;
  s.frames = 2;
  // A code of 2 turns by 2 * 0.25 = 0.5 and moves by 2 * 0.5 = 1, so frame 1 is angle 1.0 at (2,
  // 3, 4). After the wrap the raw first frame replaces the running values, which brings back angle
  // 0.5 at (1, 2, 3).
  s.rotation_scale = 0.25f;
  s.translation_scale = 0.5f;
  using fixture::concat;
  using fixture::delta_raw;
  using fixture::delta_short;
  s.channels.push_back({0x2, 1,
                        concat({delta_raw(0), delta_raw(0.5f), delta_raw(0),  //
                                delta_short(0), delta_short(2), delta_short(0)})});
  s.channels.push_back({0x4, 1,
                        concat({delta_raw(1), delta_raw(2), delta_raw(3),  //
                                delta_short(2), delta_short(2), delta_short(2)})});
  // The root channel: absolute codes, the raw first frame included.
  s.channels.push_back({0x1, 0,
                        concat({delta_raw(4), delta_raw(0), delta_raw(0),  //
                                delta_short(6), delta_short(0), delta_short(-2)})});
  MotionController* c = started(3, m, bank({s}), motion_code(0, 0, 1), kMotionStatusRootMotion);
  EXPECT_EQ(c->frame, 0);  // kind 3 always starts at frame 0
  EXPECT_EQ(static_cast<MotionControllerDelta*>(c)->rotation_scale, 0.25f);
  Vec4 root{};
  ModelJoint* j = model_joint(m, 1);
  struct Step {
    uint32_t state;
    float angle;
    Vec4 row3;
  } steps[] = {{1, 0.5f, {1, 2, 3, 1}}, {1, 1.0f, {2, 3, 4, 1}}, {1, 0.5f, {1, 2, 3, 1}}};
  for (const Step& st : steps) {
    SCOPED_TRACE(st.angle);
    EXPECT_EQ(frame_step(c, &root), st.state);
    float a[3];
    motion_joint_angles_get(j, a);
    EXPECT_NEAR(a[1], st.angle, 1e-6f);
    EXPECT_NEAR(j->local.row[0].x, std::cos(st.angle), 1e-5f);
    test::expect_vec_near(j->local.row[3], st.row3);
  }
  // Frames 0, 1 and 0 are played. The root codes are scaled but not accumulated, so frame 1 gives
  // (6, 0, -2) * 0.5 = (3, 0, -1), and the controller adds each frame's value to the root.
  test::expect_vec_near(root, {4 + 3 + 4, 0, -1, 0});
}

TEST_F(MotionControllerTest, DeltaChannelCountIsBoundedByTheCursors) {
  test::BoxRecorder boxes;
  Model* m = chain_model(2);
  MotionRecordSpec s;
  s.frames = 1;
  // All 70 channels move the same joint and carry their own number as x. Later channels overwrite
  // earlier ones, so the final x names the last channel read.
  for (int i = 0; i < 70; ++i)
    s.channels.push_back({0x4, 1,
                          fixture::concat({fixture::delta_raw(float(i)), fixture::delta_raw(0),
                                           fixture::delta_raw(0)})});
  MotionController* c = started(3, m, bank({s}), motion_code(0), 0);
  Vec4 root;
  frame_step(c, &root);
  EXPECT_EQ(model_joint(m, 1)->local.row[3].x, 63.0f);  // channel 63 was the last read
  EXPECT_EQ(boxes.reports(kMotionModule, kLineMotionChannels), 1u);
}

TEST_F(MotionControllerTest, MatrixKindCopiesRowsAndAddsTheRoot) {
  Model* m = chain_model(2);
  MotionRecordSpec s;
  s.frames = 2;
  // Matrix channels hold no data of their own. Each frame is one block of four-float rows in
  // channel order: one row for the root, three for a rotation, one for a translation.
  s.channels.push_back({0x1, 0, {}});
  s.channels.push_back({0x2, 1, {}});
  s.channels.push_back({0x4, 0, {}});
  for (float f : {1.0f, 2.0f})
    s.frame_data.push_back(fixture::motion_floats({f, 0, 0,  0,                          //
                                                   0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0,  //
                                                   5, 6, f,  0}));
  MotionController* c = started(5, m, bank({s}), motion_code(0), kMotionStatusRootMotion);
  Vec4 root{};
  EXPECT_EQ(frame_step(c, &root), 1u);
  EXPECT_EQ(frame_step(c, &root), 1u);  // wrapped
  // The two frames add 1 and 2 along x. The w comes out as 1 although the root began with 0 and
  // the stored rows have 0 there.
  test::expect_vec_near(root, {3, 0, 0, 1});
  const Mat4& l = model_joint(m, 1)->local;
  test::expect_rows_near(l, Mat4{{{0, 0, -1, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}, {0, 1, 0, 1}}}, 4);
  test::expect_vec_near(model_joint(m, 0)->local.row[3], {5, 6, 2, 1});
}

// The step is taken as already added in full, so scaling adds root_step * (scale - 1). At 0.5 that
// is (-1, -2, 3), which turns (1, 1, 1) into (0, -1, 4); w is left alone.
TEST_F(MotionControllerTest, ScaleRootMotion) {
  Model* m = chain_model(1);
  MotionController* c = make(2, m);
  c->root_step[0] = 2;
  c->root_step[1] = 4;
  c->root_step[2] = -6;
  Vec4 v{1, 1, 1, 9};
  motion_scale_root_motion(c, &v, 1.0f);
  EXPECT_EQ(v, (Vec4{1, 1, 1, 9}));
  motion_scale_root_motion(c, &v, 0.5f);
  EXPECT_EQ(v, (Vec4{0, -1, 4, 9}));
}

// Each mask comes as a low word and a high word, and high bits count from joint 32. For mask A,
// 0x1 is joint 0 and 0x80 is joint 32 + 7 = 39; for mask B, 0x2 is joint 1 and 0x1 is joint 32.
TEST_F(MotionControllerTest, JointMasksFromTwo64BitMasks) {
  Model* m = chain_model(40);
  MotionController* c = make(2, m);
  // Joint 3 is in neither mask, so both of its old mask flags must be cleared while its lock
  // survives.
  model_joint(m, 3)->flags |= kJointMaskA | kJointMaskB | kJointLocked;
  motion_set_joint_masks(c, 0x1, 0x80, 0x2, 0x1);
  for (uint32_t j = 0; j < 40; ++j) {
    SCOPED_TRACE(j);
    const uint16_t f = model_joint(m, j)->flags;
    EXPECT_EQ(bool(f & kJointMaskA), j == 0 || j == 39);
    EXPECT_EQ(bool(f & kJointMaskB), j == 1 || j == 32);
  }
  EXPECT_TRUE(model_joint(m, 3)->flags & kJointLocked);
}

TEST_F(MotionControllerTest, CurrentMotionNamesTheBankIndex) {
  Model* m = chain_model(2);
  const uint32_t b = bank({walk(), walk(), walk()});
  MotionController* c = started(2, m, b, motion_code(2), 0);
  // The bank is not in the controller's motion_bank table yet, so the result is its address with
  // the low 16 bits set.
  EXPECT_EQ(motion_get_current_motion(c), b | 0xffffu);
  c->motion_bank[3] = b;
  // Once the bank is in slot 3, the result is the slot in the high byte and the motion number in
  // the low one: 3 * 256 + 2 = 0x302.
  EXPECT_EQ(motion_get_current_motion(c), 0x302u);
}

TEST_F(MotionControllerTest, AttachToBoneRemembersAndReattaches) {
  Model* m = chain_model(2);
  Model* other = emu::to_ptr<Model>(motion_test::kModelAt + 0x1000);
  *other = Model{};
  other->root.row[3] = Vec4{0, 0, 0, 1};
  MotionController* c = make(2, m);
  motion_attach_to_bone(c, m, 3, 1, other, kModelBoneRoot, 1, 2, 3, 0, 1024, 0);
  EXPECT_EQ(c->flags & kMotionBoneAttached, kMotionBoneAttached);
  EXPECT_EQ(c->attached.get(), m);
  EXPECT_EQ(c->joint_offset, 3);
  // The joint's parent becomes the other model's root matrix by address, so that model has to stay
  // in place while the bone is attached.
  EXPECT_EQ(model_joint(m, 1)->parent_matrix, emu::to_addr(&other->root));
  // Wiping the joint's matrix shows that reattaching rebuilds it from the remembered offset and
  // angles, and writes the same matrix to the slot and to the joint.
  model_joint(m, 1)->local = Mat4{};
  Mat4 slot{};
  motion_reattach_bone(c, &slot);
  test::expect_vec_near(slot.row[3], {1, 2, 3, 1});
  EXPECT_EQ(slot, model_joint(m, 1)->local);
}

}  // namespace
