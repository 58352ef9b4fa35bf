// Area 0xD03: the lift. Its 'T' event carries group 1 of both stage models, the three stage
// objects riding it and the player up by (-745, 1000) over 600 event frames; once up (flag
// 552) later visits find everything at the top at once.
#include <iterator>

#include "class/c_motion_services.h"
#include "diag/dbg_output.h"
#include "game/area/area_scripts.h"
#include "game/area/ascr_controllers.h"
#include "game/area/ascr_model_parts.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage8.h"
#include "game/area/ascr_stage8_data.h"
#include "game/area/ascr_staged.h"
#include "game/camera/camera.h"
#include "game/effect/effect_core.h"
#include "game/enemy/enemy_services.h"
#include "game/flow/progress.h"
#include "game/loader/loader.h"
#include "game/object/collision_group.h"
#include "game/object/game_object.h"
#include "game/object/object_manager.h"
#include "game/record/game_record.h"
#include "game/resource/c_resource.h"
#include "game/screenfx/screenfx_services.h"
#include "game/stage/area_state.h"
#include "game/stage/stage_model.h"
#include "sdk/vu0_math.h"

namespace {

// kFlagUp decides whether a visit starts with the lift at the top; kFlagFinish makes the running
// 'T' event jump there.
constexpr uint32_t kFlagUp = 552, kFlagCleared = 555, kFlagUpMark = 788, kFlagFinish = 3072;
constexpr uint32_t kFlagT0 = 542, kFlagT1 = 544, kFlagAsked0 = 546, kFlagAsked1 = 3074;
constexpr int32_t kEventFile = 495;
// ascr_d03_main sets 360 before the glows are made, and ascr_d03_setup_effects leaves 60 behind
// when it is done.
constexpr uint16_t kPrerollSteps = 360, kEffectPreroll = 60;
constexpr uint32_t kPlacedCategory = 1;
constexpr uint32_t kCameraFixed = 3;

constexpr AreaEntryPoint kEntries[] = {{9985, 2293, 4440, 0x99b},
                                       {8754, 3675, 4969, 0x3f0},
                                       {8725, 3675, 4735, 0x3cb},
                                       {8930, 3314, 5011, 0x4d2}};
constexpr AreaObjectRecord kObjects[] = {
    {0, 6, 0x99, 0, 0, 1, {}, 0, 9985, 2293.5f, 4381.2f},
    {0, 6, 0x9a, 0, 0, 1, {}, 0, 9767.5f, 2667.5f, 4970},
    {0, 6, 0x9b, 0, 0, 1, {}, 0, 9500, 2582, 5007.5f},
    {-1},
};
// Condition indices of the events and exits are ours.
constexpr TriggerRecord kTriggers[] = {
    {18, {0, uint16_t(kFlagAsked0)}, 0, 1, kAcceptD03Question0},
    {2, {4, 0}, 0, 1, kAcceptD03Message4},
    {5, {0, 0}, 0, 9, kAcceptD03T0},
    {5, {1, 0}, 0, 10, kAcceptD03T1},
    {18, {1, uint16_t(kFlagAsked1)}, 0, 2, kAcceptD03Question1},
    {1, {0xd03, 1}, 0, 11, kAcceptD03ExitDoor1},
    {18, {2, 3073}, 0, 3, kAcceptD03Flag3073Clear},
    {1, {0xd03, 3}, 0, 12, kAcceptD03Flag3073Set},
    {18, {3, 3075}, 0, 4, kAcceptD03Flag3075Clear},
    {1, {0xd04, 0}, 0, 13, kAcceptD03Flag3075Set},
    {2, {5, 0}, 0, 5, 0},
    {13, {0, 0}, 0, 6, 0},
    {13, {0, 0}, 0, 7, 0},
    {13, {1, 0}, 0, 8, 0},
    {-1},
};
// Fourteen triggers and the closing -1 row.
static_assert(std::size(kTriggers) == 15);
constexpr AreaExitHookTable kCallbacks = {{kAscrD03Prefetch0, kAscrD03Prefetch1}};
constexpr ControllerDescriptor kControllerList[] = {
    {kCtlTd03aElevator, "TD03A_ELEVATOR_CONTROL"},
    {kCtlTd03bLadder, "TD03B_LADDER_CONTROL"},
    {},
};
constexpr AreaAmbientSound kSounds[] = {{0x1006080f, 0, false, {}}};
// The next areas' files (ours), ended by -1.
constexpr int32_t kToD02[] = {493, 406, 481, -1};
constexpr int32_t kToD04[] = {497, 406, 481, -1};

// The lift's collision groups: at rest, then at the top.
constexpr Vec4 kRest = {0, 0, 0, 1};
// An offset from the rest position, like kRest, and not a point in the area; z doesn't change on
// the ride.
constexpr Vec4 kTop = {kAscrD03LiftTop.x, kAscrD03LiftTop.y, 0, 1};
constexpr CollisionGroupRequest kStartRows[] = {{0, 1, {}, 0, {}, kRest, kRest},
                                                {1, 1, {}, 0, {}, kRest, kRest},
                                                {2, 1, {}, 0, {}, kRest, kRest}};
// Used by lift_up alone; the ride itself starts from kStartRows.
constexpr CollisionGroupRequest kEndRows[] = {
    {0, 1, {}, 0, {}, kTop, kTop}, {1, 1, {}, 0, {}, kTop, kTop}, {2, 1, {}, 0, {}, kTop, kTop}};

// The three riders and where each stands at the top (z kept).
struct Rider {
  uint8_t kind;
  float x, y;
};
// Each row is the object's place in kObjects plus the lift's whole travel: 9985 - 745 = 9240 and
// 2293.5 + 1000 = 3293.5. Move an object there and its row here must follow.
constexpr Rider kRiders[] = {{0x99, 9240, 3293.5f}, {0x9a, 9022.5f, 3667.5f}, {0x9b, 8755, 3582}};

// The lift's glows: four quads, four emitters and two sprites of bank 2 round the third rider
// (ours), whose offsets from that rider's rest point they keep.
constexpr Vec4 kGlowCentre = {8755, 3582, 5007.4f, 0};
constexpr desc_recipe::Row kGlowQuad = {2, 0, 2, 1, 0x800, 1, 0, 64, 8700, 3600, 4950};
constexpr desc_recipe::Row kGlowEmitter = {2, 0, 1, 1, 0x800, 1, 0, 64, 8720, 3590, 5060};
constexpr desc_recipe::Row kGlowSprite = {2, 0, 0, 1, 0x800, 1, 0, 64, 8760, 3650, 5000};
constexpr auto kGlowQuads = ascr8::line<4>(kGlowQuad, 30, 0);
constexpr auto kGlowEmitters = ascr8::line<4>(kGlowEmitter, 20, 0);
constexpr auto kGlowSprites = ascr8::line<2>(kGlowSprite, 0, 20);

constexpr AreaCameraCut kCutA = {{10060.38f, 2557.81f, 4896.23f}, 3972, 217, 0, 430.3f};
constexpr AreaCameraCut kCutB = {{10294.43f, 2431.67f, 5552.14f}, 307, 606, 0, 430.3f};
constexpr AreaCameraCut kCutC = {{9262.43f, 3371.97f, 4650.77f}, 246, 1613, 0, 430.3f};
constexpr AreaCameraCut kLadderView = {{9019.44f, 3609, 4765.31f}, 3864, 1557, 0, 430.3f};
// Last frame of the camera's ride, last frame of the rise, and the frame after which the third
// view is cut in.
constexpr uint16_t kFollowEnd = 150, kRiseEnd = 600, kCutCFrame = 660;
constexpr uint16_t kShakeY = 0x400;
constexpr int16_t kShakeFrames = 32;

// The lift's present offset, shared by the setup, the ride and ascr_d03_lift_matrix. It outlives a
// visit, so both lift_up and the event's first step begin by resetting it to identity.
Mat4 g_lift;

bool flag(uint32_t n) { return game_flag_test(n); }

// Changing g_lift alone moves nothing on screen; this has to follow each change to hand the matrix
// to group 1 of both models.
void lift_to_models() {
  for (uint32_t slot = 0; slot < 2; ++slot)
    if (StageModel* m = scr_slot_model(slot)) scr_group_set_param(m, 1, g_lift);
}

void rows(const CollisionGroupRequest (&list)[3]) {
  for (const CollisionGroupRequest& r : list) collision_group_move(&r);
}

// Everything at the top: group 1 of both models, the riders, the marks and the groups.
void lift_up() {
  // Writes absolute values throughout, so it may run again, or in the middle of a ride, with the
  // same result. The player is not moved.
  Vu0IdentityMatrix(g_lift);
  g_lift.row[3] = Vec4{kAscrD03LiftTop.x, kAscrD03LiftTop.y, 0, 1};
  lift_to_models();
  for (const Rider& r : kRiders)
    if (GameObject* o = obj_find_numbered(6, r.kind, 0, 0)) {
      o->position.x = r.x;
      o->position.y = r.y;
    }
  game_flag_set(kFlagUpMark);
  game_flag_set(kFlagUp);
  rows(kEndRows);
}

// Adds one step to what is there, so the height reached depends on the number of calls. Matrix,
// player and riders take the same step in the same call, which keeps them from drifting apart.
void lift_move() {
  const Vec4& s = kAscrD03LiftStep;
  g_lift.row[3].x += s.x;
  g_lift.row[3].y += s.y;
  Vec4& p = game_player().position;
  p.x += s.x;
  p.y += s.y;
  for (const Rider& r : kRiders)
    if (GameObject* o = obj_find_numbered(6, r.kind, 0, 0)) {
      o->position.x += s.x;
      o->position.y += s.y;
    }
  lift_to_models();
}

template <size_t N>
void glows_placed(const EffectDescription (&list)[N]) {
  // The glows stay at the coordinates in their rows, which are those of the lift at the top, so
  // this suits only a lift that is already up.
  ascr8_fx03_spawn_all(list, N, kPlacedCategory);
}

template <size_t N>
void glows_riding(const EffectDescription (&table)[N], GameObject* owner) {
  const EffectDescription* list = ascr8_description(table, N, 0);
  for (size_t i = 0; list && i < N; ++i) {
    EffectInstance* e = ascr_d_joint_effect(list + i, kPlacedCategory, 1);
    if (!e) continue;
    // The velocity field carries the glow's offset from the rider here, not a speed. The centre is
    // the rider's place at the top because the rows are given for that height: (8700, 3600, 4950)
    // yields (-55, 18, -57.4).
    e->velocity = {e->position.x - kGlowCentre.x, e->position.y - kGlowCentre.y,
                   e->position.z - kGlowCentre.z, 0};
    e->owner = owner;
  }
}

}  // namespace

