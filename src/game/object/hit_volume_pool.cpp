/*
 * Hands out hit volume records from one fixed pool, in which free records and allocated chains are
 * linked by index through the same next array. An allocation cuts a run off the head of the free
 * list, attach walks that run to fill an object's slots, and detach returns the whole chain
 * through slot 0. Carving the pool does not build the free list, so hit_volume_pool_init has to
 * run before the first allocation.
 */
#include <cstring>

#include "game/object/game_object.h"
#include "game/object/hit_volume.h"

namespace {
HitVolumePool* g_pool = nullptr;
uint32_t g_generation = 0;  // of the static region the pool was carved in
}  // namespace

HitVolumePool* hit_volume_pool() {
  // A fresh static region (tests empty it) needs the pool carved again.
  if (g_pool == nullptr || emu::console_static_generation() != g_generation) {
    g_pool = emu::console_static<HitVolumePool>(1);
    g_generation = emu::console_static_generation();
  }
  return g_pool;
}

void hit_volume_pool_init() {
  HitVolumePool* p = hit_volume_pool();
  for (uint32_t i = 0; i + 1 < kHitVolumePoolSize; ++i) p->next[i] = uint16_t(i + 1);
  p->next[kHitVolumePoolSize - 1] = kHitChainEnd;
  p->first_free = 0;
  p->free_count = kHitVolumePoolSize;
  p->active_count = 0;
  p->frozen_classes = 0;
}

void hit_volume_list_clear() { hit_volume_pool()->active_count = 0; }

namespace {
uint16_t index_of(const HitVolumePool* p, const HitVolume* v) {
  const auto i = v - p->records;
  return i >= 0 && i < int(kHitVolumePoolSize) ? uint16_t(i) : kHitChainEnd;
}
}  // namespace

HitVolume* hit_volume_alloc(uint32_t n) {
  HitVolumePool* p = hit_volume_pool();
  // With enough records free, the loop below cannot run into kHitChainEnd and use it as an index.
  if (n == 0 || n > p->free_count) return nullptr;
  const uint16_t first = p->first_free;
  uint16_t at = first;
  for (uint32_t i = 0; i < n; ++i) {
    std::memset(static_cast<void*>(&p->records[at]), 0, sizeof(HitVolume));
    const uint16_t next = p->next[at];
    if (i + 1 == n) {
      // Ending the run here separates it from the free list: on a freshly initialised pool, n = 3
      // takes records 0, 1 and 2 and leaves first_free at 3.
      p->next[at] = kHitChainEnd;
      p->first_free = next;
    }
    at = next;
  }
  p->free_count = uint16_t(p->free_count - n);
  return &p->records[first];
}

// The pointer has to be the head of its chain, because only the records from it onward are walked
// and returned.
void hit_volume_free(HitVolume* first) {
  HitVolumePool* p = hit_volume_pool();
  if (first == nullptr) return;
  const uint16_t head = index_of(p, first);
  if (head == kHitChainEnd) return;
  uint16_t last = head;
  uint32_t count = 1;
  while (p->next[last] != kHitChainEnd && count < kHitVolumePoolSize) {
    last = p->next[last];
    ++count;
  }
  // The freed chain goes in front of the old free list, so its records are the next to be handed
  // out.
  p->next[last] = p->first_free;
  p->first_free = head;
  p->free_count = uint16_t(p->free_count + count);
}

int32_t hit_volume_attach(GameObject* object, uint32_t n) {
  if (n == 0) {
    object->hit_volumes[0] = nullptr;
    object->hit_volume_count = 0;
    return 0;
  }
  if (n > kObjHitVolumeSlots) return 1;
  HitVolume* v = hit_volume_alloc(n);
  if (v == nullptr) return 1;
  HitVolumePool* p = hit_volume_pool();
  Model* model = object->model.get();
  for (uint32_t i = 0; i < n; ++i) {
    v->active = 0;
    v->index = uint8_t(i);
    v->rows = 1;
    v->columns = 1;
    v->owner = object;
    v->frame = model ? &model->root : nullptr;
    object->hit_volumes[i] = v;
    const uint16_t next = p->next[index_of(p, v)];
    v = next == kHitChainEnd ? nullptr : &p->records[next];
  }
  object->hit_volume_count = uint8_t(n);
  return 0;
}

void hit_volume_detach_all(GameObject* object) {
  if (object->hit_volume_count == 0) return;
  hit_volume_free(object->hit_volumes[0].get());
  object->hit_volume_count = 0;
  for (auto& slot : object->hit_volumes) slot = nullptr;
}
