#include "emu/gif/gif.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <type_traits>

#if defined(__SSE2__) && !defined(VDR3_NO_SIMD)
#include <emmintrin.h>
#endif

#include "diag/dbg_output.h"
#include "emu/gif/render_command.h"
#include "emu/gs/pixel_format.h"
#include "emu/gs/render_manager.h"
#include "emu/gs/texture_manager.h"
#include "emu/memory/console_loads.h"
#include "emu/memory/memory_map.h"

namespace {

constexpr const char* kModule = "emu";
// Sites of our own: a packet reaching past its memory region, an upload whose pixels would be
// read outside console memory, and a block that writes more vertices than the list holds.
constexpr int kLinePacketOutsideMemory = 1402;
constexpr int kLineImageOutsideMemory = 1280;
constexpr int kLineVertexListFull = 1403;

GsRegisterFile g_regs;
GsVertexList g_list;

// Sprite runs. While a hold is open (a DMA transfer), the sprites a packet ends with wait for
// the next packet instead of going to the renderer at once: a run of one-sprite packets under
// unchanged registers then reaches it as one hand-over. g_held counts the waiting vertices at
// the list's front; any write that would change how they draw hands them over first, so each
// is drawn under the registers it was drawn under before.
bool g_hold_open = false;
uint32_t g_held = 0;
uint32_t g_held_rgba = 0;  // the colour register as their packets left it
// A run stays well inside what one batch holds, and inside the list.
constexpr uint32_t kHeldRunLimit = 512;
// The one-sprite packets the fast path let go on with the run, as they stand (their seven items,
// in place in console memory outside VU1 memory, which nothing writes while the hold is open;
// the transfer's UNPACKs write VU1 memory): they follow the
// list's records in g_held, and their records are written only when anything else reads or
// writes the list, or straight into the batch when the run is handed over.
const uint8_t* g_noted[kHeldRunLimit / 2];
uint32_t g_noted_count = 0;

float as_float(uint32_t w) {
  float f;
  std::memcpy(&f, &w, 4);
  return f;
}

// Registers whose write may change the drawing state: pending vertices go first.
constexpr std::array<bool, 256> make_flush_table() {
  std::array<bool, 256> t{};
  auto range = [&t](int a, int b) {
    for (int i = a; i <= b; ++i) t[size_t(i)] = true;
  };
  range(0, 0);
  range(6, 10);
  range(20, 28);
  range(34, 34);
  range(52, 55);
  range(59, 59);
  range(61, 61);
  range(63, 84);
  range(96, 101);
  return t;
}
constexpr std::array<bool, 256> kFlushBefore = make_flush_table();

// A record starts with Q 1.0 and the current colour; S and T stay as last written, as the GS
// keeps its ST and UV registers.
// One whole value: cleared first and then set field by field, the record was a string store
// and four more.
void start_record(GsVertex& next, const GsVertex& prev) {
  next = GsVertex{0, 0, 0, g_regs.current_rgba, prev.s, prev.t, 1.0f, 0};
}

void start_list() {
  GsVertex prev = g_list.current();
  g_list.count = 0;
  start_record(g_list.v[0], prev);
}

void release_held();

// The noted packets' records, written after the list's own as the general way writes them.
[[gnu::noinline]] void write_noted_records() {
  GsVertex* out = &g_list.v[g_list.count];
  for (uint32_t i = 0; i < g_noted_count; ++i, out += 2) GsWriteSpriteRecords(g_noted[i], out);
  g_list.count += 2 * g_noted_count;
  g_noted_count = 0;
}

// Any reader or writer of the list other than the run's hand-over calls this first.
inline void write_noted() {
  if (g_noted_count != 0) write_noted_records();
}

// The list's records and the noted packets after them as one hand-over; the list is then left
// as a flush after their records leaves it.
void hand_over_noted() {
  const uint32_t n = g_noted_count;
  g_noted_count = 0;
  if (g_render_manager)
    g_render_manager->RenderKickSprites(g_list.v, int(g_list.count), g_noted, int(n), 0);
  GsVertex last[3]{};
  GsWriteSpriteRecords(g_noted[n - 1], last);
  g_list.count = 0;
  start_record(g_list.v[0], last[2]);
}

void append(uint32_t x, uint32_t y, uint32_t z) {
  if (g_list.count == kGsVertexCapacity && g_held != 0) release_held();  // make room first
  GsVertex& c = g_list.current();
  c.x = int32_t(x);
  c.y = int32_t(y);
  c.z = z;
  if (g_list.count == kGsVertexCapacity) {
    // The list never grows past its capacity: vertices beyond it are dropped.
    DbgReportOnce(kModule, kLineVertexListFull);
    return;
  }
  ++g_list.count;
  start_record(g_list.current(), c);
}

// Hands over the waiting vertices of ended packets; the current packet's vertices after them
// move to the list's front.
void release_held() {
  const uint32_t held = g_held;
  if (held == 0) return;
  g_held = 0;
  if (held >= g_list.count) {
    EmuGsFlushVertices();
    return;
  }
  if (g_render_manager) g_render_manager->RenderKickPrimitive(g_list.v, int(held), 0);
  // The rest and the record being written.
  std::memmove(g_list.v, g_list.v + held, (g_list.count - held + 1) * sizeof(GsVertex));
  g_list.count -= held;
}

// The end of a packet's vertices: a list of whole sprites may wait while a hold is open; any
// other list goes to the renderer.
void end_of_packet_vertices() {
  write_noted();
  if (g_hold_open && g_list.count != 0 && g_list.count < kHeldRunLimit &&
      g_list.prim.prim() == GsPrimType::Sprite && g_list.count % 2 == 0) {
    g_held = g_list.count;
    g_held_rgba = g_regs.current_rgba;
    return;
  }
  EmuGsFlushVertices();
}

// A colour write that would recolour waiting flat sprites hands them over first.
void before_rgba_write(uint32_t rgba) {
  if (g_held != 0 && rgba != g_held_rgba) release_held();
}

// The record being written and the list's count, held in locals through a packet's vertex
// registers: the list's count in memory is brought up to date (store) before anything else reads
// the list, and taken again (load) after anything else may have changed it.
class VertexCursor {
 public:
  VertexCursor() { load(); }
  void load() {
    count_ = g_list.count;
    cur_ = &g_list.v[count_];
    rgba_ = g_regs.current_rgba;
  }
  void store() const { g_list.count = count_; }
  GsVertex& current() { return *cur_; }
  void rgba(uint32_t v) {
    if (g_held != 0 && v != g_held_rgba) {
      store();
      release_held();
      load();
    }
    cur_->rgba = v;
    rgba_ = v;
    g_regs.current_rgba = v;
  }
  // As append: the position completes the record, and the next one starts from it.
  void kick(uint32_t x, uint32_t y, uint32_t z) {
    GsVertex& c = *cur_;
    c.x = int32_t(x);
    c.y = int32_t(y);
    c.z = z;
    if (count_ == kGsVertexCapacity && g_held != 0) {
      // The waiting sprites make room: they would have been handed over already.
      store();
      release_held();
      load();
      kick(x, y, z);
      return;
    }
    if (count_ == kGsVertexCapacity) {
      DbgReportOnce(kModule, kLineVertexListFull);
      return;
    }
    GsVertex& next = cur_[1];
    next.x = 0;
    next.y = 0;
    next.z = 0;
    next.rgba = rgba_;
    next.s = c.s;
    next.t = c.t;
    next.q = 1.0f;
    next.extra = 0;
    ++count_;
    ++cur_;
  }

