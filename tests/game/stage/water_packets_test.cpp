/*
 * Checks the water's prebuilt grid packets and floor patches by running them as a frame would and
 * looking at what arrives in VU1 memory, the GS registers and the recording renderer. A test
 * places a surface, lets water_grid_setup write the packets for both buffers, then calls one from
 * a chain in the ordering table. Some tests read the packet's tags directly instead, to see how
 * rows are split into batches. Area number and heap must be set before the packets are built,
 * since the area decides which rows are drawn.
 */
#include <gtest/gtest.h>

#include <vector>

#include "../../emu/gs_doubles.h"
#include "box_recorder.h"
#include "water_test_fixture.h"

namespace {

// The grid packets sent through the DMA channel, the VIF1 interpreter and the GIF as the frame
// sends them, with a recording renderer behind.
class WaterPackets : public test::WaterFixture {
 public:
  void SetUp() override {
    WaterFixture::SetUp();
    EmuGsReset();
    EmuVu1Reset();
    g_render_manager = &render;
    g_texture_manager = &textures;
    g_vertex_manager = &vertices;
  }
  void TearDown() override {
    // The recorders are members of the fixture, so the globals must let go of them before it is
    // destroyed.
    g_render_manager = nullptr;
    g_texture_manager = nullptr;
    g_vertex_manager = nullptr;
    WaterFixture::TearDown();
  }

  // Calls the packets at `targets` from a chain in layer 10 of table 0 and sends the table.
  static void send(std::initializer_list<uint32_t> targets) {
    // Restarting the table drops what an earlier send linked, so each send runs just its own
    // targets.
    ot_begin_frame(0);
    auto* t = static_cast<DmaTag*>(sys_packet_alloc(16 * uint32_t(targets.size() + 1)));
    size_t k = 0;
    // A call tag comes back when the target reaches its ret tag, so the packets run one after
    // another and the walk then reaches the closing tag.
    for (uint32_t a : targets) t[k++] = DmaTag{}.with_id(DmaTagId::Call).with_addr(a);
    t[k] = DmaTag{}.with_id(DmaTagId::End);
    ot_link_chain_cur(t, &t[k], 10);
    sys_ot_send(0);
  }

  struct Batch {
    uint32_t row, column, n;
    bool operator==(const Batch&) const = default;
  };
  // The batches of a draw packet, read back from its colour references.
  static std::vector<Batch> batches(const WaterSurface* s, uint32_t buffer, uint32_t* high = 0) {
    std::vector<Batch> out;
    uint32_t at = s->grid.packets[buffer].draw;
    for (int guard = 0; guard < 100000; ++guard) {
      const DmaTag& tag = *emu::to_ptr<DmaTag>(at);
      if (tag.id() == DmaTagId::Ret) break;
      const VifCode code{tag.vif1()};
      if (tag.id() == DmaTagId::Ref && code.is_unpack() && code.format() == VifFormat::V4_8) {
        // A colour is 4 bytes and rows follow each other without gaps, so the reference gives the
        // batch's start: with 1000 columns, 7200 bytes in is cell 1800, row 1, column 800.
        const uint32_t cell = (tag.addr() - s->grid.colours) / 4;
        out.push_back({cell / s->grid.columns, cell % s->grid.columns, code.unpack_num()});
        // NUM in a VIF code has only 8 bits; the higher bits of a longer count are carried in bits
        // 10 to 13 of the immediate, collected here over the whole packet.
        if (high) *high |= (code.immediate() >> 10) & 0xf;
      }
      // A cnt tag is followed by its data, which has to be skipped; a ref tag's data lies
      // elsewhere, so the next tag is 16 bytes on.
      at += 16 * (tag.id() == DmaTagId::Cnt ? 1 + tag.qwc() : 1);
    }
    return out;
  }
  static WaterSurface small_kind(uint32_t kind) {
    WaterSurface s = make(0, 0, 300, 200, 50, 4, 3);
    s.kind = kind;
    return s;
  }
  static float vu_float(uint32_t qw, int lane) { return test::as_float(EmuVu1().data[qw][lane]); }

