/*
 * Keeps the registry of loaded asset sets as a singly linked list with head and tail, searched
 * from the oldest entry on. Registering a chunk finds the first matching set, or appends a new
 * one, then stores the chunk's address in the field its type selects. Removal unlinks a set,
 * optionally releases its texture, and then frees its memory, so callers must drop their pointers
 * to it.
 */
#include "class/c_asset.h"

#include <cstring>

#include "base/heap.h"
#include "class/c_system.h"
#include "class/c_vram.h"

AssetRegistry g_AssetRegistry;

namespace {

bool key_matches(uint8_t entry, uint8_t query) {
  return entry == query || entry == kAssetAny || query == kAssetAny;
}

// The wildcard 254 works from either side for k1 and k2, but for k3 only in the query: an entry
// stored with k3 = 254 does not match a query for k3 = 2.
bool set_matches(const AssetSet* s, uint8_t k0, uint8_t k1, uint8_t k2, uint8_t k3) {
  return s->k0 == k0 && key_matches(s->k1, k1) && key_matches(s->k2, k2) &&
         (s->k3 == k3 || k3 == kAssetAny);
}

AssetSet* search(AssetSet* from, uint8_t k0, uint8_t k1, uint8_t k2, uint8_t k3) {
  for (AssetSet* s = from; s; s = s->next.get())
    if (set_matches(s, k0, k1, k2, k3)) return s;
  return nullptr;
}

// Texture release of a removed set: only a set whose texture is its own, and only for the load
// keys that own a VRAM area.
void release_texture(const AssetSet* s) {
  // A type 192 chunk may name another set's texture; comparing all three keys keeps that shared
  // texture registered when this set goes.
  if (!s->model || s->t0 != s->k0 || s->t1 != s->k1 || s->t2 != s->k2) return;
  int area = asset_release_area(s->k3);
  if (area < 0) return;
  if (TextureRecord* t = vram_find_texture(uint32_t(area), s->k0 | s->k1 << 8 | s->k2 << 16))
    vram_unregister_set(t);
}

void remove(AssetSet* s, AssetSet* prev, bool release) {
  AssetSet* next = s->next.get();
  if (prev)
    prev->next = next;
  else
    g_AssetRegistry.head = next;
  // Removing the last entry moves the tail back to its predecessor, or to null once the list is
  // empty; asset_new appends through this pointer.
  if (g_AssetRegistry.tail == s) g_AssetRegistry.tail = prev;
  if (release) release_texture(s);
  heap_free(g_System.system_heap.get(), s);
}

int attach(AssetSet* s, uint32_t data, uint32_t type, uint32_t param) {
  // Except for palettes, a slot already filled refuses a second chunk with 0 and keeps the first
  // address.
  switch (type) {
    case 129:
      if (s->flags & kAssetExtra) return 0;
      s->extra = data;
      s->flags |= kAssetExtra;
      return 1;
    case 132:
      if (s->flags & kAssetModel132) return 0;
      s->model = data;
      s->t0 = s->k0, s->t1 = s->k1, s->t2 = s->k2;
      s->flags |= kAssetModel132;
      return 1;
    case 192:
      if (s->flags & kAssetModel192) return 0;
      s->model = data;
      s->t0 = uint8_t(param), s->t1 = uint8_t(param >> 8), s->t2 = uint8_t(param >> 16);
      s->flags |= kAssetModel192;
      return 1;
    case 133:
    case 134:
    case 135:
    case 136:
    case 198: {
      // Type 135 gives slot 2 and flag 0x4 << 2 = 0x10; type 198 shares slot 0 with 133, so
      // whichever comes second is refused.
      uint32_t slot = type == 198 ? 0 : type - 133;
      uint32_t flag = kAssetData0 << slot;
      if (s->flags & flag) return 0;
      s->data[slot] = data;
      s->param[slot] = param;
      s->flags |= flag;
      return 1;
    }
    case 197: {
      // Bits 16-23 pick the palette slot: param 0x010000 gives slot 1. A later block for the same
      // slot replaces the earlier one.
      uint32_t n = (param >> 16) & 0xff;
      if (n >= 2) return 0;
      s->palette[n] = data;
      s->flags |= kAssetPalette;
      return 1;
    }
    default:
      return 1;
  }
}

}  // namespace

void asset_init() { g_AssetRegistry = {}; }

AssetSet* asset_new(uint8_t k0, uint8_t k1, uint8_t k2, uint8_t k3) {
  auto* s = static_cast<AssetSet*>(heap_alloc(g_System.system_heap.get(), sizeof(AssetSet), 16));
  if (!s) return nullptr;
  std::memset(static_cast<void*>(s), 0, sizeof *s);
  s->k0 = k0, s->k1 = k1, s->k2 = k2, s->k3 = k3;
  s->t0 = s->t1 = s->t2 = kAssetNoTexture;
  if (g_AssetRegistry.tail)
    g_AssetRegistry.tail->next = s;
  else
    g_AssetRegistry.head = s;
  g_AssetRegistry.tail = s;
  return s;
}

AssetSet* asset_find(uint8_t k0, uint8_t k1, uint8_t k2, uint8_t k3) {
  return search(g_AssetRegistry.head, k0, k1, k2, k3);
}

AssetSet* asset_find_from(const AssetSet* entry, uint8_t k0, uint8_t k1, uint8_t k2, uint8_t k3) {
  return entry ? search(entry->next.get(), k0, k1, k2, k3) : nullptr;
}

int asset_register(uint32_t data, uint32_t type, uint8_t k0, uint8_t k1, uint8_t k2, uint32_t param,
                   uint8_t k3) {
  AssetSet* s = asset_find(k0, k1, k2, k3);
  if (!s) s = asset_new(k0, k1, k2, k3);
  if (!s) return 0;
  return attach(s, data, type, param);
}

uint32_t asset_find_data(uint8_t k0, uint8_t k1, uint8_t k2, uint8_t k3) {
  const AssetSet* s = asset_find(k0, k1, k2, k3);
  return s ? s->model : 0;
}

int asset_unregister(uint8_t k0, uint8_t k1, uint8_t k2, uint8_t k3, int release) {
  AssetSet* prev = nullptr;
  for (AssetSet* s = g_AssetRegistry.head; s; prev = s, s = s->next.get()) {
    // Keys are compared exactly here, so 254 is no wildcard, and the first match ends the walk.
    if (s->k0 == k0 && s->k1 == k1 && s->k2 == k2 && s->k3 == k3) {
      remove(s, prev, release != 0);
      return 1;
    }
  }
  return 0;
}

void asset_remove_costume(uint8_t k3) {
  AssetSet* prev = nullptr;
  for (AssetSet* s = g_AssetRegistry.head; s;) {
    // The successor is read before remove frees the entry; prev stays put after a removal.
    AssetSet* next = s->next.get();
    if (s->k3 == k3)
      remove(s, prev, true);
    else
      prev = s;
    s = next;
  }
}

int asset_release_area(uint8_t k3) {
  switch (k3) {
    case 0:
      return 1;
    case 2:
      return 8;
    case 3:
      return 9;
    default:
      return -1;
  }
}
