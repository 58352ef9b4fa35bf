// Area 0x050, the hub of stage 0: its exits prefetch the next rooms by enemy set; the last
// event starts once the area's enemies are gone and the effects have settled, and ends the game.
#include <iterator>

#include "class/c_motion.h"
#include "class/c_pause.h"
#include "game/area/area_scripts.h"
#include "game/area/ascr_controllers.h"
#include "game/area/ascr_freeze_wait.h"
#include "game/area/ascr_helpers.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage0_rooms.h"
#include "game/effect/area_effects_pending.h"
#include "game/effect/effect_families.h"
#include "game/effect/effect_placed_list.h"
#include "game/enemy/enemy_services.h"
#include "game/event/event_controllers.h"
#include "game/flow/item_inventory.h"
#include "game/flow/progress.h"
#include "game/loader/loader.h"
#include "game/object/game_object.h"
#include "game/object/object_manager.h"
#include "game/resource/c_resource.h"
#include "game/stage/area_state.h"
#include "game/stage/scene.h"

namespace {

// Nothing here sets these four; the accept functions read them in turn. With the key item held and
// 2573 unset the item check passes; with 2573 set and 469 unset T050A passes; with 469 set and 302
// unset the hook is installed; with 302 set and 299 unset the wait for the last event can run.
constexpr uint32_t kFlagSaved = 302, kFlagCleared = 299, kFlagHook = 469, kFlagT050a = 2573;
constexpr int32_t kItemKey = 400;
constexpr int32_t kItemHolder = 3;
constexpr int32_t kEventFile = 458;  // "Event\event510.lev"
constexpr uint8_t kEnemyClass = 2, kActorKind = 0x2d;
constexpr uint32_t kActorMotion = 24, kActorMotionFlags = 0x40;
constexpr uint16_t kE050bEffectFrame = 21, kE050bHideFrame = 2758;
constexpr uint32_t kHiddenGroup = 1;
constexpr uint32_t kEventVariant = 2;
constexpr uint32_t kWorldFrozen = 0x2000000;  // the freeze word's stop of area animation

constexpr AreaEntryPoint kEntries[] = {{320, 400, 6000, 2020},
                                       {5185, 400, 5600, 3072},
                                       {5191, 400, 4553, 3210},
                                       {4994, 400, 2852, 4079}};

constexpr AreaObjectRecord kObjects[] = {
    {0, 5, 0x45, 0, 0, 0, {350, 300, 0, 0, 0, 0}, 1024, 5200, 400, 4550},
    {0, 5, 0x45, 0, 0, 0, {500, 600, 0, 0, 0, 0}, 1024, 5300, 300, 5670},
    {0, 5, 0x64, 0, 0, 1, {}, 0, 5000, 400, 3450},
    {0, 5, 0x82, 0, 0, 1, {}, 0, 4737, 499, 3755},
    {0, 5, 0x83, 0, 0, 1, {}, 0, 5000, 400, 3450},
    {0, 5, 0x53, 0, 0, 1, {669, 0, 0, 0, 0, 0}, 3072, 5097, 420, 4708},
    {0, 5, 0x53, 0, 0, 1, {670, 0, 0, 1, 383, 0}, 3072, 5097, 420, 4398},
    {0, 5, 0x9e, 0, 0, 1, {640, 0, 0, 0, 0, 0}, 3122, 5261, 400, 3636},
    {0, 5, 0x9e, 0, 0, 1, {640, 0, 0, 0, 0, 0}, 3532, 5261.4f, 453.9f, 3643.7f},
    {0, 5, 0xbe, 0, 0, 1, {}, 0, 4541.8f, 975.2f, 4252.4f},
    {0, 5, 0xc6, 0, 0, 1, {}, 3072, 5290.1f, 838.4f, 3938},
    {0, 5, 0xc0, 0, 0, 1, {}, 3072, 5169.6f, 401.1f, 4284.4f},
    {0, 5, 0xbf, 0, 0, 1, {}, 3072, 5182.8f, 677, 4549.2f},
    {0, 5, 0xbd, 0, 0, 1, {}, 3072, 5273, 639.6f, 5247.7f},
    {-1},
};

constexpr PlacedEffectRecord kEffects[] = {{0x060b0002, 4705.8f, 518.7f, 3997.5f, {}}, {0xff}};

// In the rows of kind 13 the first number is the place in kCallbacks. At 10 the enemy sets 1, 2
// and 3 pick hooks 0, 1 and 5, which all read area 0x053; at 12 they pick 3, 4 and 6 for area
// 0x051.
constexpr TriggerRecord kTriggers[] = {
    {0, {1, 0}, 0, 0, kAscrAccept050SetCleared},
    {1, {0x051, 0}, 0, 1, 0},
    {7, {65236, 0}, 0, 2, 0},
    {7, {300, 0}, 0, 3, 0},
    {1, {0x053, 0}, 0, 4, 0},
    {1, {0x052, 0}, 0, 6, 0},
    {6, {257, 0}, 0, 8, kAscrAccept050SavePoint},
    {0, {0, 0}, 0, 0, kAscrAccept050HookInstall},
    {5, {0, 0}, 0, 0, kAscrAccept050T050a},
    {8, {0, 400, 0x0003, 0x0a0d, 0, 0}, 0, 9, kAscrAccept050ItemCheck},
    {2, {0, 3}, 0, 9, kAscrAccept050Message},
    {13, {0, 0}, 0, 10, kAscrAcceptEmset1},
    {13, {1, 0}, 0, 10, kAscrAcceptEmset2},
    {13, {5, 0}, 0, 10, kAscrAcceptEmset3},
    {13, {2, 0}, 0, 11, 0},
    {13, {2, 0}, 0, 13, 0},
    {13, {3, 0}, 0, 12, kAscrAcceptEmset1},
    {13, {4, 0}, 0, 12, kAscrAcceptEmset2},
    {13, {6, 0}, 0, 12, kAscrAcceptEmset3},
    {-1},
};

constexpr ControllerDescriptor kControllerList[] = {
    {kCtlT050aCamera, "T050A_CAMERA_CONTROL"},
    {kCtlE050bUnit, "E050B_UNIT_CONTROL"},
    {},
};

constexpr AreaAmbientSound kSounds[] = {{0x1006080f, 0, false, {}}};

constexpr AreaCameraCut kT050aCut = {{4870, 567, 3744.2f}, 3851, 1024, 0, 430.3f};

// The next areas' files, ended by -1.
constexpr int32_t kPrefetch0[] = {
    449, 799, 722, 481, -1};  // Area/area053.ldt, Enemy/em01.ldt, Enemy/em08.ldt, Area/areaset.dat
constexpr int32_t kPrefetch1[] = {
    449, 722, 601, 481, -1};  // Area/area053.ldt, Enemy/em08.ldt, Enemy/em0c.ldt, Area/areaset.dat
// Area 0x052 is read without enemy files, so one list does for every enemy set and its two rows
// need no accept function.
constexpr int32_t kPrefetch2[] = {453, 481, -1};  // Area/area052.ldt, Area/areaset.dat
constexpr int32_t kPrefetch3[] = {
    455, 798, 1209, 799,
    481, -1};  // Area/area051.ldt, Enemy/em29.ldt, Enemy/em07.ldt, Enemy/em01.ldt, Area/areaset.dat
constexpr int32_t kPrefetch4[] = {
    455, 760, 541, 481, -1};  // Area/area051.ldt, Enemy/em28.ldt, Enemy/em33.ldt, Area/areaset.dat
constexpr int32_t kPrefetch5[] = {
    449, 1210, 601, 481, -1};  // Area/area053.ldt, Enemy/em00.ldt, Enemy/em0c.ldt, Area/areaset.dat
constexpr int32_t kPrefetch6[] = {
    455, 1210, 824, 481, -1};  // Area/area051.ldt, Enemy/em00.ldt, Enemy/em32.ldt, Area/areaset.dat
constexpr AreaExitHookTable kCallbacks = {{kAscr050Prefetch0, kAscr050Prefetch1, kAscr050Prefetch2,
                                           kAscr050Prefetch3, kAscr050Prefetch4, kAscr050Prefetch5,
                                           kAscr050Prefetch6}};

// The wait before the last event (reset by the set-up, see ascr_050_main).
AscrFreezeWait g_wait{};

// The flags are tested first, so the counts are asked for only while 302 is set and 299 is not.
// Both counts must be 0 in the same call; one enemy or one collectable effect left makes it false.
bool set_cleared() {
  return !game_flag_test(kFlagCleared) && game_flag_test(kFlagSaved) &&
         enemy_set_count_left() == 0 && effect_collectable_count() == 0;
}

bool holds_key_item() { return item_count(kItemHolder, kItemKey) > 0; }

}  // namespace

