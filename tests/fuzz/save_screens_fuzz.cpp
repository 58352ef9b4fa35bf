// libFuzzer target over "SAVE" as the screens and the game take it: the boot's card check and
// boot load, the load screen choosing a slot, the load's apply and the game's start from the
// loaded game (start kind 1). Byte 0: bit 0 fixes up the parts' checksums (so that the checks
// behind them are reached), bit 1 puts the same bytes beside it as the previous save; byte 1
// chooses the slot the player moves to; the rest is the file. Every question is answered with
// its first choice (a "no" to the boot's question would start its card check again, for ever).
// Each screen must end within its frames, the load screen must leave the card's files as it
// found them, and a loaded game must hold values within their ranges.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "class/c_pad.h"
#include "class/c_prim_list.h"
#include "class/c_system.h"
#include "fixtures/save_file_builder.h"
#include "fuzz/fuzz_scratch.h"
#include "game/menu/game_settings.h"
#include "game/menu/mc_layer.h"
#include "game/menu/menu_services.h"
#include "game/menu/save_build.h"
#include "game/menu/save_load.h"
#include "game/menu/svld_screen.h"
#include "game/stage/area_state.h"
#include "game/state/game_state.h"
#include "program_startup.h"

namespace fs = std::filesystem;

namespace {

constexpr int32_t kScreenFrames = 3000;
constexpr uint32_t kConfirm = 0x1, kRight = 0x20;
constexpr uint8_t kChoosing = 6;

const fs::path& card_folder() {
  static fs::path folder = [] {
    fs::path f = fuzz::scratch_folder("save_screens");
    if (!f.empty()) setenv("VDR3_SAVE", f.c_str(), 1);
    return f;
  }();
  return folder;
}

void put(const fs::path& p, const std::vector<uint8_t>& bytes) {
  std::ofstream(p, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Every file of the card's save folder with its bytes.
std::map<std::string, std::string> card_files() {
  std::map<std::string, std::string> files;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(card_folder() / "SAVE", ec)) {
    std::ifstream in(e.path(), std::ios::binary);
    files[e.path().filename().string()] = std::string(std::istreambuf_iterator<char>(in), {});
  }
  return files;
}

void set_pads(uint32_t pressed, uint32_t repeat) {
  g_Pad.views[0].game_pressed = pressed;
  g_Pad.views[0].game_repeat = repeat;
}

// One frame of a screen routine, on a frame begun as the game begins it.
int32_t frame(int32_t (*screen)()) {
  sys_arena_select();
  ot_begin_frame(g_System.buffer_index);
  prim_list_clear(&g_PrimLists[kPrimListMain]);
  prim_list_clear(&g_PrimLists[kPrimListOverlay]);
  return screen();
}

void install_link() {
  SvldLink l = svld_link();
  // The fade and the loader are not what is fuzzed: both are done at once.
  l.fade_frames_left = [] { return 0u; };
  l.loader_busy = [] { return 0; };
  l.request_area5 = [](int32_t) {};
  l.message_open = [](int32_t, int32_t) {};
  l.message_close = [] {};
  l.message_choice = [] { return 1; };
  l.sound = [](uint32_t) {};
  svld_link_install(l);
}

void run_boot() {
  for (int32_t k = 0; k < kScreenFrames; ++k)
    if (frame(svld_screen_boot) != 0) return;
  std::abort();  // the boot never ended
}

// The load screen with the player moving `moves` slots right once the list waits, then
// confirming; its result.
int32_t run_load(uint8_t moves) {
  bool chosen = false;
  for (int32_t k = 0; k < kScreenFrames; ++k) {
    set_pads(0, 0);
    const bool waiting = g_SaveLoad.screen.sub_state == 1 && g_SaveLoad.sub_step == kChoosing;
    if (waiting && !chosen) {
      if (moves > 0) {
        set_pads(0, kRight);
        --moves;
      } else {
        set_pads(kConfirm, 0);
        chosen = true;
      }
    }
    const int32_t r = frame(svld_screen_load);
    if (r != 0) {
      set_pads(0, 0);
      return r;
    }
  }
  std::abort();  // the load screen never ended
}

}  // namespace

// The program starts before the first input, so that no input pays for it and no leak check
// after one sees its objects.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (test::program_startup().started) {
    card_folder();
    install_link();
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > 200000 || !test::program_startup().started) return 0;
  const fs::path& root = card_folder();
  if (root.empty()) return 0;
  fs::remove_all(root);
  fs::create_directories(root / "SAVE");
  std::vector<uint8_t> file(data + 2, data + size);
  if (data[0] & 1) fixture::save_file_seal_present(file);
  put(root / "SAVE" / "SAVE", file);
  if (data[0] & 2) put(root / "SAVE" / "SAVE.bak", file);

  mc_init();
  save_buffers_clear();
  g_SaveLoad = SaveLoadRecord{};
  run_boot();

  const std::map<std::string, std::string> before = card_files();
  const int32_t result = run_load(uint8_t(data[1] % kSaveSlots));
  if (result != 1 && result != -1) std::abort();
  if (card_files() != before) std::abort();  // the load screen changed the card
  if (result != 1) return 0;

  const SaveBlockHead& loaded = g_SaveLoad.loaded;
  if (!save_block_in_range(g_SaveLoad.block_copy) || loaded.character > 3 || loaded.difficulty > 3)
    std::abort();
  save_load_apply(&g_SaveLoad);
  g_Settings.start_kind = 1;
  game_init();
  if (g_AreaState.area != loaded.area || g_Settings.start_kind != 1) std::abort();
  return 0;
}
