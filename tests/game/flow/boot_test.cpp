// The boot sequence driven as the root task, frame by frame through the system's own start-up
// and frame, on a synthetic boot data file: its steps in order, the logo timings with and
// without a button, the load callbacks and the picture handed to the background.
#include "game/flow/boot.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "box_recorder.h"
#include "class/c_system.h"
#include "class/c_system_hooks.h"
#include "class/c_task.h"
#include "class/c_vram.h"
#include "emu/memory/console_memory.h"
#include "fixtures/fixtures.h"
#include "game/flow/fade.h"
#include "game/loader/loader.h"
#include "game/menu/game_settings.h"
#include "game/menu/menu_services.h"
#include "game/menu/save_load.h"
#include "game/stage/background.h"
#include "game/stage/stage_services.h"
#include "record_pad_source.h"
#include "sdk/adxf.h"
#include "sdk/file_names.h"
#include "sdk/pad2.h"

namespace {
namespace fs = std::filesystem;

std::vector<std::string> g_calls;  // what the boot asked of the resource manager

uint32_t fake_alloc(uint32_t size, ResourceChunkHeader*) {
  void* at = sys_resident_alloc(size);
  return at ? emu::to_addr(at) : kLoaderSkipBit;
}
// Texture sets go into VRAM area 1 under their chunk id, as the resource manager puts them.
int32_t fake_register(uint32_t chunk, ResourceChunkHeader* h) {
  if (h->type == 128)
    vram_register_set(emu::to_ptr<uint8_t>(chunk), 1, chunk_id(*h), kVramUploadNow);
  g_calls.push_back("register type " + std::to_string(h->type) + " at " + std::to_string(chunk));
  return 1;
}
int32_t fake_request_whole(int32_t file) {
  g_calls.push_back("request whole " + std::to_string(file));
  return 0;
}

void exit_entry(void*) { task_exit(); }

fixture::Bytes logo_set() {
  fixture::TexSetSpec set;
  set.textures = {{8, 6, 0, 0, 0}};  // 256 x 64, 32-bit
  return fixture::texture_set(set);
}

class Boot : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vdr3_boot_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    setenv("VDR3_DATA", dir_.c_str(), 1);
    // The save check runs the boot's save screen on a card folder of its own.
    setenv("VDR3_SAVE", (dir_ / "card").c_str(), 1);
    g_calls.clear();
    g_Boot = BootRecord{};
    g_BgState = BgState{};
    g_Settings = GameSettings{};
    g_SaveLoad = SaveLoadRecord{};
    g_OptionsMenuFlags = 0x2000000;
    Pad2SetSource(&pad_);
    boot_set_resource_ops({fake_alloc, fake_register, fake_request_whole});
  }
  void TearDown() override {
    for (int s = 0; s < kTaskSlots; ++s) task_start(s, exit_entry);
    task_dispatch();
    task_init();
    sys_set_game_hooks({});
    sys_set_resident_top_listener(nullptr);
    boot_set_resource_ops({});
    Pad2SetSource(nullptr);
    AdxfCloseOpenHandles();
    unsetenv("VDR3_DATA");
    unsetenv("VDR3_SAVE");
    fs::remove_all(dir_);
  }
  void write(int32_t id, const fixture::Bytes& b) {
    std::string name = FileNameTableEntry(id);
    for (char& c : name)
      if (c == '\\') c = '/';
    fs::path p = dir_ / name;
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
  }
  // The system's start-up with the game services the boot runs on; it starts the boot.
  void start() {
    emu::mem_clear_all();
    g_System = SystemObject{};
    SysGameHooks h;
    h.loader_init = loader_init;
    h.loader_prefetch_register = loader_prefetch_register;
    h.fade_init = fade_init;
    h.bg_init = bg_init;
    h.boot_loop = boot_loop;
    h.mc_init = mc_init;
    h.bg_shown = [] { return (g_BgState.shown & kBgShown) != 0; };
    h.bg_frame_render = bg_frame_render;
    h.loader_service = [] {
      for (int i = 0; i < 64 && (loader_busy() || loader_prefetch_busy()); ++i) loader_service();
    };
    h.fade_draw = fade_draw;
    sys_set_game_hooks(h);
    sys_set_resident_top_listener(loader_cache_move_start);
    sys_init();
    loader_cache_build();
  }
  void frame() {
    g_System.buffer_index ^= 1;
    sys_frame();
    sys_frame_end();
  }
  // Frames until the boot's step is no longer `step` (at most limit); the frames run, -1 when
  // it stays.
  int frames_in(uint8_t step, int limit = 1000) {
    for (int f = 0; f < limit; ++f) {
      if (g_Boot.step != step) return f;
      frame();
    }
    return -1;
  }
  void run_until(uint8_t step) {
    for (int f = 0; f < 2000 && g_Boot.step != step; ++f) frame();
    ASSERT_EQ(g_Boot.step, step);
  }
  // One frame with Start held (pressed this frame), then released.
  void press() {
    pad_.record.buttons = pad_bits::kStart;
    frame();
    pad_.record.buttons = 0;
  }
  // The render commands linked into layer 1 of the last frame's table, walked tag by tag as
  // the DMA channel would (the layer also holds the frame's own packets).
  static std::vector<uint32_t> layer1_commands() {
    std::vector<uint32_t> out;
    const DmaTag* table = ot_table(g_System.buffer_index);
    uint32_t pos = emu::to_addr(&table[1]);
    const uint32_t layer2 = emu::to_addr(&table[2]);
    for (int guard = 0; guard < 1000 && pos != layer2; ++guard) {
      const DmaTag tag = *emu::to_ptr<DmaTag>(pos);
      const uint32_t* p = emu::to_ptr<uint32_t>(pos);
      if (tag.id() == DmaTagId::Cnt) {
        if (tag.qwc() == 4 && p[14] == 100) out.push_back(p[13] >> 24);  // a render command
        pos += 16 * (tag.qwc() + 1);
      } else if (tag.id() == DmaTagId::Next) {
        pos = tag.addr();
      } else {
        ADD_FAILURE() << "unexpected tag in layer 1";
        break;
      }
    }
    return out;
  }
  // A boot data file: a first chunk and the second logo's picture.
  void write_boot_data() {
    write(kBootDataFile,
          fixture::link_container({{.type = 128, .id = kBootLogoSet, .bytes = logo_set()},
                                   {.type = 39, .id = 0, .bytes = fixture::Bytes(48, 2)}}));
  }

  fs::path dir_;
  test::RecordPadSource pad_;
};