 private:
  GsVertex* cur_;
  uint32_t count_;
  uint32_t rgba_;
};

void write_rgbaq(uint32_t rgba, uint32_t q) {
  before_rgba_write(rgba);
  g_list.current().rgba = rgba;
  g_regs.current_rgba = rgba;
  g_list.current().q = as_float(q);
}

void write_uv(uint32_t low) {
  g_list.current().s = low & 0x3fff;
  g_list.current().t = (low >> 16) & 0x3fff;
}

uint32_t min_width(uint32_t psm) {
  switch (psm) {
    case 0:  // PSMCT32
      return 8;
    case 19:  // PSMT8
      return 16;
    case 20:  // PSMT4
      return 32;
    default:
      return 0;
  }
}

// Stores data in the context (reg - first) of a per-context register.
template <typename T>
void store_context(GsPair<T>& pair, uint8_t reg, uint8_t first, uint64_t data) {
  if constexpr (std::is_same_v<T, uint64_t>) {
    pair[reg - first] = data;
  } else {
    pair[reg - first].raw = data;
  }
}

// PRIM, the vertex registers and the port's vertex extras; true when reg is one of them.
bool write_vertex_register(uint8_t reg, uint64_t data) {
  const uint32_t low = uint32_t(data), high = uint32_t(data >> 32);
  switch (reg) {
    case gsreg::kPrim:
      EmuGsWritePrim(low, high);
      return true;
    case gsreg::kRgbaq:
      write_rgbaq(low, high);
      return true;
    case gsreg::kSt:
      g_list.current().s = low;
      g_list.current().t = high;
      return true;
    case gsreg::kUv:
      write_uv(low);
      return true;
    case gsreg::kXyzf2:
      EmuGsVertexKickZ24(data);
      return true;
    case gsreg::kXyz2:
    case gsreg::kXyz3:
      EmuGsVertexKick(data);
      return true;
    case gsreg::kVertexExtras:
      g_list.current().q = float(low & 0xffff);
      g_list.current().extra = float((low >> 16) & 0xffff);
      return true;
    default:
      return false;
  }
}

// The registers the drawing state is built from, kept in the register file (per context where
// the GS has two); true when reg is one of them.
bool store_register(uint8_t reg, uint64_t data) {
  switch (reg) {
    case gsreg::kTex0_1:
    case gsreg::kTex0_2:
      store_context(g_regs.tex0, reg, gsreg::kTex0_1, data);
      return true;
    case gsreg::kClamp_1:
    case gsreg::kClamp_2:
      store_context(g_regs.clamp, reg, gsreg::kClamp_1, data);
      return true;
    case gsreg::kTex1_1:
    case gsreg::kTex1_2:
      store_context(g_regs.tex1, reg, gsreg::kTex1_1, data);
      return true;
    case gsreg::kTex2_1:
    case gsreg::kTex2_2:
      DbgReportOnce(kModule, 886);
      store_context(g_regs.tex2, reg, gsreg::kTex2_1, data);
      return true;
    case gsreg::kXyoffset_1:
    case gsreg::kXyoffset_2:
      store_context(g_regs.xyoffset, reg, gsreg::kXyoffset_1, data);
      return true;
    case gsreg::kScissor_1:
    case gsreg::kScissor_2:
      store_context(g_regs.scissor, reg, gsreg::kScissor_1, data);
      return true;
    case gsreg::kAlpha_1:
    case gsreg::kAlpha_2:
      store_context(g_regs.alpha, reg, gsreg::kAlpha_1, data);
      return true;
    case gsreg::kTest_1:
    case gsreg::kTest_2:
      store_context(g_regs.test, reg, gsreg::kTest_1, data);
      return true;
    case gsreg::kFba_1:
    case gsreg::kFba_2:
      store_context(g_regs.fba, reg, gsreg::kFba_1, data);
      return true;
    case gsreg::kFrame_1:
    case gsreg::kFrame_2:
      store_context(g_regs.frame, reg, gsreg::kFrame_1, data);
      return true;
    case gsreg::kZbuf_1:
    case gsreg::kZbuf_2:
      store_context(g_regs.zbuf, reg, gsreg::kZbuf_1, data);
      return true;
    case gsreg::kTexa:
      g_regs.texa.raw = data;
      return true;
    case gsreg::kFogcol:
      g_regs.fogcol = data;
      return true;
    default:
      return false;
  }
}

// The transfer registers (a TRXDIR write starts the transfer) and TEXFLUSH; true when reg is
// one of them.
bool write_transfer_register(uint8_t reg, uint64_t data) {
  switch (reg) {
    case gsreg::kBitbltbuf:
      g_regs.bitbltbuf.raw = data;
      return true;
    case gsreg::kTrxpos:
      g_regs.trxpos.raw = data;
      return true;
    case gsreg::kTrxreg:
      g_regs.trxreg.raw = data;
      return true;
    case gsreg::kTrxdir:
      EmuGsStartTransfer(data);
      return true;
    case gsreg::kTexflush:
      if (g_render_manager) g_render_manager->RenderTextureFlush();
      return true;
    default:
      return false;
  }
}

// The port's pseudo-registers but the vertex extras; true when reg is one of them. item is
// the console address of the A+D item.
bool write_port_register(uint8_t reg, uint64_t data, uint32_t item) {
  const uint32_t low = uint32_t(data), high = uint32_t(data >> 32);
  switch (reg) {
    case gsreg::kTextureKey:
      g_regs.texture_key[0] = low;
      g_regs.texture_key[1] = high;
      return true;
    case gsreg::kRenderCommand:
      RenderCommand(GsRenderCommand{data}.command(), item);
      return true;
    case gsreg::kArgumentCarrier:
      return true;  // read by the render command before it
    case gsreg::kDrawingMode:
      g_regs.drawing_mode = data;
      return true;
    case gsreg::kImageHandOver:
      EmuGsHandOverImage(low, high);
      return true;
    case gsreg::kNormalMap_1:
    case gsreg::kNormalMap_2:
      store_context(g_regs.normal_map, reg, gsreg::kNormalMap_1, data);
      return true;
    default:
      return false;
  }
}

// The GS registers the port has no use for: ignored, or named in the debug output where the
// game is not expected to write them; true when reg is one of them.
bool skip_unused_register(uint8_t reg, uint64_t data) {
  switch (reg) {
    case gsreg::kFog:
    case gsreg::kPrmode:
    case gsreg::kScanmsk:
    case gsreg::kMiptbp1_1:
    case gsreg::kMiptbp1_2:
    case gsreg::kDimx:
    case gsreg::kDthe:
    case gsreg::kColclamp:
    case gsreg::kPabe:
      return true;
    case gsreg::kPrmodecont:
      if (!(data & 1)) DbgReportOnce(kModule, 1024);
      return true;
    case gsreg::kXyzf3:
      DbgPrintTagged("REG", "SCE_GS_XYZF3 bug\n");
      DbgReportOnce(kModule, 1509);
      return true;
    case gsreg::kTexclut:
      DbgPrintTagged("REG", "SCE_GS_TEXCLUT bug\n");
      return true;
    case gsreg::kMiptbp2_1:
      DbgPrintTagged("REG", "SCE_GS_MIPTBP2_1 bug\n");
      return true;
    case gsreg::kMiptbp2_2:
      DbgPrintTagged("REG", "SCE_GS_MIPTBP2_2 bug\n");
      return true;
    case gsreg::kHwreg:
      DbgPrintTagged("REG", "SCE_GS_HWREG bug\n");
      return true;
    case gsreg::kSignal:
      DbgPrintTagged("REG", "SCE_GS_SIGNAL bug\n");
      return true;
    case gsreg::kFinish:
      DbgPrintTagged("REG", "SCE_GS_FINISH bug\n");
      return true;
    case gsreg::kLabel:
      DbgPrintTagged("REG", "SCE_GS_LABEL bug\n");
      return true;
    default:
      return false;
  }
}

void write_ad(uint8_t reg, uint64_t data, uint32_t item) {
  // A flush hands noted packets over as they stand.
  if (kFlushBefore[reg]) EmuGsFlushVertices();
  write_noted();
  if (write_vertex_register(reg, data) || store_register(reg, data) ||
      write_transfer_register(reg, data) || write_port_register(reg, data, item) ||
      skip_unused_register(reg, data))
    return;
  DbgPrintTagged("REG", "Error %x\n", reg);
  DbgReportOnce(kModule, 1672);
}

// Items of size item_bytes from first that lie wholly before limit, at most want.
uint64_t items_before(uint64_t first, uint64_t limit, uint64_t want, uint64_t item_bytes) {
  if (first >= limit) return 0;
  return std::min(want, (limit - first) / item_bytes);
}

// One PACKED item under the general rule. Inlined with the register known at compile time, the
// fixed list below becomes a straight-line copy of the same rule.
[[gnu::always_inline]] inline void packed_item(VertexCursor& v, uint8_t reg, const uint8_t* item) {
  uint32_t w[4];
  std::memcpy(w, item, 16);
  const uint32_t w0 = w[0], w1 = w[1], w2 = w[2], w3 = w[3];
  switch (reg) {
    case gsreg::kRgbaq:
      v.rgba((w0 & 0xff) | (w1 & 0xff) << 8 | (w2 & 0xff) << 16 | (w3 & 0xff) << 24);
      break;
    case gsreg::kSt:
      v.current().s = w0;
      v.current().t = w1;
      v.current().q = as_float(w2);
      break;
    case gsreg::kUv:
      v.current().s = w0;
      v.current().t = w1;
      break;
    case gsreg::kXyzf2:
    case gsreg::kXyz2:
      v.kick(w0, w1, w2);
      break;
    case gsreg::kTex0_1:
    case gsreg::kTex0_2:
    case gsreg::kClamp_1:
    case gsreg::kClamp_2:
    case gsreg::kXyzf3:
    case gsreg::kXyz3:
      DbgReportOnce(kModule, 1329);
      break;
    case gsreg::kFog:
      DbgReportOnce(kModule, 1335);
      break;
    default:
      DbgReportOnce(kModule, 1341);
      break;
  }
}

// The strips' RGBAQ, XYZ2 pairs when no sprites wait and the list has room for them all: no
// kick can then hand anything over or find the list full, so the general rule only writes each
// record and starts the next, which this does straight. False, with nothing written, otherwise.
bool strip_pairs(const uint8_t* item, uint64_t pairs) {
  const uint32_t count = g_list.count;
  if (g_held != 0 || pairs == 0 || count + pairs >= uint64_t(kGsVertexCapacity)) return false;
  g_regs.current_rgba = GsWritePairRecords(item, pairs, &g_list.v[count]);
  g_list.count = count + uint32_t(pairs);
  return true;
}

// A strip packet on an empty list with no sprites waiting, that the packet's end would hand over
// at once: the render manager reads its pairs as they stand, and the list is left as that
// hand-over leaves it, empty, its record started from the last colour and the S and T kept.
// False, with nothing done, otherwise.
bool hand_over_pairs(const uint8_t* item, uint64_t pairs) {
  if (!g_render_manager || g_held != 0 || g_list.count != 0 || pairs == 0 ||
      pairs >= uint64_t(kGsVertexCapacity))
    return false;
  // Sprites may wait for the next packet instead.
  if (g_hold_open && g_list.prim.prim() == GsPrimType::Sprite) return false;
  const uint32_t rgba = GsPackedRgba(item + (pairs - 1) * 32);
  g_regs.current_rgba = rgba;
  GsVertex& record = g_list.v[0];
  g_render_manager->RenderKickPairs(item, int(pairs), record, 0);
  record = GsVertex{0, 0, 0, rgba, record.s, record.t, 1.0f, 0};
  return true;
}

[[gnu::noinline]] void packed_items(const GifTag& tag, uint32_t p, uint32_t limit) {
  write_noted();
  const uint32_t nloop = tag.nloop(), nreg = tag.nreg();
  if (nloop != 0) {
    if (tag.pre()) EmuGsWritePrim(tag.prim(), 0);
    if (nreg == 16) DbgReportOnce(kModule, 1297);
    uint64_t n = items_before(uint64_t(p) + 16, limit, uint64_t(nloop) * nreg, 16);
    // limit ends the packet's span in its one memory region, so the items are read in place.
    const uint8_t* item = n ? EmuBytes(p + 16) : nullptr;
    uint64_t i = 0;
    const bool strip = nreg == 2 && tag.reg(0) == gsreg::kRgbaq && tag.reg(1) == gsreg::kXyz2;
    if (strip && n % 2 == 0 && hand_over_pairs(item, n / 2)) return;
    if (strip && strip_pairs(item, n / 2)) {
      i = n / 2 * 2;
      item += i * 16;
    }
    VertexCursor v;
    if (strip) {
      // The strips' list, loop by loop without a dispatch per item.
      for (; i + 2 <= n; i += 2, item += 32) {
        packed_item(v, gsreg::kRgbaq, item);
        packed_item(v, gsreg::kXyz2, item + 16);
      }
    }
    if (i < n) {
      uint8_t regs[16];
      for (uint32_t r = 0; r < nreg && r < 16; ++r) regs[r] = tag.reg(r);
      // The register index runs beside the item count: no division per item.
      for (uint64_t r = 0; i < n; ++i, item += 16, r = r + 1 == nreg ? 0 : r + 1)
        packed_item(v, regs[r], item);
    }
    v.store();
  }
  end_of_packet_vertices();
}

[[gnu::noinline]] void port_block(const GifTag& tag, uint32_t p, uint32_t limit) {
  write_noted();
  constexpr uint32_t kEntryBytes = 144;  // PRIM, TEX0, four GsVertex records
  uint64_t n = items_before(uint64_t(p) + 16, limit, tag.nloop(), kEntryBytes);
  uint32_t entry = p + 16;
  for (uint64_t i = 0; i < n; ++i, entry += kEntryBytes) {
    uint64_t prim = EmuLoad64(entry);
    EmuGsWritePrim(uint32_t(prim), uint32_t(prim >> 32));
    uint8_t second = tag.reg(1);
    if (second == gsreg::kTex0_1 || second == gsreg::kTex0_2) {
      g_regs.tex0[0].raw = EmuLoad64(entry + 8);
    } else {
      DbgReportErrorAndBreak(kModule, 1371);
    }
    std::memcpy(g_list.v, EmuBytes(entry + 16), 4 * sizeof(GsVertex));
    g_list.count = 4;
    start_record(g_list.current(), g_list.v[3]);
  }
  EmuGsFlushVertices();
}

}  // namespace

