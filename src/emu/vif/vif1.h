#pragma once
// The VIF1 interpreter and the emulated VU1 data memory. There is no vector unit: UNPACKed
// constants land in VU1 data memory for the micro-program draw, recognised bulk vertex streams
// are only remembered where they lie (the capture record), MPG names the micro program and
// MSCNT runs its replacement. Addresses in the capture are console addresses.
#include <cstdint>
#include <string>

#include "emu/gif/gif.h"
#include "emu/gs/word_field.h"
#include "emu/memory/memory_map.h"

// VIF command codes (bits 24-31 of a VIF code, the interrupt bit 31 clear).
enum class VifCmd : uint8_t {
  Nop = 0x00,
  Stcycl = 0x01,
  Offset = 0x02,
  Base = 0x03,
  Itop = 0x04,
  Stmod = 0x05,
  Mskpath3 = 0x06,
  Mark = 0x07,
  Flushe = 0x10,
  Flush = 0x11,
  Flusha = 0x13,
  Mscal = 0x14,
  Mscalf = 0x15,
  Mscnt = 0x17,
  Stmask = 0x20,
  Strow = 0x30,
  Stcol = 0x31,
  Mpg = 0x4a,
  Direct = 0x50,
  Directhl = 0x51,
  Unpack = 0x60,  // the UNPACK codes run to 0x7f: M, VN and VL in the low five bits
};

// UNPACK formats, vn x 4 + vl.
enum class VifFormat : uint8_t {
  S32 = 0,
  S16 = 1,
  S8 = 2,
  V2_32 = 4,
  V2_16 = 5,
  V2_8 = 6,
  V3_32 = 8,
  V3_16 = 9,
  V3_8 = 10,
  V4_32 = 12,
  V4_16 = 13,
  V4_8 = 14,
  V4_5 = 15,
};

struct VifCode {
  uint32_t raw = 0;
  uint32_t immediate() const { return raw & 0xffff; }
  uint32_t num() const { return (raw >> 16) & 0xff; }
  uint32_t cmd() const { return raw >> 24; }
  bool irq() const { return raw >> 31; }
  bool is_unpack() const { return (cmd() & 0x60) == 0x60; }
  // UNPACK fields.
  uint32_t vn() const { return (cmd() >> 2) & 3; }
  uint32_t vl() const { return cmd() & 3; }
  VifFormat format() const { return VifFormat(vn() * 4 + vl()); }
  bool m() const { return cmd() & 0x10; }
  uint32_t addr() const { return immediate() & 0x3ff; }
  bool usn() const { return immediate() & (1u << 14); }
  bool flg() const { return immediate() & (1u << 15); }
  // The element count as the code holds it (IMMEDIATE bits 10-13 above NUM); 0 means that the
  // count is the next word.
  uint32_t unpack_num() const { return ((immediate() >> 10) & 0xf) * 256 + num(); }
  // STCYCL fields.
  uint32_t cl() const { return immediate() & 0xff; }
  uint32_t wl() const { return (immediate() >> 8) & 0xff; }

  // The whole CMD byte, the interrupt bit among it: set irq after it.
  constexpr VifCode with_cmd(uint32_t v) const { return {hw::put_field(raw, 24, 8, v)}; }
  constexpr VifCode with_cmd(VifCmd v) const { return with_cmd(uint32_t(v)); }
  constexpr VifCode with_immediate(uint32_t v) const { return {hw::put_field(raw, 0, 16, v)}; }
  constexpr VifCode with_num(uint32_t v) const { return {hw::put_field(raw, 16, 8, v)}; }
  constexpr VifCode with_irq(bool v) const { return {hw::put_field(raw, 31, 1, v)}; }
  constexpr VifCode with_vn(uint32_t v) const { return {hw::put_field(raw, 26, 2, v)}; }
  constexpr VifCode with_vl(uint32_t v) const { return {hw::put_field(raw, 24, 2, v)}; }
  constexpr VifCode with_format(VifFormat v) const {
    return {hw::put_field(raw, 24, 4, uint64_t(v))};
  }
  constexpr VifCode with_m(bool v) const { return {hw::put_field(raw, 28, 1, v)}; }
  constexpr VifCode with_addr(uint32_t v) const { return {hw::put_field(raw, 0, 10, v)}; }
  constexpr VifCode with_usn(bool v) const { return {hw::put_field(raw, 14, 1, v)}; }
  constexpr VifCode with_flg(bool v) const { return {hw::put_field(raw, 15, 1, v)}; }
  constexpr VifCode with_unpack_num(uint32_t v) const {
    return {hw::put_field(hw::put_field(raw, 16, 8, v), 10, 4, v >> 8)};
  }
  constexpr VifCode with_cl(uint32_t v) const { return {hw::put_field(raw, 0, 8, v)}; }
  constexpr VifCode with_wl(uint32_t v) const { return {hw::put_field(raw, 8, 8, v)}; }
  // A code of cmd with its IMMEDIATE (DIRECT's quadwords, ITOP's value, ...).
  static constexpr VifCode make(VifCmd cmd, uint32_t immediate = 0) {
    return VifCode{}.with_cmd(cmd).with_immediate(immediate);
  }
  // An UNPACK of format to VU address addr (in quadwords); NUM is filled in later.
  static constexpr VifCode unpack(VifFormat format, uint32_t addr) {
    return VifCode{}.with_cmd(VifCmd::Unpack).with_format(format).with_addr(addr);
  }
  bool operator==(const VifCode&) const = default;
  std::string describe() const;
};

