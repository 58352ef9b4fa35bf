// Placement of room characters per room: the single-character table, the room lists and the
// requested placements out of view, with the data requests of the kinds a room uses.
#include "game/flow/progress.h"
#include "game/stage/area_state.h"
#include "game/stageobj/room_characters.h"
#include "game/stageobj/stageobj_flow.h"
#include "sdk/vu0_math.h"

namespace {
// Decides which room characters stand in the current area and creates them through npc_create.
// npc_room_entry_find lists the kinds the area's rows name and asks for their data, npc_place_room
// creates the single character and the room's list, and npc_place_request adds one more out of
// view on each successful call. They compare the area state with tables reached through three
// pointers, which npc_tables_install can swap. They share the NpcManager record, whose placement
// counts npc_place_room resets, so it has to run before requests are counted.
constexpr uint16_t kAreaMaskedPlacement = 0x101;
constexpr float kRequestRadius = 150.0f;

// The rooms' characters. The placements' points are laid out per room by this port: each room's
// characters stand a little apart along x, except those the rooms put on one point.
constexpr NpcPlacement pl(uint16_t kind, uint16_t sub, float x, float y, float z, int16_t yaw = 0,
                          bool (*condition)() = nullptr) {
  return NpcPlacement{kind, sub, 0, Vec4{x, y, z, 1.0f}, yaw, condition};
}
// The end mark sits in sub, so kind 0 means nothing here. The loops over a list carry no count and
// stop at this mark, so each list must close with it.
constexpr NpcPlacement kEnd{0, kNpcListEnd, 0, Vec4{}, 0, nullptr};

const NpcPlacement kArea008[] = {pl(1, 129, 2428.0f, 100.0f, 1060.0f, 3072), kEnd};
const NpcPlacement kWaveTen[] = {pl(8, 0, 0.0f, 0.0f, 0.0f),
                                 pl(8, 0, 200.0f, 0.0f, 0.0f),
                                 pl(8, 0, 400.0f, 0.0f, 0.0f),
                                 pl(8, 0, 600.0f, 0.0f, 0.0f),
                                 pl(8, 0, 800.0f, 0.0f, 0.0f),
                                 pl(8, 0, 0.0f, 0.0f, 300.0f),
                                 pl(8, 0, 200.0f, 0.0f, 300.0f),
                                 pl(8, 0, 400.0f, 0.0f, 300.0f),
                                 pl(8, 0, 600.0f, 0.0f, 300.0f),
                                 pl(8, 0, 800.0f, 0.0f, 300.0f),
                                 kEnd};
const NpcPlacement kWaveFour[] = {pl(8, 0, 0.0f, 0.0f, 0.0f), pl(8, 0, 200.0f, 0.0f, 0.0f),
                                  pl(8, 0, 400.0f, 0.0f, 0.0f), pl(8, 0, 600.0f, 0.0f, 0.0f), kEnd};
const NpcPlacement kArea00fPair[] = {pl(1, 193, 1000.0f, 0.0f, 1000.0f),
                                     pl(3, 0, 1000.0f, 0.0f, 1000.0f), kEnd};
const NpcPlacement kArea00fWave[] = {
    pl(8, 0, 1000.0f, 0.0f, 1000.0f), pl(8, 0, 1000.0f, 0.0f, 1000.0f),
    pl(8, 0, 1000.0f, 0.0f, 1000.0f), pl(8, 0, 1000.0f, 0.0f, 1000.0f), kEnd};
// Subs 129 and 193 carry bit 0x80, so npc_create gives those soldiers the lower hit point row;
// subs 65 and 1 get the higher one.
const NpcPlacement kArea100Set0[] = {
    pl(1, 65, 3300.0f, 400.0f, 3600.0f),  pl(1, 1, 3400.0f, 400.0f, 3600.0f),
    pl(1, 129, 3500.0f, 400.0f, 3600.0f), pl(1, 193, 3600.0f, 400.0f, 3600.0f),
    pl(1, 193, 3700.0f, 400.0f, 3600.0f), kEnd};
// The same as set 0 without the sub 1 soldier at x 3400.
const NpcPlacement kArea100Set1[] = {
    pl(1, 65, 3300.0f, 400.0f, 3600.0f), pl(1, 129, 3500.0f, 400.0f, 3600.0f),
    pl(1, 193, 3600.0f, 400.0f, 3600.0f), pl(1, 193, 3700.0f, 400.0f, 3600.0f), kEnd};
// Seven points, each 100 further along x and z than the last. npc_place_request tries them in this
// order and takes the first it can use, so a point can serve more than once.
const NpcPlacement kArea100Refills[] = {
    pl(1, 65, 2800.0f, 400.0f, 3000.0f), pl(1, 65, 2900.0f, 400.0f, 3100.0f),
    pl(1, 65, 3000.0f, 400.0f, 3200.0f), pl(1, 65, 3100.0f, 400.0f, 3300.0f),
    pl(1, 65, 3200.0f, 400.0f, 3400.0f), pl(1, 65, 3300.0f, 400.0f, 3500.0f),
    pl(1, 65, 3400.0f, 400.0f, 3600.0f), kEnd};
// The hall's two soldiers, and its figure once flag 343 is set; other entries get the figure only.
const NpcPlacement kArea101Soldiers[] = {pl(1, 193, 100.0f, 0.0f, 0.0f),
                                         pl(1, 129, 300.0f, 0.0f, 0.0f),
                                         pl(6, 0, 500.0f, 0.0f, 0.0f, 0, npc_condition_a), kEnd};
const NpcPlacement kArea101Figure[] = {pl(6, 0, 500.0f, 0.0f, 0.0f, 0, npc_condition_a), kEnd};
const NpcPlacement kArea500[] = {pl(0x0e, 0, 0.0f, 0.0f, 0.0f), pl(0x0f, 0, 200.0f, 0.0f, 0.0f),
                                 pl(0x14, 0, 400.0f, 0.0f, 0.0f, 0, npc_condition_b), kEnd};
const NpcPlacement kArea501[] = {
    pl(0x0f, 1, 0.0f, 0.0f, 0.0f),   pl(0x10, 0, 200.0f, 0.0f, 0.0f),
    pl(0x10, 1, 400.0f, 0.0f, 0.0f), pl(0x0f, 2, 600.0f, 0.0f, 0.0f, 0, npc_condition_c),
    pl(0x0e, 1, 800.0f, 0.0f, 0.0f), kEnd};
const NpcPlacement kArea502[] = {pl(0x0d, 0, 0.0f, 0.0f, 0.0f), kEnd};
const NpcPlacement kArea503[] = {pl(0x12, 0, 0.0f, 0.0f, 0.0f), kEnd};
const NpcPlacement kCaptive2[] = {pl(0x11, 2, 0.0f, 0.0f, 0.0f), kEnd};
const NpcPlacement kCaptive3[] = {pl(0x11, 3, 0.0f, 0.0f, 0.0f), kEnd};
const NpcPlacement kArea903[] = {pl(0x17, 1, 0.0f, 0.0f, 0.0f, 0, npc_condition_d), kEnd};
const NpcPlacement kArea904[] = {pl(0x17, 1, 0.0f, 0.0f, 0.0f, 0, npc_condition_e),
                                 pl(0x17, 2, 200.0f, 0.0f, 0.0f, 0, npc_condition_e), kEnd};
const NpcPlacement kArea906Door2[] = {pl(0x17, 1, 0.0f, 0.0f, 0.0f, 0, npc_condition_f), kEnd};
const NpcPlacement kArea906Door1[] = {pl(0x17, 2, 0.0f, 0.0f, 0.0f, 0, npc_condition_g), kEnd};
const NpcPlacement kArea908[] = {pl(0x17, 0, 0.0f, 0.0f, 0.0f, 0, npc_condition_h),
                                 pl(0x17, 1, 200.0f, 0.0f, 0.0f, 0, npc_condition_h),
                                 pl(0x17, 2, 400.0f, 0.0f, 0.0f, 0, npc_condition_h), kEnd};
const NpcPlacement kArea90c[] = {pl(0x17, 1, 0.0f, 0.0f, 0.0f, 0, npc_condition_i), kEnd};
const NpcPlacement kSpirit[] = {pl(0x1a, 0, 0.0f, 0.0f, 0.0f), kEnd};

constexpr uint8_t kAny = kNpcAny;
constexpr NpcListRow kTableEnd{kNpcTableEnd, 0, 0, 0, nullptr};

const NpcListRow kSingleTable[] = {
    {0x101, 0, 1, kAny, kSpirit},
    {0x101, 0, 2, kAny, kSpirit},
    {0x101, 0, 3, kAny, kSpirit},
    {0x101, 0, 15, kAny, kSpirit},
    {0x101, 2, 1, kAny, kSpirit},
    {0x101, 2, 2, kAny, kSpirit},
    {0x101, 2, 3, kAny, kSpirit},
    {0x101, 2, 15, kAny, kSpirit},
    {0x101, 15, 1, kAny, kSpirit},
    {0x101, 15, 2, kAny, kSpirit},
    {0x101, 15, 3, kAny, kSpirit},
    {0x101, 15, 15, kAny, kSpirit},
    {0x704, 0, kAny, kAny, kSpirit},
    {0x714, 0, kAny, kAny, kSpirit},
    {0x904, 0, kAny, kAny, kSpirit},
    {0x914, 0, kAny, kAny, kSpirit},
    {0xa04, 0, 0, 2, kSpirit},
    {0xa04, 1, 0, 2, kSpirit},
    {0xa04, 2, 0, 2, kSpirit},
    {0xa04, 15, 0, 2, kSpirit},
    {0xa04, 0, 0, 3, kSpirit},
    {0xa04, 1, 0, 3, kSpirit},
    {0xa04, 2, 0, 3, kSpirit},
    {0xa04, 15, 0, 3, kSpirit},
    {0xd09, 0, 0, 2, kSpirit},
    {0xd09, 1, 0, 2, kSpirit},
    {0xd09, 2, 0, 2, kSpirit},
    {0xd09, 4, 0, 2, kSpirit},
    {0xd09, 0, 0, 3, kSpirit},
    {0xd09, 1, 0, 3, kSpirit},
    {0xd09, 2, 0, 3, kSpirit},
    {0xd09, 4, 0, 3, kSpirit},
    kTableEnd,
};
// The first matching row wins in npc_place_room, so for area 0x101 the two soldier rows must stay
// above the row of wildcards, which would otherwise be taken for them.
const NpcListRow kRoomTable[] = {
    {0x008, 0, 0, kAny, kArea008},
    {0x00d, 0, 0, kAny, kWaveTen},
    {0xc0d, 0, 0, kAny, kWaveTen},
    {0xc0e, 0, 0, kAny, kWaveFour},
    {0x00f, 3, 1, kAny, kArea00fPair},
    {0x00f, 3, 2, kAny, kArea00fWave},
    {0x100, 0, 0, kAny, kArea100Set0},
    {0x100, 0, 1, kAny, kArea100Set1},
    {0x101, 0, 0, kAny, kArea101Soldiers},
    {0x101, 15, 0, kAny, kArea101Soldiers},
    {0x101, kAny, kAny, kAny, kArea101Figure},
    {0x500, 0, 0, kAny, kArea500},
    {0x500, 1, 0, kAny, kArea500},
    {0x500, 2, 0, kAny, kArea500},
    {0x500, 3, 0, kAny, kArea500},
    {0x500, 15, 0, kAny, kArea500},
    {0x501, 0, 0, kAny, kArea501},
    {0x501, 1, 0, kAny, kArea501},
    {0x502, 0, 0, kAny, kArea502},
    {0x502, 1, 0, kAny, kArea502},
    {0x503, 0, 0, kAny, kArea503},
    {0x503, 2, 0, kAny, kArea503},
    {0x50a, 0, 3, kAny, kCaptive2},
    {0x05a, 0, 1, kAny, kCaptive2},
    {0x05a, 1, 1, kAny, kCaptive3},
    {0x05a, 0, 2, kAny, kCaptive3},
    {0x05a, 1, 2, kAny, kCaptive3},
    {0x903, 0, 2, kAny, kArea903},
    {0x904, 2, 2, kAny, kArea904},
    {0x906, 2, kAny, kAny, kArea906Door2},
    {0x906, 1, 2, kAny, kArea906Door1},
    {0x908, 0, 2, kAny, kArea908},
    {0x90c, 1, kAny, kAny, kArea90c},
    kTableEnd,
};
const NpcRequestRow kRequestTable[] = {
    {0x100, 8, kArea100Refills},
    {kNpcTableEnd, 0, nullptr},
};

const NpcListRow* g_single = kSingleTable;
const NpcListRow* g_rooms = kRoomTable;
const NpcRequestRow* g_requests = kRequestTable;

bool holds(const NpcPlacement& p) { return p.condition == nullptr || p.condition(); }
bool clear2(uint32_t a, uint32_t b) { return !game_flag_test(a) && !game_flag_test(b); }

const NpcListRow* first_match(const NpcListRow* table) {
  for (const NpcListRow* r = table; r->area != kNpcTableEnd; ++r)
    if (npc_row_matches(*r)) return r;
  return nullptr;
}

bool kind_listed(const NpcManager* m, uint16_t kind) {
  for (uint32_t i = 0; i < m->kind_count; ++i)
    if (m->kinds[i] == kind) return true;
  return false;
}

}  // namespace

