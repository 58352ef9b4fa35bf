// libFuzzer target over the background list (resource type 39): up to four pictures are handed
// over as the resource dispatch does, then pictures are selected by index (past the list and
// negative ones included), hidden and drawn for a few frames, each frame's ordering table sent
// to the program's own renderer, which loads the selected picture from memory and draws it.
//
// Input: byte 0 bits 0-2 the number of pictures (0-4, more count as 4); byte 1 the selections,
// two bits each (index - 1, so -1 to 2), byte 2 bit n hides the background in frame n; then per
// picture its byte size (u16; the last takes the rest), then the pictures' bytes one after
// another.
#include <cstdint>
#include <cstring>

#include "class/c_system.h"
#include "emu/memory/console_memory.h"
#include "game/loader/link_file.h"
#include "game/resource/c_resource.h"
#include "game/stage/background.h"
#include "game/stage/stage_frame.h"
#include "program_startup.h"

namespace {

constexpr uint32_t kMaxPictures = 4;
constexpr uint32_t kMaxBytes = 0x20000;
constexpr uint8_t kBackgroundChunk = 39;
constexpr int kFrames = 4;
constexpr uint32_t kWidth = 512, kHeight = 448;

uint8_t* g_room = nullptr;

}  // namespace

// The program starts before the first input, so that no input pays for it and no leak check
// after one sees its objects.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (test::program_startup().started)
    g_room = static_cast<uint8_t*>(emu::console_static_bytes(kMaxBytes + 16 * kMaxPictures, 16));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3 || size > 3 + 2 * kMaxPictures + kMaxBytes) return 0;
  if (!test::program_startup().started || g_room == nullptr) __builtin_trap();
  uint32_t pictures = data[0] & 7;
  if (pictures > kMaxPictures) pictures = kMaxPictures;
  const uint8_t selections = data[1], hidden = data[2];
  data += 3;
  size -= 3;
  uint32_t sizes[kMaxPictures] = {};
  for (uint32_t i = 0; i + 1 < pictures; ++i) {
    if (size < 2) return 0;
    sizes[i] = uint32_t(data[0] | data[1] << 8);
    data += 2;
    size -= 2;
  }

  bg_init();
  bg_reset();
  // Each picture on a 16-byte boundary, as the loader places chunks.
  uint8_t* at = g_room;
  for (uint32_t i = 0; i < pictures; ++i) {
    const uint32_t bytes = i + 1 < pictures && sizes[i] < size ? sizes[i] : uint32_t(size);
    std::memcpy(at, data, bytes);
    ResourceChunkHeader h{};
    h.type = kBackgroundChunk;
    h.size = bytes;
    res_register_chunk(bytes ? emu::to_addr(at) : 0, &h, 0);
    data += bytes;
    size -= bytes;
    at += (bytes + 15) & ~15u;
  }

  for (int f = 0; f < kFrames; ++f) {
    g_System.buffer_index = uint32_t(f & 1);
    sys_arena_select();
    ot_begin_frame(g_System.buffer_index);
    bg_select(emu::to_addr(g_room), int32_t((selections >> (2 * f)) & 3) - 1, kWidth, kHeight);
    if (hidden & (1u << f)) bg_disable();
    bg_frame_render();
    sys_ot_send(g_System.buffer_index);
  }
  bg_disable();
  bg_clear();
  return 0;
}
