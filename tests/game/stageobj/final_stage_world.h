#pragma once
// The world of the final stage's kinds: what their tests change is put back, and the joints,
// parts and spheres they look at are read in one place.
#include <vector>

#include "class/c_model.h"
#include "game/flow/progress.h"
#include "game/object/collision_sphere.h"
#include "game/record/game_record.h"
#include "game/sound/sound_manager.h"
#include "game/stage/area_state.h"
#include "stageobj_world.h"

namespace sotest {

class FinalStageWorld : public StageObjWorld {
 protected:
  void TearDown() override {
    g_AreaState = AreaState{};
    progress().event_frame = 0;
    progress().script_status = 0;
    game_record().difficulty = 1;
    sound_manager().stop_count = 0;
    StageObjWorld::TearDown();
  }
  static const Vec4& jt(const GameObject* o, uint32_t j) {
    return model_joint(o->model.get(), j)->local.row[3];
  }
  static float jz(const GameObject* o, uint32_t j) { return jt(o, j).z; }
  static int16_t yaw(const GameObject* o, uint32_t j) {
    return model_joint(o->model.get(), j)->angles[1];
  }
  // Where sphere i stands: its matrix's translation.
  static Vec4 sphere_at(const GameObject* o, uint32_t i) {
    const CollisionSphere& s = o->spheres.get()[i];
    return s.joint.get() != nullptr ? s.joint.get()->row[3] : Vec4{};
  }
  static bool hidden(const GameObject* o, uint32_t p) {
    return model_part(o->model.get(), p)->flags & kPartHidden;
  }
  static std::vector<uint32_t> shown_parts(const GameObject* o) {
    std::vector<uint32_t> out;
    for (uint32_t p = 0; p < o->model.get()->part_count; ++p)
      if (!hidden(o, p)) out.push_back(p);
    return out;
  }
};

}  // namespace sotest