GsRegisterFile& EmuGsRegisters() { return g_regs; }

bool EmuGsHoldSprites(bool open) {
  const bool was = g_hold_open;
  if (!open) release_held();
  g_hold_open = open;
  return was;
}
GsVertexList& EmuGsVertices() {
  write_noted();
  return g_list;
}

void EmuGsReset() {
  g_regs = GsRegisterFile{};
  g_held = 0;
  g_noted_count = 0;
  g_list.prim = GsPrim{};
  g_list.per_prim = 3;
  g_list.image_pending = 0;
  g_list.count = 0;
  g_list.v[0] = GsVertex{};
  start_list();
}

void EmuGsWritePrim(uint32_t low, uint32_t high) {
  GsPrim prim{uint64_t(high) << 32 | low};
  write_noted();
  if (g_held != 0) {
    // Sprites left by the packets before under this same PRIM: the run goes on.
    if (g_held == g_list.count && prim.raw == g_list.prim.raw) {
      g_regs.prim = prim;
      return;
    }
    release_held();
  }
  g_regs.prim = prim;
  g_list.prim = prim;
  switch (prim.prim()) {
    case GsPrimType::Point:
      DbgReportOnce(kModule, 1214);
      g_list.per_prim = 1;
      break;
    case GsPrimType::Line:
    case GsPrimType::LineStrip:
    case GsPrimType::Sprite:
      g_list.per_prim = 2;
      break;
    case GsPrimType::Triangle:
    case GsPrimType::TriangleStrip:
    case GsPrimType::TriangleFan:
      g_list.per_prim = 3;
      break;
    case GsPrimType::Reserved:
      DbgReportOnce(kModule, 1241);
      break;
  }
  start_list();
}

