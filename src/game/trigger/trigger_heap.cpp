/*
 * Wraps the game heap for trigger blocks, clearing what it hands out and skipping address zero
 * when freeing, and gives objects other than parts as the actor layout.
 */
#include "game/trigger/trigger_heap.h"

#include <cstring>

#include "emu/memory/console_memory.h"
#include "game/flow/heap.h"
#include "game/object/game_object.h"

namespace {
constexpr uint8_t kPartClass = 4;
}

void* trigger_heap_alloc(uint32_t size) {
  void* p = heap_alloc(game_heap(), size, 16);
  if (p) std::memset(p, 0, size);
  return p;
}

void trigger_heap_free(uint32_t addr) {
  if (addr) heap_free(game_heap(), emu::to_ptr<void>(addr));
}

ActorObject* trigger_owner(GameObject* object) {
  if (object == nullptr || object->class_id == kPartClass) return nullptr;
  return static_cast<ActorObject*>(object);
}
