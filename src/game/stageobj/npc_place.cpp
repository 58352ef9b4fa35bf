// Placement of room characters per room: the single-character table, the room lists and the
// requested placements out of view, with the data requests of the kinds a room uses.
#include "game/flow/progress.h"
#include "game/stage/area_state.h"
#include "game/stageobj/room_characters.h"
#include "game/stageobj/stageobj_flow.h"
#include "sdk/vu0_math.h"

namespace {
constexpr uint16_t kAreaMaskedPlacement = 0x101;
constexpr float kRequestRadius = 150.0f;

// Area content: what is known of the rooms' characters. The rest comes with the area data.
const NpcPlacement kArea008[] = {
    {1, 0, 0, Vec4{2428.0f, 100.0f, 1060.0f, 1.0f}, 3072, nullptr},
    {0, kNpcListEnd, 0, Vec4{}, 0, nullptr},
};
const NpcPlacement kNoPlacements[] = {{0, kNpcListEnd, 0, Vec4{}, 0, nullptr}};
const NpcListRow kSingleTable[] = {{kNpcTableEnd, 0, 0, 0, nullptr}};
const NpcListRow kRoomTable[] = {
    {0x008, kNpcAny, kNpcAny, kNpcAny, kArea008},
    {kNpcTableEnd, 0, 0, 0, nullptr},
};
const NpcRequestRow kRequestTable[] = {
    {0x100, 8, kNoPlacements},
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
  return place && (r.difficulty == game_difficulty || r.difficulty == kNpcAny);
}

bool npc_condition_a() { return game_flag_test(343); }
bool npc_condition_b() { return game_flag_test(283); }
bool npc_condition_c() { return game_flag_test(283); }
bool npc_condition_d() { return clear2(1481, 363); }
bool npc_condition_e() { return clear2(1482, 363); }
bool npc_condition_f() { return !game_flag_test(1483); }
bool npc_condition_g() { return clear2(1484, 363); }
bool npc_condition_h() { return !game_flag_test(363); }
bool npc_condition_i() { return clear2(1496, 363); }

int32_t npc_place_room(NpcManager* m) {
  if (m == nullptr) return 1;
  m->placed = 0;
  m->requested = 0;
  if (const NpcListRow* r = first_match(g_single); r && r->placements)
    npc_create(m, r->placements[0]);
  const NpcListRow* row = first_match(g_rooms);
  if (row == nullptr) return 1;
  for (const NpcPlacement* p = row->placements; p && p->sub != kNpcListEnd; ++p) {
    if (!holds(*p)) continue;
    const bool counted = g_AreaState.area == kAreaMaskedPlacement && p->kind == 1 &&
                         m->placed < 32 && (m->placed_mask >> m->placed & 1);
    if (!counted && npc_create(m, *p) == nullptr) break;
    ++m->placed;
  }
  return 0;
}

int32_t npc_place_request(NpcManager* m) {
  if (m == nullptr) return 0;
  for (const NpcRequestRow* r = g_requests; r->area != kNpcTableEnd; ++r) {
    if (r->area != g_AreaState.area) continue;
    if (int32_t(m->requested) >= r->limit) return 0;
    for (const NpcPlacement* p = r->placements; p && p->sub != kNpcListEnd; ++p) {
      Vec4 sphere = p->position;
      sphere.w = kRequestRadius;
      if (!Vu0SphereOutsideClipPlanes(sphere)) continue;
      if (npc_create(m, *p) == nullptr) continue;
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
  if (first_match(g_single) != nullptr) {
    if (request) request(26);
    m->kinds[m->kind_count++] = 26;
  }
  for (const NpcListRow* r = g_rooms; r->area != kNpcTableEnd; ++r) {
    if (!npc_row_matches(*r)) continue;
    for (const NpcPlacement* p = r->placements; p && p->sub != kNpcListEnd; ++p) {
      if (kind_listed(m, p->kind) || m->kind_count >= 8) continue;
      m->kinds[m->kind_count++] = uint8_t(p->kind);
      if (holds(*p) && request) request(p->kind);
    }
  }
}

void npc_room_entry_find(NpcDataRequest request) { npc_room_entry_find(npc_manager(), request); }
void npc_place_all() { npc_place_room(npc_manager()); }
void npc_manager_link_clear() { *npc_manager() = NpcManager{}; }
