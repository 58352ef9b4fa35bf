// Micro-program draws on the recording device: VIF1 streams handed over at MSCNT become draws,
// from prepared buffers when the vertex manager has them, else built from the captured streams.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "../gs_doubles.h"
#include "box_recorder.h"
#include "emu/render/gs_renderer.h"
#include "platform/gpu/recording_device.h"
#include "render_doubles.h"

namespace {

// Feeds hand-built VIF1 packets through EmuVif1Process and checks the draws that reach a recording
// device. A packet names a program, unpacks vertex streams to VU1 memory and ends in MSCNT, which
// hands the captured stream addresses to the render manager. The manager asks the vertex manager
// for prepared buffers under those addresses and otherwise builds the draw from the streams. Draws
// may wait in a batch, so tests end the frame before counting. The render and vertex managers are
// reached through globals that the fixture installs after the device exists and clears afterwards.
constexpr uint32_t kBuf = 0x00100000;
constexpr uint32_t kMpg = 0x4a000000;
constexpr uint32_t kMscnt = 0x17000000;
constexpr uint32_t kV4_32 = 12, kV3_32 = 8, kV2_16 = 5, kV4_8 = 14;

// CL goes in the low byte and WL in the next, so stcycl(4, 1) is 0x01000104: write one quadword,
// then skip three.
uint32_t stcycl(uint32_t cl, uint32_t wl) { return 0x01000000 | wl << 8 | cl; }
// The address counts quadwords. NUM has eight bits, so 256 is stored as 0, which VIF reads as 256.
// For example unpack(kV3_32, 3, 1) is 0x68030001.
uint32_t unpack(uint32_t format, uint32_t num, uint32_t addr) {
  return (0x60 | format) << 24 | (num & 0xff) << 16 | addr;
}
uint32_t bits(float f) {
  uint32_t w;
  std::memcpy(&w, &f, 4);
  return w;
}

// Hands out one prepared strip per position stream, keyed like the real registry.
class PreparedStrips : public test::RecordingVertexManager {
 public:
  struct Entry {
    uint32_t key[6];
    VtxDrawInfo info;
  };
  std::vector<Entry> entries;
  // Mutable because VtxFindBlock is const; it lets tests check which addresses were asked for, or
  // that nothing was.
  mutable std::vector<std::vector<uint32_t>> lookups;

  // All six addresses must match, with 0 for a stream that was not captured. The result points
  // into entries, so entries must not grow while a draw may still use it.
  const VtxDrawInfo* VtxFindBlock(uint32_t v, uint32_t n, uint32_t t, uint32_t c, uint32_t m,
                                  uint32_t w) const override {
    const uint32_t key[6] = {v, n, t, c, m, w};
    lookups.push_back(std::vector<uint32_t>(key, key + 6));
    for (const Entry& e : entries)
      if (std::memcmp(e.key, key, sizeof(key)) == 0) return &e.info;
    return nullptr;
  }
};

class MicroDraw : public testing::Test {
 protected:
  // Memory and registers are global and are cleared first, so that nothing carries over from an
  // earlier test. The log is cleared after RenderBeginFrame, which leaves just the test's own
  // draws in it.
  void SetUp() override {
    emu::mem_clear_all();
    EmuGsReset();
    EmuVu1Reset();
    gpu::PresentParams p;
    p.back_buffer_width = 640;
    p.back_buffer_height = 480;
    device = gpu::create_recording_device(p);
    targets = std::make_unique<test::FrameOnlyTargets>(device.get());
    rm = CreateRenderManager(targets.get());
    ASSERT_EQ(rm->OnDeviceCreated(device.get()), 0);
    device->begin_scene();
    ASSERT_EQ(rm->RenderBeginFrame(), 0);
    device->clear_log();
    GsRegisterFile& r = EmuGsRegisters();
    r.frame[0].raw = 0;
    r.test[0].raw = 0;
    r.prim.raw = uint64_t(GsPrimType::TriangleStrip) | 1u << 4;  // textured, STQ
    g_render_manager = rm.get();
    g_vertex_manager = &strips;
  }
  // Clears two pointers and nothing more, so tests that call it in a loop can have it run once
  // more at the end.
  void TearDown() override {
    g_render_manager = nullptr;
    g_vertex_manager = nullptr;
  }