TEST_F(Boot, RunsItsStepsInOrderAndHandsTheRootTaskToTheTitle) {
  write_boot_data();
  g_Settings.unlock = 0xffffffff;
  g_Settings.new_unlock = 0x1;
  // The card holds the other directory the save screen's probe finds: the profile's flag.
  fs::create_directories(dir_ / "card" / "BESLES-73816");
  start();
  ASSERT_EQ(g_TaskManager.slots[0].entry, boot_loop);

  std::vector<uint8_t> steps;
  for (int f = 0; f < 1000 && g_TaskManager.slots[0].entry == boot_loop; ++f) {
    if (steps.empty() || steps.back() != g_Boot.step) steps.push_back(g_Boot.step);
    frame();
  }
  EXPECT_EQ(steps, (std::vector<uint8_t>{0, 1, 2, 4, 6}));
  EXPECT_EQ(g_TaskManager.slots[0].entry, title_task);

  // The defaults, then the save check's unlock from the loaded header.
  const uint32_t results[kResultsWords] = {0, 20000, 10000, 5000, 2000, 1000, 30, 15, 10, 5, 1};
  for (uint32_t i = 0; i < kResultsWords; ++i) EXPECT_EQ(g_Settings.results[i], results[i]) << i;
  EXPECT_EQ(g_Settings.unlock, 0x4000000u);
  EXPECT_EQ(g_Settings.new_unlock, 0x4000000u);
  EXPECT_EQ(g_OptionsMenuFlags, 0x5000000u);

  // Both chunks were taken in resident memory above the boot's top, recorded and registered.
  ASSERT_EQ(g_Boot.chunk_count, 2);
  EXPECT_GE(g_Boot.chunk_address[0], kSysWorkMemoryBase + kBootResidentTop);
  EXPECT_GT(g_Boot.chunk_address[1], g_Boot.chunk_address[0]);
  EXPECT_EQ(g_Boot.chunk_size[0], logo_set().size());
  EXPECT_EQ(g_Boot.chunk_size[1], 48u);
  EXPECT_EQ(g_calls, (std::vector<std::string>{
                         "register type 128 at " + std::to_string(g_Boot.chunk_address[0]),
                         "register type 39 at " + std::to_string(g_Boot.chunk_address[1]),
                         "request whole 9"}));

  // The second logo was the boot data's second chunk, and the background is off again.
  ASSERT_EQ(g_BgState.count, 1u);
  EXPECT_EQ(g_BgState.data[0], g_Boot.chunk_address[1]);
  EXPECT_EQ(g_BgState.size[0], 48u);
  EXPECT_FALSE(g_BgState.shown & kBgShown);
}

