#include "game/player/sb_list_load.h"

#include "class/c_task.h"
#include "diag/dbg_output.h"
#include "emu/memory/console_memory.h"
#include "game/loader/loader.h"
#include "sdk/adxf.h"

namespace {

constexpr int32_t kArchivePartition = 1;

uint32_t round_to_sectors(uint32_t bytes) {
  return (bytes + kLoaderSectorSize - 1) / kLoaderSectorSize * kLoaderSectorSize;
}

// The loader copies whole sectors, so the file's size is asked in sectors before it is read.
uint32_t file_bytes(int32_t file) {
  AdxfHandle* h = ADXF_OpenAfs(kArchivePartition, file);
  if (h == nullptr) return 0;
  const int32_t sectors = ADXF_GetFsizeSct(h);
  ADXF_Close(h);
  return sectors > 0 ? uint32_t(sectors) * kLoaderSectorSize : 0;
}

}  // namespace

uint8_t* sb_list_buffer(SbListBuffer& b, uint32_t bytes) {
  if (b.address == 0 || b.generation != emu::console_static_generation()) {
    b.capacity = round_to_sectors(bytes);
    void* p = emu::console_static_bytes(b.capacity, 16);
    b.address = p ? emu::to_addr(p) : 0;
    b.generation = emu::console_static_generation();
    if (p == nullptr) b.capacity = 0;
  }
  return b.address ? emu::to_ptr<uint8_t>(b.address) : nullptr;
}

int32_t sb_list_load(int32_t file, SbListBuffer& buffer, const char* what) {
  if (buffer.address == 0) return -1;
  const uint32_t bytes = file_bytes(file);
  if (bytes > buffer.capacity) {
    DbgPrintf("%s: file %d holds %u bytes, the buffer %u; not read\n", what, file, bytes,
              buffer.capacity);
    DbgReportOnce(what, __LINE__);
    return -1;
  }
  const int32_t read = loader_read_sync(file, buffer.address);
  if (read <= 0 || uint32_t(read) > buffer.capacity) return -1;
  while (loader_busy()) task_sleep(1);
  return read;
}
