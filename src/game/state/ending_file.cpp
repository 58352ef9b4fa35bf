// The epilogue file's chunks in resident memory.
#include "game/state/ending_file.h"

#include "class/c_system.h"
#include "diag/dbg_output.h"
#include "emu/memory/console_memory.h"
#include "game/loader/loader.h"

namespace {

constexpr const char* kModule = "ending_file";

// The table of the request being delivered. Host pointers into the work record, held only
// while its file loads.
struct ChunkTable {
  uint32_t* addresses = nullptr;
  uint32_t* sizes = nullptr;
  uint32_t* count = nullptr;
};
ChunkTable g_table;

uint32_t round16(uint32_t v) { return (v + 15) & ~15u; }

}  // namespace

void ending_file_request(int32_t file, uint32_t* addresses, uint32_t* sizes, uint32_t* count) {
  if (!addresses || !sizes || !count) {
    DbgReportOnce(kModule, __LINE__);
    return;
  }
  *count = 0;
  g_table = {addresses, sizes, count};
  if (loader_request(file, load_callback_none, ending_chunk_store) != 0) {
    DbgReportOnce(kModule, __LINE__);  // the queue is full: the epilogue runs without pages
    g_table = {};
  }
}

int32_t load_callback_none(uint32_t, ResourceChunkHeader* header) {
  if (header == nullptr) g_table = {};  // the container is finished
  return 0;
}

uint32_t ending_chunk_store(uint32_t size, ResourceChunkHeader*) {
  if (!g_table.count) {
    DbgReportOnce(kModule, __LINE__);
    return kLoaderSkipBit;
  }
  uint32_t& n = *g_table.count;
  if (n >= kEndingMaxChunks) {
    DbgReportOnce(kModule, __LINE__);
    return kLoaderSkipBit;
  }
  const uint32_t start = round16(g_System.resident_top);
  if (start > kEndingPageBuffer || size > kEndingPageBuffer - start) {
    DbgReportOnce(kModule, __LINE__);
    g_table.addresses[n] = 0;
    g_table.sizes[n] = 0;
    ++n;
    return kLoaderSkipBit;
  }
  const uint32_t at = emu::to_addr(sys_resident_alloc(size));
  g_table.addresses[n] = at;
  g_table.sizes[n] = size;
  ++n;
  return at;
}