inline constexpr uint32_t kVuCaptureListSize = 400;

struct VuCapture {
  uint32_t at1_v3 = 0;
  uint32_t at2_v3 = 0;
  uint32_t at3_v2 = 0;
  uint32_t at4_v4b = 0;
  uint32_t at4_v4p = 0;
  uint32_t at649_s8 = 0;
  uint32_t list_v4b[kVuCaptureListSize] = {};
  uint32_t list_v4h[kVuCaptureListSize] = {};
  uint32_t list_s32[kVuCaptureListSize] = {};
  uint32_t list_x[kVuCaptureListSize] = {};
  uint32_t list_y[kVuCaptureListSize] = {};
  uint32_t list_count = 0;
  uint32_t matrices = 0;
  uint32_t matrix_count = 0;
  bool changed = false;
  // Member by member: the record's padding holds nothing.
  bool operator==(const VuCapture&) const = default;
};

inline constexpr uint32_t kVu1Quadwords = 2048;  // 32 KB
static_assert(kVu1Quadwords * 16 == emu::kVu1Size);

// VU1 data memory has one home: the console-memory VU1 region, so that the console address of a
// VU1 quadword (EmuVu1Address) means the same to the interpreter, the capture and the renderer.
// data[qw] is quadword qw's four words there (qw < kVu1Quadwords; checked builds fault past it).
struct EmuVu1Data {
  using Quadword = uint32_t[4];
  Quadword& operator[](uint32_t qw) const;
  bool operator==(const EmuVu1Data&) const = default;  // one home: every view is the same
};
inline constexpr uint32_t EmuVu1Address(uint32_t qw) { return emu::kVu1Base + 16 * qw; }

struct EmuVu1Memory {
  uint16_t offset = 0;
  uint16_t base = 0;
  uint16_t tops = 0;
  uint16_t itop = 0;
  uint32_t mask = 0;
  uint16_t cl = 4;
  uint16_t wl = 4;
  int program = 0;  // named by the last MPG
  EmuVu1Data data;
  VuCapture capture;
  bool operator==(const EmuVu1Memory&) const = default;
};

EmuVu1Memory& EmuVu1();
// VIF1 registers and VU1 memory (zeroed) to their start values (emulation reset, tests).
void EmuVu1Reset();

// The VU1 quadword of the skinning weights stream (S-8 under CL 4 / WL 2).
inline constexpr uint32_t kVu1WeightsQuadword = 649;

// The bulk vertex streams of the micro programs, which are only remembered where they lie: true
// when the UNPACK (a0 its address, a with TOPS when FLG) is one, its source now in vu's capture.
// Inline, here: every strip a frame draws sends several, and the chain walk meets them too.
inline bool EmuVifStreamCaptured(EmuVu1Memory& vu, uint32_t a0, uint32_t a, VifFormat format,
                                 uint32_t source) {
  VuCapture& cap = vu.capture;
  if (vu.cl != 4) return false;
  if (vu.wl == 2) {
    if (a != kVu1WeightsQuadword || format != VifFormat::S8) return false;
    cap.at649_s8 = source;
    return true;
  }
  if (vu.wl != 1) return false;
  if (a0 == 1 && format == VifFormat::V3_32) {
    cap.at1_v3 = source;
  } else if (a0 == 2 && format == VifFormat::V3_32) {
    cap.at2_v3 = source;
  } else if (a0 == 3 && format == VifFormat::V2_16) {
    cap.at3_v2 = source;
  } else if (a0 == 4 && format == VifFormat::V4_5) {
    cap.at4_v4p = source;
  } else if (a0 == 4 && format == VifFormat::V4_8) {
    cap.at4_v4b = source;
  } else {
    return false;
  }
  return true;
}

// NOP and the flushes (there is no vector unit to wait for), and STCYCL: the codes most tags
// carry. A code with its interrupt bit set is none of them.
inline constexpr uint32_t kVifQuietCodes =
    1u << uint32_t(VifCmd::Nop) | 1u << uint32_t(VifCmd::Flushe) | 1u << uint32_t(VifCmd::Flush) |
    1u << uint32_t(VifCmd::Flusha) | 1u << uint32_t(VifCmd::Stcycl);
inline bool EmuVifQuiet(VifCode w) { return w.cmd() < 32 && ((kVifQuietCodes >> w.cmd()) & 1); }
inline void EmuVifRunQuiet(EmuVu1Memory& vu, VifCode w) {
  if (w.cmd() == uint32_t(VifCmd::Stcycl)) {
    vu.cl = uint16_t(w.cl());
    vu.wl = uint16_t(w.wl());
  }
}

