#pragma once
// A game run by the program after its own start-up (program_startup.h): area files written into
// its made "Image" folder, the game's root task started as the title task starts it, frames of
// tasks and loader service, and the tasks ended afterwards.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "class/c_task.h"
#include "fixtures/fixtures.h"
#include "game/area_control/area_control.h"
#include "game/loader/loader.h"
#include "game/menu/game_settings.h"
#include "game/record/game_record.h"
#include "game/resource/c_resource.h"
#include "game/resource/c_resource_files.h"
#include "game/stage/area_state.h"
#include "game/state/game_state.h"
#include "program_startup.h"
#include "sdk/file_names.h"

namespace wiring {
namespace fs = std::filesystem;

class WiringGame : public testing::Test {
 protected:
  void SetUp() override {
    const test::ProgramStartup& s = test::program_startup();
    ASSERT_TRUE(s.started);
    image_ = s.image;
  }
  void TearDown() override {
    // The game task ends, so that the next test and the program's end find no task parked.
    for (int s = 0; s < kTaskSlots; ++s) task_start(s, exit_entry);
    task_dispatch();
    task_init();
    for (const fs::path& p : written_) fs::remove(p);
  }
  static void exit_entry(void*) { task_exit(); }

  void write_area(uint16_t area, const std::vector<fixture::Chunk>& chunks) {
    const int32_t id = res_area_file_id(area);
    ASSERT_NE(id, 0) << std::hex << area;
    std::string name = FileNameTableEntry(id);
    for (char& c : name)
      if (c == '\\') c = '/';
    const fs::path p = image_ / name;
    fs::create_directories(p.parent_path());
    const fixture::Bytes b = fixture::link_container(chunks);
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    written_.push_back(p);
  }
  void no_area_file(uint16_t area) {
    // An area the file table names no file for has none (file 0 is another's).
    const int32_t id = res_area_file_id(area);
    if (id == 0) return;
    std::string name = FileNameTableEntry(id);
    for (char& c : name)
      if (c == '\\') c = '/';
    ASSERT_FALSE(fs::exists(image_ / name)) << name;
  }

  // One frame: the tasks, then the loader's service on the main thread.
  static void frame() {
    task_dispatch();
    for (int i = 0; i < 64 && (loader_busy() || loader_prefetch_busy()); ++i) loader_service();
  }
  static bool frames_until_state(uint8_t s, int limit) {
    for (int f = 0; f < limit; ++f) {
      frame();
      if (game_record().state == s) return true;
    }
    return false;
  }
  // The game as the title task hands it over: a new game in the start area.
  static void start_game() {
    g_Settings.start_kind = 0;
    task_start(0, game_main_loop);
    ASSERT_TRUE(frames_until_state(kGameStateInArea, 60));
  }
  static void change_area(uint16_t next) {
    g_AreaState.next_area = next;
    g_AreaState.next_door = 0;
    area_commit_change(&g_AreaState);
    game_record().state = kGameStateAreaExit;
    ASSERT_TRUE(frames_until_state(kGameStateInArea, 60)) << std::hex << next;
    ASSERT_EQ(g_AreaState.area, next);
  }

  fs::path image_;
  std::vector<fs::path> written_;
};

}  // namespace wiring
