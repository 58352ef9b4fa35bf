// Area 0x101: the window room of stage 1 with the events E101A (a character hangs the player's
// chain weapon) and E101C (an effect sequence). Its map callbacks fetch the next rooms' files;
// a hanging cloth settles on its own only while no event runs.
#include <cstring>

#include "class/c_model.h"
#include "class/c_pause.h"
#include "class/c_pchain.h"
#include "game/area/area_scripts.h"
#include "game/area/area_services_pending.h"
#include "game/area/ascr_controllers.h"
#include "game/area/ascr_file_list.h"
#include "game/area/ascr_helpers.h"
#include "game/area/ascr_model_parts.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage1.h"
#include "game/effect/effect_placed_list.h"
#include "game/effect/effect_services.h"
#include "game/flow/progress.h"
#include "game/flow/state_words.h"
#include "game/loader/loader.h"
#include "game/object/game_object.h"
#include "game/object/object_manager.h"
#include "game/part/part.h"
#include "game/part/wpbc_wpc0.h"
#include "game/player/weapon_part.h"
#include "game/record/game_record.h"
#include "game/resource/c_resource.h"
#include "game/sound/sound_services.h"
#include "game/stage/area_state.h"
#include "game/stage/scene.h"

namespace {

// Indexed by door. The third entry, for door 2, stands on the same point as kDoor2Point, where
// ascr_101_main plays the door sound and spawns the glint.
constexpr AreaEntryPoint kEntries[] = {
    {2122, 376, 3303, 2204}, {1500, 1016, 1300, 0}, {2082, 414, 2036, 2106}};

constexpr AreaObjectRecord kObjects[] = {
    {0, 5, 0x14, 0, 0, 1, {1540, 3072, 352, 1, 0, 0}, 2048, 1506, 412, 2108},
    {0, 5, 0x14, 0, 0, 1, {1589, 3073, 176, 1, 0, 0}, 1016, 658, 372, 2340},
    {0, 5, 0x58, 0, 0, 0, {2384, 0, 356, 1, 0, 0}, 0, 1630, 1400, 2130},
    {0, 5, 0x3a, 0, 0, 1, {}, 2204, 1898, 412, 2728},
    {0, 5, 0x3a, 0, 0, 1, {}, 198, 1337, 659, 2092},
    {0, 5, 0x3a, 0, 0, 1, {}, 1994, 1667, 971, 1447},
    {0, 5, 0x3a, 0, 0, 1, {}, 798, 1345, 410, 2566},
    {-1},
};
// The chest before and after the sword event, and the shield after the chain event.
constexpr AreaObjectRecord kChestBefore[] = {
    {0, 5, 0x14, 0, 0, 1, {2445, 3074, 65535, 30, 0, 0}, 2048, 650, 414, 2010}, {-1}};
// Stands on the same spot as kChestBefore. The two never appear together, because ascr_101_main
// spawns one with flag 366 clear and the other with it set.
constexpr AreaObjectRecord kChestAfter[] = {
    {0, 5, 0x14, 0, 0, 1, {2445, 3074, 352, 1, 0, 0}, 2048, 650, 414, 2010}, {-1}};
constexpr AreaObjectRecord kAfterChain[] = {
    {0, 5, 0x58, 0, 0, 0, {2211, 0, 149, 1, 0, 0}, 0, 1920, 416, 2180}, {-1}};
// The hook point the chest variant offers character 1; its bytes belong to the hook point.
constexpr uint8_t kHookPoint[kHookPointBytes] = {};

constexpr TriggerView kView = {{2215.28f, 630.45f, 1978.9f}, 3783, 3811, 0, {}, 430.3f};

constexpr PlacedEffectRecord kPlaced[] = {
    {0x060b0002, 2314.7f, 532.3f, 1787, {}},
    {0x070b0001, 2580, 440, 1505, {0x5a, 0, 0x2d, 0, 0xf6, 0xff, 0, 0, 0x8c, 0, 0x69}},
    {0xff, 0, 0, 0, {}},
};

constexpr ControllerDescriptor kControllerList[] = {
    {kCtlE101cEffect, "E101C_EFFECT_CONTROL"},
    {kCtlE101aBren, "E101A_BREN_CONTROL"},
    {kCtlLifeFull, "E101C_PL_LIFE_FULL"},
    {},
};

constexpr AreaAmbientSound kSounds[] = {
    {0x1006080f, 0, false, {}},
    {0x1106080f, 1, true, {2255, 960, 1379}, 99000},
    {0x1206080f, 2, true, {1310, 556, 2195}, 99000},
    {0x1306080f, 3, true, {718, 414, 1825}, 99000},
    {0x1b06080f, 4, false, {}},
};
constexpr uint32_t kDoorSound = 0x04001a03;
constexpr uint8_t kGlintStyle = 0x80;
constexpr Vec4 kDoor2Point{2082, 414, 2036, 1};

// Rows of type 0 name events 0 and 2, the same numbers as the bits 0x1 and 0x4 that
// ascr_101_triggers sets in mask_a. The exits to 0xb70 and 0xb90 are told apart by the player's
// character, so at most one of them accepts.
constexpr TriggerRecord kTriggers[] = {
    {2, {0, 0}, 0, 1, 0},
    {2, {1, 1}, 0, 1, 0},
    {1, {0x102, 0}, 0, 2, 0},
    {6, {257, 0, 0, 0, 0, 0}, 1, 3, 0},
    {2, {259, 0xffff, 0, 0, 0, 0}, 2, 4, 0},
    {0, {0, 0}, 0, 0, kAccept101E101a},
    {0, {2, 0}, 0, 0, kAccept101E101c},
    {13, {0, 0}, 0, 11, kAccept101Prefetch0},
    {13, {1, 0}, 0, 11, kAccept101Prefetch1},
    {13, {2, 0}, 0, 12, 0},
    {2, {2, 1}, 0, 9, kAccept101Flag343},
    {2, {3, 0}, 0, 9, kAccept101Flag343},
    {1, {0xb70, 0}, 0, 0, kAccept101ExitB70},
    {1, {0xb90, 0}, 0, 0, kAccept101ExitB90},
    {-1},
};

// The next rooms' files, ended by -1.
AreaFileList g_prefetch0({"Area\\area102.ldt", "Npc\\npc07.ldt", "Npc\\npc06.ldt",
                          "Event\\event102.lev"});
AreaFileList g_prefetch1({"Area\\area102a.ldt", "Enemy\\em1c.ldt", "Npc\\npc0b.ldt", "Sb\\sb08.ldt",
                          "Event\\event102.lev", "Area\\ivuset.dat"});
// The same with character 0's costume after the hall's guardian, by the costume.
AreaFileList<7> g_prefetch1_costume[3] = {
    {{"Area\\area102a.ldt", "Enemy\\em1c.ldt", "Npc\\npc0b.ldt", "Sb\\sb08.ldt", "Npc\\npc1c00.ldt",
      "Event\\event102.lev", "Area\\ivuset.dat"}},
    {{"Area\\area102a.ldt", "Enemy\\em1c.ldt", "Npc\\npc0b.ldt", "Sb\\sb08.ldt", "Npc\\npc1c01.ldt",
      "Event\\event102.lev", "Area\\ivuset.dat"}},
    {{"Area\\area102a.ldt", "Enemy\\em1c.ldt", "Npc\\npc0b.ldt", "Sb\\sb08.ldt", "Npc\\npc1c02.ldt",
      "Event\\event102.lev", "Area\\ivuset.dat"}},
};
AreaFileList g_prefetch2({"Area\\areab70.ldt", "Enemy\\em11.ldt", "Enemy\\em20.ldt",
                          "Area\\ivuset.dat", "Area\\areaset.dat"});
// The order matters: it matches the numbers 0, 1 and 2 in the type 13 rows of kTriggers.
constexpr AreaExitHookTable kCallbacks = {
    {kAscr101Prefetch0, kAscr101Prefetch1, kAscr101Prefetch2}};
AreaFileList g_event_file({"Event\\event101.lev"});

// These flags are the room's memory of the story and are only read here. Flag 334 opens E101A and
// flag 343 closes it; flag 366 opens E101C and flag 339 closes it.
constexpr uint32_t kFlagArrived = 334, kFlagSwordEvent = 366, kFlagChainEvent = 343;
constexpr uint32_t kFlagHallEvent = 339, kFlagEntered = 256, kFlagHallLit = 313;
constexpr uint32_t kFlagWayOut = 3181, kFlagWayFirst = 1169, kFlagWayLast = 1182;
constexpr uint32_t kPartFlagMark = 0x40;

// The cloth that settles by itself outside events.
constexpr uint8_t kClothClass = 3, kClothKind = 0x1a;

bool flag(uint32_t n) { return game_flag_test(n); }

// Accepts the exit only when flag 3181 is set and the player is the given character. On acceptance
// it clears the 14 flags 1169 to 1182, both ends included; a refusal leaves them alone, so the
// test has to come first.
int32_t exit_for(uint8_t character) {
  if (!flag(kFlagWayOut) || game_player().kind != character) return 0;
  for (uint32_t n = kFlagWayFirst; n <= kFlagWayLast; ++n) game_flag_clear(n);
  return 1;
}

}  // namespace

