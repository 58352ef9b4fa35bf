// The area load as the program runs it, after the program's own start-up: what one area leaves
// behind does not reach into the next, and the renderer's area-start fixes run at its end.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "class/c_task.h"
#include "emu/memory/console_memory.h"
#include "emu/memory/memory_map.h"
#include "fixtures/fixtures.h"
#include "fixtures/stage_model_builder.h"
#include "game/area_control/area_control.h"
#include "game/loader/loader.h"
#include "game/menu/game_settings.h"
#include "game/object/collision_group.h"
#include "game/object/collision_world.h"
#include "game/record/game_record.h"
#include "game/resource/c_resource.h"
#include "game/resource/c_resource_files.h"
#include "game/stage/area_state.h"
#include "game/stage/stage_model.h"
#include "game/state/game_state.h"
#include "program_startup.h"
#include "sdk/file_names.h"
#include "shell/app_timer.h"

namespace {
namespace fs = std::filesystem;

class AreaLoadWiring : public testing::Test {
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
    std::string name = FileNameTableEntry(res_area_file_id(area));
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

// Two floor triangles of collision group 0 over the first cell.
fixture::Bytes group_collision() {
  fixture::CollisionChunkSpec c;
  c.vertices = {{{0, 0, 0}}, {{500, 0, 0}}, {{0, 0, 500}}, {{500, 0, 500}}};
  c.triangles = {{.v = {0, 1, 2}, .flags = 0x10000000 | 0x2},
                 {.v = {1, 3, 2}, .flags = 0x10000000 | 0x2}};
  return fixture::collision_chunk(c);
}

TEST_F(AreaLoadWiring, AnAreaWithoutCollisionKeepsNothingOfThePreviousAreasLists) {
  write_area(0x209, {{.type = 27, .id = 0, .bytes = group_collision()},
                     {.type = 28, .id = 0, .bytes = fixture::Bytes(16)}});
  no_area_file(0x208);
  start_game();
  ASSERT_EQ(g_AreaState.area, 0x209);
  CollisionWorld* w = collision_world_get();
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(w->vertex_count, 4);
  ASSERT_EQ(w->has_groups, 1);
  // A lift that goes on moving for the rest of the test.
  CollisionGroupRequest lift{};
  lift.group = 0;
  lift.frames = 1000;
  lift.to = {100, 0, 0, 0};
  ASSERT_EQ(collision_group_move(&lift), 0);
  frame();

  change_area(0x208);
  EXPECT_EQ(w->vertex_count, 0);
  EXPECT_EQ(w->has_groups, 0);
  for (const CollisionGroupList& g : w->group_lists) EXPECT_EQ(g.count, 0u);
  for (const CollisionGroupMove& g : w->groups) EXPECT_EQ(g.frames_left, 0u);
  const uint32_t size = game_heap_size_for(0x208);
  const auto* heap = emu::to_ptr<const uint8_t>(kWorkMemoryBase);
  const std::vector<uint8_t> before(heap, heap + size);
  frame();
  frame();
  ASSERT_EQ(game_record().state, kGameStateInArea);
  size_t changed = 0;
  for (uint32_t i = 0; i < size; ++i) changed += heap[i] != before[i];
  EXPECT_EQ(changed, 0u) << "bytes of the new area's heap written by the area frames";
}

// A stage model of three parts: one open, one blended (record flag 0x1), one whose record asks
// for flag 0x8 of its own (record flag 0x4).
fixture::Bytes three_part_stage() {
  fixture::ModelChunkSpec spec;
  spec.parts.resize(3);
  spec.parts[1].flags = 0x1;
  spec.parts[2].flags = 0x4;
  return fixture::stage_model_chunk(spec);
}

TEST_F(AreaLoadWiring, TheAreaLoadEndsWithTheRenderersAreaStartFixes) {
  for (uint16_t area : {0x102, 0x209})
    write_area(area, {{.type = 24, .id = 0, .bytes = three_part_stage()},
                      {.type = 28, .id = 0, .bytes = fixture::Bytes(16)}});
  start_game();
  struct Case {
    uint16_t area;
    bool first_two_sided;
  };
  for (const Case c : {Case{0x102, true}, Case{0x209, false}}) {
    // The frame clock runs on the application time, which restarts with it: after a pause
    // before the change it reads no more than the change took.
    const auto t0 = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    change_area(c.area);
    const std::chrono::duration<double> since = std::chrono::steady_clock::now() - t0;
    EXPECT_LT(AppTimerSeconds(kAppTimerApplication), since.count() - 0.25) << std::hex << c.area;
    StageModel* m = scr_slot_model(0);
    ASSERT_NE(m, nullptr) << std::hex << c.area;
    ASSERT_EQ(m->base.part_count, 3u);
    EXPECT_EQ((model_part(&m->base, 0)->flags & 0x4) != 0, c.first_two_sided) << std::hex << c.area;
    EXPECT_FALSE(model_part(&m->base, 1)->flags & 0x4) << std::hex << c.area;
    EXPECT_FALSE(model_part(&m->base, 2)->flags & 0x4) << std::hex << c.area;
  }
}

}  // namespace
