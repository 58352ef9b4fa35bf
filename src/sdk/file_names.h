#pragma once
// The built-in table that binds file numbers to data files under the data folder: each entry a
// path relative to it, folder and name joined by a backslash, with the name's own case.
#include <cstdint>

inline constexpr int32_t kFileNameCount = 1276;

// Entries 0 to 1275, then a null entry that ends the table.
extern const char* const FileNameTable[kFileNameCount + 1];

// The entry of a file number, or null when the number is not in the table.
inline const char* FileNameTableEntry(int32_t number) {
  return (number >= 0 && number < kFileNameCount) ? FileNameTable[number] : nullptr;
}

// The number of the entry whose name equals name ignoring case (names composed by the game
// need not match the table's case), or -1 when none does or name is null.
int32_t FileNameLookup(const char* name);
