// Area 0x406: the crossroads of stage 4, whose exits open by the story's answers. In its first
// event a character's phone rides in another's hand from frame 1055 to 1534.
#include "class/c_model.h"
#include "class/c_model_ops.h"
#include "game/area/area_scripts.h"
#include "game/area/ascr_controllers.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage4b.h"
#include "game/event/event_player.h"
#include "game/flow/progress.h"
#include "game/object/game_object.h"
#include "game/resource/c_resource.h"
#include "game/stage/area_state.h"
#include "game/stage/stage_model.h"
#include "sdk/vu0_math.h"

namespace {

// Prepares the crossroads and moves its story on by game flags. ascr_406_main places everything on
// step 0, while ascr_406_event_setup marks the events that may come up, requests their resources
// and registers kTriggers. The accept functions let E406A start while flag 291 is clear, E406B
// once flag 298 is set, and T406A once E406B's flag 304 is set. The controllers in kControllerList
// serve the events: one carries the phone, the others handle the camera and an early read of
// files.
constexpr uint32_t kFlagE406aSeen = 291, kFlagT406aSeen = 548, kFlagE406bSeen = 304;
// Area 0x405 tests flag 3072 too, as kFlagAsked, so a change to its use touches both rooms.
constexpr uint32_t kFlagCalled = 298, kFlagTo408 = 3072, kFlagTo405 = 3073, kFlagTo407 = 1235;
constexpr int32_t kEventFile = 729;

constexpr AreaEntryPoint kEntries[] = {
    {2460, 700, 2080, 0x400}, {3900, 710, 1900, 0xc00}, {2523, 700, 1918, 0x400}};

// Positions and keys are ours.
constexpr AreaObjectRecord kObjects[] = {
    {0, 5, 0xb2, 0, 0, 1, {}, 0, 3000, 700, 2000}, {0, 5, 0x6b, 0, 0, 1, {}, 0, 3200, 700, 1800},
    {0, 5, 0x98, 0, 0, 1, {}, 0, 2800, 700, 1700}, {0, 5, 0x74, 0, 0, 1, {}, 0, 2600, 700, 2200},
    {0, 5, 0x74, 0, 1, 1, {}, 0, 3400, 700, 2200}, {0, 5, 0x56, 0, 0, 1, {}, 0, 3600, 710, 1900},
    {0, 5, 0x14, 0, 0, 1, {}, 0, 2500, 700, 1950}, {0, 6, 0xb9, 0, 0, 1, {}, 0, 3100, 700, 1600},
    {0, 6, 0xa1, 0, 0, 1, {}, 0, 3300, 700, 1600}, {-1},
};

// Condition indices and the regions of the plain messages are ours.
constexpr TriggerRecord kTriggers[] = {
    {0, {0, 0}, 0, 1, kAccept406E406a},
    {0, {1, 0}, 0, 2, kAccept406E406b},
    {1, {0x408, 0}, 0, 3, kAccept406Flag3072Set},
    {1, {0x407, 0}, 0, 4, kAccept406Flag1235Set},
    {1, {0x405, 1}, 0, 5, kAccept406Flag3073Set},
    {18, {0, uint16_t(kFlagTo405)}, 0, 6, 0},
    {2, {2, 0}, 0, 7, 0},
    {2, {2, 0}, 0, 8, 0},
    {2, {3, 0}, 0, 9, 0},
    {2, {3, 0}, 0, 10, 0},
    {5, {0, 0}, 0, 11, kAccept406T406a},
    {13, {0, 0}, 0, 12, 0},
    {13, {1, 0}, 0, 13, 0},
    {-1},
};

constexpr AreaExitHookTable kCallbacks = {{kAscrStage4Prefetch}};

constexpr ControllerDescriptor kControllerList[] = {
    {kCtlE406aPhone, "E406A_PORTALBE_PHONE"},
    {kCtlT406aCamera, "T406A_CAMERA_CONTROL"},
    {kCtlE406aPrefetch, "E406A_PREFETCH"},
    {},
};

constexpr TriggerView kView = {{3712.77f, 908.31f, 1915.18f}, 0, 0xc00, 0, {}, 464.3f};

// The part of the second stage model that E406A's start marks (its number is ours).
constexpr uint32_t kMarkedPart = 0;
constexpr uint32_t kMarkedPartBit = 0x40;

bool flag(uint32_t n) { return game_flag_test(n); }

}  // namespace

void ascr_406_main() {
  if (g_AreaState.step != 0) return;
  ascr_setup_begin();
  ascr_set_exit_hooks(kCallbacks);
  ascr_place_player(kEntries);
  area_spawn_objects(kObjects);
  ascr_set_view(kView);
  ascr_install_controllers(kControllerList);
}

