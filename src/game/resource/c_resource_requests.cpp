// Requests, synchronous loads and the load cycle.
#include <cstdlib>
#include <string>

#include "class/c_pause.h"
#include "class/c_system.h"
#include "diag/dbg_output.h"
#include "emu/kernel/emu_kernel.h"
#include "emu/texture/texture_cache.h"
#include "game/area_control/area_file_hooks.h"
#include "game/flow/progress.h"
#include "game/loader/loader.h"
#include "game/object/object_services.h"
#include "game/record/game_record.h"
#include "game/record/player_variant.h"
#include "game/resource/c_resource.h"
#include "game/resource/c_resource_files.h"
#include "game/resource/c_resource_internal.h"
#include "game/stage/area_state.h"
#include "game/stage/stage_services.h"
#include "game/trigger/triggers.h"
#include "platform/os/message_box.h"
#include "platform/os/user_folders.h"
#include "sdk/file_names.h"

namespace {

// Drawing of every object class (and the lower pause bits) while a synchronous load runs.
constexpr uint32_t kLoadHoldPause = 0xcff4;

template <int A>
uint32_t alloc_cb(uint32_t size, ResourceChunkHeader* h) {
  return res_alloc_chunk(size, h, A);
}
uint32_t alloc_selective_cb(uint32_t size, ResourceChunkHeader* h) {
  return res_alloc_selective(size, h);
}
template <int A>
int32_t register_cb(uint32_t value, ResourceChunkHeader* h) {
  if (value == 0) return 0;
  res_register_chunk(value, h, A);
  return 1;
}

constexpr LoaderAllocFn kAlloc[7] = {alloc_cb<0>, alloc_cb<1>, alloc_cb<2>, alloc_cb<3>,
                                     alloc_cb<4>, alloc_cb<5>, alloc_cb<6>};
constexpr LoaderRegisterFn kRegister[7] = {register_cb<0>, register_cb<1>, register_cb<2>,
                                           register_cb<3>, register_cb<4>, register_cb<5>,
                                           register_cb<6>};

int32_t request(int32_t id, int area, bool selective = false) {
  return loader_request(id, res_register_callback(area), res_alloc_callback(area, selective));
}

// Listed only when the loader took the request, so a refused file is asked for again.
int32_t request_listed(int32_t id) {
  int32_t result = request(id, 4);
  if (result != 0) return result;
  ResourceManager& r = g_Resource;
  if (r.id_count >= kResListSize) {
    res_report_once(kResLineIdListFull);
    return result;
  }
  r.ids[r.id_count++] = id;
  return result;
}

int32_t unless_listed(int32_t id) { return res_id_listed(id) ? 0 : request_listed(id); }

uint8_t status_of(int32_t character) { return pl_variant_get(&game_player(), character); }

// Runs the loader until it is idle.
int32_t wait(int32_t result) {
  while (loader_busy()) {
    loader_service();
    EmuWaitVSync(0);
  }
  return result;
}

// A load that holds the game still: prefetching off, and the drawing of the object classes
// stopped while their data is replaced. These are the player's own loads (character, weapon,
// item files), so the bits belong to the player's pause source; afterwards it gives back only
// the bits it did not hold before, so a forced state that holds some of them keeps them.
int32_t load_held(int32_t id, int area) {
  loader_prefetch_disable();
  if (!loader_prefetch_busy()) loader_service();
  const uint32_t taken = kLoadHoldPause & ~pause_source(kPauseP);
  pause_source_set(kPauseP, taken);
  int32_t result = wait(request(id, area));
  pause_source_clear(kPauseP, taken);
  loader_prefetch_enable();
  return result;
}

}  // namespace

LoaderAllocFn res_alloc_callback(int area, bool selective) {
  if (area == 4 && selective) return alloc_selective_cb;
  return area >= 0 && area < 7 ? kAlloc[area] : nullptr;
}
LoaderRegisterFn res_register_callback(int area) {
  return area >= 0 && area < 7 ? kRegister[area] : nullptr;
}

bool res_id_listed(int32_t id) {
  for (int i = 0; i < g_Resource.id_count; ++i)
    if (uint16_t(g_Resource.ids[i]) == uint16_t(id)) return true;
  return false;
}

int32_t res_request_file(int32_t id) {
  if (res_id_listed(id) || (progress().mask_a == 0 && progress().mask_b == 0)) return 0;
  return request(id, 4, true);
}

int32_t res_request_file_whole(int32_t id) { return res_id_listed(id) ? 0 : request(id, 4); }

int32_t res_request_file_claim(int32_t id) {
  for (int i = 0; i < g_Resource.resident_count; ++i) {
    ResourceChunkHeader& h = g_Resource.resident[i].header;
    if (g_Resource.resident[i].in_use && h.type == 0x83 && h.id[0] == 2 && h.id[1] == 29 &&
        h.id[2] == 0) {
      h.id[2] = 1;
      break;
    }
  }
  return request(id, 4);
}

