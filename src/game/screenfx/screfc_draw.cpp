// Post-effect drawing: the enabled modules gathered into seventeen passes and ordered by
// priority, each pass one DMA chain of A+D writes in the frame packet, closed by the restore
// block and linked into its ordering-table layer. A module's own packet is recorded once per
// frame buffer into a heap block, patched in place each frame and called from its pass.
#include <cstring>
#include <utility>

#include "base/heap.h"
#include "class/c_pause.h"
#include "class/c_system.h"
#include "diag/dbg_output.h"
#include "emu/gs/gs_registers.h"
#include "game/screenfx/screenfx_services.h"

namespace {
constexpr const char* kModule = "c_screfc";
constexpr int kPacketMissingLine = 683;

// 81920 bytes are 5120 units of 16, so the length of any recording fits the 16-bit block_qwords.
constexpr uint32_t kWorkBufferBytes = 81920;
constexpr uint32_t kFramePacketBytes = 0x5a00;
constexpr uint32_t kQword = 16;
// (512 - 16) / 4 = 124 words, the most a checksum reads.
constexpr uint32_t kModuleWords = (sizeof(ScreenEffectModule) - 16) / 4;

// The system object's switches that turn the post-effects off, and the restricted update pass.
constexpr uint32_t kStateCOff = 0x40000;
constexpr uint32_t kStateAOff = 0x2;
constexpr uint32_t kSuspendOff = 0x20000;
constexpr uint32_t kStateBRestricted = 0x2000000;

constexpr uint32_t kGifPacked = 0, kGifImage = 2;
// An IMAGE tag carries no registers, but a register list of 0 reads as "no tag open".
constexpr uint32_t kImageRegs = gsreg::kAd;
constexpr uint32_t kVifDirect = 0x50000000;
constexpr uint32_t kCallAddressMask = 0x0fffffff;

// The GS takes 12.4 fixed point: 0x7000 is 1792 and 0x7900 is 1936, which puts the middle of a 512
// x 224 picture at 2048 on both axes.
constexpr uint64_t kPassOffset = uint64_t(0x7900) << 32 | 0x7000;
constexpr uint64_t kZbufRestore = 0x3a000058;  // ZBP 88, PSMZ16S, depth writes on
constexpr uint64_t kTestRestore = 0x5020b;     // alpha GEQUAL 32, depth GEQUAL
constexpr uint64_t kScissorScreen = GsScissor{}.with_scax1(511).with_scay1(223).raw;
constexpr uint64_t kTex1Restore = 0x61;

HeapAllocator* (*g_heap_source)() = nullptr;

HeapAllocator* heap() { return g_heap_source ? g_heap_source() : nullptr; }

// Needs an existing list: screfc_list can return null, which screfc_draw tests before it calls
// anything that comes through here.
ScreenEffectList& L() { return *screfc_list(); }
ScreenEffectPacketState& S() { return L().packet; }

uint32_t buffer() { return L().buffer_index & 1; }

// 16-byte units at the cursor; 0 (and the state overflowed) when they would pass the limit.
uint32_t reserve(uint32_t bytes) {
  ScreenEffectPacketState& s = S();
  // Once overflowed is set, every later reserve in the same packet state fails too, so a packet is
  // cut at one point and never continues after a gap.
  if (s.overflowed || s.cursor == 0 || uint64_t(s.cursor) + bytes > s.limit) {
    if (!s.overflowed) DbgReportOnce(kModule, __LINE__);
    s.overflowed = 1;
    return 0;
  }
  const uint32_t at = s.cursor;
  s.cursor += bytes;
  return at;
}

void store_tag(uint32_t at, const DmaTag& tag) {
  // Address 0 is a failed reserve, and the tag is dropped.
  if (at) std::memcpy(emu::to_ptr<uint8_t>(at), &tag, sizeof tag);
}

void open_ad() { screfc_gif_tag(kGifPacked, 1, gsreg::kAd, 0); }

// The segment from the current DMA tag to the cursor as cnt, its data sent by VIF DIRECT.
void write_cnt(uint32_t units) {
  store_tag(
      S().dma_tag,
      DmaTag{}.with_id(DmaTagId::Cnt).with_qwc(units).with_vif0(0).with_vif1(kVifDirect | units));
}

constexpr uint32_t storage_index(uint32_t i) {
  // Bits 3 and 4 of the index trade places: entries 8-15 and 16-23 of every 32 swap.
  return (i & ~0x18u) | (i & 0x8) << 1 | (i & 0x10) >> 1;
}

struct IdentityTable {
  uint32_t v[256];
  constexpr IdentityTable() : v{} {
    for (uint32_t i = 0; i < 256; ++i) v[i] = i * 0x01010101u;
  }
};
constexpr IdentityTable kIdentity;

void queue_free(uint32_t list, uint32_t block) {
  ScreenEffectList& l = L();
  if (l.deferred_count[list] >= kScreenEffectDeferredFrees) {
    // At most 18 blocks of one buffer exist, so this cannot fill; should it, the block stays
    // allocated until the area's heap is rebuilt rather than be freed while still sent.
    DbgReportOnce(kModule, __LINE__);
    return;
  }
  l.deferred_free[list][l.deferred_count[list]++] = block;
}

void free_deferred(uint32_t list) {
  ScreenEffectList& l = L();
  HeapAllocator* h = heap();
  const uint32_t n = l.deferred_count[list] < kScreenEffectDeferredFrees
                         ? l.deferred_count[list]
                         : kScreenEffectDeferredFrees;
  for (uint32_t i = 0; i < n; ++i)
    if (h) heap_free(h, emu::to_ptr<void>(l.deferred_free[list][i]));
  l.deferred_count[list] = 0;
}

uint32_t checksum(const ScreenEffectModule& m) {
  // The count comes from module data, so it is capped to keep the reads inside the 512-byte slot.
  const uint32_t n = m.word_count < kModuleWords ? m.word_count : kModuleWords;
  uint32_t sum = 0;
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t w = m.at<uint32_t>(16 + 4 * i);
    const uint32_t r = i & 31;
    // Rotating by the index makes the sum depend on word order: a value of 1 adds 1 as word 0 but
    // 0x80000000 as word 1. A rotation of 0 is kept apart because shifting 32 bits by 32 is
    // undefined.
    sum += r ? (w >> r | w << (32 - r)) : w;
  }
  return sum;
}

