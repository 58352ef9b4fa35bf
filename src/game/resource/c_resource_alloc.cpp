// The memory areas and the allocation callbacks: language filter, area rules, resident table.
#include <cstring>

#include "class/c_system.h"
#include "diag/dbg_output.h"
#include "emu/memory/console_memory.h"
#include "game/flow/progress.h"
#include "game/object/object_services.h"
#include "game/record/game_record.h"
#include "game/record/player_variant.h"
#include "game/resource/c_resource.h"
#include "game/resource/c_resource_internal.h"
#include "game/stage/area_state.h"

ResourceManager g_Resource;

namespace {

constexpr uint32_t round16(uint32_t n) { return (n + 15) & ~15u; }

uint32_t carve(uint32_t size) { return emu::to_addr(emu::console_static_bytes(size, 16)); }

bool is_optional_sound_type(uint8_t t) { return t == 194 || t == 195 || t == 196 || t == 198; }

// Types 150-157: keep the entry of the current language (or the shared European one) and
// rewrite its header into the plain type. False: skip.
bool language_filter(ResourceChunkHeader* h, int area) {
  if (h->type < 150 || h->type > 157) return true;
  uint8_t code = g_System.language_code;
  uint8_t nibble = h->id[2] >> 4;
  // Codes 3 to 7 also take entries marked 0xb: code 5 keeps nibbles 0x2 and 0xb and skips the
  // rest.
  bool keep =
      nibble == res_language_nibble(code, area) || (code >= 3 && code <= 7 && nibble == 0xb);
  if (!keep) return false;
  uint8_t t = h->type;
  if (t == 150 || t == 151 || t == 154 || t == 155 || t == 156) h->id[0] = h->id[1] = 0;
  // Drops the language nibble and turns the low one into the plain id byte: 0x2e becomes 1 and
  // 0x2d becomes 255. Low nibbles 3 to 12 leave the byte whole.
  switch (h->id[2] & 15) {
    case 0:
      h->id[2] = 0;
      break;
    case 1:
    case 14:
      h->id[2] = 1;
      break;
    case 2:
      h->id[2] = 2;
      break;
    case 13:
      h->id[2] = 255;
      break;
    case 15:
      h->id[2] = 16;
      break;
    default:
      break;
  }
  // Indexed by the old type less 150: 151 becomes 40 and 157 becomes 142, while 156 keeps its
  // number.
  static const uint8_t plain[8] = {39, 40, 143, 128, 30, 1, 156, 142};
  h->type = plain[t - 150];
  return true;
}

uint32_t bump(uint32_t& cursor, uint32_t limit, uint32_t size, int line) {
  uint32_t at = cursor;
  // The 64-bit sum cannot wrap. A block that would end exactly at the limit is refused too: with
  // 32 bytes left, size 16 fits but size 17 rounds up to 32 and fails, leaving the cursor where it
  // was.
  if (uint64_t(at) + round16(size) >= limit) {
    res_report_once(line);
    return 0;
  }
  cursor = at + round16(size);
  return at;
}

// Area 4: the resident top moves up; what the previous cycle kept there and is now overwritten
// is forgotten, and the entry is recorded.
uint32_t alloc_resident(uint32_t size, const ResourceChunkHeader* h) {
  uint32_t at = g_System.resident_top;
  if (uint64_t(at) + round16(size) >= uint64_t(emu::kMainBase) + emu::kMainSize) {
    res_report_once(kResLineArea4);
    return 0;
  }
  sys_set_resident_top(at + round16(size));
  ResourceManager& r = g_Resource;
  for (int i = 0; i < r.prev_resident_count; ++i) {
    ResResidentEntry& e = r.prev_resident[i];
    if (!e.in_use || e.area != 4) continue;
    uint32_t end = e.address + e.size;
    // Either end of the old entry inside the new block is enough to drop it, and touching counts,
    // since the comparisons include the bounds.
    if ((e.address >= at && e.address <= at + size) || (end >= at && end <= at + size))
      e.in_use = 0;
  }
  // With the table full the memory is still handed out, but unrecorded, so res_already_resident
  // will not find the entry later.
  if (r.resident_count >= kResListSize) {
    res_report_once(kResLineResidentFull);
    return at;
  }
  r.resident[r.resident_count++] = {1, 4, 1, at, size, *h};
  return at;
}

}  // namespace

void res_report_once(int line) {
  static const int lines[] = {kResLineArea01,     kResLineArea2,        kResLineArea3,
                              kResLineArea4,      kResLineArea5,        kResLineArea6,
                              kResLineIdListFull, kResLineResidentFull, kResLineStageModelPresent};
  for (int i = 0; i < 9; ++i)
    if (lines[i] == line && !g_Resource.reported[i]) {
      g_Resource.reported[i] = true;
      DbgReportError("c_resource", line);
    }
}

bool res_already_resident(const ResourceChunkHeader* h) {
  // Types below 128, and entries whose first id byte is 13, are never treated as resident, so they
  // are not skipped as duplicates.
  if (h->type < 128 || h->id[0] == 13) return false;
  for (int i = 0; i < g_Resource.resident_count; ++i) {
    const ResResidentEntry& e = g_Resource.resident[i];
    if (e.in_use && std::memcmp(&e.header, h, sizeof *h) == 0) return true;
  }
  return false;
}

