// Area 0x203: a hall with six positioned ambient sounds and the events E203A, E203B, E203C and
// T203B; parts of the two stage models are marked as the story advances.
#include <initializer_list>

#include "class/c_task.h"
#include "game/area/area_scripts.h"
#include "game/area/ascr_controllers.h"
#include "game/area/ascr_helpers.h"
#include "game/area/ascr_model_parts.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage2.h"
#include "game/effect/effect_services.h"
#include "game/effect/fx14.h"
#include "game/flow/progress.h"
#include "game/loader/loader.h"
#include "game/record/game_record.h"
#include "game/resource/c_resource.h"
#include "game/sound/sound_services.h"
#include "game/stage/area_state.h"
#include "game/stage/scene.h"

namespace {

constexpr AreaEntryPoint kEntries[] = {
    {19300, 700, 21600, 0x400}, {21300, 700, 19700, 0}, {20000, 700, 19600, 0}};

constexpr AreaObjectRecord kListA[] = {
    {0, 5, 0x33, 0, 1, 1, {}, 0, 20000, 699.74f, 19426},
    {0, 5, 0x14, 0, 0, 1, {0x601, 0xc01, 0x161, 1, 0, 0}, 0x82c, 17844, 700, 20854},
    {0, 5, 0x5f, 0, 0, 1, {0x80e, 0xc03, 0x163, 1, 0, 0}, 0x500, 21898, 714, 21114},
    {0, 5, 0x14, 0, 0, 1, {0x62a, 0xc06, 0xfa, 0x14, 0, 0}, 0xd54, 20530, 712, 21010},
    {0, 5, 0x14, 0, 0, 1, {0x636, 0xc05, 0xb1, 1, 0, 0}, 0x1000, 20528, 700, 19694},
    {-1},
};
constexpr AreaObjectRecord kListB[] = {{0, 5, 0x34, 0, 0, 1, {}, 0, 21231, 726, 19584}, {-1}};

// The reach of every placed one; the third lies far out as the area's data has it.
constexpr float kReach = 99991.0f;
// The first record has its flag false and no position; the other five carry a place and kReach.
// The same array and count go to ascr_ambient_start and ascr_ambient_keep, so both work on one
// list.
constexpr AreaAmbientSound kSounds[] = {
    {0x1006080f, 0, false, {}},
    {0x1106080f, 1, true, {19069, 700, 21973}, kReach},
    {0x1206080f, 2, true, {204186, 700, 22243}, kReach},
    {0x1306080f, 3, true, {20694, 700, 21638}, kReach},
    {0x1406080f, 4, true, {20116, 700, 19442}, kReach},
    {0x1606080f, 5, true, {20116, 700, 19442}, kReach},
};

constexpr TriggerRecord kTriggers[] = {
    {1, {0x202, 1}, 0, 1, 0},
    {1, {0x205, 0}, 0, 2, kAccept203Flag262},
    {1, {0x204, 0}, 0, 4, kAccept203Flag449},
    {0, {0, 0}, 0, 0, kAccept203A},
    {0, {1, 0}, 0, 0, kAccept203B},
    {0, {2, 0}, 0, 0, kAccept203C},
    {5, {0, 0}, 0, 0, kAccept203Flag448Clear},
    {5, {1, 0}, 0, 3, kAccept203Flag449Clear},
    {1, {0x205, 0}, 0, 0, kAccept203Flag3076},
    {2, {0, 0}, 0, 6, 0},
    {2, {1, 0}, 0, 7, 0},
    {2, {2, 0}, 0, 2, kAccept203Sound},
    {2, {3, 0}, 0, 8, kAccept203Msg3},
    {-1},
};

constexpr ControllerDescriptor kControllerList[] = {
    {kCtlT203bCamera, "T203B_CAMERA_CONTROL"},   {kCtlE203aObjSet, "E203A_OBJ_SET"},
    {kCtlT203bEffect, "T203B_EFFECT_CONTROL"},   {kCtlE203aEffect, "E203A_EFFECT_CONTROL"},
    {kCtlE203cEffect, "E203C_EFFECT_CONTROL"},   {kCtlE203aNextArea, "E203A_NEXT_AREA_READ"},
    {},
};

constexpr int32_t kEventFile = 600;
constexpr uint16_t kPreroll = 400;
constexpr uint32_t kPartMark = 0x40;
constexpr uint32_t kMessageSound = 0x6080f;

bool flag(uint32_t n) { return game_flag_test(n); }

// The exact opposite of the test in ascr_203_accept_a: list B is held back just when event A is
// due, and E203A_OBJ_SET then places it. With 452 set and 262 clear this gives false; any other
// pair gives true.
bool list_b_stands() { return flag(262) || !flag(452); }

// A frame at a time, inside the area load's task; a caller outside any task cannot wait.
void wait_loader() {
  while (loader_busy() && g_TaskManager.current) task_sleep(1);
}

void mark(uint32_t slot, std::initializer_list<uint32_t> parts) {
  for (uint32_t part : parts) ascr_stage_part_flag(slot, part, kPartMark);
}
void unmark(uint32_t slot, std::initializer_list<uint32_t> parts) {
  for (uint32_t part : parts) ascr_stage_part_unflag(slot, part, kPartMark);
}

}  // namespace