void ascr_101_prefetch_0() { loader_next_area_read(g_prefetch0.ids()); }
// Once flag 339 is set the list depends on the costume in options[0]: costume 1, for example,
// fetches the list with npc1c01.ldt. A value of 3 or more has no list, and then nothing is read
// ahead.
void ascr_101_prefetch_1() {
  if (!flag(kFlagHallEvent)) {
    loader_next_area_read(g_prefetch1.ids());
    return;
  }
  const uint8_t costume = game_record().options[0];
  if (costume < std::size(g_prefetch1_costume))
    loader_next_area_read(g_prefetch1_costume[costume].ids());
}
void ascr_101_prefetch_2() { loader_next_area_read(g_prefetch2.ids()); }

// The part flag is set only when the event is accepted, so a refused call leaves the stage model
// as it was.
int32_t ascr_101_accept_e101a() {
  if (flag(kFlagChainEvent) || !flag(kFlagArrived)) return 0;
  ascr_stage_part_flag(0, 0, kPartFlagMark);
  return 1;
}
int32_t ascr_101_accept_e101c() { return !flag(kFlagHallEvent) && flag(kFlagSwordEvent); }
// The exact opposite of ascr_101_accept_prefetch1, so just one of the two rows accepts at a time.
// With flag 256 set and 313 clear this one does; with both set the other does. Change them
// together.
int32_t ascr_101_accept_prefetch0() { return !flag(kFlagEntered) || !flag(kFlagHallLit); }
int32_t ascr_101_accept_prefetch1() { return flag(kFlagEntered) && flag(kFlagHallLit); }
int32_t ascr_101_accept_flag343() { return flag(kFlagChainEvent); }
int32_t ascr_101_accept_exit_b70() { return exit_for(0); }
int32_t ascr_101_accept_exit_b90() { return exit_for(1); }

