#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "class/c_system.h"
#include "emu/gs/render_manager.h"
#include "emu/texture/texture_cache.h"
#include "emu/texture/texture_record.h"
#include "emu/vertex/vertex_manager.h"
#include "game/loader/loader.h"
#include "platform/gpu/recording_device.h"
#include "recording_vertex_manager.h"

namespace {

// Recorders for what the GS emulation hands over; vertices are read as their fixed words.
class Draws : public RenderManager {
 public:
  std::vector<std::vector<uint32_t>> kicks;  // eight words per vertex: x, y, z, rgba, ...
  int RenderKickPrimitive(const GsVertex* list, int count, int) override {
    const auto* w = reinterpret_cast<const uint32_t*>(list);
    kicks.emplace_back(w, w + 8 * count);
    return 0;
  }
  void RenderBreakBatch() override {}
  void RenderTextureFlush() override {}
  int RenderRunMicroProgram(int) override { return 0; }
  bool RenderFrameSkipped() const override { return false; }
  void RenderSetAntialias(bool) override {}
  void RenderDeviceCommand(uint32_t, uint32_t, uint32_t, uint32_t) override {}
};

class Copies : public TextureManager {
 public:
  int copies = 0;
  int TexCacheAdd(GsBitbltbuf, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                  uint32_t) override {
    return 0;
  }
  void TexVramCopy() override { ++copies; }
  void TexVramScroll() override {}
  void TexCopyFrame() override {}
  void TexClear2(uint32_t, uint32_t, uint32_t) override {}
  void TexClear1(uint32_t, uint32_t) override {}
  void TexReleaseRange(uint32_t, uint32_t) override {}
};

// One frame being built in arena 0, sent through the DMA, VIF1 and GIF emulation to recorders.
class SystemFrame : public ::testing::Test {
 protected:
  void SetUp() override {
    emu::mem_clear_all();
    g_System = SystemObject{};
    ASSERT_TRUE(sys_static_blocks_init());
    sys_arena_select();
    ot_clear_all();
    ot_begin_frame(0);
    g_render_manager = &render;
    g_texture_manager = &textures;
    g_vertex_manager = &vertices;
  }
  void TearDown() override {
    g_render_manager = nullptr;
    g_texture_manager = nullptr;
    g_vertex_manager = nullptr;
  }

 public:
  static const uint32_t* words(const void* p) { return static_cast<const uint32_t*>(p); }
  // The 64-bit data and the register of A+D item i (0 = the first after the GIF tag).
  static uint64_t ad_data_of(const void* packet, int i) {
    const uint32_t* q = words(packet) + 8 + 4 * i;
    return uint64_t(q[1]) << 32 | q[0];
  }
  static uint32_t ad_reg_of(const void* packet, int i) { return words(packet)[8 + 4 * i + 2]; }

