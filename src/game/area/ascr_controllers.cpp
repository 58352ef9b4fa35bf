/*
 * Runs the shared controller forms on values supplied by each area. The timed ones compare the
 * event frame from progress() with the area's frames and keep their place in state->step, so a
 * call that comes too early changes nothing and a one-time job is not repeated. The other routines
 * act on every call, writing straight to shared state such as the game camera, the game record,
 * the effect manager and the stage models.
 */
#include "game/area/ascr_controllers.h"
#include "game/area/ascr_model_parts.h"

#include "class/c_model_ops.h"
#include "class/c_motion_services.h"
#include "game/camera/camera.h"
#include "game/effect/area_effects_pending.h"
#include "game/effect/effect_families.h"
#include "game/effect/effect_services.h"
#include "game/flow/progress.h"
#include "game/loader/loader.h"
#include "game/menu/hud.h"
#include "game/menu/menu_services.h"
#include "game/player/character_records.h"
#include "game/record/game_record.h"
#include "game/stage/light.h"
#include "game/stage/stage_model.h"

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
  // The walk stops at the first action still to come, so the table must be in frame order. An
  // action with frame 10 and last 12 creates effects on frames 10, 11 and 12 and steps on at 12.
  // If the event frame jumps past 12, that action is dropped, whereas a one-time action still runs
  // late.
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

void ascr_camera_cut(const AreaCameraCut& cut) {
  Camera* camera = cam_game_camera();
  if (!camera) return;
  camera->eye.x = cut.eye[0];
  camera->eye.y = cut.eye[1];
  camera->eye.z = cut.eye[2];
  camera->pitch = cut.pitch;
  camera->yaw = cut.yaw;
  camera->roll = cut.roll;
  camera->focal_length = cut.focal;
  cam_set_mode(camera, kCameraFixed);
}

void ascr_camera_control(ControllerState* state, const AreaCameraCut& cut) {
  if (state->step != 0) return;
  state->word = progress().event_frame;
  ascr_camera_cut(cut);
  state->step = 1;
}

void ascr_next_area_read_control(ControllerState* state, uint16_t frame, const int32_t* ids) {
  if (state->step != 0 || progress().event_frame < frame) return;
  loader_next_area_read(ids);
  state->step = 1;
}

void ascr_life_full_control(ControllerState*) {
  // The state is not used to mark this as done, so the refill repeats on each call while the event
  // is over.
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

const EffectDescription* ascr_area_description(uint32_t n) {
  const uint8_t* block = g_EffectManager.descriptions.get();
  if (!block) return nullptr;
  const auto* head = reinterpret_cast<const EffectDescriptionBlock*>(block);
  // The end is worked out in 64 bits and checked against the bytes held as well as the header's
  // count, so a count larger than the data cannot lead past the block.
  const uint64_t end = sizeof(EffectDescriptionBlock) + uint64_t(n + 1) * sizeof(EffectDescription);
  if (n >= head->count || end > g_EffectManager.descriptions_size) return nullptr;
  return reinterpret_cast<const EffectDescription*>(block + sizeof(EffectDescriptionBlock)) + n;
}

void ascr_described_effects_spawn(uint32_t count) {
  constexpr uint32_t kPlaced = 1;
  for (uint32_t n = 0; n < count; ++n) {
    const EffectDescription* d = ascr_area_description(n);
    if (!d) break;
    fx03_spawn_from_desc_drawn(d, kPlaced);
  }
  // Set even when the loop stopped early or spawned nothing.
  g_EffectManager.placed_effects = 1;
}

void ascr_elevator_control(ControllerState* state, AreaElevator& lift,
                           const AreaElevatorParams& params) {
  const uint16_t frame = progress().event_frame;
  // The starting call only sets the lift up; movement begins with the next one.
  if (state->step == 0) {
    if (frame < params.start) return;
    state->step = 1;
    lift.transform = params.matrix ? *params.matrix
                                   : Mat4{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    lift.speed = params.speed;
    lift.acceleration = params.acceleration;
    return;
  }
  if (frame >= params.end) {
    state->active = 0;
    return;
  }
  lift.transform.row[3].y += lift.speed;
  // The player gets the same raise as the transform, before the speed changes, so the two stay
  // level.
  game_player().position.y += lift.speed;
  if (params.moves_light && !params.light_after_raise)
    light_add_param(params.light_type, params.light_index, lift.speed);
  // The sign of the limit gives the direction. The test comes before the addition, so the speed
  // may pass the limit once: with limit -8 and acceleration -1, -7.5 becomes -8.5 and then holds.
  const bool short_of_limit =
      params.limit < 0 ? lift.speed > params.limit : lift.speed < params.limit;
  if (short_of_limit) lift.speed += lift.acceleration;
  if (params.moves_light && params.light_after_raise)
    light_add_param(params.light_type, params.light_index, lift.speed);
  if (StageModel* model = scr_slot_model(params.model))
    scr_group_set_param(model, params.group, lift.transform);
}

void ascr_stage_group_show(uint32_t group, bool shown) {
  for (uint32_t slot = 0; slot < 2; ++slot) ascr_stage_model_group_show(slot, group, shown);
}
