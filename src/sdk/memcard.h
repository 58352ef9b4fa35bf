#pragma once
// The console's memory-card library over the save folder: port 0 slot 0 is the one card, card
// paths ("/SAVE/SAVE") name files and folders under the save folder, and every operation is
// finished when its call returns, so the first sync poll reports it done. Every call returns 0
// (accepted); its outcome is the result that McGetLastResult hands back.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>

// Results.
inline constexpr int32_t kMcResultOk = 0;
inline constexpr int32_t kMcResultNoSpace = -3;
inline constexpr int32_t kMcResultNoEntry = -4;
inline constexpr int32_t kMcResultFailed = -5;
inline constexpr int32_t kMcResultNoCard = -11;

// Command codes of the last operation.
inline constexpr int32_t kMcCmdGetInfo = 1;
inline constexpr int32_t kMcCmdClose = 3;
inline constexpr int32_t kMcCmdSeek = 4;
inline constexpr int32_t kMcCmdRead = 5;
inline constexpr int32_t kMcCmdWrite = 6;
inline constexpr int32_t kMcCmdOpen = 11;
inline constexpr int32_t kMcCmdMkdir = 11;
inline constexpr int32_t kMcCmdChdir = 12;
inline constexpr int32_t kMcCmdGetDir = 13;

// Open modes.
inline constexpr int32_t kMcOpenRead = 1;
inline constexpr int32_t kMcOpenWrite = 2;
inline constexpr int32_t kMcOpenCreate = 0x200;

inline constexpr int32_t kMcFileSlots = 16;

// One entry of a directory listing, the console library's layout (64 bytes). Only the name is
// written; the other bytes keep what the caller's table held.
struct McDirEntry {
  uint8_t info[32];  // times, size, attributes
  char name[32];     // not terminated when the name fills it
};
static_assert(sizeof(McDirEntry) == 64);
static_assert(offsetof(McDirEntry, name) == 32);

// Sets the card's root and current folder to the save folder, creating it when missing. A save
// folder that is no folder or cannot be read is told in a box, and there is no card then.
int32_t sceMcInit();
int32_t McGetCardInfo(int32_t port, int32_t slot, int32_t* type, int32_t* free_units,
                      int32_t* format);
// Writes the last command and result; returns 1 (finished).
int32_t McGetLastResult(int32_t mode, int32_t* command, int32_t* result);

// A card path as a host path: "/" starts at the card's root, anything else at the current
// folder. nullopt for a path that would leave the root or pass through a symbolic link below it.
std::optional<std::filesystem::path> McMapPath(const char* card_path);

// Result: the descriptor (a slot number), taken from a ring of 16 slots. A file opened for
// writing is written to a copy; it appears under its name, or replaces the file there, at the
// committing close, and only when every byte written reached the disk (a write retried at the
// place of a failed one counts).
int32_t sceMcOpen(int32_t port, int32_t slot, const char* name, int32_t mode);
int32_t sceMcClose(int32_t fd);
// Closes without committing: a file opened for writing keeps what it held before the open.
// The result is recorded as a close's.
int32_t McCloseDiscard(int32_t fd);
// For a descriptor open for writing: at its committing close, the file it replaces is first
// kept whole under `name` (a plain name in the same folder), and the replacement is given up
// when that copy cannot be made. Returns 0, or -4 for a descriptor not writing or a bad name;
// records no result.
int32_t McKeepAside(int32_t fd, const char* name);
// Reads: the count moved, fewer than size when the file's end stopped it; a negative code other
// than -1 when the transfer failed.
int32_t sceMcRead(int32_t fd, void* buffer, int32_t size);
int32_t sceMcWrite(int32_t fd, const void* buffer, int32_t size);
// Always from the file's start. Result: the offset.
int32_t sceMcSeek(int32_t fd, int32_t offset, int32_t mode);
// Mode 0 starts listing the current folder (all entries; name is not used for the search), any
// other mode continues. Result: the number of entries written.
int32_t sceMcGetDir(int32_t port, int32_t slot, const char* name, uint32_t mode, int32_t max,
                    McDirEntry* table);
int32_t sceMcChdir(int32_t port, int32_t slot, const char* path, char* previous);
int32_t sceMcMkdir(int32_t port, int32_t slot, const char* path);
// Not supported: reported, nothing done, last command and result unchanged.
int32_t sceMcFormat(int32_t port, int32_t slot);
int32_t sceMcFlush(int32_t fd);
int32_t sceMcGetEntSpace(int32_t port, int32_t slot, const char* path);

// Test access: the slot the next open takes.
int32_t McRingIndex();