// Flag 452 makes event A due and flag 262 rules it out. The part marks are set after both tests
// pass, so a refused trigger leaves the stage models untouched.
int32_t ascr_203_accept_a() {
  if (flag(262) || !flag(452)) return 0;
  mark(0, {0, 1, 2, 3});
  mark(1, {0, 5});
  return 1;
}
// Same pattern with its own pair: due while 265 is set and 263 clear. One part is marked, part 0
// of slot 0.
int32_t ascr_203_accept_b() {
  if (flag(263) || !flag(265)) return 0;
  mark(0, {0});
  return 1;
}
int32_t ascr_203_accept_c() {
  if (flag(288) || !flag(276)) return 0;
  mark(0, {0});
  return 1;
}
int32_t ascr_203_accept_flag449() { return flag(449); }
int32_t ascr_203_accept_flag262() { return flag(262); }
int32_t ascr_203_accept_flag448_clear() { return !flag(448); }
int32_t ascr_203_accept_flag449_clear() { return !flag(449); }
int32_t ascr_203_accept_flag3076() { return flag(3076); }
// Accepts, with the message sound, while 262 is clear. That is the reverse of
// ascr_203_accept_flag262, which guards a 0x205 record, so the two never accept together.
int32_t ascr_203_accept_sound() {
  if (flag(262)) return 0;
  se_request(kMessageSound, 0, nullptr, 0, 0, 0, 0);
  return 1;
}
int32_t ascr_203_accept_msg3() { return flag(263) && !flag(272); }

// The three due tests of the accept routines are repeated here, so an event's mask bit and
// resources are asked for ahead of its trigger. The tests are independent: with 452 and 265 set
// and 262 and 263 clear, mask_a gains 0x3 and the shared kinds are requested twice. A condition
// changed here must change in its accept routine too.
void ascr_203_triggers() {
  ProgressRecord& p = progress();
  if (!flag(262) && flag(452)) {
    p.mask_a |= 0x1;
    res_request_by_kind(1, 2, nullptr);
    res_request_by_kind(4, 32, nullptr);
    res_request_by_kind(3, 2, nullptr);
  }
  if (!flag(263) && flag(265)) {
    p.mask_a |= 0x2;
    res_request_by_kind(1, 2, nullptr);
    res_request_by_kind(4, 32, nullptr);
  }
  if (!flag(288) && flag(276)) {
    p.mask_a |= 0x4;
    res_request_by_kind(1, 2, nullptr);
    res_request_by_kind(4, 32, nullptr);
    res_request_by_kind(3, 11, nullptr);
  }
  // Events A and B are both ruled out by now, yet the same resources are requested; this is the
  // one branch that waits for the loader before the triggers are registered.
  if (flag(262) && flag(263)) {
    res_request_by_kind(1, 2, nullptr);
    res_request_by_kind(4, 32, nullptr);
    wait_loader();
  }
  if (!flag(448)) p.mask_b |= 0x1;
  if (!flag(449)) p.mask_b |= 0x2;
  res_request_file(kEventFile);
  ascr_register_triggers(kTriggers);
}

