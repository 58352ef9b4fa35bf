// The effect parameters a micro-program batch takes from VU1 memory and the capture as the
// programs see them at the draw: lights, shadow, refraction, the part id and the skinning
// matrices; and the device streams after draws from user memory.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "../gs_doubles.h"
#include "emu/render/gs_renderer.h"
#include "emu/render/render_effect.h"
#include "render_doubles.h"

namespace {

using test::float_bits;
using test::put_vu_matrix;

// Runs micro-programs on a recording device and reads back what each draw saw: effect parameters,
// render states, vertices, indices and the kind of draw call. A test writes inputs into VU1 memory
// around ITOP and TOPS or into the capture, calls RenderRunMicroProgram, and ends the frame so
// that pending batches are drawn before it inspects them. The emulator state and the manager
// pointers are global, so the fixture sets them up again for each test, and tests that loop over
// cases call SetUp themselves to begin from an empty list of draws. Prepared buffers come from a
// small vertex manager that answers for a single key.
constexpr uint32_t kItop = 100, kTops = 300;
constexpr uint32_t kMatrices = 0x00100000;  // a free spot in main memory

class MicroParams : public testing::Test {
 protected:
  // Leaves the state that a textured strip draw needs: three vertices at TOPS, an STQ strip in
  // PRIM and TCC set. Tests then change just the part they are about. Some call this again within
  // a loop, which replaces the recorded frame, so pointers and buffers taken from the old one must
  // not be kept.
  void SetUp() override {
    ASSERT_TRUE(frame.start());
    EmuVu1Memory& vu = EmuVu1();
    vu.itop = kItop;
    vu.tops = kTops;
    vu.data[kTops][0] = 3;  // vertices of each draw
    GsRegisterFile& r = EmuGsRegisters();
    r.frame[0].raw = 0;
    r.prim.raw = uint64_t(GsPrimType::TriangleStrip) | 1u << 4;  // textured, STQ
    r.tex0[0].raw = 1ull << 34;                                  // TCC
  }
  // Tests point these globals at objects on their own stack. A failed ASSERT returns before the
  // test's own reset, and a pointer left behind would dangle into the next test.
  void TearDown() override {
    g_vertex_manager = nullptr;
    g_texture_cache = nullptr;
  }
  // Reads a parameter as it stood at the given draw, not as the effect holds it now, so one frame
  // can show how a value changed from draw to draw.
  std::vector<float> param(const char* name, size_t draw = 0) { return frame.param(name, draw); }
  size_t draws() const { return frame.device->draws().size(); }

