#include "emu/vif/vif1.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "diag/dbg_output.h"
#include "emu/gif/gif.h"
#include "emu/gs/render_manager.h"
#include "emu/memory/console_loads.h"
#include "emu/memory/console_memory.h"

namespace {

constexpr const char* kModule = "emu";
constexpr const char* kVuMemoryModule = "vumem";
// Our own site: a code list (or a ref tag's data block) reaching past its memory region.
constexpr int kLineCodesOutsideMemory = 2271;
constexpr uint32_t kVu1Bytes = kVu1Quadwords * 16;

// Masks of the game's single-component uploads.
constexpr uint32_t kMaskX = 0xfcfcfcfc;
constexpr uint32_t kMaskY = 0xf3f3f3f3;
constexpr uint32_t kMaskZ = 0xffffffcf;

// VU1 quadwords the capture and the constant-block rules name.
constexpr uint32_t kQwMaterial = 1006;
constexpr uint32_t kQwConstantBlocks[] = {964, 1000, 1007, 1008, 1012, 1016, 1022};
constexpr uint32_t kQwAlwaysCopied = 648;
constexpr uint32_t kQwChangedCopy = 644;
constexpr uint32_t kMatrixLimit = 50;
// Codes a dump prints before it stops.
constexpr uint32_t kDumpMaxCodes = 1024;

EmuVu1Memory g_vu;

uint32_t g_symbols = 0;             // console address of the 30 symbols, then the 30 ret tags
uint32_t g_symbols_generation = 0;  // the static region they were carved from

float as_float(uint32_t w) {
  float f;
  std::memcpy(&f, &w, 4);
  return f;
}
uint32_t float_bits(float f) {
  uint32_t w;
  std::memcpy(&w, &f, 4);
  return w;
}

uint8_t* vu_bytes() { return emu::to_ptr<uint8_t>(emu::kVu1Base); }

void print_program_line(bool flg, uint32_t a, uint32_t format, uint32_t num) {
  DbgPrintf("Prog = %d CL:WL(%d:%d) flg:%d adr = %d format = %d (%d)\n", g_vu.program, g_vu.cl,
            g_vu.wl, int(flg), a, format, num);
}

// Clips [offset, offset + bytes) to VU1 memory; reports when it had to.
uint64_t vu_clip(uint64_t offset, uint64_t bytes) {
  if (offset + bytes <= kVu1Bytes) return bytes;
  DbgReportOnce(kVuMemoryModule, 201);
  return offset >= kVu1Bytes ? 0 : kVu1Bytes - offset;
}

void list_put(uint32_t* list, uint32_t index, uint32_t value) {
  // The lists hold 400 entries; an index past them is reported and nothing is written.
  if (index >= kVuCaptureListSize) {
    DbgReportOnce(kModule, 253);
    return;
  }
  list[index] = value;
}

// The generic write of one UNPACK into VU1 memory.
void generic_copy(uint32_t num, VifFormat format, bool m, uint32_t source, uint32_t address,
                  bool flg, uint64_t source_bytes, bool verbose) {
  const uint32_t mask = m ? g_vu.mask : 0;
  const uint32_t a = address / 16 + (flg ? g_vu.tops : 0);
  uint32_t esize = 0;
  switch (format) {
    case VifFormat::S32:
    case VifFormat::V4_8:
      esize = 4;
      break;
    case VifFormat::V2_32:
    case VifFormat::V3_32:
    case VifFormat::V4_32:
      esize = (uint32_t(format) / 4 + 1) * 4;
      break;
    default:
      DbgReportOnce(kModule, 399);
      return;
  }
  if (format == VifFormat::S32 && a == kQwMaterial && mask != kMaskZ) {
    DbgReportOnce(kModule, 364);
    return;
  }
  const uint64_t n = std::min<uint64_t>(num, source_bytes / esize);
  for (uint64_t i = 0; i < n; ++i) {
    const uint64_t at = EmuVuAddress(uint32_t(i), address, flg);
    if (vu_clip(at, 16) < 16) continue;
    uint32_t* q = reinterpret_cast<uint32_t*>(vu_bytes() + at);
    const uint32_t src = source + uint32_t(i) * esize;
    switch (format) {
      case VifFormat::S32: {
        const uint32_t w = EmuLoad32(src);
        if (a == kQwMaterial) {
          q[2] = float_bits(float(int32_t(w)) * 0.003921569f);
        } else if (mask == kMaskX) {
          DbgReportOnce(kModule, 374);
          q[0] = w;
        } else if (mask == kMaskY) {
          DbgReportOnce(kModule, 378);
          q[1] = w;
        } else if (mask == kMaskZ) {
          q[2] = w;
        } else {
          DbgReportOnce(kModule, 382);
          q[0] = w;
        }
        break;
      }
      case VifFormat::V4_8: {
        const uint8_t* b = EmuBytes(src);  // unsigned whatever USN says
        for (int k = 0; k < 4; ++k) q[k] = float_bits(float(b[k]));
        break;
      }
      default: {
        const uint32_t words = esize / 4;
        for (uint32_t k = 0; k < words; ++k) q[k] = EmuLoad32(src + 4 * k);
        if (verbose) {
          float v[4] = {};
          for (uint32_t k = 0; k < words; ++k) v[k] = as_float(q[k]);
          DbgPrintf("addr[%x]<-[%p] val0 = %4.1f : %4.1f : %4.1f : %4.1f\n", uint32_t(at),
                    static_cast<const void*>(EmuBytes(src)), v[0], v[1], v[2], v[3]);
        }
        break;
      }
    }
  }
}

void verbose_copy(uint32_t num, VifFormat format, bool m, uint32_t source, uint32_t address,
                  bool flg, uint64_t source_bytes) {
  const uint32_t a = address / 16 + (flg ? g_vu.tops : 0);
  DbgPrintf("TOP = %d OFFSET = %d\n", g_vu.tops, g_vu.offset);
  print_program_line(flg, a, uint32_t(format), num);
  generic_copy(num, format, m, source, address, flg, source_bytes, true);
}

// Data words of an UNPACK of num elements under the current CL and WL.
uint64_t unpack_words(uint64_t num, uint32_t vn, uint32_t vl) {
  uint64_t n = num;
  if (g_vu.wl > g_vu.cl) n = g_vu.cl * (num / g_vu.wl) + std::min<uint64_t>(num % g_vu.wl, g_vu.cl);
  return (n * (32u >> vl) * (vn + 1) + 31) / 32;
}

// Clips a word count at addr to its memory region; reports when it had to.
uint32_t readable_words(uint32_t addr, uint32_t count) {
  uint64_t bytes = uint64_t(count) * 4;
  uint64_t ok = EmuReadableBytes(addr, bytes);
  if (ok == bytes) return count;
  DbgReportOnce(kModule, kLineCodesOutsideMemory);
  return uint32_t(ok / 4);
}

// A list of NOPs and one DIRECT whose data end the list, as a GIF packet behind a tag of its
// own comes: handed to the GIF at once. False, having done nothing, for any other list.
bool direct_only(uint32_t codes, uint32_t count) {
  uint32_t pos = 0;
  while (pos < count && EmuLoad32(codes + 4 * pos) == 0) ++pos;  // NOPs
  if (pos >= count) return false;
  const VifCode w{EmuLoad32(codes + 4 * pos)};
  const VifCmd cmd = VifCmd(w.cmd());
  if (cmd != VifCmd::Direct && cmd != VifCmd::Directhl) return false;
  if (uint64_t(pos) + 1 + 4 * uint64_t(w.immediate()) != count) return false;
  EmuGifProcess(codes + 4 * (pos + 1), w.immediate());
  return true;
}

void interpret(uint32_t codes, uint32_t count, uint32_t ext, uint32_t extcount);

constexpr uint32_t code_bit(VifCmd cmd) { return 1u << uint32_t(cmd); }
// Codes that take no data words and send nothing on: the interpreter's loop runs them, and so
// does the pair of words a tag carries. NOP and the flushes do nothing (there is no vector unit
// to wait for). A code with its interrupt bit set is none of them. All but MPG lie below 32,
// which makes the test one shift.
constexpr uint32_t kNoDataCodes =
    code_bit(VifCmd::Nop) | code_bit(VifCmd::Flushe) | code_bit(VifCmd::Flush) |
    code_bit(VifCmd::Flusha) | code_bit(VifCmd::Stcycl) | code_bit(VifCmd::Offset) |
    code_bit(VifCmd::Base) | code_bit(VifCmd::Itop) | code_bit(VifCmd::Stmod) |
    code_bit(VifCmd::Mskpath3) | code_bit(VifCmd::Mark) | code_bit(VifCmd::Mscnt);
static_assert(uint32_t(VifCmd::Mscnt) < 32 && uint32_t(VifCmd::Mpg) >= 32);
bool takes_no_data(VifCode w) {
  const uint32_t cmd = w.cmd();
  return cmd < 32 ? (kNoDataCodes >> cmd) & 1 : cmd == uint32_t(VifCmd::Mpg);
}

// The codes of run_no_data other than the waits and STCYCL: rare in a chain, or calling out
// (the micro program's start, the debug lines).
[[gnu::noinline]] void run_no_data_rest(VifCode w) {
  switch (VifCmd(w.cmd())) {
    case VifCmd::Offset:
      g_vu.offset = uint16_t(w.immediate());
      break;
    case VifCmd::Base:
      g_vu.base = g_vu.tops = uint16_t(w.immediate());
      break;
    case VifCmd::Itop:
      g_vu.itop = uint16_t(w.immediate());
      break;
    case VifCmd::Stmod:
      DbgPrintTagged("VIF", "STMOD = %x\n", w.immediate());
      break;
    case VifCmd::Mskpath3:
      DbgPrintTagged("VIF", "MSKPATH = %x\n", w.immediate());
      break;
    case VifCmd::Mark:
      DbgPrintTagged("VIF", "MARK = %x\n", w.immediate());
      break;
    case VifCmd::Mscnt:
      EmuGsFlushVertices();  // sprites waiting from a DIRECT before draw first
      if (g_render_manager) g_render_manager->RenderRunMicroProgram(g_vu.program);
      EmuVuClearCapture();
      break;
    case VifCmd::Mpg:
      g_vu.program = int(w.immediate());
      EmuVuClearCapture();
      break;
    default:
      break;
  }
}

// Runs a code for which takes_no_data holds.
[[gnu::always_inline]] inline void run_no_data(VifCode w) {
  if (EmuVifQuiet(w))
    EmuVifRunQuiet(g_vu, w);
  else
    run_no_data_rest(w);
}

// An UNPACK of num elements whose data lie at source, avail words of them there, that is not
// a bulk vertex stream: written to VU1 memory (or reported).
void unpack_written(VifCode w, uint64_t num, uint32_t source, uint64_t avail) {
  EmuVifUnpack(uint32_t(num), w.vn(), w.vl(), w.raw, w.flg(), w.usn(), source, w.addr() * 16,
               std::min(unpack_words(num, w.vn(), w.vl()), avail) * 4);
}

// Whether the UNPACK is a bulk vertex stream, its source now in the capture.
[[gnu::always_inline]] inline bool stream_of(VifCode w, uint32_t source) {
  const uint32_t a0 = w.addr();
  return EmuVifStreamCaptured(g_vu, a0, a0 + (w.flg() ? g_vu.tops : 0), w.format(), source);
}

// An UNPACK of num elements whose data lie at source, avail words of them there.
[[gnu::always_inline]] inline void unpack(VifCode w, uint64_t num, uint32_t source,
                                          uint64_t avail) {
  if (!stream_of(w, source)) unpack_written(w, num, source, avail);
}

// A DIRECT of q quadwords that ends a list: its data are the ref tag's block, which past them
// goes on with VIF codes.
void direct_block(uint64_t q, uint32_t ext, uint32_t extcount) {
  EmuGifProcess(ext, uint32_t(std::min<uint64_t>(q, extcount / 4)));
  if (extcount > 4 * q) interpret(ext + 16 * uint32_t(q), extcount - 4 * uint32_t(q), 0, 0);
}

// The pairs of run_pair that call out, each taken as its last step so that the common pairs
// need no frame of their own.
[[gnu::noinline]] bool run_two(VifCode first, VifCode second) {
  run_no_data(first);
  run_no_data(second);
  return true;
}
[[gnu::noinline]] bool run_direct_pair(VifCode first, VifCode second, uint32_t ext,
                                       uint32_t extcount) {
  run_no_data(first);
  direct_block(second.immediate(), ext, extcount);
  return true;
}
[[gnu::noinline]] bool run_unpack_written(VifCode w, uint64_t num, uint32_t ext,
                                          uint32_t extcount) {
  unpack_written(w, num, ext, extcount);
  return true;
}

// A list of two words, as a tag carries with TTE, run as interpret runs it; false, having done
// nothing, unless it is one of the pairs most tags of a frame's chain carry: two codes that take
// no data (a flush, a cycle setting, the micro program's start), or, for a ref tag, an UNPACK
// whose count is the second word and whose data are the tag's block, or a code that takes no
// data and a DIRECT of that block. The interpreter's loop is a long way round for these; the
// chain walk takes this way, and EmuVif1Process stays the plain one it is held to.
[[gnu::always_inline]] inline bool run_pair(uint64_t pair, uint32_t ext, uint32_t extcount) {
  if (EmuVif1QuietPair(g_vu, pair, ext)) return true;
  const VifCode first{uint32_t(pair)}, second{uint32_t(pair >> 32)};
  if (takes_no_data(first)) {
    if (takes_no_data(second)) return run_two(first, second);
    const VifCmd cmd = VifCmd(second.cmd());
    if (ext == 0 || (cmd != VifCmd::Direct && cmd != VifCmd::Directhl)) return false;
    return run_direct_pair(first, second, ext, extcount);
  }
  if (ext == 0 || !first.is_unpack() || first.unpack_num() != 0) return false;
  // Not a stream, or EmuVif1QuietPair would have taken it.
  return run_unpack_written(first, second.raw, ext, extcount);
}

// The interpreter proper, over codes and data its callers have found to lie in memory.
void interpret(uint32_t codes, uint32_t count, uint32_t ext, uint32_t extcount) {
  if (!ext && direct_only(codes, count)) return;
  uint64_t pos = 0;  // the next word to read
  bool dumped = false;
  while (pos < count) {
    const uint64_t c = pos;
    const VifCode w{EmuLoad32(codes + 4 * uint32_t(c))};
    const bool last = c == uint64_t(count) - 1;
    ++pos;
    if (w.is_unpack()) {
      uint64_t num = w.unpack_num();
      bool num_from_next = false;
      if (num == 0) {
        if (pos >= count) {
          pos = uint64_t(count) + 1;  // the count word is missing: the list overruns
          break;
        }
        num = EmuLoad32(codes + 4 * uint32_t(pos));
        ++pos;
        num_from_next = true;
      }
      const uint64_t words = unpack_words(num, w.vn(), w.vl());
      // A ref tag's data block belongs to the code that ends the list, and an extended UNPACK
      // ends it with its count word.
      const bool from_ext = ext != 0 && pos == count;
      unpack(w, num, from_ext ? ext : codes + 4 * uint32_t(pos), from_ext ? extcount : count - pos);
      if (!from_ext) {
        pos += words;
      } else if (extcount > words && !num_from_next) {
        // A ref tag's data block longer than the UNPACK's data goes on with VIF codes.
        interpret(ext + 4 * uint32_t(words), extcount - uint32_t(words), 0, 0);
      }
      continue;
    }
    if (takes_no_data(w)) {
      run_no_data(w);
      continue;
    }
    switch (VifCmd(w.cmd())) {
      case VifCmd::Stmask:
        if (pos < count) g_vu.mask = EmuLoad32(codes + 4 * uint32_t(pos));
        pos += 1;
        break;
      case VifCmd::Strow: {
        uint32_t r[4] = {};
        for (uint32_t k = 0; k < 4 && pos + k < count; ++k)
          r[k] = EmuLoad32(codes + 4 * uint32_t(pos + k));
        DbgPrintTagged("VIF", "STROW R0:%x R1:%x R2:%x R3:%x\n", r[0], r[1], r[2], r[3]);
        pos += 4;
        break;
      }
      case VifCmd::Direct:
      case VifCmd::Directhl: {
        const uint64_t q = w.immediate();
        if (!ext) {
          const uint64_t inline_q = std::min<uint64_t>(q, (count - pos) / 4);
          EmuGifProcess(codes + 4 * uint32_t(pos), uint32_t(inline_q));
          pos += 4 * q;
        } else if (last) {
          direct_block(q, ext, extcount);
        } else {
          DbgReportOnce(kModule, 2182);
        }
        break;
      }
      default:
        // One dump of the list, however many of its codes are unknown.
        if (!dumped) EmuVifDump(codes, count);
        dumped = true;
        DbgReportOnce(kModule, 2262);
        break;
    }
  }
  if (pos != count) {
    if (!dumped) EmuVifDump(codes, count);
    DbgReportOnce(kModule, 2270);
  }
}

}  // namespace