void kind_prepare(ScreenEffectModule* m) {
  if (m->kind == kScreenEffectLightGlare) screfc_light_glare_prepare(m);
}

void kind_build(ScreenEffectModule* m) {
  // Only LIGHT GLARE records a packet, so only it has a per-frame step.
  if (m->kind == kScreenEffectLightGlare) screfc_build_light_glare(m);
}

// Step 5 and 6 of the frame: the enabled modules by pass, each pass ascending by priority.
struct Passes {
  ScreenEffectModule* entry[kScreenEffectPasses][kScreenEffectSlots];
  uint32_t count[kScreenEffectPasses];
};

void gather(Passes& p) {
  // The caller's Passes is static, so the counts of the previous frame must be cleared.
  std::memset(&p, 0, sizeof p);
  for (ScreenEffectModule& m : L().slots) {
    if (m.kind == 0 || m.enable == 0) continue;
    if (m.pass >= kScreenEffectPasses) {
      // There is one pass per ordering-table layer 0-16: the module is not drawn.
      DbgReportOnce(kModule, __LINE__);
      continue;
    }
    // A slot enters at most one pass, so the sixteen places of a pass cannot run out.
    p.entry[m.pass][p.count[m.pass]++] = &m;
  }
  for (uint32_t k = 0; k < kScreenEffectPasses; ++k) {
    // The inner loop starts at 0, not at i + 1. The first round brings the largest priority to the
    // front and each later round inserts entry i among those before it, which ends ascending: 3,
    // 1, 2 becomes 1, 3, 2 and then 1, 2, 3.
    ScreenEffectModule** e = p.entry[k];
    const uint32_t n = p.count[k];
    // This exact exchange order decides where modules of equal priority end up.
    for (uint32_t i = 0; i < n; ++i)
      for (uint32_t j = 0; j < n; ++j)
        if (e[i]->priority < e[j]->priority) std::swap(e[i], e[j]);
  }
}

