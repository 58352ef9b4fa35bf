// Area 0xA04: the hall beyond 0xA03, the way on to 0xA05 and into stage B. Its first stage
// model's group 1 is shown only in camera zone 1; the door from stage B glints as one enters by
// it.
#include <iterator>

#include "class/c_motion_services.h"
#include "emu/memory/console_memory.h"
#include "game/area/area_scripts.h"
#include "game/area/ascr_controllers.h"
#include "game/area/ascr_model_parts.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage_a.h"
#include "game/camera/camera.h"
#include "game/camera/camera_controller.h"
#include "game/effect/effect_services.h"
#include "game/flow/progress.h"
#include "game/flow/state_words.h"
#include "game/loader/loader.h"
#include "game/object/game_object.h"
#include "game/record/callback_list.h"
#include "game/record/game_record.h"
#include "game/resource/c_resource.h"
#include "game/sound/sound_services.h"
#include "game/stage/area_state.h"
#include "game/stage/light.h"
#include "game/stage/scene.h"
#include "game/stage/stage_model.h"

// The camera zone for which the model group was last shown or hidden. ascr_a04_main resets it to
// kAscrA04NoZone during setup, so the first pass of ascr_a04_zone_groups with any other zone sets
// the group rather than trusting what an earlier visit left here.
uint8_t ascr_a04_last_zone = kAscrA04NoZone;