EmuVu1Memory& EmuVu1() { return g_vu; }

EmuVu1Data::Quadword& EmuVu1Data::operator[](uint32_t qw) const {
  return *emu::to_ptr<Quadword>(EmuVu1Address(qw));
}

void EmuVu1Reset() {
  g_vu = EmuVu1Memory{};
  std::memset(vu_bytes(), 0, kVu1Bytes);
}

uint64_t EmuVuAddress(uint32_t i, uint32_t address, bool flg) {
  const uint64_t cl = g_vu.cl, wl = g_vu.wl;
  // A write length of 0 writes nothing on the console; here it writes consecutive quadwords
  // rather than divide by zero.
  const uint64_t step = (cl >= wl && wl != 0) ? 16 * (i % wl + cl * (i / wl)) : 16 * uint64_t(i);
  return address + step + (flg ? 16 * uint64_t(g_vu.tops) : 0);
}

bool EmuVuCompare(uint32_t source, uint32_t n, uint32_t address, bool flg, uint64_t source_bytes) {
  const uint64_t at = address + (flg ? 16 * uint64_t(g_vu.tops) : 0);
  const uint64_t bytes = vu_clip(at, std::min<uint64_t>(uint64_t(n) * 16, source_bytes));
  return bytes == 0 || std::memcmp(vu_bytes() + at, EmuBytes(source), bytes) == 0;
}