void draw_pass(uint32_t layer, ScreenEffectModule* const* entries, uint32_t n) {
  ScreenEffectPacketState& s = S();
  // The tag's unit is only reserved here, since its length is known when the segment ends.
  // chain_first keeps the first tag separately because each module call starts a new segment and
  // moves dma_tag on.
  s.dma_tag = reserve(kQword);
  if (s.chain_first == 0) s.chain_first = s.dma_tag;
  open_ad();
  screfc_ad(gsreg::kXyoffset_2, kPassOffset);
  for (uint32_t i = 0; i < n; ++i) screfc_module_prepare(entries[i]);
  screfc_pass_setup();
  screfc_pass_submit(int32_t(layer));
}
}  // namespace

void screfc_set_heap_source(ScreenEffectHeapSource source) { g_heap_source = source; }

void screfc_ad(uint8_t reg, uint64_t value) {
  if (const uint32_t at = reserve(kQword)) GsAdItem{reg, value}.store(emu::to_ptr<uint8_t>(at));
}

ScreenEffectCacheRecord* screfc_record_of(uint32_t address) {
  ScreenEffectList* l = screfc_list();
  if (!l || address == 0) return nullptr;
  const uint32_t first = emu::to_addr(&l->cache[0]);
  const uint32_t size = sizeof(ScreenEffectCacheRecord);
  // Only the exact start of a record counts: first + 2048 is record 2, first + 2050 gives null.
  if (address < first || (address - first) % size != 0) return nullptr;
  const uint32_t i = (address - first) / size;
  return i < kScreenEffectCacheRecords ? &l->cache[i] : nullptr;
}

void screfc_gif_close(int32_t eop) {
  ScreenEffectPacketState& s = S();
  if (s.reglist[0] == 0 && s.reglist[1] == 0) return;
  // The tag's own unit is left out: 176 bytes from the tag to the cursor are 10 units, so NLOOP is
  // 10 for A+D pairs. REGLIST data (flg 1) holds two registers per unit, IMAGE data counts plain
  // units, and an nreg of 0 stands for 16 registers.
  uint32_t units = (s.cursor - s.gif_tag) / kQword - 1;
  if (s.flg == 1) units *= 2;
  const uint32_t nloop = s.flg == kGifImage ? units : s.nreg ? units / s.nreg : units / 16;
  GifTag tag{uint64_t(nloop & 0x7fff) | uint64_t(eop ? 1 : 0) << 15 | uint64_t(s.flg & 3) << 58 |
                 uint64_t(s.nreg & 15) << 60,
             uint64_t(s.reglist[1]) << 32 | s.reglist[0]};
  if (s.gif_tag) tag.store(emu::to_ptr<uint8_t>(s.gif_tag));
  // Only the register list is cleared. gif_tag stays set, and screfc_pass_submit and
  // screfc_cache_end read it as the sign that a tag was opened.
  s.reglist[0] = s.reglist[1] = 0;
}

void screfc_gif_tag(uint32_t flg, uint32_t nreg, uint32_t reglist_lo, uint32_t reglist_hi) {
  ScreenEffectPacketState& s = S();
  if (s.flg == flg && s.nreg == nreg && s.reglist[0] == reglist_lo && s.reglist[1] == reglist_hi)
    return;
  screfc_gif_close(0);
  const uint32_t at = reserve(kQword);
  if (!at) return;
  s.gif_tag = at;
  s.flg = flg;
  s.nreg = nreg;
  s.reglist[0] = reglist_lo;
  s.reglist[1] = reglist_hi;
}

