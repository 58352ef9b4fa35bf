// Area 0x500: the harbour of stage 5. Holding the power stance on the pier's end for 900 frames
// makes a pick-up appear once (flag 568); event T500A ends with a jump off the quay.
#include <iterator>

#include "class/c_model.h"
#include "class/c_sway.h"
#include "game/area/area_scripts.h"
#include "game/area/ascr_controllers.h"
#include "game/area/ascr_model_parts.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage5.h"
#include "game/effect/effect_placed_list.h"
#include "game/event/event_player.h"
#include "game/flow/item_inventory.h"
#include "game/flow/progress.h"
#include "game/loader/loader.h"
#include "game/object/game_object.h"
#include "game/player/player_states.h"
#include "game/record/game_record.h"
#include "game/resource/c_resource.h"
#include "game/sound/sound_manager.h"
#include "game/sound/sound_services.h"
#include "game/stage/area_state.h"
#include "game/stage/scene.h"
#include "game/stageobj/object_services.h"

namespace {

// 283 and 293 work as a pair: the exit to 0x502 is closed from the moment 283 is set until 293 is.
constexpr uint32_t kFlagE500aSeen = 292, kFlagRaised = 283, kFlagT500aReady = 293;
constexpr uint32_t kFlagT500aSeen = 460, kFlagGift = 568;
constexpr int32_t kEventFile = 655;

constexpr AreaEntryPoint kEntries[] = {{5000, 400, 6000, 0x7e4}, {5550, 250, 5650, 0x400},
                                       {4600, 250, 5200, 0xc00}, {3800, 200, 5600, 0x400},
                                       {4200, 200, 6400, 0x800}, {4800, 200, 6600, 0x800}};

// Positions and keys are ours.
constexpr AreaObjectRecord kObjects[] = {
    {0, 5, 0x14, 0, 0, 1, {}, 0, 5100, 400, 6000},
    {0, 5, 0x15, 0, 0, 1, {}, 0, 5200, 400, 6100},
    {0, 5, 0x53, 0, 0, 1, {}, 0, 4700, 250, 5400},
    {0, 5, 0x53, 0, 1, 1, {}, 0, 4900, 250, 5400},
    {0, 5, 0x17, 0, 0, 1, {}, 0, 4400, 250, 5700},
    {0, 5, 0x9e, 0, 0, 1, {}, 0, 4000, 200, 5800},
    {0, 5, 0x9e, 0, 1, 1, {}, 0, 4100, 200, 6000},
    {0, 5, 0xbe, 0, 0, 1, {}, 0, 3700, 190, 6100},
    {0, 5, 0xc6, 0, 0, 1, {}, 0, 3900, 190, 6300},
    {0, 5, 0xc0, 0, 0, 1, {}, 0, 4300, 190, 6400},
    {0, 5, 0xbf, 0, 0, 1, {}, 0, 4500, 190, 6500},
    {0, 5, 0xbd, 0, 0, 1, {}, 0, 4700, 190, 6550},
    {-1},
};
static_assert(std::size(kObjects) == 13);
// Room for the two hook points that ascr_500_main passes on, all zero; the count of 2 there must
// match.
constexpr uint8_t kHookPoints[2 * kHookPointBytes] = {};

// Condition indices are ours.
constexpr TriggerRecord kTriggers[] = {
    {1, {0x501, 0}, 0, 1, 0},
    {1, {0x503, 0}, 0, 2, 0},
    {1, {0x502, 2}, 0, 3, 0},
    {1, {0x502, 3}, 0, 4, 0},
    {1, {0x502, 0}, 0, 5, kAccept500Exit502},
    {7, {uint16_t(-300), 0}, 0, 6, 0},
    {7, {300, 0}, 0, 7, 0},
    {0, {0, 0}, 0, 8, kAccept500E500a},
    {5, {0, 0}, 0, 9, kAccept500T500a},
    {2, {1, 0}, 0, 10, kAccept500Msg1},
    {6, {257, 0}, 0, 11, 0},
    {8, {0, 404, 1, 2587}, 0, 12, kAccept500ItemCheck},
    {19, {2820, 0}, 0, 12, kAccept500FlagOnce},
    {13, {0, 0}, 0, 13, 0},
    {13, {1, 0}, 0, 14, 0},
    {13, {1, 0}, 0, 15, 0},
    {13, {2, 0}, 0, 16, 0},
    {13, {1, 0}, 0, 17, kAccept500Callback1},
    {-1},
};
// Eighteen triggers and the closing {-1} record.
static_assert(std::size(kTriggers) == 19);

constexpr AreaExitHookTable kCallbacks = {
    {kAscrStage5Prefetch, kAscrStage5Prefetch, kAscrStage5Prefetch}};

constexpr ControllerDescriptor kControllerList[] = {
    {kCtlT500aCamera, "T500A_CAMERA_CONTROL"},
    {kCtlE500aPrefetch, "E500A_PREFETCH"},
    {},
};

constexpr TriggerView kView = {{4603.78f, 725.41f, 5293.82f}, 0xdef, 0xd4a, 0, {}, 430.3f};
constexpr PlacedEffectRecord kPlaced[] = {{0x060b0002, 4400, 300, 5800, {}}, {0xff, 0, 0, 0, {}}};
constexpr AreaAmbientSound kSounds[] = {{0x1006080f, 0, false, {}}};

// The pier's end (ours), corners in order round it.
constexpr Vec4 kPierEnd[4] = {
    {3500, 0, 5900, 1}, {3800, 0, 5900, 1}, {3800, 0, 6200, 1}, {3500, 0, 6200, 1}};
constexpr int32_t kPowerClass = 2;  // the player's state class while powering up
constexpr uint16_t kStandFrames = 900;
// Lies inside kPierEnd, so the pick-up appears in the area where the player has been standing.
constexpr Vec4 kGiftAt = {3627, 188, 6062, 1};
constexpr uint8_t kGiftClass = 5, kGiftKind = 0xa3, kGiftSub = 4;

// Counts calls spent in the stance. It is cleared on entry to the area and when the stance is
// dropped on the pier's end; outside that area it is left as it is.
uint16_t g_standing = 0;

bool flag(uint32_t n) { return game_flag_test(n); }

}  // namespace

