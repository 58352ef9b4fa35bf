/*
 * Checks the model operations by building a model from a small chunk description, running one or a
 * few operations and reading back the words they leave in parts, joints, strip packets and light
 * matrices. Case tables pair an operation with its expected result, and a model is built anew per
 * case so that state does not carry over. Bad indexes are tested with a BoxRecorder made before
 * the calls, which counts the reports raised. Models sit at fixed console addresses, so a second
 * model and hand-made tables are placed in areas of their own.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "base/calc.h"
#include "box_recorder.h"
#include "class/c_model.h"
#include "class/c_vram.h"
#include "model_ops_fixture.h"

namespace {

using test::ModelOpsTest;

// Material packet words the operations rewrite.
constexpr int kTest = 4, kAlpha = 8, kPrim = 12, kId = 20, kColour = 24;

bool hidden(const Model* m, uint32_t p) { return (model_part(m, p)->flags & kPartHidden) != 0; }
// Takes two steps through console memory: strip_textures is the address of a table with one packet
// address per strip. In the packet, words 4 and 5 hold TEX0 and words 8 and 9 hold TEX1, low word
// first.
const uint32_t* strip_packet(const Model* m, uint32_t p, uint32_t s) {
  return emu::to_ptr<uint32_t>(emu::to_ptr<uint32_t>(model_part(m, p)->strip_textures)[s]);
}
// TCC is bit 34 of the 64-bit TEX0 value, so it is bit 2 of the upper word.
bool tcc(const Model* m, uint32_t p, uint32_t s) { return (strip_packet(m, p, s)[5] & 4) != 0; }

// A part's groups byte has bit g set for group g, and a part may be in several. The test checks
// both the hidden flag of the parts and the model's visible_groups mask, which must change
// together.
TEST_F(ModelOpsTest, GroupsShowAndHideTheirMembersOnly) {
  // Groups 0; 1; 1 and 2; 7 alone (starts hidden); 3.
  fixture::ModelChunkSpec spec;
  spec.parts.resize(5);
  const uint8_t groups[5] = {0x01, 0x02, 0x06, 0x80, 0x08};
  for (int p = 0; p < 5; ++p) spec.parts[p].groups = groups[p];
  // The hidden list is indexed by part, and mask is the whole visible_groups value expected after
  // the steps.
  struct Case {
    const char* what;
    std::function<void(Model*)> steps;
    std::vector<bool> hidden;
    uint8_t mask;
  };
  // The masks start from 0x10. Showing only group 3 gives 0x10 | 0x08 | 0x01 = 0x19, because group
  // 0 stays shown, and showing group 7 gives 0x10 | 0x80 = 0x90.
  const Case cases[] = {
      {"show only 0",
       [](Model* m) { model_show_only_group(m, 0); },
       {false, true, true, true, true},
       0x11},
      {"hide 1 keeps the others",
       [](Model* m) { model_hide_group(m, 1); },
       {false, true, true, true, false},
       0x10},
      {"show 2 after hide 1 shows the part in both",
       [](Model* m) {
         // Hiding group 1 hides parts 1 and 2. Showing group 2 then brings back part 2 although
         // its other group is still hidden, so the last call decides. The mask becomes 0x10 | 0x04
         // = 0x14.
         model_hide_group(m, 1);
         model_show_group(m, 2);
       },
       {false, true, false, true, false},
       0x14},
      {"show only 3 keeps group 0",
       [](Model* m) { model_show_only_group(m, 3); },
       {false, true, true, true, false},
       0x19},
      {"show 7 shows the hidden part",
       [](Model* m) { model_show_group(m, 7); },
       {false, false, false, false, false},
       0x90},
      {"group 8 names no part",
       [](Model* m) { model_hide_group(m, 8); },
       {false, false, false, true, false},
       0x10},
  };
  for (const Case& c : cases) {
    Model* m = build(spec);
    // Bit 4 belongs to no part here, so it shows that the operations leave mask bits of unrelated
    // groups alone, even the ones that show a single group.
    m->visible_groups = 0x10;
    c.steps(m);
    for (uint32_t p = 0; p < 5; ++p)
      EXPECT_EQ(hidden(m, p), c.hidden[p]) << c.what << " part " << p;
    EXPECT_EQ(m->visible_groups, c.mask) << c.what;
  }
}

TEST_F(ModelOpsTest, AttachedJointFollowsTheOtherModelsRootOrBone) {
  fixture::ModelChunkSpec spec;
  spec.joints = {{255, 2, 1, 2, 3}, {0, 2, 4, 5, 6}};
  fixture::ModelChunkSpec other_spec;
  other_spec.joints = {{255, 2, 0, 0, 0}, {0, 2, 0, 0, 0}, {1, 2, 0, 0, 0}};
  Model* other = build(other_spec, nullptr, kOtherChunkAt, kOtherModelAt, kOtherBufferAt);
  Model* m = build(spec);
  // Joint 1 normally hangs from joint 0 of its own model; the attach calls redirect its
  // parent_matrix to a matrix inside the other model.
  ModelJoint* joint = model_joint(m, 1);
  joint->local.row[0] = Vec4{0, 1, 0, 0};  // a rotation the plain attach keeps

  model_joint_attach(m, 1, other, kModelBoneRoot, 7, 8, 9);
  EXPECT_EQ(joint->parent_matrix, emu::to_addr(&other->root));
  EXPECT_NE(joint->parent_matrix, other->world);  // not joint 0's world matrix
  EXPECT_EQ(joint->local.row[3], (Vec4{7, 8, 9, 1}));
  EXPECT_EQ(joint->local.row[0], (Vec4{0, 1, 0, 0}));

  // The cast turns -1 into 255, which must select the root matrix just as kModelBoneRoot does.
  model_joint_attach(m, 1, other, uint8_t(-1), 1, 1, 1);  // -1 as the callers pass it
  EXPECT_EQ(joint->parent_matrix, emu::to_addr(&other->root));

  model_joint_attach_rotated(m, 1, other, 2, 1, 2, 3, 1024, 0, 3072);
  // World matrices lie in one array of 64 bytes apiece, so bone 2 is 128 bytes past the start.
  EXPECT_EQ(joint->parent_matrix, other->world + 2 * 64);
  EXPECT_EQ(joint->angles[0], 1024);
  EXPECT_EQ(joint->angles[2], 3072);
  Mat4 rot;
  // The rotated attach must replace the three rotation rows kept by the plain attach, so the
  // expected rows are computed separately from the same angles.
  calc_rot_matrix_xyz(rot, AngleVec{1024, 0, 3072});
  for (int r = 0; r < 3; ++r) EXPECT_EQ(joint->local.row[r], rot.row[r]) << "row " << r;
  EXPECT_EQ(joint->local.row[3], (Vec4{1, 2, 3, 1}));
}

// The indexes used are the first ones out of range: bone 1 of a model with one joint, and joint 2
// of a model with two.
TEST_F(ModelOpsTest, AttachToAMissingBoneOrJointChangesNothing) {
  test::BoxRecorder boxes;
  fixture::ModelChunkSpec spec;
  spec.joints = {{255, 2, 1, 2, 3}, {0, 2, 4, 5, 6}};
  Model* other = build({}, nullptr, kOtherChunkAt, kOtherModelAt, kOtherBufferAt);  // one joint
  Model* m = build(spec);
  // Taken by value, so the comparison after the calls covers the joint's matrix, angles and parent
  // address together.
  const ModelJoint before = *model_joint(m, 1);
  model_joint_attach(m, 1, other, 1, 7, 8, 9);                   // bone past the joints
  model_joint_attach_rotated(m, 2, other, 0, 7, 8, 9, 1, 2, 3);  // joint past the joints
  model_joint_attach(m, 1, nullptr, kModelBoneRoot, 7, 8, 9);    // no other model
  EXPECT_EQ(std::memcmp(model_joint(m, 1), &before, sizeof before), 0);
  // Three refused calls leave a single report under this number.
  EXPECT_EQ(boxes.reports("class\\c_model", 3002), 1u);
}

// While blending is on, the id word is forced to 128; clearing it must restore the id the part had
// when built. The four parts cover id classes 0, 1 and 2 and an explicit part id.
TEST_F(ModelOpsTest, BlendedPartReadsId128UntilClearedThenItsOwnId) {
  fixture::ModelChunkSpec spec;
  spec.parts.resize(4);
  spec.parts[1].id_class = 1;
  spec.parts[2].id_class = 2;
  spec.parts[3].part_id = 9;
  spec.parts[0].strips.resize(2);
  Model* m = build(spec);
  struct Want {
    uint32_t low, high;  // the id range after clearing
  };
  // Class 0 ids fall in 188 to 246 and class 1 ids in 129 to 187, while class 2 is fixed at 128.
  // For part id 9 the sum is 9 + 247 = 256, and setting bit 7 gives 384.
  const Want want[4] = {{188, 246}, {129, 187}, {128, 128}, {(9 + 247) | 0x80, (9 + 247) | 0x80}};
  uint32_t before[4];
  // The ranges below check how an id is derived; these saved ids check that clearing brings back
  // the very same value within the range.
  for (uint32_t p = 0; p < 4; ++p) before[p] = model_part(m, p)->material_packet[kId];

  model_set_alpha_blend_all(m, 0x48, 0x80);
  for (uint32_t p = 0; p < 4; ++p) {
    const uint32_t* w = model_part(m, p)->material_packet;
    EXPECT_EQ(w[kId], 128u) << p;
    EXPECT_EQ(w[kAlpha], 0x48u);
    EXPECT_EQ(w[kAlpha + 1], 0x80u);
    // Bit 6 of PRIM is the alpha blending enable, so a built PRIM of 0x3C reads 0x7C here and
    // returns to 0x3C after clearing.
    EXPECT_TRUE(w[kPrim] & 0x40);
    EXPECT_TRUE(tcc(m, p, 0));
  }
  model_part_set_part_id(m, 2, 0);  // class 2 derives nothing: still 128
  EXPECT_EQ(model_part(m, 2)->material_packet[kId], 128u);

  model_clear_alpha_blend_all(m);
  for (uint32_t p = 0; p < 4; ++p) {
    const ModelPart* part = model_part(m, p);
    EXPECT_GE(part->material_packet[kId], want[p].low) << p;
    EXPECT_LE(part->material_packet[kId], want[p].high) << p;
    EXPECT_EQ(part->material_packet[kId], before[p]) << p;
    EXPECT_FALSE(part->flags & kPartAlphaBlend);
    EXPECT_EQ(part->material_packet[kPrim], 0x3Cu);
    EXPECT_FALSE(tcc(m, p, 0));
  }
  // Part 0 has two strips, and TCC lives in the strip packets, so the second one has to be cleared
  // as well.
  EXPECT_FALSE(tcc(m, 0, 1));
}

// One operation on part 1 of a three-part model and the words it must leave.
struct GsCase {
  const char* what;
  std::function<void(Model*)> op;
  std::function<void(const Model*)> check;
};

// The cases act mostly on part 1, with two strips, so that parts 0 and 2 can show whether an
// operation stays within its part. Part 2 has id class 2, the one that derives no id.
TEST_F(ModelOpsTest, PartGsWords) {
  fixture::ModelChunkSpec spec;
  spec.parts.resize(3);
  spec.parts[1].strips.resize(2);
  spec.parts[2].id_class = 2;
  const GsCase cases[] = {
      {"alpha ref GEQUAL a, TCC on", [](Model* m) { model_part_set_alpha_ref(m, 1, 0x30); },
       [](const Model* m) {
         const uint32_t* w = model_part(m, 1)->material_packet;
         // The reference value starts at bit 4 of TEST: 0x30 << 4 = 0x300, giving 0x5030B in the
         // low word.
         EXPECT_EQ(w[kTest], (0x30u << 4) | 0x5000Bu);
         EXPECT_EQ(w[kTest + 1], 0u);
         EXPECT_TRUE(tcc(m, 1, 0) && tcc(m, 1, 1));
         EXPECT_FALSE(tcc(m, 0, 0));
       }},
      {"alpha ref's top bits go to the high word",
       [](Model* m) { model_set_alpha_ref_all(m, 0x30000000); },
       [](const Model* m) { EXPECT_EQ(model_part(m, 2)->material_packet[kTest + 1], 3u); }},
      {"reset test",
       [](Model* m) {
         // The large reference first puts 2 in the high word, since 0x20000000 << 4 passes bit 32.
         // Without it the check that the reset clears that word would prove nothing.
         model_set_alpha_ref_all(m, 0x20000000);
         model_reset_test_all(m);
       },
       [](const Model* m) {
         const uint32_t* w = model_part(m, 1)->material_packet;
         EXPECT_EQ(w[kTest], 0x517FDu);
         EXPECT_EQ(w[kTest + 1], 0u);
         EXPECT_FALSE(tcc(m, 1, 1));
       }},
      {"mask PRIM keeps the upper half",
       [](Model* m) {
         // The low half is ANDed, then ORed: 0x3C & 0xFFDF = 0x1C, and 0x1C | 0x40 = 0x5C. The 7
         // planted above bit 15 must survive, giving 0x7005C.
         model_part(m, 1)->material_packet[kPrim] |= 0x70000;
         model_part_mask_prim(m, 1, 0xFFDF, 0x40);
       },
       [](const Model* m) { EXPECT_EQ(model_part(m, 1)->material_packet[kPrim], 0x7005Cu); }},
      {"mask PRIM on all", [](Model* m) { model_mask_prim_all(m, 0, 0x1234); },
       [](const Model* m) { EXPECT_EQ(model_part(m, 2)->material_packet[kPrim], 0x1234u); }},
      {"TEX1 in every strip packet",
       [](Model* m) { model_part_set_tex1(m, 1, 1, 2, 1, 3, 2, 0x123); },
       [](const Model* m) {
         // TEX1 is one 64-bit value: the first five arguments go in the low word, here 0x1000E9,
         // and the last one, 0x123, fills the upper word from bit 32.
         const uint64_t want = 1 | 2 << 2 | 1 << 5 | 3 << 6 | 2 << 19 | uint64_t(0x123) << 32;
         for (uint32_t s = 0; s < 2; ++s) {
           const uint32_t* q = strip_packet(m, 1, s);
           EXPECT_EQ(uint64_t(q[9]) << 32 | q[8], want);
         }
         // Part 0 was not named, so its strip keeps the TEX1 it was built with.
         EXPECT_EQ(strip_packet(m, 0, 0)[8], 0x360u);
       }},
      {"part id from a value", [](Model* m) { model_part_set_part_id(m, 1, 0x305); },
       [](const Model* m) {
         // Just the low byte of 0x305 counts: 5 + 247 = 252, which already has bit 7 set.
         EXPECT_EQ(model_part(m, 1)->material_packet[kId], (5u + 247) | 0x80);
       }},
      {"part id 0 of class 2 leaves the id",
       [](Model* m) {
         // The raw setter stores 7 without adding 247. The low byte of 0x100 is 0, which asks for
         // a derived id, and class 2 has none, so the 7 remains.
         model_part_set_part_id_raw(m, 2, 7);
         model_part_set_part_id(m, 2, 0x100);
       },
       [](const Model* m) { EXPECT_EQ(model_part(m, 2)->material_packet[kId], 7u); }},
      {"part id 0 of class 0 derives it again",
       [](Model* m) {
         // The setter for the whole model also stores the low byte as it is, so 0x1FF becomes
         // 0xFF. Part 0 keeps that value, while part 1 goes back to its derived id.
         model_set_part_id_all(m, 0x1FF);
         model_part_set_part_id(m, 1, 0);
       },
       [](const Model* m) {
         EXPECT_EQ(model_part(m, 1)->material_packet[kId], model_part_default_id(model_part(m, 1)));
         EXPECT_EQ(model_part(m, 0)->material_packet[kId], 0xFFu);
       }},
      {"colour as floats", [](Model* m) { model_part_set_colour(m, 1, 10, 20, 300); },
       [](const Model* m) {
         // The colour words hold float bit patterns, so they are read as floats. The 300 shows
         // that values are not clamped to 255, and the fourth word is not part of the colour.
         const float* c =
             reinterpret_cast<const float*>(model_part(m, 1)->material_packet + kColour);
         EXPECT_EQ(c[0], 10.0f);
         EXPECT_EQ(c[1], 20.0f);
         EXPECT_EQ(c[2], 300.0f);
         EXPECT_EQ(model_part(m, 1)->material_packet[kColour + 3], 0xFF0u);
       }},
      {"translucent flag",
       [](Model* m) {
         model_part_set_translucent(m, 1);
         model_part_set_translucent(m, 2);
         model_part_clear_translucent(m, 2);
       },
       [](const Model* m) {
         EXPECT_TRUE(model_part(m, 1)->flags & 0x10000);
         EXPECT_FALSE(model_part(m, 2)->flags & 0x10000);
       }},
      {"variant and detail level",
       [](Model* m) {
         // The detail level writes the variant of the parts, so a part's own variant has to be set
         // after it to take effect.
         model_set_detail_level(m, 1);
         model_part_set_variant(m, 1, 14);
       },
       [](const Model* m) {
         EXPECT_EQ(model_part(m, 0)->variant, 1);
         EXPECT_EQ(model_part(m, 1)->variant, 14);
       }},
  };
  for (const GsCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Rebuilding at the same address undoes what the previous case wrote.
    Model* m = build(spec);
    c.op(m);
    c.check(m);
  }
}

// Setting a variant stores a number; applying it looks up that entry in the program table and
// copies two words into the slot of the chosen buffer's chain.
TEST_F(ModelOpsTest, ApplyVariantCopiesTheProgramTableEntryIntoTheTagSlot) {
  test::BoxRecorder boxes;
  Model* m = build({});
  ModelPart* part = model_part(m, 0);
  // Seventeen symbols of 16 bytes whose first 8 bytes name their program, and two tag slots.
  uint32_t* table = emu::to_ptr<uint32_t>(kScratchAt);
  // The 17 addresses take 0x44 bytes, so they end before the symbols at offset 0x100, and the
  // symbols end at 0x210, before the slots at 0x400.
  for (uint32_t v = 0; v < 17; ++v) {
    table[v] = kScratchAt + 0x100 + 16 * v;
    uint32_t* symbol = emu::to_ptr<uint32_t>(table[v]);
    symbol[0] = 0x50000000 | v;
    symbol[1] = 0xAB00 + v;
  }
  m->programs = kScratchAt;
  part->chain[0].program_slot = kScratchAt + 0x400;
  part->chain[1].program_slot = kScratchAt + 0x410;
  uint32_t* slot1 = emu::to_ptr<uint32_t>(kScratchAt + 0x410);
  // Marks the slot's upper two words, so that a copy of all 16 bytes of the symbol would be
  // noticed.
  slot1[2] = slot1[3] = 0x77;

  // 16 is the last valid entry, so the words expected are 0x50000000 | 16 and 0xAB00 + 16.
  model_part_set_variant(m, 0, 16);
  model_part_apply_variant(m, part, 1);
  EXPECT_EQ(slot1[0], 0x50000010u);
  EXPECT_EQ(slot1[1], 0xAB10u);
  EXPECT_EQ(slot1[2], 0x77u);  // words 3 and 4 stay
  EXPECT_EQ(emu::to_ptr<uint32_t>(kScratchAt + 0x400)[0], 0u);

  model_part_set_variant(m, 0, 17);  // past the table
  model_part_apply_variant(m, part, 1);
  model_part_set_variant(m, 0, 2);
  model_part_apply_variant(m, part, 2);  // no buffer 2
  // Neither refused call may write: the slot still holds entry 16, not entry 2.
  EXPECT_EQ(slot1[0], 0x50000010u);
  EXPECT_EQ(boxes.reports("class\\c_model", 3012), 1u);
}

// Uses the part count itself as index, the first value out of range, and compares model memory,
// render commands and the resident allocation mark before and after.
TEST_F(ModelOpsTest, PartIndexPastThePartsChangesNothing) {
  test::BoxRecorder boxes;
  fixture::ModelChunkSpec spec;
  spec.parts.resize(2);
  Model* m = build(spec);
  // The snapshot runs from the model structure to the end of its buffer, so it also covers the
  // packets and vertex data built there.
  const uint32_t used_end = kBufferAt + model_buffer_size(kChunkAt);
  const uint32_t n = m->part_count;
  const std::function<void(Model*)> ops[] = {
      [n](Model* m) { model_part_set_alpha_blend(m, n, 1, 2); },
      [n](Model* m) { model_part_clear_alpha_blend(m, n); },
      [n](Model* m) { model_part_set_alpha_ref(m, n, 3); },
      [n](Model* m) { model_part_reset_test(m, n); },
      [n](Model* m) { model_part_mask_prim(m, n, 0, 0); },
      [n](Model* m) { model_part_set_tex1(m, n, 1, 1, 1, 1, 1, 1); },
      [n](Model* m) { model_part_set_variant(m, n, 3); },
      [n](Model* m) { model_part_set_part_id(m, n, 3); },
      [n](Model* m) { model_part_set_part_id_raw(m, n, 3); },
      [n](Model* m) { model_part_set_colour(m, n, 1, 2, 3); },
      [n](Model* m) { model_part_set_translucent(m, n); },
      [n](Model* m) { model_part_set_palette(m, n, 1); },
      [n](Model* m) { model_part_scroll_uv(m, n, 1, 1, 0); },
      [n](Model* m) { model_apply_morph(m, int32_t(n)); },
      [n](Model* m) { model_check_colour_weights(m, n, 0); },
      [n](Model* m) { EXPECT_EQ(model_vertex_pointer(m, n, 0), nullptr); },
      [n](Model* m) { EXPECT_EQ(model_part_rebuild(m, n, kScratchAt), kScratchAt); },
  };
  (void)sent();  // the set-up's own commands
  // Opens a new ordering table once the set-up's commands are drained, so that whatever sent()
  // returns later was queued by the operations under test.
  ot_begin_frame(0);
  const uint32_t top = g_System.resident_top;
  const std::vector<uint8_t> before(emu::to_ptr<uint8_t>(kModelAt), emu::to_ptr<uint8_t>(used_end));
  for (const auto& op : ops) op(m);
  EXPECT_EQ(std::memcmp(before.data(), emu::to_ptr<uint8_t>(kModelAt), before.size()), 0);
  EXPECT_TRUE(sent().empty());
  EXPECT_EQ(g_System.resident_top, top);
  // Seventeen refused operations share this report number and raise it once.
  EXPECT_EQ(boxes.reports("class\\c_model", 3003), 1u);
}

// A texture set of four records in console memory, registered as one set so its count is known.
struct TextureSet {
  TextureRecord* records;
  explicit TextureSet(uint32_t at) {
    records = emu::to_ptr<TextureRecord>(at);
    // The owner record sits right after the four texture records, and each record points back to
    // it, which is how the set's texture count is found from a record.
    auto* owner = emu::to_ptr<VramSetRecord>(at + 4 * sizeof(TextureRecord));
    *owner = VramSetRecord{};
    owner->texture_count = 4;
    owner->first = emu::cptr<TextureRecord>{at};
    for (uint32_t i = 0; i < 4; ++i) {
      records[i] = TextureRecord{};
      // TBP, TBW, PSM 8-bit, the upper word's low bits (TH top, TCC, TFX) all clear.
      records[i].tex0 = 0x100 * (i + 1) | uint64_t(0x13) << 20 | uint64_t(0x40 * (i + 1)) << 37;
      records[i].format = 0x13;
      records[i].clut_block = uint16_t(0x40 * (i + 1));
      records[i].palette_count = 4;
      records[i].set = emu::cptr<VramSetRecord>{emu::to_addr(owner)};
    }
  }
};

// Joins the two TEX0 words of a strip's packet into the form vram_tex_regs returns.
uint64_t tex0_of(const Model* m, uint32_t p, uint32_t s) {
  const uint32_t* q = strip_packet(m, p, s);
  return uint64_t(q[5]) << 32 | q[4];
}

TEST_F(ModelOpsTest, TextureSourceAndPaletteBanks) {
  TextureSet first(kScratchAt), second(kScratchAt + 0x1000);
  fixture::ModelChunkSpec spec;
  spec.parts.resize(2);
  // The last two arguments are the strip's texture number and palette bank, as the expected
  // register values below show.
  spec.parts[0].strips = {fixture::strip_spec(4, 0, 1), fixture::strip_spec(4, 2, 0)};
  spec.parts[1].strips = {fixture::strip_spec(4, 1, 2)};
  Model* m = build(spec, first.records);
  EXPECT_EQ(tex0_of(m, 0, 1), vram_tex_regs(first.records, 2, 0));

  // The 1 is added to the strips' texture numbers, so textures 0, 2 and 1 become 1, 3 and 2 of the
  // second set. Their palette banks stay as they were.
  model_set_texture_source(m, second.records, 1);
  EXPECT_EQ(m->texture_set, emu::to_addr(second.records));
  EXPECT_EQ(tex0_of(m, 0, 0), vram_tex_regs(second.records, 1, 1));
  EXPECT_EQ(tex0_of(m, 0, 1), vram_tex_regs(second.records, 3, 0));
  EXPECT_EQ(tex0_of(m, 1, 0), vram_tex_regs(second.records, 2, 2));

  // A palette bank keeps the packet's TCC (set by the alpha test) and its lower word.
  model_part_set_alpha_ref(m, 0, 64);
  const uint64_t old = tex0_of(m, 0, 0);
  model_set_palette_bank(m, 3);
  // The mask drops the low five bits of the upper word, which come from the old packet instead.
  // The bank is looked up with the strip's own texture number 0, without the offset of 1 given to
  // the texture source.
  const uint64_t want_upper = (vram_tex_regs(second.records, 0, 3) >> 32) & ~0x1Full;
  EXPECT_EQ(tex0_of(m, 0, 0) >> 32, want_upper | ((old >> 32) & 0x1F));
  EXPECT_TRUE(tcc(m, 0, 0));
  EXPECT_EQ(uint32_t(tex0_of(m, 0, 0)), uint32_t(old));
  EXPECT_NE(tex0_of(m, 0, 0) >> 32, old >> 32);  // the CLUT base moved

  const uint64_t part0 = tex0_of(m, 0, 1);
  model_part_set_palette(m, 1, 1);
  EXPECT_EQ(tex0_of(m, 1, 0) >> 32, (vram_tex_regs(second.records, 1, 1) >> 32) & ~0x1Full);
  EXPECT_EQ(tex0_of(m, 0, 1), part0);
}

TEST_F(ModelOpsTest, TextureNumberPastTheSetKeepsThePacket) {
  test::BoxRecorder boxes;
  TextureSet set(kScratchAt);
  fixture::ModelChunkSpec spec;
  spec.parts[0].strips = {fixture::strip_spec(4, 1, 0), fixture::strip_spec(4, 3, 0)};
  Model* m = build(spec, set.records);
  // Saved before the change, because the strip whose number falls outside the set must keep this
  // value while the other strip is still updated.
  const uint64_t kept = tex0_of(m, 0, 1);
  model_set_texture_source(m, set.records, 2);  // 1 + 2 is in the set, 3 + 2 is not
  EXPECT_EQ(tex0_of(m, 0, 0), vram_tex_regs(set.records, 3, 0));
  EXPECT_EQ(tex0_of(m, 0, 1), kept);
  EXPECT_EQ(boxes.reports("class\\c_model", 3004), 1u);
}

TEST_F(ModelOpsTest, LightMatricesOfTheCurrentFrameBuffer) {
  Model* m = build({});
  Mat4 colour{}, direction{};
  colour.row[1] = Vec4{1, 2, 3, 4};
  direction.row[2] = Vec4{5, 6, 7, 8};
  // Selects which of the model's two buffers the light setters write; buffer 0 is copied
  // beforehand to show it is not touched.
  g_System.buffer_index = 1;
  const Mat4 buffer0 = *emu::to_ptr<Mat4>(m->buffer[0].light_colour);
  model_set_light_colour_matrix(m, colour);
  model_set_light_direction_matrix(m, direction);
  EXPECT_EQ(*emu::to_ptr<Mat4>(m->buffer[1].light_colour), colour);
  EXPECT_EQ(*emu::to_ptr<Mat4>(m->buffer[1].light_direction), direction);
  EXPECT_EQ(*emu::to_ptr<Mat4>(m->buffer[0].light_colour), buffer0);

  model_reset_light_colours(m);
  const Mat4& c = *emu::to_ptr<Mat4>(m->buffer[1].light_colour);
  for (int r = 0; r < 4; ++r) {
    EXPECT_EQ(c.row[r].x, 1.0f);
    EXPECT_EQ(c.row[r].y, 1.0f);
    EXPECT_EQ(c.row[r].z, 1.0f);
  }
  // Row 1 had 4 as its fourth word from the matrix set above, so the reset writes three words per
  // row. The direction matrix, by contrast, is cleared completely, its 8 included.
  EXPECT_EQ(c.row[1].w, 4.0f);  // the fourth words stay
  EXPECT_EQ(*emu::to_ptr<Mat4>(m->buffer[1].light_direction), Mat4{});
}

}  // namespace
