/*
 * Checks texture-set chunks, registers them in VRAM areas and records palettes or whole chunks as
 * assets under a key taken from the load area. The load area and the chunk's id together choose
 * the VRAM area. In load areas 2 and 3 the palettes are also copied into pools whose addresses
 * g_Resource holds. Costume chunks take another path and are uploaded over the texture of an
 * object that is already registered. res_texture_set_sound has to run first, since the palette
 * copies and the costume upload do not test offsets against the chunk size again.
 */
#include "game/resource/c_resource_textures.h"

#include "class/c_asset.h"
#include "class/c_system.h"
#include "class/c_vram.h"
#include "emu/memory/console_memory.h"
#include "game/object/game_object.h"
#include "game/object/object_assets.h"
#include "game/player/player_data.h"
#include "game/resource/c_resource.h"
#include "game/resource/c_resource_internal.h"

namespace {

constexpr uint8_t kKindFont = 10;
constexpr uint8_t kKindStage = 19;
constexpr uint8_t kFontPageOwnArea = 5;  // the font page that has VRAM area 6 to itself
constexpr uint32_t kPsmct32 = 0;
constexpr uint32_t kPsmt8 = 19;

// Bits of the texture-group word (state word A) of types 137-140 and 143.
uint32_t group_bit(uint8_t type) {
  switch (type) {
    case 137:
      return 0x8000000;
    case 138:
      return 0x4000000;
    case 139:
      return 0x2000000;
    case 140:
      return 0x1000000;
    case 143:
      return 0x400000;
    default:
      return 0;
  }
}

// The asset load key of a load area.
uint8_t area_key(int area) {
  switch (area) {
    case 0:
    case 1:
      return 1;
    case 2:
      return 2;
    case 3:
      return 3;
    default:
      return 0;
  }
}

// The 64-bit sum cannot wrap for 32-bit offsets, and a range that ends exactly at size is
// accepted.
bool inside(uint64_t offset, uint64_t bytes, uint32_t size) { return offset + bytes <= size; }

// Rounds up to a multiple of 16: 16 stays 16, 17 becomes 32.
uint64_t align16(uint64_t v) { return (v + 15) & ~uint64_t(15); }

// Bytes a palette copy of the set (vram_set_copy_palettes) writes.
uint64_t palette_copy_bytes(const TexSetView& v) {
  // The copy holds the header and one entry per palette, then each palette padded to 16 bytes, so
  // a palette of 1000 bytes adds 1008.
  uint64_t at = kTexSetHeaderSize + uint64_t(kTexSetEntrySize) * v.palette_entry_count();
  for (uint32_t i = 0; i < v.palette_entry_count(); ++i) at += align16(v.palette(i).size);
  return at;
}

bool writes_into_pool(const TexSetView& v, uint32_t pool_size) {
  return palette_copy_bytes(v) <= pool_size;
}

uint32_t register_set(uint32_t data, const ResourceChunkHeader* h, uint32_t vram_area,
                      uint32_t mode) {
  return emu::to_addr(vram_register_set(emu::to_ptr<uint8_t>(data), vram_area, chunk_id(*h), mode));
}

// The VRAM area of an object's texture set: that of the load key it was registered with.
TextureRecord* object_texture(const GameObject* object) {
  const AssetSet* s = asset_find(object->class_id, object->kind, object->sub, kAssetAny);
  if (!s) return nullptr;
  // Key 1 stands for load areas 0 and 1, whose sets go to VRAM area 0; a negative area for another
  // key means there is no texture to find.
  const int area = s->k3 == 1 ? 0 : asset_release_area(s->k3);
  return area < 0 ? nullptr : asset_find_texture(object, uint32_t(area), s->k3);
}

}  // namespace

uint32_t res_find_texture(uint32_t vram_area, uint32_t id) {
  return emu::to_addr(vram_find_texture(vram_area, id));
}

bool res_texture_set_sound(const uint8_t* set, uint32_t size, uint8_t type) {
  if (!vram_set_sound(set, size)) return false;
  const TexSetView v{set};
  const uint32_t n = v.texture_count(), m = v.palette_entry_count();
  const bool kept = type >= 137 && type <= 143;
  // With layout 1 the data from the first texture's offset must hold area_units() whole units; n
  // is tested first because texture(0) exists only then.
  if (kept && v.layout() == 1 && n > 0 &&
      !inside(v.texture(0).offset, uint64_t(v.area_units()) * kTexSetAreaUnitBytes, size))
    return false;
  // res_costume_upload sends fixed amounts, 16384 and 1024 bytes, whatever sizes the set declares,
  // so the first image and first palette must hold that much.
  if (type == 144 &&
      (n == 0 || m == 0 || !inside(v.texture(0).offset, kResCostumeImageBytes, size) ||
       !inside(v.palette(0).offset, kResCostumePaletteBytes, size)))
    return false;
  return true;
}