void screfc_pass_submit(int32_t layer) {
  ScreenEffectPacketState& s = S();
  if (s.dma_tag == 0 || s.gif_tag == 0) return;
  screfc_gif_close(1);
  // u includes the DMA tag: a tag with five units behind it gives 6, and cnt is written with 5.
  const uint32_t u = (s.cursor - s.dma_tag) / kQword;
  if (u == 1) return;
  write_cnt(u - 1);
  // With -1 chain_first is kept, so the segments before and after a module call stay one chain;
  // the caller then writes its own tag and sets the next dma_tag.
  if (layer < 0) return;
  const uint32_t closing = reserve(kQword);
  store_tag(closing, DmaTag{}.with_id(DmaTagId::End));
  // A packet cut short by its buffer's end is dropped whole rather than sent half-written.
  if (closing && !s.overflowed && !(state_word_0() & kSuspendOff))
    ot_link_chain(emu::to_ptr<DmaTag>(s.chain_first), emu::to_ptr<DmaTag>(closing),
                  uint32_t(layer));
  // Cleared even when the chain was not linked, because draw_pass takes a new first tag only while
  // chain_first is 0.
  s.chain_first = s.dma_tag = s.gif_tag = 0;
  s.reglist[0] = s.reglist[1] = 0;
}

int32_t screfc_cache_begin(ScreenEffectCacheRecord* record) {
  ScreenEffectList& l = L();
  // screfc_draw sets the work buffer and clears it at its end, so nothing can be recorded outside
  // a draw.
  if (l.work_buffer == 0) return 0;
  if (!record) {
    for (ScreenEffectCacheRecord& r : l.cache)
      if (r.block[0] == 0 && r.block[1] == 0) {
        record = &r;
        break;
      }
    if (!record) return 0;
  }
  // The pass's state is parked so that the same writing functions now fill the work buffer. There
  // is room for one saved state, so recordings must not nest, and a successful begin needs a
  // matching screfc_cache_end.
  l.saved = l.packet;
  ScreenEffectPacketState& s = l.packet;
  s = ScreenEffectPacketState{};
  s.record = emu::to_addr(record);
  record->patched = l.work_buffer;
  record->patch_count = 0;
  s.dma_tag = s.chain_first = l.work_buffer;
  // The first unit is left for the cnt tag, which can be written only when the length is known.
  s.cursor = l.work_buffer + kQword;
  s.limit = l.work_buffer + kWorkBufferBytes;
  return 1;
}

ScreenEffectCacheRecord* screfc_cache_end() {
  ScreenEffectList& l = L();
  ScreenEffectPacketState& s = l.packet;
  ScreenEffectCacheRecord* record = screfc_record_of(s.record);
  if (!record) return nullptr;
  const bool opened = s.gif_tag != 0;
  screfc_gif_close(1);
  const uint32_t data = (s.cursor - s.dma_tag) / kQword - 1;
  // An empty recording reserves no ret tag and takes the same way out as an overflow: the pass's
  // state returns and no block is made.
  const uint32_t ret = data && opened ? reserve(kQword) : 0;
  if (!ret || s.overflowed) {
    l.packet = l.saved;
    return nullptr;
  }
  write_cnt(data);
  store_tag(ret, DmaTag{}.with_id(DmaTagId::Ret));
  const uint32_t start = s.chain_first;
  // Counts both tags: 10 units of data make a block of 12.
  const uint32_t units = (s.cursor - start) / kQword;
  // Restored before the heap is asked, so a failed allocation also returns with the frame packet
  // current.
  l.packet = l.saved;
  record->block_qwords = uint16_t(units);
  HeapAllocator* h = heap();
  void* block = h ? heap_alloc(h, units * kQword, 16) : nullptr;
  if (!block) return nullptr;
  // The cnt and ret tags written here carry no address, so the packet still works after being
  // moved out of the work buffer.
  std::memcpy(block, emu::to_ptr<uint8_t>(start), units * kQword);
  record->block[buffer()] = emu::to_addr(block);
  return record;
}