  test::RecordedFrame frame;
};

std::vector<float> zeros(size_t n) { return std::vector<float>(n, 0.0f); }

// Ten programs run in one frame and must give ten draws, so draw i belongs to cases[i]. Effect
// parameters persist from draw to draw, which is why the light matrices are compared for lit
// programs and for the first draw alone: program 11 comes after a lit one and may still see its
// values.
TEST_F(MicroParams, ProgramTableGivesVertexProgramCullModeAndLightsFromItop) {
  EmuVu1Memory& vu = EmuVu1();
  // Dividing by 256 gives the factors 0.5, 1, 0.25 and 2. They are powers of two, so the products
  // are exact and can be compared with plain equality.
  const float scale[4] = {128, 256, 64, 512};  // quadword ITOP + 1, over 256
  for (uint32_t c = 0; c < 4; ++c) vu.data[kItop + 1][c] = float_bits(scale[c]);
  const float colour[16] = {0.5f, -0.25f, 1, 2, 0.1f, 0.2f, 0.3f, 0.4f,
                            -1,   0,      4, 1, 0.6f, 0.7f, 0.8f, 0.9f};
  put_vu_matrix(kItop + 10, colour);
  const float vectors[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  put_vu_matrix(kItop + 14, vectors);
  std::vector<float> want_colour(16);
  // The scale goes by column and negative products become zero. Row 0 turns from 0.5, -0.25, 1, 2
  // into 0.25, 0, 0.25, 4.
  for (int i = 0; i < 16; ++i)
    want_colour[size_t(i)] = std::max(colour[i] * scale[i % 4] / 256, 0.0f);

  using gpu::Cull;
  struct Case {
    int program;
    int vertex_program;
    bool lit;
    Cull cull;
  } cases[] = {
      {0, 4, false, Cull::None},  {1, 4, false, Cull::CW},     {9, 4, false, Cull::CCW},
      {3, 5, true, Cull::None},   {11, 11, false, Cull::None}, {12, 6, true, Cull::None},
      {14, 6, true, Cull::CW},    {20, 8, true, Cull::None},   {21, 9, true, Cull::None},
      {26, 10, true, Cull::None},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(frame.rm->RenderRunMicroProgram(c.program), 0) << c.program;
  }
  // The last batch may still be waiting for more strips; ending the frame draws it before the
  // count is taken.
  frame.rm->RenderEndFrame();
  ASSERT_EQ(draws(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    EXPECT_EQ(frame.device->draws()[i].vertex_program, c.vertex_program) << c.program;
    EXPECT_EQ(frame.device->draws()[i].render_state(gpu::RenderState::CullMode), uint32_t(c.cull))
        << c.program;
    // Unlit batches before the first lit one keep the frame's zero matrices.
    if (c.lit) {
      EXPECT_EQ(param("LightColorMatrix", i), want_colour) << c.program;
      EXPECT_EQ(param("LightVectorMatrix", i), std::vector<float>(vectors, vectors + 16))
          << c.program;
    } else if (i == 0) {
      EXPECT_EQ(param("LightColorMatrix", i), zeros(16));
      EXPECT_EQ(param("LightVectorMatrix", i), zeros(16));
    }
  }
}

// The alpha quadword is at ITOP - 2 and the projection starts at ITOP - 6. Each alpha word is an
// integer over 256, so 0x80 gives 0.5 and 0x300 gives 3, without a cap at one. 0x80000000 tells
// signed from unsigned: it must give 8388608, where a signed read would give the negative of that.
TEST_F(MicroParams, ShadowProgramTakesAlphaAsUnsignedWordsAndItsProjection) {
  EmuVu1Memory& vu = EmuVu1();
  const uint32_t alpha[4] = {0x80, 0x300, 0x80000000u, 0x40};
  for (uint32_t c = 0; c < 4; ++c) vu.data[kItop - 2][c] = alpha[c];
  const float proj[16] = {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 1, 1, 5, 6, 7, 8};
  put_vu_matrix(kItop - 6, proj);
  ASSERT_EQ(frame.rm->RenderRunMicroProgram(11), 0);
  frame.rm->RenderEndFrame();
  ASSERT_EQ(draws(), 1u);
  EXPECT_EQ(param("ShadowAlpha"), (std::vector<float>{0.5f, 3.0f, 8388608.0f, 0.25f}));
  EXPECT_EQ(param("ShadowProjectionMatrix"), std::vector<float>(proj, proj + 16));
  EXPECT_EQ(frame.device->draws()[0].pixel_program, 23);
}

// One quadword serves two readings. Its first word is always turned into p_ID as an integer over
// 256, while program 20 also takes words 0, 1 and 3 as floats over 256.
TEST_F(MicroParams, RefractionAndPartIdComeFromQuadwordItop) {
  struct Case {
    int program;
    uint32_t word0;  // p_ID as an integer, or the refraction's x as a float
    // For program 20 the word holds the bits of 64.0f, 0x42800000, so read as an integer it gives
    // 1115684864 / 256 = 4358144. The same word read as a float gives the refraction x of 64 / 256
    // = 0.25.
    float want_id;
    bool refraction;
  } cases[] = {
      {0, 0x80, 0.5f, false},
      {12, 200, 200.0f / 256, false},
      {20, float_bits(64.0f), float(int32_t(float_bits(64.0f))) / 256, true},
  };
  for (const Case& c : cases) {
    // Each case needs its own recording, since the checks below read draw 0 and expect exactly one
    // draw.
    SetUp();
    EmuVu1Memory& vu = EmuVu1();
    vu.data[kItop][0] = c.word0;
    vu.data[kItop][1] = float_bits(-128.0f);
    vu.data[kItop][2] = float_bits(999.0f);  // z is not taken
    vu.data[kItop][3] = float_bits(32.0f);
    ASSERT_EQ(frame.rm->RenderRunMicroProgram(c.program), 0) << c.program;
    frame.rm->RenderEndFrame();
    ASSERT_EQ(draws(), 1u) << c.program;
    EXPECT_EQ(param("p_ID"), std::vector<float>{c.want_id}) << c.program;
    const std::vector<float> refraction = param("p_vRefractionParam");
    if (c.refraction) {
      ASSERT_EQ(refraction.size(), 4u);
      EXPECT_EQ(refraction[0], 0.25f);
      EXPECT_EQ(refraction[1], -0.5f);
      // The third component comes from word 3, 32 / 256, because z is skipped. Taking z would give
      // 999 / 256.
      EXPECT_EQ(refraction[2], 0.125f);
    } else {
      // Words 1 and 3 are filled for these programs too, so zeros show that the quadword was not
      // taken as refraction.
      EXPECT_EQ(refraction, zeros(4)) << c.program;
    }
  }
}

// Four draws follow one block of two matrices: an unskinned program must leave it alone, the first
// skinned one sends it, an unchanged block is skipped, and a changed one is sent again. A skipped
// send leaves no trace by itself, so the test plants other values in the effect and checks that
// they survive.
TEST_F(MicroParams, SkinningMatricesAreSentForSkinnedProgramsOnlyWhenTheyChange) {
  // Two captured matrices in main memory.
  std::vector<float> block(32);
  for (size_t i = 0; i < block.size(); ++i) block[i] = float(i) + 0.5f;
  std::memcpy(emu::to_ptr<uint8_t>(kMatrices), block.data(), block.size() * 4);
  VuCapture& cap = EmuVu1().capture;
  // Has to be called before each skinned draw that should see matrices, because such a draw sets
  // the count back to zero.
  auto capture = [&] {
    cap.matrices = kMatrices;
    cap.matrix_count = 2;
  };
  // The effect's array may be longer than the two matrices under test, so the comparison is cut to
  // 2 x 16 floats.
  auto first_two = [&](size_t draw) {
    std::vector<float> all = param("g_LocalMatrixArray", draw);
    if (all.size() > 32) all.resize(32);
    return all;
  };

  // An unskinned program neither sends nor takes the block.
  capture();
  ASSERT_EQ(frame.rm->RenderRunMicroProgram(26), 0);
  EXPECT_EQ(cap.matrix_count, 2u);
  // A skinned one sends it and clears the count.
  ASSERT_EQ(frame.rm->RenderRunMicroProgram(12), 0);
  EXPECT_EQ(cap.matrix_count, 0u);
  // The same block again is not sent again: a value put in its place in between stays.
  const std::vector<float> other(32, -7.0f);
  // The draw of program 12 may still be pending. It has to be issued with the matrices it was sent
  // before the test overwrites the parameter.
  frame.rm->RenderBreakBatch();
  frame.rm->effect()->set_matrix_array("g_LocalMatrixArray", other.data(), 2);
  capture();
  ASSERT_EQ(frame.rm->RenderRunMicroProgram(21), 0);
  // A changed block is.
  block[0] = 100;
  // Four bytes are enough: one changed float in the first matrix must count as a change of the
  // block.
  std::memcpy(emu::to_ptr<uint8_t>(kMatrices), block.data(), 4);
  capture();
  ASSERT_EQ(frame.rm->RenderRunMicroProgram(20), 0);
  frame.rm->RenderEndFrame();

  ASSERT_EQ(draws(), 4u);
  EXPECT_EQ(first_two(0), zeros(32));
  std::vector<float> sent = block;
  // The block was edited after this draw, so the first element is put back to the 0.5 it held when
  // it was sent.
  sent[0] = 0.5f;
  EXPECT_EQ(first_two(1), sent);
  EXPECT_EQ(first_two(2), other);
  EXPECT_EQ(first_two(3), block);
}

// Within a frame an unchanged block is not sent twice, but that memory must not outlive the frame:
// the same matrix has to replace the planted -1 values after RenderBeginFrame. The bump flag is
// planted in the same way and must read false at the second draw.
TEST_F(MicroParams, FrameStartClearsBumpFlagAndForgetsTheSentMatrices) {
  std::vector<float> block(16, 2.0f);
  std::memcpy(emu::to_ptr<uint8_t>(kMatrices), block.data(), 64);
  VuCapture& cap = EmuVu1().capture;
  cap.matrices = kMatrices;
  cap.matrix_count = 1;
  ASSERT_EQ(frame.rm->RenderRunMicroProgram(12), 0);
  frame.rm->RenderEndFrame();

  // Next frame: whatever was left in the effect, the same block is sent again.
  const std::vector<float> other(16, -1.0f);
  frame.rm->effect()->set_matrix_array("g_LocalMatrixArray", other.data(), 1);
  frame.rm->effect()->set_bool("p_bBump", true);
  ASSERT_EQ(frame.rm->RenderBeginFrame(), 0);
  // The first skinned draw used up the capture, so it is filled again with the same address and
  // count.
  cap.matrices = kMatrices;
  cap.matrix_count = 1;
  ASSERT_EQ(frame.rm->RenderRunMicroProgram(12), 0);
  frame.rm->RenderEndFrame();
  // The recording spans both frames, so index 1 is the draw of the second one.
  ASSERT_EQ(draws(), 2u);
  std::vector<float> first = param("g_LocalMatrixArray", 1);
  first.resize(16);
  EXPECT_EQ(first, block);
  EXPECT_EQ(param("p_bBump", 1), std::vector<float>{0.0f});
}

// Hands out one prepared strip, three vertices of one triangle in buffers of the device, for
// every lookup whose position stream is kKeyed; installs itself as the vertex manager.
class OnePreparedStrip : public test::RecordingVertexManager {
 public:
  // Any other position address, 0 included, finds nothing, which sends the draw to the captured
  // streams instead.
  static constexpr uint32_t kKeyed = 0x00200000;
  // The strip is described as three vertices, one triangle, vertices 0 to 2 and first index 0. It
  // needs the device of the current frame, so tests build it after SetUp.
  explicit OnePreparedStrip(gpu::Device& d) {
    record.vertex_buffer = d.create_vertex_buffer(76 * 16, 0, 0, gpu::Pool::Managed);
    record.index_buffer =
        d.create_index_buffer(2 * 48, 0, gpu::Format::Index16, gpu::Pool::Managed);
    info = {&record, 3, 1, 0, 3, 0};
    g_vertex_manager = this;
  }
  // Uninstalls the manager before its buffers go, so the global does not point at a dead object
  // between loop passes.
  ~OnePreparedStrip() override { g_vertex_manager = nullptr; }
  const VtxDrawInfo* VtxFindBlock(uint32_t v, uint32_t, uint32_t, uint32_t, uint32_t,
                                  uint32_t) const override {
    return v == kKeyed ? &info : nullptr;
  }

 private:
  VtxBufferRecord record;
  // Holds a pointer to the record in the same object, so the object must stay where it was built.
  VtxDrawInfo info{};
};

// Three draws go in the order prepared, user memory, prepared, and the recorded call names prove
// the route each one took. The first and last use the same buffers, which is when a cache of bound
// state would wrongly see nothing to set.
TEST_F(MicroParams, BufferDrawAfterAUserMemoryDrawSetsItsStreamAndIndicesAgain) {
  // A user-memory draw leaves the device with no stream and no indices; a later draw from the
  // same buffers as before it must set both again.
  struct Between {
    const char* what;
    bool gs_primitives;  // else a micro-program draw from the captured streams
  } cases[] = {{"GS primitives", true}, {"captured streams", false}};
  for (const Between& c : cases) {
    SetUp();
    OnePreparedStrip strips(*frame.device);
    VuCapture& cap = EmuVu1().capture;
    cap.at1_v3 = OnePreparedStrip::kKeyed;
    ASSERT_EQ(frame.rm->RenderRunMicroProgram(0), 0) << c.what;
    // The breaks keep the three draws apart, so that the middle one falls between the two that
    // share buffers.
    frame.rm->RenderBreakBatch();
    if (c.gs_primitives) {
      const GsVertex v[3] = {
          {0, 0, 0, 0, 0, 0, 1, 0}, {16, 0, 0, 0, 0, 0, 1, 0}, {0, 16, 0, 0, 0, 0, 1, 0}};
      ASSERT_EQ(frame.rm->RenderKickPrimitive(v, 3, 0), 0) << c.what;
    } else {
      // With no key the lookup returns null and the batch is built from the captured streams.
      cap.at1_v3 = 0;
      ASSERT_EQ(frame.rm->RenderRunMicroProgram(0), 0) << c.what;
    }
    frame.rm->RenderBreakBatch();
    cap.at1_v3 = OnePreparedStrip::kKeyed;
    ASSERT_EQ(frame.rm->RenderRunMicroProgram(0), 0) << c.what;
    frame.rm->RenderEndFrame();
    std::vector<std::string> calls;
    for (const gpu::RecordedDraw& d : frame.device->draws()) calls.push_back(d.call);
    EXPECT_EQ(calls, (std::vector<std::string>{"DrawIndexedPrimitive", "DrawIndexedPrimitiveUP",
                                               "DrawIndexedPrimitive"}))
        << c.what;
  }
}

// The two passes split the pixels at the reference: those below it are drawn without depth writes,
// then those at or above it with them. Each pixel passes exactly one of the two, so nothing is
// blended twice and faint texels do not hide what is drawn later. The reference depends on the
// kind of batch: 252 for program 0, prepared or not, and 128 for program 12.
TEST_F(MicroParams, AlphaTestedModelBatchesDrawTwiceWithTheReferenceOfTheirKind) {
  // TEST: ATE, GREATER, AREF 0x7f, FB_ONLY, depth test GEQUAL; ZBUF: the frame's depth.
  constexpr uint64_t kTwoPassTest = 1 | 6u << 1 | 0x7fu << 4 | 1u << 12 | 1u << 16 | 2u << 17;
  using gpu::Cmp;
  using gpu::RenderState;
  struct Pass {
    uint32_t alpha_test, reference, zwrite;
    Cmp func;
  };
  struct Case {
    const char* what;
    int program;
    bool prepared, no_opaque_pair, zmsk, tcc;
    std::vector<Pass> passes;
  } cases[] = {
      {"captured streams",
       0,
       false,
       false,
       false,
       true,
       {{1, 252, 0, Cmp::Less}, {1, 252, 1, Cmp::GreaterEqual}}},
      {"stage buffers",
       0,
       true,
       false,
       false,
       true,
       {{1, 252, 0, Cmp::Less}, {1, 252, 1, Cmp::GreaterEqual}}},
      {"object buffers",
       12,
       true,
       false,
       false,
       true,
       {{1, 128, 0, Cmp::Less}, {1, 128, 1, Cmp::GreaterEqual}}},
      // Otherwise once, untested; with TCC set, without depth writes.
      {"texture without opaque pairs", 12, true, true, false, true, {{0, 254, 0, Cmp::Greater}}},
      {"depth writes masked", 0, true, false, true, true, {{0, 254, 0, Cmp::Greater}}},
      {"texture colour only", 0, true, false, false, false, {{0, 254, 1, Cmp::Greater}}},
  };
  // Shared by the passes of the loop, with its flag set anew for each case.
  test::FakeTextureCache cache;
  for (const Case& c : cases) {
    SetUp();
    OnePreparedStrip strips(*frame.device);
    cache.no_opaque_pair = c.no_opaque_pair;
    g_texture_cache = &cache;
    GsRegisterFile& r = EmuGsRegisters();
    r.zbuf[0].raw = 88 | uint64_t(c.zmsk) << 32;
    r.test[0].raw = kTwoPassTest;
    // With TCC clear the texture gives no alpha to split by, so one pass with depth writes is
    // expected.
    r.tex0[0].raw = c.tcc ? 1ull << 34 : 0;
    EmuVu1().capture.at1_v3 = c.prepared ? OnePreparedStrip::kKeyed : 0;
    ASSERT_EQ(frame.rm->RenderRunMicroProgram(c.program), 0) << c.what;
    frame.rm->RenderEndFrame();
    const auto& d = frame.device->draws();
    ASSERT_EQ(d.size(), c.passes.size()) << c.what;
    for (size_t i = 0; i < d.size(); ++i) {
      const Pass& p = c.passes[i];
      EXPECT_EQ(d[i].render_state(RenderState::AlphaTestEnable), p.alpha_test) << c.what << i;
      // With the alpha test off, the reference and function are not used by the device and the
      // row's values for them are not compared.
      if (p.alpha_test) {
        EXPECT_EQ(d[i].render_state(RenderState::AlphaRef), p.reference) << c.what << i;
        EXPECT_EQ(d[i].render_state(RenderState::AlphaFunc), uint32_t(p.func)) << c.what << i;
      }
      EXPECT_EQ(d[i].render_state(RenderState::ZWriteEnable), p.zwrite) << c.what << i;
    }
    g_texture_cache = nullptr;
  }
}

// The grid is read from one address list per stream with an entry for each row, while the column
// count comes from TOPS. Each input gets a value that depends on its row or column, so a swapped
// stream or a wrong step shows up as a wrong number.
TEST_F(MicroParams, GridVerticesComeFromTheCapturedListsInTheirUnpackFormats) {
  // Two rows of three: x and z from the V4-16 stream (16-bit values), y from the S-32 stream,
  // the second element from the two S-32 streams written through X and Y, colour from V4-8.
  constexpr uint32_t kLists = 0x00100000;
  constexpr uint32_t kRows = 2, kColumns = 3;
  EmuVu1Memory& vu = EmuVu1();
  vu.data[kTops][0] = kColumns;
  vu.data[kTops + 1022][0] = 1;  // grid program 13
  VuCapture& cap = vu.capture;
  cap.list_count = kRows;
  for (uint32_t r = 0; r < kRows; ++r) {
    // Rows lie 0x100 bytes apart and each stream has its own offset within the row; the longest
    // takes 8 x 3 = 24 bytes, so they do not overlap.
    const uint32_t base = kLists + r * 0x100;
    cap.list_v4h[r] = base;
    cap.list_s32[r] = base + 0x40;
    cap.list_x[r] = base + 0x60;
    cap.list_y[r] = base + 0x80;
    cap.list_v4b[r] = base + 0xa0;
    for (uint32_t j = 0; j < kColumns; ++j) {
      // The 7 is a decoy: y must come from the S-32 stream as 1000 or 1001. The negative z checks
      // that the 16-bit values are sign extended.
      const int16_t xyzw[4] = {int16_t(10 * r + j), 7, int16_t(-100 - int(j)), 1};
      std::memcpy(emu::to_ptr<uint8_t>(base + 8 * j), xyzw, 8);
      const int32_t y = int32_t(1000 + r);
      std::memcpy(emu::to_ptr<uint8_t>(base + 0x40 + 4 * j), &y, 4);
      const float ex = 0.5f * float(j), ey = 0.25f * float(r);
      std::memcpy(emu::to_ptr<uint8_t>(base + 0x60 + 4 * j), &ex, 4);
      std::memcpy(emu::to_ptr<uint8_t>(base + 0x80 + 4 * j), &ey, 4);
      const uint32_t rgba = 0x80000000u | r << 8 | j;
      std::memcpy(emu::to_ptr<uint8_t>(base + 0xa0 + 4 * j), &rgba, 4);
    }
  }
  ASSERT_EQ(frame.rm->RenderRunMicroProgram(29), 0);
  frame.rm->RenderEndFrame();
  ASSERT_EQ(draws(), 1u);
  const gpu::RecordedDraw& d = frame.device->draws()[0];
  EXPECT_EQ(d.stride, 24u);
  // Rows hold vertices 0 to 2 and 3 to 5. Each cell gives two triangles that share the edge from
  // its upper right to its lower left corner: 0, 3, 1 and 1, 3, 4 for the first, then 1, 4, 2 and
  // 2, 4, 5.
  EXPECT_EQ(d.indices, (std::vector<uint16_t>{0, 3, 1, 1, 3, 4, 1, 4, 2, 2, 4, 5}));
  ASSERT_EQ(d.vertices.size(), size_t(24 * kRows * kColumns));
  for (uint32_t r = 0; r < kRows; ++r)
    for (uint32_t j = 0; j < kColumns; ++j) {
      float v[5];
      uint32_t rgba;
      // A vertex is five floats, position then the second element, followed by the colour at byte
      // 20. Row 1, column 2 is vertex 5, which starts at byte 120.
      std::memcpy(v, d.vertices.data() + 24 * (r * kColumns + j), 20);
      std::memcpy(&rgba, d.vertices.data() + 24 * (r * kColumns + j) + 20, 4);
      const float want[5] = {float(10 * r + j), float(1000 + r), float(-100 - int(j)),
                             0.5f * float(j), 0.25f * float(r)};
      for (int i = 0; i < 5; ++i) EXPECT_EQ(v[i], want[i]) << "row " << r << " column " << j;
      EXPECT_EQ(rgba, 0x80000000u | r << 8 | j) << "row " << r << " column " << j;
    }
}

}  // namespace