void ascr_stage5_prefetch() {
  // Static storage keeps the list alive after the call returns; -1 ends it.
  static constexpr int32_t kNextShared[] = {367, 406, 481, -1};
  loader_next_area_read(kNextShared);
}

uint16_t ascr_500_standing() { return g_standing; }

// Checks that the point lies on the same side of all four edges, using x and z only. The corners
// must run in the order kPierEnd has, since the reverse order turns the signs round. For (3627,
// 6062) the first edge gives 162 * 300 = 48600, inside; at z 5800 it gives -30000, outside. A
// point on an edge counts as inside.
bool ascr_point_in_quad(const Vec4 (&quad)[4], const Vec4& p) {
  for (uint32_t k = 0; k < 4; ++k) {
    const Vec4& a = quad[k];
    const Vec4& b = quad[(k + 1) % 4];
    if ((p.z - a.z) * (b.x - a.x) - (p.x - a.x) * (b.z - a.z) < 0) return false;
  }
  return true;
}

void ascr_500_standing_watch() {
  if (flag(kFlagGift)) return;
  CharacterObject& player = game_player();
  if (!ascr_point_in_quad(kPierEnd, player.position)) return;
  if (pl_state_query(&player, 0) != kPowerClass) {
    g_standing = 0;
    return;
  }
  // The count goes up before the comparison, so 900 calls return here and the 901st brings the
  // pick-up.
  if (++g_standing <= kStandFrames) return;
  // Closes the watch at its first line on later calls, which makes the pick-up appear once and
  // stops the counter from growing further.
  game_flag_set(kFlagGift);
  GameObject* gift = obj_create_by_class(kGiftClass, kGiftKind, kGiftSub);
  if (!gift) return;
  gift->position = kGiftAt;
  gift->prev_position = kGiftAt;
  gift->sub = kGiftSub;
  const uint16_t keys[4] = {356, 1, uint16_t(player.kind), 0};
  // The cast is unchecked and relies on class kGiftClass creating an ActorObject.
  auto* actor = static_cast<ActorObject*>(gift);
  for (uint32_t i = 0; i < 4; ++i) actor->trigger_keys[i] = keys[i];
}

// The first pass builds the area; later passes keep the sound going and run the standing watch,
// which therefore counts passes of this function.
void ascr_500_main() {
  if (g_AreaState.step != 0) {
    ascr_ambient_keep(kSounds, std::size(kSounds));
    ascr_500_standing_watch();
    return;
  }
  ascr_setup_begin();
  ascr_set_exit_hooks(kCallbacks);
  scrfx_set_stage_data(0, 0, 0);
  sway_start(kAscrStage5Swell);
  ascr_ambient_start(kSounds, std::size(kSounds));
  ascr_place_player(kEntries);
  area_spawn_objects(kObjects);
  if (flag(kFlagRaised)) area_spawn_kind30(kHookPoints, 2);
  ascr_set_view(kView);
  ascr_install_controllers(kControllerList);
  effect_spawn_list(kPlaced);
  g_standing = 0;
}

