// The placement list: the area load's selection of the companions of the area, door and enemy
// set, their data requests, and the creation of the selected characters.
#include <array>

#include "class/c_pause.h"
#include "class/c_task.h"
#include "diag/dbg_output.h"
#include "emu/memory/console_memory.h"
#include "game/flow/progress.h"
#include "game/loader/loader.h"
#include "game/player/player_flow.h"
#include "game/player/player_services.h"
#include "game/player/sb_list_load.h"
#include "game/player/sb06.h"
#include "game/player/sb_lists.h"
#include "game/player/sb_work.h"
#include "game/player/sb_world.h"
#include "game/stage/area_state.h"

namespace {

constexpr const char* kModule = "sb_placement";
constexpr uint32_t kPlacementListBytes = 12296;
constexpr uint32_t kEventRuns = 0x40000000;  // state word A: no companions are placed
constexpr uint8_t kNoWeapon = 0xff;
constexpr uint8_t kLevelMax = 2;
constexpr uint32_t kRoomPlaceWord = 0xff;
constexpr int32_t kPartDataClass = 4;

struct Placements {
  SbListBuffer buffer{};
  int32_t size = 0;
  bool read = false;
  SbListIndex found{};
  std::array<SbPlacement, kSbSelectionMax> selection{};
  uint32_t count = 0;
};
Placements g;

bool event_runs() { return (state_word_a() & kEventRuns) != 0; }

void request_and_wait(int32_t cls, int32_t kind) {
  if (sb_world().request_kind) sb_world().request_kind(cls, kind);
  while (loader_busy()) task_sleep(1);
}

bool read_once() {
  if (g.read) return true;
  if (sb_list_buffer(g.buffer, kPlacementListBytes) == nullptr) return false;
  g.size = sb_list_load(kSbPlacementFile, g.buffer, kModule);
  if (g.size < 0) return false;
  g.read = true;
  return true;
}

bool applies(const SbPlacement& p) {
  return p.door == g_AreaState.door && p.emset == g_AreaState.emset;
}

// The record's kind indexes the nine-row kind table: a record past it is left out before it
// requests anything.
bool kind_ok(const SbPlacement& p) {
  if (p.kind < kSbKindCount) return true;
  DbgPrintf("%s: placement of kind %u skipped\n", kModule, p.kind);
  DbgReportOnce(kModule, __LINE__);
  return false;
}

void select(const SbPlacement& p) {
  g.selection[g.count++] = p;
  request_and_wait(p.data_class, p.kind);
  if (p.weapon != kNoWeapon) request_and_wait(kPartDataClass, p.weapon);
}

SbCreateParams params_of(const SbPlacement& p) {
  SbCreateParams c{};
  c.kind = p.kind;
  c.variant = p.variant;
  c.weapon = p.weapon;
  c.level = p.level > kLevelMax ? kLevelMax : p.level;
  c.param = p.param;
  for (int i = 0; i < 3; ++i) {
    c.pos[i] = p.pos[i];
    c.home[i] = p.home[i];
  }
  c.home_radius = p.home_radius;
  c.facing = p.facing;
  c.place_word = kRoomPlaceWord;
  return c;
}

}  // namespace

bool sb_flag_ok(uint32_t n) { return n == 0 || game_flag_test(n); }

int32_t sb_placement_read() {
  g.count = 0;
  if (!read_once()) return 0;
  return sb_placement_select(emu::to_ptr<uint8_t>(g.buffer.address), uint32_t(g.size));
}

int32_t sb_placement_select(const uint8_t* file, uint32_t size) {
  g.count = 0;
  SbListIndex ix{};
  if (!sb_list_find(file, size, area_current_code(), &ix, kModule)) return 0;
  g.found = ix;
  const uint32_t n = sb_list_records_inside(ix, size, kSbPlacementBytes, kModule);
  uint32_t walked = 0;
  for (; walked < n; ++walked) {
    const SbPlacement p = sb_placement_parse(file + ix.offset + walked * kSbPlacementBytes);
    if (!applies(p) || !kind_ok(p)) continue;
    // The score is a signed sum compared as unsigned: a negative score selects the record.
    if (uint32_t(sb_placement_score(p, game_flag_test)) < 3) continue;
    if (g.count == kSbSelectionMax) {
      DbgPrintf("%s: area 0x%X selects more than %u companions; the rest are left out\n", kModule,
                ix.area, kSbSelectionMax);
      DbgReportOnce(kModule, __LINE__);
      break;
    }
    select(p);
  }
  return int32_t(walked);
}

int32_t sb_place_room() {
  // Placement is off while an event runs: nothing was asked to be made, so nothing failed.
  if (event_runs()) return 1;
  for (uint32_t i = 0; i < g.count; ++i) {
    const SbCreateParams c = params_of(g.selection[i]);
    if (sb_create(&c) == nullptr) return 0;
  }
  return 1;
}

void sb_lists_read() {
  // The room before was freed with the heap: nothing sb06 named of it may be read again.
  sb06_area_reset();
  sb06_points_read();
  if (!event_runs()) sb_placement_read();
}

void sb_lists_reset() {
  g.read = false;
  sb06_points_forget();
}

uint32_t sb_selection_count() { return g.count; }
const SbPlacement* sb_selection() { return g.selection.data(); }
SbListIndex sb_placement_found() { return g.found; }

// The game flow's names of the three steps.
void sb_manager_reset() { sb_lists_reset(); }
void sb_room_load_start() { sb_lists_read(); }
void sb_place_all() { sb_place_room(); }
