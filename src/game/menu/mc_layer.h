#pragma once
// The memory-card layer between the save code and the card library: each card command is a small
// per-port state machine polled once per frame until it gives its final value, retried a fixed
// number of times, with the port's current folder, last result, card information and listing
// kept per port. The library finishes every command at once; the protocol stays so that a card
// whose commands take frames works the same way.
#include <cstddef>
#include <cstdint>

#include "sdk/memcard.h"

inline constexpr uint32_t kMcPorts = 2;
inline constexpr uint32_t kMcEntries = 32;
inline constexpr uint32_t kMcEntryTableBytes = kMcEntries * sizeof(McDirEntry);  // 2048
inline constexpr uint32_t kMcPathBytes = 64;
inline constexpr uint32_t kMcFileNameBytes = 32;

// Operation numbers of mc_op_call.
enum McOp : int32_t {
  kMcOpGetInfo = 1,
  kMcOpOpen = 2,
  kMcOpClose = 3,
  kMcOpSeek = 4,
  kMcOpRead = 5,
  kMcOpWrite = 6,
  kMcOpFlush = 7,
  kMcOpMkdir = 8,
  kMcOpChdir = 9,
  kMcOpGetDir = 10,
  kMcOpFormat = 13,
  kMcOpCount = 15,
};

// 116 bytes.
struct McPort {
  int32_t op_state;  // 0 idle, 1 issue, 2 poll
  int32_t last_command;
  int32_t card_type;  // 2: a card of the console's kind
  int32_t free_units;
  int32_t result;
  int32_t formatted;
  char path[kMcPathBytes];  // current folder, "/SAVE/" after mc_init
  uint32_t entry_table;     // console address of this port's 32 listing entries
  int32_t entry_count;      // -1 before any listing and after a failed one
  int32_t free_entries;
  int32_t file_handle;
  int32_t card_status;  // -1 no card, 0 present and unchanged, 1 changed or unformatted
  // Where the handle's position stands by this layer's count: a retried transfer seeks back
  // here first, so it starts where the failed attempt started.
  int32_t position;
  uint8_t probe_state;
  uint8_t pad[3];
};
static_assert(sizeof(McPort) == 116);
static_assert(offsetof(McPort, path) == 24);
static_assert(offsetof(McPort, entry_table) == 88);

struct McState {
  uint8_t retry_count;
  uint8_t busy;
  uint16_t open_mode;  // 1 read, 2 write, 0x200 create
  int32_t seek_offset;
  int32_t seek_mode;  // always 0, from the file's start
  uint32_t buffer;    // console address of the next transfer's bytes
  int32_t size;
  char file_name[kMcFileNameBytes];
  McPort ports[kMcPorts];
  // Set for the next close only: it discards what a file opened for writing got.
  uint8_t close_discards;
  uint8_t pad[3];
};
extern McState g_McState;

// The card calls, as a table so that tests can script their acceptance and results.
struct McCardCalls {
  int32_t (*init)();
  int32_t (*get_info)(int32_t port, int32_t slot, int32_t* type, int32_t* free_units,
                      int32_t* format);
  int32_t (*last_result)(int32_t mode, int32_t* command, int32_t* result);
  int32_t (*open)(int32_t port, int32_t slot, const char* name, int32_t mode);
  int32_t (*close)(int32_t fd);
  int32_t (*close_discard)(int32_t fd);
  int32_t (*keep_aside)(int32_t fd, const char* name);
  int32_t (*seek)(int32_t fd, int32_t offset, int32_t mode);
  int32_t (*read)(int32_t fd, void* buffer, int32_t size);
  int32_t (*write)(int32_t fd, const void* buffer, int32_t size);
  int32_t (*flush)(int32_t fd);
  int32_t (*mkdir)(int32_t port, int32_t slot, const char* path);
  int32_t (*chdir)(int32_t port, int32_t slot, const char* path, char* previous);
  int32_t (*get_dir)(int32_t port, int32_t slot, const char* name, uint32_t mode, int32_t max,
                     McDirEntry* table);
  int32_t (*format)(int32_t port, int32_t slot);
  int32_t (*ent_space)(int32_t port, int32_t slot, const char* path);
};
// Null puts the card library back.
void mc_card_calls_install(const McCardCalls* calls);

// mc_init (menu_services.h) starts the layer. Operation n on a port: 1 while it runs, then its
// final value; 0 at once for the empty numbers (0, 11, 12, 14 and any other).
int32_t mc_op_call(int32_t n, int32_t port, int32_t slot);
// The free-entry query: 1 while it runs, then 0 with the port's free entries set.
int32_t mc_op_free_entries(int32_t port, int32_t slot);
// The listing continued past the entries the last one gave (the table then holds the next ones):
// 1 while it runs, then 0 with the entry count set as by a listing.
int32_t mc_op_list_more(int32_t port, int32_t slot);
// The card watch's light query: 1 while it runs, then the port's result.
int32_t mc_probe(int32_t port, int32_t slot);
// The first of the port's listed entries named `name` (any case), or -1.
int32_t mc_dir_find(int32_t port, const char* name);
// For the file just opened for writing on the port: its committing close first keeps the file
// it replaces under `name` beside it (0, or -4 when the port's handle is not writing).
int32_t mc_keep_aside(int32_t port, const char* name);

// Accessors.
void mc_set_path(int32_t port, const char* path);
void mc_set_file_name(const char* name);
void mc_set_open_mode(uint16_t mode);
void mc_set_buffer(uint32_t address);
void mc_set_size(int32_t size);
void mc_set_seek_offset(int32_t offset);
void mc_set_seek_mode(int32_t mode);
void mc_set_close_discards(bool discard);
int32_t mc_busy();
int32_t mc_card_type(int32_t port);
int32_t mc_free_units(int32_t port);
int32_t mc_result(int32_t port);
int32_t mc_formatted(int32_t port);
const char* mc_path(int32_t port);
int32_t mc_card_status(int32_t port);
void mc_set_card_status(int32_t port, int32_t status);
// The port's listing entries (console memory).
McDirEntry* mc_entry_table(int32_t port);
