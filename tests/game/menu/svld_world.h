#pragma once
// The started program with a card folder of its own (VDR3_SAVE), scripted pads, and a recorder
// in place of the screens' message window and sound effects: what the save and load screens
// open, play and request, and the answers a test gives their questions.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include "class/c_pad.h"
#include "class/c_prim_list.h"
#include "class/c_system.h"
#include "emu/memory/console_memory.h"
#include "fixtures/save_file_builder.h"
#include "game/loader/loader.h"
#include "game/menu/mc_layer.h"
#include "game/menu/save_load.h"
#include "game/menu/svld_screen.h"
#include "platform/os/file.h"
#include "support/program_startup.h"

namespace test {

struct SvldRecorder {
  std::vector<int32_t> messages;
  std::vector<uint32_t> sounds;
  std::vector<int32_t> files;
  int32_t answer = 0;  // handed out once to the next question that asks
};

inline SvldRecorder& svld_recorder() {
  static SvldRecorder r;
  return r;
}

class SvldWorld : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(program_startup().started);
    char pattern[] = "/tmp/vdr3_svld_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    setenv("VDR3_SAVE", dir_.c_str(), 1);
    mc_init();
    save_buffers_clear();
    g_SaveLoad = SaveLoadRecord{};
    svld_recorder() = SvldRecorder{};
    kept_ = svld_link();
    SvldLink l = kept_;
    // The fade and the loader are not under test: both are done at once.
    l.fade_frames_left = [] { return 0u; };
    l.loader_busy = [] { return 0; };
    l.request_area5 = [](int32_t file) { svld_recorder().files.push_back(file); };
    l.message_open = [](int32_t m, int32_t) { svld_recorder().messages.push_back(m); };
    l.message_close = [] {};
    l.message_choice = [] {
      const int32_t a = svld_recorder().answer;
      svld_recorder().answer = 0;
      return a;
    };
    l.sound = [](uint32_t id) { svld_recorder().sounds.push_back(id); };
    svld_link_install(l);
    pads(0, 0);
  }
  void TearDown() override {
    os::set_io_fault_hook(nullptr);
    mc_card_calls_install(nullptr);
    svld_link_install(kept_);
    pads(0, 0);
    g_SaveLoad = SaveLoadRecord{};
    unsetenv("VDR3_SAVE");
    std::filesystem::remove_all(dir_);
  }

  static void pads(uint32_t pressed, uint32_t repeat) {
    g_Pad.views[0].game_pressed = pressed;
    g_Pad.views[0].game_repeat = repeat;
  }
  static void begin_frame() {
    sys_arena_select();
    ot_begin_frame(g_System.buffer_index);
    prim_list_clear(&g_PrimLists[kPrimListMain]);
    prim_list_clear(&g_PrimLists[kPrimListOverlay]);
  }
  // Frames of a screen routine until `until` holds (at most `limit`); the frames run.
  static int32_t run(const std::function<int32_t()>& screen,
                     const std::function<bool(int32_t)>& until, int32_t limit = 2000) {
    for (int32_t k = 0; k < limit; ++k) {
      begin_frame();
      if (until(screen())) return k + 1;
    }
    return -1;
  }

  std::filesystem::path save_path() const { return dir_ / "SAVE" / "SAVE"; }
  void write(const std::filesystem::path& p, const fixture::SaveBytes& b) const {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
  }
  // A save file whose listed slots are used.
  void write_save(std::initializer_list<uint32_t> used, uint16_t save_count = 3) const {
    fixture::SaveFileSpec spec;
    for (uint32_t n : used) {
      spec.directory[48 * n] = 1;
      spec.directory[48 * n + 12] = uint8_t(save_count);
    }
    write(save_path(), fixture::save_file(spec));
  }

  std::filesystem::path dir_;
  SvldLink kept_;
};

}  // namespace test
