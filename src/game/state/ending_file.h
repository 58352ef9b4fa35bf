#pragma once
// The epilogue's data file: each chunk is kept, in the order the loader delivers them, in
// resident memory below the page buffer, and its address and size go into the caller's table.
#include <cstdint>

#include "game/loader/link_file.h"
#include "game/state/game_state.h"

inline constexpr uint32_t kEndingMaxChunks = 100;
// The pages are unpacked here, so the kept chunks must end below it.
inline constexpr uint32_t kEndingPageBuffer = kWorkMemoryBase + 0x1900000;
inline constexpr uint32_t kEndingPageBufferSize = 0x300000;

// Requests the file whole. *count starts at 0; each chunk that arrives takes the next table
// entry (at most kEndingMaxChunks) and the resident top rises past it. A chunk that would reach
// the page buffer is read past and recorded as address 0, so the later chunks keep their
// numbers.
void ending_file_request(int32_t file, uint32_t* addresses, uint32_t* sizes, uint32_t* count);

// The loader's callbacks of the epilogue file: the registration does nothing but forget the
// table once the container is finished; the allocation stores the chunk.
int32_t load_callback_none(uint32_t destination, ResourceChunkHeader* header);
uint32_t ending_chunk_store(uint32_t size, ResourceChunkHeader* header);