// Events get their mask bit and resources only while they can still play. T500A also needs flag
// 293, so its data is not requested before that flag is set.
void ascr_500_event_setup() {
  ProgressRecord& p = progress();
  if (!flag(kFlagE500aSeen)) {
    p.mask_a |= 0x1;
    res_request_by_kind(1, 0, nullptr);
  }
  if (!flag(kFlagT500aSeen) && flag(kFlagT500aReady)) {
    p.mask_b |= 0x1;
    res_request_by_kind(2, 1, nullptr);
    res_request_by_kind(2, 7, nullptr);
  }
  res_request_file(kEventFile);
  ascr_register_triggers(kTriggers);
}

int32_t ascr_500_accept_exit502() { return !flag(kFlagRaised) || flag(kFlagT500aReady); }
int32_t ascr_500_accept_e500a() { return !flag(kFlagE500aSeen); }
int32_t ascr_500_accept_t500a() { return flag(kFlagT500aReady) && !flag(kFlagT500aSeen); }
int32_t ascr_500_accept_msg1() { return ascr_message_sound_if(!flag(kFlagT500aReady)); }
// Hands over to accept_flag_once in the same region: this test holds until flag 2587 is set, the
// other from then until 2820 is.
int32_t ascr_500_accept_item_check() { return !flag(2587) && item_count(1, 404) > 0; }
int32_t ascr_500_accept_flag_once() { return flag(2587) && !flag(2820); }
// The exact opposite of accept_t500a, so this trigger is off just while T500A is waiting to start.
int32_t ascr_500_accept_callback1() { return !flag(kFlagT500aReady) || flag(kFlagT500aSeen); }

// ---- The events' controllers.

namespace {

constexpr AreaCameraCut kT500aCut = {{4798.55f, 514.67f, 4097.55f}, 0xfb5, 0xebe, 0, 430.3f};
constexpr uint32_t kJumper = 2;
constexpr uint16_t kMusicFrame = 1, kJumpFrame = 50, kLandFrame = 108;
constexpr uint32_t kMusicCommand = 256;
constexpr int32_t kMusicFile = 616;
constexpr Vec4 kJumpFrom = {5050, 550, 2530, 1};
// Units per frame, with the fall added to the rise each frame. The rise reaches zero after 25
// frames, about 260 above the start; over the 57 frames from 51 to 107 the actor ends near y 413
// and z 2986.
constexpr float kJumpRise = 20.0f, kJumpForward = 8.0f, kJumpFall = -0.8f;
constexpr uint32_t kJumpMotion = 43, kLandMotion = 32, kMotionFlags = 64;
constexpr uint32_t kModelFlagsCleared = kModelFlagHidden | 0x8;

float g_rise = 0;
constexpr int32_t kE500aFiles[] = {367, 406, 481, -1};  // ours

}  // namespace

void ascr_music_switch(uint32_t command, int32_t file) {
  se_set_flag30();
  bgm_request(command, 0, file);
}

// The start, music and landing are matched to exact frames, so the controller has to be called on
// each of them. The camera is served before the actor is looked up and keeps working without one.
void T500A_CAMERA_CONTROL(ControllerState* state) {
  ascr_camera_control(state, kT500aCut);
  GameObject* a = event_actor(kJumper);
  if (!a) return;
  const uint16_t frame = progress().event_frame;
  if (frame == kMusicFrame) ascr_music_switch(kMusicCommand, kMusicFile);
  if (frame == kJumpFrame) {
    a->position = kJumpFrom;
    a->prev_position = kJumpFrom;
    // Set here and not only at load, because the flight below uses it up and a replay must start
    // with the full rise.
    g_rise = kJumpRise;
    a->angles.y = 0;
    if (Model* m = a->model.get()) m->flags &= ~kModelFlagsCleared;
    ascr_actor_motion(a, 0, kJumpMotion, kMotionFlags);
  } else if (frame > kJumpFrame && frame < kLandFrame) {
    // The height takes the old rise before it is reduced, so the first frame of flight lifts the
    // actor by the full 20.
    a->position.y += g_rise;
    a->position.z += kJumpForward;
    g_rise += kJumpFall;
  } else if (frame == kLandFrame) {
    ascr_actor_motion(a, 0, kLandMotion, kMotionFlags);
  }
}

void E500A_PREFETCH(ControllerState* state) { ascr_next_area_read_control(state, 3, kE500aFiles); }
