// Area 0x805: the long area of stage 8 with two ends about 17000 units apart along z. The entry
// decides which end is built (its object, placed effects and placed sound) and a pair of effects
// follows that end's object; four events carry the player between the ends.
#include <iterator>

#include "class/c_model.h"
#include "game/area/area_scripts.h"
#include "game/area/ascr_controllers.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage8.h"
#include "game/area/ascr_stage8_data.h"
#include "game/camera/camera_controller.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_services.h"
#include "game/effect/fx03_described.h"
#include "game/event/event_controllers.h"
#include "game/event/event_player.h"
#include "game/flow/item_inventory.h"
#include "game/flow/progress.h"
#include "game/flow/state_words.h"
#include "game/loader/loader.h"
#include "game/object/game_object.h"
#include "game/object/object_manager.h"
#include "game/record/callback_list.h"
#include "game/record/game_record.h"
#include "game/resource/c_resource.h"
#include "game/stage/area_state.h"
#include "game/stage/scene.h"
#include "sdk/vu0_math.h"

namespace {

constexpr uint32_t kFlagT0Seen = 1477, kFlagReady = 2585, kFlagAsked = 3076;
constexpr uint32_t kFlagT1Seen = 3074, kFlagT3Seen = 3075, kFlagFarEnd = 319;
constexpr int32_t kEventFile = 701;
constexpr int32_t kKeyItem = 416;

// Rows 0 and 3 lie at the low-z end and rows 1 and 2 near z 19100. The functions south() and
// north() rely on this, so new or reordered rows must be matched there.
constexpr AreaEntryPoint kEntries[] = {{3093, 3038, 2121, 0},
                                       {4625, 3038, 19080, 0},
                                       {4070, 2467, 19150, 1084},
                                       {2520, 2467, 2700, 0}};
constexpr AreaObjectRecord kNoObjects[] = {{-1}};
// Keys are ours.
constexpr AreaObjectRecord kSouthObjects[] = {{0, 5, 159, 0, 0, 1, {}, 0, 2518, 2377, 2500}, {-1}};
// Differs from the south row in position alone. The second to fifth fields are the 5, 159, 0, 0
// that ascr_805_follow_update searches for, so they have to change together.
constexpr AreaObjectRecord kNorthObjects[] = {{0, 5, 159, 0, 0, 1, {}, 0, 4068, 2377, 19410}, {-1}};
constexpr AscrWaterRecord kWater[] = {
    {1, 2, {1850, 2455, 1300}, {3050, 2455, 4300}, 32, 64, 0.025f, -128, 0, 0.9995f, 384, 0.0005f}};

// Condition indices and the records' other bytes are ours.
constexpr TriggerRecord kTriggers[] = {
    {1, {0x801, 2}, 0, 1, 0},
    {1, {0x806, 0}, 0, 2, 0},
    {5, {0, 0}, 0, 3, kAccept805T0First},
    {5, {0, 0}, 0, 3, kAccept805T0Again},
    {18, {1, uint16_t(kFlagAsked)}, 0, 3, kAccept805QuestionSouth},
    {2, {0, 0}, 0, 4, kAccept805NoItem},
    {2, {1, 0}, 0, 5, kAccept805NoItem},
    {8, {0, uint16_t(kKeyItem), 2, 0}, 0, 4, kAccept805Item},
    {5, {1, 0}, 0, 6, kAccept805T1},
    {5, {2, 0}, 0, 7, kAccept805T2},
    {18, {1, uint16_t(kFlagAsked)}, 0, 7, kAccept805QuestionNorth},
    {5, {3, 0}, 0, 8, kAccept805T3},
    {1, {0x805, 2}, 0, 9, kAccept805Exit805},
    {1, {0x80c, 0}, 0, 9, kAccept805Exit80c},
    {1, {0x805, 3}, 0, 10, kAccept8Flag3073Set},
    {13, {0, 0}, 0, 11, 0},
    {13, {0, 0}, 0, 12, 0},
    {13, {1, 0}, 0, 13, kAccept8Flag319Clear},
    {13, {4, 0}, 0, 14, kAccept8Flag319Set},
    {13, {3, 0}, 0, 15, 0},
    {13, {2, 0}, 0, 16, 0},
    {13, {3, 0}, 0, 17, 0},
    {13, {4, 0}, 0, 18, kAccept8Flag319Set},
    {13, {2, 0}, 0, 19, 0},
    {-1},
};
// Counts 24 rows and the closing -1 row.
static_assert(std::size(kTriggers) == 25);

constexpr AreaExitHookTable kCallbacks = {{kAscr805Prefetch0, kAscr805Prefetch1, kAscr805Prefetch2,
                                           kAscr805Prefetch3, kAscr805Prefetch4}};
constexpr int32_t kNext0Set1[] = {694, 695, 541, 760, 756, 406, 481, -1};
constexpr int32_t kNext0[] = {694, 695, 413, 601, 406, 481, -1};
constexpr int32_t kNext1[] = {702, 1226, 102, 1226, 703, 722, 406, -1};
constexpr int32_t kNext2Set1[] = {700, 701, 406, -1};
constexpr int32_t kNext2[] = {704, 701, 406, -1};
constexpr int32_t kNext3Set1[] = {705, 406, 481, -1};
constexpr int32_t kNext3[] = {705, 102, 406, 481, -1};
// Holds the same numbers as kNext2, but is read without a choice between two lists.
constexpr int32_t kNext4[] = {704, 701, 406, -1};

constexpr ControllerDescriptor kControllerList[] = {
    {kCtlT805aCamera, "T805A_CAMERA_CONTROL"},
    {kCtlT805cCamera, "T805C_CAMERA_CONTROL"},
    {kCtlT805aModel, "T805A_MODEL_CONTROL"},
    {kCtlT805bModel, "T805B_MODEL_CONTROL"},
    {},
};

constexpr float kSoundReach = 98000;
// The order of the rows matters: ascr_805_main keeps the first, unplaced sound and restarts the
// second, placed one by its position in the list. The north list needs the same layout.
constexpr AreaAmbientSound kSouthSounds[] = {
    {0x1006080f, 0, false, {}}, {0x1906080f, 1, true, {2520, 2811, 2557}, kSoundReach}};
constexpr AreaAmbientSound kNorthSounds[] = {
    {0x1006080f, 0, false, {}}, {0x1906080f, 1, true, {4050, 2811, 19600}, kSoundReach}};

constexpr auto kSouthFlashes = ascr8::line<4>(ascr8::flash(2400, 2600, 2300), 120, 150);
constexpr auto kSouthDrawn = ascr8::line<36>(ascr8::sprite(2200, 2500, 1400), 8, 80);
constexpr auto kNorthFlashes = ascr8::line<2>(ascr8::flash(4000, 2600, 19200), 120, 150);
constexpr auto kNorthDrawn = ascr8::line<17>(ascr8::sprite(3900, 2500, 18800), 20, 60);
// The positions are zero because ascr_805_follow_update places each sprite from the owner's joint.
constexpr auto kFollowList = ascr8::line<2>(ascr8::sprite(0, 0, 0), 0, 0);
constexpr float kNorthDrawRange = 800.0f;

// The top byte of the id is the kind: 0x03ff0000 >> 24 is 3, kFollowerKind, which sends the effect
// to the search branch of ascr_805_follow_update.
constexpr uint32_t kFollowerId = 0x03ff0000, kFollowerCategory = 0x100001;
constexpr uint8_t kFollowerKind = 3, kSpriteKind = 0;
// The offset is in the joint's own space. The last component is 1 so that the matrix's translation
// takes part in the product.
constexpr Vec4 kFollowOffset = {-20.5f, 177, 269.5f, 1.0f};
constexpr uint8_t kFinderState = 0, kFinderDone = 1;
constexpr uint8_t kLayerSwitches[] = {0xfe, 0xfd, 0xfb};
constexpr float kZoneGroupsZ = 4000.0f;

int32_t g_last_zone = -1;
// Shared by both model controllers and read through ascr_805_model_speed. It keeps its last value
// when a controller stops running.
float g_speed = 0.0f;

bool flag(uint32_t n) { return game_flag_test(n); }
uint8_t entry() { return g_AreaState.door; }
// An entry outside 0 to 3 is neither south nor north, and then no end is built and no ambient
// sound is started.
bool south() { return entry() == 0 || entry() == 3; }
bool north() { return entry() == 1 || entry() == 2; }
bool event_runs() { return (state_word_a() & kSAEventRuns) != 0; }

// Static cache for the same reason as in area 0x804: ascr_805_main passes the list's address on.
WaterSurface* waters() {
  static AscrWaterList cache;
  return ascr_water_list(cache, kWater, uint32_t(std::size(kWater)));
}

// Makes the effect that waits for this end's object, then the end's own placed effects. If
// effect_create gives nothing, the sprites that follow the object are missing but the rest is
// still spawned.
void end_effects(bool is_south) {
  if (EffectInstance* e = effect_create(kFollowerId, kFollowerCategory))
    e->update = effect_routine_id(ascr_805_follow_update);
  // Forgets the zone of an earlier visit, so the first layer check starts from no zone.
  g_last_zone = -1;
  if (is_south) {
    ascr8_fx11_spawn_all(kSouthFlashes.d, std::size(kSouthFlashes.d), 0);
    ascr8_fx03_spawn_all(kSouthDrawn.d, std::size(kSouthDrawn.d), 1, true);
  } else {
    // The draw range is set for the north end alone; the south branch leaves it as it was.
    effect_set_draw_range(kNorthDrawRange);
    ascr8_fx11_spawn_all(kNorthFlashes.d, std::size(kNorthFlashes.d), 0);
    ascr8_fx03_spawn_all(kNorthDrawn.d, std::size(kNorthDrawn.d), 1, true);
  }
  g_EffectManager.placed_effects = 1;
}

// Called for the south entries alone. A running event counts as zone 0, whatever zone the camera
// is in.
void layer_check() {
  const int32_t zone =
      event_runs() ? 0 : int32_t(cam_current_zone(&game_record().camera_controller));
  ascr8_layer_by_zone(g_last_zone, zone, kLayerSwitches, std::size(kLayerSwitches));
}

// Makes one sprite for each row of kFollowList and ties it to the owner. The caller marks its
// search as done whatever happens in this function, so a missing list or a failed creation isn't
// tried again.
void follow_children(EffectInstance* e, GameObject* owner) {
  const EffectDescription* list = ascr8_description(kFollowList.d, std::size(kFollowList.d), 0);
  if (!list) return;
  for (size_t i = 0; i < std::size(kFollowList.d); ++i) {
    const EffectDescription* d = list + i;
    // Packs bank from bit 0, entry from bit 8, 0xff in bits 16 to 23 and kind from bit 24. Bank 2,
    // entry 5 and kind 0 would give 0x00ff0502. The update routine reads the kind back from the
    // top byte.
    const uint32_t id =
        uint32_t(d->bank) | uint32_t(d->entry) << 8 | 0xffu << 16 | uint32_t(d->kind) << 24;
    EffectInstance* child = effect_create(id, e->category);
    if (!child) continue;
    child->update = effect_routine_id(ascr_805_follow_update);
    child->owner = owner;
    fx03_init_sprite_placed(child, d);
    // The velocity field carries the fixed offset from the joint, not a speed;
    // ascr_805_follow_update reads it as such.
    child->velocity = kFollowOffset;
  }
}

// Shifts the actors in slots 0 and 1 along z by the same amount, which keeps the distance between
// them. An empty slot is skipped.
void move_actors(float dz) {
  for (uint32_t slot : {0u, 1u})
    if (GameObject* a = event_actor(slot)) a->position.z += dz;
}

}  // namespace

