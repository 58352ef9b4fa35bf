// Area 0x504: the bay with the sailing ship. Once its last event's flag (3079) is set the ship
// gathers speed out of the bay (groups 2-4 of the first stage model and the ship's three
// objects move together); the bay's water stands still and the glare and edge filters follow
// the events.
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <utility>

#include "class/c_model_ops.h"
#include "emu/memory/console_memory.h"
#include "game/area/area_scripts.h"
#include "game/area/ascr_controllers.h"
#include "game/area/ascr_model_parts.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage5.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_services.h"
#include "game/event/event_player.h"
#include "game/flow/progress.h"
#include "game/flow/state_words.h"
#include "game/object/game_object.h"
#include "game/object/object_manager.h"
#include "game/player/character_switch.h"
#include "game/record/game_record.h"
#include "game/resource/c_resource.h"
#include "game/screenfx/screenfx_services.h"
#include "game/stage/area_state.h"
#include "game/stage/scene.h"
#include "game/stage/stage_model.h"
#include "game/stage/water.h"
#include "sdk/vu0_math.h"

namespace {

// Runs the bay in two parts. At step 0 ascr_504_main places the objects, picks the visible ship
// groups from the flags and starts the sounds; on other steps it updates the filters and water,
// then moves the ship. The ship's motion is kept in ascr_504_ship and its phase in
// g_AreaState.script_bytes[1]. Events are prepared by ascr_504_event_setup, admitted by accept
// tests on the flags, and served by three controllers, one of which creates the splash effects
// that ascr_504_splash_update then carries along.
constexpr uint32_t kFlagSunk = 295, kFlagE504aSeen = 306, kFlagE504bSeen = 308;
constexpr uint32_t kFlagGateOpen = 289, kFlagE504cSeen = 301, kFlagFlooded = 300;
constexpr uint32_t kFlagE504fSeen = 310, kFlagE504fReady = 307, kFlagSails = 3079;
constexpr int32_t kEventFile = 625;

constexpr AreaEntryPoint kEntries[] = {{863, 299, 2798, 0x4e5}};

// Positions and keys are ours, but for the ship's pieces 0xd8 and 0xd9. The three pieces are
// the placed copies (number 1) that stay hidden until the ship sets off (flag 3079).
constexpr AreaObjectRecord kObjects[] = {
    {0, 5, 0x71, 0, 0, 1, {}, 0, 900, 299, 2600},
    {0, 5, 0x45, 0, 0, 1, {}, 0, 700, 299, 2500},
    {0, 5, 0x45, 0, 1, 1, {}, 0, 1100, 299, 2500},
    {0, 5, 0xd8, 0, 1, 1, {}, 0, 2000, 0, 1500},
    {0, 5, 0xd9, 0, 1, 1, {}, 0, 2000, 0, 1500},
    {0, 5, 0xde, 0, 1, 1, {}, 0, 2000, 200, 1500},
    {-1},
};
constexpr AreaObjectRecord kSunkObjects[] = {{0, 5, 0x72, 0, 0, 1, {}, 0, 2000, 0, 1500}, {-1}};

// Condition indices are ours.
constexpr TriggerRecord kTriggers[] = {
    {1, {0x503, 3}, 0, 1, kAccept504Exit503},     {0, {0, 0}, 0, 2, kAccept504E504a},
    {0, {1, 0}, 0, 2, kAccept504E504b},           {2, {0, 0}, 0, 2, kAccept504Msg0},
    {1, {0x108, 6}, 0, 3, kAccept504Flag3073Set}, {0, {5, 0}, 0, 4, kAccept504E504f},
    {1, {0x507, 0}, 0, 5, kAccept504Flag3074Set}, {-1},
};

constexpr ControllerDescriptor kControllerList[] = {
    {kCtlT504aUnitDispOff, "T504A_SCR_UNIT_DISP_OFF"},
    {kCtlT504eKoteLevel, "T504E_KOTE_LEVEL_CHANGE"},
    {kCtlE504fSplash, "E504F_NANBANSEN_SPLASH"},
    {},
};

constexpr AreaAmbientSound kSounds[] = {{0x1006080f, 0, false, {}}, {0x1106080f, 1, false, {}}};

// The bay's two water surfaces (their boxes are ours).
constexpr uint32_t kWaterCount = 2;
constexpr AscrWaterBox kWaterBoxes[kWaterCount] = {{{-6000, 0, -6000}, {6000, 0, 6000}},
                                                   {{0, 0, 0}, {3000, 0, 4000}}};
constexpr uint32_t kTextured = 4;

// Filter module kinds and the per-frame switches.
constexpr int32_t kBloomGlare = 9, kEdgeAntialias = 10;
constexpr uint8_t kLetterA = 0, kLetterB = 1, kLetterC = 2, kLettersWatched = 5;
constexpr uint16_t kStillFrom = 5, kEdgeOffFrom = 3441, kSwitchOffLast = 3640;

// The ship.
constexpr float kAcceleration = 1.0f / 2400.0f, kTopSpeed = 1.0f;
constexpr uint32_t kSailFrames = 10800;
constexpr uint16_t kSnapFrame = 2;
constexpr float kSnapZ = -2800.0f, kShipObjectsBehind = 1500.0f;
constexpr uint8_t kShipKinds[] = {0xd8, 0xd9, 0xde};
constexpr uint16_t kLightingBit = 0x02;

bool flag(uint32_t n) { return game_flag_test(n); }
bool event_runs() { return (state_word_a() & kSAEventRuns) != 0; }

}  // namespace