void ascr_050_prefetch_0() { loader_next_area_read(kPrefetch0); }
void ascr_050_prefetch_1() { loader_next_area_read(kPrefetch1); }
void ascr_050_prefetch_2() { loader_next_area_read(kPrefetch2); }
void ascr_050_prefetch_3() { loader_next_area_read(kPrefetch3); }
void ascr_050_prefetch_4() { loader_next_area_read(kPrefetch4); }
void ascr_050_prefetch_5() { loader_next_area_read(kPrefetch5); }
void ascr_050_prefetch_6() { loader_next_area_read(kPrefetch6); }

void ascr_050_main() {
  if (g_AreaState.step != 0) {
    ascr_ambient_keep(kSounds, std::size(kSounds));
    return;
  }
  ascr_setup_begin();
  // g_wait lives as long as the program, so a count left from an earlier visit would otherwise
  // carry on into this one.
  ascr_freeze_wait_reset(g_wait);
  ascr_set_exit_hooks(kCallbacks);
  scrfx_set_stage_data(0, 0, 0);
  ascr_place_player(kEntries);
  area_spawn_objects(kObjects);
  ascr_install_controllers(kControllerList);
  effect_spawn_list(kEffects);
  ascr_ambient_start(kSounds, std::size(kSounds));
}

// The set-up in ascr_050_main registers no triggers; that is done at the end here, with or without
// the key item. Only the requests for the events depend on the item.
void ascr_050_triggers() {
  if (holds_key_item()) {
    ProgressRecord& p = progress();
    if (!game_flag_test(kFlagSaved)) {
      p.mask_a |= 0x1;
      res_request_by_kind(1, 0, nullptr);
      res_request_by_kind(4, 15, nullptr);
      // 45 is 0x2d: class 2 and kind 0x2d are what ascr_050_frame_hook searches for, and they are
      // needed only while flag 302 is unset.
      res_request_by_kind(2, 45, nullptr);
    }
    // Not an else: with both flags unset mask_a gets 0x1 and 0x2, together 0x3; with only 302 set
    // it gets 0x2 alone.
    if (!game_flag_test(kFlagCleared)) {
      p.mask_a |= 0x2;
      res_request_by_kind(1, 0, nullptr);
      res_request_by_kind(4, 15, nullptr);
    }
    if (!game_flag_test(kFlagHook)) p.mask_b |= 0x1;
    res_request_file(kEventFile);
  }
  ascr_register_triggers(kTriggers);
}

