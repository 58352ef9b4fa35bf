/*
 * Keeps the six object lists, the player pointer and a ring of recently confirmed objects in one
 * static manager. A node and its object share one block, taken from a pool or the work heap, so
 * freeing the node frees both. obj_destroy only marks a node; obj_remove_marked_all later unlinks
 * it, which lets list walks go on in between. obj_unlink and obj_evict both pass through
 * list_remove and obj_release_parts, so the tail, the walk cursor, the hit volumes and the ring
 * stay in step with the lists. obj_manager_init must come first, since it empties the lists and
 * the pools together.
 */
#include "game/object/object_manager.h"

#include <cstring>

#include "base/heap.h"
#include "class/c_cloth.h"
#include "class/c_system.h"
#include "game/flow/heap.h"
#include "game/object/hit_volume.h"
#include "game/object/object_class.h"
#include "game/object/object_pool.h"
#include "game/stage/shadow.h"

namespace {
ObjectManager g_manager;

bool routine_ended(const GameObject* o) {
  return o->routine == kRoutineEnd || o->routine == kRoutineFree;
}

// The index wraps from 31 to 0, so a 33rd entry overwrites the oldest one.
void ring_add(const GameObject* o) {
  ObjectManager& m = g_manager;
  m.ring[m.ring_position] = const_cast<GameObject*>(o);
  m.ring_position = (m.ring_position + 1) % kObjValidityRing;
}

void heap_release(void* p) {
  if (p) heap_free(game_heap(), p);
}

// Gives back what the object holds outside its block and, for a heap object, the sub-blocks.
}  // namespace

void obj_release_parts(GameObject* o, bool heap_object) {
  // Both are switched off through their pointers before any block is freed. For a pool object that
  // is all that happens to them, as its sub-blocks do not go back to the heap here.
  if (MeshShadow* s = o->mesh_shadow.get()) s->enabled = 0;
  if (ClothSet* c = o->cloth.get()) *reinterpret_cast<uint32_t*>(c) = 0;
  if (heap_object) {
    heap_release(emu::to_ptr<void>(o->mesh_shadow.addr));
    heap_release(emu::to_ptr<void>(o->cloth.addr));
    heap_release(emu::to_ptr<void>(o->point_chains.addr));
    heap_release(emu::to_ptr<void>(o->joint_bodies.addr));
  }
  o->mesh_shadow = nullptr;
  o->cloth = nullptr;
  o->point_chains = nullptr;
  o->joint_bodies = nullptr;
  // Objects freed without their free routine would keep their volumes out of the pool.
  if (o->hit_volume_count != 0) hit_volume_detach_all(o);
  // The address may soon belong to another object; an entry left in the ring would let
  // obj_is_valid accept it without a lookup.
  obj_ring_forget(o);
}

namespace {

// Takes node out of list (prev: the node in front, null at the head).
void list_remove(uint32_t list, ObjectNode* node, ObjectNode* prev) {
  ObjectManager& m = g_manager;
  if (prev)
    prev->next = node->next;
  else
    m.head[list] = node->next;
  if (m.tail[list].get() == node) m.tail[list] = prev;
  node->next = nullptr;
  // Comes after the relinking, because it reads the repaired link: a cursor on the removed node
  // moves to its successor instead of staying on a block that may be freed.
  if (m.walk.get() == node) m.walk = prev ? prev->next : m.head[list];
}

bool matches(uint8_t want, uint8_t have) { return want == kObjMatchAny || want == have; }

}  // namespace

ObjectManager* obj_manager() { return &g_manager; }

int32_t obj_list_of(uint8_t cls) {
  // Classes 5 and 6 share list 4, so a walk that needs just one of them has to compare class_id as
  // well.
  static constexpr int8_t kList[8] = {-1, 0, 1, 2, 3, 4, 4, 5};
  return cls < 8 ? kList[cls] : -1;
}

void obj_manager_init() {
  // The player lives outside the lists, so its pointer is carried over the reset. Listed objects
  // are dropped without their release hooks, and the pools are then zeroed beneath them.
  const emu::cptr<GameObject> player = g_manager.player;
  g_manager = ObjectManager{};
  g_manager.player = player;
  obj_pools_init();
}

