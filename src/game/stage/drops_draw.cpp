// The screen packets: the drop begin and end packets and the scan lines (prebuilt per frame
// buffer), the drop sprites and the moving band (per frame), and the double-image overlay.
#include "class/c_system.h"
#include "class/c_vram.h"
#include "diag/dbg_output.h"
#include "emu/memory/console_memory.h"
#include "emu/vif/vif1.h"
#include "game/stage/drops.h"
#include "game/stage/drops_internal.h"
#include "game/stage/projector_gs.h"

using namespace stagegs;

namespace {
// Builds the graphics packets for the lens drops, scan lines, dark band and double image.
// scrfx_drops_setup prepares the begin, end and scan-line packets once for each frame buffer, and
// the per-frame functions add only what changes. The begin packet makes a small copy of the
// picture and a drop shape in video memory, so it has to run before the drop sprites, and the end
// packet after them. The double image stands apart and links its own chain.
constexpr const char* kModule = "c_scrfx";
constexpr int kLineNoDropTexture = 9101;
constexpr int kLineNoResident = 9102;

constexpr uint32_t kScanLines = 112;
// The scan lines take 224 vertex writes and 7 state writes of 16 bytes each, 231 of the 256 units
// before tags, so a higher kScanLines may need more room here.
constexpr uint32_t kScreenPacketBytes = 16 * 256;  // the scan lines' packet is the largest
// 12.4 screen coordinates of the 512 x 224 screen under XYOFFSET (0x7000, 0x7900).
constexpr int32_t kScreenX0 = 1792, kScreenY0 = 1936;
constexpr uint32_t kLeft = 0x7000, kRight = 0x9000;

// Pixel 0 becomes 1792 * 16 = 0x7000 and pixel 512 becomes 0x9000, the same edges as kLeft and
// kRight.
uint32_t fixed_x(int32_t x) { return uint32_t((x + kScreenX0) << 4); }
uint32_t fixed_y(int32_t y) { return uint32_t((y + kScreenY0) << 4); }

uint64_t drop_texture() {
  const TextureRecord* t = vram_find_texture(0, kDropTextureId);
  if (t == nullptr) DbgReportOnce(kModule, kLineNoDropTexture);
  return vram_tex_regs(t, 0, 0);
}

uint32_t flusha() { return vif(uint32_t(VifCmd::Flusha)); }

uint32_t build_begin(uint32_t at, uint32_t b) {
  PacketBuilder p;
  PktInit(&p, emu::to_ptr<void>(at));
  open(&p, flusha());
  // A quarter-size copy of the picture so far into block 0x10.
  ad(&p, gsreg::kFrame_1, 0x40010);
  ad(&p, gsreg::kScissor_1, scissor(0, 255, 0, 223));
  ad(&p, gsreg::kXyoffset_1, pair(0x8000, 0x8000));
  ad(&p, gsreg::kTest_1, 0x30002);
  ad(&p, gsreg::kZbuf_1, kZbufNoWrite);
  // The copy reads the frame buffer this packet belongs to: base 0x100 for buffer 1, base 0 for
  // buffer 0.
  ad(&p, gsreg::kTex0_1, pair(b ? 0x24020100 : 0x24020000, 2));
  ad(&p, gsreg::kTexa, 0x80);
  ad(&p, gsreg::kClamp_1, pair(0x800000, 0x380));
  ad(&p, gsreg::kPrim, 0x116);
  ad(&p, gsreg::kRgbaq, 0x80808080);
  ad(&p, gsreg::kUv, uv(0, 0));
  ad(&p, gsreg::kXyz2, xy(0x8000, 0x8000));
  ad(&p, gsreg::kUv, uv(512, 224));
  ad(&p, gsreg::kXyz2, xy(0x8000 + (128 << 4), 0x8000 + (56 << 4)));
  // The drop's shape into the 32 x 32 block at 0x2c.
  ad(&p, gsreg::kFrame_1, 0x4002c);
  ad(&p, gsreg::kScissor_1, scissor(0, 32, 0, 32));
  // The texture registers are fixed when the packet is built, whereas scrfx_drops_draw looks them
  // up again on each call.
  ad(&p, gsreg::kTex0_1, drop_texture());
  ad(&p, gsreg::kAlpha_1, 0x48);
  ad(&p, gsreg::kPrim, 0x156);
  ad(&p, gsreg::kRgbaq, 0x80000000);
  ad(&p, gsreg::kUv, uv(96, 64));
  ad(&p, gsreg::kXyz2, xy(0x8000, 0x8000));
  ad(&p, gsreg::kUv, uv(192, 160));
  ad(&p, gsreg::kXyz2, xy(0x8000 + (32 << 4), 0x8000 + (32 << 4)));
  // Drops cached texels, so later sprites read what was just drawn rather than old contents.
  ad(&p, gsreg::kTexflush, 0);
  ret(&p);
  return emu::to_addr(p.write);
}

uint32_t build_end(uint32_t at) {
  PacketBuilder p;
  PktInit(&p, emu::to_ptr<void>(at));
  open(&p, flusha());
  ad(&p, gsreg::kScissor_1, kScissorScreen);
  ad(&p, gsreg::kZbuf_1, kZbufWrite);
  ad(&p, gsreg::kTest_1, kTestNormal);
  ad(&p, gsreg::kClamp_1, 0);
  ad(&p, gsreg::kAlpha_1, 0x44);
  ret(&p);
  return emu::to_addr(p.write);
}

uint32_t build_scan_lines(uint32_t at) {
  PacketBuilder p;
  PktInit(&p, emu::to_ptr<void>(at));
  open(&p, flusha());
  ad(&p, gsreg::kTest_1, 0x38002);
  ad(&p, gsreg::kZbuf_1, kZbufNoWrite);
  // Black blended at a fixed weight of 0x20 out of 0x80 darkens the covered rows by a quarter.
  ad(&p, gsreg::kAlpha_1, pair(0x64, 0x20));
  ad(&p, gsreg::kPrim, 0x46);
  ad(&p, gsreg::kRgbaq, 0x80000000);
  for (uint32_t k = 0; k < kScanLines; ++k) {
    // Coordinates are in sixteenths, so each sprite is one row high and they start two rows apart:
    // k = 0 covers row 0 and k = 111 covers row 222.
    ad(&p, gsreg::kXyz2, xy(kLeft, 30976 + 32 * k));
    ad(&p, gsreg::kXyz2, xy(kRight, 30992 + 32 * k));
  }
  ad(&p, gsreg::kZbuf_1, kZbufWrite);
  ad(&p, gsreg::kTest_1, kTestNormal);
  ret(&p);
  return emu::to_addr(p.write);
}

// The position (sixteenths of a texel) in the quarter-size copy a drop corner shows.
uint32_t copy_position(float ys, float xs, float dy, float dx) {
  // Eight sixteenths add half a texel. A drop at the screen's centre with no corner offset gives 8
  // + 448 = 456, which is 28.5 texels down the 56-row copy. The vertical position goes in the low
  // half of the result, the horizontal in the high half.
  const int32_t a = 8 - int32_t(-8.0f * (ys + 56.0f + dy));
  const int32_t b = 8 - int32_t(-8.0f * (xs + 128.0f + dx));
  return (uint32_t(a) & 0xffff) | (uint32_t(b) & 0xffff) << 16;
}
}  // namespace