void screfc_cache_call(ScreenEffectCacheRecord* record) {
  ScreenEffectPacketState& s = S();
  if (!record || record->block[buffer()] == 0 || s.dma_tag == 0) return;
  // The running segment must end before the call tag, as the DMA reads tags in order. The ret tag
  // in the block comes back to the unit after the call, which is where the new segment's tag is
  // reserved.
  screfc_pass_submit(-1);
  store_tag(reserve(kQword), DmaTag{}
                                 .with_id(DmaTagId::Call)
                                 .with_qwc(0)
                                 .with_addr(record->block[buffer()] & kCallAddressMask));
  s.dma_tag = reserve(kQword);
  open_ad();
}

void screfc_cache_release(ScreenEffectCacheRecord* record) {
  if (!record) return;
  for (uint32_t b = 0; b < 2; ++b) {
    // Each block joins the list of its own frame buffer; zeroing both words is what makes the
    // record free for screfc_cache_begin.
    if (record->block[b]) queue_free(b, record->block[b]);
    record->block[b] = 0;
  }
}

void screfc_cache_release_all() {
  ScreenEffectList* l = screfc_list();
  if (!l) return;
  for (ScreenEffectModule& m : l->slots) {
    if (m.kind == 0) continue;
    screfc_cache_release(screfc_record_of(m.cache));
    // The record may go to another module next, so the slot must not keep pointing at it.
    m.cache = 0;
  }
}

void screfc_pass_setup() {
  open_ad();
  screfc_ad(gsreg::kXyoffset_2, sys_draw_env_xyoffset());
  screfc_ad(gsreg::kClamp_2, 0);
  screfc_ad(gsreg::kZbuf_2, kZbufRestore);
  screfc_ad(gsreg::kTest_2, kTestRestore);
  screfc_ad(gsreg::kFba_2, 0);
  screfc_ad(gsreg::kFrame_2, sys_draw_env_frame());
  screfc_ad(gsreg::kScissor_2, kScissorScreen);
  screfc_ad(gsreg::kColclamp, 1);
  screfc_ad(gsreg::kTex1_2, kTex1Restore);
  screfc_upload_clut(L().lookup_table, kIdentity.v);
}

void screfc_upload_clut(uint32_t block, const uint32_t* colours) {
  open_ad();
  screfc_ad(gsreg::kBitbltbuf, GsBitbltbuf{}.with_dbp(block).with_dbw(4).with_dpsm(0).raw);
  screfc_ad(gsreg::kTrxpos, 0);
  screfc_ad(gsreg::kTrxreg, GsTrxreg{}.with_rrw(16).with_rrh(16).raw);
  screfc_ad(gsreg::kTrxdir, GsTrxdir{}.with_xdir(GsTransfer::Upload).raw);
  // Writing TRXDIR starts the transfer, so the image data has to follow it directly. The 1024
  // bytes are 64 units, which become NLOOP when the next tag closes this one.
  screfc_gif_tag(kGifImage, 0, kImageRegs, 0);
  if (const uint32_t at = reserve(256 * 4)) {
    uint32_t* out = emu::to_ptr<uint32_t>(at);
    for (uint32_t i = 0; i < 256; ++i) out[i] = colours[storage_index(i)];
  }
  open_ad();
  screfc_ad(gsreg::kTexflush, 0);
}

uint32_t screfc_log2_size(uint32_t n) {
  if (n > 4096) return 0;
  // A length of 100 or 128 gives 7; 0 and 1 both give 0.
  uint32_t k = 0;
  while ((1u << k) < n) ++k;
  return k;
}

void screfc_patch_next(uint8_t reg, uint64_t value) {
  ScreenEffectCacheRecord* r = screfc_record_of(S().record);
  if (!r) return;
  if (r->patch_count >= kScreenEffectPatches) {
    DbgReportOnce(kModule, __LINE__);
    return;
  }
  // patches lists unit numbers inside the block, used up in order, so the caller must send its
  // values in the order of that list. The index moves on even when a unit is refused, which keeps
  // later values in step.
  const uint32_t unit = r->patches[r->patch_count++];
  if (r->patched == 0 || unit >= r->block_qwords) {
    DbgReportOnce(kModule, __LINE__);
    return;
  }
  GsAdItem{reg, value}.store(emu::to_ptr<uint8_t>(r->patched + unit * kQword));
}

