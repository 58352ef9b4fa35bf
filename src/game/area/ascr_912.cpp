// Area 0x912: a rain hall crossed with the companion; its event walks an enemy actor in and keeps
// it on the floor while the actor runs its own routine.
#include "class/c_model.h"
#include "class/c_motion.h"
#include "class/c_motion_services.h"
#include "game/area/area_scripts.h"
#include "game/area/ascr_controllers.h"
#include "game/area/ascr_event_kit.h"
#include "game/area/ascr_model_parts.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage2.h"
#include "game/area/ascr_stage7.h"
#include "game/area/ascr_stage9.h"
#include "game/area/ascr_stage9b.h"
#include "game/flow/item_inventory.h"
#include "game/flow/progress.h"
#include "game/loader/loader.h"
#include "game/object/collision_world.h"
#include "game/object/game_object.h"
#include "game/record/game_record.h"
#include "game/resource/c_resource.h"
#include "game/sound/sound_services.h"
#include "game/stage/area_state.h"
#include "game/stage/scene.h"

namespace {

// Flag 354 does double duty: it marks the rain in this hall and is also required before the hall's
// event can load or start.
constexpr uint32_t kFlagE0Seen = 328, kFlagRain = 354, kFlagT0Seen = 520, kFlagT1Seen = 550;
constexpr uint32_t kFlagT0Key = 2593, kFlagT1Key = 2606, kFlagMsg5Gone = 353, kFlagMsg3 = 1580;
constexpr int32_t kEventFile = 832;
constexpr int32_t kRain = 0x9120;
constexpr uint8_t kRoutineOwn = 4;
constexpr uint32_t kModelHidden = 0x9;

constexpr AreaEntryPoint kEntries[] = {
    {500, 1120, 2550, 2048}, {3761, 1519, 1283, 3367}, {410, 1122, 1530, 2262}};
// Positions and keys are ours.
constexpr AreaObjectRecord kObjects[] = {
    {0, 5, 0x56, 0, 0, 1, {}, 0, 700, 1120, 2400},  {0, 5, 0x28, 0, 0, 1, {}, 0, 900, 1120, 2300},
    {0, 5, 0xc9, 0, 0, 1, {}, 0, 1100, 1120, 2200}, {0, 5, 0xc9, 1, 0, 1, {}, 0, 1300, 1120, 2200},
    {0, 5, 0xca, 0, 0, 1, {}, 0, 1500, 1120, 2200}, {0, 5, 0xcb, 0, 0, 1, {}, 0, 1700, 1120, 2200},
    {0, 5, 0xcc, 0, 0, 1, {}, 0, 1900, 1120, 2200}, {0, 5, 0xcc, 1, 0, 1, {}, 0, 2100, 1120, 2200},
    {0, 5, 0x74, 0, 0, 1, {}, 0, 2300, 1120, 2000}, {0, 5, 0x74, 1, 0, 1, {}, 0, 2500, 1120, 2000},
    {0, 5, 0x74, 2, 0, 1, {}, 0, 2700, 1120, 2000}, {0, 5, 0x5f, 0, 0, 1, {}, 0, 2900, 1120, 1800},
    {0, 5, 0x14, 0, 0, 1, {}, 0, 3100, 1120, 1600}, {0, 5, 0x15, 0, 0, 1, {}, 0, 3300, 1120, 1400},
    {0, 6, 0xac, 0, 0, 1, {}, 0, 1600, 1180, 1500}, {0, 6, 0xa2, 0, 0, 1, {}, 0, 1800, 1180, 1500},
    {0, 6, 0x73, 0, 0, 1, {}, 0, 2000, 1180, 1500}, {-1},
};
// Regions are ours where none is given.
constexpr TriggerRecord kTriggers[] = {
    {2, {8, 2}, 0, 1, kAccept91xCompanionAway},
    {1, {0x911, 1}, 0, 1, kAccept912Exit911},
    {2, {5, 0}, 0, 1, kAccept912Msg5},
    {2, {8, 2}, 0, 9, kAccept91xCompanionAway},
    {1, {0x913, 1}, 0, 2, kAccept912Exit913},
    {0, {0, 0}, 0, 0, kAccept912E0},
    {5, {0, 0}, 0, 0, kAccept912T0},
    {2, {0, 0}, 0, 3, kAccept912Msg0},
    {8, {0, 419, 1, uint16_t(kFlagT0Key)}, 0, 3, kAccept912Item419},
    {5, {1, 0}, 0, 0, kAccept912T1},
    {2, {6, 0}, 0, 8, kAccept912Msg6},
    {8, {0, 427, 1, uint16_t(kFlagT1Key)}, 0, 8, kAccept912Item427},
    {2, {1, 0}, 0, 4, 0},
    {2, {2, 0}, 0, 5, 0},
    {17, {2, 0}, 0, 6, kAcceptFlag6},
    {2, {3, 0}, 0, 7, kAccept912Msg3},
    {2, {7, 2}, 0, 7, 0},
    {13, {0, 0}, 0, 11, 0},
    {13, {1, 0}, 0, 10, 0},
    {-1},
};
// The position in this table links an exit to its prefetch: hook 0 loads towards 911, hook 1
// towards 913.
constexpr AreaExitHookTable kCallbacks = {{kAscr912Prefetch0, kAscr912Prefetch1}};
constexpr ControllerDescriptor kControllerList[] = {
    {kCtlE912aEnemy, "E912A_ENEMY_CONTROL"},
    {kCtlT912aCamera, "T912A_CAMERA_CONTROL"},
    {kCtlT912bCamera, "T912B_CAMERA_CONTROL"},
    {},
};
constexpr TriggerView kView = {{568, 1344, 1590}, 3842, 598, 0, {}, 472.3f};

// Prefetch lists are ours.
constexpr int32_t kTo911[] = {911, 406, 481, -1};
// The two lists towards 913 differ only in that the rain adds 914. The -1 ends each list and must
// stay last.
constexpr int32_t kTo913a[] = {913, 406, 481, -1};
constexpr int32_t kTo913b[] = {913, 914, 406, 481, -1};

// Carried from frame to frame: ascr_rain_room_start and ascr_rain_room_frame both receive this
// same variable, and ascr_912_thunder hands out a reference to it, so a caller can change it too.
int32_t g_thunder;

bool flag(uint32_t n) { return game_flag_test(n); }
bool character0() { return game_player().kind == 0; }

}  // namespace

