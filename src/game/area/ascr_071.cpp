// Area 0x071: the tower's hub. Four light paths (arcing trails) and three collision groups
// follow game flags 472-474 and the event flags 3072-3074; nine placed sounds change with them.
#include <iterator>

#include "base/rand.h"
#include "class/c_system.h"
#include "game/area/area_scripts.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage0_rooms.h"
#include "game/effect/effect_frame_list.h"
#include "game/effect/effect_placed_list.h"
#include "game/effect/effect_services.h"
#include "game/effect/trail_buffer.h"
#include "game/flow/progress.h"
#include "game/loader/loader.h"
#include "game/object/collision_group.h"
#include "game/stage/area_state.h"
#include "game/stage/scene.h"

namespace {

constexpr uint32_t kFlagWest = 472, kFlagEast = 473, kFlagNorth = 474;
// These numbers are shared between rooms: 3072 is also the answer flag of areas 0x054, 0x05A and
// 0x073.
constexpr uint32_t kFlagWestLit = 3072, kFlagEastLit = 3073, kFlagNorthLit = 3074;
// The top byte of this id is 0, the one kind that ascr_071_path_update lets through.
constexpr EffectId kPathId = 0xff0225;
constexpr uint32_t kPathCategory = 1;
// Draw kind 3, ten points (0-9), tail alpha 0x7f, full from the start.
constexpr uint32_t kPathTrail = 0x017f0903;
constexpr uint32_t kPathColour = 0x7f7f7f7f;
constexpr uint16_t kPathScale = 0x1000;
// Must agree with the point count in kPathTrail: path_fill writes this many points into the buffer
// that trail_create made from that value.
constexpr uint32_t kPathPoints = 10;
constexpr uint16_t kPathShown = kEffectVisible | kEffectFrameStep | kEffectHoldFirst;

// Each value has a single bit clear, bit 0 to bit 3 in order. A path is hidden when its own bits
// fill that gap, so a higher index shows more paths.
constexpr uint8_t kSwitchValues[] = {0xfe, 0xfd, 0xfb, 0xf7};

constexpr AreaEntryPoint kEntries[] = {{1495, 218, 2385, 2210},
                                       {2383, 231, 1501, 3240},
                                       {616, 230, 1493, 1143},
                                       {1507, 231, 615, 120}};

constexpr AreaObjectRecord kObjects[] = {
    {0, 5, 0x5b, 0, 0, 1, {}, 3072, 1891.5f, 445.7f, 1500},
    {0, 5, 0x5c, 0, 0, 1, {}, 1024, 1108.5f, 445.7f, 1500},
    {0, 5, 0x5d, 0, 0, 1, {}, 0, 1500, 445.7f, 1108.5f},
    {0, 5, 0x5e, 0, 0, 1, {}, 3072, 2409.3f, 170.5f, 1500},
    {0, 5, 0x5e, 0, 1, 1, {}, 1024, 590.7f, 170.5f, 1500},
    {0, 5, 0x5e, 0, 2, 1, {}, 0, 1500, 170.5f, 590.7f},
    {0, 5, 0x45, 0, 1, 0, {200, 300, 0, 0, 0, 0}, 1024, 700, 140, 1520},
    {-1},
};

constexpr TriggerRecord kTriggers[] = {
    {1, {0x070, 0}, 0, 1, 0}, {1, {0x072, 0}, 0, 2, 0},     {2, {7, 3}, 0, 5, 0},
    {1, {0x075, 0}, 0, 3, 0}, {2, {8, 3}, 0, 6, 0},         {2, {0, 3}, 0, 10, 0},
    {2, {3, 3}, 0, 7, 0},     {2, {259, 0xffff}, 0, 12, 0}, {13, {0, 0}, 0, 15, 0},
    {13, {0, 0}, 0, 17, 0},   {13, {1, 0}, 0, 20, 0},       {13, {1, 0}, 0, 22, 0},
    {13, {2, 0}, 0, 14, 0},   {13, {2, 0}, 0, 23, 0},       {-1},
};

constexpr PlacedEffectRecord kEffects[] = {
    {0x070b0001,
     1773,
     208,
     2299,
     {0x50, 0x00, 0x28, 0x00, 0xf6, 0xff, 0xc0, 0x00, 0x8c, 0x00, 0x62, 0x00, 0x01}},
    {0xff},
};

// One path: bits is the mask weighed against the layer switch, start and end are the ends of the
// arc.
struct LightPath {
  uint8_t bits;
  Vec4 start, end;
};
// Masks 1, 3 and 7 open in turn: switch 0xfe hides all four paths, 0xfd shows those with mask 1,
// 0xfb adds mask 3 and 0xf7 adds mask 7.
constexpr LightPath kPaths[] = {
    {1, {1892.5f, 809.7f, 1500.3f, 1}, {1651.4f, 612.4f, 1474.9f, 1}},
    {3, {1107.8f, 809.7f, 1500.1f, 1}, {1366.1f, 606.5f, 1472.9f, 1}},
    {7, {1499.8f, 809.7f, 1107.3f, 1}, {1500.1f, 598.5f, 1333.5f, 1}},
    {1, {1498.1f, 469.6f, 1614.2f, 1}, {1498.1f, 316.1f, 1659.7f, 1}},
};

// The six group records: the moves they hold are the room's data, which gives only the group
// each record serves; a record therefore moves its group nowhere.
constexpr CollisionGroupRequest kGroupRecords[] = {
    {0, 1, {}, 0, {}, {}, {}}, {1, 1, {}, 0, {}, {}, {}}, {2, 1, {}, 0, {}, {}, {}},
    {0, 1, {}, 0, {}, {}, {}}, {1, 1, {}, 0, {}, {}, {}}, {2, 1, {}, 0, {}, {}, {}},
};

// Nine sounds by param 0x711-0x719; their sources are the room's data, not given here (origin).
constexpr AreaAmbientSound kSounds[] = {
    {0x1006080f, 1, true, {}}, {0x1306080f, 2, true, {}}, {0x1106080f, 3, true, {}},
    {0x1406080f, 4, true, {}}, {0x1206080f, 5, true, {}}, {0x1506080f, 6, true, {}},
    {0x1606080f, 7, true, {}}, {0x1706080f, 8, true, {}}, {0x1806080f, 9, true, {}},
};

// The next areas' files, ended by -1.
constexpr int32_t kPrefetch0[] = {746, 487, 481,
                                  -1};  // Area/area072.ldt, Enemy/em0f.ldt, Area/areaset.dat
constexpr int32_t kPrefetch1[] = {749, 531, 481,
                                  -1};  // Area/area075.ldt, Enemy/em17.ldt, Area/areaset.dat
constexpr int32_t kPrefetch2[] = {
    748, 872, 923, 1210, -1};  // Area/area070.ldt, Enemy/em1e.ldt, Enemy/em0100.ldt, Enemy/em00.ldt
constexpr AreaExitHookTable kCallbacks = {
    {kAscr071Prefetch0, kAscr071Prefetch1, kAscr071Prefetch2}};

bool flag(uint32_t n) { return game_flag_test(n); }

// The highest flag wins. ascr_071_main sets flags 472 and 473 before this is called, so during
// set-up the result is 2 or 3.
uint32_t setup_switch_index() {
  if (flag(kFlagNorth)) return 3;
  if (flag(kFlagEast)) return 2;
  if (flag(kFlagWest)) return 1;
  return 0;
}

// Starts six of the nine sounds: the last three in any case, and one from each of the first three
// pairs, the second of a pair when its flag is set.
void sounds_start() {
  const AreaAmbientSound* s = kSounds;
  ascr_ambient_start(s + 6, 3);
  ascr_ambient_start(flag(kFlagWest) ? s + 1 : s + 0, 1);
  ascr_ambient_start(flag(kFlagEast) ? s + 3 : s + 2, 1);
  ascr_ambient_start(flag(kFlagNorth) ? s + 5 : s + 4, 1);
}

// Records 0-2 serve groups 0-2 with the flag clear, and records 3-5 serve the same groups with it
// set. North belongs to group 1 and east to group 2, unlike the order of the sounds.
void groups_move() {
  collision_group_move(&kGroupRecords[flag(kFlagWest) ? 3 : 0]);
  collision_group_move(&kGroupRecords[flag(kFlagNorth) ? 4 : 1]);
  collision_group_move(&kGroupRecords[flag(kFlagEast) ? 5 : 2]);
}

uint8_t kind_of(const EffectInstance* e) { return uint8_t(e->id >> 24); }

// The arc falls from the start like a thrown line: level at first, steepest at the end.
void path_fill(EffectInstance* e, TrailBuffer* trail) {
  // prev_position holds the far end of the arc here, stored by ascr_071_paths_create, not an
  // earlier position.
  const Vec4 a = e->position, b = e->prev_position;
  Vec4* p = trail->points.get();
  p[0] = a;
  for (uint32_t i = 1; i + 1 < kPathPoints; ++i) {
    const float t = 0.1f * float(i);
    // x and z run evenly while the height drops with t squared. On the first path, from 809.7 to
    // 612.4, point 5 has t = 0.5 and keeps 0.75 of the 197.3 drop, giving about 760.4.
    p[i] = Vec4{a.x + t * (b.x - a.x), b.y + (1.0f - t * t) * (a.y - b.y), a.z + t * (b.z - a.z),
                1.0f};
  }
  p[kPathPoints - 1] = b;
}

}  // namespace