void ascr_805_prefetch_0() { ascr8_next_area_by_set(kNext0Set1, kNext0); }
void ascr_805_prefetch_1() { loader_next_area_read(kNext1); }
void ascr_805_prefetch_2() { ascr8_next_area_by_set(kNext2Set1, kNext2); }
void ascr_805_prefetch_3() { ascr8_next_area_by_set(kNext3Set1, kNext3); }
void ascr_805_prefetch_4() { loader_next_area_read(kNext4); }

// Step 0 builds the end that the entry belongs to; later calls keep its sounds, check the layer in
// the south and queue the group switch. Triggers and the event file come from
// ascr_805_event_setup.
void ascr_805_main() {
  if (g_AreaState.step != 0) {
    if (south()) {
      layer_check();
      ascr_ambient_keep(kSouthSounds, std::size(kSouthSounds));
    } else if (north()) {
      ascr_ambient_keep(kNorthSounds, std::size(kNorthSounds));
    }
    // The placed sound starts again once, in the first frame the event pacing lets go.
    if (g_AreaState.script_bytes[1] == 0 && !event_runs()) {
      // Entries 3 and 2 restart the south and north sound. For entries 0 and 1 the pointer is null
      // and nothing restarts, but the byte is still set below, so the test isn't met again.
      const AreaAmbientSound* again =
          entry() == 3 ? kSouthSounds : (entry() == 2 ? kNorthSounds : nullptr);
      if (again) {
        // A count of 1 keeps just the unplaced first row; the placed second row is then started
        // anew.
        ascr_ambient_keep(again, 1);
        ascr_ambient_start(again + 1, 1);
      }
      g_AreaState.script_bytes[1] = 1;
    }
    // Queued on each call after set-up, so the groups are switched when the callback list runs and
    // not at this point.
    callback_list_add(&game_record().callbacks, callback_code(ascr_805_zone_groups));
    return;
  }
  ascr_setup_begin();
  scrfx_set_stage_data(0, emu::to_addr(waters()), 0);
  ascr_place_player(kEntries);
  area_spawn_objects(kNoObjects);
  ascr_set_exit_hooks(kCallbacks);
  if (south()) {
    area_spawn_objects(kSouthObjects);
    end_effects(true);
    ascr_ambient_start(kSouthSounds, std::size(kSouthSounds));
  } else if (north()) {
    area_spawn_objects(kNorthObjects);
    end_effects(false);
    ascr_ambient_start(kNorthSounds, std::size(kNorthSounds));
  }
  ascr_install_controllers(kControllerList);
}

