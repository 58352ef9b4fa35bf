// Resources destroyed inside a frame while the renderer still remembers them: textures the
// texture cache drops between two draws, and prepared vertex records the vertex manager frees
// between two micro-program draws. Real texture cache, vertex manager and renderer on the
// recording device.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "../gs_doubles.h"
#include "../texture/cache_fixture.h"
#include "emu/render/gs_renderer.h"
#include "emu/vertex/vertex_manager.h"
#include "emu/vif/vif1.h"
#include "render_doubles.h"
#include "stage_strip.h"

namespace {

// Checks that the renderer never draws from a texture or vertex buffer destroyed after it was last
// used within the same frame. In the first half a sprite is drawn, the texture cache drops or
// replaces its texture, and the same sprite must then bind the cache's current one. In the second
// half a strip waits in the batch while the vertex manager frees its buffers, so the batch must be
// drawn first or dropped. The modules meet through global pointers, which the fixtures set after
// creation and clear before shutdown. The two blocks are 100 apart, while a 16 x 16 PSMCT32
// texture covers only four.
constexpr uint32_t kBlock = 4000, kOtherBlock = 4100, kStencilBlock = 512;
constexpr uint32_t kKey = 0x1234;

// A textured UV sprite with TEX0 at kBlock, 16 x 16 PSMCT32, drawn into the frame.
void kick_sprite(GsRenderer& rm) {
  // Writes the same register values on each call, so the second sprite gives the renderer no hint
  // in its registers that the texture behind TEX0 has changed.
  GsRegisterFile& r = EmuGsRegisters();
  r.frame[0].raw = 0;
  r.test[0].raw = 0;
  r.tex0[0].raw = test::tex0(kBlock, 1, gs::kPsmCt32, 4, 4);
  r.prim.raw = uint64_t(GsPrimType::Sprite) | 1u << 4 | 1u << 8;
  // 0x100 in position and 256 in UV are both 16 units with four fraction bits, so one texel falls
  // on each pixel.
  const GsVertex v[2] = {{0x8000, 0x8000, 1, 0x80808080u, 0, 0, 1, 0},
                         {0x8100, 0x8100, 1, 0x80808080u, 256, 256, 1, 0}};
  ASSERT_EQ(rm.RenderKickPrimitive(v, 2, 0), 0);
}

class DroppedTextures : public test::CacheTest {
 protected:
  void SetUp() override {
    test::CacheTest::SetUp();
    targets = std::make_unique<test::FrameOnlyTargets>(device.get());
    rm = CreateRenderManager(targets.get());
    ASSERT_TRUE(rm);
    ASSERT_EQ(rm->OnDeviceCreated(device.get()), 0);
    g_texture_cache = cache.get();
    g_render_manager = rm.get();
    ASSERT_EQ(device->begin_scene(), gpu::kOk);
    ASSERT_EQ(rm->RenderBeginFrame(), 0);
    device->clear_log();
  }
  void TearDown() override {
    // The globals go first, so nothing reaches the renderer or cache through them during shutdown.
    // The renderer is then released before the base fixture takes down its own objects.
    g_render_manager = nullptr;
    g_texture_cache = nullptr;
    rm->OnDeviceDestroyed();
    rm.reset();
    test::CacheTest::TearDown();
  }
  // The texture the effect holds now, which may differ from what the cache would give.
  gpu::Texture* effect_tex0() const {
    return rm->effect()->get_texture(rm->effect()->parameter_by_name("Tex0"));
  }