void EmuGsVertexKick(uint64_t data) {
  GsXyz xyz{data};
  write_noted();
  append(xyz.x(), xyz.y(), xyz.z());
}

void EmuGsVertexKickZ24(uint64_t data) {
  GsXyz xyz{data};
  write_noted();
  append(xyz.x(), xyz.y(), xyz.z24());
}

void EmuGsFlushVertices() {
  g_held = 0;
  if (g_noted_count != 0) {
    hand_over_noted();
    return;
  }
  if (g_list.count == 0) return;
  if (g_render_manager) g_render_manager->RenderKickPrimitive(g_list.v, int(g_list.count), 0);
  start_list();
}

void EmuGsImageUpload(uint32_t data, uint32_t copy_from) {
  release_held();  // the upload may end the renderer's batch
  if (g_regs.trxdir.xdir() != 0) DbgReportOnce(kModule, 589);
  const GsTrxpos& pos = g_regs.trxpos;
  if (pos.ssax() || pos.ssay() || pos.dsax() || pos.dsay()) DbgReportOnce(kModule, 595);
  const GsBitbltbuf& bb = g_regs.bitbltbuf;
  const uint32_t rrw = g_regs.trxreg.rrw(), rrh = g_regs.trxreg.rrh();
  const uint64_t bpp = MiscBitsPerPixel(bb.dpsm());
  const uint64_t buffer_bytes = bpp * std::max(bb.dbw() * 64, min_width(bb.dpsm())) * rrh / 8;
  const uint64_t image_bytes = bpp * rrw * rrh / 8;
  // The texture cache reads the pixels (and the hand-over block) in place: they must lie in
  // console memory, whatever the packet claimed.
  const uint64_t reach = std::max(buffer_bytes, image_bytes);
  if (EmuReadableBytes(data, reach) < reach ||
      (copy_from != 0 && EmuReadableBytes(copy_from, reach) < reach)) {
    DbgReportOnce(kModule, kLineImageOutsideMemory);
    return;
  }
  if (g_texture_manager) {
    g_texture_manager->TexCacheAdd(bb, rrw, rrh, data, uint32_t(buffer_bytes),
                                   uint32_t(image_bytes), g_regs.texture_key[0],
                                   g_regs.texture_key[1], copy_from);
  }
}

