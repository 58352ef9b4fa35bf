// Area 0x205, a room of stage 2 with the events E205A and E205B. E205B starts once the room's
// enemies are gone and no effect is alive, after a wait during which the world is frozen.
#include <iterator>

#include "class/c_pchain.h"
#include "game/area/area_scripts.h"
#include "game/area/ascr_controllers.h"
#include "game/area/ascr_freeze_wait.h"
#include "game/area/ascr_helpers.h"
#include "game/area/ascr_model_parts.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage2b.h"
#include "game/effect/area_effects_pending.h"
#include "game/effect/effect_families.h"
#include "game/effect2/fx31.h"
#include "game/enemy/enemy_services.h"
#include "game/event/event_controllers.h"
#include "game/event/event_player.h"
#include "game/flow/item_inventory.h"
#include "game/flow/progress.h"
#include "game/flow/state_words.h"
#include "game/loader/loader.h"
#include "game/object/game_object.h"
#include "game/object/object_manager.h"
#include "game/part/part.h"
#include "game/resource/c_resource.h"
#include "game/sound/sound_services.h"
#include "game/stage/area_state.h"
#include "game/stage/scene.h"

namespace {

constexpr uint32_t kFlagItemRoom = 263, kFlagEventA = 264, kFlagEventB = 265;
constexpr uint32_t kFlagExit = 3072, kFlagItemTaken = 1280, kFlagDoorOpen = 2560;
constexpr int32_t kItem = 384;
constexpr int32_t kItemHolder = 0;
constexpr uint32_t kItemSound = 0x6080f;
constexpr int32_t kEventFile = 101;
constexpr uint8_t kEventB = 1;  // E205B's letter index
constexpr uint8_t kClothClass = 1, kClothKind = 2;
constexpr uint32_t kPartFlagMark = 0x40;
constexpr uint8_t kMotionFlags = 0x40;
constexpr uint32_t kPlayerMotion = 48, kActorMotion = 24;
constexpr uint8_t kActorClass = 2, kActorKind = 4;
constexpr uint32_t kGunPartKind = 32;
constexpr uint32_t kDescribedCategory = 2;
constexpr float kSceneHeight = 1499.0f;

constexpr AreaEntryPoint kEntries[] = {{1765, 1499, 1840, 0x800}, {1100, 3700, 1500, 0x384}};

constexpr AreaObjectRecord kObjects[] = {
    {0, 5, 0x27, 0, 0, 1, {}, 0, 1710, 1500, 1939},
    {-1},
};
constexpr AreaObjectRecord kItemRoomObjects[] = {
    {0, 5, 0x58, 0, 0, 0, {0x902, 0, 0x180, 1, 0, 0}, 0, 1580, 1500, 1450},
    {-1},
};

constexpr TriggerRecord kTriggers[] = {
    {1, {0x203, 1}, 0, 1, kAccept205Flag265},
    {1, {0x207, 0}, 0, 2, kAccept205Flags1280And2560},
    {2, {1, 0}, 0, 4, 0},
    {2, {0, 0}, 0, 5, 0},
    {2, {3, 0}, 0, 6, 0},
    {2, {6, 0}, 0, 7, 0},
    {2, {2, 0}, 0, 2, kAccept205Sound},
    {2, {5, 0}, 0, 1, kAccept205Flag263Clear},
    {2, {7, 0}, 0, 8, kAccept205Flag263Clear},
    {2, {8, 0}, 0, 9, kAccept205Flag263Clear},
    {0, {1, 0}, 0, 0, kAccept205EventB},
    {0, {0, 0}, 0, 0, kAccept207HookInstall},
    {1, {0x203, 1}, 0, 0, kAccept205Flag3072},
    {8, {0, 0x180, 2, 0x0a00, 0, 0}, 0, 2, kAccept205Item},
    {13, {0, 0}, 0, 10, 0},
    {13, {1, 0}, 0, 11, 0},
    {-1},
};

constexpr ControllerDescriptor kControllerList[] = {{kCtlE205aEffect, "E205A_EFFECT_CONTROL"}, {}};

constexpr int32_t kPrefetch0[] = {599, 822, 823, 600,
                                  -1};  // the next room's area, its enemy set and weapon files
constexpr int32_t kPrefetch1[] = {602, 365, 102, -1};
constexpr AreaExitHookTable kCallbacks = {{kAscr205Prefetch0, kAscr205Prefetch1}};

// The wait before E205B (reset by the set-up).
AscrFreezeWait g_wait{};

bool flag(uint32_t n) { return game_flag_test(n); }

// All four must hold: flag 264 set, flag 265 clear, no enemies left and effect_collectable_count
// at 0. The result goes into the freeze wait each time the trigger is tested.
bool room_cleared() {
  return !flag(kFlagEventB) && flag(kFlagEventA) && enemy_set_count_left() == 0 &&
         effect_collectable_count() == 0;
}

void described(uint32_t n) {
  if (const EffectDescription* d = ascr_area_description(n))
    fx03_spawn_from_desc(d, kDescribedCategory);
}

}  // namespace

void ascr_205_prefetch_0() { loader_next_area_read(kPrefetch0); }
void ascr_205_prefetch_1() { loader_next_area_read(kPrefetch1); }

