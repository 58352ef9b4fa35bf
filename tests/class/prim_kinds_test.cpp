#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "box_recorder.h"
#include "class/c_prim_list.h"
#include "class/c_scene2d.h"
#include "class/c_system.h"
#include "emu/dma/dma_channel.h"
#include "emu/gif/gif.h"
#include "emu/gs_doubles.h"
#include "emu/memory/console_memory.h"

namespace {

constexpr uint32_t kChainTte = 0x145;

// A record laid out field by field at byte offsets.
struct Rec {
  std::vector<uint8_t> bytes = std::vector<uint8_t>(160, 0);
  Rec& u16(int at, uint16_t v) { return put(at, &v, 2); }
  Rec& u32(int at, uint32_t v) { return put(at, &v, 4); }
  Rec& u64(int at, uint64_t v) { return put(at, &v, 8); }
  Rec& f32(int at, float v) { return put(at, &v, 4); }
  Rec& put(int at, const void* v, size_t n) {
    std::memcpy(bytes.data() + at, v, n);
    return *this;
  }
};

uint64_t xy(uint32_t x, uint32_t y, uint32_t z = 0) { return x | y << 16 | uint64_t(z) << 32; }

class PrimKinds : public test::GsFixture {
 protected:
  void SetUp() override {
    GsFixture::SetUp();
    g_System = SystemObject{};
    ASSERT_TRUE(sys_static_blocks_init());
    sys_arena_select();
    ot_begin_frame(0);
    prim_list_clear(&g_PrimLists[kPrimListB]);
    scene_2d_scale = 1.0f;
  }
  uint8_t* place(const Rec& r) {
    auto* p = static_cast<uint8_t*>(sys_packet_alloc(uint32_t(r.bytes.size())));
    std::memcpy(p, r.bytes.data(), r.bytes.size());
    prim_list_add(&g_PrimLists[kPrimListB], p);
    return p;
  }
  // Builds the list and sends the chain through the DMA into the GIF; returns the build's start.
  uint32_t build_and_send() {
    uint32_t start = (g_System.packet_cursor + 15) & ~15u;
    uint32_t end = prim_list_build(start, g_System.packet_end, &g_PrimLists[kPrimListB]);
    EXPECT_NE(end, 0u);
    g_System.packet_cursor = end;
    EmuDmaChannel* c = EmuGetDmaChannel(kEmuDmaVif1);
    c->tadr.value = start;
    c->qwc.value = 0;
    EmuDmaWriteChcr(c, kChainTte);
    return start;
  }
  std::vector<GsVertex> all_vertices() const {
    std::vector<GsVertex> v;
    for (const auto& k : render.kicks) v.insert(v.end(), k.vertices.begin(), k.vertices.end());
    return v;
  }
  static uint64_t u64_at(uint32_t a) {
    uint64_t v;
    std::memcpy(&v, emu::to_ptr<uint8_t>(a), 8);
    return v;
  }
};

struct Corner {
  int32_t x, y;
  uint32_t s, t;
};
struct KindRow {
  const char* name;
  Rec rec;
  uint32_t prim;                // the PRIM the kicks see
  std::vector<Corner> corners;  // every vertex's X, Y and S/U, T/V
};

uint32_t ctl(uint32_t kind, uint32_t size, uint32_t prim) {
  return prim_control(kind, size, 0, prim);
}

std::vector<KindRow> kind_rows() {
  return {
      {"kind 5 line",
       Rec{}
           .u32(4, ctl(5, 3, 1))
           .u32(8, 0x80ffffff)
           .u64(16, xy(0x7100, 0x7a00))
           .u64(24, xy(0x7200, 0x7b00)),
       1,
       {{0x7100, 0x7a00, 0, 0}, {0x7200, 0x7b00, 0, 0}}},
      {"kind 6 sprite: second corner from width and height",
       Rec{}
           .u32(4, ctl(6, 3, 6))
           .u32(8, 0x80112233)
           .u64(16, xy(0x7000, 0x7900, 5))
           .u16(24, 0x100)
           .u16(26, 0x80),
       6,
       {{0x7000, 0x7900, 0, 0}, {0x7100, 0x7940, 0, 0}}},
      {"kind 8 UV sprite",
       Rec{}
           .u32(4, ctl(8, 5, 0x116))
           .u32(8, 0x80808080)
           .u32(24, 0x00100020)
           .u32(28, 0x01000200)
           .u64(32, xy(0x7400, 0x7a00))
           .u16(40, 0x200)
           .u16(42, 0x100),
       0x116,
       {{0x7400, 0x7a00, 0x20, 0x10}, {0x7600, 0x7a80, 0x200, 0x100}}},
      {"kind 13 triangle strip of four",
       Rec{}
           .u32(4, ctl(13, 4, 4))
           .u64(16, xy(1, 2))
           .u64(24, xy(3, 4))
           .u64(32, xy(5, 6))
           .u64(40, xy(7, 8)),
       4,
       {{1, 2, 0, 0}, {3, 4, 0, 0}, {5, 6, 0, 0}, {7, 8, 0, 0}}},
      {"kind 19 gouraud triangle",
       Rec{}.u32(4, ctl(19, 5, 0xb)).u64(24, xy(10, 20)).u64(32, xy(30, 40)).u64(40, xy(50, 60)),
       0xb,
       {{10, 20, 0, 0}, {30, 40, 0, 0}, {50, 60, 0, 0}}},
      {"kind 23 strip: n from the size field",
       Rec{}.u32(4, ctl(23, 3, 2)).u64(16, xy(1, 1)).u64(24, xy(2, 2)).u64(32, xy(3, 3)),
       2,
       {{1, 1, 0, 0}, {2, 2, 0, 0}, {3, 3, 0, 0}}},
      {"kind 27 strip with colours",
       Rec{}
           .u32(4, ctl(27, 2, 2))
           .u64(16, xy(9, 9))
           .u32(24, 0x80ff0000)
           .u64(32, xy(8, 8))
           .u32(40, 0x8000ff00),
       2,
       {{9, 9, 0, 0}, {8, 8, 0, 0}}},
      {"kind 29 strip: n is the size field halved",
       Rec{}
           .u32(4, ctl(29, 4, 0x14))
           .u64(24, xy(4, 4))
           .u32(36, 0x00030002)
           .u64(40, xy(5, 5))
           .u32(52, 0x00070006),
       0x14,
       {{4, 4, 2, 3}, {5, 5, 6, 7}}},
  };
}

TEST_F(PrimKinds, EachKindDrawsItsVertices) {
  for (const KindRow& row : kind_rows()) {
    SCOPED_TRACE(row.name);
    SetUp();
    render.kicks.clear();
    place(row.rec);
    build_and_send();
    std::vector<GsVertex> v = all_vertices();
    ASSERT_EQ(v.size(), row.corners.size());
    ASSERT_FALSE(render.kicks.empty());
    EXPECT_EQ(render.kicks.back().prim.raw & 0x7ff, row.prim);
    for (size_t i = 0; i < v.size(); ++i) {
      EXPECT_EQ(v[i].x, row.corners[i].x) << i;
      EXPECT_EQ(v[i].y, row.corners[i].y) << i;
      if (row.corners[i].s || row.corners[i].t) {
        EXPECT_EQ(v[i].s, row.corners[i].s) << i;
        EXPECT_EQ(v[i].t, row.corners[i].t) << i;
      }
    }
  }
}

TEST_F(PrimKinds, BlendedFoggedRecordGetsAlphaThenFogcol) {
  g_FogColour = 0x00102030;
  Rec r = Rec{}.u32(4, prim_control(4, 3, 0x64, 0x60)).u64(16, xy(1, 1));
  r.bytes[15] = 0x40;
  place(r);
  uint32_t start = build_and_send();
  EXPECT_EQ(u64_at(start + 16) & 0x7fff, 2u);  // NLOOP 2
  EXPECT_EQ(u64_at(start + 40), uint64_t(0x42));
  EXPECT_EQ(u64_at(start + 32), 0x64u | uint64_t(0x40) << 32);
  EXPECT_EQ(u64_at(start + 56), uint64_t(0x3d));
  EXPECT_EQ(EmuGsRegisters().fogcol, 0x00102030u);
  g_FogColour = 0;
}

TEST_F(PrimKinds, ScaledKindsWithKZeroOrOffScreenWriteNothing) {
  for (uint32_t kind : {9u, 10u, 37u, 38u}) {
    for (int off_screen = 0; off_screen < 2; ++off_screen) {
      SCOPED_TRACE(testing::Message() << "kind " << kind << " off " << off_screen);
      SetUp();
      render.kicks.clear();
      Rec r =
          Rec{}.u32(4, ctl(kind, 5, 0x116)).u16(28, 64).u16(30, 64).u32(40, 0x8000).u32(44, 0x8000);
      // k = scale x factor x 12: 0 with factor 0; a corner far off with X near 65535.
      r.u16(36, 341).f32(52, off_screen ? 1.0f : 0.0f);
      if (off_screen) r.u32(40, 0xfff0);
      place(r);
      uint32_t start = build_and_send();
      EXPECT_EQ(render.kicks.size(), 0u);
      DmaTag t;
      std::memcpy(&t, emu::to_ptr<uint8_t>(start), 16);
      EXPECT_EQ(t.qwc(), 0u);
    }
  }
}

TEST_F(PrimKinds, Kind36SendsRegister127AndResetsQ) {
  Rec r = Rec{}.u32(4, ctl(36, 45, 0x11c));
  for (int at : {32, 36, 72, 76}) r.f32(at, 0.5f);
  r.u64(40, xy(0x7100, 0x7a00))
      .u64(56, xy(0x7200, 0x7a00))
      .u64(80, xy(0x7100, 0x7b00))
      .u64(96, xy(0x7200, 0x7b00));
  uint8_t* p = place(r);
  uint32_t start = build_and_send();
  // The copy block's 11th and 13th items.
  uint32_t copy = start + 16 + 16;
  EXPECT_EQ(u64_at(copy + 10 * 16 + 8), 127u);
  EXPECT_EQ(u64_at(copy + 12 * 16 + 8), 127u);
  for (int at : {32, 36, 72, 76}) {
    float q;
    std::memcpy(&q, p + at, 4);
    EXPECT_EQ(q, 1.0f) << at;
  }
}

TEST_F(PrimKinds, DistortionPartlyOffScreenClampsTheBox) {
  // Sample positions run left of the screen (dx -0x200 on vertex 0).
  Rec r = Rec{}.u32(4, ctl(35, 45, 0x11c));
  r.u64(40, xy(0x7100, 0x7a00))
      .u64(56, xy(0x7200, 0x7a00))
      .u64(80, xy(0x7100, 0x7b00))
      .u64(96, xy(0x7200, 0x7b00));
  r.u16(104, uint16_t(-0x200));
  place(r);
  uint32_t start = build_and_send();
  uint32_t copy = start + 16 + 16;
  // SCISSOR_1 of the box: x 0 to (0x7200 - 0x7000) >> 4, y (0x100 >> 4) to (0x200 >> 4).
  EXPECT_EQ(u64_at(copy + 5 * 16), 0u | 0x20u << 16 | uint64_t(0x10) << 32 | uint64_t(0x20) << 48);
  EXPECT_EQ(EmuGsRegisters().clamp[0], 0u);  // restored at the end
  uint32_t setup = start + 16 + 18 * 16 + 8 * 16;
  EXPECT_EQ(u64_at(setup + 16 + 3 * 16), 2u | 2u << 2 | 0u << 4 | uint64_t(0x20) << 14 |
                                             uint64_t(0x10) << 24 | uint64_t(0x20) << 34);
}

TEST_F(PrimKinds, InvalidKindIsSkippedWithAReport) {
  test::BoxRecorder boxes;
  place(Rec{}.u32(4, ctl(40, 2, 0)));
  uint32_t start = build_and_send();
  DmaTag t;
  std::memcpy(&t, emu::to_ptr<uint8_t>(start), 16);
  EXPECT_EQ(t.qwc(), 0u);
  EXPECT_EQ(boxes.count(), 1u);
}

}  // namespace