uint32_t res_texture_vram_area(int area, const ResourceChunkHeader* h) {
  // The id is tested before the load area, so these two cases keep their VRAM area wherever they
  // were loaded.
  if (h->id[0] == kKindStage) return 1;
  if (h->id[0] == kKindFont && h->id[1] == kFontPageOwnArea) return 6;
  switch (area) {
    case 0:
    case 1:
      return 0;
    case 2:
      return 8;
    case 3:
      return 9;
    case 4:
      return 1;
    default:
      // Load area 6 shares area 5's memory and its VRAM area.
      return 7;
  }
}

void res_register_texture_set(uint32_t data, const ResourceChunkHeader* h, int area) {
  if (!data) return;
  register_set(data, h, res_texture_vram_area(area, h), kVramUploadNow);
  // The set is registered by now; the returns from here on skip only the palette asset.
  if (area != 2 && area != 3) return;
  const ResourceManager& r = g_Resource;
  uint32_t pool = r.pool_kind, pool_size = kResPaletteKindSize;
  if (area == 2) {
    pool = h->id[0] == 0 ? r.pool_player : r.pool_other;
    pool_size = h->id[0] == 0 ? kResPalettePlayerSize : kResPaletteOtherSize;
  }
  const uint8_t* set = emu::to_ptr<uint8_t>(data);
  if (!writes_into_pool(TexSetView{set}, pool_size)) return;
  vram_set_copy_palettes(emu::to_ptr<uint8_t>(pool), set);
  // The parameter packs two id bytes: 2 and 3 give 2 + 256 * 3 = 770.
  asset_register(pool, 197, h->id[0], h->id[1], h->id[2], h->id[0] + 256u * h->id[1],
                 area_key(area));
}

void res_register_group_set(uint32_t data, const ResourceChunkHeader* h) {
  if (!data) return;
  // Types 137-140 become areas 2-5 by subtraction; 142 and 143 are named apart because it would
  // give 7 and 8.
  uint32_t vram_area = h->type == 143 ? 7 : h->type == 142 ? 6 : uint32_t(h->type - 135);
  if (h->id[0] == kKindFont && h->id[1] == kFontPageOwnArea) vram_area = 6;
  register_set(data, h, vram_area, kVramKeptData);
  g_System.state_a |= group_bit(h->type);
}

void res_register_companion_set(uint32_t data, const ResourceChunkHeader* h, int area) {
  if (!data) return;
  // Load area 4 is settled before the id is looked at, so the font page exception does not apply
  // there.
  register_set(data, h, area == 4 ? 1 : res_texture_vram_area(area, h), kVramUploadNow);
}

void res_register_asset(uint32_t data, const ResourceChunkHeader* h, int area) {
  if (!data) return;
  asset_register(data, h->type, h->id[0], h->id[1], h->id[2], h->param, area_key(area));
}

void res_costume_upload(uint32_t data, const ResourceChunkHeader* h, int area) {
  ResourceManager& r = g_Resource;
  // The context is taken and cleared before any check, so it serves one call even when that call
  // gives up.
  const uint32_t context = r.object_context;
  r.object_context = 0;
  const uint8_t kind = h->id[0];
  if (!data || (kind != 0 && kind != 1 && kind != 28 && kind != 29)) return;
  // Load area 2 is the synchronous object load, whose context is the object being loaded.
  const uint32_t object = area == 2 ? context : r.costume_object;
  const TextureRecord* target = object ? object_texture(emu::to_ptr<GameObject>(object)) : nullptr;
  if (!target) return;
  const uint8_t* set = emu::to_ptr<uint8_t>(data);
  const TexSetView v{set};
  // The low 14 bits of TEX0 are the texture base, so the image replaces the target's own; width 2
  // counts units of 64 pixels, 128 in all.
  vram_upload_image(uint32_t(target->tex0 & 0x3fff), 2, kPsmt8, 128, 128,
                    data + v.texture(0).offset);
  vram_upload_image(target->clut_block, 1, kPsmct32, 16, 16, data + v.palette(0).offset);
  if (area != 2 || res_context_second_byte(context) != 0) return;
  if (!writes_into_pool(v, kResPaletteCostumeSize)) return;
  vram_set_copy_palettes(emu::to_ptr<uint8_t>(r.pool_costume), set);
  // Entry 0 changes only after the copy is complete; a set too large for the pool leaves it as it
  // was.
  pl_data_table[0] = r.pool_costume;
}
