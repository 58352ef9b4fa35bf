#pragma once
// The respawn queue of a running special stage: replacements wait at least 120 frames each, and
// come at most one every 120 frames, in the order they were queued.
#include <cstdint>

inline constexpr uint32_t kSpawnQueueEntries = 32;
inline constexpr int32_t kSpawnWait = 120, kSpawnCooldown = 120;

struct SpawnQueueEntry {
  uint32_t used;
  uint32_t respawn_index;
  uint32_t slot;
  int32_t countdown;
  SpawnQueueEntry* previous;
  SpawnQueueEntry* next;
};

struct SpawnQueue {
  int32_t count;
  int32_t cooldown;
  SpawnQueueEntry entries[kSpawnQueueEntries];
  SpawnQueueEntry head;  // used is always 1; next is the first queued, previous the last
};
extern SpawnQueue g_SpawnQueue;

void spawn_queue_reset();
// False when every entry is taken (nothing queued).
bool spawn_queue_add(uint32_t respawn_index, uint32_t slot);
void spawn_queue_step();
void spawn_queue_remove(SpawnQueueEntry* entry);