void ascr_203_main() {
  // Set-up runs while step is 0; later calls just keep the ambient sounds going.
  if (g_AreaState.step != 0) {
    ascr_ambient_keep(kSounds, std::size(kSounds));
    return;
  }
  ascr_setup_begin();
  ascr_ambient_start(kSounds, std::size(kSounds));
  static const SceneEffectItem kItems[] = {scene_caster_item(4, 0), scene_caster_item(8, 0),
                                           SceneEffectItem{}};
  scrfx_set_stage_data(ascr_console_table(kItems), 0, 0);
  ascr_place_player(kEntries);
  area_spawn_objects(kListA);
  if (list_b_stands()) area_spawn_objects(kListB);
  ascr_install_controllers(kControllerList);
  effect_set_preroll_steps(kPreroll);
}

// ---- The events' controllers.

namespace {

constexpr AreaCameraCut kCut = {{19994.9f, 999.17f, 19722.1f}, 0xe3c, 0, 0, 431.3f};
constexpr uint32_t kFlagCameraSeen = 3072;
constexpr uint8_t kEventSkipped = 3;
constexpr uint32_t kEventEffects = 2;
constexpr Vec4 kSparkAt{20138.8f, 699.818f, 19633.8f, 1};
constexpr Vec4 kSecondAt{20150.7f, 699.818f, 19625.7f, 1};
constexpr int32_t kPrefetch[] = {100, 822, 823, 101, 102, 365, 481, -1};

bool skipped() { return progress().script_status == kEventSkipped; }

}  // namespace

void T203B_CAMERA_CONTROL(ControllerState* state) {
  // The step test keeps the flag write from being repeated once the step has moved on.
  if (state->step != 0) return;
  ascr_camera_control(state, kCut);
  game_flag_set(kFlagCameraSeen);
}

// List B again, whether or not the set-up already placed it.
void E203A_OBJ_SET(ControllerState* state) {
  if (state->step != 0) return;
  // Leaving step 0 is what keeps a later call from spawning the list a second time.
  state->step = 1;
  area_spawn_objects(kListB);
  unmark(0, {0, 1, 2, 3});
  unmark(1, {4, 5});
}

void T203B_EFFECT_CONTROL(ControllerState* state) {
  // The frame limit together with the step makes this fire once, even if a call never sees frame
  // 50 itself. Script status 3 leaves the step at 0 and spawns nothing.
  if (skipped() || state->step != 0 || progress().event_frame < 50) return;
  GameObject* player = &game_player();
  fx14_spawn_player_set(player, 67, 130);
  fx14_spawn_player_set(player, 51, 180);
  state->step = 1;
}

// Works without a step: equality with 389 and 395 is what limits each burst, which relies on every
// frame number being seen in exactly one call.
void E203A_EFFECT_CONTROL(ControllerState*) {
  const uint16_t frame = progress().event_frame;
  if (frame == 389) {
    fx12_spawn_spark(&kSparkAt, 3, 0);
    fx09_spawn_at(2, 0, &kSparkAt, nullptr);
  }
  if (frame == 395) {
    fx09_spawn_at(2, 0, &kSecondAt, nullptr);
    fx09_spawn_at(2, 0, &kSecondAt, nullptr);
  }
}

void E203C_EFFECT_CONTROL(ControllerState* state) {
  if (skipped() || state->step != 0 || progress().event_frame < 1045) return;
  if (EffectInstance* e = effect_create(kE203cEffectId, kEventEffects)) ascr_e203c_effect_setup(e);
  // Set even when effect_create gives null, so a failed creation is not tried again.
  state->step = 1;
}

void E203A_NEXT_AREA_READ(ControllerState* state) {
  ascr_next_area_read_control(state, 1, kPrefetch);
}