// The pairs of EmuVif1ProcessPair that need no call, run on vu (EmuVu1()) as it runs them: two
// quiet codes, or with a ref tag's block ext an UNPACK counted by the second word that is a bulk
// vertex stream. False, having done nothing, for any other pair. Inline: most of a frame's tags
// carry one of these.
inline bool EmuVif1QuietPair(EmuVu1Memory& vu, uint64_t pair, uint32_t ext) {
  const VifCode first{uint32_t(pair)}, second{uint32_t(pair >> 32)};
  if (EmuVifQuiet(first) && EmuVifQuiet(second)) {
    EmuVifRunQuiet(vu, first);
    EmuVifRunQuiet(vu, second);
    return true;
  }
  if (ext == 0 || !first.is_unpack() || first.unpack_num() != 0) return false;
  const uint32_t a0 = first.addr();
  return EmuVifStreamCaptured(vu, a0, a0 + (first.flg() ? vu.tops : 0), first.format(), ext);
}

// count words of VIF codes at codes; ext (extcount words) is a ref tag's data block.
void EmuVif1Process(uint32_t codes, uint32_t count, uint32_t ext, uint32_t extcount);
// As EmuVif1Process, for codes and a data block its caller has found to lie whole in memory (each
// in one region): a chain walk knows the region of its tags and of the blocks they name, and
// need not have them looked up again for every tag.
void EmuVif1ProcessReadable(uint32_t codes, uint32_t count, uint32_t ext, uint32_t extcount);
// As EmuVif1ProcessReadable(codes, 2, ext, extcount) for the two words at codes, pair (the
// first in the low half), when they are a pair most tags of a frame's chain carry with TTE: two
// codes that take no data (a flush, a cycle setting, the micro program's start), or, with a ref
// tag's block, an UNPACK whose count is the second word and whose data are the block, or a code
// that takes no data and a DIRECT of the block. False, having done nothing, for any other pair.
bool EmuVif1ProcessPair(uint64_t pair, uint32_t ext, uint32_t extcount);
// A tag's two VIF words (its second doubleword) under this mask are EmuVif1DirectWords(qwc) when
// they are a NOP and a DIRECT of qwc quadwords: one compare for the NOP word, the command (DIRECT
// or DIRECTHL, the two differing in the low bit only, no interrupt bit) and the immediate; the
// NUM field has no meaning for a DIRECT.
inline constexpr uint64_t kVif1DirectWordsMask = 0xfe00ffff'ffffffffull;
static_assert((uint32_t(VifCmd::Direct) ^ uint32_t(VifCmd::Directhl)) == 1);
constexpr uint64_t EmuVif1DirectWords(uint32_t qwc) {
  return (uint64_t(VifCmd::Direct) << 56) | (uint64_t(qwc) << 32);
}
// The list a tag at tag carries with TTE, its two VIF words (codes, the tag's second
// doubleword) and its qwc quadwords of data, when the words are a NOP and a DIRECT of just those
// data, as a GIF packet behind a tag of its own comes: the data go to the GIF as EmuVif1Process
// would send them, and true. False, having done nothing, for any other list, or when the data
// run past end, one past the end of the memory region the tag lies in. Inline: most tags of a
// frame's chain come this way.
inline bool EmuVif1TagDirect(uint32_t tag, uint64_t codes, uint32_t qwc, uint64_t end) {
  if ((codes & kVif1DirectWordsMask) != EmuVif1DirectWords(qwc) ||
      uint64_t(tag) + 16 + uint64_t(qwc) * 16 > end)
    return false;
  EmuGifProcessReadable(tag + 16, qwc);
  return true;
}
// One UNPACK; address is ADDR x 16 in bytes. source_bytes bounds what may be read at source.
void EmuVifUnpack(uint32_t num, uint32_t vn, uint32_t vl, uint32_t code, bool flg, bool usn,
                  uint32_t source, uint32_t address, uint64_t source_bytes);
// Byte offset in VU1 memory of the i-th written quadword.
uint64_t EmuVuAddress(uint32_t i, uint32_t address, bool flg);
bool EmuVuCompare(uint32_t source, uint32_t n, uint32_t address, bool flg, uint64_t source_bytes);
void EmuVuCopy(uint32_t source, uint32_t n, uint32_t address, bool flg, uint64_t source_bytes);
void EmuVuClearCapture();
// Data words that a VIF code at codes takes (debug dump).
uint32_t EmuVifPacketWords(uint32_t code, uint32_t next_word);
void EmuVifDump(uint32_t codes, uint32_t count);

// The micro programs' call symbols: EmuInitMicroProgramTags builds, in console memory, a ret
// tag per program whose MPG names it, and a symbol (a call tag to that ret tag) the game copies
// into its packets.
inline constexpr int kMicroProgramCount = 30;
void EmuInitMicroProgramTags();
// Console address of program i's 16-byte symbol, 0 before the tags are built (and after the
// static region they live in is emptied).
uint32_t EmuMicroProgramSymbol(int i);