namespace {

// The first two flags each hold back one bit of mask_b in ascr_a04_event_setup once set.
// kFlagT0Seen also closes the 'T' event, which kFlagSwitch opens.
constexpr uint32_t kFlagT0Seen = 524, kFlagT1Seen = 497, kFlagSwitch = 3073, kFlagT0Run = 3086;
constexpr uint32_t kFlagAnswered = 3084, kFlagStageB = 3181;
// Both ends are included when ascr_a04_to_stage_b_accept clears the range: 1169 to 1182 is
// fourteen flags.
constexpr uint32_t kFlagStageBFirst = 1169, kFlagStageBLast = 1182;
constexpr int32_t kEventFile = 500;
// A group of the stage model, not a camera zone. It happens to equal kGroupZone, but the two are
// separate numbers and can change independently.
constexpr uint32_t kZoneGroup = 1;
constexpr uint8_t kGroupZone = 1;
constexpr uint8_t kGlintStyle = 0x80;
constexpr uint32_t kDoorSound = 0x4001a03;
constexpr int32_t kDoorSoundParam = 0xa040;

// The second row has the same position as kDoorPoint, where the glint and the door sound are
// placed for door 1. Move one and the other must follow.
constexpr AreaEntryPoint kEntries[] = {{1460, 200, 2855, 0x800}, {2410, 200, 233, 0x3f1}};
// Positions but the first's are ours; kind 0x78 stands twice with number 1.
constexpr AreaObjectRecord kObjects[] = {
    {0, 5, 0x76, 0, 0, 1, {}, 0x400, 1450, 204, 2374},
    {0, 5, 0x78, 0, 1, 1, {}, 0, 1300, 200, 2200},
    {0, 5, 0x78, 0, 1, 1, {}, 0, 1600, 200, 2200},
    {0, 5, 0x7a, 0, 2, 1, {}, 0, 1450, 200, 1900},
    {0, 5, 0x75, 0, 0, 1, {}, 0, 1200, 200, 1600},
    {0, 5, 0x75, 0, 1, 1, {}, 0, 1700, 200, 1600},
    {0, 5, 0x77, 0, 2, 1, {}, 0, 1200, 200, 1300},
    {0, 5, 0x77, 0, 3, 1, {}, 0, 1450, 200, 1300},
    {0, 5, 0x77, 0, 4, 1, {}, 0, 1700, 200, 1300},
    {0, 5, 0x79, 0, 5, 1, {}, 0, 1300, 200, 1000},
    {0, 5, 0x79, 0, 6, 1, {}, 0, 1600, 200, 1000},
    {0, 5, 0x56, 0, 0, 1, {}, 0, 2000, 200, 800},
    {0, 5, 0x14, 0, 0, 1, {2442, 3079, 0xffff, 30}, 0, 2200, 200, 600},
    {0, 5, 0x14, 0, 0, 1, {1584, 3085, 356, 1}, 0, 2300, 200, 500},
    {0, 5, 0x14, 0, 0, 1, {2444, 3088, 0xffff, 21}, 0, 2400, 200, 400},
    {0, 5, 0x32, 0, 0, 1, {825, 0, 0, 1, 383}, 0, 1500, 200, 2700},
    {0, 5, 0x7d, 0, 0, 1, {}, 0, 1000, 200, 2000},
    {0, 5, 0x7d, 0, 1, 1, {}, 0, 1900, 200, 2000},
    {0, 6, 0xa2, 0, 0, 1, {}, 0, 1450, 200, 2500},
    {0, 6, 0x83, 0, 0, 1, {2198, 0, 144, 1}, 0, 1100, 200, 2600},
    {0, 6, 0x84, 0, 0, 1, {2199, 0, 145, 1}, 0, 1800, 200, 2600},
    {-1},
};
// Twenty-one objects and the closing -1 row. Adding or dropping an object means changing this
// count too.
static_assert(std::size(kObjects) == 22);
// The regions of the 'T' event and the exit to 0xA05 are the rows' own; the rest as listed.
constexpr TriggerRecord kTriggers[] = {
    {2, {1, 0}, 0, 1, kAcceptA04Msg1},
    {2, {1, 0}, 0, 13, kAcceptA04Msg1},
    {2, {3, 0}, 0, 5, kAcceptA04Msg3},
    {2, {3, 0}, 0, 7, kAcceptA04Msg3},
    {2, {3, 0}, 0, 12, kAcceptA04Msg3},
    {2, {3, 0}, 0, 14, kAcceptA04Msg3},
    {2, {5, 0}, 0, 8, kAcceptA04Msg5},
    {2, {5, 0}, 0, 15, kAcceptA04Msg5},
    {5, {0, 0}, 0, 0, kAcceptA04Event},
    {18, {8, uint16_t(kFlagAnswered)}, 0, 16, kAcceptA04Flag3084Clear},
    {1, {0xa05, 0}, 0, 0, kAcceptA04Flag3084Set},
    {1, {0xa03, 1}, 0, 18, 0},
    {2, {7, 0}, 0, 19, kAcceptA04Flag2442Clear},
    {1, {0xb20, 0}, 0, 0, kAcceptA04ToStageB},
    {13, {0, 0}, 0, 20, 0},
    {13, {1, 0}, 0, 21, 0},
    {2, {2, 0}, 0, 22, kAcceptA04Flag826Clear},
    {2, {2, 0}, 0, 23, kAcceptA04Flag827Clear},
    {-1},
};
// Eighteen triggers and the closing -1 row.
static_assert(std::size(kTriggers) == 19);
constexpr AreaExitHookTable kCallbacks = {{kAscrA04Prefetch0, kAscrA04Prefetch1}};
constexpr ControllerDescriptor kControllerList[] = {
    {kCtlTA04aCamera, "TA04A_CAMERA_CONTROL"},
    {kCtlTA04bCamera, "TA04B_CAMERA_CONTROL"},
    {},
};
// Ours: the hall's stage data lists no effect item.
constexpr SceneEffectItem kItems[1] = {};
// The two lists differ only in their first number and end with -1. ascr_a04_prefetch_0 and
// ascr_a04_prefetch_1 hand them to the loader.
constexpr int32_t kPrefetch0[] = {1246, 406, 481, -1};
constexpr int32_t kPrefetch1[] = {1247, 406, 481, -1};
constexpr Vec4 kDoorPoint = {2410, 200, 233, 1.0f};

constexpr float kFocal = 470.3f;
constexpr Vec4 kEyeA = {1448.58f, 417.78f, 2724.74f, 1};
constexpr Vec4 kEyeB = {1398.37f, 452.28f, 2786.41f, 1};
constexpr Vec4 kTargetB = {1442.27f, 377.58f, 2416.55f, 1};
constexpr float kDistanceA = 370.57f, kDistanceB = 379.97f;
constexpr uint32_t kCameraFixed = 3;
constexpr Vec4 kActorPlace = {2477, 199, 317, 1};
constexpr int16_t kActorYaw = 0x47c;

bool flag(uint32_t n) { return game_flag_test(n); }

// Writes a whole camera pose at once, with no blending. A null target leaves the camera's present
// target in place, and without a game camera nothing is written at all.
void cut(const Vec4& eye, const Vec4* target, float distance, uint16_t pitch, uint16_t yaw) {
  Camera* camera = cam_game_camera();
  if (!camera) return;
  camera->eye = eye;
  if (target) camera->target = *target;
  camera->distance = distance;
  camera->pitch = pitch;
  camera->yaw = yaw;
  camera->roll = 0;
  camera->focal_length = kFocal;
  // The mode is set last, when eye, distance, angles and focal length already hold the new pose.
  cam_set_mode(camera, kCameraFixed);
}

}  // namespace

void ascr_a04_prefetch_0() { loader_next_area_read(kPrefetch0); }
void ascr_a04_prefetch_1() { loader_next_area_read(kPrefetch1); }

