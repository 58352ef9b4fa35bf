// The record kinds of the primitive lists: each record becomes one or two GIF-tagged blocks.
#include <array>
#include <cstring>

#include "base/calc.h"
#include "class/c_prim_build.h"
#include "class/c_prim_distort.h"
#include "class/c_prim_list.h"
#include "class/c_scene2d.h"
#include "class/c_system.h"
#include "class/c_vram.h"
#include "diag/dbg_output.h"
#include "emu/dma/dma_channel.h"
#include "emu/gs/gs_registers.h"
#include "emu/memory/console_memory.h"
#include "sdk/vu0_math.h"

using prim::rd16;
using prim::rd32;
using prim::rd64;
using prim::rdf;
using prim::rds16;

namespace {
constexpr const char* kModule = "class\\c_prim_list";
constexpr int kLineBadKind = 417;
constexpr int kLineBadTexture = 431;

// FLG 3 tags the payloads of kinds 10 and 63, which are not one 64-bit item per listed register:
// PRIM and TEX0 go out as 64-bit words, then four vertices of eight 32-bit words.
constexpr uint32_t kFlgPacked = 0, kFlgReglist = 1, kFlgVertexBlock = 3;
constexpr uint32_t kPrimFge = 1u << 5, kPrimAbe = 1u << 6, kPrimCtxt = 1u << 9;

// Register lists as the GIF tag's REGS field holds them, first register in the low nibble.
constexpr uint64_t regs(std::initializer_list<uint8_t> list) {
  uint64_t v = 0;
  int i = 0;
  // Two entries such as {U, Z} put U in bits 0-3 and Z in bits 4-7; the field has room for
  // sixteen.
  for (uint8_t r : list) v |= uint64_t(r & 0xf) << (4 * i++);
  return v;
}
// T stands for the TEX0 register of whichever context the record uses: reglist swaps in the right
// one, but regs does not, so its direct callers pass tex_reg instead.
constexpr uint8_t P = gsreg::kPrim, C = gsreg::kRgbaq, S = gsreg::kSt, U = gsreg::kUv,
                  F = gsreg::kXyzf2, Z = gsreg::kXyz2, T = gsreg::kTex0_1, N = gsreg::kNop;

uint32_t control(const uint8_t* r) { return rd32(r, 4); }
uint32_t prim_of(const uint8_t* r) { return control(r) & 0x7ff; }
bool ctxt(const uint8_t* r) { return prim_of(r) & kPrimCtxt; }

// Appends to the build's output. The cursor is b.w, a console address held in the PrimBuild, so a
// second Out on the same build carries on where the first stopped. Nothing here checks for room;
// prim_list_build does that before a record is built.
struct Out {
  PrimBuild& b;
  void u64(uint64_t v) {
    std::memcpy(emu::to_ptr<uint8_t>(b.w), &v, 8);
    b.w += 8;
  }
  void qw(uint64_t lo, uint64_t hi) {
    u64(lo);
    u64(hi);
  }
  // Fills the second half of a quadword with zero. This relies on the cursor being a multiple of
  // 8, which holds because the 32-bit writes come in groups of eight.
  void pad() {
    if (b.w & 15) u64(0);
  }
  // The GIF tag has NLOOP in bits 0-14, EOP in bit 15, FLG from bit 58 and NREG from bit 60. One
  // A+D write with EOP gives a low half of 0x1000000000008001. Sixteen registers would be stored
  // as NREG 0, which the GIF reads as 16.
  void gif(uint32_t nloop, bool eop, uint32_t flg, uint32_t nreg, uint64_t regs) {
    qw(uint64_t(nloop & 0x7fff) | uint64_t(eop) << 15 | uint64_t(flg) << 58 |
           uint64_t(nreg & 0xf) << 60,
       regs);
  }
  // In A+D format the data is the low half of the quadword and the register address the high half.
  void ad(uint32_t reg, uint64_t data) { qw(data, reg); }
  void u32(uint32_t v) {
    std::memcpy(emu::to_ptr<uint8_t>(b.w), &v, 4);
    b.w += 4;
  }
};

// TEX0 descriptor in a register list: context 2's register with CTXT.
uint64_t tex_reg(const uint8_t* r) { return ctxt(r) ? gsreg::kTex0_2 : gsreg::kTex0_1; }

uint64_t tex0(const uint8_t* r) { return prim_tex0(r); }

// Q occupies the upper 32 bits of RGBAQ as raw float bits, hence the memcpy rather than a
// conversion; 1.0 becomes 0x3f800000.
uint64_t rgbaq(uint32_t colour, float q) {
  uint32_t qbits;
  std::memcpy(&qbits, &q, 4);
  return colour | uint64_t(qbits) << 32;
}
// Here Q is already stored as float bits in the record, so both halves are copied as they are.
uint64_t rgbaq(const uint8_t* r, int colour_at, int q_at) {
  return uint64_t(rd32(r, colour_at)) | uint64_t(rd32(r, q_at)) << 32;
}
// Derives a sprite's opposite corner by adding to the packed X (bits 0-15) and Y (bits 16-31),
// keeping the Z and fog half. Multiplying h by 32768 rather than 65536 adds half the height to Y:
// w 0x100 and h 0x80 move X by 0x100 and Y by 0x40.
uint64_t corner2(uint64_t xyzf, uint16_t w, uint16_t h) {
  uint32_t lo = uint32_t(xyzf) + w + uint32_t(h) * 32768u;
  return (xyzf & 0xffffffff00000000ull) | lo;
}

// One REGLIST block: the tag (NLOOP 1, EOP) then the items, padded to a quadword. The first
// register of the list is the TEX0 descriptor in context 2 when the register list says T and
// the record has CTXT.
void reglist(Out& o, const uint8_t* r, std::initializer_list<uint8_t> list,
             std::initializer_list<uint64_t> items, uint32_t nloop = 1, bool eop = true) {
  uint64_t rl = 0;
  int i = 0;
  for (uint8_t reg : list) {
    uint64_t d = reg == T ? tex_reg(r) : reg;
    rl |= (d & 0xf) << (4 * i++);
  }
  // NREG comes from the list, so the items must match the list in number and order. Kind 4 has
  // three: 16 bytes of tag plus 24 of data, padded to 48, the 3 quadwords kind_qwords reports.
  o.gif(nloop, eop, kFlgReglist, uint32_t(list.size()), rl);
  for (uint64_t v : items) o.u64(v);
  o.pad();
}

// The vertex count is taken from the control word's size field. Kinds 26, 29 and 30 drop its
// lowest bit, which halves it: a field of 13 means 13 vertices for kind 23 but 6 for kind 26.
uint32_t strip_n(const uint8_t* r, uint32_t kind) {
  uint32_t c = control(r);
  return (kind == 26 || kind == 29 || kind == 30) ? (c >> 20) & 0x3f : (c >> 19) & 0x7f;
}

// Kinds 9 and 37: the placed sprite's corners; false when nothing is drawn.
struct Placed {
  int32_t k, x0, y0, x1, y1;
};
// Coordinates are packed into 16-bit fields, so a value outside them would wrap to another place
// on screen; the callers drop the whole primitive instead.
bool in_range(int32_t v) { return v >= 0 && v <= 65535; }
bool placed_corners(const uint8_t* r, int32_t screen_scale, Placed* p) {
  // k is a fixed-point scale with 12 fraction bits, truncated from the product. A halfword of 256,
  // a float of 1.0 and a screen scale of 12 give 3072, which is 0.75.
  p->k = int32_t(float(rd16(r, 36)) * rdf(r, 52) * float(screen_scale));
  if (p->k == 0) return false;
  int32_t k = p->k;
  // Offsets are shifted by 8 and sizes by 12, so one offset unit is worth 16 size units. With k
  // 3072 an offset of 10 moves X by 120, while a width of 64 becomes 48. Vertical values are also
  // squeezed by 37/64, turning a height of 64 into 48 and then 27.
  p->x0 = ((rds16(r, 32) * k) >> 8) + int32_t(rd32(r, 40));
  p->y0 = ((((rds16(r, 34) * k) >> 8) * 37) >> 6) + int32_t(rd32(r, 44));
  p->x1 = p->x0 + ((int32_t(rd16(r, 28)) * k) >> 12);
  p->y1 = p->y0 + ((((int32_t(rd16(r, 30)) * k) >> 12) * 37) >> 6);
  return in_range(p->x0) && in_range(p->y0) && in_range(p->x1) && in_range(p->y1);
}

// Kinds 10 and 38: the four corners top-left, top-right, bottom-left, bottom-right.
struct Rotated {
  int32_t k;
  int32_t x[4], y[4];
};
bool rotated_corners(const uint8_t* r, int32_t screen_scale, Rotated* q) {
  // Same scale as in placed_corners, but the point at 40 and 44 is the sprite's centre here and
  // the halfword at 38 is the angle.
  q->k = int32_t(float(rd16(r, 36)) * rdf(r, 52) * float(screen_scale));
  if (q->k == 0) return false;
  int32_t k = q->k;
  int32_t cx = int32_t(rd32(r, 40)), cy = int32_t(rd32(r, 44));
  int32_t w = int32_t(rd16(r, 28)), h = int32_t(rd16(r, 30));
  uint16_t angle = rd16(r, 38);
  if (angle == 0) {
    // These are half extents: the shift of 13 halves the width, and 18/64 halves the height along
    // with the vertical squeeze. With k 3072, a 64 by 64 sprite gets hx 24 and hy 13.
    int32_t hx = (w * k) >> 13, hy = (((h * k) >> 12) * 18) >> 6;
    int32_t xs[4] = {cx - hx, cx + hx, cx - hx, cx + hx};
    int32_t ys[4] = {cy - hy, cy - hy, cy + hy, cy + hy};
    std::memcpy(q->x, xs, sizeof xs);
    std::memcpy(q->y, ys, sizeof ys);
  } else {
    Mat4 m;
    calc_rot_matrix_z(m, angle);
    auto rotate = [&](int32_t vx, int32_t vy, int32_t* rx, int32_t* ry) {
      Vec4 in{float(vx), float(vy), 0.0f, 1.0f};
      Vec4 out;
      IVec4 iv;
      Vu0ApplyMatrix(out, m, in);
      Vu0FloatToIntVector(iv, out);
      *rx = iv.x;
      *ry = iv.y;
    };
    int32_t ax, ay, bx, by;
    // Both diagonals are rotated at full size and halved afterwards. The vertical squeeze also has
    // to come after the rotation, because it belongs to the screen's axis and not to the sprite's;
    // applied earlier it would skew the turned sprite.
    rotate((w * k) >> 12, (h * k) >> 12, &ax, &ay);
    rotate(-((w * k) >> 12), (h * k) >> 12, &bx, &by);
    int32_t adx = ax >> 1, ady = (ay * 18) >> 6, bdx = bx >> 1, bdy = (by * 18) >> 6;
    // The second vector points from the top-right corner to the bottom-left one.
    int32_t xs[4] = {cx - adx, cx - bdx, cx + bdx, cx + adx};
    int32_t ys[4] = {cy - ady, cy - bdy, cy + bdy, cy + ady};
    std::memcpy(q->x, xs, sizeof xs);
    std::memcpy(q->y, ys, sizeof ys);
  }
  // One corner outside the range rejects the sprite; there is no clipping.
  for (int i = 0; i < 4; ++i)
    if (!in_range(q->x[i]) || !in_range(q->y[i])) return false;
  return true;
}

// XYZ2 layout. Where the value is sent to XYZF2, as in kind 9, the top byte of z is taken as the
// fog coefficient.
uint64_t xyz(int32_t x, int32_t y, uint32_t z) {
  return uint64_t(uint32_t(x) & 0xffff) | uint64_t(uint32_t(y) & 0xffff) << 16 | uint64_t(z) << 32;
}

// Accepts 1 to 30, 32 to 38 and 63. The control word's kind field is 6 bits wide, so 63 is its
// largest value.
bool valid_kind(uint32_t kind) { return kind != 0 && kind != 31 && kind <= 38 ? true : kind == 63; }

// Gives the quadwords build_kind and build_distortion may write for a kind, without the alpha and
// fog prefix. prim_list_build relies on it to stay inside the arena, so a changed register list
// needs its count changed here as well. Kinds 9, 10, 37 and 38 may write less, because they can
// turn out to draw nothing.
uint32_t kind_qwords(const uint8_t* r, uint32_t kind) {
  uint32_t n = strip_n(r, kind);
  switch (kind) {
    case 1:
      return 2;
    case 2:
    case 3:
      return 1;  // the new packet's reserved tag
    case 4:
    case 5:
    case 6:
    case 11:
      return 3;
    case 7:
    case 8:
    case 9:
      return 5;
    case 10:
    case 63:
      return 10;
    case 12:
    case 13:
    case 18:
      return 4;
    case 14:
    case 17:
    case 21:
    case 33:
      return 7;
    case 15:
    case 22:
    case 34:
      return 8;
    case 16:
    case 20:
      return 6;
    case 19:
    case 32:
      return 5;
    case 23:
    case 24:
    case 27:
    case 28:
      return 3 + n;
    case 25:
      // One more than kind 23 because the leading block has three registers, which take two
      // quadwords after padding.
      return 4 + n;
    case 26:
      return 3 + 2 * n;
    case 29:
    case 30:
      // Three 8-byte registers per vertex, rounded up to whole quadwords: 3 vertices are 72 bytes,
      // so 5 quadwords.
      return 3 + (3 * n + 1) / 2;
    case 35:
    case 36:
      return 45;
    case 37:
    case 38:
      return 44;
    default:
      return 0;
  }
}

void build_kind(PrimBuild& b, const uint8_t* r, uint32_t kind);
void build_distortion(PrimBuild& b, uint8_t* r, uint32_t kind);
}  // namespace

