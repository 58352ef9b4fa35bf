#pragma once
// The game's road to its data files: a queue of requests by file number, read piece by piece
// (up to 256 sectors) through the archive layer while the game runs, either copied to a
// destination or parsed as a LINK container whose entries go to the caller's callbacks; and a
// prefetch list that reads expected files ahead into a sector cache of tagged blocks laid out
// in lent console memory. One step of all of it runs per call of loader_service.
#include <cstdint>

#include "game/loader/link_file.h"

struct AdxfHandle;

inline constexpr uint32_t kLoaderSectorSize = 2048;
inline constexpr uint32_t kLoaderPieceSectors = 256;
inline constexpr int kLoaderRequestSlots = 16;
inline constexpr int kLoaderPrefetchSlots = 20;
inline constexpr int kLoaderAreaSlots = 32;
inline constexpr int kLoaderClosingSlots = 36;
inline constexpr uint32_t kLoaderMainCacheMax = 18u << 20;
inline constexpr uint32_t kCacheBlockHeaderSize = 64;
inline constexpr uint32_t kPrefetchAreaMin = 8192;
inline constexpr int32_t kLoaderIdByName = -2;
inline constexpr int32_t kCacheIdFree = -1;
inline constexpr int32_t kCacheIdChainEnd = -999;
// The system object's flag-word bit that keeps new prefetches out.
inline constexpr uint32_t kSysFlagNoPrefetch = 0x100000;

struct LoadRequest {
  char name[80];
  int32_t file_id;       // kLoaderIdByName for a request by name
  uint32_t destination;  // console address, advanced as raw pieces are copied
  uint32_t unused[2];
  LoaderRegisterFn reg;  // null: a raw copy
  LoaderAllocFn alloc;
};

// Prefetch entry states.
enum : int32_t {
  kPrefetchQueued = 0,
  kPrefetchOpened = 1,
  kPrefetchReading = 2,
  kPrefetchWaiting = 3,
  kPrefetchComplete = 4,
  kPrefetchSkipped = 6,
};

// The file being delivered, and a prefetch entry.
struct LoaderFile {
  int32_t file_id = -1;
  int32_t state = 0;
  AdxfHandle* handle = nullptr;
  uint32_t next_sector = 0;  // prefetch: sectors already read into the cache
  uint32_t size = 0;         // sectors
  uint32_t consumed = 0;     // sectors delivered to the requester
};
using PrefetchEntry = LoaderFile;

struct PrefetchArea {
  uint32_t base;  // head block of the area's chain; 0 = entry free
  uint32_t size;  // usable bytes
  bool active;
};

// 64 bytes at the start of every block of lent memory.
struct SectorCacheBlock {
  char tag[4];  // "DCHE"
  uint32_t next;
  uint32_t unused;
  int32_t file_id;  // kCacheIdFree, kCacheIdChainEnd or the file held
  uint16_t first_sector;
  uint16_t capacity;  // sectors
  int32_t reserved;   // 0 fresh, -1 taken
  uint8_t pad[40];
};
static_assert(sizeof(SectorCacheBlock) == kCacheBlockHeaderSize);

struct FileLoader {
  LoadRequest queue[kLoaderRequestSlots];
  int32_t queue_count;
  LoaderFile current;
  uint32_t piece;  // console address of the piece's first byte
  uint32_t piece_sectors;
  uint32_t read_buffer[2];
  uint32_t default_destination;
  PrefetchEntry prefetch[kLoaderPrefetchSlots];
  int32_t prefetch_count;
  PrefetchArea areas[kLoaderAreaSlots];
  AdxfHandle* closing[kLoaderClosingSlots];
  uint32_t cache_head;
  uint32_t cache_size;
  bool prefetch_enabled;
  uint32_t filling_block;
  bool service_running;
  LinkStream link;
  uint32_t spare_flag;
  // The request ended last: its file, and whether all of it arrived (the file opened and was
  // read to its end; loaded with callbacks, its container's every entry was handed over).
  int32_t ended_id = -1;
  bool ended_opened = false;
  bool ended_whole = false;
};
extern FileLoader g_Loader;

void loader_init();
int32_t loader_request_id(int32_t id, uint32_t destination, LoaderRegisterFn reg,
                          LoaderAllocFn alloc);
int32_t loader_request_name(const char* name, uint32_t destination, LoaderRegisterFn reg,
                            LoaderAllocFn alloc);
int32_t loader_request(int32_t id, LoaderRegisterFn reg, LoaderAllocFn alloc);
int32_t loader_read_sync(int32_t id, uint32_t destination);
int32_t loader_busy();
void loader_close_current();
void loader_next_area_read(const int32_t* ids);
uint32_t loader_set_flag(uint32_t value);

void loader_prefetch_add(int32_t id);
void loader_prefetch_cancel(int32_t id);
int32_t loader_prefetch_find(int32_t id);  // index in the list, or -1
bool loader_prefetch_busy();
void loader_prefetch_enable();
void loader_prefetch_disable();
void loader_prefetch_register(uint32_t address, uint32_t size);
void loader_prefetch_area_drop(uint32_t base);
void loader_prefetch_area_reset(uint32_t base);

void loader_cache_reset();
void loader_cache_build();
void loader_cache_move_start(uint32_t new_top);
// A free block holding up to count sectors of id from first, or 0.
uint32_t loader_cache_alloc(int32_t id, uint32_t first, uint32_t count);

void loader_service();
