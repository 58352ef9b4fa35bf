// Area 0xA02: the open stretch of the crossing, entered by five legs (entries 0-4), each with its
// own carrier set, prefetches, leg objects, hook points, exit and placed effects. On the last two
// legs arrows rain from out of sight.
#include <cstring>
#include <iterator>

#include "class/c_sway.h"
#include "emu/memory/console_memory.h"
#include "game/area/area_scripts.h"
#include "game/area/ascr_controllers.h"
#include "game/area/ascr_desc_recipe.h"
#include "game/area/ascr_setup.h"
#include "game/area/ascr_stage8.h"
#include "game/area/ascr_stage_a.h"
#include "game/area/ascr_water_pool.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_families.h"
#include "game/effect/fx03_described.h"
#include "game/flow/progress.h"
#include "game/loader/loader.h"
#include "game/object/collision_world.h"
#include "game/object/game_object.h"
#include "game/object/object_manager.h"
#include "game/part/wp7e_area_spawn.h"
#include "game/record/game_record.h"
#include "game/stage/area_state.h"
#include "game/stage/scene.h"

namespace {

constexpr uint32_t kLegs = 5;
// The border does three jobs: it picks the exit quay, the stage group with the player's emitter
// list, and whether the arrows are started.
constexpr uint8_t kArrowLeg = 3;  // legs 3 and 4 take the far side's tables
// A00 and A01 test 3072, and A01 tests 3073, so their values do not outlast an arrival here. Flags
// 3076 and 3077, which A01 tests for the way back, are not in the list and stay as they are.
constexpr uint32_t kClearedFlags[] = {3072, 3073, 3074, 3075};
constexpr uint32_t kNearGroup = 1, kFarGroup = 2;

// There are six entries but only five legs. Entry 5 places the player like the others, but main's
// range checks give it no objects, triggers or placed effects.
constexpr AreaEntryPoint kEntries[] = {{5000, 280, 8435, 0x7fe}, {5000, 280, 8435, 0x7fe},
                                       {5000, 280, 8435, 0x7fe}, {5000, 280, 8435, 0x7fe},
                                       {5000, 280, 8435, 0x7fe}, {5000, 280, 8435, 0x7fe}};

// Each leg: the carrier, the kind-0xe5 object and one or two kind-0x32 objects (their
// positions ours).
constexpr AreaObjectRecord kCarrier = {0, 5, 0x99, 0, 0, 1, {}, 0, 5010, 280, 8435};
constexpr AreaObjectRecord kMast = {0, 5, 0xe5, 0, 0, 0, {}, 0, 5167, 164, 6696};
// The key goes first in the object's parameter list. The legs use 807 to 813, each once, so no two
// signs share a key.
constexpr AreaObjectRecord sign(uint16_t key, float z) {
  return {0, 5, 0x32, 0, 0, 1, {key}, 0, 4900, 280, z};
}
constexpr AreaObjectRecord kEnd = {-1};
constexpr AreaObjectRecord kObjects0[] = {kCarrier, kMast, sign(807, 7000), kEnd};
constexpr AreaObjectRecord kObjects1[] = {kCarrier, kMast, sign(808, 7000), sign(809, 6000), kEnd};
constexpr AreaObjectRecord kObjects2[] = {kCarrier, kMast, sign(810, 6500), kEnd};
constexpr AreaObjectRecord kObjects3[] = {kCarrier, kMast, sign(811, 6200), sign(812, 5200), kEnd};
constexpr AreaObjectRecord kObjects4[] = {kCarrier, kMast, sign(813, 5600), kEnd};
constexpr const AreaObjectRecord* kObjectTables[kLegs] = {kObjects0, kObjects1, kObjects2,
                                                          kObjects3, kObjects4};

// Each leg's table begins with its own prefetch, so slot 0, the one named by the type 13 trigger
// of each leg, differs from leg to leg: on leg 3 it is kAscrA02Prefetch3.
constexpr AreaExitHookTable kCallbacks[kLegs] = {
    {{kAscrA02Prefetch0, kAscrA02Prefetch1, kAscrA02Prefetch2, kAscrA02Prefetch3,
      kAscrA02Prefetch4}},
    {{kAscrA02Prefetch1, kAscrA02Prefetch2, kAscrA02Prefetch3, kAscrA02Prefetch4}},
    {{kAscrA02Prefetch2, kAscrA02Prefetch3, kAscrA02Prefetch4}},
    {{kAscrA02Prefetch3, kAscrA02Prefetch4}},
    {{kAscrA02Prefetch4}},
};

// The leg objects: 32-byte records, ended by a first word of 0xffff (kinds and places ours).
struct LegRecord {
  uint8_t kind;
  // The first of these bytes does take part in one thing: the end test reads it together with the
  // kind as a 16-bit word. It must therefore not be 0xff in a record of kind 0xff that is meant to
  // be spawned.
  uint8_t unread[15];
  float x, y, z, w;
};
// The walker moves through raw bytes in strides of this size, so a changed field would shift the
// later records. One byte of kind, 15 more and four floats make 32.
static_assert(sizeof(LegRecord) == 32);
constexpr LegRecord leg(uint8_t kind, float x, float z) { return {kind, {}, x, 280, z, 1}; }
// Both leading bytes are 0xff so that the 16-bit read gives 0xffff in either byte order.
constexpr LegRecord kLegEnd = {0xff, {0xff}, 0, 0, 0, 0};
constexpr LegRecord kLegObjects0[] = {
    leg(0x91, 4800, 7800), leg(0x92, 5200, 7600), leg(0x93, 4800, 7200), leg(0x94, 5200, 7000),
    leg(0x95, 4800, 6600), leg(0x96, 5200, 6400), leg(0x91, 4800, 6000), kLegEnd};
constexpr LegRecord kLegObjects1[] = {
    leg(0x92, 4900, 7800), leg(0x93, 5300, 7600), leg(0x94, 4900, 7200), leg(0x95, 5300, 7000),
    leg(0x96, 4900, 6600), leg(0x91, 5300, 6400), leg(0x92, 4900, 6000), kLegEnd};
constexpr LegRecord kLegObjects2[] = {
    leg(0x93, 4700, 7800), leg(0x94, 5100, 7600), leg(0x95, 4700, 7200), leg(0x96, 5100, 7000),
    leg(0x91, 4700, 6600), leg(0x92, 5100, 6400), leg(0x93, 4700, 6000), kLegEnd};
constexpr LegRecord kLegObjects3[] = {leg(0x94, 4800, 6200), leg(0x95, 5200, 6000),
                                      leg(0x96, 4800, 5600), leg(0x91, 5200, 5400),
                                      leg(0x92, 4800, 5000), kLegEnd};
constexpr LegRecord kLegObjects4[] = {leg(0x95, 4900, 5600), leg(0x96, 5300, 5400),
                                      leg(0x91, 4900, 5000), kLegEnd};

constexpr int32_t kHookPointCounts[kLegs] = {4, 4, 3, 5, 5};
// Room for five records, the largest count above; a higher count needs a larger array here too.
constexpr uint8_t kHookPoints[5 * kHookPointBytes] = {};

// Per leg: its exit (region 0) and its prefetch callback (region 1).
constexpr TriggerRecord kTriggers0[] = {
    {1, {0xa01, 0}, 0, 0, kAcceptA02Leg0}, {13, {0, 0}, 0, 1, 0}, {-1}};
constexpr TriggerRecord kTriggers1[] = {
    {1, {0xa06, 0}, 0, 0, kAcceptA02Leg1}, {13, {0, 0}, 0, 1, 0}, {-1}};
constexpr TriggerRecord kTriggers2[] = {
    {1, {0xa07, 0}, 0, 0, kAcceptA02Leg2}, {13, {0, 0}, 0, 1, 0}, {-1}};
constexpr TriggerRecord kTriggers3[] = {
    {1, {0xa03, 0}, 0, 0, kAcceptA02Leg3}, {13, {0, 0}, 0, 1, 0}, {-1}};
constexpr TriggerRecord kTriggers4[] = {
    {1, {0xa03, 0}, 0, 0, kAcceptA02Leg4}, {13, {0, 0}, 0, 1, 0}, {-1}};

// Ours: the quays the exits lie at, corners in the order the inside test wants.
constexpr AscrQuad kNearQuay = {
    {{4700, 0, 8200, 1}, {5300, 0, 8200, 1}, {5300, 0, 8700, 1}, {4700, 0, 8700, 1}}};
constexpr AscrQuad kFarQuay = {
    {{4700, 0, 4400, 1}, {5300, 0, 4400, 1}, {5300, 0, 4900, 1}, {4700, 0, 4900, 1}}};

constexpr SwayParams kSwayC = {0, 20, 0, 0.1f, 0.15f, 0.35f, 0.02f, 0.01f};
constexpr Vec4 kReference = {5000, 501.6f, 6500, 1.0f};
constexpr uint16_t kPreroll = 240;
constexpr uint32_t kPlacedCategory = 1;
// Each count must stay within the 86 rows of kPlaced, which leg 4 already uses in full.
constexpr uint32_t kPlacedCounts[kLegs] = {79, 85, 85, 84, 86};
constexpr AreaAmbientSound kSounds[] = {{0x1006080f, 0, false, {}}, {0x1206080f, 1, false, {}}};
constexpr WaterSurface kWaters[] = {ascr_mirror_pool(3000, 3000, 7000, 9000, 260), WaterSurface{}};

// Ours: the legs' prefetch lists.
constexpr int32_t kPrefetch[kLegs][4] = {{1240, 406, 481, -1},
                                         {1241, 406, 481, -1},
                                         {1242, 406, 481, -1},
                                         {1243, 406, 481, -1},
                                         {1244, 406, 481, -1}};

// Ours: the descriptions. Placed effects over the water along the stretch (each leg spawns the
// first of them by its count), the player's two emitter lists, the carrier's sets.
using desc_recipe::Row;
// Six columns 80 apart, three heights 15 apart, and z falling by the given step. With kPlaced's
// arguments row 7 lands at x 4700 + 80 = 4780, y 300 + 15 = 315 and z 8400 - 7 * 45 = 8085.
template <size_t N>
constexpr auto rows(uint8_t kind, float x, float y, float z, float step) {
  Row r[N]{};
  for (size_t i = 0; i < N; ++i)
    r[i] = Row{4,
               0,
               kind,
               1,
               0x800,
               1,
               0,
               48,
               x + float(i % 6) * 80,
               y + float(i % 3) * 15,
               z - float(i) * step};
  return desc_recipe::describe_all(r);
}
constexpr auto kPlaced = rows<86>(0, 4700, 300, 8400, 45);
constexpr auto kNearList = rows<21>(1, 4800, 320, 8200, 80);
constexpr auto kFarList = rows<21>(1, 4800, 320, 6200, 80);
constexpr auto kShiftSet = rows<12>(1, 5000, 290, 7300, 20);
// The positions built here are of no account: place_at overwrites x, y and z, so all three
// emitters start on the given point.
constexpr auto kAtSet = rows<3>(1, 0, 0, 0, 0);
constexpr uint32_t kCarrierCategory = 0x100000;
constexpr uint8_t kSpawnKind = 1, kGroupKind = 0;
constexpr float kShiftX = 5047.0f, kShiftZ = 7211.2f;

// Keeps the set's layout and moves it from the reference point to the given one; the height stays
// as described. For a point at x 5010, z 8435, the row at 5000, 7300 goes to x 5000 - 5047 + 5010
// = 4963 and z 7300 - 7211.2 + 8435 = 8523.8.
void place_shifted(EffectInstance* e, const Vec4* point) {
  e->position.x = e->position.x - kShiftX + point->x;
  e->position.z = e->position.z - kShiftZ + point->z;
}
void place_at(EffectInstance* e, const Vec4* point) {
  e->position.x = point->x;
  e->position.y = point->y;
  e->position.z = point->z;
}

// The door is compared first, so a trigger belonging to another leg refuses wherever the player
// stands.
int32_t leg_accept(uint8_t leg) {
  if (ascr_current_door() != leg) return 0;
  return ascr_a02_point_in_quad(&ascr_a02_quad(leg), &game_player().position);
}

}  // namespace