// Requests what the next event needs, then the event file and the triggers. The two blocks exclude
// each other through flag 343: while it is clear, the first runs if 256 is set; once it is set,
// the second runs until 339 is set. With 343 and 256 both clear neither runs, and only the file is
// requested.
void ascr_101_triggers() {
  ProgressRecord& p = progress();
  if (!flag(kFlagChainEvent) && flag(kFlagEntered)) {
    p.mask_a |= 0x1;
    res_request_by_kind(1, 0, nullptr);
    res_request_by_kind(3, 6, nullptr);
    res_request_by_kind(3, 11, nullptr);
  }
  if (!flag(kFlagHallEvent) && flag(kFlagChainEvent)) {
    res_request_by_kind(3, 6, nullptr);
    p.mask_a |= 0x4;
  }
  res_request_file(g_event_file.ids()[0]);
  ascr_register_triggers(kTriggers);
}

// The refill at the event's end.
void ascr_pl_life_full(ControllerState* state) { ascr_life_full_control(state); }

void ascr_101_main() {
  if (g_AreaState.step != 0) {
    ascr_ambient_keep(kSounds, std::size(kSounds));
    // Looked up afresh on every call, so no pointer to the cloth is kept between frames; a missing
    // cloth, or one without point chains, is passed over. The 0 given while an event runs stops it
    // settling by itself.
    if (GameObject* cloth = obj_find(kClothClass, kClothKind, 0); cloth && cloth->point_chains)
      pchain_set_presettle(cloth->point_chains.get(), (state_word_a() & kSAEventRuns) ? 0 : 1);
    return;
  }
  ascr_setup_begin();
  ascr_set_exit_hooks(kCallbacks);
  ascr_place_player(kEntries);
  area_spawn_objects(kObjects);
  // Before flag 334 is set the room has no chest at all: this pair needs 334 set and 366 clear,
  // and the later chest needs 366.
  if (flag(kFlagArrived) && !flag(kFlagSwordEvent)) {
    area_spawn_objects(kChestBefore);
    area_spawn_kind30(kHookPoint, 1);
  }
  if (flag(kFlagSwordEvent)) area_spawn_objects(kChestAfter);
  if (flag(kFlagChainEvent)) area_spawn_objects(kAfterChain);
  ascr_set_view(kView);
  effect_spawn_list(kPlaced);
  ascr_install_controllers(kControllerList);
  ascr_window_lights_spawn(false);
  ascr_ambient_start(kSounds, std::size(kSounds));
  static const SceneEffectItem kItems[] = {scene_caster_item(4, 0), scene_caster_item(8, 0),
                                           SceneEffectItem{}};
  scrfx_set_stage_data(ascr_console_table(kItems), 0, 0);
  // Only an arrival through door 2 gets the sound and the glint.
  if (g_AreaState.door == 2) {
    se_request(kDoorSound, 0, &kDoor2Point, 0, 0, 0, 0);
    fx11_spawn_glint(&kDoor2Point, kGlintStyle);
  }
}