// Nothing holds the manager's address in a 32-bit word, so it stays a host record.
NpcManager* npc_manager() {
  static NpcManager m{};
  return &m;
}

// Keeps the pointers and copies nothing, so installed tables must stay alive while in use and need
// their end rows. A null argument puts the built-in table back.
void npc_tables_install(const NpcListRow* single, const NpcListRow* rooms,
                        const NpcRequestRow* requests) {
  g_single = single ? single : kSingleTable;
  g_rooms = rooms ? rooms : kRoomTable;
  g_requests = requests ? requests : kRequestTable;
}

bool npc_row_matches(const NpcListRow& r) {
  if (r.area != g_AreaState.area) return false;
  const bool place = (r.door == g_AreaState.door && r.emset == g_AreaState.emset) ||
                     r.door == kNpcAny || r.emset == kNpcAny;
  // Difficulty must be equal unless the row holds the wildcard, so area 0xa04 has separate rows
  // for 2 and 3.
  return place && (r.difficulty == game_difficulty || r.difficulty == kNpcAny);
}

bool npc_condition_a() { return game_flag_test(343); }
bool npc_condition_b() { return game_flag_test(283); }
bool npc_condition_c() { return game_flag_test(283); }
// True while both flags are unset; either one keeps the character out at the next placement.
bool npc_condition_d() { return clear2(1481, 363); }
bool npc_condition_e() { return clear2(1482, 363); }
bool npc_condition_f() { return !game_flag_test(1483); }
bool npc_condition_g() { return clear2(1484, 363); }
bool npc_condition_h() { return !game_flag_test(363); }
bool npc_condition_i() { return clear2(1496, 363); }

