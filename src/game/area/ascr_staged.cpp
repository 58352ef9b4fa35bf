// What several of stage D's halls share.
#include "game/area/ascr_staged.h"
#include "game/area/ascr_controllers.h"

#include <initializer_list>

#include "base/calc.h"
#include "emu/memory/console_memory.h"
#include "game/area/ascr_model_parts.h"
#include "game/camera/camera_controller.h"
#include "game/effect/overlay.h"
#include "game/object/game_object.h"
#include "game/record/game_record.h"
#include "game/sound/sound_services.h"
#include "game/stage/stage_model.h"
#include "sdk/vu0_math.h"

// The zone is read anew on every call and no last zone is kept, so the group's state follows the
// camera directly.
void ascr_staged_zone_groups() {
  ascr_stage_group_show(1, cam_current_zone(&game_record().camera_controller) != 1);
}

void ascr_staged_overlays() {
  for (uint32_t preset : {7u, 8u, 11u}) effect_overlay_setup(preset);
}

namespace {

Mat4 g_unpivot, g_turn;  // scratch of both routines

void to_pivot(const AscrPivot& p, Mat4* out) {
  Vu0IdentityMatrix(*out);
  out->row[3] = Vec4{-p.point.x, -p.point.y, -p.point.z, 1};
}

void sound(const AscrPivot& p, uint32_t id, GameObject* object, uint32_t flags) {
  if (id == 0) return;
  se_request(id, int32_t(emu::to_addr(object)), p.placed ? &p.point : nullptr, flags, 0, 0, 0);
}

}  // namespace

// Only the shift to the pivot is written here and the stage model is left alone. A turn rebuilds
// that shift itself, so it does not rely on this matrix.
void ascr_pivot_start(const AscrPivot& pivot, GameObject* object, Mat4* out) {
  to_pivot(pivot, out);
  sound(pivot, pivot.start_sound, object, 0);
}

void ascr_pivot_turn(const AscrPivot& pivot, GameObject* object, int16_t x, int16_t y, int16_t z,
                     float scale, Mat4* out) {
  to_pivot(pivot, out);
  // The way back is taken while the matrix is still a pure shift, since a rigid inverse would not
  // hold once the scale is in.
  Vu0InvertRigidMatrix(g_unpivot, *out);
  if (object && object->sub_state != 0) sound(pivot, pivot.turn_sound, object, 0);
  sound(pivot, pivot.keep_sound, object, 4);
  calc_rot_matrix_xyz(g_turn, AngleVec{x, y, z});
  for (uint32_t r = 0; r < 3; ++r) Vu0ScaleVector3(g_turn.row[r], g_turn.row[r], scale);
  Vu0MultiplyMatrix(*out, g_turn, *out);
  // The pivot maps to itself: with it at x = 100, scale 2 and no turn, x = 110 becomes 10, then
  // 20, then 120.
  Vu0MultiplyMatrix(*out, g_unpivot, *out);
  // The caller's matrix is complete even if the slot has no model.
  if (StageModel* m = scr_slot_model(pivot.slot)) scr_group_set_param(m, pivot.group, *out);
}