// ---- The events' controllers.

namespace {

constexpr uint32_t kEventEffects = 2;
constexpr Vec4 kEventPoint{1600, 420, 2570, 1};

// Writes the raw bytes of a value at a byte offset, so the type decides how much is written:
// put<uint16_t>(e, 2, 32) fills bytes 2 and 3, while a plain 32 would be an int and spill into
// bytes 4 and 5. Nothing checks the range, so the offset plus the size must stay inside the
// parameter block.
template <class T>
void put(EffectInstance* e, uint32_t at, T value) {
  std::memcpy(e->parameters + at, &value, sizeof value);
}

// Returns null when no effect could be created, so each step tests the result before it fills in
// parameters.
EffectInstance* event_effect(uint32_t id) {
  EffectInstance* e = effect_create(id, kEventEffects);
  if (e) e->position = kEventPoint;
  return e;
}

// Six rings of the third step, each keeps the address of its own record.
struct RingRecord {
  float a, b, c, d;
};
constexpr RingRecord kRings[6] = {{0, 0, 60, 200}, {0, 0, 60, 200}, {0, 0, 60, 200},
                                  {0, 0, 60, 200}, {0, 0, 60, 200}, {0, 0, 60, 200}};

void step_flash() {
  EffectInstance* e = event_effect(0x0e1f0000);
  if (!e) return;
  put<uint8_t>(e, 0, 0);
  put<uint16_t>(e, 2, 32);
  put(e, 4, 160.0f);
  put(e, 8, 32.0f);
  put<uint8_t>(e, 16, 2);
  put<uint8_t>(e, 17, 16);
}

// Creates two effects in turn. If the first cannot be made, the second is not tried.
void step_pillars() {
  EffectInstance* e = event_effect(0x0b1f0002);
  if (!e) return;
  e->depth_bias = 20;
  put<uint16_t>(e, 0, 10);
  put<uint16_t>(e, 2, 20);
  put<uint16_t>(e, 4, 20);
  put(e, 16, 160.0f);
  put(e, 20, 0.0f);
  put<uint8_t>(e, 24, 7);
  put<uint8_t>(e, 25, 0);
  put<uint16_t>(e, 28, 120);
  put<uint16_t>(e, 30, 50);
  // From here e is the second effect. It uses the same offsets as the first but leaves 20, 25 and
  // 28 as effect_create gave them.
  e = event_effect(0x151f0030);
  if (!e) return;
  e->depth_bias = 15;
  put<uint16_t>(e, 0, 10);
  put<uint16_t>(e, 2, 140);
  put<uint16_t>(e, 4, 20);
  put(e, 16, 220.0f);
  put<uint8_t>(e, 24, 76);
  put<uint16_t>(e, 30, 0);
}

// Creates the six rings one by one and stops at the first that fails; those already made stay.
void step_rings() {
  const uint32_t rings = ascr_console_table(kRings);
  for (uint32_t n = 0; n < std::size(kRings); ++n) {
    EffectInstance* e = event_effect(0x041f0030);
    if (!e) return;
    e->depth_bias = -50;
    // A record is four floats, 16 bytes, so ring 2 gets the table's address plus 32. If the table
    // has no console address, each ring gets 0 and not a bare offset.
    put<uint32_t>(e, 0, rings ? rings + n * uint32_t(sizeof(RingRecord)) : 0);
    put(e, 4, 220.0f);
    put<uint16_t>(e, 10, 112);
    put<uint16_t>(e, 12, 418);
    put<uint8_t>(e, 14, 1);
  }
}

// The owner is set to the player, as in step_player_burst, while the position stays at the fixed
// event point that event_effect gave it.
void step_player_glow() {
  EffectInstance* e = event_effect(0x0d1f0002);
  if (!e) return;
  e->owner = &game_player();
  e->depth_bias = -20;
  put<uint16_t>(e, 2, 106);
  put(e, 12, 40.0f);
  put<uint32_t>(e, 16, 0);
}

void step_player_burst() {
  EffectInstance* e = event_effect(0x0c1f0005);
  if (!e) return;
  e->owner = &game_player();
  put<uint16_t>(e, 10, 106);
}

struct TimedStep {
  uint16_t frame;
  void (*run)();
};
// Keep the frames rising: the controller looks only at the current step, so an earlier frame
// placed after a later one would have to wait for it.
constexpr TimedStep kSteps[] = {
    {110, step_flash},       {140, step_pillars},      {170, step_rings},
    {290, step_player_glow}, {294, step_player_burst},
};

// The chain's path along the character's arm, in that joint's frame.
constexpr Vec4 kHookPath[6] = {{0, 0, 0, 1},  {0, 0, 15, 1}, {0, 0, 30, 1},
                               {0, 0, 45, 1}, {0, 0, 60, 1}, {0, 0, 75, 1}};
constexpr uint32_t kHookJoint = 0;
constexpr uint16_t kChainWord = 0x1;  // the hook was made, so the retract has a chain to slacken

// Handed over whole on every controller call together with the event frame. The rows run in rising
// order from 1163 to 1488, and the row of zeros ends them, as no count is passed.
constexpr WeaponMotionEvent kWeaponEvents[] = {
    {1, 1163, 700.0f, 4, 0}, {3, 1169, 0.95f, 5, 0}, {4, 1172, 0.0f, 7, 0}, {2, 1174, 0.0f, 11, 0},
    {1, 1486, 100.0f, 4, 0}, {3, 1488, 0.6f, 4, 0},  {0, 0, 0.0f, 0, 0},
};

constexpr uint8_t kBrenClass = 3, kBrenKind = 6, kChainPartKind = 0xbc;
constexpr uint32_t kRootMotion = 0x40;

}  // namespace

