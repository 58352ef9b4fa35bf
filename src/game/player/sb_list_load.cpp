#include "game/player/sb_list_load.h"

#include <cstring>

#include "class/c_task.h"
#include "diag/dbg_output.h"
#include "emu/memory/console_memory.h"
#include "game/loader/loader.h"
#include "sdk/adxf.h"
#include "sdk/cfile.h"

namespace {

constexpr int32_t kArchivePartition = 1;

uint64_t round_to_sectors(uint64_t bytes) {
  return (bytes + kLoaderSectorSize - 1) / kLoaderSectorSize * kLoaderSectorSize;
}

// The file's own length, asked before it is read: the loader copies whole sectors, and what it
// copies past the file's end is whatever its read buffer held.
uint64_t file_bytes(int32_t file) {
  AdxfHandle* h = ADXF_OpenAfs(kArchivePartition, file);
  if (h == nullptr) return 0;
  const uint64_t bytes = h->file ? h->file->FullSize() : 0;
  ADXF_Close(h);
  return bytes;
}

}  // namespace

uint8_t* sb_list_buffer(SbListBuffer& b, uint32_t bytes) {
  if (b.address == 0 || b.generation != emu::console_static_generation()) {
    b.capacity = uint32_t(round_to_sectors(bytes));
    b.limit = bytes;
    void* p = emu::console_static_bytes(b.capacity, 16);
    b.address = p ? emu::to_addr(p) : 0;
    b.generation = emu::console_static_generation();
    if (p == nullptr) b.capacity = b.limit = 0;
  }
  return b.address ? emu::to_ptr<uint8_t>(b.address) : nullptr;
}

int32_t sb_list_load(int32_t file, SbListBuffer& buffer, const char* what) {
  if (buffer.address == 0) return -1;
  const uint64_t bytes = file_bytes(file);
  if (bytes > buffer.limit) {
    DbgPrintf("%s: file %d holds %llu bytes, %u are set aside; not read\n", what, file,
              static_cast<unsigned long long>(bytes), buffer.limit);
    DbgReportOnce(what, __LINE__);
    return -1;
  }
  const int32_t read = loader_read_sync(file, buffer.address);
  if (read <= 0 || uint32_t(read) > buffer.capacity) return -1;
  while (loader_busy()) task_sleep(1);
  // Only the file's own bytes count; the rest of its last sector reads as zero.
  const uint32_t size = uint32_t(bytes) < uint32_t(read) ? uint32_t(bytes) : uint32_t(read);
  std::memset(emu::to_ptr<uint8_t>(buffer.address) + size, 0, buffer.capacity - size);
  return int32_t(size);
}