  // A stage strip as the game sends it: the vertex count to VU1 quadword 0, then the four
  // streams at CL 4 / WL 1, then MSCNT. Colour alpha bytes are the strip flags. Returns the
  // address of the position stream.
  uint32_t send_stage(int program, const std::vector<float>& xyz, const std::vector<uint32_t>& rgba,
                      uint32_t at = kBuf) {
    const uint32_t n = uint32_t(rgba.size());
    test::Writer w(at);
    w.w32(kMpg | uint32_t(program)).w32(stcycl(4, 4)).w32(unpack(kV4_32, 1, 0));
    w.w32(n).w32(0).w32(0).w32(0);
    w.w32(stcycl(4, 1)).w32(unpack(kV3_32, n, 1));
    const uint32_t positions = w.here();
    for (float f : xyz) w.w32(bits(f));
    w.w32(unpack(kV2_16, n, 3));
    for (uint32_t i = 0; i < n; ++i) w.w32(i << 16 | (i * 2));  // u = 2i, v = i
    w.w32(unpack(kV4_8, n, 4));
    // Holds the address from the latest call, so a second strip overwrites it.
    colours = w.here();
    for (uint32_t c : rgba) w.w32(c);
    w.w32(kMscnt);
    EmuVif1Process(at, (w.here() - at) / 4, 0, 0);
    return positions;
  }
  // The records are held by pointer, so the returned address stays valid when the list grows.
  VtxBufferRecord* make_record() {
    auto r = std::make_unique<VtxBufferRecord>();
    r->vertex_buffer = device->create_vertex_buffer(36 * 64, 0, 0, gpu::Pool::Managed);
    r->index_buffer =
        device->create_index_buffer(2 * 192, 0, gpu::Format::Index16, gpu::Pool::Managed);
    records.push_back(std::move(r));
    return records.back().get();
  }
  const std::vector<gpu::RecordedDraw>& draws() { return device->draws(); }