void EmuGsStartTransfer(uint64_t trxdir) {
  g_regs.trxdir.raw = trxdir;
  switch (g_regs.trxdir.xdir()) {
    case uint32_t(GsTransfer::Upload):
      break;  // IMAGE data follow
    case uint32_t(GsTransfer::LocalCopy):
      if (g_texture_manager) g_texture_manager->TexVramCopy();
      break;
    case uint32_t(GsTransfer::FrameCopy):
      if (g_texture_manager) g_texture_manager->TexCopyFrame();
      break;
    case uint32_t(GsTransfer::Scroll):
      if (g_texture_manager) g_texture_manager->TexVramScroll();
      break;
    default:
      DbgReportOnce(kModule, 1097);
      break;
  }
}

void EmuGsHandOverImage(uint32_t data, uint32_t block) {
  EmuGsImageUpload(data, block);
  g_list.image_pending = 0;
}

void EmuGifPackedAd(uint32_t tag_addr, uint32_t nloop, uint32_t nreg, uint32_t limit) {
  GifTag tag{EmuLoad64(tag_addr), EmuLoad64(tag_addr + 8)};
  if (tag.pre()) EmuGsWritePrim(tag.prim(), 0);
  uint64_t n = items_before(uint64_t(tag_addr) + 16, limit, uint64_t(nloop) * nreg, 16);
  uint32_t item = tag_addr + 16;
  for (uint64_t i = 0; i < n; ++i, item += 16) {
    write_ad(EmuBytes(item)[8], EmuLoad64(item), item);
  }
  end_of_packet_vertices();
}