void ascr_205_main() {
  if (g_AreaState.step != 0) {
    // While E205B runs, the presettle value of the class 1, kind 2 object is held at 0 by writing
    // it on each call. The object and its chains are both tested because either can be absent.
    if ((state_word_a() & kSAEventRuns) && progress().event_letter == kEventB)
      if (GameObject* cloth = obj_find(kClothClass, kClothKind, 0); cloth && cloth->point_chains)
        pchain_set_presettle(cloth->point_chains.get(), 0);
    return;
  }
  ascr_setup_begin();
  // g_wait is file-level and outlives a visit, so a part-run count from the last one has to be
  // cleared here.
  ascr_freeze_wait_reset(g_wait);
  ascr_place_player(kEntries);
  ascr_set_exit_hooks(kCallbacks);
  ascr_stage_part_flag(1, 0, kPartFlagMark);
  area_spawn_objects(kObjects);
  if (flag(kFlagItemRoom)) area_spawn_objects(kItemRoomObjects);
  ascr_install_controllers(kControllerList);
}

// Flag 264 clear means E205A is still to come, 265 clear E205B. With both clear mask_a gains 0x3
// and kinds 1/2 and 4/32 are requested twice; with 264 set the second block alone can run. For
// E205B this test is wider than its trigger's: ascr_205_accept_b also wants the room cleared,
// which may happen long after loading.
void ascr_205_triggers() {
  ProgressRecord& p = progress();
  if (!flag(kFlagEventA)) {
    p.mask_a |= 0x1;
    res_request_by_kind(1, 2, nullptr);
    res_request_by_kind(4, 32, nullptr);
    res_request_by_kind(3, 2, nullptr);
  }
  if (!flag(kFlagEventB)) {
    p.mask_a |= 0x2;
    res_request_by_kind(1, 2, nullptr);
    res_request_by_kind(4, 32, nullptr);
  }
  res_request_file(kEventFile);
  ascr_register_triggers(kTriggers);
}

int32_t ascr_205_accept_flag265() { return flag(kFlagEventB); }
int32_t ascr_205_accept_flag3072() { return flag(kFlagExit); }
int32_t ascr_205_accept_flag263_clear() { return !flag(kFlagItemRoom); }
// Flag 1280 is the one ascr_205_accept_item sets; with 2560 alone the 0x207 exit still refuses.
int32_t ascr_205_accept_flags1280_2560() { return flag(kFlagDoorOpen) && flag(kFlagItemTaken); }

int32_t ascr_205_accept_sound() {
  if (flag(kFlagDoorOpen)) return 0;
  se_request(kItemSound, 0, nullptr, 0, 0, 0, 0);
  return 1;
}

// Refuses when holder 0 has none of item 384. Accepting records flag 1280 but leaves the item
// count as it is.
int32_t ascr_205_accept_item() {
  if (item_count(kItemHolder, kItem) < 1) return 0;
  game_flag_set(kFlagItemTaken);
  return 1;
}

// Conditions that fail leave the wait where it is: the count only runs while the room stays
// cleared.
int32_t ascr_205_accept_b() { return ascr_freeze_wait_pass(g_wait, room_cleared()); }

// Used as the accept routine of event A, it installs the frame hook as a side effect. Once 264 is
// set it refuses and installs nothing.
int32_t ascr_207_hook_install() {
  if (flag(kFlagEventA)) return 0;
  controllers_set_frame_hook(kHook207Frame);
  return 1;
}

// Does nothing until the event is over, then sets motion 48 on the actor found by 0, 0 and motion
// 24 on the one of class 2, kind 4.
void ascr_207_frame_hook(ProgressRecord* event) {
  if (!ascr_event_over()) return;
  ascr_actor_motion(ascr_event_actor_find(event, 0, 0), 0, kPlayerMotion, kMotionFlags);
  ascr_actor_motion(ascr_event_actor_find(event, kActorClass, kActorKind), 0, kActorMotion,
                    kMotionFlags);
}

// Steps 0 to 2 and 3 to 5 are two rounds of one pattern: spawn from a given frame, then step with
// a flag that turns true after a later one (1011 and 1051, 1081 and 1146). This routine writes the
// step itself just for 7, 8 and 9; before that it relies on the fx31 calls, which receive `state`,
// to move it.
void E205A_EFFECT_CONTROL(ControllerState* state) {
  GameObject* actor = event_actor(1);
  PartObject* part = actor ? part_find(actor, kGunPartKind, ~0u) : nullptr;
  // The part is looked up on every call; without it nothing happens and the step keeps its place.
  if (!part) return;
  const uint16_t f = progress().event_frame;
  switch (state->step) {
    case 0:
      if (f >= 1011) fx31_spawn_scene(state, part, 1, 255, kSceneHeight);
      break;
    case 1:
    case 2:
      // The 1 here and the 4 below match the first step number of each pair, so renumbering the
      // cases means changing them too.
      fx31_scene_step(state, part, 1, f > 1051);
      break;
    case 3:
      if (f >= 1081) fx31_spawn_scene(state, part, 1, 255, kSceneHeight);
      break;
    case 4:
    case 5:
      fx31_scene_step(state, part, 4, f > 1146);
      break;
    case 6:
      if (f < 2062) break;
      // Descriptions 0 to 3 all start here; the next two steps repeat 2 from frame 2442 and 0 from
      // 2480.
      for (uint32_t n = 0; n < 4; ++n) described(n);
      state->step = 7;
      break;
    case 7:
      if (f < 2442) break;
      described(2);
      state->step = 8;
      break;
    case 8:
      if (f < 2480) break;
      described(0);
      state->step = 9;
      break;
    default:
      break;
  }
}
