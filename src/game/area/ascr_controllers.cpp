#include "game/area/ascr_controllers.h"

#include "class/c_motion_services.h"
#include "game/camera/camera.h"
#include "game/effect/effect_services.h"
#include "game/flow/progress.h"
#include "game/loader/loader.h"
#include "game/menu/hud.h"
#include "game/menu/menu_services.h"
#include "game/player/character_records.h"
#include "game/record/game_record.h"

namespace {
constexpr uint32_t kEventEffects = 2;
constexpr uint32_t kCameraFixed = 3;
constexpr uint8_t kEventSkipped = 3, kEventEnded = 4;
}  // namespace

bool ascr_event_over() {
  const uint8_t s = progress().script_status;
  return s == kEventSkipped || s == kEventEnded;
}

void ascr_effect_control(ControllerState* state, const AreaEffectAction* actions, size_t count) {
  const uint16_t frame = progress().event_frame;
  while (state->step < count) {
    const AreaEffectAction& a = actions[state->step];
    if (frame < a.frame) return;
    const bool repeats = a.last > a.frame;
    if (!repeats || frame <= a.last) {
      for (uint32_t n = 0; n < a.count; ++n) {
        EffectInstance* e = effect_create(a.id, kEventEffects);
        if (!e) break;
        if (a.setup) a.setup(e, n);
      }
    }
    // A repeating action holds the walk until its last frame has passed.
    if (repeats && frame < a.last) return;
    ++state->step;
  }
}

void ascr_camera_control(ControllerState* state, const AreaCameraCut& cut) {
  if (state->step != 0) return;
  state->word = progress().event_frame;
  if (Camera* camera = cam_game_camera()) {
    camera->eye.x = cut.eye[0];
    camera->eye.y = cut.eye[1];
    camera->eye.z = cut.eye[2];
    camera->pitch = cut.pitch;
    camera->yaw = cut.yaw;
    camera->roll = cut.roll;
    camera->focal_length = cut.focal;
    cam_set_mode(camera, kCameraFixed);
  }
  state->step = 1;
}

void ascr_next_area_read_control(ControllerState* state, uint16_t frame, const int32_t* ids) {
  if (state->step != 0 || progress().event_frame < frame) return;
  loader_next_area_read(ids);
  state->step = 1;
}

void ascr_life_full_control(ControllerState*) {
  if (!ascr_event_over()) return;
  pl_refill(&game_player());
  hud_init_from_player(&hud_state());
}

void ascr_end_game(bool ending) {
  GameRecord& r = game_record();
  r.state = kGameStateEnd;
  r.step = 0;
  r.sub_step = 0;
  if (ending) r.ending_requested = 1;
}
