// The respawn queue: a list of waiting replacements in the order they were queued.
#include "game/special/spawn_queue.h"

#include "game/menu/warp_record.h"
#include "game/special/special_area.h"
#include "game/special/special_link.h"
#include "game/stage/area_state.h"

SpawnQueue g_SpawnQueue;

namespace {

// The head serves as the node before the first entry: on an empty queue its own next receives e,
// so no special case is needed.
void link_last(SpawnQueue& q, SpawnQueueEntry* e) {
  SpawnQueueEntry* last = q.head.previous ? q.head.previous : &q.head;
  e->previous = last;
  e->next = nullptr;
  last->next = e;
  q.head.previous = e;
}

}  // namespace

// Sets head.used, which the zeroed global lacks, and frees every entry with its links.
void spawn_queue_reset() {
  SpawnQueue& q = g_SpawnQueue;
  q.count = 0;
  q.cooldown = 0;
  for (SpawnQueueEntry& e : q.entries) {
    e.used = 0;
    e.previous = e.next = nullptr;
  }
  q.head.previous = q.head.next = nullptr;
  q.head.used = 1;
}

// Takes the first free entry of the array; the order of spawning comes from the links, not from
// the array position.
bool spawn_queue_add(uint32_t respawn_index, uint32_t slot) {
  SpawnQueue& q = g_SpawnQueue;
  for (SpawnQueueEntry& e : q.entries) {
    if (e.used != 0) continue;
    e.respawn_index = respawn_index;
    e.slot = slot;
    e.used = 1;
    e.countdown = kSpawnWait;
    link_last(q, &e);
    ++q.count;
    return true;
  }
  return false;
}

void spawn_queue_remove(SpawnQueueEntry* e) {
  SpawnQueue& q = g_SpawnQueue;
  // A free entry is ignored, so removing one twice can't lower the count twice.
  if (e == nullptr || e == &q.head || e->used == 0) return;
  SpawnQueueEntry* before = e->previous ? e->previous : &q.head;
  before->next = e->next;
  if (e->next)
    e->next->previous = before;
  else
    q.head.previous = before == &q.head ? nullptr : before;
  e->previous = e->next = nullptr;
  e->used = 0;
  --q.count;
}

void spawn_queue_step() {
  SpawnQueue& q = g_SpawnQueue;
  WarpRecord& w = g_WarpRecord;
  if (q.count != 0) {
    SpawnQueueEntry* e = q.head.next;
    while (e != nullptr) {
      // Read before the removal below, which clears e's links.
      SpawnQueueEntry* next = e->next;
      if (e->countdown > 0) --e->countdown;
      // An entry whose wait is over stays at 0 until the cooldown ends.
      if (e->countdown == 0 && q.cooldown == 0) {
        // Respawn index 5 selects placement group 0x45.
        g_AreaState.emset = uint8_t(e->respawn_index | kSpecialRespawnGroup);
        if (special_link().spawn_group) special_link().spawn_group(1);
        if (e->slot < kSpecialSlots) w.respawn_flags[e->slot] = 0;
        spawn_queue_remove(e);
        // Also stops later entries of this walk. The decrement below makes it 119 this frame, so
        // the next spawn can come 120 frames on.
        q.cooldown = kSpawnCooldown;
      }
      e = next;
    }
  }
  if (q.cooldown > 0) --q.cooldown;
}
