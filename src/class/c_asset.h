#pragma once
// Asset sets: the pieces of loaded data that belong to one kind of game object (model chunk,
// data chunks, an extra chunk, palette blocks and its texture set's key), under four key bytes.
// One list in insertion order; entries come from the system heap. Chunk fields hold console
// addresses.
#include <cstdint>

#include "emu/memory/console_memory.h"

inline constexpr uint8_t kAssetAny = 254;  // in k1 or k2 of an entry or a query; k3 of a query
inline constexpr uint8_t kAssetNoTexture = 255;  // texture keys when no texture set is known

// AssetSet flags.
inline constexpr uint32_t kAssetModel132 = 0x1;
inline constexpr uint32_t kAssetModel192 = 0x2;
inline constexpr uint32_t kAssetData0 = 0x4;  // data slots 0-3: 0x4, 0x8, 0x10, 0x20
inline constexpr uint32_t kAssetExtra = 0x40;
inline constexpr uint32_t kAssetPalette = 0x80;

// 64 bytes, in console memory.
struct AssetSet {
  emu::cptr<AssetSet> next;
  uint32_t model;          // from types 132 or 192
  uint32_t data[4];        // slot 0 from types 133 and 198, slots 1-3 from 134-136
  uint32_t extra;          // from type 129
  uint8_t k0, k1, k2, k3;  // class or chunk kind, kind, sub, load key
  uint8_t t0, t1, t2;      // texture keys; t2 = 254: the texture belongs to another set
  uint8_t spare;
  uint32_t flags;
  uint32_t param[4];    // the header parameter words of data slots 0-3
  uint32_t palette[2];  // from type 197
};
static_assert(sizeof(AssetSet) == 64);

struct AssetRegistry {
  AssetSet* head = nullptr;
  AssetSet* tail = nullptr;
};
extern AssetRegistry g_AssetRegistry;

void asset_init();
AssetSet* asset_new(uint8_t k0, uint8_t k1, uint8_t k2, uint8_t k3);
AssetSet* asset_find(uint8_t k0, uint8_t k1, uint8_t k2, uint8_t k3);
AssetSet* asset_find_from(const AssetSet* entry, uint8_t k0, uint8_t k1, uint8_t k2, uint8_t k3);
// 1 when the chunk was attached, 0 when refused or no set could be made.
int asset_register(uint32_t data, uint32_t type, uint8_t k0, uint8_t k1, uint8_t k2, uint32_t param,
                   uint8_t k3);
// The model chunk of the matching set, or 0.
uint32_t asset_find_data(uint8_t k0, uint8_t k1, uint8_t k2, uint8_t k3);
int asset_unregister(uint8_t k0, uint8_t k1, uint8_t k2, uint8_t k3, int release);
void asset_remove_costume(uint8_t k3);
// The VRAM area of a load key for texture release (k3 0 -> 1, 2 -> 8, 3 -> 9), or -1.
int asset_release_area(uint8_t k3);