// The record names a TextureRecord array at 16, the index into it at 20 and a further halfword for
// vram_tex_regs at 22.
uint64_t prim_tex0(const uint8_t* r) {
  // The texture index reaches past the array's first record: every record up to it must be in
  // console memory, else the primitive is drawn with TEX0 0.
  uint32_t records = rd32(r, 16), index = rd16(r, 20);
  // Index 3 needs four records in range. The product is formed in 64 bits so that a large index
  // cannot wrap and pass the check.
  if (!emu::mem_range_ok(records, (uint64_t(index) + 1) * sizeof(TextureRecord))) {
    DbgReportOnce(kModule, kLineBadTexture);
    return 0;
  }
  return vram_tex_regs(emu::to_ptr<TextureRecord>(records), index, rd16(r, 22));
}

uint32_t prim_record_qwords(const uint8_t* r) {
  uint32_t kind = prim_kind(control(r));
  if (!valid_kind(kind)) return 0;
  uint32_t p = prim_of(r);
  // The prefix is one tag plus one quadword each for alpha and fog: 3 with both, 2 with one, none
  // without either. It must agree with what prim_record_build writes.
  uint32_t pre = (p & kPrimAbe ? 1 : 0) + (p & kPrimFge ? 1 : 0);
  return (pre ? 1 + pre : 0) + kind_qwords(r, kind);
}