  // Declared before the renderer, which was given a pointer to it, so it is destroyed after the
  // renderer.
  std::unique_ptr<test::FrameOnlyTargets> targets;
  std::unique_ptr<GsRenderer> rm;
};

// 1024 bytes of one value; each upload uses a different fill, so its contents differ from the
// earlier ones.
std::vector<uint8_t> texels(uint8_t fill) { return std::vector<uint8_t>(16 * 16 * 4, fill); }

TEST_F(DroppedTextures, ADrawAfterTheCacheDropsTheBoundTextureBindsWhatTheCacheHasNow) {
  struct Case {
    const char* name;
    // Gets the address that upload returned for the texture's source. Only the release case needs
    // it.
    std::function<void(uint32_t source)> drop;
  };
  const Case cases[] = {
      {"VRAM copy into the record",
       [this](uint32_t) {
         upload(kOtherBlock, 1, gs::kPsmCt32, 16, 16, texels(0x22));
         GsRegisterFile& r = EmuGsRegisters();
         // The copy writes just 4 x 4 PSMT8 pixels at kBlock, so a partial overwrite in another
         // format must count as a change to the record.
         r.bitbltbuf.raw = test::bitbltbuf(kOtherBlock, 1, gs::kPsmT8, kBlock, 1, gs::kPsmT8);
         r.trxpos.raw = 0;
         r.trxreg = GsTrxreg{}.with_rrw(4).with_rrh(4);
         cache->TexVramCopy();
       }},
      {"copy from the stencil plane",
       [this](uint32_t) {
         GsRegisterFile& r = EmuGsRegisters();
         r.bitbltbuf.raw = test::bitbltbuf(kStencilBlock, 1, gs::kPsmT8, kBlock, 1, gs::kPsmT8);
         r.trxpos.raw = 0;
         r.trxreg = GsTrxreg{}.with_rrw(4).with_rrh(4);
         cache->TexVramCopy();
       }},
      {"first scroll of the record",
       [this](uint32_t) {
         GsRegisterFile& r = EmuGsRegisters();
         // Source and destination are the same block and the size is the whole texture, so the
         // record is moved onto itself.
         r.bitbltbuf.raw = test::bitbltbuf(kBlock, 1, gs::kPsmCt32, kBlock, 1, gs::kPsmCt32);
         r.trxpos.raw = 0;
         r.trxreg = GsTrxreg{}.with_rrw(16).with_rrh(16);
         r.trxdir = GsTrxdir{}.with_scroll_mode(0).with_scroll_amount(1);
         cache->TexVramScroll();
       }},
      {"clear by key", [this](uint32_t) { cache->TexClear1(kKey, 0); }},
      {"clear by block", [this](uint32_t) { cache->TexClear2(0, 0, kBlock); }},
      {"an upload over a released record",
       [this](uint32_t source) {
         // The range covers exactly the 1024 source bytes, and the upload then fills the same
         // block with new texels.
         cache->TexReleaseRange(source, source + 16 * 16 * 4);
         upload(kBlock, 1, gs::kPsmCt32, 16, 16, texels(0x33));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    const uint32_t source = upload(kBlock, 1, gs::kPsmCt32, 16, 16, texels(0x11), kKey);
    kick_sprite(*rm);
    rm->RenderBreakBatch();  // drawn, with the record's texture left bound
    ASSERT_EQ(device->draws().size(), 1u);
    c.drop(source);
    kick_sprite(*rm);
    rm->RenderEndFrame();
    EXPECT_EQ(device->draws().size(), 2u);
    EXPECT_EQ(rm->stats().dropped, 0u);
    // Without this check two null pointers would compare equal below and the case would pass with
    // no texture bound.
    ASSERT_NE(cache->current_texture(), nullptr);
    EXPECT_EQ(effect_tex0(), cache->current_texture());
    TearDown();
  }
  // The loop's last TearDown left rm empty, and the fixture's TearDown calls through it.
  SetUp();  // the fixture's own TearDown follows
}

// A recording device that knows which of its buffers are alive, and what each indexed draw
// read from.
class LiveBufferDevice : public gpu::RecordingDevice {
 public:
  explicit LiveBufferDevice(const gpu::PresentParams& p)
      : gpu::RecordingDevice(p, gpu::recording_caps()) {}
  std::set<const void*> live;
  std::vector<bool> drew_from_live;  // per DrawIndexedPrimitive

  std::unique_ptr<gpu::VertexBuffer> create_vertex_buffer(uint32_t length, uint32_t usage,
                                                          uint32_t fvf, gpu::Pool pool) override {
    auto b = gpu::RecordingDevice::create_vertex_buffer(length, usage, fvf, pool);
    // Kept under the address of the VertexBuffer base, the same pointer set_stream_source later
    // looks up.
    if (b) live.insert(static_cast<const gpu::VertexBuffer*>(b.get()));
    return b;
  }
  std::unique_ptr<gpu::IndexBuffer> create_index_buffer(uint32_t length, uint32_t usage,
                                                        gpu::Format format,
                                                        gpu::Pool pool) override {
    auto b = gpu::RecordingDevice::create_index_buffer(length, usage, format, pool);
    if (b) live.insert(static_cast<const gpu::IndexBuffer*>(b.get()));
    return b;
  }
  // Takes the address out of the live set, so a later bind or draw with it is seen as dead.
  void forget(const void* resource) override {
    live.erase(resource);
    gpu::RecordingDevice::forget(resource);
  }
  gpu::HResult set_stream_source(uint32_t stream, gpu::VertexBuffer* buffer, uint32_t offset,
                                 uint32_t stride) override {
    // Null only unbinds the stream and is no error. The flag is never cleared, so one dead bind
    // anywhere in the frame stays visible at the end.
    if (buffer && !live.count(buffer)) set_dead = true;
    return gpu::RecordingDevice::set_stream_source(stream, buffer, offset, stride);
  }
  gpu::HResult set_indices(gpu::IndexBuffer* buffer) override {
    if (buffer && !live.count(buffer)) set_dead = true;
    return gpu::RecordingDevice::set_indices(buffer);
  }
  gpu::HResult draw_indexed_primitive(gpu::PrimitiveType t, int32_t base, uint32_t min, uint32_t n,
                                      uint32_t start, uint32_t prims) override {
    // Looks at the bound buffers before the draw is passed on. A missing stream or index buffer
    // counts as not live, since null is never put in the set.
    drew_from_live.push_back(live.count(state().stream) && live.count(state().indices));
    return gpu::RecordingDevice::draw_indexed_primitive(t, base, min, n, start, prims);
  }
  bool set_dead = false;  // a freed buffer was handed to the device
};

class FreedVertexRecords : public testing::Test {
 protected:
  void SetUp() override {
    emu::mem_clear_all();
    EmuGsReset();
    EmuVu1Reset();
    gpu::PresentParams p;
    p.back_buffer_width = 640;
    p.back_buffer_height = 480;
    // Built directly, because the tests need this subclass and its record of live buffers.
    device = std::make_unique<LiveBufferDevice>(p);
    ASSERT_GE(device->reset(p), 0);
    targets = std::make_unique<test::FrameOnlyTargets>(device.get());
    rm = CreateRenderManager(targets.get());
    ASSERT_EQ(rm->OnDeviceCreated(device.get()), 0);
    vm = VtxCreateManager();
    ASSERT_EQ(vm->VtxOnCreateDevice(device.get()), 0);
    g_render_manager = rm.get();
    g_vertex_manager = vm.get();
    ASSERT_EQ(device->begin_scene(), gpu::kOk);
    ASSERT_EQ(rm->RenderBeginFrame(), 0);
    GsRegisterFile& r = EmuGsRegisters();
    r.frame[0].raw = 0;
    r.test[0].raw = 0;
    r.prim.raw = uint64_t(GsPrimType::TriangleStrip) | 1u << 4;  // textured, STQ
    strip.write();
    vm->VtxCreateScr(test::kStripDescriptor);
    // Proves that the prepared record exists. Without it both strips would be built from the
    // streams, and freeing the record would test nothing.
    ASSERT_NE(
        vm->VtxFindBlock(strip.positions, strip.normals, strip.texcoords, strip.colours, 0, 0),
        nullptr);
    device->clear_log();
  }
  void TearDown() override {
    // With the renderer's global cleared, the vertex manager cannot reach it while freeing its
    // buffers.
    g_render_manager = nullptr;
    g_vertex_manager = nullptr;
    rm->OnDeviceDestroyed();
    vm->VtxOnDestroyDevice();
  }

  std::unique_ptr<LiveBufferDevice> device;
  std::unique_ptr<test::FrameOnlyTargets> targets;
  std::unique_ptr<GsRenderer> rm;
  std::unique_ptr<VertexManager> vm;
  test::StageStrip strip;
};

TEST_F(FreedVertexRecords, ADrawFromARecordLandsBeforeTheRecordIsFreed) {
  struct Case {
    const char* name;
    std::function<void(VertexManager&)> free;
  };
  const Case cases[] = {
      {"remove the strip", [](VertexManager& vm) { vm.VtxRemoveBlock(test::kStripDescriptor); }},
      {"release its memory",
       [](VertexManager& vm) { vm.VtxReleaseRange(test::kStripStream, test::kStripDescriptor); }},
      {"reset everything", [](VertexManager& vm) { vm.VtxReset(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    strip.draw();  // from the prepared buffers, still in the batch
    // Freeing has to flush the waiting batch through g_render_manager first, while its buffers
    // still exist.
    c.free(*vm);
    strip.draw();  // no record now: built from the streams
    rm->RenderEndFrame();
    EXPECT_FALSE(device->set_dead);
    ASSERT_EQ(device->draws().size(), 2u);
    EXPECT_EQ(device->draws()[0].call, "DrawIndexedPrimitive");
    // A single entry, because the second draw passes its vertices from memory and does not go
    // through draw_indexed_primitive.
    EXPECT_EQ(device->drew_from_live, std::vector<bool>{true});
    EXPECT_EQ(device->draws()[1].call, "DrawIndexedPrimitiveUP");
    EXPECT_EQ(rm->stats().dropped, 0u);
    TearDown();
  }
  // The loop's last TearDown has already shut down the renderer and vertex manager, so the
  // fixture's own TearDown gets a new set.
  SetUp();
}

// Without a renderer to flush first, the batch that named the freed buffers has nothing left to
// draw from: it is dropped, never drawn from freed memory.
TEST_F(FreedVertexRecords, ABatchWhoseBuffersGoUnflushedIsDropped) {
  strip.draw();
  // Hides the renderer from VtxReset only, so the buffers go while the batch still names them; it
  // is put back before the frame ends.
  g_render_manager = nullptr;
  vm->VtxReset();
  g_render_manager = rm.get();
  rm->RenderEndFrame();
  EXPECT_FALSE(device->set_dead);
  EXPECT_TRUE(device->draws().empty());
  EXPECT_EQ(rm->stats().dropped, 1u);
}

}  // namespace
