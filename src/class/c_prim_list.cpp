/*
 * Collects primitive records in bucketed linked lists and turns each list into a DMA chain.
 * Clearing links this frame's buckets into one run, inserting pushes records onto a bucket, and
 * flushing walks the run from bucket 0, builds the packets at the shared packet cursor and links
 * them into an ordering-table layer. A list must be cleared after the buffer index changes and
 * before the frame's first insert, or records land in the other frame's array.
 */
#include "class/c_prim_list.h"

#include "class/c_prim_build.h"
#include "class/c_scene2d.h"
#include "class/c_system.h"
#include "diag/dbg_output.h"
#include "emu/dma/dma_channel.h"
#include "emu/memory/console_memory.h"

namespace {
constexpr const char* kModule = "class\\c_prim_list";
constexpr int kLineArenaFull = 212;
// Room kept for the closing next tag and the end tag.
constexpr uint32_t kSlack = 80;

uint32_t* words(uint32_t addr) { return emu::to_ptr<uint32_t>(addr); }

void store_tag(uint32_t at, const DmaTag& tag) { std::memcpy(words(at), &tag, 16); }
}  // namespace

PrimList g_PrimLists[4];

void prim_lists_init() {
  prim_list_init(&g_PrimLists[kPrimListMain], g_System.main_buckets, kPrimMainBuckets);
  for (uint32_t i = 0; i < 3; ++i)
    prim_list_init(&g_PrimLists[kPrimListB + i], g_System.small_buckets[i], kPrimSmallBuckets);
  for (PrimList& list : g_PrimLists) prim_list_clear(&list);
}

void prim_list_init(PrimList* list, uint32_t bucket_memory, uint32_t n) {
  list->buckets[0] = bucket_memory;
  list->buckets[1] = bucket_memory + n * 4;
  list->current = bucket_memory;
  list->count = n;
}

void prim_list_clear(PrimList* list) {
  if (!list->count) return;
  list->current = list->buckets[g_System.buffer_index & 1];
  uint32_t* b = words(list->current);
  // With 8 buckets at 0x1000, word 0 holds 0x1004, word 6 holds 0x101c and word 7 ends the run
  // with 0.
  for (uint32_t i = 0; i + 1 < list->count; ++i) b[i] = list->current + (i + 1) * 4;
  b[list->count - 1] = 0;
}

// Pushes to the front, so within a bucket the latest record is drawn first. A null record or a
// bucket past the end is ignored.
void prim_list_insert(PrimList* list, void* record, uint32_t n) {
  if (!record || n >= list->count) return;
  uint32_t* bucket = words(list->current) + n;
  *static_cast<uint32_t*>(record) = *bucket | kPrimLinkFlag;
  *bucket = emu::to_addr(record);
}

void prim_list_add(PrimList* list, void* record) { prim_list_insert(list, record, 0); }

void prim_packet_close(uint32_t end, uint32_t start, uint32_t next) {
  uint32_t qwc = (end - start) / 16 - 1;
  DmaTag tag = DmaTag{}
                   .with_id(DmaTagId::Next)
                   .with_qwc(qwc)
                   .with_addr(next & 0x0fffffff)
                   .with_vif0(0)
                   .with_vif1(qwc ? 0x51000000u + qwc : 0);
  store_tag(start, tag);
}

uint32_t prim_list_build(uint32_t start, uint32_t limit, const PrimList* list) {
  // 32 bytes is the empty result: one packet tag and the end tag.
  if (limit < start || limit - start < 32) return 0;
  PrimBuild b;
  b.limit = limit;
  b.packet_start = start;
  b.call_ref = start;
  b.w = start + 16;
  // The product is truncated, so a scale of 1.0 gives 12 and 2.0 gives 25.
  b.screen_scale = int32_t(scene_2d_scale * 12.8f);
  uint32_t link = list->count ? *words(list->current) : 0;
  while ((link &= ~kPrimLinkFlag) != 0) {
    if (emu::mem_range_ok(link, 16)) {
      // Bucket words that link on are followed like records' links.
      bool is_bucket = link >= list->current && link < list->current + list->count * 4;
      if (is_bucket) {
        link = *words(link);
        continue;
      }
    } else {
      break;
    }
    const uint8_t* record = emu::to_ptr<uint8_t>(link);
    uint32_t need = prim_record_qwords(record);
    // Each kind's real output is checked, not the size field: strips and distortions write
    // more than it says, and nothing may land past the arena's end.
    int64_t room = (int64_t(limit) - kSlack - b.w) / 16;
    // The remaining records are dropped, but the slack still holds the closing tags, so the chain
    // stays well formed.
    if (room < int64_t(need)) break;
    prim_record_build(b, record);
    link = prim::rd32(record, 0);
  }
  // The last packet leads to the cursor, where the end tag goes.
  prim_packet_close(b.w, b.packet_start, b.w);
  store_tag(b.w, DmaTag{}.with_id(DmaTagId::End));
  return b.w + 16;
}

void prim_list_flush(PrimList* list, uint32_t layer) {
  uint32_t start = (g_System.packet_cursor + 15) & ~15u;
  uint32_t end = prim_list_build(start, g_System.packet_end, list);
  // On failure nothing is linked and the cursor stays put.
  if (!end) {
    DbgReportErrorAndBreak(kModule, kLineArenaFull);
    return;
  }
  ot_link_chain(emu::to_ptr<DmaTag>(start), emu::to_ptr<DmaTag>(end - 16), layer);
  g_System.packet_cursor = end;
}