void EmuVuCopy(uint32_t source, uint32_t n, uint32_t address, bool flg, uint64_t source_bytes) {
  const uint64_t at = address + (flg ? 16 * uint64_t(g_vu.tops) : 0);
  const uint64_t bytes = vu_clip(at, std::min<uint64_t>(uint64_t(n) * 16, source_bytes));
  if (bytes) std::memcpy(vu_bytes() + at, EmuBytes(source), bytes);
}

void EmuVuClearCapture() {
  VuCapture& c = g_vu.capture;
  c.at1_v3 = c.at2_v3 = c.at3_v2 = c.at4_v4b = c.at4_v4p = c.at649_s8 = 0;
  c.list_count = 0;
}

void EmuVifUnpack(uint32_t num, uint32_t vn, uint32_t vl, uint32_t code, bool flg, bool usn,
                  uint32_t source, uint32_t address, uint64_t source_bytes) {
  (void)usn;  // V4-8 is read unsigned whatever USN says; the other formats are not converted
  VuCapture& cap = g_vu.capture;
  const uint32_t a0 = address / 16;
  const uint32_t a = a0 + (flg ? g_vu.tops : 0);
  const VifFormat format = VifFormat(vn * 4 + vl);
  const bool m = VifCode{code}.m();
  const uint32_t cl = g_vu.cl, wl = g_vu.wl;

  if (EmuVifStreamCaptured(g_vu, a0, a, format, source)) return;
  if (cl == 4 && wl == 1) {
    generic_copy(num, format, m, source, address, flg, source_bytes, false);
    return;
  }
  if (cl == 4 && wl == 4) {
    const bool v4_32 = format == VifFormat::V4_32;
    if (v4_32 && std::find(std::begin(kQwConstantBlocks), std::end(kQwConstantBlocks), a) !=
                     std::end(kQwConstantBlocks)) {
      // Constant blocks are compared first so that the draw can tell whether its shader
      // constants need setting again.
      if (!EmuVuCompare(source, num, address, flg, source_bytes)) {
        EmuVuCopy(source, num, address, flg, source_bytes);
        cap.changed = true;
      }
    } else if (v4_32 && (a == kQwMaterial || a == kQwAlwaysCopied)) {
      EmuVuCopy(source, num, address, flg, source_bytes);
    } else if (v4_32 && a == 0) {
      if (g_vu.base == 0) {
        generic_copy(num, format, m, source, address, flg, source_bytes, false);
      } else {
        cap.matrices = source;
        const uint64_t bytes = vu_clip(0, std::min<uint64_t>(uint64_t(num) * 16, source_bytes));
        // A block with no bytes left in its region may name a source past the region's end:
        // there is nothing to compare and nothing to read there.
        if (bytes != 0 && std::memcmp(vu_bytes(), EmuBytes(source), bytes) != 0) {
          cap.changed = true;
          cap.matrix_count = num / 4;
          if (cap.matrix_count >= kMatrixLimit) DbgReportOnce(kModule, 204);
        }
      }
    } else if (v4_32 && a == kQwChangedCopy) {
      cap.changed = true;
      generic_copy(num, format, m, source, address, flg, source_bytes, false);
    } else if (format == VifFormat::S32 && a == kQwMaterial) {
      // The stream holds num words, not num quadwords: only what it holds is copied.
      EmuVuCopy(source, num, address, flg, source_bytes);
    } else if (format == VifFormat::V4_8 && a == 1007) {
      generic_copy(num, format, m, source, address, flg, source_bytes, false);
    } else {
      print_program_line(flg, a, uint32_t(format), num);
      DbgReportOnce(kModule, 213);
      verbose_copy(num, format, m, source, address, flg, source_bytes);
    }
    return;
  }
  if (cl == 6 && wl == 1) {
    uint32_t& k = cap.list_count;
    if (format == VifFormat::V4_8 && (a == 2 || a == 5)) {
      list_put(cap.list_v4b, a == 2 ? k : k + 1, source);
    } else if (format == VifFormat::V4_16 && (a == 1 || a == 4)) {
      list_put(cap.list_v4h, a == 1 ? k : k + 1, source);
    } else if (format == VifFormat::S32 && (a == 1 || a == 4)) {
      list_put(cap.list_s32, a == 1 ? k : k + 1, source);
    } else if (format == VifFormat::S32 && a == 3) {
      if (!m) {
        DbgReportOnce(kModule, 245);
        return;
      }
      if (g_vu.mask == kMaskX) {
        list_put(cap.list_x, k, source);
        if (k < kVuCaptureListSize) ++k;
      } else if (g_vu.mask == kMaskY) {
        list_put(cap.list_y, k, source);
      } else {
        DbgReportOnce(kModule, 242);
      }
    } else if (format == VifFormat::S32 && a == 6) {
      if (!m) {
        DbgReportOnce(kModule, 261);
        return;
      }
      if (g_vu.mask == kMaskX) {
        list_put(cap.list_x, k + 1, source);
      } else if (g_vu.mask == kMaskY) {
        list_put(cap.list_y, k + 1, source);
      } else {
        DbgReportOnce(kModule, 258);
      }
    } else {
      generic_copy(num, format, m, source, address, flg, source_bytes, false);
    }
    return;
  }
  print_program_line(flg, a, uint32_t(format), num);
  DbgReportOnce(kModule, 268);
  verbose_copy(num, format, m, source, address, flg, source_bytes);
}

