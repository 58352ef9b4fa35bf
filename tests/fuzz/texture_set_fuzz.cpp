// libFuzzer target over texture-set chunks as the resource manager registers them (types 128,
// 137-140, 142-144 and 195), over the GS memory layout of the system start-up, with the
// uploads taken by a texture cache on a recording device. Input: byte 0 the language code,
// then chunks, each a 10-byte head {type (by a table), load area (0-6), three id bytes,
// parameter bytes 0 and 1, size (2 bytes), follow-up byte} and its bytes (missing ones read as
// 0). The follow-up byte's bits: 0 unregister the set again, 1 release and reset its VRAM
// area. After the chunks every area's upload list goes through the GIF channel.
#include <cstdint>
#include <cstring>
#include <memory>

#include "base/heap.h"
#include "class/c_asset.h"
#include "class/c_system.h"
#include "class/c_system_hooks.h"
#include "class/c_vram.h"
#include "emu/dma/dma_channel.h"
#include "emu/gif/gif.h"
#include "emu/gs/gs_registers.h"
#include "emu/gs/texture_manager.h"
#include "emu/memory/console_memory.h"
#include "emu/texture/texture_cache.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/fuzz_texture_cache.h"
#include "game/object/game_object.h"
#include "game/resource/c_resource.h"
#include "game/resource/c_resource_textures.h"
#include "platform/gpu/recording_device.h"

namespace {

using fuzz::Reader;

constexpr uint8_t kTypes[] = {128, 137, 138, 139, 140, 142, 143, 144, 195};
constexpr uint8_t kLanguages[] = {1, 3, 4, 5, 6, 7, 8, 9, 10};
constexpr int kMaxChunks = 8;
constexpr uint32_t kChainTte = 0x145;  // chain mode, tag transfer, start, from memory
constexpr uint8_t kFollowUnregister = 1, kFollowRelease = 2;

std::unique_ptr<gpu::RecordingDevice> g_device;
std::unique_ptr<TextureCache> g_cache;
// What start-up and the costume's set left, put back before each input.
VramManager g_vram_start;
ResourceManager g_resource_start;
uint32_t g_resident_top = 0;
GameObject* g_costume_object = nullptr;
// Where the last input's chunks lay, zeroed before the next: an entry the resource manager finds
// loaded already keeps the bytes that are there.
struct Range {
  uint32_t from, to;
};
Range g_written[kMaxChunks];
int g_written_count = 0;

// The object whose costume a type-144 chunk uploads: class 0, kind 0, with its own 128 x 128
// 8-bit texture in VRAM area 1 (the set's bytes in static console memory, as loaded data is).
bool costume_setup() {
  g_costume_object = emu::console_static<GameObject>(1);
  constexpr uint32_t kImage = 128 * 128, kPalette = 1024, kAt = 48;
  auto* set = static_cast<uint8_t*>(emu::console_static_bytes(kAt + kImage + kPalette, 16));
  if (!g_costume_object || !set) return false;
  set[11] = 1;  // one texture, one palette entry
  set[12] = 1;
  const uint32_t words[] = {kAt, kImage, kAt + kImage, kPalette};
  std::memcpy(set + 16, &words[0], 8);
  set[16 + 8] = 7, set[16 + 9] = 7, set[16 + 10] = 19;
  std::memcpy(set + 32, &words[2], 8);
  set[32 + 9] = 1, set[32 + 10] = 19;
  return vram_register_set(set, 1, 0, kVramLookUpOnly) != nullptr;
}

void assets_reset() {
  heap_init(g_System.system_heap.get(), emu::to_ptr<void>(g_SysBlocks.system_heap_buffer),
            kSystemHeapSize);
  asset_init();
  asset_register(emu::to_addr(g_costume_object), 132, 0, 0, 0, 0, 0);
}

void send_upload_lists() {
  for (uint32_t area = 0; area < 10; ++area) {
    DmaTag* end = nullptr;
    DmaTag* packet = vram_clut_packet(area, &end);
    if (!packet) continue;
    EmuDmaChannel* c = EmuGetDmaChannel(kEmuDmaVif1);
    c->tadr.value = emu::to_addr(packet);
    c->qwc.value = 0;
    EmuDmaWriteChcr(c, kChainTte);
  }
}

void chunk(Reader& in) {
  ResourceChunkHeader h{};
  h.type = kTypes[in.take(1) % sizeof kTypes];
  const int area = int(in.take(1) % 7);
  for (uint8_t& b : h.id) b = uint8_t(in.take(1));
  h.param = uint32_t(in.take(2));
  h.size = uint32_t(in.take(2));
  const uint8_t follow = uint8_t(in.take(1));
  const uint32_t at = res_alloc_chunk(h.size, &h, area);
  const uint32_t data = at & ~kLoaderSkipBit;
  if (data == 0) return;  // skipped: the loader reads past it
  g_written[g_written_count++] = {data, data + h.size};
  if (!(at & kLoaderSkipBit)) {
    const size_t n = h.size < in.n ? h.size : in.n;
    uint8_t* to = emu::to_ptr<uint8_t>(data);
    std::memcpy(to, in.p, n);
    std::memset(to + n, 0, h.size - n);
    in.p += n;
    in.n -= n;
  }
  if (h.type == 144 && area == 2) g_Resource.object_context = emu::to_addr(g_costume_object);
  res_register_chunk(at, &h, area);
  const uint32_t vram_area = h.type == 128 || h.type == 195 ? res_texture_vram_area(area, &h)
                             : h.type == 143                ? 7
                             : h.type == 142                ? 6
                                                            : uint32_t(h.type - 135);
  if (follow & kFollowUnregister) vram_unregister_set(vram_find_texture(vram_area, chunk_id(h)));
  if (follow & kFollowRelease) {
    vram_area_release(vram_area);
    vram_area_reset(vram_area);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  emu::mem_clear_all();
  sys_set_game_hooks({});
  sys_init();
  if (!res_init() || !vram_manager() || !costume_setup()) return 0;
  g_vram_start = *vram_manager();
  g_resource_start = g_Resource;
  g_resident_top = g_System.resident_top;
  fuzz::make_texture_cache(g_device, g_cache);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!g_cache || !vram_manager()) return 0;
  for (int i = 0; i < g_written_count; ++i) fuzz::zero_console(g_written[i].from, g_written[i].to);
  g_written_count = 0;
  *vram_manager() = g_vram_start;
  g_Resource = g_resource_start;
  g_Resource.costume_object = emu::to_addr(g_costume_object);
  g_System.resident_top = g_resident_top;
  g_System.state_a = 0;
  EmuGsRegisters() = GsRegisterFile{};
  sys_arena_select();
  assets_reset();
  g_texture_manager = g_cache.get();
  g_texture_cache = g_cache.get();
  Reader in{data, size};
  g_System.language_code = kLanguages[in.take(1) % sizeof kLanguages];
  for (int i = 0; i < kMaxChunks && !in.empty(); ++i) chunk(in);
  send_upload_lists();
  g_texture_manager = nullptr;
  g_texture_cache = nullptr;
  g_cache->Destroy();
  g_device->clear_log();
  return 0;
}