void ascr_071_prefetch_0() { loader_next_area_read(kPrefetch0); }
void ascr_071_prefetch_1() { loader_next_area_read(kPrefetch1); }
void ascr_071_prefetch_2() { loader_next_area_read(kPrefetch2); }

uint8_t ascr_071_switch_value(uint32_t index) {
  // An index past the table falls back to the first value, 0xfe, which hides all four paths.
  return index < std::size(kSwitchValues) ? kSwitchValues[index] : kSwitchValues[0];
}

void ascr_071_main() {
  if (g_AreaState.step != 0) {
    ascr_071_switch_update();
    ascr_ambient_keep(kSounds, std::size(kSounds));
    return;
  }
  ascr_setup_begin();
  ascr_set_exit_hooks(kCallbacks);
  // Both flags must be set before the paths, groups and sounds below, since each of these picks
  // its state from them.
  game_flag_set(kFlagWest);
  game_flag_set(kFlagEast);
  scrfx_set_stage_data(0, 0, 0);
  ascr_place_player(kEntries);
  ascr_register_triggers(kTriggers);
  area_spawn_objects(kObjects);
  ascr_071_paths_create();
  effect_spawn_list(kEffects);
  groups_move();
  sounds_start();
}

void ascr_071_paths_create() {
  for (const LightPath& path : kPaths) {
    EffectInstance* e = effect_create(kPathId, kPathCategory);
    // A path that cannot be created is skipped; the others and the layer switch are still set up.
    if (!e) continue;
    e->update = effect_routine_id(ascr_071_path_update);
    e->parameters[0] = path.bits;
    e->position = path.start;
    e->prev_position = path.end;
  }
  effect_set_layer_switch(ascr_071_switch_value(setup_switch_index()));
}