const Mat4& ascr_d03_lift_matrix() { return g_lift; }

void ascr_d03_prefetch_0() { loader_next_area_read(kToD02); }
void ascr_d03_prefetch_1() { loader_next_area_read(kToD04); }

void ascr_d03_setup_effects() {
  // With the lift up the glows can stand still; otherwise they are owned by the third rider, which
  // must have been spawned before this call.
  if (flag(kFlagUp)) {
    glows_placed(kGlowQuads.d);
    glows_placed(kGlowEmitters.d);
    glows_placed(kGlowSprites.d);
  } else if (GameObject* owner = obj_find_numbered(6, 0x9b, 0, 0)) {
    glows_riding(kGlowQuads.d, owner);
    glows_riding(kGlowEmitters.d, owner);
    glows_riding(kGlowSprites.d, owner);
  } else {
    // Glows bound to no rider would hang where they were made while the lift rises.
    static bool reported = false;
    if (!reported) DbgReportError("ascr_d03 lift glows without their rider", __LINE__);
    reported = true;
  }
  g_EffectManager.placed_effects = 1;
  effect_set_preroll_steps(kEffectPreroll);
}

void ascr_d03_main() {
  if (g_AreaState.step != 0) {
    ascr_ambient_keep(kSounds, std::size(kSounds));
    // Clearing counts only once the lift is up, and the flag test keeps it from being set again.
    // It is what switches the trigger from message 4 to the first question.
    if (flag(kFlagUp) && !flag(kFlagCleared) && enemy_set_count_left() == 0)
      game_flag_set(kFlagCleared);
    return;
  }
  ascr_setup_begin();
  ascr_place_player(kEntries);
  // The objects must exist before lift_up and ascr_d03_setup_effects, as both look the riders up
  // by number; lift_up then replaces the rest positions given here.
  area_spawn_objects(kObjects);
  ascr_set_exit_hooks(kCallbacks);
  ascr_install_controllers(kControllerList);
  ascr_register_triggers(kTriggers);
  const uint8_t door = g_AreaState.door;
  if (door != 0 && door != 3) ascr_ambient_start(kSounds, std::size(kSounds));
  if (door == 1 || door == 2) ascr_stage_model_group_show(0, 0, false);
  if (flag(kFlagUp)) lift_up();
  effect_set_preroll_steps(kPrerollSteps);
  ascr_d03_setup_effects();
}

