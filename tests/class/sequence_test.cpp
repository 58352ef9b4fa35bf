/*
 * Drives the sequence player through binding, seeking, stepping and the per-frame update, and the
 * registry that finds sequence data by key bytes. Test data is built as bytes, placed in console
 * memory and bound to a player; moving the frame then writes morph weights, and for face data also
 * look values, which the tests read back. SSQ data wraps or clamps at its ends and can switch
 * sequence, while FCE data turns on face mode, clamps jumps and refuses a switch. Bad data is
 * expected to give a zero answer or a counted report.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "base/calc.h"
#include "base/heap.h"
#include "box_recorder.h"
#include "class/c_motion_services.h"
#include "class/c_sequence.h"
#include "class/c_sequence_internal.h"
#include "expect_near.h"
#include "motion_fixture.h"

namespace {

using fixture::Bytes;
using fixture::SsqSequence;
using motion_test::MotionFixture;

constexpr uint32_t kWeightsAt = 0x00500000;
constexpr uint32_t kPlayerAt = 0x00510000;

class SequenceTest : public MotionFixture {
 protected:
  void SetUp() override {
    MotionFixture::SetUp();
    // The registry is state outside the player and is shared by the tests, so it is set up anew
    // for each one.
    seqreg_init();
  }
  // Points part 0's morph weights at memory the test can read, so a weight written by the player
  // shows up in weights(). Each call zeroes the first three again, so build the model before
  // binding, not between a seek and its check.
  Model* face_model() {
    Model* m = build_model(fixture::face_model_spec());
    ModelPart* part = model_part(m, 0);
    part->morph_weights = kWeightsAt;
    std::memset(weights(), 0, 16);
    weights()[3] = 42;  // past the targets: never written
    return m;
  }
  float* weights() { return emu::to_ptr<float>(kWeightsAt); }
  SequencePlayer* player() { return emu::to_ptr<SequencePlayer>(kPlayerAt); }
};

// Length 4 means frames 0 to 3. With looping, 2 + 3 = 5 wraps to 1 and 0 - 1 wraps to 3; without
// it, the frame stops at 3 or 0. A looping sequence standing on frame 3 also counts as at its end.
TEST_F(SequenceTest, SsqAdvanceAndRewindAtTheEnds) {
  struct Case {
    bool loop;
    int32_t from;
    bool rewind;
    int32_t n;
    int32_t want;
    bool at_end;
  } cases[] = {
      {true, 3, false, 1, 0, false},  {false, 3, false, 1, 3, true}, {true, 2, false, 3, 1, false},
      {false, 1, false, 1, 2, false}, {true, 0, true, 1, 3, true},   {false, 0, true, 1, 0, false},
      {true, 3, true, 2, 1, false},
  };
  Model* m = face_model();
  for (const Case& k : cases) {
    SCOPED_TRACE(k.from * 100 + k.n * 10 + k.loop + 1000 * k.rewind);
    data_next_ = motion_test::kDataAt;
    SsqSequence s{0, k.loop, 4, {{{0, 0.5f}}}};
    ASSERT_EQ(seq_bind(player(), place(fixture::ssq_data({s})), m), 1u);
    seq_set_frame(player(), k.from);
    if (k.rewind)
      seq_rewind(player(), k.n);
    else
      seq_advance(player(), k.n);
    EXPECT_EQ(player()->frame, k.want);
    EXPECT_EQ(seq_is_at_end(player()), k.at_end);
    EXPECT_EQ(seq_get_length(player()), 4);
  }
}

// The keyed sequence is the second in the data, so seq_set must select it after the bind. Between
// keys the weight is linear: channel 0 at frame 4 is halfway from 0.5 to 0.9, hence 0.7. Channel 1
// still interpolates from the true 0.005, although frame 0 itself gives 0.
TEST_F(SequenceTest, SsqWeightsFromTheKeys) {
  Model* m = face_model();
  SsqSequence s{
      0, false, 12, {{{2, 0.5f}, {6, 0.9f}}, {{0, 0.005f}, {9, 0.2f}}, {{0, 1}}, {{0, 1}}}};
  ASSERT_EQ(seq_bind(player(), place(fixture::ssq_data({SsqSequence{}, s})), m), 1u);
  ASSERT_EQ(seq_set(player(), 1), 1u);
  EXPECT_EQ(seq_get_length(player()), 12);
  struct Case {
    int32_t frame;
    float w0, w1;
  } cases[] = {
      {0, 0, 0},  // before channel 0's first key; 0.005 stored as 0
      {2, 0.5f, 0.005f + 0.195f * 2 / 9},
      {4, 0.7f, 0.005f + 0.195f * 4 / 9},
      {6, 0.9f, 0.005f + 0.195f * 6 / 9},
      {11, 0.9f, 0.2f},  // after the last key: its weight
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.frame);
    seq_set_frame(player(), k.frame);
    EXPECT_NEAR(weights()[0], k.w0, 1e-6f);
    EXPECT_NEAR(weights()[1], k.w1, 1e-6f);
    EXPECT_EQ(weights()[2], 1.0f);
  }
  EXPECT_EQ(weights()[3], 42.0f);  // four channels, three targets
}

TEST_F(SequenceTest, FramesAndLengthsPastTheSignedRangeStayDefined) {
  Model* m = face_model();
  // Key frames and lengths are whole words of the data; 0x80000000 reads as the lowest frame.
  SsqSequence s{0, false, 0x80000000u, {{{0x80000000u, 0.5f}, {10000, 1.0f}}}};
  ASSERT_EQ(seq_bind(player(), place(fixture::ssq_data({s})), m), 1u);
  seq_set_frame(player(), 8195);
  // The two keys lie 2147493648 frames apart, more than a signed 32-bit value can hold, so the
  // distance must not be formed by plain signed subtraction.
  EXPECT_NEAR(weights()[0], 0.5f + 0.5f * (8195.0f + 2147483648.0f) / (10000.0f + 2147483648.0f),
              1e-6f);
  seq_set_frame(player(), 0);
  seq_advance(player(), 1);  // past the last frame, length - 1, of a length below every frame
  // The length reads as INT32_MIN, and one less wraps round to INT32_MAX, which becomes the frame
  // the player stops on.
  EXPECT_EQ(player()->frame, INT32_MAX);
  EXPECT_FALSE(seq_is_at_end(player()));
  seq_rewind(player(), INT32_MIN);
  EXPECT_EQ(player()->frame, -1);  // INT32_MAX - INT32_MIN, kept in 32 bits
}

// The bind accepts part number 7 without complaint; the part is looked up later. Advance and apply
// both run with it, yet the report count stays at one.
TEST_F(SequenceTest, SsqPartPastThePartsIsReportedAndWritesNothing) {
  test::BoxRecorder boxes;
  Model* m = face_model();
  SsqSequence s{7, false, 3, {{{0, 0.5f}}}};
  ASSERT_EQ(seq_bind(player(), place(fixture::ssq_data({s})), m), 1u);
  seq_advance(player(), 1);
  seq_apply(player());
  EXPECT_EQ(weights()[0], 0.0f);
  EXPECT_EQ(boxes.reports(kSeqModule, kLineSeqBadPart), 1u);
}

TEST_F(SequenceTest, DamagedSsqOffsetsAreReportedOnceAndReadNothing) {
  test::BoxRecorder boxes;
  Model* m = face_model();
  SsqSequence s{0, false, 3, {{{0, 0.5f}}}};
  const uint32_t data = place(fixture::ssq_data({s}));
  // The offset is chosen so that, added to the address of the data, it gives 0xF0000000. The bind
  // still succeeds, so the damage has to be caught when the table is used.
  emu::to_ptr<uint32_t>(data)[2] = 0xF0000000u - data;  // the table lies outside
  ASSERT_EQ(seq_bind(player(), data, m), 1u);
  seq_advance(player(), 1);
  seq_apply(player());
  EXPECT_EQ(weights()[0], 0.0f);
  EXPECT_EQ(boxes.reports(kSeqModule, kLineSeqBadData), 1u);
}

// Null data and unknown leading letters both refuse the bind. Every later call must then leave the
// frame at 0 and answer 0 instead of following a data address.
TEST_F(SequenceTest, UnboundPlayersAnswerZero) {
  Model* m = face_model();
  EXPECT_EQ(seq_bind(player(), 0, m), 0u);
  EXPECT_EQ(seq_bind(player(), place(Bytes{'X', 'Y', 'Z', 0}), m), 0u);
  EXPECT_EQ(player()->bound, 0);
  seq_advance(player(), 1);
  EXPECT_EQ(player()->frame, 0);
  EXPECT_EQ(seq_set(player(), 0), 0u);
  EXPECT_EQ(seq_frame_update(player()), 0);
  EXPECT_EQ(seq_get_length(player()), 0);
}

class FaceTest : public SequenceTest {
 protected:
  // Face keys hold a frame and two signed look values in units of 1/128, so 64 and -32 mean 0.5
  // and -0.25. Channel keys hold a frame and a weight in units of 1/4096. The last key frame, 7,
  // is the length.
  uint32_t face_data() {
    return place(fixture::fce_data({{0, 0, 0}, {3, 64, -32}, {7, -128, 127}},
                                   {{{0, 0}, {2, 4096}, {5, 1000}}, {{0, 2048}, {7, 0}}}));
  }
};

TEST_F(FaceTest, BindFindsTheFacePartAndJoint) {
  Model* m = face_model();
  // Part 1's vertices name joints 3 and 2 (pair bytes are 4 x the joint).
  const StripDescriptor* d = model_strip(model_part(m, 1), 0, 0);
  uint8_t* pairs = emu::to_ptr<uint8_t>(d->joints_or_colours);
  for (uint32_t v = 0; v < d->vertex_count; ++v) pairs[2 * v] = 12;
  // Only the second vertex names joint 2 while the others name joint 3, so the expected look joint
  // 2 shows that neither the first vertex nor the majority decides.
  pairs[2] = 8;
  ASSERT_EQ(seq_bind(player(), face_data(), m), 1u);
  EXPECT_EQ(player()->face_mode, 1);
  EXPECT_EQ(player()->face_part, 0);
  EXPECT_EQ(player()->look_joint, 2);
  EXPECT_EQ(seq_get_length(player()), 7);
  EXPECT_EQ(player()->visibility_test, 1u);
}

TEST_F(FaceTest, SetChangesNothingInFaceMode) {
  Model* m = face_model();
  ASSERT_EQ(seq_bind(player(), face_data(), m), 1u);
  seq_set_frame(player(), 4);
  const SequencePlayer before = *player();
  const float w0 = weights()[0];
  EXPECT_EQ(seq_set(player(), 1), 0u);
  // Compares the whole player byte for byte, so a change to any field by the refused seq_set fails
  // the test.
  EXPECT_EQ(std::memcmp(&before, player(), sizeof before), 0);
  EXPECT_EQ(weights()[0], w0);
}

// Both players drive the same model and so write the same weights. The first player's results are
// copied out before the second one seeks, or the comparison would read the second's values twice.
// Running to step 9 also covers stepping on at the end, where the frame stays at 7.
TEST_F(FaceTest, StepByStepEqualsSettingEachFrame) {
  Model* m = face_model();
  ASSERT_EQ(seq_bind(player(), face_data(), m), 1u);
  SequencePlayer* other = emu::to_ptr<SequencePlayer>(kPlayerAt + 0x100);
  ASSERT_EQ(seq_bind(other, player()->data, m), 1u);
  for (int32_t f = 1; f <= 9; ++f) {
    SCOPED_TRACE(f);
    seq_advance(player(), 1);
    const float look[2] = {player()->look[0], player()->look[1]};
    const float w[2] = {weights()[0], weights()[1]};
    seq_set_frame(other, player()->frame);
    EXPECT_EQ(player()->frame, std::min(f, 7));
    EXPECT_FLOAT_EQ(look[0], other->look[0]);
    EXPECT_FLOAT_EQ(look[1], other->look[1]);
    EXPECT_FLOAT_EQ(w[0], weights()[0]);
    EXPECT_FLOAT_EQ(w[1], weights()[1]);
  }
  // Frame 4 by itself: between the face keys at 3 and 7, between the channel keys at 2 and 5.
  seq_set_frame(other, 4);
  // One quarter of the way from key 3 to key 7: (64 - 48) / 128 = 0.125. The weight is two thirds
  // of the way from 1 to 1000/4096, about 0.496.
  EXPECT_FLOAT_EQ(other->look[0], (64 + (-128 - 64) / 4.0f) / 128);
  EXPECT_FLOAT_EQ(other->look[1], (-32 + (127 + 32) / 4.0f) / 128);
  EXPECT_FLOAT_EQ(weights()[0], 1 + (1000.0f / 4096 - 1) * 2 / 3);
  EXPECT_EQ(other->look[2], 1.0f);
}

// A jump forward stops at length - 1, so 5 + 9 gives 6, whereas single steps can reach 7. A
// negative advance moves back and stops at 0, as a rewind does.
TEST_F(FaceTest, JumpsAreClampedToTheData) {
  Model* m = face_model();
  ASSERT_EQ(seq_bind(player(), face_data(), m), 1u);  // length 7
  struct Case {
    int32_t from;
    bool rewind;
    int32_t n;
    int32_t want;
  } cases[] = {
      {2, false, 3, 5}, {5, false, 9, 6}, {2, false, -5, 0}, {5, true, 2, 3}, {1, true, 2, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.from * 10 + k.n);
    seq_set_frame(player(), k.from);
    if (k.rewind)
      seq_rewind(player(), k.n);
    else
      seq_advance(player(), k.n);
    EXPECT_EQ(player()->frame, k.want);
  }
}

TEST_F(FaceTest, ChannelCountIsBoundedByTheSlots) {
  test::BoxRecorder boxes;
  Model* m = face_model();
  // Seventeen channels are more than the player has slots for. The bind still succeeds, and the
  // length still comes from the last key at frame 20.
  std::vector<std::vector<fixture::FceKey>> channels(17, {{0, 4096}, {20, 0}});
  ASSERT_EQ(seq_bind(player(), place(fixture::fce_data({{0, 0, 0}}, channels)), m), 1u);
  EXPECT_EQ(seq_get_length(player()), 20);
  EXPECT_GE(boxes.reports(kSeqModule, kLineSeqChannels), 1u);
  EXPECT_EQ(boxes.reports(kSeqModule, kLineSeqChannels), 1u);
}

// seq_apply sets the pending bit unless the pause bit 0x20 is set, and seq_frame_update acts on
// it. An update that is held back drops the bit too, so the test applies again before each new
// check.
TEST_F(FaceTest, FrameUpdateRunsOnlyWhenPendingAndVisible) {
  Model* m = face_model();
  ASSERT_EQ(seq_bind(player(), face_data(), m), 1u);
  SequencePlayer* p = player();
  // Replaces the joint found by the bind, so that the matrix is expected on joints 1 and 2 and not
  // on joint 3.
  p->look_joint = 1;
  seq_set_frame(p, 3);
  EXPECT_EQ(seq_frame_update(p), 0);  // nothing pending
  g_System.pause = 0x20;
  seq_apply(p);
  EXPECT_EQ(p->pending, 0u);
  g_System.pause = 0;
  seq_apply(p);
  EXPECT_EQ(p->pending, 1u);
  g_System.state_a = 0x20000;
  EXPECT_EQ(seq_frame_update(p), 0);
  EXPECT_EQ(p->pending, 0u);
  g_System.state_a = 0;
  // Visible: the camera looks along -z at a face turned towards +z.
  m->skinning = m->buffer[0].skinning;
  CameraScreenMatrix = Mat4{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
  emu::to_ptr<ModelPartRecord>(model_part(m, 0)->record)->radius = 1;
  cam_game_camera()->direction = Vec4{0, 0, -1, 0};
  seq_apply(p);
  EXPECT_EQ(seq_frame_update(p), 1);
  Mat4 look;
  // Frame 3 is exactly on a face key, so the look values are 64/128 and -32/128 with no
  // interpolation.
  seq_look_matrix(&look, 0.5f, -0.25f);
  test::expect_rows_near(model_joint(m, 1)->local, look, 3);
  test::expect_rows_near(model_joint(m, 2)->local, look, 3);
  EXPECT_NE(model_joint(m, 3)->local.row[0], look.row[0]);
  // Turned away from the camera: nothing.
  cam_game_camera()->direction = Vec4{0, 0, 1, 0};
  seq_apply(p);
  EXPECT_EQ(seq_frame_update(p), 0);
  // Updates disabled: the pending bit is dropped.
  seq_apply(p);
  seq_set_update_enabled(p, 0);
  EXPECT_EQ(seq_frame_update(p), 0);
  EXPECT_EQ(p->pending, 0u);
}

TEST(SequenceLook, MatrixColumnsAreTheLookAxes) {
  Mat4 m;
  seq_look_matrix(&m, 0, 0);
  test::expect_rows_near(m, Mat4{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}}, 4);
  seq_look_matrix(&m, 1, 0);  // v = (1, 0, 1) / sqrt 2
  const float s = std::sqrt(0.5f);
  // The normalised look vector (s, 0, s) stands in the third column, and the first column, (s, 0,
  // -s), is perpendicular to it.
  test::expect_rows_near(m, Mat4{{{s, 0, s, 0}, {0, 1, 0, 0}, {-s, 0, s, 0}, {0, 0, 0, 1}}}, 4);
}

class RegistryTest : public SequenceTest {};

// An SSQ and an FCE may share the same three keys, because the lookup also tells them apart by the
// letters in their data.
TEST_F(RegistryTest, FindsByKeysAndLetters) {
  const uint32_t ssq = place(fixture::ssq_data({}));
  const uint32_t fce = place(fixture::fce_data({}, {}));
  const uint32_t param = place(Bytes{1, 2, 3, 4});
  seqreg_add_sequence(ssq, 0, 5, 6);
  seqreg_add_sequence(fce, 0, 5, 6);
  seqreg_add_param(param, 0, 5, 6);
  EXPECT_EQ(seqreg_find_ssq(0, 5, 6), ssq);
  EXPECT_EQ(seqreg_find_fce(0, 5, 6), fce);
  EXPECT_EQ(seqreg_find_ssq(0, 5, 7), 0u);
  EXPECT_EQ(seqreg_find_param(0, 5), param);  // the third key byte is not compared
  EXPECT_EQ(seqreg_find_param(0, 6), 0u);
  EXPECT_EQ(seqreg_find_ssq(1, 5, 6), 0u);
}

// Nodes whose first key is 0 come from a pool of 16. A refused node is reported and leaves the
// earlier ones findable.
TEST_F(RegistryTest, SeventeenthAreaNodeIsRefused) {
  test::BoxRecorder boxes;
  std::vector<uint32_t> data;
  for (uint8_t i = 0; i < 17; ++i) {
    data.push_back(place(fixture::ssq_data({})));
    seqreg_add_sequence(data.back(), 0, i, 0);
  }
  for (uint8_t i = 0; i < 16; ++i) EXPECT_EQ(seqreg_find_ssq(0, i, 0), data[i]) << int(i);
  EXPECT_EQ(seqreg_find_ssq(0, 16, 0), 0u);
  EXPECT_EQ(boxes.reports(kSeqModule, kLineSeqPoolFull), 1u);
  // An area change empties the pool.
  seqreg_drop_area();
  seqreg_add_sequence(data[16], 0, 16, 0);
  EXPECT_EQ(seqreg_find_ssq(0, 16, 0), data[16]);
  EXPECT_EQ(seqreg_find_ssq(0, 0, 0), 0u);
}

// A first key other than 0 makes a node resident: it is allocated from the heap and survives
// seqreg_drop_area, while seqreg_drop_resident removes it and keeps the area nodes.
TEST_F(RegistryTest, ResidentNodesComeFromTheHeapAndOutliveTheArea) {
  test::BoxRecorder boxes;
  auto* heap = emu::to_ptr<HeapAllocator>(0x00520000);
  heap_init(heap, emu::to_ptr<void>(0x00521000), 512);  // room for a few nodes only
  const uint32_t a = place(fixture::ssq_data({}));
  seqreg_add_sequence(a, 1, 2, 3);  // no heap given yet: refused
  EXPECT_EQ(seqreg_find_ssq(1, 2, 3), 0u);
  EXPECT_EQ(boxes.reports(kSeqModule, kLineSeqHeapFull), 1u);
  seqreg_set_heap(heap);
  seqreg_add_sequence(a, 1, 2, 3);
  seqreg_add_param(a, 1, 2, 3);
  seqreg_add_sequence(a, 0, 2, 3);
  uint32_t added = 0;
  for (uint8_t i = 0; i < 20; ++i) {
    // The counter goes in the second key, since a parameter lookup ignores the third and could not
    // tell the nodes apart.
    seqreg_add_param(a, 9, i, 0);
    added += seqreg_find_param(9, i) != 0;
  }
  EXPECT_LT(added, 20u);  // the heap ran out; the nodes before stay
  EXPECT_EQ(seqreg_find_param(9, 0), a);
  // The count is still the one from the missing heap; running out in the loop adds no second
  // report.
  EXPECT_EQ(boxes.reports(kSeqModule, kLineSeqHeapFull), 1u);
  seqreg_drop_area();
  EXPECT_EQ(seqreg_find_ssq(1, 2, 3), a);
  EXPECT_EQ(seqreg_find_ssq(0, 2, 3), 0u);
  seqreg_add_sequence(a, 0, 2, 3);
  seqreg_drop_resident();
  EXPECT_EQ(seqreg_find_ssq(1, 2, 3), 0u);
  EXPECT_EQ(seqreg_find_param(1, 2), 0u);
  EXPECT_EQ(seqreg_find_ssq(0, 2, 3), a);
  // Takes the heap away again, so the registry keeps no pointer to memory used by this test.
  seqreg_set_heap(nullptr);
}

}  // namespace
