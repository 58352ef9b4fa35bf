// Glyph quads of the window and printed text, the print queue's layout and the dark band.
#include <cstring>

#include "class/c_prim_list.h"
#include "class/c_system.h"
#include "class/c_system_hooks.h"
#include "diag/dbg_output.h"
#include "emu/gs/gs_registers.h"
#include "emu/memory/console_memory.h"
#include "game/menu/text_internal.h"

using namespace moji;

namespace {

constexpr uint32_t kQuadKind = 17, kQuadQwords = 7, kQuadBytes = 80;
constexpr uint32_t kColourPrim = 0x314, kShadowPrim = 0x354, kShadowBlend = 0x64;
// Shadows sit one depth step below the colour quads; the dark band uses the shadow depth too.
constexpr uint32_t kColourDepth = 0xfffc, kShadowDepth = 0xfffb;
constexpr uint32_t kBandKind = 13, kBandPrim = 0x44, kBandBytes = 48;
constexpr uint32_t kTexBucket = 4;
constexpr uint8_t kShadowGrey = 0x14;

struct Rgb {
  uint8_t r, g, b;
};
constexpr Rgb kColours[9] = {{0x88, 0x88, 0x90}, {0x40, 0x40, 0x40}, {0x90, 0x28, 0x20},
                             {0x88, 0x78, 0x20}, {0x20, 0x88, 0x28}, {0x30, 0x38, 0xff},
                             {0x80, 0x40, 0x80}, {0xc0, 0xb0, 0x80}, {0x40, 0x30, 0x00}};

PrimList* overlay() { return &g_PrimLists[kPrimListOverlay]; }

void put32(uint8_t* r, int at, uint32_t v) { std::memcpy(r + at, &v, 4); }
void put16(uint8_t* r, int at, uint16_t v) { std::memcpy(r + at, &v, 2); }
void put64(uint8_t* r, int at, uint64_t v) { std::memcpy(r + at, &v, 8); }

// Packs screen coordinates into the GS's 12.4 fixed-point form, with x in the low 16 bits, y in
// the next 16 and z above. One y unit is half a GS line. The middle of a 512 by 448 screen lands
// on 2048 in both axes: (256 + 1792) * 16 and (224 + 3872) * 8 are both 0x8000.
uint64_t gs_xyz(int32_t x, int32_t y, uint32_t z) {
  const uint32_t gx = uint32_t(x + 1792) * 16, gy = uint32_t(y + 3872) * 8;
  return uint64_t(gx & 0xffff) | uint64_t(gy & 0xffff) << 16 | uint64_t(z) << 32;
}

struct Texture {
  const TextureRecord* set;
  uint16_t number, palette;
};

// The font page slot, texture and palette of a cell; false (reported once) when it has none.
bool cell_texture(const TextSystem& ts, const GlyphCell& c, bool printed, Texture* t) {
  uint32_t slot = 0;
  if (two_byte_glyphs(ts.language_code)) {
    // Page and palette together form one texture number, and the palette itself is then 0. Page 9
    // with palette 1 gives q = 0x13, so texture 3 of slot 0.
    const uint32_t q = uint32_t(c.page) * 2 + c.palette;
    t->number = uint16_t(q & 15);
    t->palette = 0;
    if (q >= 0x30) {
      DbgReportOnce(kModule, kLineBadPageByte);
      return false;
    }
    // Pages 0x10-0x1F are all in slot 0.
    if (q < 0x10)
      slot = printed && t->number == 0 ? 0 : 1;
    else if (q >= 0x20)
      slot = printed ? 2 : 1;
  } else {
    // Pages 0 and 1 have a slot each with texture 0; every higher page shares slot 2 with texture
    // 1.
    slot = c.page <= 1 ? c.page : 2;
    t->number = c.page <= 1 ? 0 : 1;
    t->palette = c.palette;
  }
  t->set = ts.font_pages[slot];
  if (!t->set) {
    DbgReportOnce(kModule, printed ? kLineEmptySlotPrint : kLineEmptySlotWindow);
    return false;
  }
  return true;
}

struct Corners {
  int32_t x[4], y[4];   // top-left, top-right, bottom-left, bottom-right
  uint32_t u[4], v[4];  // sixteenths of a texel
};

Corners cell_corners(const GlyphCell& c) {
  Corners k;
  const int32_t l = c.screen[0], t = c.screen[1], r = c.screen[2], b = c.screen[3];
  // All four shear values at zero mean an upright cell. Otherwise they replace the bottom corners,
  // as x and y of the left one and then of the right one, while the top edge and the texels stay
  // as they are.
  const bool sheared = c.shear[0] || c.shear[1] || c.shear[2] || c.shear[3];
  const int32_t xs[4] = {l, r, sheared ? c.shear[0] : l, sheared ? c.shear[2] : r};
  const int32_t ys[4] = {t, t, sheared ? c.shear[1] : b, sheared ? c.shear[3] : b};
  const uint32_t us[4] = {c.tex[0], c.tex[2], c.tex[0], c.tex[2]};
  const uint32_t vs[4] = {c.tex[1], c.tex[1], c.tex[3], c.tex[3]};
  for (int i = 0; i < 4; ++i) k.x[i] = xs[i], k.y[i] = ys[i], k.u[i] = us[i], k.v[i] = vs[i];
  return k;
}

// Writes one textured quad into an 80-byte packet. The corner offsets are uneven because texel
// pairs and positions alternate two at a time after the texture fields. The clearing must come
// first, as not every byte is written afterwards.
void fill_quad(uint8_t* r, const Corners& k, uint32_t colour, uint32_t fix, bool shadow, uint32_t z,
               const Texture& t) {
  std::memset(r, 0, kQuadBytes);
  put32(r, 4,
        shadow ? prim_control(kQuadKind, kQuadQwords, kShadowBlend, kShadowPrim)
               : prim_control(kQuadKind, kQuadQwords, 0, kColourPrim));
  put32(r, 8, colour);
  r[15] = uint8_t(fix);
  put32(r, 16, emu::to_addr(t.set));
  put16(r, 20, t.number);
  put16(r, 22, t.palette);
  constexpr int kUv[4] = {24, 28, 48, 52}, kXyz[4] = {32, 40, 56, 64};
  for (int i = 0; i < 4; ++i) {
    put32(r, kUv[i], (k.u[i] & 0xffff) | k.v[i] << 16);
    put64(r, kXyz[i], gs_xyz(k.x[i], k.y[i], z));
  }
}

// The colour quad and its six shadows; false when the cell cannot be drawn.
bool cell_quads(const TextSystem& ts, const GlyphCell& c, bool printed, uint32_t window_alpha) {
  Texture t;
  if (!cell_texture(ts, c, printed, &t)) return false;
  // Colour codes can carry any byte, so an index past the table gives black instead of reading
  // beyond it.
  const Rgb rgb = c.colour < 9 ? kColours[c.colour] : Rgb{0, 0, 0};
  // Printed text takes both its vertex alpha and its blend value from the cell. Window text keeps
  // a fixed vertex alpha and fades through the blend value alone.
  const uint32_t alpha = printed ? (c.alpha & 0xff) : 0x80;
  const uint32_t fix = printed ? (c.alpha & 0xff) : window_alpha;
  const Corners k = cell_corners(c);
  const uint32_t base = ts.depth_base;
  if (auto* r = static_cast<uint8_t*>(sys_packet_alloc(kQuadBytes))) {
    fill_quad(r, k, uint32_t(rgb.r) | uint32_t(rgb.g) << 8 | uint32_t(rgb.b) << 16 | alpha << 24,
              fix, false, base + kColourDepth, t);
    prim_list_insert(overlay(), r, printed ? 4 : 3);
  }
  // One allocation holds all six shadows, so they are either all drawn or all left out.
  auto* shadows = static_cast<uint8_t*>(sys_packet_alloc(6 * kQuadBytes));
  if (!shadows) return true;
  const uint32_t grey = kShadowGrey | kShadowGrey << 8 | kShadowGrey << 16 | alpha << 24;
  constexpr int kOutX[4] = {-1, 1, -1, 1}, kOutY[4] = {-1, -1, 1, 1};
  // Shadows 0 to 3 are the quad moved one unit right, left, down and up. Shadow 4 is grown and
  // shadow 5 shrunk by two units at each edge: a quad from 100 to 120 becomes 98 to 122 and 102 to
  // 118. The texels stay the same, so the glyph is scaled.
  for (int s = 0; s < 6; ++s) {
    Corners q = k;
    for (int i = 0; i < 4; ++i) {
      switch (s) {
        case 0:
          q.x[i] += 1;
          break;
        case 1:
          q.x[i] -= 1;
          break;
        case 2:
          q.y[i] += 1;
          break;
        case 3:
          q.y[i] -= 1;
          break;
        case 4:
          q.x[i] += 2 * kOutX[i], q.y[i] += 2 * kOutY[i];
          break;
        default:
          q.x[i] -= 2 * kOutX[i], q.y[i] -= 2 * kOutY[i];
          break;
      }
    }
    // The printed outer shadow takes its texels from half a texel higher.
    if (s == 4 && printed) q.v[0] -= 8, q.v[1] -= 8;
    uint8_t* r = shadows + s * kQuadBytes;
    // The two scaled shadows get a third of the blend value, for example 128 / 3 = 42. In window
    // text they also go into a bucket of their own, while printed text keeps everything in bucket
    // 4.
    fill_quad(r, q, grey, s >= 4 ? fix / 3 : fix, true, base + kShadowDepth, t);
    prim_list_insert(overlay(), r, printed ? 4 : s >= 4 ? 5 : 4);
  }
  return true;
}

}  // namespace

