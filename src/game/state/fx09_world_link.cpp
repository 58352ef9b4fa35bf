#include "game/state/fx09_world_link.h"

#include "game/effect/fx09_world.h"
#include "game/object/game_object.h"

namespace {

constexpr uint8_t kPartClass = 4;
// The effect block: the joint-point count first and the main hit joint fourth in its header,
// then the joint-point and the joint-list tables.
constexpr uint32_t kPointCount = 0, kHitJointMain = 3;
constexpr uint32_t kPointTable = 0, kListTable = 1;
// Nothing lowers the player's global gauge yet, so it reads full.
constexpr int32_t kFullGauge = 100;

bool object_of(const GameObject* o, FxObjectView* v) {
  v->object_class = o->class_id;
  const GameObject* parent = o->class_id == kPartClass ? o->owner.get() : nullptr;
  v->parent_class = parent ? int16_t(parent->class_id) : int16_t(-1);
  v->flags = o->flags;
  v->state = o->state;
  v->sub_state = o->sub_state;
  v->position = o->position;
  v->model = o->model.get();
  const MotionController* motion = o->motion_links.motion.get();
  v->motion_flags = motion ? motion->prev_event : 0;
  v->hit_joint_main = o->effect_params[kHitJointMain];
  v->joint_point_count = o->effect_params[kPointCount];
  v->joint_points = o->effect_data[kPointTable].addr;
  v->joint_lists = o->effect_data[kListTable].addr;
  v->trail_flags = nullptr;  // objects keep no trail-flag word yet
  return true;
}

void change_flags(GameObject* o, uint16_t set, uint16_t clear) {
  o->flags = uint16_t((o->flags | set) & ~clear);
}

}  // namespace

void fx09_world_link_install() {
  Fx09World w;
  w.object = object_of;
  w.change_flags = change_flags;
  w.player_gauge = [] { return kFullGauge; };
  fx09_set_world(w);
}
