// Area 0x202: a corridor whose stage lights flicker at random and which holds the locked way on
// to stage 4; a room character waits in it once the story has reached it.
#include "base/rand.h"
#include "class/c_pause.h"
#include "class/c_system.h"
#include "game/area/area_scripts.h"
#include "game/area/ascr_helpers.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage2.h"
#include "game/flow/item_inventory.h"
#include "game/flow/progress.h"
#include "game/loader/loader.h"
#include "game/object/game_object.h"
#include "game/resource/c_resource.h"
#include "game/sound/sound_services.h"
#include "game/stage/area_state.h"
#include "game/stage/scene.h"
#include "game/stage/stage_model.h"
#include "game/stageobj/object_services.h"

namespace {

constexpr AreaEntryPoint kEntries[] = {
    {3050, 200, 8300, 0x800}, {2400, 111, 5700, 0xc00}, {3800, 76, 7130, 0}};

constexpr AreaObjectRecord kObjects[] = {
    {0, 5, 0x18, 0, 0, 1, {0x283, 0, 0, 0, 0, 0}, 0, 2550, 111, 7330},
    {0, 5, 0x18, 0, 0, 1, {0x284, 0, 0, 0, 0, 0}, 0x280, 1730, 111, 7220},
    {0, 5, 0x74, 0, 0, 1, {0x2a7, 0, 0, 0, 0, 1}, 0, 1950, 111, 6900},
    {0, 5, 0x74, 0, 0, 1, {0x2a8, 0, 0, 0, 0, 1}, 0, 3790, 111, 7960},
    {-1},
};
constexpr AreaObjectRecord kWaiting[] = {
    {0, 5, 0x58, 0, 0, 0, {0x913, 0, 0x1ac, 1, 0, 0}, 0, 3922, 111, 7281}, {-1}};
constexpr uint8_t kRoomCharacterClass = 3, kRoomCharacterKind = 2, kRoomCharacterNumber = 16;
constexpr Vec4 kRoomCharacterAt{3868, 111, 7211.9f, 1};

constexpr int32_t kPrefetch0[] = {363, 364, 365, 366, 364, 367, 366, 365, 368, -1};
constexpr int32_t kPrefetch1[] = {599, 600, -1};
constexpr AreaExitHookTable kCallbacks = {{kAscr202Prefetch0, kAscr202Prefetch1}};

// The -1 record closes the list. The 0x400 record and the first 0x410 record carry different
// accept routines, so story flags decide which of the two can pass.
constexpr TriggerRecord kTriggers[] = {
    {1, {0x201, 1}, 0, 1, 0},
    {1, {0x203, 0}, 0, 2, 0},
    {2, {0, 0}, 0, 3, kAccept202Sound},
    {2, {1, 0}, 0, 4, 0},
    {2, {1, 0}, 0, 5, 0},
    {2, {3, 0}, 0, 6, 0},
    {2, {2, 0}, 0, 7, 0},
    {1, {0x400, 0}, 0, 3, kAccept202To400},
    {1, {0x410, 0}, 0, 3, kAccept202To410},
    {1, {0x410, 0}, 0, 0, kAccept202Flag3072},
    {8, {0, 428, 0x0003, 0x0a0c, 0, 0}, 0, 3, kAccept202Key},
    {2, {4, 2}, 0, 4, 0},
    {2, {4, 2}, 0, 5, 0},
    {13, {0, 0}, 0, 9, 0},
    {13, {1, 0}, 0, 10, 0},
    {-1},
};

constexpr uint32_t kFlagWaiting = 288, kFlagKeyUsed = 1286, kFlagOpened = 2572;
constexpr uint32_t kFlagStage4Second = 305, kFlagDone = 3072;
constexpr int32_t kKeyItem = 428;
constexpr uint32_t kMessageSound = 0x6080f;
constexpr uint32_t kAnimationFrozen = 0x2000000;

bool flag(uint32_t n) { return game_flag_test(n); }

AscrColourBlend g_blend = nullptr;
void blend(StageModel* model, int32_t set, float t) {
  (g_blend ? g_blend : ascr_stage_colour_blend_both)(model, set, t);
}

// The lights: back to their base colours with chance 1/16 a frame, else dimmed half-way to
// colour set 0 with chance 1/16 of the rest.
void flicker() {
  // Leaves before the random word is stepped, so frozen frames neither change the lights nor use
  // up draws.
  if (state_word_b() & kAnimationFrozen) return;
  StageModel* model = scr_slot_model(0);
  uint32_t& word = g_System.fast_random[0];
  // A frame takes one draw when it restores and two otherwise. Dimming therefore comes up in 15/16
  // * 1/16 = 15/256 of frames, and the remaining 225/256 make no blend call at all.
  if (((frand_step(word) >> 8) & 0xf) == 0) {
    blend(model, -1, 0.0f);
    return;
  }
  if (((frand_step(word) >> 11) & 0xf) == 0) blend(model, 0, 0.5f);
}

}  // namespace