// The point is inside when it lies on the inner side of all four edges, seen from above; height is
// ignored. At x 5000, z 8435 the near quay's first edge gives 235 * 600 = 141000, and the other
// three are positive too. Corners listed the other way round would turn the signs and reject
// inside points.
int32_t ascr_a02_point_in_quad(const AscrQuad* quad, const Vec4* point) {
  for (uint32_t k = 0; k < 4; ++k) {
    const Vec4& c = quad->corner[k];
    // The modulo joins the last corner back to the first, closing the outline.
    const Vec4& d = quad->corner[(k + 1) % 4];
    // A point exactly on an edge gives 0 and still counts as inside.
    if ((point->z - c.z) * (d.x - c.x) - (point->x - c.x) * (d.z - c.z) < 0) return 0;
  }
  return 1;
}

// Any number from 3 up gets the far quay, so the reference is valid even for a number that is no
// leg.
const AscrQuad& ascr_a02_quad(uint32_t leg) { return leg < kArrowLeg ? kNearQuay : kFarQuay; }

// Walks the records until the 0xffff word, so a list without one would be read past its end. An
// object that could not be created is skipped and the walk goes on.
void ascr_a02_spawn_leg_objects(const uint8_t* records) {
  for (const uint8_t* r = records;; r += sizeof(LegRecord)) {
    uint16_t first;
    // Copied out instead of read through a cast pointer, because the list arrives as plain bytes
    // with no promise of alignment.
    std::memcpy(&first, r, sizeof first);
    if (first == 0xffff) return;
    LegRecord rec;
    std::memcpy(&rec, r, sizeof rec);
    GameObject* o = obj_create({5, rec.kind, 0, 1, 0, 0, kCreateBuildModel});
    if (o) o->position = Vec4{rec.x, rec.y, rec.z, rec.w};
  }
}