void EmuVif1Process(uint32_t codes, uint32_t count, uint32_t ext, uint32_t extcount) {
  count = readable_words(codes, count);
  if (ext) extcount = readable_words(ext, extcount);
  interpret(codes, count, ext, extcount);
}

void EmuVif1ProcessReadable(uint32_t codes, uint32_t count, uint32_t ext, uint32_t extcount) {
  interpret(codes, count, ext, extcount);
}

bool EmuVif1ProcessPair(uint64_t pair, uint32_t ext, uint32_t extcount) {
  return run_pair(pair, ext, extcount);
}

uint32_t EmuVifPacketWords(uint32_t code, uint32_t next_word) {
  const VifCode w{code};
  if (w.is_unpack()) {
    uint64_t num = w.unpack_num();
    uint64_t extra = 0;
    if (num == 0) {
      num = next_word;
      extra = 1;
    }
    return uint32_t(std::min<uint64_t>(extra + unpack_words(num, w.vn(), w.vl()), 0xffffffffu));
  }
  switch (VifCmd(w.cmd())) {
    case VifCmd::Stmask:
      return 1;
    case VifCmd::Strow:
    case VifCmd::Stcol:
      return 4;
    case VifCmd::Direct:
    case VifCmd::Directhl:
      return 4 * w.immediate();
    default:
      return 0;
  }
}

