#pragma once
// Fixtures of the area-script effect tests: an event actor with a model of world matrices, and
// a game heap filled to the brim for as long as the filler lives.
#include <cstdint>
#include <cstring>
#include <vector>

#include "base/heap.h"
#include "class/c_model.h"
#include "game/effect/effect_core.h"
#include "emu/memory/console_memory.h"
#include "game/flow/heap.h"
#include "game/flow/progress.h"
#include "game/object/game_object.h"

namespace areatest {

inline constexpr uint32_t kActorJoints = 48;

// An actor in event slot `slot` at `at`: joint k stands at (at.x, at.y + k, at.z), unturned.
struct JointedActor {
  GameObject* object;
  Model* model;
  Mat4* joints;
};
inline JointedActor jointed_actor(uint32_t slot, const Vec4& at) {
  const uint32_t bytes = sizeof(GameObject) + sizeof(Model) + kActorJoints * sizeof(Mat4);
  auto* block = static_cast<uint8_t*>(emu::console_static_bytes(bytes, 16));
  std::memset(block, 0, bytes);
  JointedActor a{reinterpret_cast<GameObject*>(block),
                 reinterpret_cast<Model*>(block + sizeof(GameObject)),
                 reinterpret_cast<Mat4*>(block + sizeof(GameObject) + sizeof(Model))};
  a.object->alive = 1;
  a.object->class_id = 2;
  a.object->routine = 1;
  a.object->position = at;
  a.object->model = a.model;
  a.model->joint_count = kActorJoints;
  a.model->world = emu::to_addr(a.joints);
  for (uint32_t k = 0; k < kActorJoints; ++k)
    a.joints[k] = Mat4{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {at.x, at.y + k, at.z, 1}}};
  if (slot < kEventActorSlots) progress().actor_slots[slot] = emu::to_addr(a.object);
  return a;
}

// Takes every block the game heap can give, and gives them back when it goes.
class HeapFiller {
 public:
  HeapFiller() {
    for (uint32_t size = 1u << 20; size >= 16; size /= 2)
      while (void* p = heap_alloc(game_heap(), size, 16)) taken_.push_back(p);
  }
  ~HeapFiller() {
    for (auto it = taken_.rbegin(); it != taken_.rend(); ++it) heap_free(game_heap(), *it);
  }
  HeapFiller(const HeapFiller&) = delete;
  HeapFiller& operator=(const HeapFiller&) = delete;

 private:
  std::vector<void*> taken_;
};

}  // namespace areatest