void ascr_406_event_setup() {
  ProgressRecord& p = progress();
  if (!flag(kFlagE406aSeen)) {
    p.mask_a |= 0x1;
    res_request_by_kind(1, 2, nullptr);
    res_request_by_kind(4, 0x20, nullptr);
    res_request_by_kind(3, 11, nullptr);
  }
  // This is the same test as in ascr_406_accept_e406b; keep the two in step.
  if (!flag(kFlagE406bSeen) && flag(kFlagCalled)) p.mask_a |= 0x2;
  // T406A is prepared on flag 298, although its accept test waits for flag 304. E406B can set 304
  // after this setup has run, and the resources are then already requested.
  if (!flag(kFlagT406aSeen) && flag(kFlagCalled)) {
    p.mask_b |= 0x1;
    res_request_by_kind(2, 5, nullptr);
  }
  res_request_file(kEventFile);
  ascr_register_triggers(kTriggers);
}

// Accepting also resets emset and marks a stage part, so call this only when the event is really
// to start.
int32_t ascr_406_accept_e406a() {
  if (flag(kFlagE406aSeen)) return 0;
  g_AreaState.emset = 0;
  const StageModel* second = scr_slot_model(1);
  // The bound also covers a model with no parts. A missing model or part skips the mark but
  // doesn't hold back the event.
  if (second && kMarkedPart < second->base.part_count)
    model_part(&second->base, kMarkedPart)->flags |= kMarkedPartBit;
  return 1;
}
int32_t ascr_406_accept_e406b() { return !flag(kFlagE406bSeen) && flag(kFlagCalled); }
int32_t ascr_406_accept_flag3072_set() { return flag(kFlagTo408); }
int32_t ascr_406_accept_flag1235_set() { return flag(kFlagTo407); }
int32_t ascr_406_accept_flag3073_set() { return flag(kFlagTo405); }
int32_t ascr_406_accept_t406a() { return flag(kFlagE406bSeen) && !flag(kFlagT406aSeen); }

// ---- The events' controllers.

namespace {

constexpr uint16_t kPhoneTaken = 1055, kPhoneLeft = 1534;
constexpr uint32_t kPhoneJoint = 0;
constexpr uint8_t kHandBone = 17;
constexpr uint32_t kHolderSlot = 0, kPhoneSlot = 3;

// Gives null both for an absent actor and for one without a model. The actor keeps ownership, so
// fetch the pointer anew on each use.
Model* actor_model(uint32_t slot) {
  GameObject* a = event_actor(slot);
  return a ? a->model.get() : nullptr;
}

constexpr AreaCameraCut kT406aCut = {{3511.25f, 888.86f, 1464.82f}, 0xf64, 0xe67, 0, 464.3f};
constexpr uint16_t kPrefetchFrame = 3;
// The list ends at -1 and names the same three files as ascr_stage4_prefetch.
constexpr int32_t kE406aFiles[] = {367, 406, 481, -1};  // ours

}  // namespace

void E406A_PORTALBE_PHONE(ControllerState*) {
  const uint16_t frame = progress().event_frame;
  // Work is done on two exact frames only. From 1056 to 1533 the attachment made at 1055 carries
  // the phone by itself, and if either model is absent at 1055 no later frame tries again.
  if (frame != kPhoneTaken && frame != kPhoneLeft) return;
  Model* phone = actor_model(kPhoneSlot);
  Model* holder = actor_model(kHolderSlot);
  if (!phone || !holder) return;
  if (frame == kPhoneTaken) {
    // The joint is hung on the holder's bone with a fixed offset and rotation, so the phone
    // follows the hand without being moved here on each frame.
    model_joint_attach_rotated(phone, kPhoneJoint, holder, kHandBone, -8.2f, -1.4f, 0.1f, 0x416,
                               0xf4a, 0xee);
    return;
  }
  // Let go: no parent and a zero local transform.
  if (phone->joints == 0 || kPhoneJoint >= phone->joint_count) return;
  ModelJoint* j = model_joint(phone, kPhoneJoint);
  // The link has to go first of all: while it stands, the joint still depends on the holder's
  // matrix.
  j->parent_matrix = 0;
  j->angles[0] = j->angles[1] = j->angles[2] = 0;
  // Identity is the matrix that matches zero angles and no offset, so both forms of the joint's
  // transform agree. A matrix of zeros would collapse the model to a point.
  Vu0IdentityMatrix(j->local);
}

void T406A_CAMERA_CONTROL(ControllerState* state) { ascr_camera_control(state, kT406aCut); }

void E406A_PREFETCH(ControllerState* state) {
  ascr_next_area_read_control(state, kPrefetchFrame, kE406aFiles);
}