bool scrfx_drops_setup(ScreenPackets* out) {
  *out = ScreenPackets{};
  if (!drops_pool_setup()) {
    DbgReportOnce(kModule, kLineNoResident);
    return false;
  }
  for (uint32_t b = 0; b < 2; ++b) {
    const uint32_t at = emu::to_addr(sys_resident_alloc(3 * kScreenPacketBytes));
    if (at == 0 || !emu::mem_range_ok(at, 3 * kScreenPacketBytes)) {
      // A failure on either buffer drops the pool and clears the addresses already filled in, so
      // the caller never gets packets for just one buffer.
      drops_pool_forget();
      *out = ScreenPackets{};
      DbgReportOnce(kModule, kLineNoResident);
      return false;
    }
    out->drop_begin[b] = at;
    out->drop_end[b] = at + kScreenPacketBytes;
    out->scan_lines[b] = at + 2 * kScreenPacketBytes;
    build_begin(out->drop_begin[b], b);
    build_end(out->drop_end[b]);
    build_scan_lines(out->scan_lines[b]);
  }
  return true;
}

void scrfx_drops_draw(PacketBuilder* b) {
  const DropPool* pool = drops_pool();
  if (pool == nullptr || pool->live_count == 0) return;
  open(b, flusha());
  ad(b, gsreg::kTexflush, 0);
  ad(b, gsreg::kClamp_1, 5);
  ad(b, gsreg::kAlpha_1, pair(0x44, 0x80));
  // The begin packet left the frame on its small block and the offset at 0x8000, and the end
  // packet restores neither, so both are pointed back at the display here.
  ad(b, gsreg::kFrame_1, display_frame());
  ad(b, gsreg::kXyoffset_1, display_xyoffset());
  ad(b, gsreg::kScissor_1, kScissorScreen);
  ad(b, gsreg::kTest_1, 0x38002);
  ad(b, gsreg::kTex0_1, drop_texture());
  ad(b, gsreg::kDrawingMode, 22);
  ad(b, gsreg::kPrim, 0x156);
  ad(b, gsreg::kRgbaq, 0x7f909090);
  for (uint32_t i = 0; i < pool->live_count; ++i) {
    const ScreenDrop& d = *emu::to_ptr<const ScreenDrop>(pool->live[i]);
    // Exact quarter-size sampling would use 0.5; with 0.46 a drop centred on the screen's edge
    // still samples inside the copy, x = 512 landing near texel 123 of 128.
    const float xs = (d.x - 256.0f) * 0.46f, ys = (d.y - 112.0f) * 0.46f, s = d.size;
    ad(b, gsreg::kUv, uv(96, 64));
    ad(b, gsreg::kVertexExtras, copy_position(ys, xs, -0.13125f * s, -0.3f * s));
    // XYZ3 queues the first corner without starting a draw; the XYZ2 write of the second corner
    // draws the sprite. A drop of size 32 at (256, 112) spans x 240 to 272 and y 104 to 119.
    ad(b, gsreg::kXyz3,
       xy(fixed_x(int32_t(d.x - 0.5f * s)), fixed_y(int32_t(d.y - 0.234375f * s))));
    ad(b, gsreg::kUv, uv(192, 160));
    ad(b, gsreg::kVertexExtras, copy_position(ys, xs, 0.13125f * s, 0.3f * s));
    ad(b, gsreg::kXyz2,
       xy(fixed_x(int32_t(d.x + 0.5f * s)), fixed_y(int32_t(d.y + 0.234375f * s))));
  }
  // The drawing mode goes back to 0 so that it does not carry over into whatever follows in the
  // chain.
  ad(b, gsreg::kDrawingMode, 0);
  ad(b, gsreg::kTest_1, 0x3b001);
  close_gif(b);
  PktCloseDmaTag(b);
}

