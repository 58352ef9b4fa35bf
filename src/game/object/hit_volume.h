#pragma once
// Hit volumes: the capsules that attacks and hittable bodies are made of, taken from one pool of
// 256 records that every object shares.
#include <cstdint>

#include "emu/memory/console_memory.h"
#include "sdk/vu0_types.h"

struct GameObject;

inline constexpr uint32_t kHitRecords = 8;
inline constexpr uint32_t kHitPoints = 32;

struct HitVolume {
  uint8_t active;
  uint8_t active_last;
  uint8_t kind;
  uint8_t record_count;
  uint32_t flags;
  uint8_t index;
  uint8_t rows;
  uint8_t columns;
  float partner_positions[kHitRecords];
  emu::cptr<GameObject> owner;
  emu::cptr<HitVolume> partners[kHitRecords];
  uint8_t contact_columns[kHitRecords];
  float own_positions[kHitRecords];
  float start_radius;
  float end_radius;
  emu::cptr<Mat4> frame;
  Vec4 points[kHitPoints];
  Vec4 contact_points[kHitRecords];
  Vec4 local_start, local_end;
  Vec4 world_start, world_end;
  Vec4 prev_world_start, prev_world_end;
};

inline constexpr uint32_t kHitVolumePoolSize = 256;
inline constexpr uint16_t kHitChainEnd = 0xffff;

// Lives in console memory; next[i] chains record i to the next of its chain or the free list.
struct HitVolumePool {
  HitVolume records[kHitVolumePoolSize];
  uint16_t next[kHitVolumePoolSize];
  uint16_t first_free;
  uint16_t free_count;
};

// The game's pool, carved on first use.
HitVolumePool* hit_volume_pool();
void hit_volume_pool_init();
// n zeroed records chained in list order, or null when fewer than n are free.
HitVolume* hit_volume_alloc(uint32_t n);
// Gives the chain that starts at first back; null does nothing.
void hit_volume_free(HitVolume* first);
// Takes n volumes into the object's slots; 0 success, 1 when the pool is short (nothing taken).
int32_t hit_volume_attach(GameObject* object, uint32_t n);
// Gives the object's volumes back and clears its slots and count.
void hit_volume_detach_all(GameObject* object);
