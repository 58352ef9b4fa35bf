#pragma once
// The resource manager: where each entry of a loaded LINK container goes and who receives it.
// Seven bump-allocated memory areas, the file ids requested in this load cycle and the table of
// entries kept in resident memory (area 4).
#include <cstdint>

#include "game/loader/link_file.h"

inline constexpr uint32_t kResArea01Size = 256u << 10;
inline constexpr uint32_t kResArea2Size = 1u << 20;
inline constexpr uint32_t kResArea3Size = 640u << 10;
inline constexpr uint32_t kResArea56Size = 704u << 10;
inline constexpr uint32_t kResPalettePlayerSize = 6240;
inline constexpr uint32_t kResPaletteOtherSize = 1056;
inline constexpr uint32_t kResPaletteKindSize = 2080;
inline constexpr uint32_t kResPaletteCostumeSize = 2080;
inline constexpr int kResListSize = 256;
// Lines of the reports: area overflows, and the request list or resident table being full.
inline constexpr int kResLineArea01 = 2364;
inline constexpr int kResLineArea2 = 2376;
inline constexpr int kResLineArea3 = 2403;
inline constexpr int kResLineArea4 = 2438;
inline constexpr int kResLineArea5 = 2450;
inline constexpr int kResLineArea6 = 2469;
inline constexpr int kResLineIdListFull = 2480;
inline constexpr int kResLineResidentFull = 2481;
inline constexpr int kResLineStageModelPresent = 2482;
// A texture-set chunk whose counts or entries reach outside it (reported for each such chunk).
inline constexpr int kResLineBadTextureSet = 2483;
// A zone table (type 31) shorter than its 32 zones: handed on as none (reported once).
inline constexpr int kResLineShortZoneTable = 2484;

struct ResResidentEntry {
  uint8_t in_use;
  uint8_t area;  // always 4
  uint8_t present;
  uint32_t address;
  uint32_t size;
  ResourceChunkHeader header;
};

// Chunk slots: the last registered entry of these types.
enum ResSlot : int {
  kSlot25,
  kSlot27,
  kSlot28,
  kSlot30,
  kSlot31,
  kSlot32,
  kSlot33,
  kSlot36,
  kSlot37,
  kSlotCount
};

struct ResourceManager {
  // Fixed blocks in console memory.
  uint32_t base01 = 0, base2 = 0, base3 = 0, base5 = 0, end56 = 0;
  uint32_t cursor01 = 0, cursor2 = 0, cursor3 = 0, cursor5 = 0, cursor6 = 0;
  uint32_t base6 = 0;  // where area 6 began at the last replace request
  bool area6_used = false;
  uint32_t pool_player = 0, pool_other = 0, pool_kind = 0, pool_costume = 0;
  uint32_t slots[kSlotCount] = {};
  uint32_t spare_slot = 0;
  uint32_t costume_object = 0;  // GameObject for type 144 (console address)
  uint32_t object_context = 0;  // bytes of a synchronous object load (console address)
  uint8_t start_step = 0;
  uint16_t start_delay = 0;
  // One more than the list holds: res_wait_start closes a full list with -1.
  int32_t ids[kResListSize + 1] = {};
  uint16_t id_count = 0;
  int32_t prev_ids[kResListSize + 1] = {};
  uint16_t prev_id_count = 0;
  ResResidentEntry resident[kResListSize] = {};
  uint16_t resident_count = 0;
  ResResidentEntry prev_resident[kResListSize] = {};
  uint16_t prev_resident_count = 0;
  bool reported[9] = {};  // each report's site once
};
extern ResourceManager g_Resource;

// Carves the areas and pools from console memory and empties everything. False when console
// memory is full.
bool res_init();

// Language nibble of a language code (the area number for codes without one).
uint8_t res_language_nibble(uint8_t code, int area);

uint32_t res_alloc_chunk(uint32_t size, ResourceChunkHeader* header, int area);
uint32_t res_alloc_selective(uint32_t size, ResourceChunkHeader* header);
void res_register_chunk(uint32_t value, ResourceChunkHeader* header, int area);
// The loader's callbacks of an area (0-6; area 4's selective pair with selective).
LoaderAllocFn res_alloc_callback(int area, bool selective = false);
LoaderRegisterFn res_register_callback(int area);

// Requests: the loader's 0 or -1, or 0 without a request.
int32_t res_request_file(int32_t id);
int32_t res_request_file_whole(int32_t id);
int32_t res_request_file_claim(int32_t id);
int32_t res_request_player_file(uint32_t object, int32_t character, int32_t variant);
int32_t res_request_area_file();
// Once the loader has gone idle after res_request_area_file: an area file that was asked for,
// opened and did not arrive whole stops the program with one report.
void res_area_file_check();
int32_t res_request_by_kind(int32_t kind, int32_t index, const uint16_t* id);
int32_t res_request_costume(int32_t kind);
int32_t res_request_area5(int32_t id);
int32_t res_request_replace(int32_t id);
bool res_id_listed(int32_t id);

// Synchronous loads.
int32_t res_load_resident();
int32_t res_load_resident_b();
int32_t res_load_sync_player(int32_t character, int32_t variant);
int32_t res_load_sync_object(uint32_t context, int32_t index, int32_t variant);
int32_t res_load_sync_kind(int32_t kind, int32_t variant);
int32_t res_load_sync_index(int32_t index);

// Load-cycle control.
void res_reset();
void res_reset_keep_ids();
void res_wait_start();

// File-id tables.
int32_t res_area_file_id(uint16_t area_code);
