// Area 0xC00: the lift that rises. Its four hinged floor leaves stand folded up until event T0
// folds them flat and carries the player up; its 'E' event wakes two enemies on set frames.
#include <iterator>

#include "emu/memory/console_memory.h"
#include "game/area/area_scripts.h"
#include "game/area/ascr_desc_recipe.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stagec.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_services.h"
#include "game/event/event_player.h"
#include "game/flow/progress.h"
#include "game/loader/loader.h"
#include "game/object/game_object.h"
#include "game/resource/c_resource.h"
#include "game/stage/area_state.h"

namespace {

constexpr uint32_t kFlagESeen = 372, kFlagAsked = 3072, kFlagExit = 3073;
constexpr int32_t kEventFile = 237;
constexpr float kDrawRange = 1200.0f;

constexpr AreaEntryPoint kEntries[] = {{1500, 1425, 2700, 0x800}, {1500, 1550, 950, 0}};
// Numbers and the first object's keys are ours.
constexpr AreaObjectRecord kObjects[] = {
    {0, 5, 0x56, 0, 0, 1, {}, 0xe3b, 1920, 1502, 1060},
    {0, 6, 0x7e, 0, 0, 1, {2208, 0, 147, 1}, 0xe24, 1240, 1504, 1080},
    {-1},
};
// Condition indices of the exit and the event are ours.
constexpr TriggerRecord kTriggers[] = {
    {1, {0xc01, 0}, 0, 5, kAccept8Flag3073Set},
    {5, {0, 0}, 0, 6, kAccept8Flag3072Set},
    {18, {0, uint16_t(kFlagAsked)}, 0, 1, 0},
    {0, {0, 0}, 0, 7, kAcceptCFlag372Clear},
    {2, {1, 0}, 0, 2, 0},
    {2, {2, 0}, 0, 3, 0},
    {13, {0, 0}, 0, 4, 0},
    {-1},
};
constexpr AreaExitHookTable kCallbacks = {{kAscrC00Prefetch0}};
constexpr ControllerDescriptor kControllerList[] = {
    {kCtlEc00aEnemy, "EC00A_ENEMY_CONTROL"},
    {kCtlTc00aElevator, "TC00A_ELEVATOR_CONTROL"},
    {},
};
// The next area's files (ours), ended by -1.
constexpr int32_t kNext[] = {253, 406, 481, -1};

// The lamp over the lift's landing, riding part 5 of the first stage model (ours but for its
// place).
constexpr EffectDescription kLamp[] = {
    desc_recipe::describe({4, 0, 0, 1, 0x800, 1, 0, 64, 0, 0, 0})};
constexpr Vec4 kLampOffset = {1607.46f, 1734.06f, 771.46f, 0.0f};
constexpr uint8_t kLampGroup = 0, kLampPart = 5;

constexpr uint16_t kWakeFirst = 390, kWakeSecond = 433;
constexpr uint32_t kHeldOff = 0x2;

bool flag(uint32_t n) { return game_flag_test(n); }

void wake(GameObject* o) {
  o->routine = 2;
  o->state = o->sub_state = o->parameter = o->step = 0;
}

}  // namespace

void ascr_c00_prefetch_0() { loader_next_area_read(kNext); }

void ascr_c00_main() {
  if (g_AreaState.step != 0) return;
  ascr_setup_begin();
  ascr_place_player(kEntries);
  area_spawn_objects(kObjects);
  ascr_set_exit_hooks(kCallbacks);
  ascr_install_controllers(kControllerList);
  effect_set_draw_range(kDrawRange);
  ascr_c00_hinge_matrices(kAscrLiftFolded, 0);
  if (const uint32_t lamp = ascr_console_table(kLamp))
    fx11_spawn_desc_sprite(emu::to_ptr<const EffectDescription>(lamp), kLampGroup, kLampPart,
                           &kLampOffset);
}

void ascr_c00_event_setup() {
  ProgressRecord& p = progress();
  if (!flag(kFlagESeen)) {
    p.mask_a |= 0x1;
    res_request_by_kind(1, 3, nullptr);
    res_request_by_kind(4, 40, nullptr);
    res_request_by_kind(3, 11, nullptr);
    res_request_by_kind(2, 43, nullptr);
    res_request_by_kind(2, 7, nullptr);
  }
  p.mask_b |= 0x1;
  res_request_file(kEventFile);
  ascr_register_triggers(kTriggers);
}

void EC00A_ENEMY_CONTROL(ControllerState*) {
  const uint16_t frame = progress().event_frame;
  if (frame == kWakeFirst)
    if (GameObject* o = event_actor(6)) wake(o);
  if (frame == kWakeSecond)
    if (GameObject* o = event_actor(7)) {
      o->last_hit.attack_flags |= kHeldOff;
      wake(o);
    }
}

void TC00A_ELEVATOR_CONTROL(ControllerState* state) {
  ascr_lift_control(state, ascr_c00_lift(), 0, true, 7);
}