TEST_F(Boot, WithNoButtonTheLogosTakeTheirFadesAndHolds) {
  write_boot_data();
  start();
  run_until(kBootLogo);
  frame();
  EXPECT_NE(g_Boot.logo, nullptr);
  EXPECT_EQ(frames_in(kBootLogo), 24 + 120 + 24 - 1);
  EXPECT_EQ(vram_find_texture(kBootLogoArea, kBootLogoSet), nullptr) << "the logo's set is gone";
  EXPECT_EQ(frames_in(kBootPicture), 24 + 130 + 24);
}

TEST_F(Boot, TheSecondLogoShowsThroughTheBackgroundInLayerOne) {
  write_boot_data();
  start();
  run_until(kBootPicture);
  frame();
  EXPECT_EQ(layer1_commands(), std::vector<uint32_t>{kBgCommandLoad});
  frame();
  EXPECT_EQ(layer1_commands(), std::vector<uint32_t>{kBgCommandDraw});
  run_until(kBootTitle);
  frame();
  EXPECT_TRUE(layer1_commands().empty());
}

TEST_F(Boot, AButtonEndsTheFirstHoldAtOnceAndTheSecondOnlyAfterItsFrame20) {
  struct Case {
    uint8_t step;
    uint32_t press_at;  // hold frame of the press
    int frames;         // the step's frames
  } const cases[] = {
      {kBootLogo, 2, 24 + 2 + 24},       {kBootLogo, 10, 24 + 10 + 24},
      {kBootPicture, 10, 24 + 130 + 24},  // too early: ignored
      {kBootPicture, 20, 24 + 130 + 24}, {kBootPicture, 21, 24 + 21 + 24},
  };
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    write_boot_data();
    start();
    run_until(c.step);
    int frames = 0;
    while (!(g_Boot.sub_step == 2 && g_Boot.frame + 1 == c.press_at) && frames < 500) {
      frame();
      ++frames;
    }
    press();
    frames += 1 + frames_in(c.step);
    EXPECT_EQ(frames, c.frames) << int(c.step) << " pressed at " << c.press_at;
  }
}

TEST_F(Boot, WithoutItsDataFileTheBootStillReachesTheTitleShowingNoPicture) {
  start();
  test::BoxRecorder boxes;
  run_until(kBootTitle);
  frame();
  EXPECT_EQ(g_TaskManager.slots[0].entry, title_task);
  EXPECT_EQ(g_Boot.chunk_count, 0);
  EXPECT_EQ(g_BgState.count, 0u);
  EXPECT_EQ(boxes.reports(kBgModule, kBgLineBadPicture), 1u);
}

TEST_F(Boot, ChunksPastTheSixteenthStillLoadButAreNotRecorded) {
  emu::mem_clear_all();
  g_System = SystemObject{};
  ASSERT_TRUE(sys_static_blocks_init());
  g_System.resident_top = kSysWorkMemoryBase;
  test::BoxRecorder boxes;
  ResourceChunkHeader h{};
  uint32_t last = 0;
  for (int i = 0; i < kBootChunks + 2; ++i) {
    last = boot_chunk_alloc(32, &h);
    ASSERT_EQ(last & kLoaderSkipBit, 0u) << i;
  }
  EXPECT_EQ(g_Boot.chunk_count, kBootChunks);
  EXPECT_EQ(g_Boot.chunk_address[kBootChunks - 1] + 2 * 32, last);
  EXPECT_EQ(boxes.reports(kBootModule, kBootLineChunksFull), 1u);
  // The end of the file (no chunk) is not registered.
  EXPECT_EQ(boot_chunk_register(0, nullptr), 0);
  EXPECT_TRUE(g_calls.empty());
}

}  // namespace
