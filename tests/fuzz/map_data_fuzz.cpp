// libFuzzer target over type-8 map-data chunks: the chunk is bound as the resource dispatch
// hands it over and the map view drawn for a frame. The chunk ends where poisoned bytes begin
// and poisoned bytes lie before it, so under AddressSanitizer any read outside the chunk traps;
// writes go only to the frame's packet arena.
//
// Input: byte 0 bit 0 opened from the maps page, bits 1-2 the player type; bytes 1-2 the
// current area code; bytes 3-4 the player's height (signed, x 4); then the chunk.
#include <sanitizer/asan_interface.h>

#include <cstdint>
#include <cstring>

#include "class/c_prim_list.h"
#include "class/c_system.h"
#include "emu/memory/console_memory.h"
#include "game/menu/ingame_menu.h"
#include "game/menu/map_view.h"
#include "game/record/game_record.h"
#include "game/stage/area_state.h"
#include "program_startup.h"

#ifndef ASAN_POISON_MEMORY_REGION
#define ASAN_POISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#define ASAN_UNPOISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#endif

namespace {
constexpr uint32_t kChunkMax = kMapCodesAt + 0x1000;
constexpr uint32_t kPoison = 0x1000;
uint8_t* g_room = nullptr;
}  // namespace

// The program starts before the first input, so that no input pays for it and no leak check
// after one sees its objects.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (test::program_startup().started)
    g_room = static_cast<uint8_t*>(emu::console_static_bytes(kChunkMax + 2 * kPoison, 16));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 5 || size - 5 > kChunkMax) return 0;
  if (!test::program_startup().started) __builtin_trap();  // nothing would be fuzzed
  uint8_t* const room = g_room;
  if (!room) __builtin_trap();
  const uint32_t bytes = uint32_t(size - 5);
  uint8_t* chunk = room + kPoison + (kChunkMax - bytes);
  std::memcpy(chunk, data + 5, bytes);
  ASAN_POISON_MEMORY_REGION(room, size_t(chunk - room));
  ASAN_POISON_MEMORY_REGION(room + kPoison + kChunkMax, kPoison);

  game_player().kind = uint8_t((data[0] >> 1) & 3);
  g_AreaState.area = uint16_t(data[1] | data[2] << 8);
  game_player().position = Vec4{100.0f, float(int16_t(data[3] | data[4] << 8)) * 4.0f, -50.0f, 1};
  g_IngameMenu.item = (data[0] & 1) ? 0x8000 | 176 : 176;
  ingame_menu_bind_data(emu::to_addr(chunk), bytes);

  sys_arena_select();
  prim_list_clear(&g_PrimLists[kPrimListMain]);
  map_pieces_draw(0, g_IngameMenu.map_piece_count, g_MapPieces, 0x80808080);
  map_model_draw();

  ASAN_UNPOISON_MEMORY_REGION(room, kChunkMax + 2 * kPoison);
  return 0;
}
