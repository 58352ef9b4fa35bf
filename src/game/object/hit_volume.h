#pragma once
// Hit volumes: the capsules that attacks and hittable bodies are made of, taken from one pool of
// 256 records that every object shares. Each frame the owners place their switched-on volumes in
// one active list; after all objects have stepped, one pairwise test records the contacts and the
// owners' hit reactions read them.
#include <cstdint>

#include "emu/memory/console_memory.h"
#include "sdk/vu0_types.h"

struct GameObject;

inline constexpr uint32_t kHitRecords = 8;
inline constexpr uint32_t kHitPoints = 32;
inline constexpr uint32_t kHitKinds = 12;

// Volume flags this module reads.
inline constexpr uint32_t kHitAttacker = 0x1;  // raises the owner's hits-dealt when mirrored
inline constexpr uint32_t kHitDisabled = 0x4;  // stays listed, takes no part
inline constexpr uint32_t kHitFirstContact = 0x40000;  // tested first, one record, first hit only
inline constexpr uint32_t kHitNotKind3 = 0x80000;
inline constexpr uint32_t kHitGroupA = 0x100000;
inline constexpr uint32_t kHitGroupB = 0x200000;
inline constexpr uint32_t kHitSideA = 0x400000;
inline constexpr uint32_t kHitSideB = 0x800000;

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
  Vec4 points[kHitPoints];  // point (row r, column c) is points[r * columns + c]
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
  emu::cptr<HitVolume> active[kHitVolumePoolSize];
  uint16_t active_count;
  // Bit c: class c's counters were kept by the last counter reset because its logic was frozen
  // (bit 5 stands for the list of classes 5 and 6).
  uint8_t frozen_classes;
};

// The game's pool, carved on first use.
HitVolumePool* hit_volume_pool();
void hit_volume_pool_init();
// Empties the active list; once per in-area frame before the objects step.
void hit_volume_list_clear();
// n zeroed records chained in list order, or null when fewer than n are free.
HitVolume* hit_volume_alloc(uint32_t n);
// Gives the chain that starts at first back; null does nothing.
void hit_volume_free(HitVolume* first);

// Takes n volumes into the object's slots; 0 success, 1 when the pool is short (nothing taken).
int32_t hit_volume_attach(GameObject* object, uint32_t n);
// Gives the object's volumes back and clears its slots and count.
void hit_volume_detach_all(GameObject* object);

// Shapes volume i: a grid of rows (start to end) by columns (last frame's place to this one's).
// A frame of null is the model's world matrix; null points are the origin. More than 32 grid
// points (or none) leave the volume as it was.
void hit_volume_setup(GameObject* object, uint32_t i, uint32_t rows, uint32_t columns,
                      const Mat4* frame, float start_radius, const Vec4* start, float end_radius,
                      const Vec4* end, uint32_t kind, uint32_t flags);
// Keeps the active bytes and end points as last frame's; at the start of the owner's step.
void hit_volume_save_previous(GameObject* object);
// Builds the swept grids after the owner has moved and lists the active volumes.
void hit_volume_update(GameObject* object);

// Setters over all the object's volumes; each returns the number of volumes visited.
uint32_t hit_volume_set_flags(GameObject* object, uint32_t bits);
uint32_t hit_volume_clear_flags(GameObject* object, uint32_t bits);
uint32_t hit_volume_disable_all(GameObject* object);
uint32_t hit_volume_enable_all(GameObject* object);
uint32_t hit_volume_activate_all(GameObject* object);
uint32_t hit_volume_deactivate_all(GameObject* object);

// 1 where kinds a and b may meet.
uint8_t hit_kind_meets(uint32_t a, uint32_t b);

// The frame's test: the number of contacts found. After all objects have stepped.
uint32_t hit_volume_test_all();
// The hit reactions of the objects whose counters the frame's reset cleared; right after the test.
void hit_reactions_run();
// Steps of the test.
void hit_counters_reset();
void hit_volume_sort_priority();
void hit_record(GameObject* owner_a, HitVolume* a, GameObject* owner_b, HitVolume* b, uint32_t k,
                uint32_t m, uint32_t l, uint32_t t);
