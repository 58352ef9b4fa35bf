// The enemy set's per-area steps: reset, preload, the spawn of the start points, the respawns
// during play, the count the area scripts wait on, the defeat bits and the HP band.
#include "game/enemy/core/enemy_set_internal.h"

#include <bitset>

#include "base/rand.h"
#include "class/c_system.h"
#include "diag/dbg_output.h"
#include "game/flow/progress.h"
#include "game/flow/state_words.h"
#include "game/object/object_manager.h"
#include "game/record/game_record.h"
#include "game/stage/area_state.h"
#include "sdk/vu0_math.h"

namespace {

constexpr const char* kModule = "enemy set";
constexpr uint32_t kStageB = 0xb;
constexpr uint32_t kClearedWords = 16;
constexpr float kHiddenPointRadius = 150.0f;
constexpr float kHiddenPointReach = 1000.0f;
constexpr uint8_t kRingCount = 5;
// A full turn is 4096 units, so a fifth of it is 819 after dropping the fraction.
constexpr int16_t kRingYawStep = 819;
constexpr uint8_t kRingNoHitFrames = 60;
// Kinds whose live enemies do not count against a set's live cap (0x26 counts in stage 0xb).
constexpr uint8_t kUncappedKinds[] = {0x26, 0x27, 0x25};
constexpr uint8_t kUncappedStageB = 0x26;

EnemySet g_set;
EnemySetData g_data{};
EnemySetWorld g_world{};
// Stage 0xb's cleared areas: one word per group of 16 areas, bit = the area's low nibble.
uint16_t g_cleared[kClearedWords] = {};

uint16_t area() { return g_AreaState.area; }
bool in_stage_b(uint16_t code) { return (code >> 8) == kStageB; }
bool event_runs() { return (g_System.state_b & kSAEventRuns) != 0; }
bool has_set() { return g_set.header.get() != nullptr; }
uint8_t* header() { return g_set.header.get(); }

// The range test comes first, so an id of 64 or more has no bit and counts as not defeated.
bool defeated(uint8_t id) { return id < kDefeatBits && area_flag_test(id, 0xffff); }

const FixedPlacementTable* fixed_table() {
  const uint16_t a = area();
  if (a >= 0xc0c && a <= 0xc0e) return &g_data.c0c;
  if ((a >> 8) == 0x0 || (a >> 8) == 0xf) return &g_data.stage_0f;
  return nullptr;
}

uint32_t fixed_count(const FixedPlacementTable& t) {
  for (uint32_t i = 0; i < t.count_rows; ++i)
    if (t.counts[i].area == int16_t(area())) return t.counts[i].count;
  return 0;
}

// Walks the fixed records of this area, sub-group and event (or any event), up to the area's
// count of records; fn answers false to stop.
template <typename Fn>
void fixed_walk(Fn fn) {
  const FixedPlacementTable* t = fixed_table();
  if (t == nullptr || t->records == nullptr) return;
  uint32_t left = fixed_count(*t);
  const uint8_t sub = enemy_set_sub_group();
  for (const EnemyPlacement* p = t->records; left > 0 && p->area != kPlacementEnd; ++p) {
    if (p->area != int16_t(area())) continue;
    // Records of the area use up the count even when the sub-group or event test below skips them,
    // so a count of 3 with one record for another event yields two calls of fn.
    --left;
    if (p->sub_group != sub || (p->event != g_AreaState.event && p->event != kAnyEvent)) continue;
    if (!fn(*p)) return;
  }
}

bool point_group_listed(uint8_t group) {
  for (uint32_t i = 0; i < g_set.point_count; ++i)
    if (g_set.points.get()[i].group == group) return true;
  return false;
}

// Steps 1: five enemies of the ring placement around its centre, for one pending request.
void ring_spawn() {
  // The request is spent before anything can fail, so a missing ring record or a failed creation
  // does not bring it back next frame.
  --g_set.ring_request;
  if (g_data.ring == nullptr) return;
  for (uint8_t i = 0; i < kRingCount; ++i) {
    EnemyPlacement p = *g_data.ring;
    p.x = int16_t(g_set.ring_centre.x);
    p.y = int16_t(g_set.ring_centre.y);
    p.z = int16_t(g_set.ring_centre.z);
    // The mask wraps the yaw into one turn: a ring yaw of 2000 gives the fourth enemy 2000 + 3 *
    // 819 = 4457, stored as 361.
    p.yaw = int16_t((g_set.ring_yaw + i * kRingYawStep) & 0xfff);
    EnemyObject* e = enemy_set_place_one(p);
    if (e == nullptr) return;
    // The placement holds whole units only, so the exact centre is written back after creation.
    e->position = g_set.ring_centre;
    e->position.w = 1.0f;
    e->no_hit_frames = kRingNoHitFrames;
  }
}

// Step 3's draw: the point to respawn at this frame, or -1.
int32_t draw_point() {
  const int32_t index = int32_t(rand_real2() * g_set.point_count);
  if (index < 0 || index >= g_set.point_count) return -1;
  const EnemySetPoint& p = g_set.points.get()[index];
  // Start points stay in the draw, and landing on one costs the frame: there is no second draw
  // until the next step.
  if (p.use == kPointStart) return -1;
  if (p.use == kPointHidden) {
    const Vec4 sphere{float(p.x), float(p.y), float(p.z), kHiddenPointRadius};
    // Zero means the sphere is not outside the view, so a hidden point the camera may see is
    // refused.
    if (Vu0SphereOutsideClipPlanes(sphere) == 0) return -1;
    const GameObject* player = obj_player();
    if (player == nullptr) return -1;
    const float dx = player->position.x - float(p.x), dy = player->position.y - float(p.y),
                dz = player->position.z - float(p.z);
    if (dx * dx + dy * dy + dz * dz > kHiddenPointReach * kHiddenPointReach) return -1;
  }
  // Refuses the same point twice running when there is another to use. Clearing last_point lets
  // the next draw take it, so the guard costs one draw at most.
  if (g_set.usable_count > 1 && index == g_set.last_point) {
    g_set.last_point = -1;
    return -1;
  }
  return index;
}

// With 7 live enemies, 2 of them kind 0x26, and a cap of 6, the count is 5 and a respawn may go
// on; in stage 0xb those two count, and 7 is over the cap.
bool under_live_cap() {
  uint32_t uncapped = 0;
  for (uint8_t kind : kUncappedKinds)
    if (!(in_stage_b(area()) && kind == kUncappedStageB))
      uncapped += obj_count(2, kind, kObjMatchAny);
  const uint32_t live = obj_count(2, kObjMatchAny, kObjMatchAny);
  return live - uncapped < header()[kSetHeadLiveCap];
}

// Step 4: the first respawn entry from a random start on that fits the point.
bool respawn_at(int32_t point_index) {
  const uint32_t n = header()[kSetHeadRespawns];
  const EnemySetPoint& point = g_set.points.get()[point_index];
  // The search does not wrap: with 4 entries and a start of 2, only entries 2 and 3 are tried.
  // When none fits, the countdown stays 0 and the next step draws afresh.
  const uint32_t start = uint32_t(rand_real2() * n);
  for (uint32_t i = start; i < n; ++i) {
    const EnemySetEntry& r = g_set.respawns.get()[i];
    if (r.group != point.group || r.event != g_AreaState.event) continue;
    if (obj_count(2, r.kind, r.variant & 0xf) >= r.defeat_id) continue;
    EnemyObject* e = enemy_set_create_entry(r, point);
    if (e == nullptr) return false;
    // A non-zero placed_flags keeps enemy_mark_defeated from setting a bit for this enemy, and 255
    // replaces the entry's byte 0, which is a live limit here and no defeat id.
    e->placed_flags = 1;
    e->defeat_id = 255;
    g_set.last_point = int16_t(point_index);
    if (header()[kSetHeadBudget] != kBudgetUnlimited) --header()[kSetHeadBudget];
    g_set.countdown = kRespawnFrames;
    return true;
  }
  return false;
}

// Area 0xb63 gives word 6, and callers use its low nibble, 3, as the bit.
uint32_t cleared_word(uint16_t code) { return (code >> 4) & (kClearedWords - 1); }

void defeat_mask_clear() {
  const int32_t slot = enemy_set_area_slot();
  if (slot < 0 || slot >= int32_t(kAreaMaskCount)) return;
  progress().area_masks[slot][0] = progress().area_masks[slot][1] = 0;
}

// Rows are difficulties, columns the upper limits of the bands in percent of full hp. The limits
// must rise along a row, since the first one that holds wins.
constexpr uint8_t kHpBandPct[4][4] = {
    {35, 65, 95, 100}, {30, 55, 85, 100}, {25, 50, 80, 100}, {25, 45, 70, 100}};

}  // namespace

