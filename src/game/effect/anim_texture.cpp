/*
 * Plays flip-book textures by overwriting one texture's pixels in GS memory with a new image from
 * a loaded chunk. Loading checks the chunk's own words, registers its set, then checks the records
 * that come back, and only after that fills a slot. It also turns the chunk's frame offsets into
 * console addresses in place, which the upload later reads directly. The per-frame step goes
 * through the slots, has each used one link an upload chain for its current image, and then moves
 * its delay counter and frame index. Both the step and the upload stop at the same freeze bit.
 */
#include "game/effect/anim_texture.h"

#include <cstring>

#include "class/c_pause.h"
#include "class/c_system.h"
#include "class/c_vram.h"
#include "diag/dbg_output.h"
#include "emu/dma/dma_channel.h"
#include "emu/gs/gs_registers.h"
#include "emu/kernel/console_local.h"
#include "emu/kernel/emu_kernel.h"

AnimTextureSlot g_AnimTextureSlots[kAnimTextureSlots];

namespace {

constexpr const char* kModule = "anim_texture";
constexpr int kLineBadChunk = 1;

constexpr uint32_t kFreezeEffects = 0x2000000;
// A 16-byte tag, 96 bytes of transfer set-up, then two more 16-byte tags: 16 + 96 + 16 + 16 = 144,
// which gives the offsets 16, 112 and 128 used in the upload.
constexpr uint32_t kUploadBytes = 144;
constexpr uint32_t kUploadLayer = 14;
constexpr uint32_t kSetUpQwords = 6;  // the image-transfer set-up
constexpr uint32_t kVifDirect = 0x50000000u;
constexpr uint32_t kAddrMask = 0x0fffffff;
constexpr uint32_t kDelayZeroSteps = 2;
constexpr uint32_t kPaletteSide = 16;
constexpr uint32_t kPalettePsmct32Bytes = kPaletteSide * kPaletteSide * 4;
constexpr uint32_t kMaxLog2 = 10;

uint32_t read_u32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

bool inside(uint64_t offset, uint64_t bytes, uint32_t size) {
  // Subtracting after the first test avoids a sum that could wrap. With size 100, offset 90 and 20
  // bytes, 20 is compared with the 10 left and fails.
  return offset <= size && bytes <= size - offset;
}

bool frozen() { return (state_word_b() & kFreezeEffects) != 0; }

// Whether a w x h transfer of the format fits one GIF image tag, as every upload needs.
bool transfer_fits(uint32_t psm, uint32_t width_log2, uint32_t height_log2) {
  ConsoleLocal<EmuLoadImage> record;
  return record.get() &&
         EmuSetLoadImage(record.get(), 0, 1, psm, 0, 0, 1u << width_log2, 1u << height_log2) != 0;
}

// The set entry that becomes texture record n: vram_register_set fills entries with a sub kind
// from the back of the run and the others from the front.
bool entry_of_record(const TexSetView& set, uint32_t n, TexSetEntry* out) {
  const uint32_t count = set.texture_count();
  uint32_t front = 0, back = count;
  for (uint32_t i = 0; i < count; ++i) {
    const TexSetEntry e = set.texture(i);
    // For three entries with sub kinds 0, 1, 0 the records are entry 0, entry 2, entry 1, so
    // record 2 is found at entry 1.
    if ((e.sub_kind ? --back : front++) == n) {
      *out = e;
      return true;
    }
  }
  return false;
}

// Every image the slot will upload, as frames of the given format and size, lies in the chunk.
bool frames_inside(const uint8_t* file, uint32_t size, uint32_t psm, uint32_t w, uint32_t h) {
  // Bounds the shifts below, so a side is at most 1 << 10 = 1024 texels.
  if (w > kMaxLog2 || h > kMaxLog2) return false;
  const uint32_t bytes = vram_image_bytes(psm, w, h);
  // A zero byte count has to be refused here, since an empty range would pass the bounds test.
  if (bytes == 0 || !transfer_fits(psm, w, h)) return false;
  AtexHead head;
  std::memcpy(&head, file, sizeof head);
  // Reads the table without a bounds check of its own, and expects offsets rather than addresses.
  // It must therefore run after the table's range is checked and before the load rewrites the
  // table.
  for (uint32_t i = 0; i < head.frame_count; ++i)
    if (!inside(read_u32(file + head.frame_table + 4 * i), bytes, size)) return false;
  return true;
}

uint32_t palette_offset(const uint8_t* file) {
  // The stored word counts from the set's start, so the set's own offset is added to get one from
  // the chunk's start.
  return kAtexSetOffset + read_u32(file + kAtexSetOffset + kAtexPaletteWord);
}

// What the chunk's own words promise, checked before anything is registered.
bool chunk_sound(const uint8_t* file, uint32_t size, uint32_t texture_number) {
  // At least 68 bytes are needed (32 + 32 + 4) before the head and the palette word can be read.
  if (size < kAtexSetOffset + kAtexPaletteWord + 4) return false;
  AtexHead head;
  std::memcpy(&head, file, sizeof head);
  if (head.magic != kAtexMagic || head.frame_count == 0) return false;
  // The product is taken in 64 bits: 0x40000000 frames times 4 would wrap to 0 in 32 bits and
  // pass.
  if (!inside(head.frame_table, uint64_t(head.frame_count) * 4, size)) return false;
  const uint32_t set_size = size - kAtexSetOffset;
  const TexSetView set{file + kAtexSetOffset};
  // The end of the entries is tested before the loop below reads them.
  if (set.texture_count() > kVramTextureCount || set.entries_end() > set_size) return false;
  // Registration works out every texture's size, though it uploads none.
  for (uint32_t i = 0; i < set.texture_count(); ++i) {
    const TexSetEntry e = set.texture(i);
    if (e.width_log2 > kMaxLog2 || e.height_log2 > kMaxLog2) return false;
  }
  // The registered palette format is not known yet, so this asks for 16 x 16 x 4 = 1024 bytes;
  // records_fit tests again with the record's own format.
  if (!inside(palette_offset(file), kPalettePsmct32Bytes, size)) return false;
  TexSetEntry e;
  if (!entry_of_record(set, texture_number, &e)) return false;
  return frames_inside(file, size, e.format, e.width_log2, e.height_log2);
}

// The records a set already registered under the id may differ from the chunk's: the
// texture they name must fit the chunk's images and palette as well.
bool records_fit(const uint8_t* file, uint32_t size, const TextureRecord* records,
                 uint32_t texture_number) {
  if (!records || !records->set || texture_number >= records->set->texture_count) return false;
  const GsTex0 t{records[texture_number].tex0};
  return inside(palette_offset(file), vram_image_bytes(t.cpsm(), 4, 4), size) &&
         frames_inside(file, size, t.psm(), t.tw(), t.th());
}

void upload_palette(const GsTex0& t, uint32_t palette) {
  ConsoleLocal<EmuLoadImage> record;
  if (!record.get()) return;
  // A zero result means no transfer was set up, so nothing is started.
  if (EmuSetLoadImage(record.get(), t.cbp(), 1, t.cpsm(), 0, 0, kPaletteSide, kPaletteSide) == 0)
    return;
  EmuExecLoadImage(record.get(), palette);
  // Waits for the transfer while the local record is still in scope.
  EmuSyncPath(0, 0);
}

AnimTextureSlot* free_slot() {
  for (AnimTextureSlot& s : g_AnimTextureSlots)
    if (!s.in_use) return &s;
  return nullptr;
}

int32_t refuse() {
  DbgReportError(kModule, kLineBadChunk);
  return 0;
}

}  // namespace