 protected:
  Draws render;
  Copies textures;
  test::RecordingVertexManager vertices;
};

struct Item {
  uint32_t reg;
  uint64_t data;
};

void expect_items(const void* packet, const std::vector<Item>& items) {
  for (size_t i = 0; i < items.size(); ++i) {
    EXPECT_EQ(SystemFrame::ad_reg_of(packet, int(i)), items[i].reg) << "item " << i;
    EXPECT_EQ(SystemFrame::ad_data_of(packet, int(i)), items[i].data) << "item " << i;
  }
}

TEST_F(SystemFrame, VramCopyPacketSetsUpALocalCopyThatTheGsCarriesOut) {
  void* packet = sys_packet_alloc(128);
  DmaTag* closing = sys_packet_vram_copy(packet, 0x100, 0x200, 4, 0x13, 512, 224);
  const uint32_t* p = words(packet);
  EXPECT_EQ(p[0], 0x10000006u);                          // cnt, QWC 6
  EXPECT_EQ(p[2], 0u);                                   // VIF NOP
  EXPECT_EQ(p[3], 0x50000006u);                          // DIRECT 6
  EXPECT_EQ(p[4], 0x8005u);                              // GIF tag: NLOOP 5, EOP
  EXPECT_EQ(p[5], 1u << 28);                             // NREG 1, PACKED
  EXPECT_EQ(p[6], 0xeu);                                 // A+D
  expect_items(packet, {{0x50, 0x13040200'13040100ull},  // BITBLTBUF
                        {0x51, 0},                       // TRXPOS
                        {0x52, 224ull << 32 | 512},      // TRXREG
                        {0x53, 4},                       // TRXDIR: local copy
                        {0x3f, 0}});                     // TEXFLUSH
  ASSERT_EQ(emu::to_addr(closing), emu::to_addr(packet) + 7 * 16);
  EXPECT_EQ(closing->id(), DmaTagId::End);
  EXPECT_EQ(closing->qwc(), 0u);
  EXPECT_EQ(closing->hi, 0u);

  ot_link_chain(static_cast<DmaTag*>(packet), closing, 3);
  sys_ot_send(0);
  EXPECT_EQ(textures.copies, 1);
  EXPECT_TRUE(render.kicks.empty());
}

TEST_F(SystemFrame, BufferFillDrawsOneMaskedSpriteAndRestoresTheDrawEnvironment) {
  // A draw-environment packet whose FRAME_1 item (after the DMA and GIF tags) is buffer 0's.
  constexpr uint64_t kEnvFrame = 0x00000000'00080008ull;
  auto* env = static_cast<uint8_t*>(sys_packet_alloc(48));
  std::memcpy(env + 32, &kEnvFrame, 8);
  g_System.draw_env_current = emu::to_addr(env);

  void* packet = sys_packet_alloc(14 * 16);
  DmaTag* closing = sys_packet_buffer_fill(packet, 0x80402010, 0x00ffffff);
  const uint32_t* p = words(packet);
  EXPECT_EQ(p[0], 0x1000000cu);                          // cnt, QWC 12
  EXPECT_EQ(p[3], 0x5000000cu);                          // DIRECT 12
  EXPECT_EQ(p[4], 0x800bu);                              // NLOOP 11, EOP
  EXPECT_EQ(p[5], 1u << 28 | 1u << 14 | 6u << 15);       // NREG 1, PRE, PRIM sprite
  expect_items(packet, {{0x4c, 0x00ffffff'00080010ull},  // FRAME_1: third buffer, caller's mask
                        {0x47, 0x30802},                 // TEST_1: depth test passes
                        {0x4e, 0x1'3a000058ull},         // ZBUF_1, Z masked
                        {0x40, 0x00df0000'01ff0000ull},  // SCISSOR_1
                        {0x01, 0x3f800000'80402010ull},  // RGBAQ, Q 1.0
                        {0x04, 0xff000000'00000000ull},  // XYZF2 (0, 0)
                        {0x04, 0xff000000'fff0fff0ull},  // XYZF2 (0xfff0, 0xfff0)
                        {0x4c, kEnvFrame},               // the draw environment's FRAME_1
                        {0x47, 0x517fd},
                        {0x4e, 0x3a000058},  // Z written
                        {0x40, 0x00df0000'01ff0000ull}});
  ASSERT_EQ(emu::to_addr(closing), emu::to_addr(packet) + 13 * 16);
  EXPECT_EQ(closing->id(), DmaTagId::End);

  ot_link_chain(static_cast<DmaTag*>(packet), closing, 2);
  sys_ot_send(0);
  ASSERT_EQ(render.kicks.size(), 1u);
  const std::vector<uint32_t>& v = render.kicks[0];
  ASSERT_EQ(v.size(), 16u);  // one sprite: two vertices
  EXPECT_EQ((std::vector<uint32_t>{v[0], v[1], v[3], v[8], v[9], v[11]}),
            (std::vector<uint32_t>{0, 0, 0x80402010, 0xfff0, 0xfff0, 0x80402010}));
}

// Resident memory against a freshly built sector cache; the cache's start shows what the loader
// was told (it starts at the first sector boundary at or after the new top).
class Resident : public SystemFrame {
 protected:
  void SetUp() override {
    SystemFrame::SetUp();
    g_System.resident_top = 3u << 20;
    loader_cache_build();
    cache_start = g_Loader.cache_head;
  }
  static uint32_t sector_up(uint32_t v) {
    return (v + kLoaderSectorSize - 1) & ~(kLoaderSectorSize - 1);
  }
  uint32_t cache_start = 0;
};

TEST_F(Resident, AllocStartsAlignedMovesTheTopAndTellsTheLoader) {
  // Just below a sector boundary, so the cache shows whether the loader saw the rounded top.
  const uint32_t b = cache_start + 0x10000;
  struct Case {
    uint32_t top, size, start, new_top;
  } cases[] = {
      {b - 13, 1, b, b + 4},    // start rounds up to 16, the end to 4
      {b - 16, 16, b - 16, b},  // aligned: nothing rounded
      {b - 32, 0x1001, b - 32, b + 0xfe4},
  };
  for (const Case& c : cases) {
    g_System.resident_top = 3u << 20;
    loader_cache_build();
    g_System.resident_top = c.top;
    EXPECT_EQ(emu::to_addr(sys_resident_alloc(c.size)), c.start) << c.top;
    EXPECT_EQ(g_System.resident_top, c.new_top) << c.top;
    EXPECT_EQ(g_Loader.cache_head, sector_up(c.new_top)) << c.top;
  }
}

TEST_F(Resident, RaisingTheTopTellsTheLoaderTheRoundedValueAndReleasesNothing) {
  const uint32_t b = cache_start + 0x10000;
  g_System.resident_top = b - 13;
  const uint32_t cursor = g_System.packet_cursor;
  sys_set_resident_top(b - 12);
  EXPECT_EQ(g_System.resident_top, b - 12);
  // Told (b - 13 up to 16) + (1 up to 4) = b + 4, so the cache moved past b.
  EXPECT_EQ(g_Loader.cache_head, b + kLoaderSectorSize);
  EXPECT_EQ(g_System.packet_cursor, cursor);  // no render command
  sys_ot_send(0);
  EXPECT_TRUE(vertices.calls.empty());
}

TEST_F(Resident, LoweringTheTopReleasesTheRangesTexturesAndVertexDataAfterTheFramesDraws) {
  gpu::PresentParams params;
  params.back_buffer_width = 64;
  params.back_buffer_height = 64;
  auto device = gpu::create_recording_device(params);
  ASSERT_TRUE(device);
  std::unique_ptr<TextureCache> cache = CreateTextureManager(nullptr, "/nonexistent-image-folder");
  ASSERT_TRUE(cache);
  cache->OnDeviceCreated(device.get());
  g_texture_cache = cache.get();

  constexpr uint32_t kOldTop = 0x800000, kNewTop = 0x700000;
  // 64 x 16 PSMCT32 uploads of 4096 bytes: one read from the freed range, one ending at its start.
  auto add = [&](uint32_t dbp, uint32_t source) {
    cache->TexCacheAdd(GsBitbltbuf{}.with_dbp(dbp), 64, 16, source, 4096, 4096, 0, 0, 0);
  };
  add(0x1000, kNewTop);
  add(0x2000, kNewTop - 4096);
  g_System.resident_top = kOldTop;
  const uint32_t head = g_Loader.cache_head;
  sys_set_resident_top(kNewTop);
  // A draw linked after the release and in an earlier layer (render command 6 stands for it).
  PktQueueRenderCommand(30, 6, 0x1234, 0, 0);

  EXPECT_EQ(g_System.resident_top, kNewTop);
  EXPECT_EQ(g_Loader.cache_head, head);
  ASSERT_NE(cache->TexFindBlock(0x1000), nullptr);
  ASSERT_NE(cache->TexFindBlock(0x2000), nullptr);
  EXPECT_EQ(cache->TexFindBlock(0x1000)->released, 1);
  EXPECT_EQ(cache->TexFindBlock(0x2000)->released, 0);
  sys_ot_send(0);
  EXPECT_EQ(vertices.calls, (std::vector<std::string>{"add " + std::to_string(0x1234),
                                                      "release " + std::to_string(kNewTop) + " " +
                                                          std::to_string(kOldTop)}));

  g_texture_cache = nullptr;
  cache->OnDeviceDestroyed();
  cache->Destroy();
}

}  // namespace
