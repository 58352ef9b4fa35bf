#pragma once
// The object manager: every game object but the player, in one singly linked list per class,
// created from its class's and kind's descriptor row in a fixed pool slot or on the work heap,
// stepped once per in-area frame and freed the frame it was destroyed.
#include <cstdint>

#include "emu/memory/console_memory.h"
#include "game/object/game_object.h"

// Lists: 0 class 1, 1 class 2, 2 class 3, 3 class 4, 4 classes 5 and 6, 5 class 7.
inline constexpr uint32_t kObjListCount = 6;
inline constexpr uint32_t kObjSnapshotLists = 5;
inline constexpr uint32_t kObjValidityRing = 32;

// Lives in console memory: list links and the ring are 32-bit words naming nodes and objects.
struct ObjectManager {
  emu::cptr<GameObject> current;
  emu::cptr<ObjectNode> head[kObjListCount];
  emu::cptr<ObjectNode> tail[kObjListCount];
  uint32_t snapshot_count[kObjListCount];
  emu::cptr<emu::cptr<GameObject>> snapshot[kObjSnapshotLists];
  uint32_t ring_position;
  emu::cptr<GameObject> ring[kObjValidityRing];
  emu::cptr<ObjectNode> walk;
  emu::cptr<GameObject> player;
};

ObjectManager* obj_manager();
// The list index of a class, or -1 outside 1-7.
int32_t obj_list_of(uint8_t cls);

// Passed by value: seven 32-bit words.
struct ObjectCreateParams {
  uint32_t cls;
  uint32_t kind;
  uint32_t sub;
  uint32_t texture_area;
  uint32_t asset_key;
  uint32_t pool;   // 0 the work heap, 1-7 a pool
  uint32_t flags;  // bit 0: build the model and its secondary physics
};
inline constexpr uint32_t kCreateBuildModel = 1;

void obj_manager_init();
GameObject* obj_create(ObjectCreateParams params);
// 1 when the object was found in its class's list (its node is marked), else 0.
int32_t obj_destroy(GameObject* object);
void obj_remove_marked_all();
void obj_destroy_pool(uint32_t pool);
void obj_end_class(uint8_t cls);
bool obj_is_valid(const GameObject* object);
GameObject* obj_find(uint8_t cls, uint8_t kind, uint8_t sub);
GameObject* obj_find_numbered(uint8_t cls, uint8_t kind, uint8_t sub, uint8_t number);
// 0xfe in kind or sub matches anything; the objects' class bytes are not compared.
uint32_t obj_count(uint8_t cls, uint8_t kind, uint8_t sub);
GameObject* obj_first(uint8_t cls);
GameObject* obj_next();
void obj_update_all();
void obj_snapshot();
void obj_post_update_all();

inline constexpr uint8_t kObjMatchAny = 0xfe;

// Internal operations, open to the manager's own files and tests.
ObjectNode* obj_list_append(uint32_t list, ObjectNode* node);
// Takes node (behind prev, null at the head) out of list and frees it; mode 1 calls the class's
// release hook first.
void obj_unlink(uint32_t list, ObjectNode* node, ObjectNode* prev, uint32_t mode);
// The object's node when it is in list; else null (prev gets the node in front, null at the head).
ObjectNode* obj_list_find(uint32_t list, const GameObject* object, ObjectNode** prev);
// Takes a pool object out of its class list to reuse its slot: no release hook, its hit volumes
// go back, it stops being valid; the slot stays in use.
void obj_evict(GameObject* object);
// Gives back what the object holds besides its block: hit volumes, validity ring entry and, for a
// heap object, its sub-blocks on the work heap.
void obj_release_parts(GameObject* object, bool heap_object);
// Drops the object from the validity ring.
void obj_ring_forget(const GameObject* object);
// The static player object, which lives outside the lists (null until the player code sets it).
void obj_player_set(GameObject* player);
GameObject* obj_player();
// The lists in stepping order and in the order of list walks.
inline constexpr uint32_t kObjUpdateOrder[kObjListCount] = {0, 1, 2, 4, 5, 3};
// Block size of an object of the class and kind; 0 when the pair has no descriptor row.
uint32_t obj_size_of(uint8_t cls, uint8_t kind, uint8_t sub, uint8_t asset_key, uint32_t flags);
// Builds the object in its block [node, end]; false when it cannot (what it took is given back by
// the caller through obj_release_parts).
bool obj_layout(ObjectNode* node, uint32_t end, uint8_t cls, uint8_t kind, uint8_t sub,
                uint32_t texture_area, uint8_t asset_key, uint8_t pool, uint32_t flags);
// Steps one object with its class's dispatcher and freeze bits.
void obj_step(GameObject* object);