ObjectNode* obj_list_append(uint32_t list, ObjectNode* node) {
  ObjectManager& m = g_manager;
  node->next = nullptr;
  if (ObjectNode* t = m.tail[list].get())
    t->next = node;
  else
    m.head[list] = node;
  m.tail[list] = node;
  return node;
}

ObjectNode* obj_list_find(uint32_t list, const GameObject* object, ObjectNode** prev) {
  ObjectNode* before = nullptr;
  // before trails n by one node, so *prev is null for a match at the head. When nothing matches,
  // *prev is left untouched.
  for (ObjectNode* n = g_manager.head[list].get(); n; before = n, n = n->next.get()) {
    if (n->object.get() == object) {
      if (prev) *prev = before;
      return n;
    }
  }
  return nullptr;
}

void obj_ring_forget(const GameObject* object) {
  for (auto& e : g_manager.ring)
    if (e.get() == object) e = nullptr;
}

void obj_unlink(uint32_t list, ObjectNode* node, ObjectNode* prev, uint32_t mode) {
  // The order matters: the release hook runs while the object still has its parts, but is already
  // out of its list.
  list_remove(list, node, prev);
  GameObject* o = node->object.get();
  if (mode == 1)
    if (auto release = obj_class_ops(o->class_id).release) release(o);
  o->alive = 0;
  // Read before the block goes back, because the node lies in the block being freed.
  const uint8_t pool = node->pool;
  obj_release_parts(o, pool == 0);
  if (pool == 0)
    heap_free(game_heap(), node);
  else
    obj_pool_free(pool, emu::to_addr(node));
}

void obj_evict(GameObject* object) {
  const int32_t list = obj_list_of(object->class_id);
  ObjectNode* prev = nullptr;
  if (list >= 0) {
    if (ObjectNode* n = obj_list_find(uint32_t(list), object, &prev))
      list_remove(uint32_t(list), n, prev);
  }
  object->alive = 0;
  // Passes false because the slot is about to be reused: the sub-block pointers are cleared
  // without a heap free.
  obj_release_parts(object, false);
}

int32_t obj_destroy(GameObject* object) {
  if (object == nullptr) return 0;
  const int32_t list = obj_list_of(object->class_id);
  if (list < 0) return 0;
  ObjectNode* n = obj_list_find(uint32_t(list), object, nullptr);
  if (n == nullptr) return 0;
  // The object stays listed and can still be found until the marked nodes are removed; a second
  // call also returns 1.
  n->removed = 1;
  return 1;
}

void obj_remove_marked_all() {
  for (uint32_t list = 0; list < kObjListCount; ++list) {
    ObjectNode* prev = nullptr;
    ObjectNode* n = g_manager.head[list].get();
    while (n) {
      // Fetched first, since obj_unlink clears the link and frees the node. prev advances only
      // past nodes that stay, so two marked neighbours are both unlinked behind the same prev.
      ObjectNode* next = n->next.get();
      if (n->removed)
        obj_unlink(list, n, prev, 0);
      else
        prev = n;
      n = next;
    }
  }
}

void obj_destroy_pool(uint32_t pool) {
  for (uint32_t list = 0; list < kObjListCount; ++list) {
    ObjectNode* prev = nullptr;
    ObjectNode* n = g_manager.head[list].get();
    while (n) {
      ObjectNode* next = n->next.get();
      // Unlike the removal of marked nodes, mode 1 runs the class's release hook here.
      if (n->pool == pool)
        obj_unlink(list, n, prev, 1);
      else
        prev = n;
      n = next;
    }
  }
}

void obj_end_class(uint8_t cls) {
  const int32_t list = obj_list_of(cls);
  if (list < 0) return;
  // Works on the whole list: ending class 5 ends class 6 objects too. Nodes stay linked; only the
  // routine and its step bytes change, and class 2 starts its end routine in state 1.
  for (ObjectNode* n = g_manager.head[list].get(); n; n = n->next.get()) {
    GameObject* o = n->object.get();
    if (!o->alive || n->removed) continue;
    o->routine = kRoutineEnd;
    o->state = o->sub_state = o->parameter = o->step = 0;
    if (o->class_id == 2) o->state = 1;
  }
}

