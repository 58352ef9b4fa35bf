// Area 0xC03: the gate room before stage D. Late in its 'E' event a light orb builds up where
// the event's third actor stands.
#include <cstring>

#include "class/c_model.h"
#include "game/area/area_scripts.h"
#include "game/area/ascr_controllers.h"
#include "game/area/ascr_event_kit.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stagec.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_services.h"
#include "game/event/event_player.h"
#include "game/flow/progress.h"
#include "game/object/game_object.h"
#include "game/resource/c_resource.h"
#include "game/stage/area_state.h"

namespace {

// Readies the room's event and the way on to 0xD01, then adds one light orb late in that event.
// The event's resources are requested just while it is unseen, but its file and the triggers are
// set up regardless. The orb controller waits for its frame, takes its place from an actor's model
// and fills in the effect's parameters; another controller reads the next area's files.
constexpr uint32_t kFlagESeen = 376;
constexpr int32_t kEventFile = 141;

constexpr AreaEntryPoint kEntries[] = {{700, 505, 950, 0x9db}};
constexpr AreaObjectRecord kObjects[] = {{-1}};
// Condition indices are ours.
constexpr TriggerRecord kTriggers[] = {
    {0, {0, 0}, 0, 1, kAcceptCFlag376Clear},
    {1, {0xd01, 0}, 0, 2, kAccept8Flag3072Set},
    {-1},
};
constexpr ControllerDescriptor kControllerList[] = {
    {kCtlEc03aEffect, "EC03A_EFFECT_CONTROL"},
    {kCtlEc03aPreFetch, "EC03A_PRE_FETCH"},
    {},
};
// The next area's files (ours), ended by -1.
constexpr int32_t kNext[] = {138, 406, 481, -1};

constexpr uint16_t kOrbFrame = 5590;
constexpr uint32_t kOrbActor = 3, kOrbCategory = 0x10000002;
// The orb's five phase lengths (build-up, disc, impact, rays, shrink) and its radius.
constexpr int16_t kPhases[5] = {30, 50, 20, 30, 20};
constexpr float kRadius = 18.0f;

}  // namespace

void ascr_c03_main() {
  if (g_AreaState.step != 0) return;
  ascr_setup_begin();
  ascr_place_player(kEntries);
  area_spawn_objects(kObjects);
  ascr_install_controllers(kControllerList);
}

// Bit 0 of mask_a stands for event 0, the one the first trigger starts while flag 376 is clear.
void ascr_c03_event_setup() {
  if (!game_flag_test(kFlagESeen)) {
    progress().mask_a |= 0x1;
    res_request_by_kind(1, 0, nullptr);
    res_request_by_kind(1, 3, nullptr);
    res_request_by_kind(4, 14, nullptr);
    res_request_by_kind(4, 40, nullptr);
    res_request_by_kind(3, 11, nullptr);
  }
  res_request_file(kEventFile);
  ascr_register_triggers(kTriggers);
}

// The five 16-bit lengths fill bytes 0 to 9 and the radius bytes 12 to 15; bytes 10 and 11 are not
// written. The effect's update must read the same layout.
void ascr_c03_effect_params(EffectInstance* e) {
  std::memcpy(e->parameters, kPhases, sizeof kPhases);
  std::memcpy(e->parameters + 12, &kRadius, sizeof kRadius);
}

void EC03A_EFFECT_CONTROL(ControllerState* state) {
  if (ascr_event_skipped()) return;
  if (state->step == 0) state->step = 1;
  // At or past the frame is enough, so the orb still comes if frame 5590 itself is passed over.
  if (state->step != 1 || progress().event_frame < kOrbFrame) return;
  // Set before the actor and the effect are checked, so the orb is tried once: if either is null,
  // it is dropped and not tried again on later frames.
  state->step = 2;
  GameObject* actor = event_actor(kOrbActor);
  if (!actor) return;
  EffectInstance* e = effect_create(kAscrC03OrbId, kOrbCategory);
  if (!e) return;
  // Row 3 of the root matrix holds the translation. Without a model the effect keeps the position
  // it was created with.
  if (actor->model) e->position = actor->model->root.row[3];
  ascr_c03_effect_params(e);
}

void EC03A_PRE_FETCH(ControllerState* state) { ascr_next_area_read_control(state, 0, kNext); }