int32_t& ascr_912_thunder() { return g_thunder; }
void ascr_912_prefetch_0() { loader_next_area_read(kTo911); }
void ascr_912_prefetch_1() { loader_next_area_read(flag(kFlagRain) ? kTo913b : kTo913a); }

// Step 0 runs the setup once, ending with the start of the rain. Later steps run only the
// per-frame part, which needs the same rain number and flag that the start was given.
void ascr_912_main() {
  if (g_AreaState.step != 0) {
    scrfx_select_variant(kSceneVariantNone);
    ascr_rain_room_frame(g_thunder, kRain, kFlagRain);
    return;
  }
  ascr_setup_begin();
  ascr_place_player(kEntries);
  area_spawn_objects(kObjects);
  ascr_set_exit_hooks(kCallbacks);
  ascr_install_controllers(kControllerList);
  ascr_set_view(kView);
  ascr_rain_room_start(g_thunder, kRain, kFlagRain);
}

// The event's bit and its resources depend on flag 354 as well as on the event being unseen, the
// same test as ascr_912_accept_e0. If the two tests drifted apart, the event could start without
// its resources.
void ascr_912_event_setup() {
  ProgressRecord& p = progress();
  if (!flag(kFlagE0Seen) && flag(kFlagRain)) {
    p.mask_a |= 0x1;
    for (int32_t kind : {2, 5}) res_request_by_kind(1, kind, nullptr);
    res_request_by_kind(3, 0xb, nullptr);
    res_request_by_kind(2, 0x31, nullptr);
    res_request_by_kind(4, 0x20, nullptr);
  }
  // The two smaller scenes use mask_b, not mask_a. Their bits go up as long as they are unseen,
  // even before flags 2593 and 2606 allow them to start.
  if (!flag(kFlagT0Seen)) p.mask_b |= 0x1;
  if (!flag(kFlagT1Seen)) p.mask_b |= 0x2;
  res_request_file(kEventFile);
  ascr_register_triggers(kTriggers);
}