// Compares addresses and reads the object only once it is found, so a pointer to a freed object
// can be passed. A ring hit skips the routine check: an object that ends after it was cached still
// counts as valid while its entry lasts.
bool obj_is_valid(const GameObject* object) {
  if (object == nullptr) return false;
  for (const auto& e : g_manager.ring)
    if (e.get() == object) return true;
  if (object == g_manager.player.get()) {
    if (routine_ended(object)) return false;
    ring_add(object);
    return true;
  }
  for (uint32_t list : {0u, 1u, 2u, 3u, 4u, 5u}) {
    if (obj_list_find(list, object, nullptr)) {
      if (routine_ended(object)) return false;
      ring_add(object);
      return true;
    }
  }
  return false;
}

GameObject* obj_find(uint8_t cls, uint8_t kind, uint8_t sub) {
  const int32_t list = obj_list_of(cls);
  if (list < 0) return nullptr;
  for (ObjectNode* n = g_manager.head[list].get(); n; n = n->next.get()) {
    GameObject* o = n->object.get();
    // Class 1 is matched by kind alone; its sub is ignored.
    if (o->class_id == cls && o->kind == kind && (cls == 1 || o->sub == sub)) return o;
  }
  return nullptr;
}

GameObject* obj_find_numbered(uint8_t cls, uint8_t kind, uint8_t sub, uint8_t number) {
  const int32_t list = obj_list_of(cls);
  if (list < 0) return nullptr;
  for (ObjectNode* n = g_manager.head[list].get(); n; n = n->next.get()) {
    GameObject* o = n->object.get();
    if (o->class_id == cls && o->kind == kind && o->sub == sub && o->number == number) return o;
  }
  return nullptr;
}

uint32_t obj_count(uint8_t cls, uint8_t kind, uint8_t sub) {
  const int32_t list = obj_list_of(cls);
  if (list < 0) return 0;
  uint32_t count = 0;
  for (ObjectNode* n = g_manager.head[list].get(); n; n = n->next.get()) {
    const GameObject* o = n->object.get();
    if (matches(kind, o->kind) && matches(sub, o->sub)) ++count;
  }
  return count;
}

GameObject* obj_first(uint8_t cls) {
  const int32_t list = obj_list_of(cls);
  // One cursor serves all walks, so starting a second walk inside a first one redirects the first.
  // For an unknown class it becomes null and obj_next returns null as well.
  g_manager.walk = list < 0 ? nullptr : g_manager.head[list];
  ObjectNode* n = g_manager.walk.get();
  return n ? n->object.get() : nullptr;
}

GameObject* obj_next() {
  ObjectNode* n = g_manager.walk.get();
  if (n == nullptr) return nullptr;
  g_manager.walk = n->next;
  n = g_manager.walk.get();
  return n ? n->object.get() : nullptr;
}

void obj_snapshot() {
  ObjectManager& m = g_manager;
  for (uint32_t list = 0; list < kObjListCount; ++list) {
    uint32_t count = 0;
    for (ObjectNode* n = m.head[list].get(); n; n = n->next.get()) ++count;
    // List 5 gets a count but no array, as only the first five lists are copied.
    m.snapshot_count[list] = count;
    if (list >= kObjSnapshotLists) continue;
    m.snapshot[list] = nullptr;
    if (count == 0) continue;
    auto* array = static_cast<emu::cptr<GameObject>*>(
        sys_packet_alloc(count * uint32_t(sizeof(emu::cptr<GameObject>))));
    if (array == nullptr) {
      // Keeps count and array in agreement, so a reader looping to the count never indexes a null
      // array.
      m.snapshot_count[list] = 0;
      continue;
    }
    uint32_t i = 0;
    for (ObjectNode* n = m.head[list].get(); n; n = n->next.get()) array[i++] = n->object;
    m.snapshot[list] = array;
  }
  // Confirmed objects must be looked up again after each snapshot, which also repeats their
  // routine check.
  for (auto& e : m.ring) e = nullptr;
  m.ring_position = 0;
}

void obj_player_set(GameObject* player) { g_manager.player = player; }
GameObject* obj_player() { return g_manager.player.get(); }