// Sets the bits of all four events without testing flags; the accept routines decide which of them
// may start.
void ascr_805_event_setup() {
  progress().mask_b |= 0xf;
  res_request_file(kEventFile);
  ascr_register_triggers(kTriggers);
}

// Goes by the player's position and not by the entry, because events carry the player to the other
// end. At z 2700 group 2 is shown and group 1 hidden, at z 19150 the reverse; exactly 4000 counts
// as the far side.
void ascr_805_zone_groups() {
  const bool near_south = game_player().position.z < kZoneGroupsZ;
  ascr_stage_group_show(1, !near_south);
  ascr_stage_group_show(2, near_south);
}

// One update routine for two kinds of effect, told apart by the top byte of the id: the one that
// searches for the object, and the sprites it leaves behind.
void ascr_805_follow_update(EffectInstance* e) {
  const uint8_t kind = uint8_t(e->id >> 24);
  if (kind == kFollowerKind) {
    if (e->state[0] == kFinderState) {
      GameObject* owner = obj_find_numbered(5, 159, 0, 0);
      // The state is left unchanged when the object isn't there yet, so the search runs again on
      // the next update.
      if (!owner) return;
      e->flags = 0;
      follow_children(e, owner);
      e->state[0] = kFinderDone;
    }
    // Reached once the sprites have been made, or on any later update; the searching effect has no
    // more work and is flagged to end.
    e->flags |= kEffectKillAfter;
    return;
  }
  if (kind != kSpriteKind) return;
  GameObject* owner = e->owner.get();
  // An owner that is gone, taken away or hidden ends the sprite. Showing the object again doesn't
  // bring it back, since the effect that made it has finished.
  if (!owner || (owner->flags & (kObjTakenAway | kObjHidden))) {
    e->flags |= kEffectKillAfter;
    return;
  }
  const Model* model = owner->model.get();
  // Without a model or matrix the sprite keeps its last position but is still stepped.
  if (const Mat4* joint = model ? model_world_matrix(model, 0) : nullptr)
    Vu0ApplyMatrix(e->position, *joint, e->velocity);
  fx03_sprite_step_placed(e);
}