EnemySet& enemy_set() { return g_set; }
void enemy_set_data_install(const EnemySetData& data) { g_data = data; }
void enemy_set_world_install(const EnemySetWorld& world) { g_world = world; }
const EnemySetWorld& enemy_set_world() { return g_world; }
void enemy_set_request_kind(uint8_t kind) {
  if (g_world.request_kind) g_world.request_kind(kind);
}
const EnemySetData& enemy_set_data() { return g_data; }

uint8_t enemy_set_sub_group() {
  const uint16_t a = area();
  if (!in_stage_b(a)) return g_AreaState.emset;
  const uint8_t group = (a >> 4) & 0xf;
  const bool upper = group == 0x6 || group == 0x8 || group == 0xa;
  // Area 0xb63 gives 3 + 16 = 19, while 0xb73 gives 3.
  return uint8_t((a & 0xf) + (upper ? 16 : 0));
}

bool enemy_set_area_cleared() {
  return in_stage_b(area()) && (g_cleared[cleared_word(area())] >> (area() & 0xf) & 1) != 0;
}

// Cleared marks last while the player moves within stage 0xb and are wiped on entry from another
// stage. The wipe must precede the cleared test, so that an area marked on an earlier visit gets
// its defeat bits reset too.
void enemy_set_reset_now() {
  g_set = EnemySet{};
  g_set.last_point = -1;
  if (!in_stage_b(area())) return;
  if (!in_stage_b(g_AreaState.prev_area))
    for (uint16_t& w : g_cleared) w = 0;
  if (!enemy_set_area_cleared()) defeat_mask_clear();
}