void EmuVifDump(uint32_t codes, uint32_t count) {
  count = uint32_t(EmuReadableBytes(codes, uint64_t(count) * 4) / 4);
  uint64_t pos = 0;
  uint32_t printed = 0;
  while (pos < count) {
    // A list of a megabyte would print a quarter of a million lines: the codes around the
    // start tell as much.
    if (printed++ == kDumpMaxCodes) {
      DbgPrintTagged("VIF", "(and %u more words)\n", unsigned(count - pos));
      return;
    }
    const uint32_t at = codes + 4 * uint32_t(pos);
    const VifCode w{EmuLoad32(at)};
    const uint32_t next = pos + 1 < count ? EmuLoad32(at + 4) : 0;
    DbgPrintTagged("VIF", "%p qwc = %d/%d CMD = %x IMM = %d\n",
                   static_cast<const void*>(EmuBytes(at)), int(pos / 4), int(count / 4), w.cmd(),
                   w.immediate());
    if (w.is_unpack()) {
      DbgPrintTagged("VIF", "UNPACK %x\n", w.cmd());
      DbgPrintTagged("VIF", "UNPACK = num:%d vn:%x vl:%x ADDR:%x\n", w.unpack_num(), w.vn(), w.vl(),
                     w.addr());
    } else {
      switch (VifCmd(w.cmd())) {
        case VifCmd::Nop:
        case VifCmd::Flushe:
        case VifCmd::Flush:
        case VifCmd::Flusha:
        case VifCmd::Stmask:
          break;
        case VifCmd::Stcycl:
          DbgPrintTagged("VIF", "STCYCLE %x\n", w.immediate());
          break;
        case VifCmd::Offset:
          DbgPrintTagged("VIF", "OFFSET = %x\n", w.immediate());
          break;
        case VifCmd::Base:
          DbgPrintTagged("VIF", "BASE = %x\n", w.immediate());
          break;
        case VifCmd::Itop:
          DbgPrintTagged("VIF", "ITOP = %x\n", w.immediate());
          break;
        case VifCmd::Stmod:
          DbgPrintTagged("VIF", "STMOD = %x\n", w.immediate());
          break;
        case VifCmd::Mskpath3:
          DbgPrintTagged("VIF", "MSKPATH = %x\n", w.immediate());
          break;
        case VifCmd::Mark:
          DbgPrintTagged("VIF", "MARK = %x\n", w.immediate());
          break;
        case VifCmd::Mscnt:
          DbgPrintTagged("VIF", "Micro Program\n");
          break;
        case VifCmd::Strow: {
          uint32_t r[4] = {};
          for (uint32_t k = 0; k < 4 && pos + 1 + k < count; ++k) r[k] = EmuLoad32(at + 4 + 4 * k);
          DbgPrintTagged("VIF", "STROW R0:%x R1:%x R2:%x R3:%x\n", r[0], r[1], r[2], r[3]);
          break;
        }
        case VifCmd::Mpg:
          DbgPrintTagged("VIF", "Micro Program Transfer\n");
          break;
        case VifCmd::Direct:
        case VifCmd::Directhl:
          DbgPrintTagged("VIF", "CVIF transfer qwc:%d\n", w.immediate());
          break;
        default:
          DbgPrintTagged("VIF", "ERROR1\n");
          return;
      }
    }
    pos += 1 + uint64_t(EmuVifPacketWords(w.raw, next));
  }
  if (pos != count) DbgPrintTagged("VIF", "ERROR2");
}