// Returns 1 without a manager or a matching room row, even if the single character was made.
// Otherwise it returns 0, also when a creation failed partway.
int32_t npc_place_room(NpcManager* m) {
  if (m == nullptr) return 1;
  m->placed = 0;
  m->requested = 0;
  // Uses the row's first placement without testing its condition, and ignores a failure. The count
  // isn't raised, so the first character of the room list gets place_index 0 as well.
  if (const NpcListRow* r = first_match(g_single); r && r->placements)
    npc_create(m, r->placements[0]);
  const NpcListRow* row = first_match(g_rooms);
  if (row == nullptr) return 1;
  for (const NpcPlacement* p = row->placements; p && p->sub != kNpcListEnd; ++p) {
    // An entry whose condition fails takes no place number, so those after it move up by one.
    if (!holds(*p)) continue;
    // In area 0x101 a set mask bit leaves out the kind 1 soldier with that number but still counts
    // it. With a mask of 1 the first soldier is skipped and the second keeps place_index 1, as it
    // would with a mask of 0. The test against 32 keeps the shift in range.
    const bool counted = g_AreaState.area == kAreaMaskedPlacement && p->kind == 1 &&
                         m->placed < 32 && (m->placed_mask >> m->placed & 1);
    // A failed creation ends the list: the entries after it aren't tried, and the failed one isn't
    // counted.
    if (!counted && npc_create(m, *p) == nullptr) break;
    ++m->placed;
  }
  return 0;
}