// Its values count only after ship_step has entered phase 1 and filled them in. The matrix holds
// the displacement since departure, not a world position.
AscrShip ascr_504_ship;

// The static cache is handed over on each call, so setup and the per-frame code work from the same
// list. Callers that touch the surfaces must allow for null, as filters_and_water does.
WaterSurface* ascr_504_waters() {
  static AscrWaterList cache;
  return ascr_water_list(cache, kWaterBoxes, kWaterCount, kTextured);
}

namespace {

void group_show(uint32_t group, bool shown) { ascr_stage_model_group_show(0, group, shown); }

// Groups 3 and 4 are alternatives chosen by flag 306, and group 2 stands with either. Flag 295
// hides all three.
void ship_groups_at_start() {
  if (flag(kFlagSunk)) {
    group_show(2, false), group_show(3, false), group_show(4, false);
    return;
  }
  group_show(2, true);
  group_show(3, !flag(kFlagE504aSeen));
  group_show(4, flag(kFlagE504aSeen));
}

// Steps 2-5: the filters and the water by the events; the objects' auxiliary draw switch.
void filters_and_water() {
  const bool in_event = event_runs();
  if (ScreenEffectModule* m = screfc_find_module(kBloomGlare, nullptr)) m->enable = !in_event;
  WaterSurface* waters = ascr_504_waters();
  for (uint32_t i = 0; waters && i < kWaterCount; ++i) {
    waters[i].grid.ready = 1;
    // Cleared on each call before the event test, so the water moves again by itself once no event
    // asks for a pause.
    waters[i].grid.paused = 0;
  }
  uint8_t edge = 1;
  const ProgressRecord& p = progress();
  // Only letters 0 to 4 get past this. From event frame 5 both surfaces pause, and for letter 0
  // the edge filter also goes off from frame 3441; at 3440 it is still on.
  if (in_event && p.event_letter < kLettersWatched) {
    if (p.event_frame >= kStillFrom)
      for (uint32_t i = 0; waters && i < kWaterCount; ++i) waters[i].grid.paused = 1;
    if (p.event_letter == kLetterA && p.event_frame >= kEdgeOffFrom) edge = 0;
    // The camera test that would take the surfaces' ready words to 0 names no camera value
    // here: the surfaces stay drawn.
  }
  if (ScreenEffectModule* m = screfc_find_module(kEdgeAntialias, nullptr)) m->enable = edge;
}

void ship_step() {
  if ((state_word_b() & kPauseStageObjects) || flag(kFlagSunk)) return;
  AscrShip& s = ascr_504_ship;
  uint8_t& phase = g_AreaState.script_bytes[1];
  if (phase == 0) {
    if (!flag(kFlagSails)) return;
    phase = 1;
    Vu0IdentityMatrix(s.matrix);
    s.speed = 0;
    s.frames = 0;
    s.acceleration = kAcceleration;
    group_show(3, false);
    group_show(4, true);
    return;
  }
  if (phase != 1) return;
  // The count matters only until flag 308 is set. Its old value is compared, so counts 0 to 10800
  // still move the ship, 10801 calls in all, and after that it holds its place. Once the flag is
  // set the count is skipped and the ship moves on.
  if (!flag(kFlagE504bSeen) && s.frames++ > kSailFrames) return;
  // Speed grows by 1/2400 a call, so the top of 1 unit a call is reached after about 2400 calls
  // and some 1200 units, and is then held.
  s.speed = s.speed < kTopSpeed ? s.speed + s.acceleration : kTopSpeed;
  s.matrix.row[3].z -= s.speed;
  const ProgressRecord& p = progress();
  const bool snapped = event_runs() && p.event_letter == kLetterB && p.event_frame == kSnapFrame;
  if (snapped) {
    s.matrix.row[3].z = kSnapZ;
    s.speed = kTopSpeed;
  }
  if (StageModel* m = scr_slot_model(0))
    for (uint32_t g = 2; g <= 4; ++g) scr_group_set_param(m, g, s.matrix);
  const bool unlit = event_runs() && p.event_letter == kLetterC;
  for (uint8_t kind : kShipKinds) {
    GameObject* o = obj_find(5, kind, 0);
    if (!o) continue;
    // The groups take a displacement but the objects keep world positions. They were placed at z
    // 1500, so the snap to -2800 puts them at -2800 + 1500 = -1300. On other frames they take the
    // same step as the matrix, which keeps them in line with the groups.
    o->position.z = snapped ? s.matrix.row[3].z + kShipObjectsBehind : o->position.z - s.speed;
    if (unlit)
      o->flags &= ~kLightingBit;
    else
      o->flags |= kLightingBit;
  }
}

}  // namespace

