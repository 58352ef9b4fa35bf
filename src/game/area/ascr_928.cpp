// Area 0x928: the last shrine, whose glow burns once flag 1579 is set; its event shows the glow
// in its second style.
#include "class/c_sway.h"
#include "game/area/area_scripts.h"
#include "game/area/ascr_controllers.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage9b.h"
#include "game/flow/progress.h"
#include "game/flow/state_words.h"
#include "game/loader/loader.h"
#include "game/resource/c_resource.h"
#include "game/sound/sound_services.h"
#include "game/stage/area_state.h"
#include "game/stage/scene.h"

namespace {

// Flags 3073 to 3075 are not this area's alone: A01 tests 3073 for a purpose of its own, and A02
// clears 3072 to 3075 each time it is set up.
constexpr uint32_t kFlagGlowLit = 1579, kFlagGlowKept = 3075, kFlagAnswered = 3073;
constexpr uint32_t kFlagExit915 = 3074;
constexpr int32_t kEventFile = 326;
constexpr uint32_t kKeptSound = 0x1506080f, kLitSound = 0x1406080f;
constexpr int32_t kKeptParam = 0x9280, kLitParam = 0x9281;
constexpr uint32_t kExitStopParam = 0x10;
constexpr uint32_t kSoundPlaced = 0, kSoundKeep = 4;
// Bit 23 of state word A; while it is up, a glow lit during the stay is not placed yet.
constexpr uint32_t kMenuUp = 1u << 23;
constexpr uint16_t kSwayBase = 0xa00;
constexpr Vec4 kGlowPoint = {19900, 3657, 19860, 1};

constexpr AreaEntryPoint kEntries[] = {{21470, 3657, 19920, 3072}};
// Positions and keys are ours.
constexpr AreaObjectRecord kObjects[] = {{0, 5, 0x14, 0, 0, 1, {}, 0, 21200, 3657, 19900}, {-1}};
// Regions are ours.
constexpr TriggerRecord kTriggers[] = {
    {1, {0x927, 1}, 0, 1, 0},
    {1, {0x915, 1}, 0, 0, kAccept928Exit915},
    {18, {0, uint16_t(kFlagAnswered)}, 0, 2, kAccept928Flag1579Set},
    {5, {0, 0}, 0, 0, kAccept928T0},
    {13, {0, 0}, 0, 3, 0},
    {13, {1, 0}, 0, 4, 0},
    {-1},
};
constexpr AreaExitHookTable kCallbacks = {{kAscr928Prefetch0, kAscr928Prefetch1}};
constexpr ControllerDescriptor kControllerList[] = {
    {kCtlT928aEvent, "T928A_EVENT_CONTROL"},
    {},
};
// Fields not set here stay zero from the value initialisation, so a new item needs only its type
// and position.
SceneEffectItem item(uint32_t type, float x, float y, float z) {
  SceneEffectItem s{};
  s.type = type;
  s.pos[0] = x;
  s.pos[1] = y;
  s.pos[2] = z;
  s.fov = 1;
  s.colour = 0x60808080;
  return s;
}
const SceneEffectItem kItems[] = {item(3, 384, 768, 384), item(7, 832, 1664, 832),
                                  SceneEffectItem{}};
// Prefetch lists are ours.
constexpr int32_t kTo927[] = {927, 406, 481, -1};
constexpr int32_t kTo915[] = {915, 406, 481, -1};

bool flag(uint32_t n) { return game_flag_test(n); }

}  // namespace

void ascr_928_prefetch_0() { loader_next_area_read(kTo927); }
void ascr_928_prefetch_1() { loader_next_area_read(kTo915); }

void ascr_928_main() {
  // Step 0 means the setup below has yet to run; other values take this upkeep branch, which
  // returns before reaching it.
  if (g_AreaState.step != 0) {
    if (flag(kFlagGlowKept)) {
      se_request(kKeptSound, kKeptParam, &kGlowPoint, kSoundKeep, 0, 0, 0);
    } else if (flag(kFlagGlowLit)) {
      // The script byte is a latch for a glow lit during the stay. The first pass with the menu
      // bit clear places the glow and its sound and raises the byte to 1; later passes only send
      // the keep request. Without the latch each pass would place another glow.
      if (!(state_word_a() & kMenuUp) && g_AreaState.script_bytes[0] == 0) {
        ascr_glow_group(kGlowPoint, 0);
        se_request(kLitSound, kLitParam, &kGlowPoint, kSoundPlaced, 0, 0, 0);
        ++g_AreaState.script_bytes[0];
      } else {
        se_request(kLitSound, kLitParam, &kGlowPoint, kSoundKeep, 0, 0, 0);
      }
    }
    ascr_stage_group_show(2, false);
    return;
  }
  ascr_setup_begin();
  scrfx_set_stage_data(ascr_console_table(kItems), 0, 0);
  ascr_place_player(kEntries);
  area_spawn_objects(kObjects);
  ascr_set_exit_hooks(kCallbacks);
  ascr_install_controllers(kControllerList);
  sway_start_preset1(kSwayBase);
  ascr_glow_overlays();
  // Here the glow was lit before arrival. It is placed at once with the kept sound, and flag 3075
  // sends the upkeep passes into their first branch, away from the one that would place a second
  // glow.
  if (flag(kFlagGlowLit)) {
    ascr_glow_group(kGlowPoint, 0);
    se_request(kKeptSound, kKeptParam, &kGlowPoint, kSoundPlaced, 0, 0, 0);
    game_flag_set(kFlagGlowKept);
  }
}

void ascr_928_event_setup() {
  progress().mask_b |= 0x1;
  res_request_file(kEventFile);
  ascr_register_triggers(kTriggers);
}

// Accepting has a side effect: the kept sound is stopped once flag 3074 is found set, so a call
// made merely to ask about the exit would silence it.
int32_t ascr_928_accept_exit915() {
  if (!flag(kFlagExit915)) return 0;
  se_stop(kKeptSound, kExitStopParam);
  return 1;
}
int32_t ascr_928_accept_flag1579_set() { return flag(kFlagGlowLit); }
int32_t ascr_928_accept_t0() { return flag(kFlagAnswered); }

// The step serves as a one-shot latch, so repeated calls place the glow once; the final argument
// 1, against 0 in main, picks the other style.
void T928A_EVENT_CONTROL(ControllerState* state) {
  if (state->step != 0) return;
  state->step = 1;
  ascr_glow_group(kGlowPoint, 1);
}