namespace {

// One REGLIST item under the general rule. Inlined with the register known at compile time, the
// fixed lists below become straight-line copies of the same rule.
[[gnu::always_inline]] inline void reglist_item(VertexCursor& v, uint8_t reg, uint64_t data,
                                                bool z24_xyz2) {
  switch (reg) {
    case gsreg::kPrim:
      v.store();
      EmuGsWritePrim(uint32_t(data), uint32_t(data >> 32));
      v.load();
      break;
    case gsreg::kRgbaq:
      v.rgba(uint32_t(data));
      v.current().q = as_float(uint32_t(data >> 32));
      break;
    case gsreg::kSt:
      v.current().s = uint32_t(data);
      v.current().t = uint32_t(data >> 32);
      break;
    case gsreg::kUv:
      v.current().s = uint32_t(data) & 0x3fff;
      v.current().t = (uint32_t(data) >> 16) & 0x3fff;
      break;
    case gsreg::kXyzf2:
    case gsreg::kXyzf3: {
      const GsXyz xyz{data};
      v.kick(xyz.x(), xyz.y(), xyz.z24());
      break;
    }
    case gsreg::kXyz2: {
      const GsXyz xyz{data};
      v.kick(xyz.x(), xyz.y(), z24_xyz2 ? xyz.z24() : xyz.z());
      break;
    }
    case gsreg::kTex0_1:
    case gsreg::kTex0_2: {
      uint64_t& tex0 = g_regs.tex0[reg - gsreg::kTex0_1].raw;
      if (g_held != 0 && data != tex0) {
        v.store();
        release_held();
        v.load();
      }
      tex0 = data;
      break;
    }
    case gsreg::kNop:
      break;
    default:
      DbgReportOnce(kModule, 1903);
      break;
  }
}

uint64_t load_item(const uint8_t* item) {
  uint64_t data;
  std::memcpy(&data, item, 8);
  return data;
}

// The register list as the tag's descriptor word holds it, the first in the low nibble.
template <uint8_t... Regs>
constexpr uint64_t descriptors() {
  uint64_t d = 0;
  uint32_t i = 0;
  ((d |= uint64_t(Regs) << (4 * i++)), ...);
  return d;
}

// Whole loops of a fixed register list; returns the bytes read.
template <bool Z24Xyz2, uint8_t... Regs>
uint64_t reglist_loops(VertexCursor& v, const uint8_t* item, uint64_t loops) {
  constexpr uint32_t kRegs = sizeof...(Regs);
  for (uint64_t l = 0; l < loops; ++l, item += 8 * kRegs) {
    uint32_t k = 0;
    (reglist_item(v, Regs, load_item(item + 8 * k++), Z24Xyz2), ...);
  }
  return loops * 8 * kRegs;
}

// The game's sprite and quad packets use these lists: served without a dispatch per item.
// Returns the bytes read, 0 when the list is not one of them.
uint64_t reglist_fixed(VertexCursor& v, uint32_t nreg, uint64_t list, const uint8_t* item,
                       uint64_t loops) {
  using namespace gsreg;
  switch (nreg) {
    case 2:
      if (list == descriptors<kPrim, kTex0_1>())
        return reglist_loops<false, kPrim, kTex0_1>(v, item, loops);
      if (list == descriptors<kPrim, kNop>())
        return reglist_loops<false, kPrim, kNop>(v, item, loops);
      // The sprite list keeps only 24 bits of Z.
      if (list == descriptors<kRgbaq, kXyz2>())
        return reglist_loops<true, kRgbaq, kXyz2>(v, item, loops);
      return 0;
    case 3:
      if (list == descriptors<kUv, kRgbaq, kXyz2>())
        return reglist_loops<false, kUv, kRgbaq, kXyz2>(v, item, loops);
      if (list == descriptors<kRgbaq, kSt, kXyz2>())
        return reglist_loops<false, kRgbaq, kSt, kXyz2>(v, item, loops);
      return 0;
    case 5:
      if (list == descriptors<kPrim, kRgbaq, kXyzf2, kRgbaq, kXyzf2>())
        return reglist_loops<false, kPrim, kRgbaq, kXyzf2, kRgbaq, kXyzf2>(v, item, loops);
      return 0;
    case 7:
      if (list == descriptors<kPrim, kTex0_1, kRgbaq, kUv, kXyzf2, kUv, kXyzf2>())
        return reglist_loops<false, kPrim, kTex0_1, kRgbaq, kUv, kXyzf2, kUv, kXyzf2>(v, item,
                                                                                      loops);
      return 0;
    case 11:
      if (list ==
          descriptors<kPrim, kTex0_1, kRgbaq, kUv, kXyzf2, kUv, kXyzf2, kUv, kXyzf2, kUv, kXyzf2>())
        return reglist_loops<false, kPrim, kTex0_1, kRgbaq, kUv, kXyzf2, kUv, kXyzf2, kUv, kXyzf2,
                             kUv, kXyzf2>(v, item, loops);
      return 0;
    case 14:
      if (list == descriptors<kPrim, kTex0_1, kRgbaq, kSt, kXyzf2, kRgbaq, kSt, kXyzf2, kRgbaq, kSt,
                              kXyzf2, kRgbaq, kSt, kXyzf2>())
        return reglist_loops<false, kPrim, kTex0_1, kRgbaq, kSt, kXyzf2, kRgbaq, kSt, kXyzf2,
                             kRgbaq, kSt, kXyzf2, kRgbaq, kSt, kXyzf2>(v, item, loops);
      if (list == descriptors<kPrim, kTex0_1, kRgbaq, kSt, kXyzf3, kRgbaq, kSt, kXyzf3, kRgbaq, kSt,
                              kXyzf2, kRgbaq, kSt, kXyzf2>())
        return reglist_loops<false, kPrim, kTex0_1, kRgbaq, kSt, kXyzf3, kRgbaq, kSt, kXyzf3,
                             kRgbaq, kSt, kXyzf2, kRgbaq, kSt, kXyzf2>(v, item, loops);
      return 0;
    default:
      return 0;
  }
}

// The REGLIST items of tag, read at tag_addr, item by item or by a fixed list.
[[gnu::noinline]] void reglist_general(const GifTag& tag, uint32_t tag_addr, uint32_t nloop,
                                       uint32_t nreg, uint32_t limit) {
  const uint64_t n = items_before(uint64_t(tag_addr) + 16, limit, uint64_t(nloop) * nreg, 8);
  write_noted();
  if (n == 0) return;
  // limit ends the packet's span in its one memory region, so the items are read in place.
  const uint8_t* item = EmuBytes(tag_addr + 16);
  VertexCursor v;
  const uint64_t list = nreg >= 16 ? tag.hi : tag.hi & ((uint64_t(1) << (4 * nreg)) - 1);
  // Whole loops without a 64-bit division when the packet holds them all.
  const uint64_t loops = n == uint64_t(nloop) * nreg ? nloop : n / nreg;
  const uint64_t fixed = reglist_fixed(v, nreg, list, item, loops);
  if (fixed / 8 < n) {
    // The rest item by item: another list, or the loop a packet's end cuts short.
    uint8_t regs[16];
    for (uint32_t r = 0; r < nreg && r < 16; ++r) regs[r] = tag.reg(r);
    // The sprite list (RGBAQ, XYZ2) keeps only 24 bits of Z, as its fixed copy does.
    const bool z24_xyz2 = nreg == 2 && regs[0] == gsreg::kRgbaq && regs[1] == gsreg::kXyz2;
    item += fixed;
    for (uint64_t i = fixed / 8, r = 0; i < n; ++i, item += 8, r = r + 1 == nreg ? 0 : r + 1)
      reglist_item(v, regs[r], load_item(item), z24_xyz2);
  }
  v.store();
}

constexpr uint64_t kTexturedSpriteList =
    descriptors<gsreg::kPrim, gsreg::kTex0_1, gsreg::kRgbaq, gsreg::kUv, gsreg::kXyzf2, gsreg::kUv,
                gsreg::kXyzf2>();

// The seven items of one textured sprite (PRIM, TEX0_1, RGBAQ, UV, XYZF2, UV, XYZF2) at item,
// when they go on with the waiting run: their PRIM, TEX0 and colour are the run's and the list
// has room, so the general rule would hand nothing over and only write the two records, which
// this does straight, or (Note) notes the items in place instead. False, with nothing written,
// for any other items.
template <bool Note>
[[gnu::always_inline]] inline bool continue_run_items(const uint8_t* item) {
  // Each item is loaded on its own: a copy of all seven to the stack would be read back in
  // halves of its stores.
  const uint64_t prim = load_item(item), rgbaq = load_item(item + 16);
  const uint32_t count = g_list.count + 2 * g_noted_count, rgba = uint32_t(rgbaq);
  if (g_held == 0 || g_held != count || count + 2 > kGsVertexCapacity || prim != g_list.prim.raw ||
      load_item(item + 8) != g_regs.tex0[0].raw || rgba != g_held_rgba ||
      g_noted_count == std::size(g_noted))
    return false;
  g_regs.prim = GsPrim{prim};
  g_regs.current_rgba = rgba;
  if constexpr (Note) {
    g_noted[g_noted_count++] = item;
  } else {
    write_noted();
    GsWriteSpriteRecords(item, &g_list.v[count]);
    g_list.count = count + 2;
  }
  return true;
}

// A packet of one textured sprite that goes on with the waiting run, as continue_run_items.
bool continue_run(const GifTag& tag, uint32_t tag_addr, uint32_t nloop, uint32_t nreg,
                  uint32_t limit) {
  if (nloop != 1 || nreg != 7 || (tag.hi & 0xfffffff) != kTexturedSpriteList ||
      uint64_t(tag_addr) + 16 + 56 > limit)
    return false;
  return continue_run_items<false>(EmuBytes(tag_addr + 16));
}

void reglist_items(const GifTag& tag, uint32_t tag_addr, uint32_t nloop, uint32_t nreg,
                   uint32_t limit) {
  if (!continue_run(tag, tag_addr, nloop, nreg, limit))
    reglist_general(tag, tag_addr, nloop, nreg, limit);
}

}  // namespace

