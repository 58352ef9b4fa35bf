#pragma once
// The one work record of the save and load screens and of the save file's card sequences. It
// derives from the profile, a SaveHeader image that outlives single games (the game flags also
// write its flag words), and keeps the state of the running card sequence, the directory copies
// of both ports, the copy of the last block loaded or written and the head of it that the game
// start reads.
#include <cstdint>

#include "game/menu/save_format.h"
#include "game/menu/svld_screen.h"

inline constexpr uint32_t kPlayerSettingsBytes = 112;
inline constexpr uint32_t kSaveChunks = 3;

// The loaded game's place and the values the game start takes from it (128 bytes).
struct SaveBlockHead {
  uint16_t area = 0;  // AreaCode
  uint8_t door = 0;
  uint8_t enemy_set = 0;
  uint8_t character = 0;
  uint8_t difficulty = 0;
  uint8_t hp_band = 0;
  uint8_t special_start = 0;  // the play mode the game was started with
  uint32_t options = 0;       // the three costume bytes, low byte first
  uint32_t play_time = 0;
  uint8_t player_settings[kPlayerSettingsBytes] = {};
};
static_assert(sizeof(SaveBlockHead) == 128);

struct SaveChunk {
  uint32_t data = 0;  // console address
  uint32_t size = 0;
};

// Sequence states beyond the steps: the close a stopped sequence still owes its file.
inline constexpr uint8_t kSaveCloseNone = 0, kSaveCloseCommit = 1, kSaveCloseDiscard = 2;

struct SaveLoadRecord : SaveHeader {
  uint16_t save_counter = 0;  // what the next save stores
  uint8_t sub_step = 0;       // step of the running sub-state routine
  uint8_t sequence_step = 0;
  uint8_t error_step = 0;
  uint8_t variant = 0;  // 0 boot, 1 load, 2 save, 3 profile save
  uint8_t port = 0;
  uint8_t error_mode = 0;
  int16_t operation_kind = 0;  // 0 none, 1 formatting, 2 creating, 3 loading, 4 saving
  int16_t error_index = 0;
  uint16_t countdown = 0;
  uint8_t owed_close = kSaveCloseNone;
  uint8_t from_previous = 0;  // the part just read came from the previous save
  int32_t probe_result = 0;   // of the last bonus probe: 0 found, -1 failed
  // The running sequence's own state: which phase, which file it reads, how the file on the
  // card fared and the first failure of the primary file.
  uint8_t phase = 0;
  uint8_t reading_previous = 0;
  uint8_t card_file_verified = 0;  // "SAVE"'s header and directory both verified
  uint8_t part_damaged = 0;
  uint8_t primary_missing = 0;  // "SAVE" could not be opened or gave no byte
  int32_t primary_result = 0;   // its card error, or 1 when it was damaged
  // The summary a slot write replaces in the directory buffer: put back when the write fails.
  SlotSummary summary_before = {};
  SaveBlockHead loaded;
  SaveDirectory directories[2] = {};
  SaveBlock block_copy = {};
  SaveChunk chunks[kSaveChunks];
  uint32_t chunk_count = 0;
  SaveScreenState screen;
};
extern SaveLoadRecord g_SaveLoad;

// The three file buffers every card transfer goes through, in console memory, and the bytes
// the bonus probes read of the other titles' files.
inline constexpr uint32_t kSaveProbeBytes = 448;
struct SaveFileBuffers {
  SaveHeader header;
  SaveBlock block;
  SaveDirectory directory;
  uint8_t probe[kSaveProbeBytes];
};
SaveFileBuffers& save_buffers();
uint32_t save_buffers_addr();
void save_buffers_clear();