void ascr_504_main() {
  if (g_AreaState.step != 0) {
    ascr_ambient_keep(kSounds, std::size(kSounds));
    filters_and_water();
    ship_step();
    return;
  }
  ascr_setup_begin();
  scrfx_set_stage_data(0, emu::to_addr(ascr_504_waters()), 0);
  ascr_place_player(kEntries);
  area_spawn_objects(kObjects);
  ship_groups_at_start();
  if (flag(kFlagSunk)) area_spawn_objects(kSunkObjects);
  ascr_install_controllers(kControllerList);
  ascr_ambient_start(kSounds, std::size(kSounds));
}

void ascr_504_event_setup() {
  ProgressRecord& p = progress();
  auto parts = [](std::initializer_list<std::pair<int32_t, int32_t>> list) {
    for (const auto& r : list) res_request_by_kind(r.first, r.second, nullptr);
  };
  if (!flag(kFlagE504aSeen) && flag(kFlagGateOpen)) {
    p.mask_a |= 0x1;
    parts({{1, 0}, {4, 15}, {1, 3}, {4, 40}, {3, 11}, {3, 35}, {3, 21}});
  }
  // Flag 306 is not tested here, so the second event is made ready even while the first is unseen
  // and can follow it without another setup. Its accept test is what holds the order.
  if (!flag(kFlagE504bSeen) && flag(kFlagGateOpen)) {
    p.mask_a |= 0x2;
    parts({{1, 0}, {4, 15}, {1, 3}, {4, 40}, {3, 11}});
  }
  if (!flag(kFlagE504cSeen) && flag(kFlagSunk)) {
    p.mask_a |= 0x4;
    parts({{1, 0}, {4, 15}, {3, 11}});
  }
  if (!flag(kFlagFlooded) && flag(kFlagE504cSeen)) {
    p.mask_a |= 0x10;
    parts({{1, 0}, {4, 15}, {3, 35}});
  }
  if (!flag(kFlagE504fSeen) && flag(kFlagE504fReady)) p.mask_a |= 0x20;
  res_request_file(kEventFile);
  ascr_register_triggers(kTriggers);
}

// Refuses only between the first event and the second, when flag 306 is set and 308 is clear.
// ascr_504_accept_msg0 is the exact opposite, so the message row passes just when this exit does
// not.
int32_t ascr_504_accept_exit503() { return !flag(kFlagE504aSeen) || flag(kFlagE504bSeen); }
int32_t ascr_504_accept_e504a() { return !flag(kFlagE504aSeen) && flag(kFlagGateOpen); }
int32_t ascr_504_accept_e504b() {
  if (!flag(kFlagE504aSeen) || !flag(kFlagGateOpen) || !flag(3072) || flag(kFlagE504bSeen))
    return 0;
  // A side effect of accepting: flag 3080 is already set when this returns 1, and a refused call
  // does not touch it.
  game_flag_set(3080);
  return 1;
}
int32_t ascr_504_accept_msg0() { return flag(kFlagE504aSeen) && !flag(kFlagE504bSeen); }
int32_t ascr_504_accept_flag3073_set() { return flag(3073); }
int32_t ascr_504_accept_e504f() { return !flag(kFlagE504fSeen) && flag(kFlagE504fReady); }
int32_t ascr_504_accept_flag3074_set() { return flag(3074); }

