// libFuzzer target over the item picture (a packed texture set read whole into the picture
// buffer): the loader's steps from the end of the read unpack it behind the packed bytes,
// register it in VRAM and make it ready, and its sprite is drawn. The read is the archive's: the
// input stands in for the file's bytes where the read leaves them. While the unpack step runs,
// poisoned bytes follow the buffer, so under AddressSanitizer any read or write past it traps.
// (The image upload of the registration then reads whole rows of the buffer width past a narrow
// image, as console memory allows.)
//
// Input: the file's bytes (at most the packed part of the buffer).
#include <sanitizer/asan_interface.h>

#include <cstdint>
#include <cstring>

#include "class/c_prim_list.h"
#include "class/c_system.h"
#include "emu/memory/console_memory.h"
#include "game/flow/item_inventory.h"
#include "game/loader/loader.h"
#include "program_startup.h"

#ifndef ASAN_POISON_MEMORY_REGION
#define ASAN_POISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#define ASAN_UNPOISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#endif

namespace {

constexpr uint32_t kGuard = 0x1000;
uint32_t g_buffer = 0;
// The loader's step once the file's read is under way (the state after a request).
constexpr uint32_t kReadingStep = 2, kUnpackStep = 3;
// The picture's source when a step asks for the file again: no file, so the step gives up.
constexpr int32_t kNoFile = -1;
constexpr int kMaxSteps = 16;

}  // namespace

// The program starts before the first input, so that no input pays for it and no leak check
// after one sees its objects.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (!test::program_startup().started) return 0;
  auto* room =
      static_cast<uint8_t*>(emu::console_static_bytes(kItemPictureBufferBytes + kGuard, 16));
  if (room == nullptr) return 0;
  g_buffer = emu::to_addr(room);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kItemPictureUnpackOffset) return 0;
  if (!test::program_startup().started || g_buffer == 0) __builtin_trap();  // nothing to fuzz
  if (loader_busy()) __builtin_trap();  // the read's end would never come
  std::memset(emu::to_ptr<uint8_t>(g_buffer), 0, kItemPictureBufferBytes);
  std::memcpy(emu::to_ptr<uint8_t>(g_buffer), data, size);
  item_picture_release();
  g_ItemInventory.loader_state = kReadingStep;
  uint8_t* const guard = emu::to_ptr<uint8_t>(g_buffer + kItemPictureBufferBytes);
  for (int steps = 0;; ++steps) {
    if (steps > kMaxSteps) __builtin_trap();  // a load that never ends
    const bool unpacking = (g_ItemInventory.loader_state & 0x7f) == kUnpackStep;
    if (unpacking) ASAN_POISON_MEMORY_REGION(guard, kGuard);
    const int32_t going = item_picture_load_step(kNoFile, g_buffer, 0, 1);
    if (unpacking) ASAN_UNPOISON_MEMORY_REGION(guard, kGuard);
    if (going == 0) break;
  }
  sys_arena_select();
  prim_list_clear(&g_PrimLists[kPrimListOverlay]);
  (void)item_picture_draw(10, 20, 0, 0x80808080u);
  item_picture_release();
  return 0;
}
