#pragma once
// Reads a whole companion list file into a buffer of console memory with a capacity.
#include <cstdint>

// A buffer carved once per run of the static region, whole sectors large; a file larger than
// the bytes set aside for it (limit) is refused, though the last sector would hold it.
struct SbListBuffer {
  uint32_t address;
  uint32_t generation;
  uint32_t capacity;
  uint32_t limit;
};
uint8_t* sb_list_buffer(SbListBuffer& b, uint32_t bytes);

// The file read whole into the buffer and its size in bytes, or -1 when it cannot be read or
// does not fit the buffer (one report); waits, one frame a poll, until the loader is idle.
int32_t sb_list_load(int32_t file, SbListBuffer& buffer, const char* what);