void screfc_module_prepare(ScreenEffectModule* m) {
  ScreenEffectList& l = L();
  const uint32_t b = buffer();
  const uint32_t sum = checksum(*m);
  ScreenEffectCacheRecord* record = screfc_record_of(m->cache);
  // Changed parameters make the blocks of both frame buffers stale, so the whole record goes and
  // recording starts over.
  if (sum != m->checksum || (m->flags & kScreenEffectRebuildEachFrame)) {
    screfc_cache_release(record);
    record = nullptr;
    m->cache = 0;
  }
  // After a change this runs in two draws, once for each frame buffer. The second passes the same
  // record, so both blocks end up in it, and later frames only patch.
  if (!record || record->block[b] == 0) {
    ScreenEffectCacheRecord* held = record;
    if (screfc_cache_begin(record)) {
      kind_prepare(m);
      record = screfc_cache_end();
    }
    // A failed recording of a record that holds the other buffer's block gives that block up
    // at once, so the record is free again.
    if (!record && held) screfc_cache_release(held);
    m->cache = record ? emu::to_addr(record) : 0;
  }
  if (record) {
    // screfc_patch_next finds its target through packet.record. The patch position goes back to 0
    // and patched to this buffer's heap block, leaving the other buffer's block alone.
    l.packet.record = emu::to_addr(record);
    record->patched = record->block[b];
    record->patch_count = 0;
    kind_build(m);
    l.packet.record = 0;
  }
  // A module flagged NoCall is still recorded and patched; only its call from the pass is left
  // out.
  if (!(m->flags & kScreenEffectNoCall)) screfc_cache_call(record);
  // This is the sum taken on entry, so if preparing or building changed a covered word, the next
  // draw sees a difference and records again.
  m->checksum = sum;
}

int32_t screfc_draw() {
  ScreenEffectList* lp = screfc_list();
  if (!lp) return 0;
  ScreenEffectList& l = *lp;
  l.buffer_index = g_System.buffer_index & 1;
  // Leaving here keeps the queued blocks waiting for the next completed draw of their buffer.
  if ((sys_state_c() & kStateCOff) || (state_word_a() & kStateAOff) ||
      (state_word_0() & kSuspendOff))
    return 0;
  const bool restricted = state_word_b() & kStateBRestricted;
  // The paused flag is worked out anew for every slot, free ones included, so a value set
  // elsewhere does not outlast this loop.
  for (ScreenEffectModule& m : l.slots)
    m.flags = uint16_t(restricted ? m.flags | kScreenEffectPaused : m.flags & ~kScreenEffectPaused);

  HeapAllocator* h = heap();
  void* work = h ? heap_alloc(h, kWorkBufferBytes, 16) : nullptr;
  if (!work) return 0;
  auto* packet = static_cast<uint8_t*>(sys_packet_alloc(kFramePacketBytes));
  if (!packet) {
    DbgReportOnce(kModule, kPacketMissingLine);
    heap_free(h, work);
    return 0;
  }
  l.work_buffer = emu::to_addr(work);
  l.packet = ScreenEffectPacketState{};
  l.packet.cursor = emu::to_addr(packet);
  l.packet.limit = l.packet.cursor + kFramePacketBytes;

  static Passes passes;
  gather(passes);
  for (uint32_t p = 0; p < kScreenEffectPasses; ++p)
    if (passes.count[p]) draw_pass(p, passes.entry[p], passes.count[p]);

  const int32_t units = int32_t((l.packet.cursor - emu::to_addr(packet)) / kQword);
  // Only the list of the buffer just built is emptied. Blocks of the other buffer wait for its own
  // draw, because the packet of the previous frame may still be reading them.
  free_deferred(l.buffer_index);
  // Finished recordings were copied to blocks of their own, so no packet refers to the work buffer
  // any more.
  heap_free(h, work);
  l.work_buffer = 0;
  l.packet = ScreenEffectPacketState{};
  return units;
}
