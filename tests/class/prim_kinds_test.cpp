/*
 * Runs 2D primitive records through the real build path and checks what reaches the renderer. A
 * test fills a record by byte offset, places it in packet memory and on a primitive list, has the
 * list built into a DMA chain, and sends that chain through VIF1 and the GIF. The recorded kicks,
 * the GS registers and the raw packet bytes are then compared with worked-out values. The tests
 * share the global system object, one primitive list and the fixture's renderer double, so loops
 * set the fixture up again before each pass. Records have to be placed before the build, since the
 * build takes them from the list.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "box_recorder.h"
#include "class/c_prim_build.h"
#include "class/c_prim_list.h"
#include "class/c_scene2d.h"
#include "class/c_system.h"
#include "class/c_vram.h"
#include "emu/dma/dma_channel.h"
#include "emu/gif/gif.h"
#include "emu/gs/gs_registers.h"
#include "emu/gs_doubles.h"
#include "emu/memory/console_memory.h"
#include "emu/memory/memory_map.h"

namespace {

// Value for the channel's CHCR: from memory, chain mode, tag transfer on, start. Tag transfer
// matters because the VIF code sits in the upper half of the DMA tag, as the 0x51000003 in the
// splice test shows; without it the VIF would not see that code.
constexpr uint32_t kChainTte = 0x145;
constexpr uint32_t kTexAt = 0x00100000;  // a TextureRecord array; the records use index 2
// Compared for equality only. The neighbouring texture records stay zero, so reading this value
// back from a TEX0 register shows that the record's array address and index were both followed.
constexpr uint64_t kTex0 = 0x0000000a12345678ull;

// A record laid out field by field at byte offsets.
struct Rec {
  // Bytes a test does not set stay zero, and some rows depend on that, such as an unset offset or
  // a zero Z. 160 bytes cover the highest field written here, the last Z of kind 63 at 148 to 151.
  std::vector<uint8_t> bytes = std::vector<uint8_t>(160, 0);
  Rec& u16(int at, uint16_t v) { return put(at, &v, 2); }
  Rec& u32(int at, uint32_t v) { return put(at, &v, 4); }
  Rec& u64(int at, uint64_t v) { return put(at, &v, 8); }
  Rec& f32(int at, float v) { return put(at, &v, 4); }
  // The caller keeps at + n within the 160 bytes. Fields may overlap, in which case the later
  // write wins, and the returned reference lets the setters be chained.
  Rec& put(int at, const void* v, size_t n) {
    std::memcpy(bytes.data() + at, v, n);
    return *this;
  }
};

// Packs a vertex the way the GS XYZ registers hold it: X in bits 0 to 15, Y in 16 to 31, Z from
// 32. For example xy(0x7100, 0x7a00, 0x123) gives 0x000001237a007100. X and Y must fit in 16 bits,
// or X would spill into Y and the top of Y would be lost.
uint64_t xy(uint32_t x, uint32_t y, uint32_t z = 0) { return x | y << 16 | uint64_t(z) << 32; }

class PrimKinds : public test::GsFixture {
 protected:
  // Tests also call this between passes of their loops, so it has to rebuild the state from
  // scratch. Blanking g_System drops the packet cursor that the last pass moved, and clearing the
  // list drops that pass's records; otherwise they would be built again along with the new one.
  void SetUp() override {
    GsFixture::SetUp();
    g_System = SystemObject{};
    ASSERT_TRUE(sys_static_blocks_init());
    sys_arena_select();
    ot_begin_frame(0);
    prim_list_clear(&g_PrimLists[kPrimListB]);
    // The expected corners of the scaled kinds are worked out for a scene scale of exactly 1.0, so
    // a value left by another test would shift them.
    scene_2d_scale = 1.0f;
    // Only index 2 carries a TEX0. A build that ignored the index and took the first record would
    // yield 0 and fail the textured rows.
    TextureRecord t[3] = {};
    t[2].tex0 = kTex0;
    std::memcpy(emu::to_ptr<uint8_t>(kTexAt), t, sizeof t);
  }
  // Copies the record into packet memory and puts it on the list. Records come out in the reverse
  // order of their placing, so a test that needs an order places the last one first. The returned
  // pointer is the live copy, which lets a test see what the build wrote back into the record.
  uint8_t* place(const Rec& r) {
    auto* p = static_cast<uint8_t*>(sys_packet_alloc(uint32_t(r.bytes.size())));
    std::memcpy(p, r.bytes.data(), r.bytes.size());
    prim_list_add(&g_PrimLists[kPrimListB], p);
    return p;
  }
  // Builds the list and sends the chain through the DMA into the GIF; returns the build's start.
  uint32_t build_and_send() {
    // DMA tags must lie on 16-byte boundaries, so the cursor is rounded up: 0x1004 becomes 0x1010,
    // while 0x1010 stays. The build starts at this address, which is why callers find the first
    // tag there.
    uint32_t start = (g_System.packet_cursor + 15) & ~15u;
    // The build gets the end of packet memory as its limit. A result of 0 counts as failure; any
    // other result becomes the new packet cursor, so later allocations land behind the chain.
    uint32_t end = prim_list_build(start, g_System.packet_end, &g_PrimLists[kPrimListB]);
    EXPECT_NE(end, 0u);
    g_System.packet_cursor = end;
    EmuDmaChannel* c = EmuGetDmaChannel(kEmuDmaVif1);
    // QWC is cleared so that the channel begins by fetching the tag at TADR instead of first
    // moving data left from an earlier transfer. The CHCR write comes last because it starts the
    // channel, which by then needs both registers set.
    c->tadr.value = start;
    c->qwc.value = 0;
    EmuDmaWriteChcr(c, kChainTte);
    return start;
  }
  // Joins the vertices of the recorded kicks in drawing order, so a check on vertices does not
  // depend on how many kicks they were split into.
  std::vector<GsVertex> all_vertices() const {
    std::vector<GsVertex> v;
    for (const auto& k : render.kicks) v.insert(v.end(), k.vertices.begin(), k.vertices.end());
    return v;
  }
  // Reads one half of a packet quadword. In the register writes checked below, the data is at the
  // quadword's start and the register number 8 bytes further on.
  static uint64_t u64_at(uint32_t a) {
    uint64_t v;
    std::memcpy(&v, emu::to_ptr<uint8_t>(a), 8);
    return v;
  }
};

constexpr uint32_t kCol = 0x80102030;
constexpr float kNoQ = -1.0f;  // the vertex's Q is not part of the row

// One vertex as the renderer receives it; S and T hold U and V for UV kinds, float bits for ST.
struct Vx {
  // Only Q can be left unchecked. A row that leaves out Z, the colour, S or T still has them
  // compared, against 0, so an untextured vertex must arrive with S and T of 0.
  int32_t x, y;
  uint32_t z = 0, rgba = 0, s = 0, t = 0;
  float q = kNoQ;
};
// One case of the table test: a record as input, then the packet size, the drawing state and the
// vertices that must come out of it.
struct KindRow {
  const char* name;
  Rec rec;
  // Often equal to the size passed to ctl(), but not for kind 10 or the strips of kinds 23 to 30.
  // There the size tells the vertex count: kind 23 with size 3 has three vertices and 6 quadwords,
  // while kind 26 with size 4 has two vertices and 7 quadwords.
  uint32_t qwc;           // the packet's data: the kind's whole output
  // Compared with the low 11 bits of the PRIM in force at the last kick. Bit 9 also tells the test
  // which context's TEX0 to read.
  uint32_t prim;          // the PRIM the kicks see
  uint64_t tex0;          // TEX0 (of the record's context) at the last kick; 0: untextured
  std::vector<Vx> verts;  // every vertex in order
};

// Makes the control word stored at offset 4 of a record. The third argument is 0 here; the
// blending test passes 0x64 in its place and finds it again as the data of the ALPHA write.
uint32_t ctl(uint32_t kind, uint32_t size, uint32_t prim) {
  return prim_control(kind, size, 0, prim);
}
// Gives the bits of a float, so that coordinates are compared exactly, with no tolerance.
uint32_t fb(float f) {
  uint32_t v;
  std::memcpy(&v, &f, 4);
  return v;
}
// The GS layout of ST: S in the low word, T in the high word.
uint64_t st(float s, float t) { return fb(s) | uint64_t(fb(t)) << 32; }
// The GS layout of RGBAQ: the colour in the low word, Q as float bits in the high word.
uint64_t rgbaq(uint32_t c, float q) { return c | uint64_t(fb(q)) << 32; }
// Textured records hold the address of the texture array at 16 and the index at 20, so their
// vertex data starts at 24 rather than at 16.
Rec tex(Rec r) { return r.u32(16, kTexAt).u16(20, 2); }

// Kinds 9 and 10 with k = 250 x 1.0 x 12 = 3000 (scene scale 1.0): U0 0x10, V0 0x20, w 0x100,
// h 0x80, Z 0x55 at X, Y 0x7800, 0x7c00 (kind 9) or the centre 0x8000, 0x8000 (kind 10).
Rec scaled(uint32_t kind, uint16_t byte38, uint32_t x, uint32_t y) {
  // The -3 is stored as 0xfffd and must be read back as signed, or kind 9 would land far to the
  // right. That pair at 32 and 34 moves kind 9 only; the corners of kind 10 lie around X, Y
  // without it. The field at 38 also depends on the kind: kind 9 takes bit 0 as the U exchange,
  // kind 10 takes an angle in which 1024 is a quarter turn.
  return tex(Rec{}
                 .u32(4, ctl(kind, 5, 0x114))
                 .u32(8, kCol)
                 .u16(24, 0x10)
                 .u16(26, 0x20)
                 .u16(28, 0x100)
                 .u16(30, 0x80)
                 .u16(32, uint16_t(-3))
                 .u16(34, 8)
                 .u16(36, 250)
                 .u16(38, byte38)
                 .u32(40, x)
                 .u32(44, y)
                 .u32(48, 0x55)
                 .f32(52, 1.0f));
}

// The kind 1 row has to stay first, because the table test places kind_rows()[0] again to check
// its register write.
std::vector<KindRow> kind_rows() {
  const uint64_t fog = uint64_t(0xab) << 56;  // XYZF2's fog byte rides along unchanged
  // Sprite heights are halved on the way to the second corner, widths are not. Kind 6 at (0x7000,
  // 0x7900) with 0x100 by 0x80 ends at (0x7100, 0x7940); kind 7 with height 0x40 adds 0x20 to Y,
  // and kind 8 with height 0x100 adds 0x80. Vertices in a row mostly get different positions,
  // colours or coordinates, so that a swapped or repeated field shows up as a mismatch.
  return {
      // XYOFFSET_1: a register number with neither bit 5 nor bit 6, which would read as FGE or ABE.
      {"kind 1 register write",
       Rec{}.u32(4, ctl(1, 2, 0x18)).u64(8, 0x7000 | uint64_t(0x7900) << 32),
       2,
       0,
       0,
       {}},
      {"kind 4 point",
       Rec{}.u32(4, ctl(4, 3, 0)).u32(8, kCol).u64(16, xy(0x7100, 0x7a00, 0x123) | fog),
       3,
       0,
       0,
       {{0x7100, 0x7a00, 0x123, kCol}}},
      {"kind 5 line",
       Rec{}
           .u32(4, ctl(5, 3, 1))
           .u32(8, 0x80ffffff)
           .u64(16, xy(0x7100, 0x7a00))
           .u64(24, xy(0x7200, 0x7b00)),
       3,
       1,
       0,
       {{0x7100, 0x7a00, 0, 0x80ffffff}, {0x7200, 0x7b00, 0, 0x80ffffff}}},
      {"kind 6 sprite: second corner from width and height",
       Rec{}
           .u32(4, ctl(6, 3, 6))
           .u32(8, 0x80112233)
           .u64(16, xy(0x7000, 0x7900, 5))
           .u16(24, 0x100)
           .u16(26, 0x80),
       3,
       6,
       0,
       {{0x7000, 0x7900, 5, 0x80112233}, {0x7100, 0x7940, 5, 0x80112233}}},
      {"kind 7 ST sprite, Q 1.0",
       tex(Rec{}
               .u32(4, ctl(7, 5, 0x16))
               .u32(8, kCol)
               .u64(24, st(0.25f, 0.5f))
               .u64(32, xy(0x7400, 0x7a00, 9))
               .u64(40, st(0.75f, 1.0f))
               .u16(48, 0x300)
               .u16(50, 0x40)),
       5,
       0x16,
       kTex0,
       {{0x7400, 0x7a00, 9, kCol, fb(0.25f), fb(0.5f), 1.0f},
        {0x7700, 0x7a20, 9, kCol, fb(0.75f), fb(1.0f), 1.0f}}},
      {"kind 8 UV sprite",
       tex(Rec{}
               .u32(4, ctl(8, 5, 0x116))
               .u32(8, 0x80808080)
               .u32(24, 0x00100020)
               .u32(28, 0x01000200)
               .u64(32, xy(0x7400, 0x7a00, 3))
               .u16(40, 0x200)
               .u16(42, 0x100)),
       5,
       0x116,
       kTex0,
       {{0x7400, 0x7a00, 3, 0x80808080, 0x20, 0x10},
        {0x7600, 0x7a80, 3, 0x80808080, 0x200, 0x100}}},
      // x0 = (-3 x 3000 >> 8) + X = X - 36 (arithmetic shift), y0 = ((8 x 3000 >> 8) x 37 >> 6)
      // + Y = Y + 53, x1 = x0 + 187, y1 = y0 + 53; byte 38 bit 0 exchanges the U values.
      {"kind 9 placed sprite, U exchanged",
       scaled(9, 1, 0x7800, 0x7c00),
       5,
       0x114,
       kTex0,
       {{0x77dc, 0x7c35, 0x55, kCol, 0x110, 0x20}, {0x7897, 0x7c6a, 0x55, kCol, 0x10, 0xa0}}},
      // hx = 0x100 x 3000 >> 13 = 93, hy = ((0x80 x 3000 >> 12) x 18) >> 6 = 26.
      {"kind 10 without an angle",
       scaled(10, 0, 0x8000, 0x8000),
       10,
       0x114,
       kTex0,
       {{0x8000 - 93, 0x8000 - 26, 0x55, kCol, 0x10, 0x20},
        {0x8000 + 93, 0x8000 - 26, 0x55, kCol, 0x110, 0x20},
        {0x8000 - 93, 0x8000 + 26, 0x55, kCol, 0x10, 0xa0},
        {0x8000 + 93, 0x8000 + 26, 0x55, kCol, 0x110, 0xa0}}},
      // A quarter turn takes (187, 93) to (-93, 187) and (-187, 93) to (-93, -187): halved and
      // scaled, (-47, 52) and (-47, -53). Top-left and bottom-right are the centre minus and plus
      // the first, top-right and bottom-left the centre minus and plus the second.
      {"kind 10 at a quarter turn",
       scaled(10, 1024, 0x8000, 0x8000),
       10,
       0x114,
       kTex0,
       {{0x8000 + 47, 0x8000 - 52, 0x55, kCol, 0x10, 0x20},
        {0x8000 + 47, 0x8000 + 53, 0x55, kCol, 0x110, 0x20},
        {0x8000 - 47, 0x8000 - 53, 0x55, kCol, 0x10, 0xa0},
        {0x8000 - 47, 0x8000 + 52, 0x55, kCol, 0x110, 0xa0}}},
      {"kind 11 two corners",
       Rec{}
           .u32(4, ctl(11, 3, 6))
           .u32(8, kCol)
           .u64(16, xy(0x7100, 0x7a00))
           .u64(24, xy(0x7300, 0x7c00)),
       3,
       6,
       0,
       {{0x7100, 0x7a00, 0, kCol}, {0x7300, 0x7c00, 0, kCol}}},
      {"kind 12 triangle",
       Rec{}
           .u32(4, ctl(12, 4, 3))
           .u32(8, kCol)
           .u64(16, xy(1, 2))
           .u64(24, xy(3, 4))
           .u64(32, xy(5, 6)),
       4,
       3,
       0,
       {{1, 2, 0, kCol}, {3, 4, 0, kCol}, {5, 6, 0, kCol}}},
      {"kind 13 triangle strip of four",
       Rec{}
           .u32(4, ctl(13, 4, 4))
           .u32(8, kCol)
           .u64(16, xy(1, 2))
           .u64(24, xy(3, 4))
           .u64(32, xy(5, 6))
           .u64(40, xy(7, 8)),
       4,
       4,
       0,
       {{1, 2, 0, kCol}, {3, 4, 0, kCol}, {5, 6, 0, kCol}, {7, 8, 0, kCol}}},
      {"kind 14 ST triangle, Q per vertex",
       tex(Rec{}
               .u32(4, ctl(14, 7, 0x13))
               .u32(8, kCol)
               .u64(24, st(0.1f, 0.2f))
               .f32(32, 2.0f)
               .f32(36, 3.0f)
               .u64(40, xy(10, 11))
               .u64(48, st(0.3f, 0.4f))
               .u64(56, xy(12, 13))
               .u64(64, st(0.5f, 0.6f))
               .f32(72, 4.0f)
               .u64(80, xy(14, 15))),
       7,
       0x13,
       kTex0,
       {{10, 11, 0, kCol, fb(0.1f), fb(0.2f), 2.0f},
        {12, 13, 0, kCol, fb(0.3f), fb(0.4f), 3.0f},
        {14, 15, 0, kCol, fb(0.5f), fb(0.6f), 4.0f}}},
      {"kind 15 ST strip in context 2: TEX0_2",
       tex(Rec{}
               .u32(4, ctl(15, 8, 0x214))
               .u32(8, kCol)
               .u64(24, st(0.1f, 0.2f))
               .f32(32, 2.0f)
               .f32(36, 3.0f)
               .u64(40, xy(10, 11))
               .u64(48, st(0.3f, 0.4f))
               .u64(56, xy(12, 13))
               .u64(64, st(0.5f, 0.6f))
               .f32(72, 4.0f)
               .f32(76, 5.0f)
               .u64(80, xy(14, 15))
               .u64(88, st(0.7f, 0.8f))
               .u64(96, xy(16, 17))),
       8,
       0x214,
       kTex0,
       {{10, 11, 0, kCol, fb(0.1f), fb(0.2f), 2.0f},
        {12, 13, 0, kCol, fb(0.3f), fb(0.4f), 3.0f},
        {14, 15, 0, kCol, fb(0.5f), fb(0.6f), 4.0f},
        {16, 17, 0, kCol, fb(0.7f), fb(0.8f), 5.0f}}},
      {"kind 16 UV triangle",
       tex(Rec{}
               .u32(4, ctl(16, 6, 0x113))
               .u32(8, kCol)
               .u32(24, 0x00020001)
               .u32(28, 0x00040003)
               .u64(32, xy(10, 11))
               .u64(40, xy(12, 13))
               .u32(48, 0x00060005)
               .u64(56, xy(14, 15))),
       6,
       0x113,
       kTex0,
       {{10, 11, 0, kCol, 1, 2}, {12, 13, 0, kCol, 3, 4}, {14, 15, 0, kCol, 5, 6}}},
      {"kind 17 UV strip of four",
       tex(Rec{}
               .u32(4, ctl(17, 7, 0x114))
               .u32(8, kCol)
               .u32(24, 0x00020001)
               .u32(28, 0x00040003)
               .u64(32, xy(10, 11))
               .u64(40, xy(12, 13))
               .u32(48, 0x00060005)
               .u32(52, 0x00080007)
               .u64(56, xy(14, 15))
               .u64(64, xy(16, 17))),
       7,
       0x114,
       kTex0,
       {{10, 11, 0, kCol, 1, 2},
        {12, 13, 0, kCol, 3, 4},
        {14, 15, 0, kCol, 5, 6},
        {16, 17, 0, kCol, 7, 8}}},
      {"kind 18 gouraud line",
       Rec{}
           .u32(4, ctl(18, 4, 9))
           .u64(16, xy(1, 2))
           .u64(24, xy(3, 4))
           .u32(32, 0x80000001)
           .u32(36, 0x80000002),
       4,
       9,
       0,
       {{1, 2, 0, 0x80000001}, {3, 4, 0, 0x80000002}}},
      {"kind 19 gouraud triangle",
       Rec{}
           .u32(4, ctl(19, 5, 0xb))
           .u32(8, 0x80000001)
           .u32(16, 0x80000002)
           .u32(20, 0x80000003)
           .u64(24, xy(10, 20))
           .u64(32, xy(30, 40))
           .u64(40, xy(50, 60)),
       5,
       0xb,
       0,
       {{10, 20, 0, 0x80000001}, {30, 40, 0, 0x80000002}, {50, 60, 0, 0x80000003}}},
      {"kind 20 gouraud strip of four",
       Rec{}
           .u32(4, ctl(20, 6, 0xc))
           .u32(16, 0x80000001)
           .u32(20, 0x80000002)
           .u64(24, xy(1, 2))
           .u64(32, xy(3, 4))
           .u32(40, 0x80000003)
           .u32(44, 0x80000004)
           .u64(48, xy(5, 6))
           .u64(56, xy(7, 8)),
       6,
       0xc,
       0,
       {{1, 2, 0, 0x80000001},
        {3, 4, 0, 0x80000002},
        {5, 6, 0, 0x80000003},
        {7, 8, 0, 0x80000004}}},
      {"kind 21 coloured UV triangle",
       tex(Rec{}
               .u32(4, ctl(21, 7, 0x11b))
               .u32(24, 0x80000001)
               .u32(28, 0x00020001)
               .u64(32, xy(1, 2))
               .u32(40, 0x80000002)
               .u32(44, 0x00040003)
               .u64(48, xy(3, 4))
               .u32(56, 0x80000003)
               .u32(60, 0x00060005)
               .u64(64, xy(5, 6))),
       7,
       0x11b,
       kTex0,
       {{1, 2, 0, 0x80000001, 1, 2}, {3, 4, 0, 0x80000002, 3, 4}, {5, 6, 0, 0x80000003, 5, 6}}},
      {"kind 22 coloured UV strip of four",
       tex(Rec{}
               .u32(4, ctl(22, 8, 0x11c))
               .u32(24, 0x80000001)
               .u32(28, 0x00020001)
               .u64(32, xy(1, 2))
               .u32(40, 0x80000002)
               .u32(44, 0x00040003)
               .u64(48, xy(3, 4))
               .u32(56, 0x80000003)
               .u32(60, 0x00060005)
               .u64(64, xy(5, 6))
               .u32(72, 0x80000004)
               .u32(76, 0x00080007)
               .u64(80, xy(7, 8))),
       8,
       0x11c,
       kTex0,
       {{1, 2, 0, 0x80000001, 1, 2},
        {3, 4, 0, 0x80000002, 3, 4},
        {5, 6, 0, 0x80000003, 5, 6},
        {7, 8, 0, 0x80000004, 7, 8}}},
      {"kind 23 strip: n from the size field",
       Rec{}
           .u32(4, ctl(23, 3, 2))
           .u32(8, kCol)
           .u64(16, xy(1, 1, 7))
           .u64(24, xy(2, 2))
           .u64(32, xy(3, 3)),
       6,
       2,
       0,
       {{1, 1, 7, kCol}, {2, 2, 0, kCol}, {3, 3, 0, kCol}}},
      {"kind 24 strip of two",
       Rec{}.u32(4, ctl(24, 2, 1)).u32(8, kCol).u64(16, xy(1, 1)).u64(24, xy(2, 2)),
       5,
       1,
       0,
       {{1, 1, 0, kCol}, {2, 2, 0, kCol}}},
      {"kind 25 UV strip",
       tex(Rec{}
               .u32(4, ctl(25, 2, 0x112))
               .u32(8, kCol)
               .u64(24, xy(1, 1))
               .u32(36, 0x00020001)
               .u64(40, xy(2, 2))
               .u32(52, 0x00040003)),
       6,
       0x112,
       kTex0,
       {{1, 1, 0, kCol, 1, 2}, {2, 2, 0, kCol, 3, 4}}},
      {"kind 26 ST strip: n is the size field halved",
       tex(Rec{}
               .u32(4, ctl(26, 4, 0x12))
               .u32(8, kCol)
               .u64(24, xy(1, 1))
               .f32(36, 2.0f)
               .u64(40, st(0.1f, 0.2f))
               .u64(48, xy(2, 2))
               .f32(60, 3.0f)
               .u64(64, st(0.3f, 0.4f))),
       7,
       0x12,
       kTex0,
       {{1, 1, 0, kCol, fb(0.1f), fb(0.2f), 2.0f}, {2, 2, 0, kCol, fb(0.3f), fb(0.4f), 3.0f}}},
      {"kind 27 strip with colours",
       Rec{}
           .u32(4, ctl(27, 2, 2))
           .u64(16, xy(9, 9))
           .u32(24, 0x80ff0000)
           .u64(32, xy(8, 8))
           .u32(40, 0x8000ff00),
       5,
       2,
       0,
       {{9, 9, 0, 0x80ff0000}, {8, 8, 0, 0x8000ff00}}},
      {"kind 28 strip of three with colours",
       Rec{}
           .u32(4, ctl(28, 3, 0xc))
           .u64(16, xy(1, 1))
           .u32(24, 0x80000001)
           .u64(32, xy(2, 2))
           .u32(40, 0x80000002)
           .u64(48, xy(3, 3))
           .u32(56, 0x80000003),
       6,
       0xc,
       0,
       {{1, 1, 0, 0x80000001}, {2, 2, 0, 0x80000002}, {3, 3, 0, 0x80000003}}},
      {"kind 29 strip: n is the size field halved",
       tex(Rec{}
               .u32(4, ctl(29, 4, 0x114))
               .u64(24, xy(4, 4))
               .u32(32, 0x80000001)
               .u32(36, 0x00030002)
               .u64(40, xy(5, 5))
               .u32(48, 0x80000002)
               .u32(52, 0x00070006)),
       6,
       0x114,
       kTex0,
       {{4, 4, 0, 0x80000001, 2, 3}, {5, 5, 0, 0x80000002, 6, 7}}},
      {"kind 30 ST strip with colours",
       tex(Rec{}
               .u32(4, ctl(30, 4, 0x14))
               .u64(24, xy(1, 1))
               .u32(32, 0x80000001)
               .f32(36, 2.0f)
               .u64(40, st(0.1f, 0.2f))
               .u64(48, xy(2, 2))
               .u32(56, 0x80000002)
               .f32(60, 3.0f)
               .u64(64, st(0.3f, 0.4f))),
       6,
       0x14,
       kTex0,
       {{1, 1, 0, 0x80000001, fb(0.1f), fb(0.2f), 2.0f},
        {2, 2, 0, 0x80000002, fb(0.3f), fb(0.4f), 3.0f}}},
      {"kind 32 fan of five",
       Rec{}
           .u32(4, ctl(32, 5, 5))
           .u32(8, kCol)
           .u64(16, xy(1, 1))
           .u64(24, xy(2, 2))
           .u64(32, xy(3, 3))
           .u64(40, xy(4, 4))
           .u64(48, xy(5, 5)),
       5,
       5,
       0,
       {{1, 1, 0, kCol}, {2, 2, 0, kCol}, {3, 3, 0, kCol}, {4, 4, 0, kCol}, {5, 5, 0, kCol}}},
      {"kind 33 ST triangle, RGBAQ per vertex",
       tex(Rec{}
               .u32(4, ctl(33, 7, 0x1b))
               .u64(24, rgbaq(0x80000001, 2.0f))
               .u64(32, st(0.1f, 0.2f))
               .u64(40, xy(1, 1))
               .u64(48, st(0.3f, 0.4f))
               .u64(56, xy(2, 2))
               .u64(64, st(0.5f, 0.6f))
               .u64(72, xy(3, 3))
               .u64(80, rgbaq(0x80000002, 3.0f))
               .u64(88, rgbaq(0x80000003, 4.0f))),
       7,
       0x1b,
       kTex0,
       {{1, 1, 0, 0x80000001, fb(0.1f), fb(0.2f), 2.0f},
        {2, 2, 0, 0x80000002, fb(0.3f), fb(0.4f), 3.0f},
        {3, 3, 0, 0x80000003, fb(0.5f), fb(0.6f), 4.0f}}},
      {"kind 34 ST strip, 24-byte vertices",
       tex(Rec{}
               .u32(4, ctl(34, 8, 0x1c))
               .u64(24, rgbaq(0x80000001, 2.0f))
               .u64(32, st(0.1f, 0.2f))
               .u64(40, xy(1, 1))
               .u64(48, rgbaq(0x80000002, 3.0f))
               .u64(56, st(0.3f, 0.4f))
               .u64(64, xy(2, 2))
               .u64(72, rgbaq(0x80000003, 4.0f))
               .u64(80, st(0.5f, 0.6f))
               .u64(88, xy(3, 3))
               .u64(96, rgbaq(0x80000004, 5.0f))
               .u64(104, st(0.7f, 0.8f))
               .u64(112, xy(4, 4))),
       8,
       0x1c,
       kTex0,
       {{1, 1, 0, 0x80000001, fb(0.1f), fb(0.2f), 2.0f},
        {2, 2, 0, 0x80000002, fb(0.3f), fb(0.4f), 3.0f},
        {3, 3, 0, 0x80000003, fb(0.5f), fb(0.6f), 4.0f},
        {4, 4, 0, 0x80000004, fb(0.7f), fb(0.8f), 5.0f}}},
  };
}

// Gives each row a fresh fixture and a list with that single record, so the first DMA tag
// describes the row's packet and the recorded vertices can come from nothing else.
TEST_F(PrimKinds, EachKindDrawsItsVertices) {
  for (const KindRow& row : kind_rows()) {
    SCOPED_TRACE(row.name);
    SetUp();
    // Vertices are gathered over all kicks in the recorder, so those of the previous row have to
    // go first.
    render.kicks.clear();
    place(row.rec);
    uint32_t start = build_and_send();
    DmaTag first;
    std::memcpy(&first, emu::to_ptr<uint8_t>(start), 16);
    // Checks the size apart from the vertices: surplus register writes in the packet would not
    // change what is drawn, but they would change this count.
    EXPECT_EQ(first.qwc(), row.qwc);
    std::vector<GsVertex> v = all_vertices();
    // Must stop the test on a mismatch, since the loop below indexes both vectors with the same i.
    ASSERT_EQ(v.size(), row.verts.size());
    for (size_t i = 0; i < v.size(); ++i) {
      const Vx& e = row.verts[i];
      EXPECT_EQ(v[i].x, e.x) << i;
      EXPECT_EQ(v[i].y, e.y) << i;
      EXPECT_EQ(v[i].z, e.z) << i;
      EXPECT_EQ(v[i].rgba, e.rgba) << i;
      EXPECT_EQ(v[i].s, e.s) << i;
      EXPECT_EQ(v[i].t, e.t) << i;
      if (e.q != kNoQ) {
        EXPECT_EQ(v[i].q, e.q) << i;
      }
    }
    // The kind 1 row draws nothing, so there is no last kick to look at.
    if (!row.verts.empty()) {
      ASSERT_FALSE(render.kicks.empty());
      // PRIM has 11 bits, hence the mask.
      EXPECT_EQ(render.kicks.back().prim.raw & 0x7ff, row.prim);
    }
    if (row.tex0) {
      // Bit 9 of PRIM picks the context. Kind 15 with 0x214 reads index 1, which is TEX0_2; a row
      // with 0x114 reads index 0.
      EXPECT_EQ(EmuGsRegisters().tex0[(row.prim >> 9) & 1].raw, row.tex0);
    }
  }
  // The register write of kind 1 (the first row) lands in XYOFFSET_1.
  SetUp();
  place(kind_rows()[0].rec);
  build_and_send();
  EXPECT_EQ(EmuGsRegisters().xyoffset[0], 0x7000u | uint64_t(0x7900) << 32);
}

// The PRIM bits 0x60 switch on fog and blending together, which puts two register writes ahead of
// the point. After the DMA tag come a GIF tag at 16, ALPHA_1 (0x42) with its data at 32 and its
// number at 40, then FOGCOL (0x3d) with its data at 48 and its number at 56.
TEST_F(PrimKinds, BlendedFoggedRecordGetsAlphaThenFogcol) {
  g_FogColour = 0x00102030;
  Rec r = Rec{}.u32(4, prim_control(4, 3, 0x64, 0x60)).u64(16, xy(1, 1));
  // The top byte of the word at 12 is the fixed alpha value; it must arrive in bits 32 and up of
  // the ALPHA data.
  r.bytes[15] = 0x40;
  place(r);
  uint32_t start = build_and_send();
  // NLOOP is the low 15 bits of the GIF tag, and it counts the two register writes.
  EXPECT_EQ(u64_at(start + 16) & 0x7fff, 2u);  // NLOOP 2
  EXPECT_EQ(u64_at(start + 40), uint64_t(0x42));
  EXPECT_EQ(u64_at(start + 32), 0x64u | uint64_t(0x40) << 32);
  EXPECT_EQ(u64_at(start + 56), uint64_t(0x3d));
  EXPECT_EQ(EmuGsRegisters().fogcol, 0x00102030u);
  // The colour is a global that the SetUp above does not touch, so it is put back for the tests
  // that follow.
  g_FogColour = 0;
}

// Covers the two ways a scaled record can draw nothing. The build must still succeed and leave a
// tag with a count of 0, so that a skipped record puts no stray data into the chain.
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
      // Here k is 341 x 1.0 x 12 = 4092, so the width of 64 becomes 64 x 4092 >> 12 = 63. The
      // right edge of kind 9 comes to 65520 + 63 = 65583, which no longer fits a 16-bit
      // coordinate.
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

// Both kinds share one record layout, with Q at 32, 36, 72 and 76 and the positions at 40, 56, 80
// and 96, as in kind 15. They also share the layout of the copy block, so one set of offsets
// serves both.
TEST_F(PrimKinds, DistortionCopiesUnlessKind36AndResetsQ) {
  for (uint32_t kind : {35u, 36u}) {
    SCOPED_TRACE(kind);
    SetUp();
    Rec r = Rec{}.u32(4, ctl(kind, 45, 0x11c));
    // Starts from something other than 1.0, so that the check at the end can tell a written 1.0
    // from an untouched field.
    for (int at : {32, 36, 72, 76}) r.f32(at, 0.5f);
    r.u64(40, xy(0x7100, 0x7a00))
        .u64(56, xy(0x7200, 0x7a00))
        .u64(80, xy(0x7100, 0x7b00))
        .u64(96, xy(0x7200, 0x7b00));
    uint8_t* p = place(r);
    uint32_t start = build_and_send();
    // The copy block's 11th and 13th items: the sprite's corners, or register 127 for kind 36.
    uint32_t copy = start + 16 + 16;
    // An item is 16 bytes, data first and register number second, so the 11th item is at 10 * 16
    // and its register 8 bytes later. Kind 36 fills the places of the two corners instead of
    // dropping them, which leaves the 13th item at the same offset.
    uint64_t reg11 = kind == 36 ? 127 : gsreg::kXyz3, reg13 = kind == 36 ? 127 : gsreg::kXyz2;
    EXPECT_EQ(u64_at(copy + 10 * 16 + 8), reg11);
    EXPECT_EQ(u64_at(copy + 12 * 16 + 8), reg13);
    if (kind == 36) {
      EXPECT_EQ(u64_at(copy + 10 * 16), 127u);
      EXPECT_EQ(u64_at(copy + 12 * 16), 127u);
    } else {
      // Coordinates have 4 fraction bits, so the sprite covers (0x9000 - 0x7000) >> 4 = 512 by
      // (0x8700 - 0x7900) >> 4 = 224 pixels.
      EXPECT_EQ(u64_at(copy + 10 * 16), xy(0x7000, 0x7900));
      EXPECT_EQ(u64_at(copy + 12 * 16), xy(0x9000, 0x8700));
    }
    // Looks at the placed record, not at the packet: the build stores 1.0 into the record's own Q
    // fields, for both kinds.
    for (int at : {32, 36, 72, 76}) {
      float q;
      std::memcpy(&q, p + at, 4);
      EXPECT_EQ(q, 1.0f) << at;
    }
  }
}

// Kinds 37 and 38 draw back at their corners, sampling at corner + (offset x k >> 12): here
// only corner A has an offset, (0x100, -0x80) x 3000 >> 12 = (187, -94).
TEST_F(PrimKinds, ScaledDistortionSamplesAtTheScaledOffsets) {
  // The corners are those of the kind 9 row and of the quarter-turn row of kind 10, since the
  // records have the same position, size and scale. Only the order of use differs: A is top-left,
  // B top-right, C bottom-left, D bottom-right.
  struct Row {
    const char* name;
    Rec rec;
    std::vector<std::pair<int32_t, int32_t>> corners;  // A, B, C, D
  } rows[] = {
      {"kind 37",
       scaled(37, 0, 0x7800, 0x7c00),
       {{0x77dc, 0x7c35}, {0x7897, 0x7c35}, {0x77dc, 0x7c6a}, {0x7897, 0x7c6a}}},
      {"kind 38 at a quarter turn",
       scaled(38, 1024, 0x8000, 0x8000),
       {{0x802f, 0x7fcc}, {0x802f, 0x8035}, {0x7fd1, 0x7fcb}, {0x7fd1, 0x8034}}},
  };
  for (Row& row : rows) {
    SCOPED_TRACE(row.name);
    SetUp();
    render.kicks.clear();
    // scaled() writes the control word with size 5. It is replaced here by one with size 44, with
    // the kind read back from the record itself.
    row.rec.u32(4, ctl(prim_kind(prim::rd32(row.rec.bytes.data(), 4)), 44, 0x114));
    // The offset pair of corner A. Those of B, C and D stay zero, so a build that applied A's
    // offset to another corner would fail there.
    row.rec.u16(56, 0x100).u16(58, uint16_t(-0x80));
    place(row.rec);
    build_and_send();
    ASSERT_FALSE(render.kicks.empty());
    // The draw back is the last thing the record does, so its strip is the last kick.
    const test::Kick& back = render.kicks.back();
    ASSERT_EQ(back.vertices.size(), 4u);
    // Differs from the record's own 0x114: bit 8 is clear, so the strip samples with ST, not UV.
    // That is why S and T are compared as float bits below.
    EXPECT_EQ(back.prim.raw & 0x7ff, 0x54u);
    for (int i = 0; i < 4; ++i) {
      SCOPED_TRACE(i);
      auto [x, y] = row.corners[size_t(i)];
      EXPECT_EQ(back.vertices[size_t(i)].x, x);
      EXPECT_EQ(back.vertices[size_t(i)].y, y);
      EXPECT_EQ(back.vertices[size_t(i)].z, 0x55u);
      // The vertex stays at its corner and only the sampling point moves. For corner A of kind 37,
      // sx is 0x77dc + 187 = 0x7897 and sy is 0x7c35 - 94 = 0x7bd7.
      int32_t sx = x + (i == 0 ? 187 : 0), sy = y + (i == 0 ? -94 : 0);
      // 0x6ff8 is the screen origin 0x7000 less 8, which adds half a pixel, and 8192 is 512 pixels
      // of 16 steps. Corner A of kind 37 gives (0x7897 - 0x6ff8) / 8192 = 2207 / 8192. Dividing by
      // a power of two is exact here, so comparing bits is sound.
      EXPECT_EQ(back.vertices[size_t(i)].s, fb(float(sx - 0x6ff8) / 8192.0f));
      // T uses the same divisor as S although the screen is only 224 lines high. Corner A of kind
      // 37 gives (0x7bd7 - 0x78f8) / 8192 = 735 / 8192.
      EXPECT_EQ(back.vertices[size_t(i)].t, fb(float(sy - 0x78f8) / 8192.0f));
    }
  }
}

// Kind 2 closes the open packet into an outside chain whose last tag comes back to a new
// packet; kind 3 sends the open packet under a call tag into a chain that returns.
TEST_F(PrimKinds, SpliceAndCallRunTheOutsideChainBetweenTheRecords) {
  for (uint32_t kind : {2u, 3u}) {
    SCOPED_TRACE(kind);
    SetUp();
    render.kicks.clear();
    // The outside chain: one point at (2, 2), then an end tag (kind 2) or a return (kind 3).
    constexpr uint32_t kChain = 0x00110000;
    test::Writer w(kChain);
    // The count of 3 in the tag and in the VIF code covers the GIF tag and two quadwords of data:
    // PRIM, colour and position as 64-bit values, with a fourth value to fill up the second
    // quadword.
    w.dma_tag(DmaTagId::Cnt, 3, 0, 0, 0x51000003)
        .gif_tag(1, 1, 3, 0x410)
        .w64(0)
        .w64(kCol)
        .w64(xy(2, 2))
        .w64(0);
    // Taken before the closing tag is written, so it is that tag's address. The record carries it
    // because the build has to find the tag in order to rewrite it for kind 2.
    uint32_t last = w.here();
    w.dma_tag(kind == 2 ? DmaTagId::End : DmaTagId::Ret, 0, 0);
    auto point = [](uint32_t at) {
      return Rec{}.u32(4, ctl(4, 3, 0)).u32(8, kCol).u64(16, xy(at, at));
    };
    // Added last first: the walk meets point 1, the chain record, point 3.
    place(point(3));
    // Offset 8 holds the start of the outside chain and offset 12 its last tag.
    place(Rec{}.u32(4, ctl(kind, 1, 0)).u32(8, kChain).u32(12, last));
    place(point(1));
    uint32_t start = build_and_send();
    DmaTag first;
    std::memcpy(&first, emu::to_ptr<uint8_t>(start), 16);
    // A call remembers where to go on, so the chain can end with a return. A next tag does not, so
    // for kind 2 the way back has to be written into the chain itself.
    EXPECT_EQ(first.id(), kind == 2 ? DmaTagId::Next : DmaTagId::Call);
    // The 3 quadwords are those of point 1: the tag that opened its packet is the one turned into
    // the jump, and its data is sent before the jump is taken.
    EXPECT_EQ(first.qwc(), 3u);
    EXPECT_EQ(first.vif1(), 0x51000003u);
    EXPECT_EQ(first.addr(), kChain);
    // The end tag must have become a next tag, or the transfer would stop before point 3. Its
    // target is right behind point 1's packet: 16 bytes of tag and 3 x 16 of data, so start + 64.
    if (kind == 2) {
      DmaTag back;
      std::memcpy(&back, emu::to_ptr<uint8_t>(last), 16);
      EXPECT_EQ(back.id(), DmaTagId::Next);
      EXPECT_EQ(back.qwc(), 0u);
      EXPECT_EQ(back.addr(), start + 16 + 3 * 16);
    }
    std::vector<GsVertex> v = all_vertices();
    ASSERT_EQ(v.size(), 3u);
    // Finding X of 1, 2 and 3 in this order shows that the outside chain ran once, between the two
    // points.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(v[size_t(i)].x, i + 1);
  }
}

// Kind 63 is checked by its bytes: its vertex blocks are {colour, Q, S, T, X, Y, Z} with X, Y,
// Z as floats, not the interpreter's vertex order.
TEST_F(PrimKinds, Kind63WritesItsVertexBlocksByTheirBytes) {
  Rec r = tex(Rec{}.u32(4, ctl(63, 10, 0x14)).u32(8, kCol));
  const int q_at[4] = {32, 36, 72, 76}, st_at[4] = {24, 48, 64, 88};
  for (int i = 0; i < 4; ++i) {
    // Q and S differ from vertex to vertex, so a wrong source offset cannot go unnoticed. The
    // positions are float triples 12 bytes apart, at 104, 116, 128 and 140.
    r.f32(q_at[i], 1.5f + float(i)).u64(st_at[i], st(0.125f * float(i), 0.25f));
    r.f32(104 + 12 * i, 100.0f + float(i)).f32(108 + 12 * i, 200.0f).f32(112 + 12 * i, -3.0f);
  }
  place(r);
  // Rounds the cursor up as build_and_send() does, but the chain is not sent, since only its bytes
  // are checked.
  uint32_t start = (g_System.packet_cursor + 15) & ~15u;
  ASSERT_NE(prim_list_build(start, g_System.packet_end, &g_PrimLists[kPrimListB]), 0u);
  DmaTag first;
  std::memcpy(&first, emu::to_ptr<uint8_t>(start), 16);
  // One GIF tag, one quadword with PRIM and TEX0, and four vertex blocks of two quadwords each
  // make 10.
  EXPECT_EQ(first.qwc(), 10u);
  uint32_t g = start + 16;
  // NLOOP 1, the end-of-packet bit, FLG 3 and 14 registers: PRIM, TEX0 and three for each of the
  // four vertices.
  EXPECT_EQ(u64_at(g), 1u | 1u << 15 | uint64_t(3) << 58 | uint64_t(14) << 60);
  EXPECT_EQ(u64_at(g + 8), 0x42142142142160ull);  // kind 15's register list
  EXPECT_EQ(u64_at(g + 16), 0x14u);
  EXPECT_EQ(u64_at(g + 24), kTex0);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    // The blocks start after the GIF tag and the PRIM and TEX0 quadword, 32 bytes in, and are 32
    // bytes apart.
    const uint32_t* b = emu::to_ptr<uint32_t>(g + 32 + 32 * uint32_t(i));
    EXPECT_EQ(b[0], kCol);
    EXPECT_EQ(b[1], fb(1.5f + float(i)));
    EXPECT_EQ(b[2], fb(0.125f * float(i)));
    EXPECT_EQ(b[3], fb(0.25f));
    EXPECT_EQ(b[4], fb(100.0f + float(i)));
    EXPECT_EQ(b[5], fb(200.0f));
    EXPECT_EQ(b[6], fb(-3.0f));
  }
}

TEST_F(PrimKinds, DistortionPartlyOffScreenClampsTheBox) {
  // Sample positions run left of the screen (dx -0x200 on vertex 0).
  Rec r = Rec{}.u32(4, ctl(35, 45, 0x11c));
  r.u64(40, xy(0x7100, 0x7a00))
      .u64(56, xy(0x7200, 0x7a00))
      .u64(80, xy(0x7100, 0x7b00))
      .u64(96, xy(0x7200, 0x7b00));
  // Moves the sampling point of vertex 0 to 0x7100 - 0x200 = 0x6f00, left of the screen origin
  // 0x7000. Unclamped, the box would start at -0x100 >> 4 = -16; the checks below expect 0.
  r.u16(104, uint16_t(-0x200));
  place(r);
  uint32_t start = build_and_send();
  uint32_t copy = start + 16 + 16;
  // SCISSOR_1 of the box: x 0 to (0x7200 - 0x7000) >> 4, y (0x100 >> 4) to (0x200 >> 4).
  EXPECT_EQ(u64_at(copy + 5 * 16), 0u | 0x20u << 16 | uint64_t(0x10) << 32 | uint64_t(0x20) << 48);
  // Read after the chain has run, so a region clamp left on for later drawing would show here.
  EXPECT_EQ(EmuGsRegisters().clamp[0], 0u);  // restored at the end
  // The block that sets up the draw back follows the DMA tag, 18 quadwords and then 8 more. The
  // check skips its GIF tag and three items to reach the CLAMP data.
  uint32_t setup = start + 16 + 18 * 16 + 8 * 16;
  // Region clamp in both directions, with the limits of the scissor box: U from 0 to 0x20, V from
  // 0x10 to 0x20. Sampling thus stays within the part that was copied.
  EXPECT_EQ(u64_at(setup + 16 + 3 * 16), 2u | 2u << 2 | 0u << 4 | uint64_t(0x20) << 14 |
                                             uint64_t(0x10) << 24 | uint64_t(0x20) << 34);
}

// A texture index beyond the records that console memory holds draws with TEX0 0 instead of
// reading past the memory's end.
TEST_F(PrimKinds, TextureIndexPastTheEndOfMemoryGivesTex0Zero) {
  test::BoxRecorder boxes;
  // The array starts at the last record that fits in main memory, and the records below use index
  // 1, so the one they name begins exactly at the memory's end.
  uint32_t last = emu::kMainBase + emu::kMainSize - sizeof(TextureRecord);
  for (uint32_t kind : {8u, 35u}) {
    SCOPED_TRACE(kind);
    SetUp();
    Rec r = Rec{}.u32(4, ctl(kind, 5, 0x116)).u32(16, last).u16(20, 1);
    r.u64(32, xy(0x7400, 0x7a00)).u16(40, 0x10).u16(42, 0x10);
    // For kind 35, offset 40 is the first vertex position, which replaces the width and height
    // just written for kind 8.
    if (kind == 35) {
      r.u64(40, xy(0x7100, 0x7a00))
          .u64(56, xy(0x7200, 0x7a00))
          .u64(80, xy(0x7100, 0x7b00))
          .u64(96, xy(0x7200, 0x7b00));
    }
    place(r);
    build_and_send();
    EXPECT_EQ(EmuGsRegisters().tex0[0].raw, kind == 8 ? 0u : 0x0000000664020200ull);
  }
  // The recorder lives across both passes, so this is one report in total, not one per kind.
  EXPECT_EQ(boxes.count(), 1u);
}

// The record is passed over without failing the build: build_and_send() still expects a nonzero
// end, and the first tag carries no data.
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