void ascr_a04_zone_groups() {
  // While an event runs, neither the group nor the remembered zone is touched. A zone change
  // during the event is therefore still seen as a change by the first call after it.
  if (state_word_a() & kSAEventRuns) return;
  const uint8_t zone = cam_current_zone(&game_record().camera_controller);
  if (zone == ascr_a04_last_zone) return;
  // Entering zone 1 shows the group and any other zone hides it. Going from 2 to 3 hides it once
  // more, since the comparison above is between zones and not between shown and hidden.
  ascr_stage_model_group_show(0, kZoneGroup, zone == kGroupZone);
  ascr_a04_last_zone = zone;
}

// Step 0 does the one-time setup; every call at a later step only queues the zone check on the
// game record's callback list. The step is read here but not advanced.
void ascr_a04_main() {
  if (g_AreaState.step != 0) {
    callback_list_add(&game_record().callbacks, callback_code(ascr_a04_zone_groups));
    return;
  }
  ascr_setup_begin();
  scrfx_set_stage_data(ascr_console_table(kItems), 0, 0);
  ascr_place_player(kEntries);
  area_spawn_objects(kObjects);
  ascr_set_exit_hooks(kCallbacks);
  area_spawn_kind30(kAscraHookPoint, 1);
  ascr_install_controllers(kControllerList);
  light_set_param(1, 1, 0);
  // Only an arrival by door 1 gets the glint and its sound, both at kDoorPoint.
  if (ascr_current_door() == 1) {
    fx11_spawn_glint(&kDoorPoint, kGlintStyle);
    se_request(kDoorSound, kDoorSoundParam, &kDoorPoint, 0, 0, 0, 0);
  }
  ascr_a04_last_zone = kAscrA04NoZone;
}

// Raises bit 0 and bit 1 of mask_b for the events not yet seen. The event file is requested and
// the triggers are registered whatever the flags say.
void ascr_a04_event_setup() {
  if (!flag(kFlagT0Seen)) progress().mask_b |= 0x1;
  if (!flag(kFlagT1Seen)) progress().mask_b |= 0x2;
  res_request_file(kEventFile);
  ascr_register_triggers(kTriggers);
}

// Either flag being set is enough to refuse. The two accept routines below work the same way with
// their own flags.
int32_t ascr_a04_accept_msg1() { return !flag(3074) && !flag(3080); }
int32_t ascr_a04_accept_msg3() { return !flag(3076) && !flag(3081) && !flag(3083); }
int32_t ascr_a04_accept_msg5() { return !flag(3078) && !flag(3082); }
// Not a plain query: accepting also sets kFlagT0Run, so it must be called only when the event is
// really to start. The answer itself rests on kFlagT0Seen and kFlagSwitch alone.
int32_t ascr_a04_event_accept() {
  if (flag(kFlagT0Seen) || !flag(kFlagSwitch)) return 0;
  game_flag_set(kFlagT0Run);
  return 1;
}
// The exact opposite of ascr_a04_accept_flag3084_set, so at any moment one of the two accepts and
// the other refuses. Setting kFlagAnswered swaps them.
int32_t ascr_a04_accept_flag3084_clear() { return !flag(kFlagAnswered); }
int32_t ascr_a04_accept_flag3084_set() { return flag(kFlagAnswered); }
int32_t ascr_a04_accept_flag2442_clear() { return !flag(2442); }
int32_t ascr_a04_to_stage_b_accept() {
  if (!flag(kFlagStageB)) return 0;
  // Accepting the way to stage B wipes these flags as a side effect. A refusal returns earlier and
  // leaves them alone.
  for (uint32_t f = kFlagStageBFirst; f <= kFlagStageBLast; ++f) game_flag_clear(f);
  return 1;
}
int32_t ascr_a04_accept_flag826_clear() { return !flag(826); }
int32_t ascr_a04_accept_flag827_clear() { return !flag(827); }

void TA04A_CAMERA_CONTROL(ControllerState* state) {
  if (state->step != 0) return;
  // The null target keeps whatever point the camera was already aimed at; only the eye, distance
  // and angles are new.
  cut(kEyeA, nullptr, kDistanceA, 0xfdb, 0xfe7);
  state->step = 1;
}

// Acts on its first call only, as step becomes 1 whether or not there was a camera or an actor to
// move.
void TA04B_CAMERA_CONTROL(ControllerState* state) {
  if (state->step != 0) return;
  cut(kEyeB, &kTargetB, kDistanceB, 0xe71, 0xfb3);
  // The actor is moved in the same call as the cut, so its jump coincides with the change of view.
  // An empty slot skips the move but not the cut.
  if (GameObject* actor = emu::to_ptr<GameObject>(progress().actor_slots[0])) {
    actor->position = kActorPlace;
    actor->angles.y = kActorYaw;
  }
  state->step = 1;
}