void moji::link_tex1(uint64_t value) {
  auto* r = static_cast<uint8_t*>(sys_packet_alloc(16));
  if (!r) return;
  std::memset(r, 0, 16);
  put32(r, 4, prim_control(1, 2, 0, gsreg::kTex1_1));
  put64(r, 8, value);
  prim_list_insert(overlay(), r, kTexBucket);
}

// Turns one queued record into glyph cells and returns where the next record starts. The 16-byte
// head holds x in bits 0 to 11, y in 12 to 23 and colour in 24 to 27 of its first word, then
// alpha, then width and height as one byte each. The layout must stay in step with moji_format().
const uint8_t* moji_print_layout(TextSystem& ts, const uint8_t* record, const uint8_t* end) {
  uint32_t pos, alpha_word, size;
  std::memcpy(&pos, record, 4);
  std::memcpy(&alpha_word, record + 4, 4);
  std::memcpy(&size, record + 8, 4);
  const int32_t rx = int32_t(pos & 0xfff);
  int32_t x = rx, y = int32_t((pos >> 12) & 0xfff);
  uint16_t colour = uint16_t((pos >> 24) & 15), alpha = uint16_t(alpha_word & 0xffff);
  const int32_t w = int32_t(size & 0xff), h = int32_t((size >> 8) & 0xff);
  const Language& lang = language(ts.language_code);
  const uint8_t* kerning = kerning_table(lang.table);
  // Only page-0 glyphs are kerned. Digits and the minus sign keep their full width, so figures
  // stay in columns.
  auto trimmed = [&](const Glyph& g) {
    return g.page0 && !(g.index >= lang.digit0 && g.index <= lang.digit0 + 9) &&
           g.index != lang.minus;
  };
  const uint8_t* p = record + 16;
  while (p < end && *p) {
    const uint8_t b = *p;
    const uint32_t room = uint32_t(end - p);
    if ((b == 0x01 || b == 0x02) && room >= 2) {
      (b == 0x01 ? colour : alpha) = p[1];
      p += 2;
    } else if (b < 0x10) {
      // Unknown codes below 0x10 are passed over with their operand, or alone when they are the
      // last byte.
      p += room >= 2 ? 2 : 1;
    } else if (b == 0xf3 && room >= 3 && p[1] == 0x29) {
      // Moves the pen by a signed number of sixteenths of the glyph width: with w = 21 and an
      // operand of 8, 10.5 is cut to 10.
      x += int32_t(float(w) / 16.0f * float(int8_t(p[2])));
      p += 3;
    } else if (b == 0xf2 && room >= 2) {
      x = rx;
      y += h;
      p += 2;
    } else if (is_prefix(b)) {
      Glyph g;
      if (!decode_glyph(p, end, true, &g)) break;
      p += g.length;
      // The high four bits of the kerning byte trim the space before the glyph and the low four
      // the space after it, so one moves the glyph itself and the other only what follows.
      const uint8_t k = trimmed(g) ? kerning[g.index] : 0;
      x -= trim(k >> 4, w);
      // When the cell table is full the glyph is dropped, but the pen still advances.
      if (ts.print_cell_count < kPrintCells) {
        GlyphCell& c = ts.print_cells[ts.print_cell_count++];
        c = GlyphCell{};
        c.page = g.page_field;
        c.palette = g.palette_field;
        c.alpha = alpha;
        c.colour = colour;
        glyph_texture(g, c.tex);
        c.screen[0] = int16_t(x);
        c.screen[1] = int16_t(y);
        c.screen[2] = int16_t(x + w);
        c.screen[3] = int16_t(y + h);
      }
      x += w;
      x -= trim(k & 15, w);
    } else {
      ++p;
    }
  }
  const uint8_t* zero = p < end ? p : end;
  // The same rounding as at the end of moji_format(): a zero at offset 19 or 22 puts the next
  // record at 24, one at 23 puts it at 28. The result is always past the head, so the caller's
  // loop moves forward.
  return record + ((zero - record + 5) & ~3);
}