// Writes the optional alpha and fog registers first, so that they are in force when the
// primitive's vertices arrive, then hands the record to the builder for its kind. A bad kind is
// reported and adds nothing to the output.
void prim_record_build(PrimBuild& b, const uint8_t* r) {
  uint32_t kind = prim_kind(control(r));
  if (!valid_kind(kind)) {
    DbgReportErrorAndBreak(kModule, kLineBadKind);
    return;
  }
  Out o{b};
  uint32_t p = prim_of(r);
  bool abe = p & kPrimAbe, fge = p & kPrimFge;
  if (abe || fge) {
    o.gif(abe && fge ? 2 : 1, true, kFlgPacked, 1, gsreg::kAd);
    if (abe) {
      // Control bits 11-18 become the blend selectors in ALPHA's low byte, and record byte 15
      // becomes FIX at bit 32.
      uint64_t alpha = ((control(r) >> 11) & 0xff) | uint64_t(r[15]) << 32;
      o.ad(p & kPrimCtxt ? gsreg::kAlpha_2 : gsreg::kAlpha_1, alpha);
    }
    if (fge) o.ad(gsreg::kFogcol, g_FogColour);
  }
  // The cast is needed because prim_distortion_build takes a writable record: kinds 35 and 36 have
  // their Q values reset in place.
  if (kind >= 35 && kind <= 38) {
    build_distortion(b, const_cast<uint8_t*>(r), kind);
    return;
  }
  build_kind(b, r, kind);
}