int32_t npc_place_request(NpcManager* m) {
  if (m == nullptr) return 0;
  for (const NpcRequestRow* r = g_requests; r->area != kNpcTableEnd; ++r) {
    if (r->area != g_AreaState.area) continue;
    // The limit covers all requests granted since npc_place_room last cleared the count. In area
    // 0x100 the eighth is still placed and the ninth is refused.
    if (int32_t(m->requested) >= r->limit) return 0;
    for (const NpcPlacement* p = r->placements; p && p->sub != kNpcListEnd; ++p) {
      // The copy's w becomes the radius, so the view test covers 150 around the point while the
      // placement keeps its own w.
      Vec4 sphere = p->position;
      sphere.w = kRequestRadius;
      if (!Vu0SphereOutsideClipPlanes(sphere)) continue;
      // Unlike in npc_place_room, a failed creation moves on to the next point.
      if (npc_create(m, *p) == nullptr) continue;
      // Both counts rise, so place numbers run on from the room's: after the five soldiers of
      // kArea100Set0 the first request gets place_index 5.
      ++m->placed;
      ++m->requested;
      return 1;
    }
    return 0;
  }
  return 0;
}

void npc_room_entry_find(NpcManager* m, NpcDataRequest request) {
  if (m == nullptr) return;
  m->kind_count = 0;
  // 26 is 0x1a, the kind kSpirit places. The number is fixed here and isn't read from the matched
  // row.
  if (first_match(g_single) != nullptr) {
    if (request) request(26);
    m->kinds[m->kind_count++] = 26;
  }
  // Goes through every matching row, where npc_place_room stops at the first, so the list can name
  // kinds that aren't placed.
  for (const NpcListRow* r = g_rooms; r->area != kNpcTableEnd; ++r) {
    if (!npc_row_matches(*r)) continue;
    for (const NpcPlacement* p = r->placements; p && p->sub != kNpcListEnd; ++p) {
      // A kind already listed is passed over, so its data is requested at most once. The list
      // holds eight kinds; further ones are neither listed nor requested.
      if (kind_listed(m, p->kind) || m->kind_count >= 8) continue;
      m->kinds[m->kind_count++] = uint8_t(p->kind);
      // The kind is listed before its condition is tested: in area 0x500 kind 20 takes a slot, but
      // its data is requested only with flag 283 set.
      if (holds(*p) && request) request(p->kind);
    }
  }
}

void npc_room_entry_find(NpcDataRequest request) { npc_room_entry_find(npc_manager(), request); }
void npc_place_all() { npc_place_room(npc_manager()); }
// Puts the whole record back to its first-use state, placed_mask included, so the mask no longer
// leaves out soldiers in area 0x101.
void npc_manager_link_clear() { *npc_manager() = NpcManager{}; }