// One step a call: a controller switched on late catches up one step per frame.
void E101C_EFFECT_CONTROL(ControllerState* state) {
  // After the last step the counter rests at 5 and every further call ends here. A first call at
  // frame 200 runs the flash, the next two calls the pillars and the rings, and the glow then
  // waits for frame 290.
  if (state->step >= std::size(kSteps)) return;
  const TimedStep& s = kSteps[state->step];
  if (progress().event_frame < s.frame) return;
  s.run();
  ++state->step;
}

// Runs once per event frame. Its three actions test for an exact frame, 10, 1500 and 1805, so one
// whose frame is never seen does not happen later. The actor is looked up on each call and may be
// null.
void E101A_BREN_CONTROL(ControllerState* state) {
  ProgressRecord& p = progress();
  const uint16_t frame = p.event_frame;
  GameObject* player = &game_player();
  GameObject* bren = ascr_event_actor_find(&p, kBrenClass, kBrenKind);
  if (frame == 10 && bren) {
    if (PartObject* part = part_find(bren, kChainPartKind, 0)) {
      wpbc_attach_joint(part, 2, 1);
      ascr_model_show_all(part->model.get());
    }
  }
  if (frame == 1500 && bren) {
    const uint32_t path = ascr_console_table(kHookPath);
    if (path) {
      pl_weapon_chain_hook(player, bren, model_world_matrix(bren->model.get(), kHookJoint),
                           emu::to_ptr<Vec4>(path), uint8_t(std::size(kHookPath)));
      // Set only when the hook was really made. Without the actor or the path's address it stays
      // clear, and the retract at frame 1805 is skipped.
      state->word |= kChainWord;
    }
  }
  if (frame == 1805 && (state->word & kChainWord)) {
    pl_weapon_chain_retract(player);
    state->word &= uint16_t(~kChainWord);
  }
  pl_weapon_motion_events(player, kWeaponEvents, frame);
  if (!ascr_event_over()) return;
  // The same list that ascr_101_main spawns when flag 343 is set, so the room looks the same right
  // after the event as on a later visit.
  area_spawn_objects(kAfterChain);
  ascr_actor_motion(bren, 0, 0, kRootMotion);
  ascr_actor_motion(ascr_event_actor_find(&p, 1, 0), 0, 48, kRootMotion);
  // Switches the controller off, so the closing steps above are not repeated and no second shield
  // is spawned.
  state->active = 0;
}