void enemy_set_preload_now() {
  if (!has_set()) {
    int32_t previous = -1;
    fixed_walk([&](const EnemyPlacement& p) {
      // Only neighbouring repeats are skipped: kinds A, A, B, A ask for A twice. The start value
      // -1 matches no kind.
      if (p.kind != previous) enemy_set_request_kind(p.kind);
      previous = p.kind;
      return true;
    });
    return;
  }
  std::bitset<256> asked;
  auto ask = [&](const EnemySetEntry& e) {
    if (!point_group_listed(e.group) || asked[e.kind]) return;
    asked[e.kind] = true;
    enemy_set_request_kind(e.kind);
  };
  for (uint32_t i = 0; i < header()[kSetHeadEntries]; ++i)
    if (!defeated(g_set.entries.get()[i].defeat_id)) ask(g_set.entries.get()[i]);
  // With no budget no respawn can happen, so those kinds need no data.
  if (header()[kSetHeadBudget] != 0)
    for (uint32_t i = 0; i < header()[kSetHeadRespawns]; ++i) ask(g_set.respawns.get()[i]);
}

// Answers 1 when done, with nothing to place, or while an event runs, and 0 as soon as one
// creation fails; enemies made before the failure stay.
int32_t enemy_set_spawn_now() {
  if (event_runs()) return 1;
  if (!has_set()) {
    bool ok = true;
    fixed_walk([&](const EnemyPlacement& p) { return ok = enemy_set_place_one(p) != nullptr; });
    return ok ? 1 : 0;
  }
  // One enemy per point group: the group's first start point takes the first entry of this event
  // that is not defeated, and its other start points are then passed over.
  std::bitset<256> placed;
  for (uint32_t i = 0; i < g_set.point_count; ++i) {
    const EnemySetPoint& point = g_set.points.get()[i];
    if (point.use != kPointStart || placed[point.group]) continue;
    for (uint32_t k = 0; k < header()[kSetHeadEntries]; ++k) {
      const EnemySetEntry& e = g_set.entries.get()[k];
      if (e.event != g_AreaState.event || e.group != point.group || defeated(e.defeat_id)) continue;
      if (enemy_set_create_entry(e, point) == nullptr) return 0;
      placed[point.group] = true;
      break;
    }
  }
  return 1;
}