void ascr_d03_event_setup() {
  ProgressRecord& p = progress();
  if (!flag(kFlagT0)) {
    // Bits 0 and 1 mark the two 'T' events that are still to come; the extra resource is requested
    // only while the first of them is.
    p.mask_b |= 0x1;
    res_request_by_kind(2, 31, nullptr);
  }
  if (!flag(kFlagT1)) p.mask_b |= 0x2;
  res_request_file(kEventFile);
  ascr_register_triggers(kTriggers);
}

// This and the next condition exclude each other: while the question is unasked, kFlagCleared
// alone chooses between question and message.
int32_t ascr_d03_accept_question0() { return !flag(kFlagAsked0) && flag(kFlagCleared); }
int32_t ascr_d03_accept_message4() { return !flag(kFlagAsked0) && !flag(kFlagCleared); }
int32_t ascr_d03_accept_t0() {
  if (flag(kFlagT0) || flag(kFlagFinish)) return 0;
  // Accepting also sets the flag, so this is no mere query: a second call returns 0.
  // ascr_d03_accept_t1 works the same way.
  game_flag_set(kFlagT0);
  return 1;
}
int32_t ascr_d03_accept_t1() {
  if (!flag(kFlagAsked0) || flag(kFlagT1)) return 0;
  game_flag_set(kFlagT1);
  return 1;
}
// The question is open until flag 3074 is set; from then on the exit through door 1 is accepted
// instead.
int32_t ascr_d03_accept_question1() { return flag(kFlagT1) && !flag(kFlagAsked1); }
int32_t ascr_d03_accept_exit_door1() { return flag(kFlagT1) && flag(kFlagAsked1); }

