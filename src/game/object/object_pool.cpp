/*
 * Divides console memory into seven pools of equal slots and tracks them with one in-use byte per
 * slot. obj_pools_init must run first; until then the bases are 0 and allocation fails. Allocation
 * takes the first free slot, and in pools 1 and 2 may instead evict an object through the object
 * manager. Entry 0 stands for the work heap, has no slots and is refused by the allocating,
 * freeing and counting functions.
 */
#include "game/object/object_pool.h"

#include <cstring>

#include "emu/memory/console_memory.h"
#include "game/object/game_object.h"
#include "game/object/object_manager.h"

namespace {

struct PoolShape {
  uint32_t slots, slot_size;
};
constexpr PoolShape kShapes[kObjPoolCount] = {
    {0, 0},    {2, 64 * 1024}, {2, 40 * 1024}, {2, 1024},
    {2, 1024}, {4, 28 * 1024}, {18, 8 * 1024}, {6, 36 * 1024},
};

template <uint32_t N>
struct PoolSlot {
  // The sizes in use are multiples of 16, so the alignment adds no padding and base + i *
  // slot_size lands exactly on slot i.
  alignas(16) uint8_t bytes[N];
};

ObjectPoolInfo g_pools[kObjPoolCount];
uint32_t g_generation = 0;  // of the static region the pools were carved in
bool g_carved = false;

template <uint32_t N>
uint32_t carve(uint32_t count) {
  return emu::to_addr(emu::console_static<PoolSlot<N>>(count));
}

void carve_all() {
  const uint32_t bases[kObjPoolCount] = {
      0,
      carve<64 * 1024>(kShapes[1].slots),
      carve<40 * 1024>(kShapes[2].slots),
      carve<1024>(kShapes[3].slots),
      carve<1024>(kShapes[4].slots),
      carve<28 * 1024>(kShapes[5].slots),
      carve<8 * 1024>(kShapes[6].slots),
      carve<36 * 1024>(kShapes[7].slots),
  };
  uint32_t total = 0;
  for (const PoolShape& shape : kShapes) total += shape.slots;
  // One array of 36 bytes serves all pools, each starting where the one before ends: pool 1 at
  // offset 0, pool 2 at 2, pool 3 at 4, pool 5 at 8.
  uint8_t* in_use = emu::console_static<uint8_t>(total);
  uint32_t at = 0;
  for (uint32_t p = 0; p < kObjPoolCount; ++p) {
    g_pools[p] = ObjectPoolInfo{kShapes[p].slots, kShapes[p].slot_size, bases[p],
                                in_use ? emu::to_addr(in_use + at) : 0};
    at += kShapes[p].slots;
  }
  g_generation = emu::console_static_generation();
  g_carved = true;
}

uint8_t* in_use_of(uint32_t pool) { return emu::to_ptr<uint8_t>(g_pools[pool].in_use); }

// An object in a pool-1 or pool-2 slot that may be taken over: going away (routine 3) or a part
// that has not yet run its main routine.
bool can_take_over(const GameObject* o) {
  if (o->routine == kRoutineFree) return true;
  return o->class_id == 4 && !(static_cast<const PartObject*>(o)->part_flags & kPartHasRun);
}

// The owner's child pointer is cleared first; otherwise it would soon name the unrelated object
// built in this slot. The flag is set before obj_evict, which ends the object's life but leaves
// the slot's in-use byte alone.
void take_over(GameObject* o) {
  GameObject* owner = o->owner.get();
  if (owner && owner != o && owner->class_id != 4)
    for (auto& child : owner->children)
      if (child.get() == o) child = nullptr;
  o->flags |= kObjTakenAway;
  obj_evict(o);
}

}  // namespace

void obj_pools_init() {
  // A fresh static region (tests empty it) needs the pools carved again.
  if (!g_carved || emu::console_static_generation() != g_generation) carve_all();
  // This also wipes the nodes inside the slots, so lists naming them must be emptied along with
  // it, as obj_manager_init does.
  for (uint32_t p = 1; p < kObjPoolCount; ++p) {
    const ObjectPoolInfo& i = g_pools[p];
    if (i.base == 0 || i.in_use == 0) continue;
    std::memset(emu::to_ptr<uint8_t>(i.base), 0, size_t(i.slots) * i.slot_size);
    std::memset(in_use_of(p), 0, i.slots);
  }
}

const ObjectPoolInfo& obj_pool_info(uint32_t pool) {
  // An index out of range yields the empty entry 0.
  return g_pools[pool < kObjPoolCount ? pool : 0];
}

uint32_t obj_pool_alloc(uint32_t pool, uint32_t size, uint32_t* end) {
  if (pool == 0 || pool >= kObjPoolCount || g_pools[pool].base == 0) return 0;
  const ObjectPoolInfo& info = g_pools[pool];
  uint8_t* used = in_use_of(pool);
  // A slot too small fails whether it is free or taken over.
  if (info.slot_size < size) return 0;
  int32_t slot = -1;
  for (uint32_t i = 0; i < info.slots && slot < 0; ++i)
    if (!used[i]) slot = int32_t(i);
  if (slot < 0 && (pool == 1 || pool == 2)) {
    for (uint32_t i = 0; i < info.slots && slot < 0; ++i) {
      // The object follows its node directly in the slot. Slots whose object is not alive are
      // passed over, even though they are in use.
      auto* o = emu::to_ptr<GameObject>(info.base + i * info.slot_size + sizeof(ObjectNode));
      if (o->alive && can_take_over(o)) {
        take_over(o);
        slot = int32_t(i);
      }
    }
  }
  if (slot < 0) return 0;
  used[slot] = 1;
  const uint32_t at = info.base + uint32_t(slot) * info.slot_size;
  // Inclusive end: slot 1 of pool 3 starts at base + 1024 and ends at base + 2047. The slot's old
  // contents are not cleared here.
  if (end) *end = at + info.slot_size - 1;
  return at;
}

int32_t obj_pool_free(uint32_t pool, uint32_t slot) {
  if (pool == 0 || pool >= kObjPoolCount || g_pools[pool].base == 0) return 0;
  const ObjectPoolInfo& info = g_pools[pool];
  // Only the exact start of a slot is accepted. The lower bound is tested first because the
  // unsigned subtraction would wrap. In pool 3, base + 1024 gives slot 1, while base + 2048 gives
  // index 2 and is refused below.
  if (slot < info.base || (slot - info.base) % info.slot_size != 0) return 0;
  const uint32_t i = (slot - info.base) / info.slot_size;
  if (i >= info.slots || !in_use_of(pool)[i]) return 0;
  in_use_of(pool)[i] = 0;
  return 1;
}

uint32_t obj_pool_used(uint32_t pool) {
  if (pool == 0 || pool >= kObjPoolCount || g_pools[pool].in_use == 0) return 0;
  uint32_t n = 0;
  // The sum is a count because the in-use bytes hold only 0 or 1.
  for (uint32_t i = 0; i < g_pools[pool].slots; ++i) n += in_use_of(pool)[i];
  return n;
}