void ascr_071_path_update(EffectInstance* effect) {
  if (kind_of(effect) == 0) ascr_071_path_step(effect);
}

// state[0] is 0 until the trail is built and 1 afterwards, so the block below succeeds once per
// effect, and each call then updates visibility.
void ascr_071_path_step(EffectInstance* e) {
  if (e->state[0] == 0) {
    // Without a trail buffer there is nothing to fill, so the effect is marked to end before
    // path_fill could use the buffer.
    if (!trail_create(e, kPathTrail)) {
      e->flags |= kEffectKillAfter;
      return;
    }
    e->flags |= kPathShown;
    const uint32_t r = frand_step(g_System.fast_random[1]);
    // Bits 8-10 of the random value choose a starting frame from 0 to 7, so the paths need not
    // animate in step. If no record is found, the frame fields stay as they are.
    if (EffectFrameRecord* f = effect_frame_list_find(e, 0, (r >> 8) & 7)) {
      e->frame = f;
      e->frames_left = f->duration;
    }
    e->colour = kPathColour;
    e->scale = kPathScale;
    path_fill(e, emu::to_ptr<TrailBuffer>(e->buffer));
    e->state[0] = 1;
  }
  // Hidden exactly when the path's layer bits and the switch leave no bit clear between them.
  const uint8_t bits = e->parameters[0];
  // For mask 3, switch 0xfd gives 0xff and hides the path, while 0xfb stays 0xfb and shows it. A
  // mask of 0 is shown whatever the switch holds.
  const bool shown = bits == 0 || uint8_t(bits | g_EffectManager.layer_switch) != 0xff;
  if (shown)
    e->flags |= kEffectVisible;
  else
    e->flags &= uint16_t(~kEffectVisible);
  // Also runs while the path is hidden, so the trail is still advanced.
  trail_push(e, 0);
}

// Stricter than the choice at set-up: a path's own flag and its lit flag must both be set. The
// highest such pair wins, and if none is complete the switch keeps its last value.
void ascr_071_switch_update() {
  if (flag(kFlagNorth) && flag(kFlagNorthLit))
    effect_set_layer_switch(ascr_071_switch_value(3));
  else if (flag(kFlagEast) && flag(kFlagEastLit))
    effect_set_layer_switch(ascr_071_switch_value(2));
  else if (flag(kFlagWest) && flag(kFlagWestLit))
    effect_set_layer_switch(ascr_071_switch_value(1));
}
