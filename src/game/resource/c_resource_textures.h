#pragma once
// The texture-set and asset-set side of the dispatch.
#include <cstdint>

#include "game/loader/link_file.h"

// Image and palette of a costume upload (type 144): one 8-bit picture of 128 x 128 pixels and
// one palette of 16 x 16 colours.
inline constexpr uint32_t kResCostumeImageBytes = 128 * 128;
inline constexpr uint32_t kResCostumePaletteBytes = 1024;

// The texture record (console address) of a set in a VRAM area, or 0.
uint32_t res_find_texture(uint32_t vram_area, uint32_t id);
// True when every count, entry and upload of a texture-set chunk (types 128, 137-143, 144, 195)
// lies inside the chunk's size; a bad set is reported once by the caller.
bool res_texture_set_sound(const uint8_t* set, uint32_t size, uint8_t type);
// The VRAM area of a type-128 (and type-195) set by its load area and id.
uint32_t res_texture_vram_area(int area, const ResourceChunkHeader* h);
// Type 128 (and its palettes as an asset in load areas 2 and 3).
void res_register_texture_set(uint32_t data, const ResourceChunkHeader* h, int area);
// Types 137-140, 142 and 143: the VRAM areas 2-7, sets that keep their data.
void res_register_group_set(uint32_t data, const ResourceChunkHeader* h);
// Type 195 once accepted.
void res_register_companion_set(uint32_t data, const ResourceChunkHeader* h, int area);
// An AssetSet for the entry.
void res_register_asset(uint32_t data, const ResourceChunkHeader* h, int area);
// Type 144.
void res_costume_upload(uint32_t data, const ResourceChunkHeader* h, int area);