void TD03A_ELEVATOR_CONTROL(ControllerState* state) {
  if (flag(kFlagFinish)) {
    // Switches the controller off and goes straight to the final state, whatever step the ride had
    // reached.
    state->active = 0;
    lift_up();
    return;
  }
  const uint16_t f = progress().event_frame;
  Camera* camera = cam_game_camera();
  // Runs on into step 1 in the same call, so the first frame already moves the lift.
  if (state->step == 0) {
    state->step = 1;
    Vu0IdentityMatrix(g_lift);
    ascr_camera_cut(kCutA);
    rows(kStartRows);
  }
  if (state->step == 1) {
    if (f <= kFollowEnd) {
      lift_move();
      if (camera) {
        // Only the eye rides along, by the lift's own step, up to frame 150; the mode is set again
        // on each of these calls.
        camera->eye.x += kAscrD03LiftStep.x;
        camera->eye.y += kAscrD03LiftStep.y;
        cam_set_mode(camera, kCameraFixed);
      }
      return;
    }
    // The step's first call also makes its move, so the lift makes one move every frame.
    state->step = 2;
    ascr_camera_cut(kCutB);
  }
  if (state->step == 2) {
    // Frame 600 still moves. The first call after it requests the shake, once, because step has
    // gone on to 3.
    if (f <= kRiseEnd) {
      lift_move();
      return;
    }
    state->step = 3;
    screfc_shake_request(0, 0, kShakeY, kShakeFrames);
    return;
  }
  // The first call past frame 660 makes the last cut; step 4 then matches no branch and the
  // controller idles.
  if (state->step == 3 && f > kCutCFrame) {
    state->step = 4;
    ascr_camera_cut(kCutC);
  }
}

void TD03B_LADDER_CONTROL(ControllerState* state) { ascr_camera_control(state, kLadderView); }