// Plays once, as it sets 1477 on acceptance. Clearing 3076 as well keeps ascr_805_accept_t0_again,
// which shares the condition index, from taking the same answer afterwards.
int32_t ascr_805_accept_t0_first() {
  if (!south() || flag(kFlagT0Seen) || !flag(kFlagReady)) return 0;
  game_flag_set(kFlagT0Seen);
  game_flag_clear(kFlagAsked);
  return 1;
}
// Needs a pending 3076 and uses it up, so each replay takes a new answer.
int32_t ascr_805_accept_t0_again() {
  if (!south() || !flag(kFlagAsked)) return 0;
  game_flag_clear(kFlagAsked);
  return 1;
}
int32_t ascr_805_accept_question_south() { return south() && flag(kFlagReady); }
// While 2585 is clear, exactly one of this and ascr_805_accept_item holds, depending on the count
// of item 416. Once it is set, both are refused.
int32_t ascr_805_accept_no_item() { return !flag(kFlagReady) && !(item_count(2, kKeyItem) > 0); }
int32_t ascr_805_accept_item() { return !flag(kFlagReady) && item_count(2, kKeyItem) > 0; }
// Tied to arrival by entry 3, not to the whole south end. It reads 3074 without setting it, so it
// goes on accepting until the flag is set elsewhere.
int32_t ascr_805_accept_t1() { return entry() == 3 && !flag(kFlagT1Seen); }
// North counterpart of the replay in the south: both use flag 3076, and the entry's end decides
// which event gets the answer.
int32_t ascr_805_accept_t2() {
  if (!north() || !flag(kFlagAsked)) return 0;
  game_flag_clear(kFlagAsked);
  return 1;
}
int32_t ascr_805_accept_question_north() { return north() && flag(kFlagReady); }
int32_t ascr_805_accept_t3() { return entry() == 2 && !flag(kFlagT3Seen); }
// Shares condition index 9 with the next routine. Both need flag 3072, and 319 then picks exactly
// one of the two exits.
int32_t ascr_805_accept_exit805() { return flag(3072) && flag(kFlagFarEnd); }
int32_t ascr_805_accept_exit80c() { return flag(3072) && !flag(kFlagFarEnd); }

