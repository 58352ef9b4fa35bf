#pragma once
// The texture-set and asset-set side of the dispatch.
#include <cstdint>

#include "game/loader/link_file.h"

// The texture record (console address) of a set in a VRAM area, or 0.
uint32_t res_find_texture(uint32_t vram_area, uint32_t id);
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
