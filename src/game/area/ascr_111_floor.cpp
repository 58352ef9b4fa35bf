// E111A's second effect: a line of points laid on the arena's floor under the summoner, along
// its facing, for as long as its frames last; and the dispatch of both E111A effects.
#include <cstring>

#include "base/calc.h"
#include "base/heap.h"
#include "game/area/ascr_111.h"
#include "game/effect/effect_core.h"
#include "game/flow/heap.h"
#include "game/object/game_object.h"
#include "game/object/object_manager.h"
#include "game/part/wp9b_floor.h"

namespace {

constexpr float kPointSpacing = 12.0f;
constexpr uint8_t kParticles = 0, kFloorPoints = 1;

// The work block: the points laid this frame and their count.
struct FloorPoints {
  uint32_t count;
  uint32_t pad[3];
  Vec4 point[kFloorPointsMax];
};

void end(EffectInstance* e) {
  e->owner = nullptr;
  e->flags |= kEffectKillAfter;
}

}  // namespace

void ascr_111_floor_points(EffectInstance* e) {
  const GameObject* o = e->owner.get();
  if (!o || (o->flags & (kObjTakenAway | kObjHidden))) {
    end(e);
    return;
  }
  if (!e->buffer) {
    // Without its block the effect has nowhere to lay its points: it ends before writing any.
    void* block = heap_alloc(game_heap(), sizeof(FloorPoints), 16);
    if (!block) {
      e->flags |= kEffectKillAfter;
      return;
    }
    std::memset(block, 0, sizeof(FloorPoints));
    e->buffer = emu::to_addr(block);
    e->flags |= kEffectVisible;
  }
  auto* work = emu::to_ptr<FloorPoints>(e->buffer);
  const int32_t yaw = o->angles.y;
  const float dx = calc_sin(yaw), dz = calc_cos(yaw);
  work->count = 0;
  for (uint32_t i = 0; i < kFloorPointsMax; ++i) {
    const float along = (float(i) - float(kFloorPointsMax / 2)) * kPointSpacing;
    Vec4 p{o->position.x + dx * along, o->position.y, o->position.z + dz * along, 1.0f};
    float height = 0;
    if (!wp9b_floor_height(p, nullptr, &height)) continue;
    p.y = height;
    work->point[work->count++] = p;
  }
  uint16_t left;
  std::memcpy(&left, e->parameters, 2);
  left = uint16_t(left ? left - 1 : 0);
  std::memcpy(e->parameters, &left, 2);
  if (left == 0) end(e);
}

void ascr_111_effect_update(EffectInstance* e) {
  const uint8_t kind = uint8_t(e->id >> 24);
  if (kind == kParticles)
    ascr_111_particles(e);
  else if (kind == kFloorPoints)
    ascr_111_floor_points(e);
}
