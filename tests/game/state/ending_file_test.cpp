// The epilogue file's chunks: kept in resident memory in the order they arrive, below the page
// buffer, at most 100 of them.
#include <gtest/gtest.h>

#include "class/c_system.h"
#include "emu/memory/console_memory.h"
#include "game/loader/loader.h"
#include "game/state/ending_file.h"

namespace {

struct Table {
  uint32_t addresses[kEndingMaxChunks] = {};
  uint32_t sizes[kEndingMaxChunks] = {};
  uint32_t count = 7;  // the request starts it at 0
};

void fresh(Table& t, uint32_t top) {
  emu::mem_clear_all();
  g_System = SystemObject{};
  g_System.resident_top = top;
  loader_init();
  ending_file_request(41, t.addresses, t.sizes, &t.count);
}

TEST(EndingFile, ChunksFollowEachOtherInResidentMemory) {
  Table t;
  fresh(t, kWorkMemoryBase + 4);  // the first chunk starts at the next 16-byte boundary
  EXPECT_EQ(t.count, 0u);
  EXPECT_EQ(g_Loader.queue_count, 1);
  EXPECT_EQ(g_Loader.queue[0].file_id, 41);
  const uint32_t first = ending_chunk_store(100, nullptr);
  const uint32_t second = ending_chunk_store(32, nullptr);
  EXPECT_EQ(first, kWorkMemoryBase + 16);
  EXPECT_EQ(second, kWorkMemoryBase + 16 + 112);
  EXPECT_EQ(t.count, 2u);
  EXPECT_EQ(t.addresses[0], first);
  EXPECT_EQ(t.sizes[0], 100u);
  EXPECT_EQ(t.addresses[1], second);
  EXPECT_EQ(t.sizes[1], 32u);
  EXPECT_EQ(g_System.resident_top, second + 32);
}

// A chunk that would reach the page buffer is read past but keeps its number; the 101st chunk
// and any chunk after the container's end are read past without a number.
TEST(EndingFile, ChunksThatDoNotFitAreReadPast) {
  Table t;
  fresh(t, kEndingPageBuffer - 64);
  EXPECT_EQ(ending_chunk_store(65, nullptr), kLoaderSkipBit);
  EXPECT_EQ(ending_chunk_store(64, nullptr), kEndingPageBuffer - 64);
  EXPECT_EQ(t.count, 2u);
  EXPECT_EQ(t.addresses[0], 0u);
  EXPECT_EQ(t.addresses[1], kEndingPageBuffer - 64);
  EXPECT_EQ(g_System.resident_top, kEndingPageBuffer);

  fresh(t, kWorkMemoryBase);
  for (uint32_t i = 0; i < kEndingMaxChunks; ++i)
    ASSERT_NE(ending_chunk_store(16, nullptr), kLoaderSkipBit);
  const uint32_t top = g_System.resident_top;
  EXPECT_EQ(ending_chunk_store(16, nullptr), kLoaderSkipBit);
  EXPECT_EQ(t.count, kEndingMaxChunks);
  EXPECT_EQ(g_System.resident_top, top);

  fresh(t, kWorkMemoryBase);
  ending_chunk_store(16, nullptr);
  EXPECT_EQ(load_callback_none(0, nullptr), 0);  // the container is finished
  EXPECT_EQ(ending_chunk_store(16, nullptr), kLoaderSkipBit);
  EXPECT_EQ(t.count, 1u);
}

}  // namespace