void scrfx_band_draw(PacketBuilder* b) {
  const int32_t n = int32_t(g_System.frame_count / 2);
  // The band jumps 110 rows every second frame, modulo 224: 0, 110, 220, 106.
  const int32_t y = int32_t((uint32_t(n) * 110u) % 224u);
  open(b, flusha());
  ad(b, gsreg::kTest_1, 0x38002);
  ad(b, gsreg::kZbuf_1, kZbufNoWrite);
  ad(b, gsreg::kAlpha_1, pair(0x64, 0x30));
  ad(b, gsreg::kPrim, 0x46);
  ad(b, gsreg::kRgbaq, 0x80000000);
  // The band and its wrapped part above the screen's top.
  for (const int32_t top : {y, y - 224}) {
    // With y = 220 the band covers rows 220 to 252 and its twin covers -4 to 28, so the part cut
    // off at the bottom reappears at the top.
    ad(b, gsreg::kXyz2, xy(kLeft, fixed_y(top)));
    ad(b, gsreg::kXyz2, xy(kRight, fixed_y(top + 32)));
  }
  ad(b, gsreg::kZbuf_1, kZbufWrite);
  ad(b, gsreg::kTest_1, kTestNormal);
  close_gif(b);
  PktCloseDmaTag(b);
}

void screen_double_image_draw(uint8_t strength) {
  if (strength == 0 || g_System.packet_cursor == 0) return;
  // 44 register writes of 16 bytes fit in these 64 units, with the rest left for tags.
  void* at = sys_packet_alloc(64 * 16);
  if (at == nullptr) return;
  // The spread is 0 to 7 sixteenths of a pixel. Strengths 1 to 31 give 0 yet still draw the
  // overlay, and 96 gives 3.
  const uint32_t k = (strength >> 5) & 7;
  const uint32_t b = g_System.buffer_index & 1;
  const uint32_t display = b ? 0x80008 : 0x80000;
  PacketBuilder p;
  PktInit(&p, at);
  open(&p, vif(uint32_t(VifCmd::Flushe)));
  ad(&p, gsreg::kAlpha_1, 0x44);
  ad(&p, gsreg::kTest_1, 0x30000);
  ad(&p, gsreg::kZbuf_1, kZbufNoWrite);
  ad(&p, gsreg::kTexa, 0x80);
  ad(&p, gsreg::kXyoffset_1, pair(0x7000, 0x7900));
  // Each round copies the current frame buffer to a work frame and blends that back at half
  // weight. Alpha 0x80 makes the first copy replace the work frame; 0x40 mixes the second one half
  // and half with what is there.
  for (const uint32_t first_colour : {0x80808080u, 0x40808080u}) {
    ad(&p, gsreg::kClamp_1, pair(0x80000a, 0x380));
    ad(&p, gsreg::kFrame_1, 0x80010);
    ad(&p, gsreg::kTex0_1, pair(b ? 0x64020100 : 0x64020000, 2));
    ad(&p, gsreg::kPrim, 0x156);
    ad(&p, gsreg::kRgbaq, first_colour);
    ad(&p, gsreg::kUv, uv(0, 0));
    ad(&p, gsreg::kXyz2, xy(0x7000 - k, 0x7900 - k / 2));
    ad(&p, gsreg::kUv, uv(512, 224));
    ad(&p, gsreg::kXyz2, xy(0x9000 + k, 0x8700 + k / 2));
    ad(&p, gsreg::kFrame_1, pair(display, 0xff000000));
    // Texture base 0x200 is the work frame drawn above: frame base 0x10 counts in units 32 times
    // larger.
    ad(&p, gsreg::kTex0_1, pair(0x64020200, 2));
    ad(&p, gsreg::kPrim, 0x156);
    ad(&p, gsreg::kRgbaq, 0x40808080);
    ad(&p, gsreg::kUv, uv(1, 1));
    // The return copy is stretched by two rows at the top and bottom and four pixels at the right,
    // and this offset is what doubles the image.
    ad(&p, gsreg::kXyz2, xy(0x7000 - k, 0x78e0 - k / 2));
    ad(&p, gsreg::kUv, uv(513, 225));
    ad(&p, gsreg::kXyz2, xy(0x9040 + k, 0x8720 + k / 2));
  }
  ad(&p, gsreg::kClamp_1, 0);
  ad(&p, gsreg::kScissor_1, kScissorScreen);
  ad(&p, gsreg::kTest_1, kTestNormal);
  ad(&p, gsreg::kZbuf_1, kZbufWrite);
  ad(&p, gsreg::kXyoffset_1, display_xyoffset());
  DmaTag* closing = end(&p);
  ot_link_chain(static_cast<DmaTag*>(at), closing, 14);
}