void anim_texture_init() {
  for (AnimTextureSlot& s : g_AnimTextureSlots) s = AnimTextureSlot{};
}

void anim_texture_reset() { anim_texture_init(); }

int32_t anim_texture_load(uint32_t data, uint32_t size, uint32_t id, uint8_t area,
                          uint8_t texture_number) {
  if (data == 0 || !emu::mem_range_ok(data, size)) return refuse();
  uint8_t* file = emu::to_ptr<uint8_t>(data);
  if (!chunk_sound(file, size, texture_number)) return refuse();
  // Taken before registration, so a full slot table leaves VRAM records alone. This case returns 0
  // without a report.
  AnimTextureSlot* slot = free_slot();
  if (!slot) return 0;
  TextureRecord* records = vram_register_set(file + kAtexSetOffset, area, id, kVramLookUpOnly);
  if (!records_fit(file, size, records, texture_number)) return refuse();

  AtexHead head;
  std::memcpy(&head, file, sizeof head);
  // Set only after both checks have passed, so a refused chunk leaves the slot free.
  slot->in_use = 1;
  slot->texture_records = records;
  slot->frame_count = head.frame_count;
  slot->frame_table = emu::cptr<uint32_t>(data + head.frame_table);
  uint8_t* table = file + head.frame_table;
  for (uint32_t i = 0; i < head.frame_count; ++i) {
    // With the chunk at 0x100000, an offset of 0x80 becomes 0x100080. The copy through memcpy
    // allows a table that is not word-aligned.
    const uint32_t image = data + read_u32(table + 4 * i);
    std::memcpy(table + 4 * i, &image, 4);
  }
  slot->frame_delay = head.frame_delay;
  slot->delay_counter = 0;
  slot->current_frame = 0;
  slot->texture_number = texture_number;
  upload_palette(GsTex0{records[texture_number].tex0}, data + palette_offset(file));
  return 1;
}