void EmuGifReglist(uint32_t tag_addr, uint32_t nloop, uint32_t nreg, uint32_t limit) {
  write_noted();
  reglist_items(GifTag{EmuLoad64(tag_addr), EmuLoad64(tag_addr + 8)}, tag_addr, nloop, nreg, limit);
}

void EmuGifProcess(uint32_t data, uint32_t quadwords) {
  const uint64_t bytes = uint64_t(quadwords) * 16;
  const uint64_t readable = EmuReadableBytes(data, bytes);
  if (readable < bytes) {
    DbgReportOnce(kModule, kLinePacketOutsideMemory);
    quadwords = uint32_t(readable / 16);
  }
  EmuGifProcessReadable(data, quadwords);
}

namespace {

// The packets from data on, tag by tag.
[[gnu::noinline]] void process_packets(uint32_t data, uint32_t quadwords) {
  const uint64_t end = uint64_t(data) + uint64_t(quadwords) * 16;
  // Items are read only before the packet's end; limit is that end as a 32-bit address (the
  // span lies in one region, so inside the address span).
  const uint32_t limit = uint32_t(end);
  uint64_t p = data;
  if (g_held == 0) start_list();
  while (p < end) {
    if (g_list.image_pending) {
      uint32_t n = g_list.image_pending;
      if ((end - p) / 16 < n) {
        DbgReportOnce(kModule, 1274);
        DbgReportOnce(kModule, 1279);
      }
      EmuGsImageUpload(uint32_t(p), 0);
      p += uint64_t(n) * 16;
      g_list.image_pending = 0;
      continue;
    }
    const uint32_t at = uint32_t(p);
    GifTag tag{EmuLoad64(at), EmuLoad64(at + 8)};
    const uint64_t nloop = tag.nloop(), nreg = tag.nreg();
    switch (tag.flg()) {
      case GifFlg::Packed:
        if (tag.reg(0) == gsreg::kAd) {
          EmuGifPackedAd(at, uint32_t(nloop), uint32_t(nreg), limit);
        } else {
          packed_items(tag, at, limit);
        }
        p += 16 + nloop * nreg * 16;
        break;
      case GifFlg::Reglist:
        reglist_items(tag, at, uint32_t(nloop), uint32_t(nreg), limit);
        end_of_packet_vertices();
        p += 16 + ((nreg * nloop + 1) / 2) * 16;
        break;
      case GifFlg::Image:
        g_list.image_pending = uint32_t(nloop);
        p += 16;
        break;
      case GifFlg::PortBlock:
        port_block(tag, at, limit);
        p += 16 + nloop * 144;
        break;
    }
  }
  if (p > end) DbgReportOnce(kModule, 1401);
}

}  // namespace

namespace {

// A one-sprite packet's tag: its NLOOP, FLG and NREG are one loop of seven REGLIST items (EOP,
// PRE and PRIM are not read for a register list), its descriptors the textured sprite's list.
constexpr uint64_t kSpriteTagFields = 0x7fffull | 0xfull << 60 | 3ull << 58;
constexpr uint64_t kSpriteTag = 1ull | 7ull << 60 | uint64_t(GifFlg::Reglist) << 58;
constexpr uint64_t kSpriteListFields = 0xfffffff;

bool is_sprite_packet(const uint8_t* packet) {
  return (load_item(packet) & kSpriteTagFields) == kSpriteTag &&
         (load_item(packet + 8) & kSpriteListFields) == kTexturedSpriteList;
}

// Notes the packets from the header at at on, at most most, while each is a one-sprite packet
// behind a header that matches, its PRIM, TEX0 and colour prim, tex0 and rgba; returns how many.
uint32_t note_sprite_packets(const uint8_t* at, uint32_t most, const GifPacketHeader& header,
                             uint64_t prim, uint64_t tex0, uint32_t rgba, const uint8_t** noted) {
  constexpr uint32_t kStride = 16 + 16 * kGifSpritePacketQuadwords;
  uint32_t taken = 0;
#if defined(__SSE2__) && !defined(VDR3_NO_SIMD)
  // The header, the packet's tag and its PRIM and TEX0 items as three quadword compares (by
  // words: a quadword matches when all four do).
  const __m128i mask0 = _mm_set_epi64x(int64_t(header.mask_hi), int64_t(header.mask_lo));
  const __m128i want0 = _mm_set_epi64x(int64_t(header.want_hi), int64_t(header.want_lo));
  const __m128i mask1 = _mm_set_epi64x(int64_t(kSpriteListFields), int64_t(kSpriteTagFields));
  const __m128i want1 = _mm_set_epi64x(int64_t(kTexturedSpriteList), int64_t(kSpriteTag));
  const __m128i want2 = _mm_set_epi64x(int64_t(tex0), int64_t(prim));
  for (; taken < most; ++taken, at += kStride) {
    const auto quadword = [at](int i) {
      return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16 * i));
    };
    const __m128i same =
        _mm_and_si128(_mm_and_si128(_mm_cmpeq_epi32(_mm_and_si128(quadword(0), mask0), want0),
                                    _mm_cmpeq_epi32(_mm_and_si128(quadword(1), mask1), want1)),
                      _mm_cmpeq_epi32(quadword(2), want2));
    uint32_t colour;
    std::memcpy(&colour, at + 48, 4);
    if (_mm_movemask_epi8(same) != 0xffff || colour != rgba) break;
    noted[taken] = at + 32;
  }
#else
  for (; taken < most; ++taken, at += kStride) {
    if ((load_item(at) & header.mask_lo) != header.want_lo ||
        (load_item(at + 8) & header.mask_hi) != header.want_hi)
      break;
    const uint8_t* packet = at + 16;
    const uint8_t* items = packet + 16;
    if (!is_sprite_packet(packet) || load_item(items) != prim || load_item(items + 8) != tex0 ||
        uint32_t(load_item(items + 16)) != rgba)
      break;
    noted[taken] = items;
  }
