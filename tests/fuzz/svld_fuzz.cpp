// libFuzzer target over what the save and load screens read from outside: byte 0 even, the rest
// is a slot-picture file put through the picture loader's bounded unpack step (a buffer of
// exactly its bytes, the picture buffer after it watched); byte 0 odd, bytes 1-2 the variant and
// cursor and the rest a directory copy, whose selected summary the panel draws for a few frames
// (names, play time, special start, the picture index of its area).
#include <cstdint>
#include <cstring>
#include <vector>

#include "class/c_prim_list.h"
#include "class/c_system.h"
#include "game/menu/save_load.h"
#include "game/menu/svld_screen.h"
#include "program_startup.h"

namespace {

constexpr uint32_t kPictureBytes = 0x10000;

void unpack(const uint8_t* data, size_t size) {
  std::vector<uint8_t> file(data, data + size);
  std::vector<uint8_t> out(kPictureBytes + 64, 0xA5);
  const int32_t n =
      save_screen_picture_unpack(file.data(), uint32_t(file.size()), out.data(), kPictureBytes);
  if (n < 0 || uint32_t(n) > kPictureBytes) __builtin_trap();
  for (uint32_t i = kPictureBytes; i < out.size(); ++i)
    if (out[i] != 0xA5) __builtin_trap();
}

void panel(const uint8_t* data, size_t size) {
  if (size < 2) return;
  SaveLoadRecord& s = g_SaveLoad;
  s = SaveLoadRecord{};
  s.variant = (data[0] & 1) ? kSvldSave : kSvldLoad;
  s.screen.slot_cursor = data[1];  // any byte: the screens keep it below 10, the panel must too
  s.screen.sub_state = 1;
  s.screen.layout_ready = 1;
  s.screen.layout_state = 3;
  std::memcpy(&s.directories[0], data + 2,
              size - 2 < sizeof(SaveDirectory) ? size - 2 : sizeof(SaveDirectory));
  s.screen.slot_cursor %= kSaveSlots;
  save_screen_picture_request();
  for (int32_t frame = 0; frame < 3; ++frame) {
    sys_arena_select();
    ot_begin_frame(g_System.buffer_index);
    prim_list_clear(&g_PrimLists[kPrimListMain]);
    prim_list_clear(&g_PrimLists[kPrimListOverlay]);
    save_screen_draw();
  }
  if (s.screen.picture.index > 31) __builtin_trap();
}

}  // namespace

// The program starts before the first input, so that no input pays for it and no leak check
// after one sees its objects.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  test::program_startup();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  if (!test::program_startup().started) __builtin_trap();  // nothing would be fuzzed
  if (data[0] & 1)
    panel(data + 1, size - 1);
  else
    unpack(data + 1, size - 1);
  return 0;
}