int32_t anim_texture_upload(uint32_t n) {
  if (frozen()) return 0;
  if (n >= kAnimTextureSlots || !g_AnimTextureSlots[n].in_use) return 1;
  const AnimTextureSlot& s = g_AnimTextureSlots[n];
  auto* p = static_cast<uint8_t*>(sys_packet_alloc(kUploadBytes));
  if (!p) return 0;
  const GsTex0 t{s.texture_records.get()[s.texture_number].tex0};
  // The set-up travels inside the packet: this tag sends the 6 quadwords that follow it, with a
  // VIF DIRECT code of the same length.
  auto* cnt = reinterpret_cast<DmaTag*>(p);
  *cnt =
      DmaTag{}.with_id(DmaTagId::Cnt).with_qwc(kSetUpQwords).with_vif1(kVifDirect | kSetUpQwords);
  auto* set_up = reinterpret_cast<EmuLoadImage*>(p + 16);
  EmuSetLoadImage(set_up, t.tbp0(), t.tbw(), t.psm(), 0, 0, 1u << t.tw(), 1u << t.th());
  const uint32_t qwc = set_up->image_nloop();
  // The table lies where the chunk put it, which need not be on a word boundary.
  uint32_t image = 0;
  const auto* table = reinterpret_cast<const uint8_t*>(s.frame_table.get());
  std::memcpy(&image, table + 4 * s.current_frame, 4);
  // The image is not copied into the packet; the tag points at it in the chunk, so those bytes
  // must stay in place until the DMA has read them.
  auto* ref = reinterpret_cast<DmaTag*>(p + 112);
  *ref = DmaTag{}
             .with_id(DmaTagId::Ref)
             .with_qwc(qwc)
             .with_addr(image & kAddrMask)
             .with_vif1(kVifDirect | qwc);
  auto* end = reinterpret_cast<DmaTag*>(p + 128);
  *end = DmaTag{}.with_id(DmaTagId::End);
  ot_link_chain(cnt, end, kUploadLayer);
  return 1;
}

void anim_texture_step() {
  if (frozen()) return;
  for (uint32_t n = 0; n < kAnimTextureSlots; ++n) {
    AnimTextureSlot& s = g_AnimTextureSlots[n];
    if (!s.in_use) continue;
    // The result is ignored: the counters below advance even when no packet could be allocated.
    anim_texture_upload(n);
    if (s.delay_counter > 0) {
      --s.delay_counter;
      continue;
    }
    // With a delay of 0 the counter is reloaded with 2 and runs 2, 1, 0, so that image is uploaded
    // on three steps.
    s.delay_counter = s.frame_delay ? s.frame_delay : kDelayZeroSteps;
    if (++s.current_frame >= s.frame_count) s.current_frame = 0;
  }
}