  // Members are destroyed in reverse order, so the buffers and the render manager go before the
  // device they came from.
  std::unique_ptr<gpu::RecordingDevice> device;
  std::unique_ptr<test::FrameOnlyTargets> targets;
  std::unique_ptr<GsRenderer> rm;
  PreparedStrips strips;
  std::vector<std::unique_ptr<VtxBufferRecord>> records;
  uint32_t colours = 0;
};

// The strip's first two vertices cannot close a triangle whatever their flags. Vertex 2 with flag
// 0 adds 1, 0, 2, vertex 3 with flag 1 adds 1, 2, 3, and vertex 4 with flag 0x80 adds nothing,
// though it is still among the five vertices uploaded.
TEST_F(MicroDraw, CapturedStageStreamWithoutPreparedBuffersBecomesOneDraw) {
  // Flags: 0 and 1 add triangles of opposite winding, 0x80 adds none.
  const std::vector<float> xyz = {0, 0, 1, 10, 0, 2, 0, 10, 3, 10, 10, 4, 20, 10, 5};
  const std::vector<uint32_t> rgba = {0x00112233, 0x00445566, 0x00778899, 0x01aabbcc, 0x80ddeeff};
  const uint32_t positions = send_stage(0, xyz, rgba);
  rm->RenderEndFrame();

  ASSERT_EQ(strips.lookups.size(), 1u);
  // Texture coordinates start after five positions of 12 bytes and one UNPACK word, hence 60 + 4.
  // The zeros are streams that were not sent.
  EXPECT_EQ(strips.lookups[0],
            (std::vector<uint32_t>{positions, 0, positions + 60 + 4, colours, 0, 0}));
  ASSERT_EQ(draws().size(), 1u);
  const gpu::RecordedDraw& d = draws()[0];
  EXPECT_EQ(d.call, "DrawIndexedPrimitiveUP");
  EXPECT_EQ(d.stride, 36u);
  EXPECT_EQ(d.num_vertices, 5u);
  EXPECT_EQ(d.primitive_count, 2u);
  EXPECT_EQ(d.indices, (std::vector<uint16_t>{1, 0, 2, 1, 2, 3}));
  EXPECT_EQ(d.render_state(gpu::RenderState::CullMode), uint32_t(gpu::Cull::None));
  ASSERT_EQ(d.vertices.size(), 5u * 36);
  // A vertex takes 36 bytes: position at 0, normal at 12, colour at 24 and texture coordinates at
  // 28.
  for (uint32_t i = 0; i < 5; ++i) {
    const uint8_t* v = d.vertices.data() + 36 * i;
    float pos[3], nrm[3], tex[2];
    uint32_t c;
    std::memcpy(pos, v, 12);
    std::memcpy(nrm, v + 12, 12);
    std::memcpy(&c, v + 24, 4);
    std::memcpy(tex, v + 28, 8);
    EXPECT_EQ(pos[0], xyz[3 * i]) << i;
    EXPECT_EQ(pos[2], xyz[3 * i + 2]) << i;
    EXPECT_EQ(nrm[0], 0.0f) << i;  // no normal stream captured
    EXPECT_EQ(c, rgba[i]) << i;
    EXPECT_EQ(tex[0], float(2 * i)) << i;
    EXPECT_EQ(tex[1], float(i)) << i;
  }
  // The counter covers strips from prepared buffers, so a draw built from streams leaves it at
  // zero.
  EXPECT_EQ(rm->stats().stage_draws, 0u);
}

TEST_F(MicroDraw, PreparedStripsDrawFromTheirBuffersAndAdjacentOnesJoin) {
  VtxBufferRecord* rec = make_record();
  const std::vector<float> xyz(9, 1.0f);
  const std::vector<uint32_t> rgba(3, 0);
  // The keys are the stream addresses the VIF will capture: both strips have the same layout.
  const uint32_t second = kBuf + 0x1000;
  // Nine words come before the positions: MPG, STCYCL, UNPACK, four words of count, STCYCL and
  // UNPACK. Three positions take 36 bytes and three coordinate pairs 12, each followed by an
  // UNPACK word, which gives offsets 36, 76 and 92.
  const uint32_t pos_off = 4 * 9, tex_off = pos_off + 36 + 4, col_off = tex_off + 12 + 4;
  // The entry reads as three strip vertices, 7 triangles, vertices 10 to 21 and first index 30.
  strips.entries.push_back(
      {{kBuf + pos_off, 0, kBuf + tex_off, kBuf + col_off, 0, 0}, {rec, 3, 7, 10, 12, 30}});
  strips.entries.push_back({{second + pos_off, 0, second + tex_off, second + col_off, 0, 0},
                            {rec, 3, 2, 4, 6, 51}});  // follows: 30 + 3 x 7
  // Confirms the computed offset; with a wrong one the lookup would miss and the test would
  // exercise the wrong path.
  ASSERT_EQ(send_stage(1, xyz, rgba), kBuf + pos_off);
  send_stage(1, xyz, rgba, second);
  rm->RenderEndFrame();

  ASSERT_EQ(draws().size(), 1u);
  const gpu::RecordedDraw& d = draws()[0];
  EXPECT_EQ(d.call, "DrawIndexedPrimitive");
  EXPECT_EQ(d.start_index, 30u);
  EXPECT_EQ(d.primitive_count, 9u);
  EXPECT_EQ(d.min_index, 4u);      // the lower of the two strips' first vertices
  EXPECT_EQ(d.num_vertices, 18u);  // 4 .. 22
  EXPECT_EQ(d.render_state(gpu::RenderState::CullMode), uint32_t(gpu::Cull::CW));
  // Counts strips, not device calls, so the joined draw counts as two.
  EXPECT_EQ(rm->stats().stage_draws, 2u);
}

// Strips join only while they share their constants. A change before the first strip finds no open
// batch to split, while one between the two must let the first be drawn with the old values.
TEST_F(MicroDraw, ConstantBlockChangeSplitsOnlyWhenItFallsBetweenTwoStrips) {
  struct Case {
    const char* when;
    bool before_first, between;
    size_t draws;
  } cases[] = {
      {"before the first", true, false, 1},
      {"between", false, true, 2},
  };
  // A light block at quadword 1000 that differs from what VU1 memory holds.
  auto change_constants = [](float value) {
    test::Writer w(kBuf + 0x2000);
    w.w32(stcycl(4, 4)).w32(unpack(kV4_32, 1, 1000));
    for (int i = 0; i < 4; ++i) w.w32(bits(value));
    // Six words: STCYCL, UNPACK and one quadword.
    EmuVif1Process(kBuf + 0x2000, 6, 0, 0);
  };
  const uint32_t second = kBuf + 0x1000;
  const uint32_t pos_off = 4 * 9, tex_off = pos_off + 36 + 4, col_off = tex_off + 12 + 4;
  for (const Case& c : cases) {
    SetUp();
    VtxBufferRecord* rec = make_record();
    strips.entries.push_back(
        {{kBuf + pos_off, 0, kBuf + tex_off, kBuf + col_off, 0, 0}, {rec, 3, 7, 10, 12, 30}});
    strips.entries.push_back(
        {{second + pos_off, 0, second + tex_off, second + col_off, 0, 0}, {rec, 3, 2, 4, 6, 51}});
    if (c.before_first) change_constants(1.0f);
    send_stage(1, std::vector<float>(9, 0.0f), std::vector<uint32_t>(3, 0));
    if (c.between) change_constants(2.0f);
    send_stage(1, std::vector<float>(9, 0.0f), std::vector<uint32_t>(3, 0), second);
    rm->RenderEndFrame();
    EXPECT_EQ(draws().size(), c.draws) << c.when;
    TearDown();
  }
}

// The prepared entry says four vertices and the packet sends three. The mismatch must be reported
// once and must not fall back to the captured streams.
TEST_F(MicroDraw, PreparedStripOfAnotherVertexCountFailsAndDrawsNothing) {
  test::BoxRecorder boxes;
  const uint32_t pos_off = 4 * 9, tex_off = pos_off + 36 + 4, col_off = tex_off + 12 + 4;
  strips.entries.push_back(
      {{kBuf + pos_off, 0, kBuf + tex_off, kBuf + col_off, 0, 0}, {make_record(), 4, 2, 0, 4, 0}});
  send_stage(0, std::vector<float>(9, 0.0f), std::vector<uint32_t>(3, 0));
  rm->RenderEndFrame();
  EXPECT_EQ(draws().size(), 0u);
  EXPECT_EQ(boxes.reports("render", 3812), 1u);
}

// While a model reload is flagged a draw is refused before the vertex manager is asked, so the
// lookup list stays empty and no batch is opened.
TEST_F(MicroDraw, ModelReloadMakesTheDrawFail) {
  rm->set_model_reload(true);
  send_stage(0, std::vector<float>(9, 0.0f), std::vector<uint32_t>(3, 0));
  EXPECT_LT(rm->RenderRunMicroProgram(0), 0);
  EXPECT_TRUE(rm->batch_empty());
  rm->RenderEndFrame();
  EXPECT_EQ(draws().size(), 0u);
  EXPECT_TRUE(strips.lookups.empty());
}

TEST_F(MicroDraw, UnsupportedProgramIsReportedAndDrawsNothing) {
  test::BoxRecorder boxes;
  send_stage(5, std::vector<float>(9, 0.0f), std::vector<uint32_t>(3, 0));
  // Fails again like the run from the packet, but must not add a second report.
  EXPECT_LT(rm->RenderRunMicroProgram(5), 0);
  rm->RenderEndFrame();
  EXPECT_EQ(draws().size(), 0u);
  EXPECT_EQ(boxes.reports("render", 4010), 1u);  // once only
}

// Each row breaks one condition: a triangle list instead of a strip, bit 8 (FST) choosing UV
// instead of STQ, and bit 4 (TME) left clear.
TEST_F(MicroDraw, PrimitiveOtherThanTexturedStqStripFailsWithItsSite) {
  struct Case {
    uint64_t prim;
    int line;
  } cases[] = {
      {uint64_t(GsPrimType::Triangle) | 1u << 4, 3713},
      {uint64_t(GsPrimType::TriangleStrip) | 1u << 4 | 1u << 8, 3718},
      {uint64_t(GsPrimType::TriangleStrip), 3721},
  };
  for (const Case& c : cases) {
    SetUp();
    test::BoxRecorder boxes;
    EmuGsRegisters().prim.raw = c.prim;
    send_stage(0, std::vector<float>(9, 0.0f), std::vector<uint32_t>(3, 0));
    rm->RenderEndFrame();
    EXPECT_EQ(draws().size(), 0u) << c.line;
    EXPECT_EQ(boxes.reports("render", c.line), 1u) << c.line;
    TearDown();
  }
}

// Command 2 is given eight bytes that do not decode, and a 256 x 256 pattern must appear instead,
// with texels of 0x80800000 | y << 8 | x. Command 3 then draws that same texture.
TEST_F(MicroDraw, MemoryPictureCommandFallsBackToCountingTexelsAndDrawsIt) {
  test::Writer(kBuf).w32(0x12345678).w32(0x9abcdef0);  // not a picture any loader reads
  rm->RenderDeviceCommand(2, kBuf, 8, 0);
  gpu::Texture* t = rm->memory_picture();
  ASSERT_NE(t, nullptr);
  gpu::LockedRect lr;
  ASSERT_EQ(t->lock_rect(0, &lr, nullptr, 0), 0);
  auto texel = [&](uint32_t x, uint32_t y) {
    // Rows are stepped by the pitch the lock returned, which may be wider than the texels. The
    // pointer is valid until the unlock below.
    return reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(lr.bits) +
                                             y * lr.pitch)[x];
  };
  EXPECT_EQ(texel(0, 0), 0x80800000u);
  EXPECT_EQ(texel(255, 0), 0x808000ffu);
  EXPECT_EQ(texel(0, 1), 0x80800100u);
  EXPECT_EQ(texel(255, 255), 0x8080ffffu);
  t->unlock_rect(0);

  rm->RenderDeviceCommand(3, 0, 0, 0);
  ASSERT_EQ(device->draws().size(), 1u);
  EXPECT_EQ(device->draws()[0].call, "DrawPrimitiveUP");
  EXPECT_EQ(device->draws()[0].state.textures[0], t);
}

}  // namespace
