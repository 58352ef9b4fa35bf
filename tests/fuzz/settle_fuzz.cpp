// libFuzzer target over settled-state chunks (resource type 149). The input is a header, then
// the chunk: the chunk's 3 id bytes (b1, b2, b3); the query (record kind, class, kind, variant as
// a signed byte, count); the event frame (16 bits) and the payload bytes needed (in 16-byte
// units). The chunk is placed so that it ends where the console address space has a gap: any
// read past its end faults. A chunk the check accepts is stored and looked up in every group as
// the point chains and the cloth do, during the event its id names, and each payload found is
// read as far as a restore copies it.
#include <cstdint>
#include <cstring>

#include "class/c_physics_scene.h"
#include "class/c_settle.h"
#include "emu/memory/console_memory.h"
#include "fuzz_input.h"

namespace {

// The main stack region is followed by unmapped addresses.
constexpr uint32_t kRegionEnd = emu::kMainStackBase + emu::kMainStackSize;
constexpr uint32_t kMaxChunk = 0x4000;
constexpr size_t kHeader = 11;

EventClock g_clock;
EventClock event_clock() { return g_clock; }
volatile uint32_t g_sink;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kHeader || size - kHeader > kMaxChunk) return 0;
  fuzz::Reader in{data, kHeader};
  const uint8_t b1 = uint8_t(in.take(1)), b2 = uint8_t(in.take(1)), b3 = uint8_t(in.take(1));
  const uint8_t record_kind = uint8_t(in.take(1)), cls = uint8_t(in.take(1));
  const uint8_t kind = uint8_t(in.take(1));
  const int32_t variant = int8_t(in.take(1));
  const uint8_t count = uint8_t(in.take(1));
  const uint16_t frame = uint16_t(in.take(2));
  const uint32_t need = uint32_t(in.take(1)) * 16;

  const uint32_t length = uint32_t(size - kHeader);
  const uint32_t at = (kRegionEnd - length) & ~3u;
  const uint32_t bytes = kRegionEnd - at;
  if (bytes != 0) {  // an empty chunk has no address: it would lie past the region
    uint8_t* chunk = emu::to_ptr<uint8_t>(at);
    std::memset(chunk, 0, bytes);
    std::memcpy(chunk, data + kHeader, length);
  }

  settle_store_init();
  const uint32_t addr = bytes ? at : 0;
  if (settle_chunk_check(addr, bytes, b1, b2, b3)) settle_store_add(addr, bytes, b1, b2, b3);

  PhysicsScene scene{};
  scene.event_clock = event_clock;
  physics_scene_install(&scene);
  g_clock = EventClock{uint8_t(b2 >> 4), uint8_t(b2 & 15), frame};
  uint32_t sum = 0;
  for (uint8_t group = kSettleDefault; group <= kSettleGroupD; ++group) {
    const uint32_t found = settle_find(group, record_kind, cls, kind, variant, count, need);
    // An empty payload may end the region: its address names no byte to read.
    if (found == 0 || need == 0) continue;
    const uint8_t* p = emu::to_ptr<uint8_t>(found);
    for (uint32_t i = 0; i < need; ++i) sum += p[i];
  }
  g_sink = sum;
  physics_scene_install(nullptr);
  return 0;
}