void enemy_set_respawn_step_now() {
  if (event_runs() || !has_set()) return;
  // Rings come before the respawn tests, so they appear even with the budget spent or the area
  // cleared.
  if (g_set.ring_request) ring_spawn();
  if (g_set.point_count == 0 || header()[kSetHeadRespawns] == 0 || header()[kSetHeadBudget] == 0 ||
      enemy_set_area_cleared())
    return;
  // A countdown of 60 uses up 60 steps, and the draw comes on the 61st.
  if (g_set.countdown > 0) {
    --g_set.countdown;
    return;
  }
  const int32_t point = draw_point();
  if (point < 0 || !under_live_cap()) return;
  respawn_at(point);
}

void enemy_set_ring_request(const Vec4& centre, int16_t yaw) {
  if (g_set.ring_request < UINT8_MAX) ++g_set.ring_request;
  g_set.ring_centre = centre;
  g_set.ring_yaw = yaw;
}

// Asking has a side effect: in stage 0xb an answer of 0 marks the area cleared, which stops its
// respawns. An unlimited budget adds 255, so such a set does not reach 0.
int32_t enemy_set_count_left() {
  int32_t left = int32_t(obj_count(2, kObjMatchAny, kObjMatchAny));
  if (has_set()) left += header()[kSetHeadBudget];
  if (left == 0 && in_stage_b(area())) g_cleared[cleared_word(area())] |= 1u << (area() & 0xf);
  return left;
}

void enemy_set_death_delay() {
  // A countdown already running is left alone, so further deaths do not push the respawn back.
  if (has_set() && g_set.countdown == 0) g_set.countdown = kDeathDelayFrames;
}

void enemy_mark_defeated(GameObject* o) {
  const EnemyObject* e = enemy_of(o);
  if (e->placed_flags == 0 && e->defeat_id < kDefeatBits) area_flag_set(e->defeat_id);
}

// The range is tested before the narrowing, or 259 would be taken for id 3.
int32_t enemy_set_is_defeated(uint32_t n) { return n < kDefeatBits && defeated(uint8_t(n)); }

GameObject* enemy_find_by_defeat_id(uint32_t n) {
  // Respawned enemies all carry 255, so ids without a bit are refused rather than matched to one
  // of them.
  if (n >= kDefeatBits) return nullptr;
  for (GameObject* o = obj_first(2); o != nullptr; o = obj_next())
    if (obj_is_valid(o) && enemy_of(o)->defeat_id == n) return o;
  return nullptr;
}

int32_t enemy_set_area_slot_now() {
  // The index found is the mask's slot, so the order of the list decides which bits belong to
  // which area.
  for (uint32_t i = 0; i < g_data.defeat_area_count && i < kAreaMaskCount; ++i)
    if (g_data.defeat_areas[i] == int16_t(area())) return int32_t(i);
  return -1;
}

void enemy_defeat_masks_clear() {
  for (auto& mask : progress().area_masks) mask[0] = mask[1] = 0;
}

void player_hp_band_update_now() {
  const GameObject* p = obj_player();
  if (p == nullptr) return;
  const ActorObject* player = static_cast<const ActorObject*>(p);
  GameRecord& r = game_record();
  const uint8_t* pct = kHpBandPct[r.difficulty & 3];
  // With hp 100 of 200 on difficulty 0, the first limit is 70 and too low, the second is 130, so
  // the band is 1. Hp above the maximum fits no limit and leaves the old band. The 64-bit product
  // cannot overflow.
  for (uint8_t i = 0; i < 4; ++i)
    if (int64_t(player->hp_max) * pct[i] / 100 >= player->hp) {
      r.hp_band = i;
      return;
    }
}
