// Area 0x408: the room of visions, entered only by events. Each visit plays the first of its four
// visions whose flag is still clear, and the exit that vision opens leads on.
#include <cstring>
#include <iterator>

#include "game/area/area_scripts.h"
#include "game/area/ascr_controllers.h"
#include "game/area/ascr_event_kit.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage4b.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_services.h"
#include "game/event/event_player.h"
#include "game/flow/progress.h"
#include "game/object/game_object.h"
#include "game/record/game_record.h"
#include "game/record/player_variant.h"
#include "game/resource/c_resource.h"
#include "game/stage/area_state.h"

namespace {

constexpr uint32_t kVisionFlags[] = {294, 295, 296, 298};
constexpr uint32_t kFlagVisionTaken = 136;
constexpr int32_t kEventFile = 196;

// Ours: the visions' props; the second table only for the other costume.
constexpr AreaObjectRecord kObjects[] = {{0, 5, 0x14, 0, 0, 1, {}, 0, 0, 0, 400}, {-1}};
constexpr AreaObjectRecord kObjects2[] = {{0, 5, 0x58, 0, 0, 1, {}, 0, 0, 0, -400}, {-1}};

// Condition indices are ours.
constexpr TriggerRecord kTriggers[] = {
    {0, {0, 0}, 0, 1, kAccept408Vision0},
    {1, {0x309, 0}, 0, 2, kAccept408Flag3072Set},
    {0, {1, 0}, 0, 1, kAccept408Vision1},
    {1, {0x504, 0}, 0, 2, kAccept408Flag3073Set},
    {0, {2, 0}, 0, 1, kAccept408Vision2},
    {1, {0x406, 2}, 0, 2, kAccept408Flag3074Set},
    {0, {3, 0}, 0, 1, kAccept408Vision3},
    {1, {0x406, 0}, 0, 2, kAccept408Flag3075Set},
    {-1},
};

constexpr ControllerDescriptor kControllerList[] = {
    {kCtlE408aEffect, "E408A_EFFECT_CONTROL"},   {kCtlE408bEffect, "E408B_EFFECT_CONTROL"},
    {kCtlE408cLifeFull, "E408C_PL_LIFE_FULL"},   {kCtlE408aPrefetch, "E408A_PREFETCH"},
    {kCtlE408dNextArea, "E408D_NEXT_AREA_READ"}, {},
};

bool flag(uint32_t n) { return game_flag_test(n); }

// The vision the visit plays: the first whose flag is clear, 4 when all were seen.
uint32_t vision() {
  uint32_t n = 0;
  while (n < std::size(kVisionFlags) && flag(kVisionFlags[n])) ++n;
  return n;
}

}  // namespace

void ascr_408_main() {
  // The room's entry table lies in zero-filled storage: every door is (0, 0, 0), yaw 0.
  static const AreaEntryPoint kZeroEntries[1] = {};
  if (g_AreaState.step != 0) return;
  ascr_setup_begin();
  ascr_place_player(kZeroEntries);
  area_spawn_objects(kObjects);
  if (pl_variant_get(&game_player(), 2) != 1) area_spawn_objects(kObjects2);
  ascr_install_controllers(kControllerList);
}

void ascr_408_event_setup() {
  const uint32_t n = vision();
  if (n < std::size(kVisionFlags)) {
    progress().mask_a |= uint8_t(1u << n);
    res_request_by_kind(1, 2, nullptr);
    res_request_by_kind(4, 0x20, nullptr);
    res_request_by_kind(1, 5, nullptr);
    if (n < 3) res_request_by_kind(3, 11, nullptr);
  }
  res_request_file(kEventFile);
  ascr_register_triggers(kTriggers);
}

int32_t ascr_408_accept_vision(uint32_t n) {
  if (vision() != n) return 0;
  if (n < 2) game_flag_set(kFlagVisionTaken);
  return 1;
}
int32_t ascr_408_accept_vision0() { return ascr_408_accept_vision(0); }
int32_t ascr_408_accept_vision1() { return ascr_408_accept_vision(1); }
int32_t ascr_408_accept_vision2() { return ascr_408_accept_vision(2); }
int32_t ascr_408_accept_vision3() { return ascr_408_accept_vision(3); }
int32_t ascr_408_accept_flag3072_set() { return flag(3072); }
int32_t ascr_408_accept_flag3073_set() { return flag(3073); }
int32_t ascr_408_accept_flag3074_set() { return flag(3074); }
int32_t ascr_408_accept_flag3075_set() { return flag(3075); }

// ---- The events' controllers.

namespace {

constexpr uint32_t kOrbId = 0x181f0230, kRingId = 0x191f0230;
constexpr uint32_t kEventEffects = 2;
constexpr uint32_t kOrbActor = 3;

// The first set is given; the other two are ours.
constexpr AscrOrbParams kOrbA = {{30, 60, 10, 20, 10}, 18.0f};
constexpr AscrOrbParams kRingB = {{40, 80, 10, 30, 10}, 24.0f};
constexpr AscrOrbParams kOrbB = {{30, 90, 10, 20, 10}, 16.0f};
constexpr Vec4 kRingAt = {-768, 900, -1558, 1};

constexpr uint16_t kE408aFrame = 6014, kE408bRingFrame = 960, kE408bOrbFrame = 1780;
constexpr int32_t kFilesA[] = {367, 406, 481, -1}, kFilesD[] = {367, 481, -1};  // ours

// The effect at the actor's model root, when the actor and its model are there.
bool orb_on_actor(const AscrOrbParams& params) {
  GameObject* actor = event_actor(kOrbActor);
  if (!actor || !actor->model) return false;
  ascr_orb_effect(kOrbId, actor->model->root.row[3], params);
  return true;
}

}  // namespace

EffectInstance* ascr_orb_effect(uint32_t id, const Vec4& at, const AscrOrbParams& params) {
  EffectInstance* e = effect_create(id, kEventEffects);
  if (!e) return nullptr;
  e->position = at;
  e->prev_position = at;
  std::memcpy(e->parameters, params.phases, sizeof params.phases);
  std::memcpy(e->parameters + 12, &params.radius, sizeof params.radius);
  return e;
}

void E408A_EFFECT_CONTROL(ControllerState* state) {
  if (ascr_event_skipped()) return;
  if (state->step == 0) state->step = 1;
  if (state->step != 1 || progress().event_frame < kE408aFrame) return;
  if (orb_on_actor(kOrbA)) state->step = 2;
}

void E408B_EFFECT_CONTROL(ControllerState*) {
  if (ascr_event_skipped()) return;
  const uint16_t frame = progress().event_frame;
  if (frame == kE408bRingFrame) ascr_orb_effect(kRingId, kRingAt, kRingB);
  if (frame == kE408bOrbFrame) orb_on_actor(kOrbB);
}

void E408C_PL_LIFE_FULL(ControllerState* state) { ascr_life_full_control(state); }
void E408A_PREFETCH(ControllerState* state) { ascr_next_area_read_control(state, 3, kFilesA); }
void E408D_NEXT_AREA_READ(ControllerState* state) {
  ascr_next_area_read_control(state, 1, kFilesD);
}