void ascr_a02_effect_set_spawn_shift(const Vec4* point) {
  ascra_emitters_spawn(kShiftSet.d, std::size(kShiftSet.d), kSpawnKind, kCarrierCategory,
                       ascr_a02_effect_update, place_shifted, point);
  // Both carrier spawns raise this mark after their emitters are made; the placed effects that
  // main spawns do not raise it.
  g_EffectManager.placed_effects = 1;
}

void ascr_a02_effect_set_spawn_at(const Vec4* point) {
  ascra_emitters_spawn(kAtSet.d, std::size(kAtSet.d), kSpawnKind, kCarrierCategory,
                       ascr_a02_effect_update, place_at, point);
  g_EffectManager.placed_effects = 1;
}

// Kind 0 here rides on the moving collision group, unlike A01, where it follows the player. Kind 1
// is stepped where it stands, and other kinds are not stepped.
void ascr_a02_effect_update(EffectInstance* e) {
  const uint8_t kind = uint8_t(e->id >> 24);
  if (kind == kGroupKind) {
    // Carried along by moving collision group 0.
    if (const CollisionWorld* world = collision_world_get()) {
      // The movement is added to the position on each call, so an emitter whose update is left out
      // for a frame falls behind by that frame's delta. With no collision world it keeps its place
      // but is still stepped.
      const Vec4& d = world->groups[0].delta;
      e->position.x += d.x;
      e->position.y += d.y;
      e->position.z += d.z;
    }
    e->position.w = 1.0f;
  } else if (kind != kSpawnKind) {
    return;
  }
  fx03_emitter_step_placed(e);
}

