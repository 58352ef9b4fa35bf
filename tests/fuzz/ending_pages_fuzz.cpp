// libFuzzer target over the epilogue file's chunks as the page routines read them: up to eight
// chunks (packed texture sets, or sets the loader unpacked already) are kept where the file's
// load keeps them, and a run of pictures or of scrolling pages goes from its first frame to its
// end, with the skip button pressed from a frame the input gives. A packed chunk is followed by
// poisoned bytes, so under AddressSanitizer the unpacking's reads past it trap. A set the loader
// unpacked already is uploaded from where it lies, and the image upload reads whole rows of the
// buffer width past a narrow image, as console memory allows: those chunks lie behind the
// packed ones, with unpoisoned console memory after them. A run that does not end within its
// frames is a fault.
//
// Input: byte 0 bit 0 scrolling pages (else pictures), bits 1-2 the pages in the run - 1, bit 3
// the fast scroll; byte 1 the run's first chunk; byte 2 the chunks the file brought (0-8, more
// count as 8); byte 3 the frame / 16 the skip is pressed from (255 never); then per chunk but
// the last its byte size (u16; the last takes the rest), then the chunks' bytes one after
// another.
#include <sanitizer/asan_interface.h>

#include <cstdint>
#include <cstring>

#include "class/c_pad.h"
#include "class/c_pause.h"
#include "class/c_prim_list.h"
#include "class/c_system.h"
#include "emu/memory/console_memory.h"
#include "game/flow/progress.h"
#include "game/flow/state_words.h"
#include "game/record/game_record.h"
#include "game/state/ending_pages.h"
#include "program_startup.h"

#ifndef ASAN_POISON_MEMORY_REGION
#define ASAN_POISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#define ASAN_UNPOISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#endif

namespace {

constexpr uint32_t kMaxChunks = 8;
constexpr uint32_t kMaxBytes = 0x20000;
constexpr uint32_t kGuard = 64;
constexpr uint32_t kRoom = kMaxBytes + kMaxChunks * (kGuard + 16);
constexpr uint32_t kFlagEndingSeen = 438;
constexpr uint32_t kSkipButton = 0x8;
// The longest run: four pictures of the longest timing, with margin.
constexpr int kMaxFrames = 4 * (105 + 270 + 105 + 60) + 200;

struct World {
  uint8_t* room = nullptr;
  EndingWork* work = nullptr;
};

World& world() {
  static World w = [] {
    World made;
    if (!test::program_startup().started) return made;
    made.room = static_cast<uint8_t*>(emu::console_static_bytes(kRoom, 16));
    made.work = emu::console_static<EndingWork>(1);
    // The skip is honoured once the ending was seen in some game.
    game_flag_set(kFlagEndingSeen);
    game_flag_take_ever_copy();
    return made;
  }();
  return w;
}

}  // namespace

// The program starts before the first input, so that no input pays for it and no leak check
// after one sees its objects.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  world();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4 || size > 4 + 2 * kMaxChunks + kMaxBytes) return 0;
  const World& w = world();
  if (w.room == nullptr || w.work == nullptr) __builtin_trap();  // nothing would be fuzzed
  const bool scroll = data[0] & 1, fast = data[0] & 8;
  const int32_t n = ((data[0] >> 1) & 3) + 1;
  const int32_t first = data[1];
  uint32_t chunks = data[2] > kMaxChunks ? kMaxChunks : data[2];
  const int skip_from = data[3] == 255 ? kMaxFrames : data[3] * 16;
  data += 4;
  size -= 4;
  uint32_t sizes[kMaxChunks] = {};
  for (uint32_t i = 0; i + 1 < chunks; ++i) {
    if (size < 2) return 0;
    sizes[i] = uint32_t(data[0] | data[1] << 8);
    data += 2;
    size -= 2;
  }

  EndingWork& work = *w.work;
  work = EndingWork{};
  work.chunk_count = chunks;
  ASAN_UNPOISON_MEMORY_REGION(w.room, kRoom);
  const uint8_t* from[kMaxChunks] = {};
  for (uint32_t i = 0; i < chunks; ++i) {
    sizes[i] = i + 1 < chunks && sizes[i] < size ? sizes[i] : uint32_t(size);
    from[i] = data;
    data += sizes[i];
    size -= sizes[i];
  }
  uint8_t* at = w.room;
  for (int packed = 1; packed >= 0; --packed)
    for (uint32_t i = 0; i < chunks; ++i) {
      const uint32_t bytes = sizes[i];
      if ((bytes >= 3 && std::memcmp(from[i], "ZRB", 3) == 0) != bool(packed)) continue;
      std::memcpy(at, from[i], bytes);
      work.addresses[i] = bytes ? emu::to_addr(at) : 0;
      work.sizes[i] = bytes;
      if (packed) ASAN_POISON_MEMORY_REGION(at + bytes, kGuard);
      at += (bytes + kGuard + 15) & ~15u;
    }
  game_over_work().ending_work = emu::to_addr(&work);
  game_record().third_counter = 0;
  state_word_0() = fast ? state_word_0() | kS0FastPages : state_word_0() & ~kS0FastPages;

  int frame = 0;
  for (;; ++frame) {
    if (frame > kMaxFrames) __builtin_trap();  // a run that never ends
    g_Pad.views[0].buttons = frame >= skip_from ? kSkipButton : 0;
    sys_arena_select();
    prim_list_clear(&g_PrimLists[kPrimListMain]);
    prim_list_clear(&g_PrimLists[kPrimListOverlay]);
    if ((scroll ? ending_scroll_pages(n, first) : ending_picture_pages(n, first)) != 0) break;
  }
  g_Pad.views[0].buttons = 0;
  game_over_work().ending_work = 0;
  ASAN_UNPOISON_MEMORY_REGION(w.room, kRoom);
  return 0;
}