  test::RecordingRenderManager render;
  test::RecordingTextureManager textures;
  test::RecordingVertexManager vertices;
};

TEST_F(WaterPackets, TheDrawPacketLoadsTheGridMatrixParametersAndUploadsIntoVu1) {
  WaterSurface rec = make(-100, 20, 300, 620, 50, 8, 5);
  rec.param_a = 3, rec.param_b = 4, rec.param_c = 512, rec.param_d = 768;
  // Forty different words, so a quadword loaded to the wrong place or in the wrong order shows.
  for (int k = 0; k < 40; ++k) rec.upload[k] = 0x3f800000u + uint32_t(k);
  WaterSurface* s = place({rec});
  ASSERT_TRUE(water_grid_setup(s));
  send({water_grid_packets(s, 0).draw});

  // Rows 0 to 3 map grid indices to the world: 8 columns over x -100..300 are 400 / 7 apart, 5
  // rows over z 20..620 are 600 / 4 apart, and the origin is x -100, level 50, z 20. Rows 4 and 5
  // carry the four parameters in their last two lanes.
  const float m[6][4] = {{400.0f / 7, 0, 0, 0},
                         {0, 1, 0, 0},
                         {0, 0, 600.0f / 4, 0},
                         {-100, 50, 20, 1},
                         {1.0f / 512, 1.0f / 224, 3, 512},
                         {-3.4990234f, -8.640625f, 4, 768}};
  // 1016 is 0x3f8, so the six rows replace quadwords that the view packet fills with its spare
  // matrices.
  for (uint32_t r = 0; r < 6; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_FLOAT_EQ(vu_float(1016 + r, c), m[r][c]) << r << c;
  for (uint32_t q = 0; q < 10; ++q)
    for (int c = 0; c < 4; ++c) EXPECT_EQ(EmuVu1().data[964 + q][c], rec.upload[4 * q + c]);
  EXPECT_EQ(EmuVu1().program, 29);
}

TEST_F(WaterPackets, RowsWiderThan800AreDrawnInBatchesOf800WithOneReport) {
  test::BoxRecorder boxes;
  WaterSurface* s = place({make(0, 0, 9990, 100, 50, 1000, 2)});
  ASSERT_TRUE(water_grid_setup(s));
  // The report comes once per set-up, not once for each row or buffer.
  EXPECT_EQ(boxes.reports("class\\c_water", 565), 1u);
  for (uint32_t b : {0u, 1u}) {
    uint32_t high = 0;
    EXPECT_EQ(batches(s, b, &high),
              (std::vector<Batch>{{0, 0, 800}, {0, 800, 200}, {1, 0, 800}, {1, 800, 200}}));
    EXPECT_EQ(high, 3u);  // 800 = 3 * 256 + 32
  }

  send({water_grid_packets(s, 1).draw});
  // All four batches reach the renderer as one capture with four list entries, not as a draw each.
  ASSERT_EQ(render.captures.size(), 1u);
  EXPECT_EQ(render.events.back(), "mscnt 29");
  const VuCapture& cap = render.captures[0];
  ASSERT_EQ(cap.list_count, 4u);
  const WaterGrid& g = s->grid;
  const uint32_t starts[4][2] = {{0, 0}, {0, 800}, {1, 0}, {1, 800}};
  for (uint32_t k = 0; k < 4; ++k) {
    const uint32_t r = starts[k][0], c = starts[k][1];
    // Heights and slopes are 4-byte values in arrays with a margin of one row above and four
    // columns to the left. Cell (1, 800) is thus at index 2 * stride + 804, while colours and
    // cells have no margin and use index 1800.
    const uint32_t e = 4 * ((r + 1) * g.stride + c + 4);
    EXPECT_EQ(cap.list_v4b[k], g.colours + 4 * (r * 1000 + c)) << k;
    EXPECT_EQ(cap.list_v4h[k], g.cells + 8 * (r * 1000 + c)) << k;
    EXPECT_EQ(cap.list_s32[k], g.height[1] + e) << k;
    EXPECT_EQ(cap.list_y[k], g.slope_z[1] + e) << k;
    EXPECT_EQ(cap.list_x[k], g.slope_x[1] + e) << k;
  }
  // The last batch's GIF tag lies at VU1 0: NLOOP of its columns, ST RGBAQ XYZF2 packed.
  const GifTag tag{uint64_t(EmuVu1().data[0][1]) << 32 | EmuVu1().data[0][0],
                   uint64_t(EmuVu1().data[0][3]) << 32 | EmuVu1().data[0][2]};
  EXPECT_EQ(tag.nloop(), 200u);
  EXPECT_TRUE(tag.eop());
  EXPECT_EQ(tag.nreg(), 3u);
  EXPECT_EQ(tag.reg(2), gsreg::kXyzf2);
}

TEST_F(WaterPackets, AreaRowExceptions) {
  struct Case {
    uint16_t area;
    uint32_t n, m;
    uint32_t row;  // a row to look at
    Batch want;
    size_t count;
  } cases[] = {
      {0x715, 40, 27, 24, {24, 0, 40}, 27},       {0x715, 40, 27, 25, {25, 0, 32}, 27},
      {0x70c, 112, 106, 103, {103, 104, 8}, 106}, {0x70c, 112, 106, 104, {104, 0, 112}, 106},
      {0x403, 4, 130, 128, {128, 0, 4}, 2},       {0x123, 4, 130, 0, {0, 0, 4}, 130},
  };
  // An area may shorten, shift or drop rows. In 0x715 row 24 is full but row 25 stops at 32 of 40;
  // in 0x70c row 103 holds only columns 104 to 111; in 0x403 just two of 130 rows remain. Area
  // 0x123 draws every row whole.
  for (const Case& c : cases) {
    make_heap(kHeapSize);
    // The area is set before the grid set-up because the batches are fixed when the packets are
    // written.
    set_area(c.area);
    WaterSurface* s = place({make(0, 0, 1000, 1000, 50, c.n, c.m)});
    ASSERT_TRUE(water_grid_setup(s));
    const std::vector<Batch> got = batches(s, 0);
    EXPECT_EQ(got.size(), c.count) << std::hex << c.area;
    bool found = false;
    for (const Batch& b : got) found |= b == c.want;
    EXPECT_TRUE(found) << std::hex << c.area << std::dec << " row " << c.row;
  }
}

// The copy reads the frame buffer being drawn. FRAME counts in units 32 times those of TEX0, so
// buffer 1's frame base 8 is texture base 0x100, as the case's two values show. FRAME's upper half
// masks the top byte, so later drawing leaves the destination alpha alone.
TEST_F(WaterPackets, TheBeginPacketCopiesThePictureAndTheTexturePacketSetsTheCopy) {
  struct Case {
    uint32_t kind, buffer;
    uint64_t tex0_begin, frame_after;
    uint32_t tfx;
  } cases[] = {{2, 0, 0x264020000, 0xff00000000080000, 0},
               {5, 1, 0x264020100, 0xff00000000080008, 2}};
  for (const Case& c : cases) {
    make_heap(kHeapSize);
    EmuGsReset();
    render.device_commands.clear();
    WaterSurface rec = small_kind(c.kind);
    WaterSurface* s = place({rec});
    ASSERT_TRUE(water_grid_setup(s));
    const WaterGridPackets p = water_grid_packets(s, c.buffer);
    send({p.begin});
    ASSERT_EQ(render.device_commands.size(), 1u);
    EXPECT_EQ(render.device_commands[0][0], 13u);
    // A reference, not a copy, so the checks after the second send see the registers that send
    // wrote.
    const GsRegisterFile& r = EmuGsRegisters();
    EXPECT_EQ(r.frame[0].raw, c.frame_after);
    EXPECT_EQ(r.tex0[0].raw, c.tex0_begin);
    EXPECT_EQ(r.test[0].raw, 0x517fdu);
    EXPECT_EQ(r.zbuf[0].raw, 0x3a000058u);
    EXPECT_EQ(r.scissor[0], GsScissor{}.with_scax1(511).with_scay1(223).raw);

    send({p.texture});
    // Base 0x200 is frame base 16, apart from both bases above. The size fields are powers of two:
    // 9 and 8 mean 512 by 256.
    EXPECT_EQ(r.tex0[0].tbp0(), 0x200u);
    EXPECT_EQ(r.tex0[0].psm(), 1u);
    EXPECT_EQ(r.tex0[0].tw(), 9u);
    EXPECT_EQ(r.tex0[0].th(), 8u);
    EXPECT_EQ(r.tex0[0].tfx(), c.tfx);
    // The copy is read as a 24-bit texture, which has no alpha of its own, so TEXA supplies 0x7f
    // for its texels.
    EXPECT_EQ(r.texa.raw, 0x7fu);
  }
}

TEST_F(WaterPackets, AFollowingSurfaceTakesTheAreaLevelIntoItsGridAndDrawPacket) {
  set_area(0x404);
  WaterSurface* s = place({make(0, 0, 1000, 1000, 670, 8, 5)});
  ASSERT_TRUE(water_grid_setup(s));
  g_AreaState.water_level = 700;
  // Only buffer 1 is current during the wave step, so only its draw packet takes level 700; buffer
  // 0's still holds the 670 it was built with.
  set_buffer(1);
  water_wave_step(s);
  EXPECT_EQ(water_level_at(Vec4{500, 0, 500, 1}), 700.0f);
  send({water_grid_packets(s, 1).draw});
  // 1019 is the fourth matrix row loaded from 1016, and lane 1 of it is the grid's height.
  EXPECT_FLOAT_EQ(vu_float(1019, 1), 700.0f);
  EmuVu1Reset();
  send({water_grid_packets(s, 0).draw});  // the other buffer's packet follows next frame
  EXPECT_FLOAT_EQ(vu_float(1019, 1), 670.0f);
}

}  // namespace

namespace {

// World to screen: a tenth of the world, moved to the screen's centre, w = 1.
Mat4 tenth() {
  Mat4 m{};
  m.row[0] = {0.1f, 0, 0, 0};
  m.row[1] = {0, 0.1f, 0, 0};
  m.row[2] = {0, 0, 0.1f, 0};
  m.row[3] = {2048, 2048, 0, 1};
  return m;
}

// Sums over the kicks, so the count does not depend on how many kicks the vertices were spread
// over.
size_t kicked_vertices(const test::RecordingRenderManager& r) {
  size_t n = 0;
  for (const test::Kick& k : r.kicks) n += k.vertices.size();
  return n;
}

// Three outcomes are told apart: a patch that draws, a patch that is built but kicks no vertices
// (0x400), and no patch at all, returned as 0 (0x123).
TEST_F(WaterPackets, FloorPatchesByArea) {
  struct Case {
    uint16_t area;
    bool built;
    size_t vertices;
    size_t flushes;
    float first_x, first_z;  // world position of the strip's first vertex
  } cases[] = {{0x300, true, 128, 0, 1500, 3500},
               {0x030, true, 128, 0, 1500, 3500},
               {0x30a, true, 128, 2, 4000, -500},
               {0x400, true, 0, 0, 0, 0},
               {0x123, false, 0, 0, 0, 0}};
  for (const Case& c : cases) {
    set_area(c.area);
    sys_arena_select();
    EmuGsReset();
    // The recorder adds up over sends, so it is emptied for each case; otherwise the counts would
    // include earlier areas.
    render.kicks.clear();
    render.events.clear();
    const uint32_t patch = water_floor_patch_build(tenth());
    EXPECT_EQ(patch != 0, c.built) << std::hex << c.area;
    if (!patch) continue;
    send({patch});
    EXPECT_EQ(kicked_vertices(render), c.vertices) << std::hex << c.area;
    EXPECT_EQ(std::count(render.events.begin(), render.events.end(), "texflush"),
              ptrdiff_t(c.flushes));
    if (!c.vertices) continue;
    // 5 sets both the horizontal and the vertical wrap mode to clamp.
    EXPECT_EQ(EmuGsRegisters().clamp[0], 5u);
    const GsVertex& v = render.kicks.front().vertices.front();
    // GS positions have 4 fraction bits, hence the factor 16: world x 1500 becomes 2048 + 150 =
    // 2198, stored as 35168.
    EXPECT_EQ(v.x, int32_t((2048 + 0.1f * c.first_x) * 16));
    EXPECT_EQ(v.y, int32_t((2048 - 50) * 16));
    // The depth goes through a signed integer first because converting a negative float straight
    // to unsigned is undefined; world z -500 gives -50, compared as 0xffffffce.
    EXPECT_EQ(v.z, uint32_t(int32_t(0.1f * c.first_z)));
    EXPECT_EQ(v.rgba, 0x00800080u);
  }
}

}  // namespace