bool res_init() {
  g_Resource = ResourceManager{};
  ResourceManager& r = g_Resource;
  r.base01 = carve(kResArea01Size);
  r.base2 = carve(kResArea2Size);
  r.base3 = carve(kResArea3Size);
  r.base5 = carve(kResArea56Size);
  r.pool_player = carve(kResPalettePlayerSize);
  r.pool_other = carve(kResPaletteOtherSize);
  r.pool_kind = carve(kResPaletteKindSize);
  r.pool_costume = carve(kResPaletteCostumeSize);
  if (!r.base01 || !r.base2 || !r.base3 || !r.base5 || !r.pool_player || !r.pool_other ||
      !r.pool_kind || !r.pool_costume)
    return false;
  r.end56 = r.base5 + kResArea56Size;
  r.cursor01 = r.base01;
  r.cursor2 = r.base2;
  r.cursor3 = r.base3;
  // Areas 5 and 6 share one block that ends at end56, each with its own cursor.
  r.cursor5 = r.base6 = r.cursor6 = r.base5;
  r.spare_slot = 0xffffffffu;
  return true;
}

uint8_t res_language_nibble(uint8_t code, int area) {
  switch (code) {
    case 1:
      return 0x6;
    case 3:
      return 0x1;
    case 4:
      return 0x3;
    case 5:
      return 0x2;
    case 6:
      return 0x4;
    case 7:
      return 0x5;
    case 8:
      return 0x8;
    case 9:
      return 0x9;
    case 10:
      return 0xa;
    default:
      return uint8_t(area);
  }
}

uint32_t res_alloc_chunk(uint32_t size, ResourceChunkHeader* h, int area) {
  if (h == nullptr) return 0;
  // Runs first because it rewrites the header: the type tests and the resident comparison below
  // need the plain type.
  if (!language_filter(h, area)) return kLoaderSkipBit;
  ResourceManager& r = g_Resource;
  switch (area) {
    case 0:
    case 1:
      return bump(r.cursor01, r.base01 + kResArea01Size, size, kResLineArea01);
    case 2:
      return bump(r.cursor2, r.base2 + kResArea2Size, size, kResLineArea2);
    case 3:
      if (is_optional_sound_type(h->type) && (h->param & 0xff) != 0) return kLoaderSkipBit;
      return bump(r.cursor3, r.base3 + kResArea3Size, size, kResLineArea3);
    case 4:
      // Area 3 takes these sound types with a low param byte of 0, area 4 those with 1.
      if (is_optional_sound_type(h->type) && (h->param & 0xff) != 1) return kLoaderSkipBit;
      if (res_already_resident(h)) return kLoaderSkipBit;
      return alloc_resident(size, h);
    case 5:
    case 6: {
      uint32_t& cursor = area == 5 ? r.cursor5 : r.cursor6;
      uint32_t at = bump(cursor, r.end56, size, area == 5 ? kResLineArea5 : kResLineArea6);
      if (area == 6 && at) r.area6_used = true;
      // Space is reserved even for an entry that is already resident; the caller gets the address
      // and the skip bit together.
      if (at && res_already_resident(h)) return at | kLoaderSkipBit;
      return at;
    }
    default:
      return 0;
  }
}

uint32_t res_alloc_selective(uint32_t size, ResourceChunkHeader* h) {
  if (h == nullptr) return 0;
  ProgressRecord& p = progress();
  switch (h->type) {
    case 28:
      // Bit n of the mask decides on block n. Counting from 0 with mask_a 0x04, two blocks are
      // skipped, each raising the count, and the next is kept without raising it here.
      if (p.e_block_count < 8 && (p.mask_a >> p.e_block_count & 1)) break;
      ++p.e_block_count;
      return kLoaderSkipBit;
    case 37:
      if (p.t_block_count < 8 && (p.mask_b >> p.t_block_count & 1)) break;
      ++p.t_block_count;
      return kLoaderSkipBit;
    case 149: {
      uint8_t mask = (h->id[1] >> 4) ? p.mask_b : p.mask_a;
      uint16_t code = area_current_code();
      bool wants_clear = (code & 0xf00) != 0 || ((code >> 4) & 0xff) == 0x07;
      bool bit7 = (h->id[2] & 0x80) != 0;
      // The entry's bit 7 must be the opposite of wants_clear: area code 0x123 takes entries with
      // it clear, 0x050 those with it set.
      if (wants_clear == bit7) return kLoaderSkipBit;
      if (((h->id[1] & 15) >= 8) || !(mask >> (h->id[1] & 15) & 1)) return kLoaderSkipBit;
      if (h->id[0] == 1) {
        // Bits 4-6 name the character and bits 0-3 the costume: 0x31 is kept only while character
        // 2 wears variant 1.
        int sel = h->id[2] >> 4 & 7;
        int character = sel == 2 ? 1 : sel == 3 ? 2 : 0;
        if (pl_variant_get(&game_player(), character) != (h->id[2] & 15))
          return kLoaderSkipBit;
      }
      break;
    }
    default:
      break;
  }
  // What passes still goes through area 4's own rules, such as the resident check.
  return res_alloc_chunk(size, h, 4);
}