void ascr_a02_prefetch_0() { loader_next_area_read(kPrefetch[0]); }
void ascr_a02_prefetch_1() { loader_next_area_read(kPrefetch[1]); }
void ascr_a02_prefetch_2() { loader_next_area_read(kPrefetch[2]); }
void ascr_a02_prefetch_3() { loader_next_area_read(kPrefetch[3]); }
void ascr_a02_prefetch_4() { loader_next_area_read(kPrefetch[4]); }

int32_t ascr_a02_accept_leg0() { return leg_accept(0); }
int32_t ascr_a02_accept_leg1() { return leg_accept(1); }
int32_t ascr_a02_accept_leg2() { return leg_accept(2); }
int32_t ascr_a02_accept_leg3() { return leg_accept(3); }
int32_t ascr_a02_accept_leg4() { return leg_accept(4); }

void ascr_a02_main() {
  if (g_AreaState.step != 0) {
    ascr_ambient_keep(kSounds, std::size(kSounds));
    return;
  }
  ascr_setup_begin();
  scrfx_set_stage_data(0, ascr_console_table(kWaters), 0);
  ascr_place_player(kEntries);
  // The door number chooses everything that belongs to one leg, and it indexes the tables below,
  // so each use is guarded against numbers of 5 and more.
  const uint8_t n = ascr_current_door();
  if (n < kLegs) {
    area_spawn_objects(kObjectTables[n]);
    ascr_set_exit_hooks(kCallbacks[n]);
    constexpr const LegRecord* kLegLists[kLegs] = {kLegObjects0, kLegObjects1, kLegObjects2,
                                                   kLegObjects3, kLegObjects4};
    ascr_a02_spawn_leg_objects(reinterpret_cast<const uint8_t*>(kLegLists[n]));
    area_spawn_kind30(kHookPoints, kHookPointCounts[n]);
    constexpr const TriggerRecord* kLists[kLegs] = {kTriggers0, kTriggers1, kTriggers2, kTriggers3,
                                                    kTriggers4};
    // The size is written as three records because the pointer no longer knows its array's length.
    // Each leg's list has exactly three, end record included; a fourth would need this number
    // raised.
    ascr_register_triggers(kLists[n], uint32_t(3 * sizeof(TriggerRecord)));
  }
  for (uint32_t f : kClearedFlags) game_flag_clear(f);
  // A door number beyond the legs also counts as far, which is why the arrow call at the end
  // checks the range again.
  const bool far = n >= kArrowLeg;
  // The two calls take opposite values, so exactly one of the two groups is asked to show.
  ascr_stage_group_show(kNearGroup, !far);
  ascr_stage_group_show(kFarGroup, far);
  sway_start(kSwayC);
  if (far)
    ascra_player_emitters(kFarList.d, std::size(kFarList.d), kReference);
  else
    ascra_player_emitters(kNearList.d, std::size(kNearList.d), kReference);
  // One pointer to the first description is fetched and then indexed, so the rows must lie in one
  // unbroken run. If it is null the leg simply gets no placed effects.
  if (n < kLegs)
    if (const EffectDescription* placed = ascr8_description(kPlaced.d, std::size(kPlaced.d), 0))
      for (uint32_t i = 0; i < kPlacedCounts[n]; ++i)
        fx03_spawn_from_desc(placed + i, kPlacedCategory);
  effect_set_preroll_steps(kPreroll);
  ascr_ambient_start(kSounds, std::size(kSounds));
  if (far && n < kLegs) wp7e_area_spawn();
}