int32_t res_request_player_file(uint32_t object, int32_t character, int32_t variant) {
  g_Resource.costume_object = object;
  unsigned index = unsigned((status_of(character) + 4 * character) * 4 + variant);
  if (index >= unsigned(kPlayerSecondSection)) return 0;
  int32_t id = res_file_tables().player_object[index];
  return res_id_listed(id) ? 0 : request(id, 4);
}

namespace {

constexpr int32_t kResidentFile = 7;

// A file the game cannot go on without that did not arrive whole: one box says which file and
// where it was looked for. A file that did not open or ended inside its container has said so in
// a box of its own already, which is that one.
[[noreturn]] void needed_file_fatal(const char* what, int32_t id, bool reported) {
  const char* name = FileNameTableEntry(id);
  const std::string folder = os::data_folder().string();
  if (reported)
    DbgPrintf("c_resource: the game cannot go on without its %s (file %d)\n", what, id);
  else
    DbgErrorBox(
        "the %s %s in the data folder %s is missing, empty or damaged (VDR3_DATA names the "
        "folder that holds the game's data); the game cannot go on",
        what, name ? name : "?", folder.c_str());
  std::_Exit(EXIT_FAILURE);
}

// The area file last asked for, and the boxes shown before it was: -1 when the last area load
// asked for none (its data was kept).
int32_t g_area_file = -1;
int g_area_file_boxes = 0;

}  // namespace

void res_area_file_check() {
  if (g_area_file < 0) return;
  const int32_t id = g_area_file;
  g_area_file = -1;
  // The area's stage, collision, camera and sets all come from its file: a damaged one would
  // leave the area empty and dark for ever. A file that is not there at all is only reported (an
  // area may be entered before its data exists).
  if (g_Loader.ended_id == id && g_Loader.ended_opened && !g_Loader.ended_whole)
    needed_file_fatal("area data", id, os::message_box_count() != g_area_file_boxes);
}

int32_t res_request_area_file() {
  trigger_conditions_set(&g_MapTriggers, 0, 0);
  trigger_list_register(&g_MapTriggers, 0);
  event_blocks_clear();
  const int32_t id = res_area_file_id(area_current_code());
  // An area whose row names no file (id 0, or no row) has no data file: asking for id 0 would
  // load another file (file 0 is a results page) as the area's.
  if (id <= 0) {
    g_area_file = -1;
    return 0;
  }
  const bool kept = res_id_listed(id);
  const int32_t result = unless_listed(id);
  // A request the loader took is checked once it is idle again (res_area_file_check).
  g_area_file = !kept && res_id_listed(id) ? id : -1;
  g_area_file_boxes = os::message_box_count();
  return result;
}

int32_t res_request_by_kind(int32_t kind, int32_t index, const uint16_t* id_ptr) {
  const ResFileTables& t = res_file_tables();
  const uint8_t low = id_ptr ? uint8_t(*id_ptr) : 0;
  int32_t id = -1;
  switch (kind) {
    case 1:
      if (index < 0 || index >= kSbKinds) return 0;
      id = t.sb[index];
      if (index == 1 && status_of(1) == 1) id = 173;
      if (index == 2 && status_of(2) == 1) id = 825;
      if (index == 7 && status_of(0) >= 1 && status_of(0) <= 3) id = 1145 + status_of(0);
      break;
    case 2:
      if (index < 0 || index >= kEnemyKinds) return 0;
      enemy_override_select(index);
      id = index == 1 && low == 0xff ? 923 : t.enemy[index];
      break;
    case 3:
      if (index < 0 || index >= kNpcKinds) return 0;
      id = t.npc[index];
      if (index == 28 && status_of(0) >= 1 && status_of(0) <= 3) id = 1138 + status_of(0);
      if (index == 29 && status_of(1) == 1) id = 1143;
      if (index == 30 && status_of(2) == 1) id = 552;
      break;
    case 4:
      if (index < 0 || index * 3 + low >= kWeaponKinds * 3 || low > 2) return 0;
      id = t.weapon[index * 3 + low];
      break;
    default:
      if (id_ptr == nullptr) return 0;
      id = *id_ptr;
      break;
  }
  return unless_listed(id);
}

int32_t res_request_costume(int32_t kind) {
  // Character 1 for kind 29; kind 28 and the rest are character 0's.
  int32_t character = kind == 29 ? 1 : 0;
  uint8_t status = status_of(character);
  int row = character == 0 ? (status >= 1 && status <= 3 ? 1 + status : 0) : (status == 1 ? 5 : 1);
  uint8_t variant = pl_variant_of(character);
  if (variant > 2) return 0;
  return unless_listed(res_file_tables().costume[row][variant]);
}