#endif
  return taken;
}

}  // namespace

uint32_t EmuGifSpriteRunBehind(uint32_t first, uint64_t end, uint32_t max, uint32_t stop,
                               const GifPacketHeader& header) {
  constexpr uint32_t kStride = 16 + 16 * kGifSpritePacketQuadwords;
  const uint32_t count = g_list.count + 2 * g_noted_count;
  // As the fast way of EmuGifProcessReadable and continue_run_items take a packet, but for the
  // items' own PRIM, TEX0 and colour, which are the run's all along: no packet changes them.
  // Packets in VU1 memory are left to it (they do not wait as they stand).
  if (g_held == 0 || g_held != count || count + 2 > kGsVertexCapacity ||
      g_list.image_pending != 0 || first - emu::kVu1Base < emu::kVu1Size ||
      (first < emu::kVu1Base && end > emu::kVu1Base))
    return 0;
  // The run's limit: the packet that reaches it is taken, and hands the run over.
  const uint32_t room = std::min<uint32_t>(uint32_t(std::size(g_noted)) - g_noted_count,
                                           (kHeldRunLimit - g_held + 1) / 2);
  const uint64_t fit = end > first ? (end - first) / kStride : 0;
  uint32_t most = uint32_t(std::min<uint64_t>({max, room, fit}));
  // Those before the header at stop, when it is one of theirs.
  if (stop >= first && (stop - first) % kStride == 0)
    most = std::min(most, (stop - first) / kStride);
  const uint32_t rgba = g_held_rgba;
  const uint32_t taken = note_sprite_packets(EmuBytes(first), most, header, g_list.prim.raw,
                                             g_regs.tex0[0].raw, rgba, g_noted + g_noted_count);
  if (taken == 0) return 0;
  g_noted_count += taken;
  g_regs.prim = g_list.prim;
  g_regs.current_rgba = rgba;
  // As EmuGifProcessReadable leaves the run after each packet.
  const uint32_t held = g_held + 2 * taken;
  if (held < kHeldRunLimit) {
    g_held = held;
  } else {
    EmuGsFlushVertices();
  }
  return taken;
}

namespace {

// A span that is one packet of a strip's PACKED RGBAQ, XYZ2 pairs under the PRIM its tag sets,
// with no sprites waiting: process_packets would start the list, write PRIM and hand the pairs
// over as they stand, which this does without its dispatch. False, with nothing done, for any
// other span, or when the hand-over would not take the pairs.
bool hand_over_strip_packet(uint32_t data, uint32_t quadwords) {
  // FLG, NREG and PRE: PACKED, two registers, PRIM in the tag.
  constexpr uint64_t kFields = 3ull << 58 | 0xfull << 60 | 1ull << 46;
  constexpr uint64_t kStrip = uint64_t(GifFlg::Packed) << 58 | 2ull << 60 | 1ull << 46;
  constexpr uint64_t kPairList = gsreg::kRgbaq | gsreg::kXyz2 << 4;
  // A strip packet is its tag and one pair at least; a shorter span has no tag to read (an empty
  // span may lie anywhere, even outside memory).
  if (quadwords < 3) return false;
  const uint8_t* packet = EmuBytes(data);
  const GifTag tag = GifTag::load(packet);
  const uint32_t pairs = tag.nloop();
  if ((tag.lo & kFields) != kStrip || (tag.hi & 0xff) != kPairList || pairs == 0 ||
      1 + 2 * uint64_t(pairs) != quadwords || pairs >= uint32_t(kGsVertexCapacity) ||
      !g_render_manager || (g_hold_open && GsPrim{tag.prim()}.prim() == GsPrimType::Sprite))
    return false;
  // The list process_packets starts is started again by the PRIM write, from the same record.
  EmuGsWritePrim(tag.prim(), 0);
  return hand_over_pairs(packet + 16, pairs);
}

}  // namespace

void EmuGifProcessReadable(uint32_t data, uint32_t quadwords) {
  // Most of a frame's packets are one textured sprite going on with the waiting run: the loop
  // would read their one tag, write the two records and keep the run waiting, as this does.
  // Packets in VU1 memory take the general way: an UNPACK later in the transfer may write over
  // them before the run is handed over, so they cannot wait as they stand.
  if (quadwords == kGifSpritePacketQuadwords && g_held != 0 && g_list.image_pending == 0 &&
      data - emu::kVu1Base >= emu::kVu1Size) {
    const uint8_t* packet = EmuBytes(data);
    if (is_sprite_packet(packet) && continue_run_items<true>(packet + 16)) {
      // As end_of_packet_vertices: sprites wait only while a hold is open, and the run's whole
      // sprites under a sprite PRIM and its colour went on, so only the run's length decides.
      const uint32_t count = g_held + 2;  // the run held all the list had, and the sprite
      if (count < kHeldRunLimit) {
        g_held = count;
      } else {
        EmuGsFlushVertices();
      }
      return;
    }
  }
  if (g_held == 0 && g_list.image_pending == 0 && hand_over_strip_packet(data, quadwords)) return;
  process_packets(data, quadwords);
}

void EmuSetDisplayEnv(GsDisplayEnv* record, uint32_t psm, uint32_t width, uint32_t height,
                      uint32_t x, uint32_t y) {
  if (!record || width == 0) return;
  // Read circuit 2 alone; CRTMD, MMOD and AMOD as the console's library sets them.
  record->pmode = GsPmode{}.with_en2(true).with_crtmd(1).with_mmod(true).with_amod(true).raw;
  record->smode2 = GsSmode2{}.with_interlaced(true).with_ffmd(true).raw;  // field mode
  record->dispfb = GsDispfb{}.with_fbw((width + 63) / 64).with_psm(psm).raw;
  // The smallest horizontal magnification that spans 2560 video clocks.
  const uint32_t h = (width + 2559) / width;
  record->display = GsDisplay{}
                        .with_dx(x * h + 636)
                        .with_dy(y + 50)
                        .with_magh(h - 1)
                        .with_dw(width * h - 1)
                        .with_dh(2 * height - 1)
                        .raw;
  record->bgcolor = 0;
}
