/*
 * Tests how a model chunk is checked, relocated, sized and turned into a Model with its buffer,
 * all in emulated memory at fixed addresses. A chunk is built as host bytes, copied in by place(),
 * and then either built through model_buffer_size and model_init or handed to model_chunk_check.
 * Relocation turns the chunk's offsets into addresses in place, so several tests compare memory
 * with the untouched host bytes. The damage tables change one good chunk in many ways and expect a
 * refusal at a given report site.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>

#include "box_recorder.h"
#include "class/c_model.h"
#include "class/c_system.h"
#include "diag/dbg_output.h"
#include "emu/memory/console_memory.h"
#include "fixtures/fixtures.h"

namespace {

// The three areas are 1 MB apart, which leaves room for the chunks that build() places. The 2.4 MB
// chunk further down runs over the other two areas, so it is checked there but not built.
constexpr uint32_t kChunkAt = 0x00200000;
constexpr uint32_t kModelAt = 0x00300000;
constexpr uint32_t kBufferAt = 0x00400000;

// Shared by both hooks. For a scroll, palette holds the hook's third argument and delay holds the
// table.
struct Flip {
  uint32_t part, texture, palette, delay;
};
std::vector<Flip> g_flips;
std::vector<Flip> g_scrolls;
// Outlives the tests because SetUp hands its address to the model code, and its callbacks record
// into the two globals since they capture nothing.
const ModelTexAnimHooks kHooks{[](uint32_t p, uint32_t t, uint32_t a, uint32_t d, Model*) {
                                 g_flips.push_back({p, t, a, d});
                               },
                               [](uint32_t p, uint32_t t, uint32_t n, uint32_t table, Model*) {
                                 g_scrolls.push_back({p, t, n, table});
                               }};

class ModelTest : public ::testing::Test {
 protected:
  // Memory and the system object are cleared before the static blocks, the arena and the frame are
  // set up, so nothing carries over from an earlier test.
  void SetUp() override {
    emu::mem_clear_all();
    g_System = SystemObject{};
    ASSERT_TRUE(sys_static_blocks_init());
    sys_arena_select();
    ot_begin_frame(0);
    g_flips.clear();
    g_scrolls.clear();
    model_set_texanim_hooks(&kHooks);
  }
  void TearDown() override { model_set_texanim_hooks(nullptr); }

  // A second call overwrites the first chunk at the same address; bytes past the end of a shorter
  // chunk stay as they were.
  uint32_t place(const fixture::Bytes& chunk) {
    std::memcpy(emu::to_ptr<uint8_t>(kChunkAt), chunk.data(), chunk.size());
    return kChunkAt;
  }
  // Sizes the chunk first and then builds it, and requires that the build used exactly the size
  // promised. A second call reuses the same addresses, so pointers from an earlier build then show
  // the new model.
  Model* build(const fixture::ModelChunkSpec& spec, uint32_t* used = nullptr) {
    const uint32_t chunk = place(fixture::model_chunk(spec));
    Model* m = emu::to_ptr<Model>(kModelAt);
    *m = Model{};
    const uint32_t size = model_buffer_size(chunk);
    const uint32_t end = model_init(m, chunk, nullptr, kBufferAt, 0);
    EXPECT_EQ(end - kBufferAt, size);
    if (used) *used = end - kBufferAt;
    return m;
  }
  // Reads from the host copy, whose words are still plain offsets.
  const uint32_t* words(const fixture::Bytes& b, uint32_t offset) {
    return reinterpret_cast<const uint32_t*>(b.data() + offset);
  }
};

TEST_F(ModelTest, NoSkeletonGivesOneRootChildJointAndRelocatesOnce) {
  // A second copy of the same chunk that stays unrelocated, for comparison with the one in memory.
  const fixture::Bytes bytes = fixture::model_chunk({});
  Model* m = build({});
  EXPECT_EQ(m->joint_count, 1);
  EXPECT_EQ(emu::to_ptr<ModelChunk>(kChunkAt)->joint_count, 1);
  const ModelJoint* j = model_joint(m, 0);
  // Without a skeleton the single joint hangs directly from the model's root matrix.
  EXPECT_EQ(j->parent_matrix, emu::to_addr(&m->root));
  EXPECT_EQ(j->local.row[3], (Vec4{0, 0, 0, 1}));
  EXPECT_EQ(j->inverse_bind.row[3], (Vec4{0, 0, 0, 1}));
  // Sizing and init both relocate: the descriptor's offset gained the chunk address once.
  const uint32_t strips = *words(bytes, fixture::model_record_offset(0) + 0x20);
  const auto* rec = emu::to_ptr<ModelPartRecord>(kChunkAt + fixture::model_record_offset(0));
  EXPECT_EQ(rec->strips, kChunkAt + strips);
  const auto* d = emu::to_ptr<StripDescriptor>(rec->strips);
  // The positions word is 4 bytes into a descriptor.
  EXPECT_EQ(d->positions, kChunkAt + *words(bytes, strips + 4));
}

// Two relocations followed by one undo must give back the original bytes, which holds only if the
// second relocation changes nothing.
TEST_F(ModelTest, UnrelocateRestoresEveryOffsetAndReports) {
  test::BoxRecorder boxes;
  fixture::ModelChunkSpec spec;
  spec.parts[0].strips[0].morph_targets = 2;
  spec.parts[0].flags = 0x80;
  spec.parts[0].scroll_table = true;
  spec.joints = {{255, 2, 1, 0, 0}, {0, 2, 0, 1, 0}};
  const fixture::Bytes bytes = fixture::model_chunk(spec);
  const uint32_t chunk = place(bytes);
  model_chunk_relocate(chunk);
  model_chunk_relocate(chunk);
  model_chunk_unrelocate(chunk);
  EXPECT_EQ(std::memcmp(emu::to_ptr<uint8_t>(chunk), bytes.data(), bytes.size()), 0);
  EXPECT_LE(boxes.reports("class\\c_model_base", 217), 1u);
  // Format 1 with colour sets round-trips too, and is not sized.
  fixture::ModelChunkSpec colour;
  colour.parts[0].id_class = 1;
  colour.parts[0].colour_sets = 2;
  const fixture::Bytes cb = fixture::model_chunk(colour);
  place(cb);
  // A size of 0 stands for a chunk that is not sized; build() would not suit this one.
  EXPECT_EQ(model_buffer_size(chunk), 0u);
  model_chunk_unrelocate(chunk);
  EXPECT_EQ(std::memcmp(emu::to_ptr<uint8_t>(chunk), cb.data(), cb.size()), 0);
}

// Group 0x80 alone hides a part, while 0x81 leaves it visible.
TEST_F(ModelTest, GroupsIdsAndColoursFromTheRecord) {
  fixture::ModelChunkSpec spec;
  spec.parts.resize(4);
  spec.parts[0].groups = 0x80;
  spec.parts[1].groups = 0x81;
  spec.parts[1].part_id = 9;
  spec.parts[2].green = 7;
  spec.parts[2].blue = 9;
  spec.parts[3].red = 10;
  spec.parts[3].green = 20;
  spec.parts[3].blue = 30;
  Model* m = build(spec);
  EXPECT_TRUE(model_part(m, 0)->flags & kPartHidden);
  EXPECT_FALSE(model_part(m, 1)->flags & kPartHidden);
  // Part id 9 gives 9 + 247 = 256, and with bit 7 set 384.
  EXPECT_EQ(model_part(m, 1)->material_packet[20], (9u + 247u) | 0x80u);
  // Part 0 names no id, so one between 188 and 246 is derived for it.
  const uint32_t id0 = model_part(m, 0)->material_packet[20];
  EXPECT_GE(id0, 188u);
  EXPECT_LE(id0, 246u);
  const float* c2 = reinterpret_cast<const float*>(model_part(m, 2)->material_packet + 24);
  const float* c3 = reinterpret_cast<const float*>(model_part(m, 3)->material_packet + 24);
  // Part 2 sets green and blue but no red, and the three components come out as 152; part 3 sets
  // red as well and keeps its own colour.
  EXPECT_EQ(c2[0], 152.0f);
  EXPECT_EQ(c2[1], 152.0f);
  EXPECT_EQ(c2[2], 152.0f);
  EXPECT_EQ(c3[0], 10.0f);
  EXPECT_EQ(c3[2], 30.0f);
  // The same build at the same addresses derives the same id.
  Model* again = build(spec);
  EXPECT_EQ(model_part(again, 0)->material_packet[20], id0);
}

// Each joint lists parent, type and offset. Joint 1 lies at (1, 2, 3) + (10, 0, 0) = (11, 2, 3),
// so its inverse bind moves by (-11, -2, -3). Joint 2, of type 8, keeps its local offset but gets
// identity for both the inverse bind and the parent.
TEST_F(ModelTest, JointsBindPose) {
  fixture::ModelChunkSpec spec;
  spec.joints = {{255, 2, 1, 2, 3}, {0, 2, 10, 0, 0}, {1, 8, 5, 5, 5}};
  Model* m = build(spec);
  ASSERT_EQ(m->joint_count, 3);
  EXPECT_EQ(model_joint(m, 1)->inverse_bind.row[3], (Vec4{-11, -2, -3, 1}));
  // The start of the world array is joint 0's matrix, the parent of joint 1.
  EXPECT_EQ(model_joint(m, 1)->parent_matrix, m->world);
  const ModelJoint* free = model_joint(m, 2);
  Mat4 identity{};
  identity.row[0].x = identity.row[1].y = identity.row[2].z = identity.row[3].w = 1;
  EXPECT_EQ(free->inverse_bind, identity);
  EXPECT_EQ(free->local.row[3], (Vec4{5, 5, 5, 1}));
  EXPECT_EQ(*emu::to_ptr<Mat4>(free->parent_matrix), identity);
}

TEST_F(ModelTest, WorldMatrixOnlyForAJointOfTheModel) {
  fixture::ModelChunkSpec spec;
  spec.joints = {{255, 2, 0, 0, 0}, {0, 2, 1, 0, 0}, {1, 2, 1, 0, 0}};
  Model* m = build(spec);
  ASSERT_EQ(m->joint_count, 3);
  Mat4* world = emu::to_ptr<Mat4>(m->world);
  // A copy of the model whose world address is cleared, to test a valid joint index without
  // matrices.
  Model no_world = *m;
  no_world.world = 0;
  struct Case {
    Model* model;
    uint32_t joint;
    Mat4* expected;
  };
  // Joint 3 is the first index past the count, and 0xFFFFFFFF would be -1 if it were treated as
  // signed.
  const Case cases[] = {
      {m, 0, world},           {m, 2, world + 2},     {m, 3, nullptr}, {m, 0xFFFFFFFF, nullptr},
      {&no_world, 0, nullptr}, {nullptr, 0, nullptr},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(model_world_matrix(c.model, c.joint), c.expected) << c.joint;
    const Model* read_only = c.model;
    EXPECT_EQ(model_world_matrix(read_only, c.joint), c.expected) << c.joint;
  }
}

TEST_F(ModelTest, PartFlagsAndPrivateCopies) {
  fixture::ModelChunkSpec spec;
  spec.parts.resize(3);
  spec.parts[0].flags = 0x1 | 0x20 | 0x400 | 0x40;
  spec.parts[0].alpha = 0x1234;
  spec.parts[0].flip_a = 3;
  spec.parts[0].flip_b = 4;
  spec.parts[0].flip_c = 5;
  spec.parts[1].flags = 0x80 | 0x8 | 0x4;
  spec.parts[1].scroll_table = true;
  spec.parts[1].scroll_mask_a = 6;
  spec.parts[1].scroll_mask_b = 7;
  spec.parts[2].strips[0].morph_targets = 2;
  Model* m = build(spec);
  const ModelPart* p0 = model_part(m, 0);
  // The low byte 0x34 stays in place and the high byte 0x12 moves up to bit 24.
  EXPECT_EQ(p0->material_packet[8], 0x34u | (0x12u << 24));  // ALPHA from the record
  EXPECT_EQ(p0->material_packet[20], 128u);                  // blended parts read id 128
  // 0x3C without 0x20 is 0x1C, and adding 0x40 gives 0x5C.
  EXPECT_EQ(p0->material_packet[12], (0x3Cu & ~0x20u) | 0x40u);
  EXPECT_TRUE(p0->flags & kPartNoFog);
  // One of the three parts asks for a flip, so the hook runs once.
  ASSERT_EQ(g_flips.size(), 1u);
  EXPECT_EQ(g_flips[0].texture, 3u);
  EXPECT_EQ(g_flips[0].delay, 5u);

  const ModelPart* p1 = model_part(m, 1);
  EXPECT_EQ(p1->flags & 0xC, 0xCu);
  EXPECT_TRUE(p1->flags & kPartOwnsDescriptors);
  const StripDescriptor* a = model_strip(p1, 0, 0);
  const StripDescriptor* b = model_strip(p1, 0, 1);
  EXPECT_NE(a, b);
  EXPECT_NE(a->texcoords, b->texcoords);
  EXPECT_EQ(a->positions, b->positions);  // only the scrolled array is private
  // Both copies start out equal to each other, at 4 bytes per vertex.
  EXPECT_EQ(std::memcmp(emu::to_ptr<uint8_t>(a->texcoords), emu::to_ptr<uint8_t>(b->texcoords),
                        a->vertex_count * 4),
            0);
  ASSERT_EQ(g_scrolls.size(), 1u);
  // The two scroll masks arrive in the fields named texture and palette.
  EXPECT_EQ(g_scrolls[0].texture, 6u);
  EXPECT_EQ(g_scrolls[0].palette, 7u);

  const ModelPart* p2 = model_part(m, 2);
  EXPECT_EQ(p2->morph_count, 2);
  EXPECT_EQ(p2->morph_word, 0x1234u);
  // A morphed part needs separate positions per buffer, since a morph writes the current one and
  // leaves the other.
  EXPECT_NE(model_strip(p2, 0, 0)->positions, model_strip(p2, 0, 1)->positions);
}

// Damage put into a good chunk, and the site that reports it.
struct Damage {
  const char* what;
  // The site number the check must report under kModelSite; several kinds of damage share one.
  int line;
  void (*apply)(fixture::Bytes&);
};

// Copies bytes, so the offset need not be aligned. The caller must leave room for four bytes, as
// nothing is checked.
void put32(fixture::Bytes& b, uint32_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); }
uint32_t get32(const fixture::Bytes& b, uint32_t at) {
  uint32_t v;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}
void put16(fixture::Bytes& b, uint32_t at, uint16_t v) { std::memcpy(b.data() + at, &v, 2); }
constexpr uint32_t kRec = fixture::model_record_offset(0);
constexpr uint32_t kRec1 = fixture::model_record_offset(1);
// Part p's first strip descriptor and the skeleton block.
uint32_t strip0(const fixture::Bytes& b, uint32_t p = 0) {
  return get32(b, fixture::model_record_offset(p) + 0x20);
}
// The word at header offset 12 is the skeleton block's offset, valid as such only before
// relocation.
uint32_t skeleton(const fixture::Bytes& b) { return get32(b, 12); }

constexpr const char* kModelSite = "class\\c_model";

// Places the chunk so that it ends where the main stack region does: a read past its end faults.
uint32_t place_at_region_end(const fixture::Bytes& b) {
  const uint32_t at = emu::kMainStackBase + emu::kMainStackSize - uint32_t(b.size());
  std::memcpy(emu::to_ptr<uint8_t>(at), b.data(), b.size());
  return at;
}

// Checks every damaged copy of good: refused, reported at its own site.
void expect_refused(const fixture::Bytes& good, const Damage* table, size_t n) {
  // The undamaged chunk must pass first, or the refusals below would prove nothing about the
  // damage.
  ASSERT_TRUE(model_chunk_check(place_at_region_end(good), uint32_t(good.size())));
  for (size_t i = 0; i < n; ++i) {
    const Damage& d = table[i];
    fixture::Bytes bad = good;
    d.apply(bad);
    const uint32_t at = place_at_region_end(bad);
    // A site reports once until forgotten, so entries sharing a number such as 902 would otherwise
    // find no report after the first.
    DbgReportOnceForgetAll();
    test::BoxRecorder boxes;
    EXPECT_FALSE(model_chunk_check(at, uint32_t(bad.size()))) << d.what;
    EXPECT_EQ(boxes.reports(kModelSite, d.line), 1u) << d.what;
  }
}

TEST_F(ModelTest, ChunkCheckRefusesDamage) {
  // The entries write raw offsets: byte 0 is the part count, byte 2 the joint count, byte 8
  // carries the relocated mark, and record word 0x20 names the strip table. In a descriptor, the
  // vertex count is at 0, positions at 4 and the morph table at 24.
  const Damage table[] = {
      {"strip table past the end", 903,
       [](fixture::Bytes& b) { put32(b, kRec + 0x20, uint32_t(b.size())); }},
      {"vertex count too large", 904, [](fixture::Bytes& b) { put16(b, strip0(b), 0x7FFF); }},
      {"part count too large", 901, [](fixture::Bytes& b) { b[0] = 0xFF; }},
      {"morph target past the end", 905,
       [](fixture::Bytes& b) { put32(b, get32(b, strip0(b) + 24), uint32_t(b.size())); }},
      {"already relocated", 907, [](fixture::Bytes& b) { b[8] |= 0x80; }},
      {"parent after child", 902,
       [](fixture::Bytes& b) { b[skeleton(b) + get32(b, skeleton(b))] = 1; }},
      {"skeleton block past the end", 902,
       [](fixture::Bytes& b) { put32(b, 12, uint32_t(b.size()) - 8); }},
      {"no joints in the skeleton block", 902,
       [](fixture::Bytes& b) {
         // Both counts are cleared; with the header's count left at 2, the refusal could come from
         // the mismatch between the two.
         put16(b, skeleton(b) + 12, 0);
         b[2] = 0;
       }},
      {"more joints in the header than in the block", 902, [](fixture::Bytes& b) { b[2] = 3; }},
      {"parent table past the end", 902,
       [](fixture::Bytes& b) {
         // The table starts on the chunk's last byte, so the second joint's parent lies just
         // outside.
         put32(b, skeleton(b), uint32_t(b.size()) - skeleton(b) - 1);
         b.back() = 255;  // a first parent the order test lets pass
       }},
      {"type table past the end", 902,
       [](fixture::Bytes& b) { put32(b, skeleton(b) + 4, uint32_t(b.size()) - skeleton(b) - 1); }},
      {"bind table past the end", 902,
       [](fixture::Bytes& b) { put32(b, skeleton(b) + 8, uint32_t(b.size()) - skeleton(b) - 16); }},
      {"two parts name one strip table", 909,
       [](fixture::Bytes& b) { fixture::model_chunk_share_strips(b, 0, 1); }},
      {"two strips name one morph table", 909,
       [](fixture::Bytes& b) { put32(b, strip0(b, 1) + 24, get32(b, strip0(b) + 24)); }},
      {"a strip table over the part records", 909,
       [](fixture::Bytes& b) { put32(b, kRec1 + 0x20, kRec + 0x20); }},
      {"a morph table over a strip table", 909,
       [](fixture::Bytes& b) { put32(b, strip0(b, 1) + 24, strip0(b) + 8); }},
      {"a strip table over the skeleton block", 909,
       [](fixture::Bytes& b) { put32(b, kRec1 + 0x20, skeleton(b)); }},
      {"positions off their word boundary", 904,
       [](fixture::Bytes& b) { put32(b, strip0(b) + 4, get32(b, strip0(b) + 4) + 2); }},
      {"strip table off its word boundary", 903,
       [](fixture::Bytes& b) { put32(b, kRec + 0x20, strip0(b) + 2); }},
  };
  // Two parts with a morph target each and two joints, so that the entries about shared tables and
  // parent order have a second item to collide with.
  fixture::ModelChunkSpec spec;
  spec.parts.resize(2);
  spec.parts[0].strips[0].morph_targets = 1;
  spec.parts[1].strips[0].morph_targets = 1;
  spec.joints = {{255, 2, 0, 0, 0}, {0, 2, 0, 0, 0}};
  const fixture::Bytes good = fixture::model_chunk(spec);
  place(good);
  // The same good bytes are refused when the size given is 16 bytes short.
  EXPECT_FALSE(model_chunk_check(kChunkAt, uint32_t(good.size()) - 16));
  expect_refused(good, table, std::size(table));
}

TEST_F(ModelTest, ChunkCheckRefusesDamagedColourSets) {
  const Damage table[] = {
      {"colour-set table past the end", 906,
       [](fixture::Bytes& b) { put32(b, strip0(b) + 20, uint32_t(b.size()) - 4); }},
      {"colour set past the end", 906,
       [](fixture::Bytes& b) { put32(b, get32(b, strip0(b) + 20) + 4, uint32_t(b.size()) - 8); }},
      {"two strips name one colour-set table", 909,
       [](fixture::Bytes& b) { put32(b, strip0(b, 1) + 20, get32(b, strip0(b) + 20)); }},
      {"colour sets without colour arrays", 906, [](fixture::Bytes& b) { b[kRec + 0x1A] = 2; }},
  };
  // The colour-set table hangs from descriptor word 20, and two parts with two sets each give the
  // sharing case its second table.
  fixture::ModelChunkSpec spec;
  spec.parts.resize(2);
  for (fixture::ModelPartSpec& p : spec.parts) {
    p.id_class = 1;
    p.colour_sets = 2;
  }
  expect_refused(fixture::model_chunk(spec), table, std::size(table));
}

// 255 strips over one set of 65,535-vertex arrays, each copied twice for its scrolling
// coordinates: about 134 MB of layout from a chunk of 2.4 MB.
TEST_F(ModelTest, ChunkWhoseLayoutNoMemoryCouldHoldIsRefused) {
  // For the scroll copies alone, 255 * 65535 * 4 bytes * 2 buffers is 133,691,400 bytes. Both
  // formats must be refused on the total, although the chunk itself lies within its size.
  for (uint8_t format : {0, 1}) {
    SCOPED_TRACE(int(format));
    fixture::ModelChunkSpec spec;
    spec.parts[0].id_class = format;
    spec.parts[0].flags = 0x80;
    spec.parts[0].scroll_table = true;
    spec.parts[0].strips = {fixture::strip_spec(65535)};
    const fixture::Bytes chunk = fixture::model_chunk_shared_strips(spec, 255);
    place(chunk);
    DbgReportOnceForgetAll();
    test::BoxRecorder boxes;
    EXPECT_FALSE(model_chunk_check(kChunkAt, uint32_t(chunk.size())));
    EXPECT_EQ(boxes.reports(kModelSite, 910), 1u);
    EXPECT_EQ(boxes.count(), 1u);
  }
}

// Part 1's strip table starts 8 bytes into the header, so its positions word is the header's
// skeleton word: a relocation adds the chunk address there twice, and no undoing gives the
// chunk back.
TEST_F(ModelTest, ChunkWhoseTablesOverlapIsLeftAsItWasRead) {
  fixture::ModelChunkSpec spec;
  spec.parts.resize(2);
  fixture::Bytes bytes = fixture::model_chunk(spec);
  put32(bytes, kRec1 + 0x20, 8);
  const uint32_t size = uint32_t(bytes.size());
  const uint32_t chunk = place(bytes);
  // Takes a fresh snapshot of the chunk's memory at each call, to compare before and after an
  // operation.
  const auto now = [&] {
    const uint8_t* p = emu::to_ptr<uint8_t>(chunk);
    return fixture::Bytes(p, p + size);
  };
  EXPECT_FALSE(model_chunk_check(chunk, size));
  EXPECT_EQ(now(), bytes);

  // As a later load finds it present: relocated by whatever placed it before.
  model_chunk_relocate(chunk);
  const fixture::Bytes read = now();
  // Makes sure the relocation did reach the shared word, so that the steps below start from a
  // changed chunk.
  ASSERT_EQ(get32(read, 12), chunk);
  DbgReportOnceForgetAll();
  test::BoxRecorder boxes;
  // The undo must leave the bytes alone and report at 911, since subtracting the address would not
  // restore the chunk.
  model_chunk_unrelocate(chunk);
  EXPECT_FALSE(model_chunk_check(chunk, size));
  EXPECT_EQ(now(), read);
  EXPECT_EQ(get32(now(), 12), chunk);
  EXPECT_EQ(boxes.reports(kModelSite, 911), 1u);
}

// The check lets a part without strips name its table at the very end of the chunk; nothing
// reads there.
TEST_F(ModelTest, PartWithoutStripsMayNameItsTableAtTheChunksEnd) {
  fixture::ModelChunkSpec spec;
  spec.parts.resize(2);
  spec.parts[1].strips.clear();
  fixture::Bytes bytes = fixture::model_chunk(spec);
  put32(bytes, kRec1 + 0x20, uint32_t(bytes.size()));
  // The table's address is now the end of the region, so a read through it would fault in the
  // check, the sizing or the build.
  const uint32_t chunk = place_at_region_end(bytes);
  ASSERT_TRUE(model_chunk_check(chunk, uint32_t(bytes.size())));
  Model* m = emu::to_ptr<Model>(kModelAt);
  *m = Model{};
  const uint32_t size = model_buffer_size(chunk);
  // The build must still end where the sizing said, with the empty part included.
  EXPECT_EQ(model_init(m, chunk, nullptr, kBufferAt, 0), kBufferAt + size);
  EXPECT_EQ(model_part(m, 1)->strip_count, 0);
}

}  // namespace