int32_t res_request_area5(int32_t id) {
  ResourceManager& r = g_Resource;
  TexReleaseMemoryRange(r.base5, r.cursor5);
  r.cursor5 = r.base5;
  r.base6 = r.cursor6 = r.base5;
  r.area6_used = false;
  return request(id, 5);
}

int32_t res_request_replace(int32_t id) {
  ResourceManager& r = g_Resource;
  if (r.area6_used) {
    PktQueueRenderCommand(0, 10, r.cursor5, r.cursor6, 0);
    TexReleaseMemoryRange(r.cursor5, r.cursor6);
  }
  r.base6 = r.cursor6 = r.cursor5;
  r.area6_used = false;
  return request(id, 6);
}

int32_t res_load_resident() {
  ResourceManager& r = g_Resource;
  TexReleaseMemoryRange(r.base01, r.cursor01);
  r.cursor01 = r.base01;
  const int boxes = os::message_box_count();
  const int32_t result = wait(request(kResidentFile, 0));
  // It holds what every screen draws with (fonts, the HUD's sheets).
  if (g_Loader.ended_id != kResidentFile || !g_Loader.ended_whole)
    needed_file_fatal("resident data", kResidentFile, os::message_box_count() != boxes);
  return result;
}

int32_t res_load_resident_b() {
  ResourceManager& r = g_Resource;
  TexReleaseMemoryRange(r.base01, r.cursor01);
  r.cursor01 = r.base01;
  return wait(request(995, 0));
}

int32_t res_load_sync_player(int32_t character, int32_t variant) {
  unsigned index = unsigned(character * 12 + status_of(character) * 3 + variant);
  if (index >= unsigned(kPlayerFirstSection)) return 0;
  g_Resource.cursor2 = g_Resource.base2;
  // The player's data pointer: the reserved word of the player object in the game record.
  game_player().reserved = g_Resource.base2;
  return load_held(res_file_tables().player[index], 2);
}

uint8_t res_context_second_byte(uint32_t context) {
  const uint8_t* bytes = emu::to_ptr<uint8_t>(context);
  return bytes ? bytes[1] : 0;
}

int32_t res_load_sync_object(uint32_t context, int32_t index, int32_t variant) {
  unsigned i = unsigned(status_of(index) * 4 + index * 16 + variant);
  if (i >= unsigned(kPlayerSecondSection)) return 0;
  g_Resource.object_context = context;
  int area = res_context_second_byte(context) != 0 ? 4 : 2;
  if (area == 2) g_Resource.cursor2 = g_Resource.base2;
  return load_held(res_file_tables().player_object[i], area);
}

int32_t res_load_sync_kind(int32_t kind, int32_t variant) {
  unsigned i = unsigned(kind * 3 + variant);
  if (i >= unsigned(kWeaponKinds * 3)) return 0;
  g_Resource.cursor3 = g_Resource.base3;
  return load_held(res_file_tables().weapon[i], 3);
}

int32_t res_load_sync_index(int32_t index) {
  if (index < 0 || index >= kIndexedAreas) return 0;
  g_Resource.cursor3 = g_Resource.base3;
  return load_held(res_file_tables().indexed_area[index], 3);
}

void res_reset() {
  ResourceManager& r = g_Resource;
  r.start_step = 0;
  r.start_delay = 0;
  r.id_count = r.prev_id_count = 0;
  r.resident_count = r.prev_resident_count = 0;
}

void res_reset_keep_ids() {
  ResourceManager& r = g_Resource;
  r.start_step = 0;
  r.start_delay = 0;
  for (uint32_t& s : r.slots) s = 0;
  r.spare_slot = 0xffffffffu;
  for (int i = 0; i < r.id_count; ++i) r.prev_ids[i] = r.ids[i];
  r.prev_id_count = r.id_count;
  r.id_count = 0;
  for (int i = 0; i < r.resident_count; ++i) r.prev_resident[i] = r.resident[i];
  r.prev_resident_count = r.resident_count;
  r.resident_count = 0;
  area_load_hook(&g_AreaState, res_area_file_entry(area_current_code()));
}

void res_wait_start() {
  ResourceManager& r = g_Resource;
  if (r.start_step == 0) {
    r.start_step = 1;
    r.start_delay = 5;
    r.prev_ids[r.prev_id_count] = -1;
    return;
  }
  if (r.start_step != 1) return;
  if (game_flag_test(11)) {  // mask 0x100000 of word 0
    game_flag_clear(11);
    r.start_step = 2;
    return;
  }
  if (r.start_delay > 0 && --r.start_delay != 0) return;
  loader_next_area_read(r.prev_ids);
  r.start_step = 2;
}
