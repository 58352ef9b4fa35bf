/*
 * Builds small models in emulated console memory, draws them, and reads back the DMA tags, packets
 * and material words that drawing leaves there. A test usually calls build(), sets part flags and
 * depths, then calls model_draw or one of the pass functions and follows tag addresses through
 * memory. Inserts into depth list 0 are caught by view hooks and stored in g_list0, while the 2D
 * list and layer 7 are read from the real global state. Some tests go further and run the finished
 * chain through the DMA and VIF interpreters to see which micro programs start and on which
 * strips. Loops call new_frame() before each build so that one case cannot see the packets or list
 * entries of the last.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "../emu/gs_doubles.h"
#include "base/calc.h"
#include "box_recorder.h"
#include "class/c_model.h"
#include "class/c_prim_list.h"
#include "class/c_system.h"
#include "console_scene.h"
#include "emu/memory/console_memory.h"
#include "fixtures/fixtures.h"
#include "sdk/vu0_math.h"

namespace {

// build() uses the same three areas each time, so a second build in one test replaces the first
// model, and pointers into the old one then refer to the new one.
constexpr uint32_t kChunkAt = 0x00200000;
constexpr uint32_t kModelAt = 0x00300000;
constexpr uint32_t kBufferAt = 0x00400000;
constexpr uint32_t kScratchAt = 0x00600000;  // sphere centres, slots, spare descriptors

// The tag id sits in the top bits of a DMA tag's first word and the quadword count in its low 16
// bits, so kIdRef | 3 is a reference to three quadwords.
constexpr uint32_t kIdNext = 0x20000000, kIdRef = 0x30000000, kIdCall = 0x50000000;
constexpr uint32_t kIdRet = 0x60000000, kIdEnd = 0x70000000;

// Indexes count 32-bit words, so on a DMA tag [0] is id and count and [1] is the address.
uint32_t* w(uint32_t addr) { return emu::to_ptr<uint32_t>(addr); }

// What the view object would answer; depth-list inserts are recorded.
struct ListInsert {
  uint32_t start, end;
  int32_t depth;
};
std::vector<ListInsert> g_list0;
// The hooks hand out pointers to these, so a value set at any time before the draw is the one the
// draw sees.
Mat4 g_view, g_view_screen;
uint32_t g_fog_colour = 0;
float g_fog_scale = 0;
// The hooks are plain function pointers, so the lambdas can capture nothing and what they record
// must be global.
const ModelViewHooks kView{[](DmaTag* s, DmaTag* e, int32_t d) {
                             g_list0.push_back({emu::to_addr(s), emu::to_addr(e), d});
                           },
                           [] { return static_cast<const Mat4*>(&g_view); },
                           [] { return static_cast<const Mat4*>(&g_view_screen); },
                           [] { return g_fog_colour; }, [] { return g_fog_scale; }};

Mat4 identity() {
  Mat4 m;
  Vu0IdentityMatrix(m);
  return m;
}

// Row-vector product a x b: apply a, then b.
Mat4 mul(const Mat4& a, const Mat4& b) {
  Mat4 r{};
  // Reads the four rows as 16 consecutive floats: element 4 * i + j is row i, column j. The plain
  // loops keep expected values independent of the matrix routines under test.
  const float* pa = &a.row[0].x;
  const float* pb = &b.row[0].x;
  float* pr = &r.row[0].x;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += pa[4 * i + k] * pb[4 * k + j];
      pr[4 * i + j] = s;
    }
  return r;
}

void expect_near(const Mat4& got, const Mat4& want, const char* what) {
  const float* g = &got.row[0].x;
  const float* e = &want.row[0].x;
  // The tolerance is absolute. A reported element number splits into row and column by 4: element
  // 13 is row 3, column 1, part of the translation.
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(g[i], e[i], 1e-4f) << what << " element " << i;
}

// Gives each test a reset system object, identity camera and view matrices, zero fog and the
// recording hooks. With identity matrices a depth can be written straight into a part's centre.
class ModelDraw : public test::GsFixture {
 protected:
  void SetUp() override {
    GsFixture::SetUp();
    // Drops what an earlier test left behind, such as a shortened packet arena or a set pause
    // byte. It comes before the initialisation calls because it overwrites the whole object.
    g_System = SystemObject{};
    ASSERT_TRUE(sys_static_blocks_init());
    EmuInitMicroProgramTags();
    new_frame();
    CameraScreenMatrix = identity();  // depth = the point's z
    CameraClipMatrix = identity();
    g_view = g_view_screen = identity();
    g_fog_colour = 0;
    g_fog_scale = 0;
    model_set_view_hooks(&kView);
  }
  void TearDown() override {
    // Also removes the separate hook set that one test installs for itself.
    model_set_view_hooks(nullptr);
    GsFixture::TearDown();
  }
  // Starts an empty frame for buffer 0: arena, ordering table, 2D lists and recorded inserts. A
  // model built earlier stays in place, which tests use to carry part state from one frame to the
  // next.
  void new_frame() {
    sys_arena_select();
    ot_begin_frame(0);
    prim_lists_init();
    g_list0.clear();
  }

  Model* build(const fixture::ModelChunkSpec& spec) {
    Model* m = test::place_model(spec, kChunkAt, kModelAt, kBufferAt);
    // Selects the model's buffer for the current frame. The checks after a draw read buffer[0] and
    // chain[0], matching the ot_begin_frame(0) in new_frame().
    model_select_frame_buffer(m);
    return m;
  }
  static fixture::ModelChunkSpec parts(size_t n) {
    fixture::ModelChunkSpec spec;
    spec.parts.resize(n);
    return spec;
  }
  static void place(Model* m, uint32_t part, float z) {
    // The accessor returns a const record, hence the cast. Depth slots are 64 units wide: z 4128
    // gives 4128 >> 6 = 64.
    const_cast<ModelPartRecord*>(model_part_record(model_part(m, part)))->centre[2] = z;
  }

  // Whether the part's tag slot of frame buffer b names micro program n.
  static bool names(const ModelPart* part, int n, uint32_t b = 0) {
    // The slot holds a copy of the program's two-word tag, so both words must match.
    const uint32_t* slot = w(part->chain[b].program_slot);
    const uint32_t* symbol = w(EmuMicroProgramSymbol(n));
    return slot[0] == symbol[0] && slot[1] == symbol[1];
  }
  // The addresses the model's own chain runs through, header to closing end tag.
  static std::vector<uint32_t> linked(const Model* m, uint32_t b = 0) {
    std::vector<uint32_t> out;
    // The quadword after the header reference is a next tag, and its address word is where the
    // parts begin.
    uint32_t a = w(m->buffer[b].header_ref + 16)[1];
    // The limit of 64 steps ends the walk if a wrong link makes the chain loop.
    for (int n = 0; n < 64 && a != m->buffer[b].end_tag; ++n) {
      // Each stop is matched against the parts' chain_start. A match goes on through that part's
      // next_tag; an address belonging to no part is taken as a two-pass block, whose onward link
      // is 480 bytes further on.
      out.push_back(a);
      uint32_t next = 0;
      for (uint32_t i = 0; i < m->part_count; ++i)
        if (model_part(m, i)->chain[b].chain_start == a)
          next = w(model_part(m, i)->chain[b].next_tag)[1];
      if (next == 0) next = w(a + 480)[1];  // a two-pass block, entered 32 bytes in
      a = next;
    }
    return out;
  }
  static bool in_chain(const Model* m, uint32_t part) {
    const std::vector<uint32_t> l = linked(m);
    const uint32_t start = model_part(m, part)->chain[0].chain_start;
    for (uint32_t a : l)
      if (a == start) return true;
    return false;
  }
  // Node of the main 2D list's bucket n, 0 when the bucket is empty.
  static uint32_t prim_node(uint32_t n) {
    const PrimList& list = g_PrimLists[kPrimListMain];
    const uint32_t v = w(list.current)[n];
    // An empty bucket is not zero: it holds the address of the next bucket's word, and only the
    // last bucket holds 0. Empty bucket 64 therefore holds list.current + 260.
    const uint32_t empty = n + 1 < list.count ? list.current + (n + 1) * 4 : 0;
    return v == empty ? 0 : v;
  }
  // Linking a chain into layer 7 moves this tail, so comparing it before and after a draw tells
  // whether the model was linked.
  static uint32_t layer7_tail() { return g_System.ot_tail[7]; }

  // The interpreter tests require this to stay empty and print the first recorded text when it
  // does not.
  test::BoxRecorder boxes;
};

TEST_F(ModelDraw, LayoutWritesHeaderPartChainAndStripBlocksForBothBuffers) {
  fixture::ModelChunkSpec spec;
  spec.parts[0].strips = {fixture::strip_spec(20), fixture::strip_spec(4)};
  spec.joints = {{255, 1, 0, 0, 0}, {0, 1, 0, 1, 0}};
  Model* m = build(spec);
  const ModelPart* part = model_part(m, 0);
  for (uint32_t b = 0; b < 2; ++b) {
    const ModelBufferPointers& fb = m->buffer[b];
    const ModelPartChain& c = part->chain[b];
    const uint32_t h = fb.header_gif;
    // Strip blocks are 192 bytes each and lie back to back. The return tag follows the last block,
    // and the buffer's end tag follows that.
    const uint32_t s0 = c.first_strip_block, s1 = s0 + 192, ret = s1 + 192;
    const StripDescriptor* d0 = model_strip(part, 0, b);
    // One expected 32-bit word. Counts in the table follow from the spec: with two joints the
    // header's next tag carries 4 * 2 + 9 = 17 quadwords, and 2 << 18 puts the 8 matrix quadwords
    // into the unpack command's count field. The first strip streams 32 vertices, so 12-byte
    // positions need 24 quadwords and 4-byte texture coordinates need 8.
    struct Word {
      uint32_t addr, index, want;
    } words[] = {
        {h, 0, 0x8002},
        {h, 1, 0x10000000},
        {h, 2, 0xE},
        {h + 16, 0, 0x808080},
        {h + 16, 2, 0x3D},
        {h + 32, 2, 0x08},
        {h + 48, 0, kIdRef | 3},
        {h + 48, 1, h},
        {h + 48, 3, 0x50000003},
        {h + 64, 0, kIdNext | (4 * 2 + 9)},
        {h + 64, 1, c.chain_start},
        {h + 64, 2, 0x01000404},
        {h + 64, 3, 0x6c0803f8},
        {h + 208, 3, 0x6c000000 | 2 << 18},
        {c.chain_start, 0, kIdRef | 7},
        {c.chain_start, 1, part->material},
        {c.chain_start, 2, 0x10000000},
        {c.chain_start, 3, 0x50000004},
        {c.call_tag, 0, kIdCall},
        {c.call_tag, 1, s0},
        {c.next_tag, 0, kIdNext},
        {c.next_tag, 1, c.next_tag + 16},
        {c.next_tag + 16, 0, kIdEnd},
        // First strip: 20 vertices stream as 32.
        {s0, 0, kIdRef | 4},
        {s0, 1, w(part->strip_textures)[0]},
        {s0 + 32, 1, 0xc0c0c0c0},
        {s0 + 32, 3, 0x6c018000},
        {s0 + 48, 0, 0x8000 | 20},
        {s0 + 48, 1, 0x30000000},
        {s0 + 48, 2, 0x412},
        {s0 + 64, 3, 0x01000204},
        {s0 + 80, 0, kIdRef | 4},
        {s0 + 80, 1, d0->joints_or_colours},
        {s0 + 80, 2, 0x6200c001},
        {s0 + 80, 3, 64},
        {s0 + 96, 3, 0x01000104},
        {s0 + 112, 0, kIdRef | 24},
        {s0 + 112, 1, d0->positions},
        {s0 + 112, 3, 32},
        {s0 + 128, 0, kIdRef | 8},
        {s0 + 128, 1, d0->texcoords},
        {s0 + 128, 2, 0x6500c003},
        {s0 + 144, 1, d0->normals},
        {s0 + 144, 2, 0x78008002},
        {s0 + 160, 0, kIdRef | 4},
        {s0 + 160, 1, d0->weights_or_sets},
        {s0 + 160, 2, 0x6f008004},
        {s0 + 176, 0, kIdNext},
        {s0 + 176, 1, s1},
        {s0 + 176, 2, 0x17000000},
        {s0 + 176, 3, 0x01000404},
        // The last strip returns to the part chain; the buffer ends with its end tag.
        {s1 + 176, 1, ret},
        {ret, 0, kIdRet},
        {ret, 2, 0x11000000},
        {fb.end_tag, 0, kIdEnd},
        {fb.end_tag, 2, 0x11000000},
    };
    for (const Word& x : words)
      EXPECT_EQ(w(x.addr)[x.index], x.want)
          << "buffer " << b << " at +" << std::hex << (x.addr - h) << " word " << x.index;
    // Sending a model starts at the header reference, not at the header data it points to.
    EXPECT_EQ(fb.chain_start, fb.header_ref);
    EXPECT_EQ(fb.end_tag, ret + 16);
    EXPECT_TRUE(names(part, 12, b));
  }
  // The two buffers are contiguous: the second header begins one quadword after the first end tag.
  EXPECT_EQ(m->buffer[1].header_gif, m->buffer[0].end_tag + 16);
}

TEST_F(ModelDraw, RefreshRepointsOnlyThatBuffersStripBlocks) {
  Model* m = build({});
  ModelPart* part = model_part(m, 0);
  // Five made-up addresses, all different, so that two swapped references in the strip block would
  // show.
  StripDescriptor* spare = emu::to_ptr<StripDescriptor>(kScratchAt);
  *spare = *model_strip(part, 0, 1);
  spare->positions = 0x00500000;
  spare->normals = 0x00500100;
  spare->texcoords = 0x00500200;
  spare->joints_or_colours = 0x00500300;
  spare->weights_or_sets = 0x00500400;
  const uint32_t before0 = w(part->chain[0].first_strip_block + 112)[1];
  // Word 1 of the pair is buffer 1's descriptor for strip 0. It must be replaced before the
  // refresh, which reads the addresses through it.
  w(part->strip_pairs)[1] = kScratchAt;
  g_ModelClasses[kModelClassModel].refresh_buffer(m, 1);
  const uint32_t s = part->chain[1].first_strip_block;
  EXPECT_EQ(w(s + 80)[1], 0x00500300u);
  EXPECT_EQ(w(s + 112)[1], 0x00500000u);
  EXPECT_EQ(w(s + 128)[1], 0x00500200u);
  EXPECT_EQ(w(s + 144)[1], 0x00500100u);
  EXPECT_EQ(w(s + 160)[1], 0x00500400u);
  // Buffer 0 may still be in use for the other frame, so its positions reference must not move.
  EXPECT_EQ(w(part->chain[0].first_strip_block + 112)[1], before0);
}

TEST_F(ModelDraw, WorldIsLocalTimesParentAndSkinningIsInverseBindTimesWorld) {
  fixture::ModelChunkSpec spec;
  // The first field is the parent: 255 marks a joint that hangs from the model's root, and 0 makes
  // the second joint a child of the first.
  spec.joints = {{255, 1, 1, 0, 0}, {0, 1, 0, 2, 0}};
  Model* m = build(spec);
  const Mat4* world = emu::to_ptr<Mat4>(m->world);
  const Mat4* skin = emu::to_ptr<Mat4>(m->buffer[0].skinning);

  // The bind pose under an identity root: every skinning matrix is the identity.
  model_compute_world_matrices(m, Vec4{0, 0, 0, 1}, AngleVec{});
  expect_near(skin[0], identity(), "bind skin 0");
  expect_near(skin[1], identity(), "bind skin 1");

  const AngleVec turn{0, 1024, 300};
  model_compute_world_matrices(m, Vec4{10, 20, 30, 1}, turn);
  Mat4 root;
  calc_rot_matrix_xyz(root, turn);
  // Vectors are rows here, so the translation is row 3. It is written after the rotation call so
  // that the call cannot overwrite it.
  root.row[3] = Vec4{10, 20, 30, 1};
  expect_near(m->root, root, "root");
  const Mat4 w0 = mul(model_joint(m, 0)->local, root);
  // Uses w0, not the root: a parent's world matrix must be finished before its child's.
  const Mat4 w1 = mul(model_joint(m, 1)->local, w0);
  expect_near(world[0], w0, "world 0");
  expect_near(world[1], w1, "world 1");
  expect_near(skin[0], mul(model_joint(m, 0)->inverse_bind, w0), "skin 0");
  expect_near(skin[1], mul(model_joint(m, 1)->inverse_bind, w1), "skin 1");

  // Frozen world matrices keep the last frame's.
  m->flags |= kModelFlagWorldFrozen;
  // Position and turn both differ from the previous call, so an unchanged matrix shows that
  // nothing was recomputed.
  model_compute_world_matrices(m, Vec4{0, 0, 0, 1}, AngleVec{});
  expect_near(world[1], w1, "frozen world 1");
}

TEST_F(ModelDraw, AngleJointsTurnByTheirAnglesAtTheirOffsetThenFollowTheParent) {
  fixture::ModelChunkSpec spec;
  // The 2 in the second field makes this joint take its rotation from its angles instead of its
  // local matrix.
  spec.joints = {{255, 1, 1, 0, 0}, {0, 2, 0, 2, 0}};
  Model* m = build(spec);
  const AngleVec a{512, 0, 0};
  model_joint(m, 1)->angles[0] = a.x;
  model_compute_world_matrices(m, Vec4{0, 5, 0, 1}, AngleVec{});
  Mat4 r;
  calc_rot_matrix_xyz(r, a);
  // Only the translation of the local matrix is used; its rotation is replaced by the angles.
  r.row[3] = model_joint(m, 1)->local.row[3];
  const Mat4* world = emu::to_ptr<Mat4>(m->world);
  expect_near(world[1], mul(r, world[0]), "angle joint");
}

TEST_F(ModelDraw, EachPartKindNamesItsProgramAndGoesWhereItIsSorted) {
  // The four destinations: the model's own chain, depth list 0, the main 2D list, or an arena
  // block that the model's chain passes through.
  enum Where { kChain, kList0, kPrim, kTwoPassBlock };
  struct Case {
    // Apart from flag 0x200, each case's program is its variant plus 12: variant 14 gives program
    // 26. Flag 0x200 names program 22 and leaves the variant at the detail level, 5. Adding 0x8 to
    // 0x1 keeps the part in the 2D list but lets the detail level choose, so 0x9 names 17 instead
    // of 14.
    uint32_t flags;
    int program;
    Where where;
    uint32_t list_slot;  // kList0: the slot of the depth given to the list
    uint8_t variant;     // the variant byte after the frame (5 before)
  } cases[] = {
      {0x0, 17, kChain, 0, 5},           {0x4, 14, kChain, 0, 2},    {0x4000, 26, kChain, 0, 14},
      {0x400, 23, kList0, 64, 11},       {0x200, 22, kList0, 64, 5}, {0x100, 21, kList0, 0, 9},
      {0x80, 20, kPrim, 0, 8},           {0x1, 14, kPrim, 0, 2},     {0x9, 17, kPrim, 0, 5},
      {0x2000, 12, kTwoPassBlock, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "part flags 0x" << std::hex << c.flags);
    new_frame();
    Model* m = build({});
    ModelPart* part = model_part(m, 0);
    part->flags = c.flags;
    place(m, 0, 4128);  // slot 64
    model_set_detail_level(m, 5);
    model_draw(m, nullptr);
    EXPECT_TRUE(names(part, c.program));
    EXPECT_EQ(part->variant, c.variant);
    EXPECT_EQ(in_chain(m, 0), c.where == kChain);
    if (c.where == kTwoPassBlock) {
      // The model's chain enters the arena block, whose last tag leads on to the end tag.
      const std::vector<uint32_t> l = linked(m);
      // One stop only: the part's own chain is bypassed and the arena block stands in its place.
      ASSERT_EQ(l.size(), 1u);
      EXPECT_EQ(w(l[0] + 480)[1], m->buffer[0].end_tag);
      EXPECT_EQ(w(l[0] + 64)[0], kIdCall);
    }
    ASSERT_EQ(g_list0.size(), c.where == kList0 ? 1u : 0u);
    if (c.where == kList0) {
      // The depth handed to the list is in units of 1/64 slot. Flag 0x100 is given slot 0 although
      // the part lies at slot 64.
      EXPECT_EQ(uint32_t(g_list0[0].depth) >> 6, c.list_slot);
    }
    const uint32_t node = prim_node(64);
    EXPECT_EQ(node != 0, c.where == kPrim);
    if (node) {
      EXPECT_EQ(w(node)[1], 0x08080000u);
    }
    // The model's chain always reaches layer 7.
    EXPECT_EQ(layer7_tail(), m->buffer[0].end_tag);
  }
}

TEST_F(ModelDraw, SpecialPartBehindTheCameraIsNotDrawnButAPlainOneIsLinked) {
  for (uint32_t flags : {0x400u, 0x200u, 0x100u, 0x2000u, 0x80u, 0x1u}) {
    SCOPED_TRACE(testing::Message() << "part flags 0x" << std::hex << flags);
    new_frame();
    Model* m = build(parts(2));
    ModelPart* special = model_part(m, 0);
    special->flags = flags;
    place(m, 0, -500);
    // The plain part is behind the camera as well. It must still be linked, because only the
    // special kinds are dropped by depth.
    place(m, 1, -500);
    const uint32_t next_before = w(special->chain[0].next_tag)[1];
    const uint32_t cursor = g_System.packet_cursor;
    model_draw(m, nullptr);
    EXPECT_TRUE(g_list0.empty());
    // Bucket 0 is where a negative depth would land if it were clamped instead of rejected.
    EXPECT_EQ(prim_node(0), 0u);
    EXPECT_FALSE(in_chain(m, 0));
    EXPECT_TRUE(in_chain(m, 1));
    EXPECT_EQ(w(special->chain[0].next_tag)[1], next_before);
    // An unmoved cursor means the part was rejected before any packet memory was taken for it.
    EXPECT_EQ(g_System.packet_cursor, cursor);
  }
}

TEST_F(ModelDraw, OwnProjectionKeepsItsVariantForALaterPlainFrame) {
  Model* m = build({});
  ModelPart* part = model_part(m, 0);
  place(m, 0, 1000);
  model_set_detail_level(m, 3);
  // Flag 0x200 names program 22 without touching the stored variant 3. The plain frame that
  // follows then finds 3 and names 3 + 12 = 15.
  part->flags = 0x200;
  model_draw(m, nullptr);
  EXPECT_TRUE(names(part, 22));
  // Starts a frame without building again, since a new build would replace the part state this
  // test carries over.
  new_frame();
  part->flags = 0;
  model_draw(m, nullptr);
  EXPECT_TRUE(names(part, 15));
  EXPECT_TRUE(in_chain(m, 0));
}

TEST_F(ModelDraw, ViewTestChoosesTheVariantOrDropsTheModel) {
  // One clip plane: x beyond 100 is outside; the other three are far away.
  Vu0ClipPlaneMatrix =
      Mat4{{{1, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {-100, -1e6f, -1e6f, -1e6f}}};
  struct Case {
    // These are flags of the model, not of a part.
    uint32_t flags;
    float x;
    bool linked;
    uint8_t variant;
  } cases[] = {
      {0x20, 0, true, 1},     // inside
      {0x20, 95, true, 0},    // partly outside: the clipping program
      {0x20, 200, false, 7},  // wholly outside: not drawn
      {0x220, 200, true, 0},  // always clipping, no view test
      {0x0, 200, true, 7},    // no test: the last frame's variant
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "flags 0x" << std::hex << c.flags << " x " << c.x);
    new_frame();
    Model* m = build({});
    *emu::to_ptr<Vec4>(kScratchAt) = Vec4{c.x, 0, 0, 1};
    m->bound_centre = kScratchAt;
    // With radius 10 and the plane at x = 100, the signed distance x - 100 decides: 0 gives -100,
    // fully inside; 95 gives -5, so the sphere crosses the plane; 200 gives 100, fully outside.
    m->bound_radius = 10;
    m->flags = c.flags;
    // Plays the part of the last frame's variant. A case that still shows 7 afterwards never had
    // its variant chosen anew.
    model_set_detail_level(m, 7);
    const uint32_t tail = layer7_tail();
    model_draw(m, nullptr);
    EXPECT_EQ(layer7_tail() != tail, c.linked);
    EXPECT_EQ(model_part(m, 0)->variant, c.variant);
  }
}

TEST_F(ModelDraw, HiddenModelOrPausedDrawingLinksNothing) {
  struct Case {
    uint32_t flags;
    uint8_t pause;
  } cases[] = {{kModelFlagHidden, 0}, {0, 1}};
  for (const Case& c : cases) {
    new_frame();
    Model* m = build(parts(2));
    // Flag 0x400 would send this part to depth list 0, so an empty g_list0 shows that the parts
    // were not sorted either.
    model_part(m, 1)->flags = 0x400;
    place(m, 1, 1000);
    m->flags = c.flags;
    g_System.pause = c.pause;
    const uint32_t tail = layer7_tail(), cursor = g_System.packet_cursor;
    const uint32_t header_next = w(m->buffer[0].header_ref + 16)[1];
    model_draw(m, nullptr);
    // Linking reports 1 when the model is hidden or drawing is paused.
    EXPECT_EQ(model_link_chain(m), 1);
    EXPECT_EQ(layer7_tail(), tail);
    EXPECT_EQ(g_System.packet_cursor, cursor);
    EXPECT_TRUE(g_list0.empty());
    EXPECT_EQ(w(m->buffer[0].header_ref + 16)[1], header_next);
    // Cleared inside the loop so that a case added later does not build and draw while paused.
    g_System.pause = 0;
  }
}

TEST_F(ModelDraw, DrawIntoAGivenSlotLinksThereAndNotIntoLayer7) {
  Model* m = build({});
  DmaTag* slots = emu::to_ptr<DmaTag>(kScratchAt);
  // A chain of two tags: the model goes between slots[0] and slots[1], so its end tag must lead to
  // kScratchAt + 16.
  sys_dma_chain_init(slots, 2);
  const uint32_t tail = layer7_tail();
  model_draw(m, slots);
  EXPECT_EQ(slots[0].addr(), m->buffer[0].chain_start);
  EXPECT_EQ(w(m->buffer[0].end_tag)[1], kScratchAt + 16);
  EXPECT_EQ(layer7_tail(), tail);
}

TEST_F(ModelDraw, FullArenaLeavesOutOnlyThePartsWithoutAPacket) {
  Model* m = build(parts(4));
  model_part(m, 1)->flags = 0x400;  // 80 bytes: fits
  for (uint32_t p = 0; p < 4; ++p) place(m, p, 2000);
  ModelPart* starved = model_part(m, 2);
  // A frame with room links part 2 as a plain part; the next one it needs 336 bytes.
  model_draw(m, nullptr);
  new_frame();
  starved->flags = 0x80;
  const uint32_t next_before = w(starved->chain[0].next_tag)[1];
  // 96 bytes hold part 1's 80-byte packet but not the 336 bytes part 2 needs.
  g_System.packet_end = g_System.packet_cursor + 96;
  uint8_t* past = emu::to_ptr<uint8_t>(g_System.packet_end);
  // A known pattern just past the arena, so that a write beyond packet_end is caught to the byte.
  std::memset(past, 0xA5, 4096);
  model_draw(m, nullptr);
  EXPECT_TRUE(in_chain(m, 0));
  EXPECT_TRUE(in_chain(m, 3));
  EXPECT_EQ(g_list0.size(), 1u);
  EXPECT_EQ(prim_node(2000 >> 6), 0u);
  // A part that gets no packet falls back to variant 0 and program 12, not the variant 8 and
  // program 20 that flag 0x80 normally gives. Its next tag stays as it was, and the parts around
  // it are still linked.
  EXPECT_EQ(starved->variant, 0);
  EXPECT_TRUE(names(starved, 12));
  EXPECT_EQ(w(starved->chain[0].next_tag)[1], next_before);
  for (int i = 0; i < 4096; ++i) ASSERT_EQ(past[i], 0xA5) << "byte " << i << " past the arena";
  EXPECT_EQ(layer7_tail(), m->buffer[0].end_tag);
}

TEST_F(ModelDraw, DistanceFogClampsToTheByteRange) {
  struct Case {
    float z, scale;
    // The expected values fit 256 * 4096 * scale / z, clamped to 0..255 and shifted up four bits.
    // A z of 8192 gives 128; 4096 gives 256, clamped to 255; -4096 gives -256, clamped to 0. With
    // z and scale both 0 the result must be 0, not the product of a division by zero.
    uint32_t value;  // the parts' colour word
  } cases[] = {
      {8192, 1, 128 * 16}, {4096, 1, 255 * 16}, {2048, 4, 255 * 16}, {-4096, 1, 0}, {0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "z " << c.z << " scale " << c.scale);
    new_frame();
    Model* m = build(parts(2));
    *emu::to_ptr<Vec4>(kScratchAt) = Vec4{0, 0, c.z, 1};
    m->bound_centre = kScratchAt;
    m->flags = kModelFlagDistanceFog;
    g_fog_colour = 0x00112233;
    g_fog_scale = c.scale;
    model_draw(m, nullptr);
    EXPECT_EQ(w(m->buffer[0].header_gif)[4], 0x00112233u);
    // The value is worked out once from the model's bounding centre, so both parts carry the same
    // word.
    EXPECT_EQ(model_part(m, 0)->material_packet[27], c.value);
    EXPECT_EQ(model_part(m, 1)->material_packet[27], c.value);
  }
}

TEST_F(ModelDraw, MaskPassInsertsHeaderFirstThenClothThenPartsAndSkipsHidden) {
  Model* m = build(parts(4));
  model_part(m, 0)->variant = 0;  // drawn with program 13
  model_part(m, 1)->flags |= kPartHidden;
  model_part(m, 2)->variant = 14;  // program 27 in this pass
  model_part(m, 3)->cloth_grid = 0x1234;
  model_part(m, 3)->variant = 3;
  DmaTag* slot = emu::to_ptr<DmaTag>(kScratchAt);
  sys_dma_chain_init(slot, 2);
  model_draw_mask_pass(m, slot, 0);
  std::vector<uint32_t> packets;
  for (uint32_t a = slot->addr(); a != kScratchAt + 16 && packets.size() < 8;) {
    packets.push_back(a);
    // The onward link sits in a packet's last quadword: the twelfth for the header, the fourth for
    // a part.
    const uint32_t last = packets.size() == 1 ? a + 11 * 16 : a + 3 * 16;
    a = w(last)[1];
  }
  ASSERT_EQ(packets.size(), 4u);
  EXPECT_EQ(w(packets[0])[1], m->buffer[0].header_gif);
  EXPECT_EQ(w(packets[0] + 160)[1], m->buffer[0].skinning);
  const struct {
    uint32_t part;
    int program;
  } order[] = {{3, 15}, {2, 27}, {0, 13}};
  // Cloth comes first, then the remaining parts from the highest index down. In this pass variants
  // 0 and 14 name programs 13 and 27, one above their usual numbers, while the cloth part keeps 3
  // + 12 = 15.
  for (int i = 0; i < 3; ++i) {
    const uint32_t p = packets[1 + i];
    const ModelPart* part = model_part(m, order[i].part);
    EXPECT_EQ(w(p + 16)[0], w(EmuMicroProgramSymbol(order[i].program))[0]);
    EXPECT_EQ(w(p + 16)[1], w(EmuMicroProgramSymbol(order[i].program))[1]) << i;
    EXPECT_EQ(w(p + 32)[1], w(part->chain[0].call_tag)[1]);
    EXPECT_EQ(w(w(p)[1])[4], 0x3000Du) << "the pass's alpha and depth test";
  }
  // Translucent: only parts marked for it, and cloth that is not hidden.
  sys_dma_chain_init(slot, 2);
  model_part(m, 0)->flags |= kPartMaskTranslucent;
  model_draw_mask_pass(m, slot, 1);
  int count = 0;
  for (uint32_t a = slot->addr(); a != kScratchAt + 16 && count < 8; ++count)
    a = w(count == 0 ? a + 11 * 16 : a + 3 * 16)[1];
  EXPECT_EQ(count, 3);  // header, cloth part, part 0
}

TEST_F(ModelDraw, LitPassSendsBlendedPartsToTheSecondSlotWithTheLightsInTheHeader) {
  Model* m = build(parts(3));
  model_part(m, 1)->flags |= kPartAlphaBlend;
  Mat4* colour = emu::to_ptr<Mat4>(m->buffer[0].light_colour);
  // A marker value. The light colour matrix is copied to header + 32, where row 1, y is word 1 * 4
  // + 1 = 5.
  colour->row[1].y = 3.5f;
  DmaTag* slots = emu::to_ptr<DmaTag>(kScratchAt);
  sys_dma_chain_init(slots, 2);
  sys_dma_chain_init(slots + 2, 2);
  // The first chain takes the header and the opaque parts, the second the blended ones. Each needs
  // its own closing tag.
  DmaTag* const both[2] = {slots, slots + 2};
  model_draw_lit_pass(m, both);
  const uint32_t header = slots[0].addr();
  EXPECT_EQ(test::as_float(w(header + 32)[5]), 3.5f);
  // The header's twelfth quadword leads to the first opaque part, whose fourth leads to the
  // second; that one must close on the first chain's own end.
  const uint32_t first = w(header + 11 * 16)[1], second = w(first + 48)[1];
  EXPECT_EQ(w(w(first)[1])[4], 0x517FDu);
  EXPECT_EQ(w(second + 48)[1], kScratchAt + 16);
  const uint32_t blended = slots[2].addr();
  // The second chain starts directly with a part packet and has no header of its own, so it
  // depends on the first chain having been sent before it.
  EXPECT_EQ(w(blended + 32)[1], w(model_part(m, 1)->chain[0].call_tag)[1]);
  EXPECT_EQ(w(blended + 48)[1], kScratchAt + 48);
}

TEST_F(ModelDraw, TranslucentChainGoesIntoThe2dListWithAStateResetBehindIt) {
  DmaTag* chain = emu::to_ptr<DmaTag>(kScratchAt);
  sys_dma_chain_init(chain, 2);
  // Depth 65535 falls into slot 65535 >> 6 = 1023, the last bucket.
  prim_list_insert_model(chain, chain + 1, 65535);
  const uint32_t node = prim_node(1023);
  ASSERT_NE(node, 0u);
  EXPECT_EQ(w(node)[1], 0x08080000u);
  EXPECT_EQ(w(node)[2], kScratchAt);
  const uint32_t reset = chain[1].addr();
  EXPECT_EQ(chain[1].id(), DmaTagId::Next);
  // The node records the start and last tag of what it inserted. The last tag is no longer the
  // chain's own, because the state reset has been hung behind it.
  EXPECT_EQ(w(node)[3], reset + 16);
  EXPECT_EQ(w(reset)[0], kIdRef | 4);
  const uint32_t* gs = w(w(reset)[1]);
  EXPECT_EQ(gs[4], 0x517fdu);
  EXPECT_EQ(gs[12], 0x360u);
  EXPECT_EQ(w(reset + 16)[0], kIdEnd);
}

TEST_F(ModelDraw, DrawnChainRunsThroughTheDmaAndVifInterpreters) {
  fixture::ModelChunkSpec spec = parts(3);
  spec.parts[0].strips = {fixture::strip_spec(20), fixture::strip_spec(4)};
  spec.joints = {{255, 1, 0, 0, 0}, {0, 1, 0, 1, 0}};
  Model* m = build(spec);
  model_part(m, 1)->flags = 0x4;
  model_part(m, 2)->flags = 0x2000;  // two passes over its strip, in the model's own chain
  place(m, 2, 1000);
  // Fills the skinning matrices that the chain refers to, so it runs before the chain is sent.
  model_compute_world_matrices(m, Vec4{0, 0, 0, 1}, AngleVec{});
  model_draw(m, nullptr);
  // The frame's view packet sets the vertex buffer base before any model.
  test::Writer(kBuf).w32(0x03000288);
  // Fed directly to the VIF before the layers are sent, because the models' uploads are relative
  // to this base.
  EmuVif1Process(kBuf, 1, 0, 0);
  sys_ot_send(0);
  std::vector<std::string> draws;
  // The event log holds other entries too; only program starts matter here.
  for (const std::string& e : render.events)
    if (e.rfind("mscnt", 0) == 0) draws.push_back(e);
  EXPECT_EQ(draws,
            std::vector<std::string>({"mscnt 12", "mscnt 12", "mscnt 14", "mscnt 12", "mscnt 21"}));
  ASSERT_EQ(render.captures.size(), 5u);
  // Pairs of part and strip in draw order. Part 2 appears twice because flag 0x2000 draws its
  // strip once with program 12 and again with program 21.
  const uint32_t strips[5][2] = {{0, 0}, {0, 1}, {1, 0}, {2, 0}, {2, 0}};
  for (int i = 0; i < 5; ++i) {
    // The captures hold source addresses, so each must equal the address in buffer 0's descriptor
    // for that strip.
    const StripDescriptor* d = model_strip(model_part(m, strips[i][0]), strips[i][1], 0);
    const VuCapture& c = render.captures[i];
    EXPECT_EQ(c.at1_v3, d->positions) << i;
    EXPECT_EQ(c.at2_v3, d->normals) << i;
    EXPECT_EQ(c.at3_v2, d->texcoords) << i;
    EXPECT_EQ(c.at4_v4p, d->weights_or_sets) << i;
    EXPECT_EQ(c.at649_s8, d->joints_or_colours) << i;
  }
  EXPECT_EQ(EmuVu1().capture.matrices, m->buffer[0].skinning);
  EXPECT_EQ(EmuVu1().capture.matrix_count, 2u);
  EXPECT_EQ(boxes.count(), 0u) << (boxes.count() ? boxes.boxes()[0].text : "");
}

// A caster chain behind a next tag of a scratch chain: the model's shown parts (part 1 hidden,
// part 2 in the translucent pass) run through the interpreters, then the scratch chain goes on.
TEST_F(ModelDraw, CasterLinksShownPartsBehindTheTagAndGoesOnWhereItWent) {
  fixture::ModelChunkSpec spec = parts(3);
  spec.parts[0].strips = {fixture::strip_spec(20), fixture::strip_spec(4)};
  spec.joints = {{255, 1, 0, 0, 0}, {0, 1, 0, 1, 0}};
  Model* m = build(spec);
  model_part(m, 1)->flags |= kPartHidden;
  model_part(m, 2)->flags |= kPartMaskTranslucent;
  model_part(m, 2)->variant = 3;
  model_compute_world_matrices(m, Vec4{0, 0, 0, 1}, AngleVec{});
  // A value of 1 leaves out parts marked kPartMaskTranslucent, and 0 draws them too, here part 2
  // with program 3 + 12 = 15.
  const struct {
    uint32_t translucent;
    std::vector<std::string> draws;
    std::vector<std::pair<uint32_t, uint32_t>> strips;
  } cases[] = {
      {1, {"mscnt 12", "mscnt 12"}, {{0, 0}, {0, 1}}},
      {0, {"mscnt 12", "mscnt 12", "mscnt 15"}, {{0, 0}, {0, 1}, {2, 0}}},
  };
  for (const auto& c : cases) {
    new_frame();
    // The renderer keeps collecting across cases, so its logs are emptied before each one.
    render.events.clear();
    render.captures.clear();
    DmaTag* chain = emu::to_ptr<DmaTag>(kScratchAt);
    sys_dma_chain_init(chain, 2);
    const uint32_t went = chain[0].addr();
    model_draw_caster(m, chain, c.translucent);
    ASSERT_NE(chain[0].addr(), went);
    // The scratch chain is not part of the ordering table until this link puts it into layer 7,
    // where sys_ot_send finds it.
    ot_link_chain_cur(chain, chain + 1, 7);
    test::Writer(kBuf).w32(0x03000288);
    EmuVif1Process(kBuf, 1, 0, 0);
    sys_ot_send(0);
    std::vector<std::string> draws;
    for (const std::string& e : render.events)
      if (e.rfind("mscnt", 0) == 0) draws.push_back(e);
    EXPECT_EQ(draws, c.draws) << c.translucent;
    ASSERT_EQ(render.captures.size(), c.strips.size());
    for (size_t i = 0; i < c.strips.size(); ++i)
      EXPECT_EQ(render.captures[i].at1_v3,
                model_strip(model_part(m, c.strips[i].first), c.strips[i].second, 0)->positions);
    EXPECT_EQ(EmuVu1().capture.matrices, m->buffer[0].skinning);
  }
  EXPECT_EQ(boxes.count(), 0u) << (boxes.count() ? boxes.boxes()[0].text : "");
}

TEST_F(ModelDraw, HiddenCasterLeavesTheTagAsItWas) {
  Model* m = build(parts(2));
  DmaTag* chain = emu::to_ptr<DmaTag>(kScratchAt);
  sys_dma_chain_init(chain, 2);
  const uint32_t went = chain[0].addr();
  m->flags |= kModelFlagHidden;
  model_draw_caster(m, chain, 0);
  EXPECT_EQ(chain[0].addr(), went);
  m->flags &= ~kModelFlagHidden;
  // The same call on the shown model must change the tag, which proves that the hidden flag alone
  // kept it unchanged above.
  model_draw_caster(m, chain, 0);
  const uint32_t p = chain[0].addr();
  ASSERT_NE(p, went);
  // Header, matrices, then three quadwords a part ending in the call of its strips.
  EXPECT_EQ(w(p + 4 * 16)[1], w(model_part(m, 0)->chain[0].call_tag)[1]);
  EXPECT_EQ(w(p + 7 * 16)[1], w(model_part(m, 1)->chain[0].call_tag)[1]);
  // Two quadwords of header and matrices plus two parts of three make eight, so quadword 8 is the
  // next tag that returns to the old target.
  EXPECT_EQ(w(p + 8 * 16)[0], kIdNext);
  EXPECT_EQ(w(p + 8 * 16)[1], went);
}

TEST_F(ModelDraw, SpecialPacketsCarryTheirParameters) {
  Model* m = build(parts(3));
  ModelPart* specular = model_part(m, 0);
  ModelPart* projection = model_part(m, 1);
  ModelPart* copy = model_part(m, 2);
  specular->flags = 0x100;
  projection->flags = 0x200;
  copy->flags = 0x80;
  for (uint32_t p = 0; p < 3; ++p) place(m, p, 3000);
  // Key 1: TEX0, ALPHA, colour, power 7.9; key 2: the screen-copy parameter 0.25.
  uint32_t* node1 = w(kScratchAt);
  uint32_t* node2 = w(kScratchAt + 64);
  const float power = 7.9f, param = 0.25f;
  std::memcpy(node1 + 7, &power, 4);
  std::memcpy(node2 + 2, &param, 4);
  model_part_list_append(specular, reinterpret_cast<ModelPartNode*>(node1), 1);
  model_part_list_append(copy, reinterpret_cast<ModelPartNode*>(node2), 2);
  // Two markers tell the matrices apart: 9 belongs to the model's own view-screen matrix, 3 to the
  // camera's.
  m->special.row[2].z = 9.0f;
  g_view_screen.row[0].x = 3.0f;
  // Chosen so that each field differs: the low 14 bits are 0x567, the six bits from 14 are 13, and
  // the six bits from 20 are 0x12.
  g_System.frame_buffer_tex[1] = 0x01234567;
  model_draw(m, nullptr);
  // Two inserts only, in part order: the 0x100 part, then the 0x200 part. The 0x80 part goes to
  // the 2D list.
  ASSERT_EQ(g_list0.size(), 2u);

  const uint32_t s = g_list0[0].start;
  EXPECT_EQ(g_list0[0].end, s + 19 * 16);
  EXPECT_EQ(w(s + 80)[3], 0x6c0503e8u);
  EXPECT_EQ(w(s + 160)[3], 7u);                                    // the power, truncated
  EXPECT_EQ(w(specular->chain[0].next_tag + 16)[1], s + 15 * 16);  // on to the restore step

  const uint32_t o = g_list0[1].start;
  EXPECT_EQ(g_list0[1].end, o + 15 * 16);
  EXPECT_EQ(test::as_float(w(o + 32)[2 + 8]), 9.0f);  // the model's own view-screen row 2
  EXPECT_EQ(test::as_float(w(o + 176)[0]), 3.0f);     // the camera's, restored after the part
  EXPECT_EQ(w(projection->chain[0].next_tag + 16)[1], o + 10 * 16);

  const uint32_t node = prim_node(3000 >> 6);
  ASSERT_NE(node, 0u);
  const uint32_t c = w(node)[2];
  // The low half describes the source and the high half the destination, which keeps the source's
  // width and format but starts at base 512.
  const uint64_t bitblt = w(c + 48)[0] | uint64_t(w(c + 48)[1]) << 32;
  // Base, width and format from TEX0-like fields of the draw buffer's word: 0x567, 13, 0x12.
  EXPECT_EQ(bitblt,
            0x567u | 13u << 16 | 0x12u << 24 | uint64_t(512 | 13u << 16 | 0x12u << 24) << 32);
  EXPECT_EQ(test::as_float(w(c + 176)[2]), 0.25f);
  EXPECT_EQ(copy->material_packet[12] & ~0x71Fu, 0u);  // no fog, no blending
}

TEST_F(ModelDraw, EverySpecialPacketRunsThroughTheInterpreters) {
  // Depth list 0 stands in as ordering-table layer 8; the 2D list is flushed into layer 12.
  static const ModelViewHooks linking{
      [](DmaTag* s, DmaTag* e, int32_t) { ot_link_chain_cur(s, e, 8); },
      [] { return static_cast<const Mat4*>(&g_view); },
      [] { return static_cast<const Mat4*>(&g_view_screen); }, [] { return 0u; },
      [] { return 0.0f; }};
  // Replaces the recording hooks, so g_list0 stays empty here and depth list entries are really
  // linked and sent.
  model_set_view_hooks(&linking);
  fixture::ModelChunkSpec spec = parts(6);
  spec.joints = {{255, 1, 0, 0, 0}};
  Model* m = build(spec);
  const uint32_t flags[6] = {0, 0x400, 0x200, 0x100, 0x80, 0x1};
  for (uint32_t p = 0; p < 6; ++p) {
    model_part(m, p)->flags = flags[p];
    // Equal depths put the 0x80 and 0x1 parts into one bucket, 1000 >> 6 = 15, so the order within
    // a bucket can be checked.
    place(m, p, 1000);
  }
  // A marker in the camera's matrix. The 0x200 part loads the model's own matrix over it, so the
  // value is found after the run only if that part's packet puts the camera's back.
  g_view_screen.row[1].y = 6.0f;
  model_compute_world_matrices(m, Vec4{0, 0, 0, 1}, AngleVec{});
  model_draw(m, nullptr);
  // Nodes of the 2D list reach a layer only through this flush, so it has to come after the draw
  // and before the send.
  prim_list_flush(&g_PrimLists[kPrimListMain], kPrimListLayer[kPrimListMain]);
  test::Writer(kBuf).w32(0x03000288);
  EmuVif1Process(kBuf, 1, 0, 0);
  sys_ot_send(0);
  std::vector<std::string> draws;
  for (const std::string& e : render.events)
    if (e.rfind("mscnt", 0) == 0) draws.push_back(e);
  // Layer 7, then layer 8 in call order, then the 2D list's bucket, last inserted first.
  EXPECT_EQ(draws, std::vector<std::string>(
                       {"mscnt 12", "mscnt 23", "mscnt 22", "mscnt 21", "mscnt 14", "mscnt 20"}));
  EXPECT_EQ(test::as_float(EmuVu1().data[0x284 + 1][1]), 6.0f);  // the camera's, restored
  EXPECT_EQ(boxes.count(), 0u) << (boxes.count() ? boxes.boxes()[0].text : "");
}

}  // namespace