// The queue is laid out and emptied even when drawing is skipped, so records do not pile up over
// skipped frames. A null write pointer counts as an empty queue.
bool moji_draw_print(TextSystem& ts) {
  const uint8_t* end = ts.queue_write ? ts.queue_write : ts.print_queue;
  for (const uint8_t* p = ts.print_queue; p + 16 <= end;) p = moji_print_layout(ts, p, end);
  ts.queue_write = ts.print_queue;
  if (sys_skip_draw()) return false;
  bool made = false;
  for (uint32_t i = 0; i < ts.print_cell_count; ++i)
    made |= cell_quads(ts, ts.print_cells[i], true, 0);
  return made;
}

bool moji_draw_window_glyphs(TextSystem& ts) {
  if (sys_skip_draw()) return false;
  const MessageWindow& w = *ts.window;
  bool made = false;
  // The glyph count is capped by the size of the cell table, and the upper part of fade_value
  // serves as the blend value: 0x8000 gives 0x80.
  for (int32_t i = 0; i < w.glyph_count && i < int32_t(kWindowCells); ++i)
    made |= cell_quads(ts, ts.window_cells[i], false, w.fade_value >> 8);
  return made;
}

void moji_draw_band(TextSystem& ts) {
  auto* r = static_cast<uint8_t*>(sys_packet_alloc(kBandBytes));
  if (!r) return;
  std::memset(r, 0, kBandBytes);
  // Only the top byte of the colour word is set, so the band is black and band_alpha alone sets
  // its strength. It covers x 0 to 512 and y 344 to 428.
  const uint32_t a = ts.window->band_alpha;
  put32(r, 4, prim_control(kBandKind, 4, kShadowBlend, kBandPrim));
  put32(r, 8, a << 24);
  r[15] = uint8_t(a);
  const uint32_t z = ts.depth_base + kShadowDepth;
  put64(r, 16, gs_xyz(0, 344, z));
  put64(r, 24, gs_xyz(512, 344, z));
  put64(r, 32, gs_xyz(0, 428, z));
  put64(r, 40, gs_xyz(512, 428, z));
  prim_list_insert(overlay(), r, kTexBucket);
}