void EmuInitMicroProgramTags() {
  // Symbols first, then the ret tags they call; both live in console memory because the call
  // tags hold their addresses in 32-bit fields.
  void* block = emu::console_static_bytes(2 * kMicroProgramCount * 16, 16);
  if (!block) return;
  g_symbols = emu::to_addr(block);
  g_symbols_generation = emu::console_static_generation();
  auto* words = static_cast<uint32_t*>(block);
  for (int i = 0; i < kMicroProgramCount; ++i) {
    uint32_t* sym = words + 4 * i;
    uint32_t* ret = words + 4 * (kMicroProgramCount + i);
    ret[0] = 0x60000000;  // ret, QWC 0
    ret[1] = 0;
    ret[2] = 0;                         // VIF NOP
    ret[3] = 0x4a000000 | uint32_t(i);  // VIF MPG i
    sym[0] = 0x50000000;                // call, QWC 0
    sym[1] = emu::to_addr(ret) & 0x0fffffff;
    sym[2] = 0;
    sym[3] = 0;
  }
}

uint32_t EmuMicroProgramSymbol(int i) {
  // An emptied static region (a fresh start) took the symbols with it.
  if (g_symbols == 0 || g_symbols_generation != emu::console_static_generation()) return 0;
  if (i < 0 || i >= kMicroProgramCount) return 0;
  return g_symbols + 16 * uint32_t(i);
}

std::string VifCode::describe() const {
  char buf[96];
  std::snprintf(buf, sizeof buf, "VIF cmd:%02x num:%u imm:%04x", cmd(), num(), immediate());
  return buf;
}