// A call whose conditions fail answers 0 and leaves the wait where it is: the count only runs
// while the set stays cleared.
int32_t ascr_050_accept_set_cleared() { return ascr_freeze_wait_pass(g_wait, set_cleared()); }

// Besides answering, this one acts: it ends the class 2 objects and sets the frame hook, while a
// call that fails the test changes nothing. The hook's actor is of class 2 as well, so the class
// has to be ended before that actor is made.
int32_t ascr_050_hook_install() {
  if (game_flag_test(kFlagSaved) || !game_flag_test(kFlagHook)) return 0;
  obj_end_class(kEnemyClass);
  controllers_set_frame_hook(kHook050Frame);
  return 1;
}

int32_t ascr_050_accept_t050a() { return !game_flag_test(kFlagHook) && game_flag_test(kFlagT050a); }
int32_t ascr_050_accept_item_check() { return !game_flag_test(kFlagT050a) && holds_key_item(); }
int32_t ascr_050_accept_message() { return !game_flag_test(kFlagHook); }
int32_t ascr_050_accept_save_point() { return !game_flag_test(kFlagSaved); }

// Does nothing until the event is over. It then finds the actor and starts motion 24 of its bank
// 0; with no actor, or an actor without a motion controller, nothing is started.
void ascr_050_frame_hook(ProgressRecord* event) {
  if (!ascr_event_over()) return;
  GameObject* actor = ascr_event_actor_find(event, kEnemyClass, kActorKind);
  if (!actor) return;
  // Makes the actor's own controller the current one, the same that is started below, so the new
  // motion does not run on a controller the actor is not using.
  actor->motion_links.motion_current = actor->motion_links.motion;
  MotionController* c = actor->motion_links.motion.get();
  if (c) motion_ops(c).start(c, c->motion_bank[0], kActorMotion, kActorMotionFlags);
}

void T050A_CAMERA_CONTROL(ControllerState* state) { ascr_camera_control(state, kT050aCut); }

void E050B_UNIT_CONTROL(ControllerState* state) {
  const uint16_t frame = progress().event_frame;
  // The tests use >= so that a jump of the frame count misses no step: a call that finds frame
  // 2800 while still in step 0 passes both, as the second test is no else.
  if (state->step == 0 && frame >= kE050bEffectFrame) {
    if (!(state_word_b() & kWorldFrozen))
      if (const EffectDescription* d = ascr_area_description(0))
        fx03_spawn_from_desc(d, kEventVariant);
    // The step moves on even when the frozen world or a missing description kept the effect from
    // being made, so it is not tried again later.
    state->step = 1;
  }
  if (state->step == 1 && frame >= kE050bHideFrame) {
    ascr_stage_group_show(kHiddenGroup, false);
    state->step = 2;
  }
  // Tested at each step, so an event that is over before frame 2758 ends the game too. The group
  // is shown again first, also when it was never hidden.
  if (ascr_event_over()) {
    ascr_stage_group_show(kHiddenGroup, true);
    ascr_end_game(false);
  }
}