namespace {
// Turns the record's fixed byte offsets into register writes. Colour and texture coordinates are
// sent ahead of each position, since writing XYZ2 or XYZF2 is what makes the GS take the vertex
// with the values current at that moment.
void build_kind(PrimBuild& b, const uint8_t* r, uint32_t kind) {
  Out o{b};
  uint64_t pr = prim_of(r);
  switch (kind) {
    case 1:
      o.gif(1, true, kFlgPacked, 1, gsreg::kAd);
      // The PRIM field serves as a register address here, so the record is a single write of the
      // 64-bit value at 8.
      o.ad(pr, rd64(r, 8));
      break;
    case 2: {
      // The open packet continues into the external chain, whose last tag comes back here.
      uint32_t chain = rd32(r, 8), last = rd32(r, 12);
      prim_packet_close(b.w, b.packet_start, chain);
      if (emu::mem_range_ok(last, 16)) {
        // The chain's last tag is replaced whole, VIF words included, by a next tag without data
        // that leads to the packet opened below. If its address is out of range it is left as it
        // is.
        DmaTag back = DmaTag{}.with_id(DmaTagId::Next).with_addr(b.w & 0x0fffffff);
        std::memcpy(emu::to_ptr<uint8_t>(last), &back, 16);
      }
      // The first 16 bytes stay reserved for a tag that can only be written once the packet's
      // length is known.
      b.packet_start = b.w;
      b.w += 16;
      break;
    }
    case 3: {
      // The open packet's data goes out under a call tag into the called chain; its return
      // comes back to the packet started here.
      uint32_t qwc = (b.w - b.packet_start) / 16 - 1;
      // A call tag sends its own data before jumping, and the return address is the point right
      // after that data. That is the current cursor, so the next packet has to start exactly
      // there.
      DmaTag call = DmaTag{}
                        .with_id(DmaTagId::Call)
                        .with_qwc(qwc)
                        .with_addr(rd32(r, 8) & 0x0fffffff)
                        .with_vif1(qwc ? 0x51000000u + qwc : 0);
      std::memcpy(emu::to_ptr<uint8_t>(b.packet_start), &call, 16);
      b.call_ref = b.packet_start;
      b.packet_start = b.w;
      b.w += 16;
      break;
    }
    case 4:
      reglist(o, r, {P, C, F}, {pr, rd32(r, 8), rd64(r, 16)});
      break;
    case 5:
    case 11:
      reglist(o, r, {P, C, F, F}, {pr, rd32(r, 8), rd64(r, 16), rd64(r, 24)});
      break;
    case 6:
      // Only the first corner is stored; the second comes from the size at 24 and 26.
      reglist(o, r, {P, C, F, F},
              {pr, rd32(r, 8), rd64(r, 16), corner2(rd64(r, 16), rd16(r, 24), rd16(r, 26))});
      break;
    case 7:
      // ST coordinates are divided by Q, so Q is sent as 1.0 to leave them unchanged. Kind 8 uses
      // UV, which needs no Q, and sends the bare colour.
      reglist(o, r, {P, T, C, S, F, S, F},
              {pr, tex0(r), rgbaq(rd32(r, 8), 1.0f), rd64(r, 24), rd64(r, 32), rd64(r, 40),
               corner2(rd64(r, 32), rd16(r, 48), rd16(r, 50))});
      break;
    case 8:
      reglist(o, r, {P, T, C, U, F, U, F},
              {pr, tex0(r), rd32(r, 8), rd32(r, 24), rd64(r, 32), rd32(r, 28),
               corner2(rd64(r, 32), rd16(r, 40), rd16(r, 42))});
      break;
    case 9: {
      Placed p;
      // Nothing is drawn in this case, but any alpha and fog prefix has already been written and
      // stays in the packet.
      if (!placed_corners(r, b.screen_scale, &p)) break;
      uint32_t z = rd32(r, 48);
      uint32_t u0 = rd16(r, 24), v0 = rd16(r, 26);
      // The texel extent is the same pair of halfwords that placed_corners scales into the screen
      // size.
      uint32_t u1 = u0 + rd16(r, 28), v1 = v0 + rd16(r, 30);
      // Bit 0 of byte 38 mirrors the sprite left to right by exchanging the U ends; in kind 10
      // that byte is part of the angle.
      if (r[38] & 1) std::swap(u0, u1);
      reglist(o, r, {P, T, C, U, F, U, F},
              {pr, tex0(r), rd32(r, 8), (u0 & 0xffff) | (v0 << 16), xyz(p.x0, p.y0, z),
               (u1 & 0xffff) | (v1 << 16), xyz(p.x1, p.y1, z)});
      break;
    }
    case 10: {
      Rotated q;
      if (!rotated_corners(r, b.screen_scale, &q)) break;
      uint32_t u0 = rd16(r, 24), v0 = rd16(r, 26);
      uint32_t u1 = u0 + rd16(r, 28), v1 = v0 + rd16(r, 30);
      // The order must match the corners in Rotated: top-left, top-right, bottom-left,
      // bottom-right.
      uint32_t us[4] = {u0, u1, u0, u1}, vs[4] = {v0, v0, v1, v1};
      o.gif(1, true, kFlgVertexBlock, 11,
            regs({P, uint8_t(tex_reg(r)), C, U, F, U, F, U, F, U, F}));
      o.u64(pr);
      o.u64(tex0(r));
      // Each vertex is 32 bytes: X, Y, Z, colour, U, V and two zero words. With the tag and the
      // PRIM and TEX0 pair that makes 10 quadwords.
      for (int i = 0; i < 4; ++i) {
        o.u32(uint32_t(q.x[i]));
        o.u32(uint32_t(q.y[i]));
        o.u32(rd32(r, 48));
        o.u32(rd32(r, 8));
        o.u32(us[i]);
        o.u32(vs[i]);
        o.u32(0);
        o.u32(0);
      }
      break;
    }
    case 12:
      reglist(o, r, {P, C, F, F, F}, {pr, rd32(r, 8), rd64(r, 16), rd64(r, 24), rd64(r, 32)});
      break;
    case 13:
      reglist(o, r, {P, C, F, F, F, F},
              {pr, rd32(r, 8), rd64(r, 16), rd64(r, 24), rd64(r, 32), rd64(r, 40)});
      break;
    case 14:
      // Q shares a register with the colour, so the one colour at 8 is sent again for each vertex
      // with that vertex's own Q.
      reglist(o, r, {P, T, C, S, F, C, S, F, C, S, F},
              {pr, tex0(r), rgbaq(r, 8, 32), rd64(r, 24), rd64(r, 40), rgbaq(r, 8, 36), rd64(r, 48),
               rd64(r, 56), rgbaq(r, 8, 72), rd64(r, 64), rd64(r, 80)});
      break;
    case 15:
      reglist(o, r, {P, T, C, S, F, C, S, F, C, S, F, C, S, F},
              {pr, tex0(r), rgbaq(r, 8, 32), rd64(r, 24), rd64(r, 40), rgbaq(r, 8, 36), rd64(r, 48),
               rd64(r, 56), rgbaq(r, 8, 72), rd64(r, 64), rd64(r, 80), rgbaq(r, 8, 76), rd64(r, 88),
               rd64(r, 96)});
      break;
    case 16:
      reglist(o, r, {P, T, C, U, F, U, F, U, F},
              {pr, tex0(r), rd32(r, 8), rd32(r, 24), rd64(r, 32), rd32(r, 28), rd64(r, 40),
               rd32(r, 48), rd64(r, 56)});
      break;
    case 17:
      reglist(o, r, {P, T, C, U, F, U, F, U, F, U, F},
              {pr, tex0(r), rd32(r, 8), rd32(r, 24), rd64(r, 32), rd32(r, 28), rd64(r, 40),
               rd32(r, 48), rd64(r, 56), rd32(r, 52), rd64(r, 64)});
      break;
    case 18:
      // The colours sit behind the positions at 32 and 36, unlike kinds 19 and 20, which mix them
      // in.
      reglist(o, r, {P, C, F, C, F}, {pr, rd32(r, 32), rd64(r, 16), rd32(r, 36), rd64(r, 24)});
      break;
    case 19:
      reglist(o, r, {P, C, F, C, F, C, F},
              {pr, rd32(r, 8), rd64(r, 24), rd32(r, 16), rd64(r, 32), rd32(r, 20), rd64(r, 40)});
      break;
    case 20:
      reglist(o, r, {P, C, F, C, F, C, F, C, F},
              {pr, rd32(r, 16), rd64(r, 24), rd32(r, 20), rd64(r, 32), rd32(r, 40), rd64(r, 48),
               rd32(r, 44), rd64(r, 56)});
      break;
    case 21:
      // Vertices are 16 bytes apart from offset 24, each with colour, UV and position; kind 22
      // adds a fourth.
      reglist(o, r, {P, T, C, U, F, C, U, F, C, U, F},
              {pr, tex0(r), rd32(r, 24), rd32(r, 28), rd64(r, 32), rd32(r, 40), rd32(r, 44),
               rd64(r, 48), rd32(r, 56), rd32(r, 60), rd64(r, 64)});
      break;
    case 22:
      reglist(o, r, {P, T, C, U, F, C, U, F, C, U, F, C, U, F},
              {pr, tex0(r), rd32(r, 24), rd32(r, 28), rd64(r, 32), rd32(r, 40), rd32(r, 44),
               rd64(r, 48), rd32(r, 56), rd32(r, 60), rd64(r, 64), rd32(r, 72), rd32(r, 76),
               rd64(r, 80)});
      break;
    case 23:
    case 24: {
      uint32_t n = strip_n(r, kind);
      // The first block sets PRIM and the shared colour once. It has no EOP, so the vertex block
      // that follows belongs to the same GIF packet.
      reglist(o, r, {P, C}, {pr, rd32(r, 8)}, 1, false);
      // The NOP after each position fills its quadword, so no padding is needed for an odd count.
      o.gif(n, true, kFlgReglist, 2, regs({Z, N}));
      for (uint32_t i = 0; i < n; ++i) o.qw(rd64(r, 16 + 8 * int(i)), 0);
      break;
    }
    case 25: {
      uint32_t n = strip_n(r, kind);
      reglist(o, r, {P, T, C}, {pr, tex0(r), rd32(r, 8)}, 1, false);
      o.gif(n, true, kFlgReglist, 2, regs({U, Z}));
      for (uint32_t i = 0; i < n; ++i) {
        // A record vertex keeps its position first and its UV at 12, but the UV has to be sent
        // first.
        int at = 24 + 16 * int(i);
        o.u64(rd32(r, at + 12));
        o.u64(rd64(r, at));
      }
      break;
    }
    case 26: {
      uint32_t n = strip_n(r, kind);
      reglist(o, r, {P, T}, {pr, tex0(r)}, 1, false);
      o.gif(n, true, kFlgReglist, 4, regs({C, S, Z, N}));
      for (uint32_t i = 0; i < n; ++i) {
        int at = 24 + 24 * int(i);
        // The colour is shared, from offset 8, while Q and ST come from the vertex.
        o.u64(rgbaq(r, 8, at + 12));
        o.u64(rd64(r, at + 16));
        o.u64(rd64(r, at));
        o.u64(0);
      }
      break;
    }
    case 27:
    case 28: {
      uint32_t n = strip_n(r, kind);
      reglist(o, r, {P, N}, {pr, 0}, 1, false);
      o.gif(n, true, kFlgReglist, 2, regs({C, Z}));
      for (uint32_t i = 0; i < n; ++i) {
        int at = 16 + 16 * int(i);
        o.u64(rd32(r, at + 8));
        o.u64(rd64(r, at));
      }
      break;
    }
    case 29: {
      uint32_t n = strip_n(r, kind);
      reglist(o, r, {P, T}, {pr, tex0(r)}, 1, false);
      o.gif(n, true, kFlgReglist, 3, regs({U, C, Z}));
      for (uint32_t i = 0; i < n; ++i) {
        int at = 24 + 16 * int(i);
        o.u64(rd32(r, at + 12));
        o.u64(rd32(r, at + 8));
        o.u64(rd64(r, at));
      }
      // Three registers per vertex leave half a quadword over when n is odd.
      o.pad();
      break;
    }
    case 30: {
      uint32_t n = strip_n(r, kind);
      reglist(o, r, {P, T}, {pr, tex0(r)}, 1, false);
      o.gif(n, true, kFlgReglist, 3, regs({C, S, Z}));
      for (uint32_t i = 0; i < n; ++i) {
        int at = 24 + 24 * int(i);
        o.u64(rgbaq(r, at + 8, at + 12));
        o.u64(rd64(r, at + 16));
        o.u64(rd64(r, at));
      }
      o.pad();
      break;
    }
    case 32:
      reglist(o, r, {P, C, F, F, F, F, F},
              {pr, rd32(r, 8), rd64(r, 16), rd64(r, 24), rd64(r, 32), rd64(r, 40), rd64(r, 48)});
      break;
    case 33:
      // The colour and Q pairs are stored ready-made. The first lies ahead of its vertex at 24,
      // the other two after the third vertex at 80 and 88; kind 34 keeps each pair beside its
      // vertex.
      reglist(o, r, {P, T, C, S, F, C, S, F, C, S, F},
              {pr, tex0(r), rd64(r, 24), rd64(r, 32), rd64(r, 40), rd64(r, 80), rd64(r, 48),
               rd64(r, 56), rd64(r, 88), rd64(r, 64), rd64(r, 72)});
      break;
    case 34:
      reglist(o, r, {P, T, C, S, F, C, S, F, C, S, F, C, S, F},
              {pr, tex0(r), rd64(r, 24), rd64(r, 32), rd64(r, 40), rd64(r, 48), rd64(r, 56),
               rd64(r, 64), rd64(r, 72), rd64(r, 80), rd64(r, 88), rd64(r, 96), rd64(r, 104),
               rd64(r, 112)});
      break;
    case 63: {
      o.gif(1, true, kFlgVertexBlock, 14,
            regs({P, uint8_t(tex_reg(r)), C, S, F, C, S, F, C, S, F, C, S, F}));
      o.u64(pr);
      o.u64(tex0(r));
      // The Q and ST offsets are those of kind 15, but the positions come from three unconverted
      // words per vertex starting at 104.
      const int q_at[4] = {32, 36, 72, 76}, st_at[4] = {24, 48, 64, 88};
      for (int i = 0; i < 4; ++i) {
        o.u32(rd32(r, 8));
        o.u32(rd32(r, q_at[i]));
        o.u32(rd32(r, st_at[i]));
        o.u32(rd32(r, st_at[i] + 4));
        for (int c = 0; c < 3; ++c) o.u32(rd32(r, 104 + 12 * i + 4 * c));
        o.u32(0);
      }
      break;
    }
    default:
      break;
  }
}
}  // namespace