float ascr_805_model_speed() { return g_speed; }

void T805A_CAMERA_CONTROL(ControllerState* state) {
  static constexpr AreaCameraCut kCut = {{1914.56f, 2612.48f, 3068.03f}, 17, 3414, 0, 474.3f};
  ascr_camera_control(state, kCut);
}
void T805C_CAMERA_CONTROL(ControllerState* state) {
  static constexpr AreaCameraCut kCut = {{4622.75f, 2744.65f, 20071.2f}, 3998, 486, 0, 470.3f};
  ascr_camera_control(state, kCut);
}

// Speeds the actors up from rest. The move comes before the increase, so the first call moves them
// by 0; after 120 calls the speed is about 0.6 and they have moved about 35.7.
void T805A_MODEL_CONTROL(ControllerState* state) {
  // g_speed may still hold a value from an earlier event, so the first step has to reset it.
  if (state->step == 0) {
    g_speed = 0.0f;
    state->step = 1;
  }
  move_actors(g_speed);
  g_speed += 0.005f;
}

void T805B_MODEL_CONTROL(ControllerState* state) {
  if (state->step == 0) {
    g_speed = 0.6f;
    state->step = 1;
  }
  move_actors(g_speed);
  // Once the speed is no longer above zero it is held at 0, so a longer event doesn't send the
  // actors backwards.
  g_speed = g_speed > 0.0f ? g_speed - 0.002f : 0.0f;
}