// ---- The events' controllers.

namespace {

constexpr uint32_t kCoverGroup = 1;
constexpr uint32_t kFlagCoverBack = 3076;
constexpr uint32_t kSplashId = 0x00ff0000, kSprayId = 0x02ff0002;
constexpr uint32_t kEventEffects = 2;
constexpr uint32_t kShipOwnerSlot = 1;
constexpr uint16_t kSplashFrames[] = {20, 50, 91, 115, 130, 150, 135};
constexpr uint16_t kSprayEvery = 20;
constexpr uint32_t kSprays = 8;
constexpr uint8_t kModeFirst = 1, kModeNext = 0;

EffectInstance* splash(uint32_t id, GameObject* owner, uint16_t frame, uint8_t mode) {
  EffectInstance* e = effect_create(id, kEventEffects);
  if (!e) return nullptr;
  e->update = effect_routine_id(ascr_504_splash_update);
  e->owner = owner;
  std::memcpy(e->parameters, &frame, sizeof frame);
  e->parameters[3] = mode;
  return e;
}

}  // namespace

// The splash instances (kinds 0 and 1 rise from the water under their owner, kind 2 is spray):
// each stands on the water's height at its owner's place and lives its set frames.
void ascr_504_splash_update(EffectInstance* e) {
  constexpr uint8_t kLives[3] = {40, 40, 24};
  const uint8_t kind = uint8_t(e->id >> 24);
  GameObject* owner = e->owner.get();
  // Tested before kLives is indexed, so a kind above 2 cannot read past its three entries. An
  // effect whose owner is gone ends here too.
  if (kind > 2 || !owner) {
    e->flags |= kEffectKillAfter;
    return;
  }
  const float level = water_level_at(owner->position);
  e->prev_position = e->position;
  e->position = Vec4{owner->position.x, level == kWaterNoLevel ? owner->position.y : level,
                     owner->position.z, 1};
  // Counts updates, so kinds 0 and 1 end on their 40th and kind 2 on its 24th.
  if (++e->state[0] >= kLives[kind]) e->flags |= kEffectKillAfter;
}

void T504A_SCR_UNIT_DISP_OFF(ControllerState* state) {
  StageModel* second = scr_slot_model(1);
  if (state->step == 0) {
    if (second) model_hide_group(&second->base, kCoverGroup);
    // The step moves on even when there is no second model, so the hiding is tried once and not
    // repeated.
    state->step = 1;
    return;
  }
  if (state->step == 1 && flag(kFlagCoverBack)) {
    if (second) model_show_group(&second->base, kCoverGroup);
    state->step = 2;
  }
}

void T504E_KOTE_LEVEL_CHANGE(ControllerState* state) {
  if (state->step != 0) return;
  pl_weapon_equip(&game_player(), 1);
  state->step = 1;
}

void E504F_NANBANSEN_SPLASH(ControllerState* state) {
  GameObject* owner = event_actor(kShipOwnerSlot);
  // Without the actor the step stays put, so the first splash waits until there is an owner to
  // rise from.
  if (!owner) return;
  const uint16_t frame = progress().event_frame;
  if (state->step == 0) {
    splash(kSplashId, owner, frame, kModeFirst);
    state->step = 1;
  }
  // The range test keeps step - 1 within the seven entries, and a call uses at most one of them:
  // at frame 20 step 1 makes its splash and becomes 2. The last entry, 135, is lower than the 150
  // before it, so it is already due on the call after that one.
  if (state->step >= 1 && state->step <= std::size(kSplashFrames) &&
      frame >= kSplashFrames[state->step - 1]) {
    splash(kSplashId, owner, frame, kModeNext);
    ++state->step;
  }
  // Frame 0 passes as well, so eight sprays come at frames 0, 20, 40 and so on, whatever the step,
  // for as long as the controller is called with an owner.
  if (frame % kSprayEvery == 0)
    for (uint32_t i = 0; i < kSprays; ++i) splash(kSprayId, owner, 0, kModeNext);
}