void ascr_202_set_colour_blend(AscrColourBlend blend) { g_blend = blend; }

void ascr_202_prefetch_0() { loader_next_area_read(kPrefetch0); }
void ascr_202_prefetch_1() { loader_next_area_read(kPrefetch1); }

// Flags 1286 and 2572 are needed by both this and the next routine; flag 305 then picks the exit.
// With all three set 0x400 passes, with 305 clear 0x410 does, so the two never accept together.
int32_t ascr_202_accept_to_400() {
  return flag(kFlagKeyUsed) && flag(kFlagOpened) && flag(kFlagStage4Second);
}
int32_t ascr_202_accept_to_410() {
  return flag(kFlagKeyUsed) && flag(kFlagOpened) && !flag(kFlagStage4Second);
}
int32_t ascr_202_accept_flag3072() { return flag(kFlagDone); }
int32_t ascr_202_accept_sound() {
  if (flag(kFlagOpened)) return 0;
  se_request(kMessageSound, 0, nullptr, 0, 0, 0, 0);
  return 1;
}
// Accepting has a side effect: it sets flag 1286, one of those the exits test. Without item 428,
// or once flag 2572 is set, it refuses and leaves the flags alone. The item is not removed here.
int32_t ascr_202_accept_key() {
  if (flag(kFlagOpened) || item_count(0, kKeyItem) <= 0) return 0;
  game_flag_set(kFlagKeyUsed);
  return 1;
}

void ascr_202_triggers() {
  // Class 3, kind 2 is what ascr_202_main creates under the same flag, so the two tests and the
  // two pairs of numbers must change together.
  if (flag(kFlagWaiting)) res_request_by_kind(3, 2, nullptr);
  ascr_register_triggers(kTriggers);
}

void ascr_202_main() {
  if (g_AreaState.step != 0) {
    flicker();
    return;
  }
  ascr_setup_begin();
  ascr_set_exit_hooks(kCallbacks);
  // Static, because the table's address is handed on and has to stay valid after this call
  // returns.
  static const SceneEffectItem kItems[] = {scene_caster_item(3, 0), SceneEffectItem{}};
  scrfx_set_stage_data(ascr_console_table(kItems), 0, 0);
  ascr_place_player(kEntries);
  area_spawn_objects(kObjects);
  // From here on the set-up belongs to flag 288; anything needed on every visit must go above this
  // return.
  if (!flag(kFlagWaiting)) return;
  area_spawn_objects(kWaiting);
  if (GameObject* c = obj_create_by_class(kRoomCharacterClass, kRoomCharacterKind, 0)) {
    // Both positions get the same value, so the new object shows no movement from wherever it was
    // created.
    c->position = kRoomCharacterAt;
    c->prev_position = kRoomCharacterAt;
    c->angles.y = 0;
    c->number = kRoomCharacterNumber;
  }
}