namespace {
// Fills the corners and sample positions for the record's kind, then passes them on. If the placed
// or rotated corners are rejected it returns before writing any block.
void build_distortion(PrimBuild& b, uint8_t* r, uint32_t kind) {
  DistortQuad q;
  if (kind == 35 || kind == 36) {
    const int xyz_at[4] = {40, 56, 80, 96};
    for (int i = 0; i < 4; ++i) {
      uint32_t v = rd32(r, xyz_at[i]);
      q.x[i] = int32_t(v & 0xffff);
      q.y[i] = int32_t(v >> 16);
      // Sample positions wrap to 16 bits like the corners: X 100 with an offset of -120 gives
      // 65516. The centre stays 0 for these two kinds.
      q.sx[i] = uint16_t(q.x[i] + rds16(r, 104 + 4 * i));
      q.sy[i] = uint16_t(q.y[i] + rds16(r, 106 + 4 * i));
    }
  } else {
    int32_t k;
    if (kind == 37) {
      Placed p;
      if (!placed_corners(r, b.screen_scale, &p)) return;
      k = p.k;
      int32_t xs[4] = {p.x0, p.x1, p.x0, p.x1}, ys[4] = {p.y0, p.y0, p.y1, p.y1};
      std::memcpy(q.x, xs, sizeof xs);
      std::memcpy(q.y, ys, sizeof ys);
      q.cx = (p.x0 + p.x1) >> 1;
      q.cy = (p.y0 + p.y1) >> 1;
    } else {
      Rotated rq;
      if (!rotated_corners(r, b.screen_scale, &rq)) return;
      k = rq.k;
      std::memcpy(q.x, rq.x, sizeof q.x);
      std::memcpy(q.y, rq.y, sizeof q.y);
      q.cx = (q.x[0] + q.x[1] + q.x[2] + q.x[3]) >> 2;
      q.cy = (q.y[0] + q.y[1] + q.y[2] + q.y[3]) >> 2;
    }
    for (int i = 0; i < 4; ++i) {
      // Sample offsets scale by the same k as the sprite, so the distortion grows with it: with k
      // 3072 an offset of -16 becomes -12.
      q.sx[i] = q.x[i] + ((rds16(r, 56 + 4 * i) * k) >> 12);
      q.sy[i] = q.y[i] + ((rds16(r, 58 + 4 * i) * k) >> 12);
    }
  }
  prim_distortion_build(b, r, q);
}
}  // namespace