// As character 0 the player may leave once the event has been seen, wherever the companion is. As
// another character the companion must be near, and the event does not matter.
int32_t ascr_912_accept_exit911() {
  return character0() ? flag(kFlagE0Seen) : ascr_companion_near();
}
int32_t ascr_912_accept_msg5() { return !flag(kFlagMsg5Gone); }
// Character 0 may pass without any condition, unlike at the exit to 911; others need the companion
// near.
int32_t ascr_912_accept_exit913() { return character0() || ascr_companion_near(); }
int32_t ascr_912_accept_e0() { return !flag(kFlagE0Seen) && flag(kFlagRain); }
int32_t ascr_912_accept_t0() { return !flag(kFlagT0Seen) && flag(kFlagT0Key); }
int32_t ascr_912_accept_msg0() { return ascr_message_sound_if(!flag(kFlagT0Seen)); }
// Refuses once flag 2593 is set, so the item cannot be used here twice. That flag is also carried
// by this item's trigger record and is what ascr_912_accept_t0 waits for. Item 427 and flag 2606
// work the same way for the second scene.
int32_t ascr_912_accept_item419() { return !flag(kFlagT0Key) && item_count(0, 419) > 0; }
int32_t ascr_912_accept_t1() { return !flag(kFlagT1Seen) && flag(kFlagT1Key); }
// The sound is requested as part of accepting, so it comes after the test; a refused message stays
// silent.
int32_t ascr_912_accept_msg6() {
  constexpr uint32_t kMsg6Sound = 0x1106080f;
  if (flag(kFlagT1Seen)) return 0;
  se_request(kMsg6Sound, 0, nullptr, 0, 0, 0, 0);
  return 1;
}
int32_t ascr_912_accept_item427() { return !flag(kFlagT1Key) && item_count(0, 427) > 0; }
int32_t ascr_912_accept_msg3() { return flag(kFlagMsg3); }

// The actor of slot 4: placed at frame 140, shown and walking from 200, turning at 310; between
// those frames it keeps to the floor while it runs its own routine.
void E912A_ENEMY_CONTROL(ControllerState* state) {
  constexpr Vec4 kPlace = {1642.42f, 1180.37f, 1500.87f, 1};
  constexpr int16_t kYaw = 0x360;
  GameObject* actor = ascr_event_slot(4);
  // Saved before placing or floor snapping can change the position, so the previous position is
  // the one from before this call's move.
  if (actor) actor->prev_position = actor->position;
  const uint16_t frame = progress().event_frame;
  if (!actor) {
    // The switch below is not reached without an actor, so the controller has to be ended here
    // too, or it would stay active after frame 497.
    if (frame == 497) state->active = 0;
    return;
  }
  auto place = [&] {
    // The w component is carried over from the actor and not taken from kPlace, so only the
    // location changes.
    actor->position = Vec4{kPlace.x, kPlace.y, kPlace.z, actor->position.w};
    actor->angles.y = kYaw;
  };
  switch (frame) {
    case 140:
      place();
      actor->parameter = 1;
      actor->step = 0;
      return;
    case 200:
      place();
      // Clears bits 0 and 3 together and leaves the other model flags as they are.
      if (actor->model) actor->model->flags &= ~kModelHidden;
      ascr_actor_motion(actor, 0, 0x320a00, 0x40);
      return;
    case 310:
      ascr_actor_motion(actor, 0, 0xa19, 0x40);
      return;
    case 497:
      state->active = 0;
      return;
    default:
      break;
  }
  MotionController* c = actor->motion_links.motion.get();
  // The class test must come before the cast below, which holds only for classes 0 to 2. Without a
  // motion controller there is nowhere to put the ground plane, so the floor is not probed either.
  if (actor->routine != kRoutineOwn || !c || actor->class_id > 2) return;
  // Actors of classes 0-2 (player, companions, enemies) carry a collision body.
  CollisionBody* body = static_cast<ActorObject*>(actor)->body.get();
  float height = 0;
  Vec4 plane{};
  // Any result other than 1 leaves the actor where it is. Going on would use the initial height of
  // 0 and drop the actor far below the floor, which lies near 1180 at its starting place.
  if (!body || collision_probe_floor(body, collision_world(), &height, &plane) != 1) return;
  // The motion's ground and the actor's height are set from the same probe, so the two agree. Only
  // y is corrected; x and z stay as the movement left them.
  motion_set_ground_plane_point(c, actor->position.x, height, actor->position.z);
  actor->position.y = height;
}

void T912A_CAMERA_CONTROL(ControllerState* state) {
  // Being static, the cut outlives this call, so a reference to it remains valid between frames.
  static constexpr AreaCameraCut kCut = {{3665.34f, 1807.56f, 1317.32f}, 0xe8b, 0xd0f, 0, 546.02f};
  ascr_camera_control(state, kCut);
}
void T912B_CAMERA_CONTROL(ControllerState* state) {
  static constexpr AreaCameraCut kCut = {{2162.27f, 1549.2f, 1147.47f}, 0xff7, 0x1d, 0, 476.3f};
  ascr_camera_control(state, kCut);
}
