// The item-get screen run frame by frame over the real loader, packed blocks and VRAM: taken
// with its picture, not taken on a full count, without a picture when the file is missing, too
// large or never fits in VRAM, and the in-game menu for a readable item.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/heap.h"
#include "class/c_pause.h"
#include "class/c_prim_list.h"
#include "class/c_system.h"
#include "class/c_vram.h"
#include "emu/memory/console_memory.h"
#include "fixtures/fixtures.h"
#include "game/flow/item_inventory.h"
#include "game/loader/loader.h"
#include "sdk/adxf.h"
#include "sdk/file_names.h"

namespace {
namespace fs = std::filesystem;

constexpr int32_t kPictureFile = 0;  // the picture file number of every row known so far
constexpr uint32_t kSpriteBucket = 3;
constexpr uint32_t kUploadArea6 = 0x800000;

// Modes the screen asked for, in order; g_mode_answer is what each request gets back.
std::vector<int32_t> g_modes;
int32_t g_mode_answer = 1;

// Each test gets its own data directory and a freshly built system, so a picture file exists only
// if the test writes it.
class ItemGetScreen : public testing::Test {
 protected:
  // The order matters: console memory is emptied first, the static blocks are carved from it, and
  // the heap, loader and lists are then set up on top. Tests that loop over cases call this again
  // for each case.
  void SetUp() override {
    char pattern[] = "/tmp/vdr3_items_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    setenv("VDR3_DATA", dir_.c_str(), 1);
    emu::mem_clear_all();
    g_System = SystemObject{};
    ASSERT_TRUE(sys_static_blocks_init());
    heap_init(g_System.system_heap.get(), emu::to_ptr(g_SysBlocks.system_heap_buffer),
              kSystemHeapSize);
    g_System.resident_top = 3u << 20;
    g_Loader.read_buffer[0] = g_Loader.read_buffer[1] = 0;
    loader_init();
    loader_cache_build();
    prim_lists_init();
    // 0x400 blocks of 256 bytes make 256 KiB, far more than the 4 KiB of a 32 x 32 picture in
    // 32-bit colour.
    vram_area(0x400);
    // An inventory record kept from an earlier test would hold addresses into memory that has just
    // been cleared.
    std::memset(&g_ItemInventory, 0, sizeof(g_ItemInventory));
    item_player_hooks_install({});
    g_modes.clear();
    g_mode_answer = 1;
    item_mode_request_install([](int32_t mode) {
      g_modes.push_back(mode);
      return g_mode_answer;
    });
  }
  // Open handles are closed before their directory is deleted. Looping tests call this themselves
  // and the framework calls it once more at the end, when there is no directory left to remove.
  void TearDown() override {
    item_mode_request_install(nullptr);
    AdxfCloseOpenHandles();
    unsetenv("VDR3_DATA");
    fs::remove_all(dir_);
  }
  // VRAM with area 6 of the given size (in 256-byte blocks).
  static void vram_area(uint32_t size) {
    vram_init();
    vram_clut_area_define(0, 0x3000, 0x100);
    vram_tex_area_define(6, 0x1000, size, 0);
  }
  fs::path path_of(int32_t id) const {
    // Table names separate folders with backslashes, which the host would take as part of a file
    // name.
    std::string name = FileNameTableEntry(id);
    for (char& c : name)
      if (c == '\\') c = '/';
    return dir_ / name;
  }
  // Registers small sets until VRAM has no texture record left.
  static void fill_vram() {
    // One small set is registered again and again under rising ids until the call returns null.
    // The id limit keeps the loop finite, and reaching it fails the test, since VRAM would then
    // not be full.
    fixture::TexSetSpec spec;
    spec.textures = {{3, 3, 0, 0, 0}};
    const fixture::Bytes set = fixture::texture_set(spec);
    auto* at = emu::console_static<uint8_t>(uint32_t(set.size()));
    std::memcpy(at, set.data(), set.size());
    uint32_t id = 0x1000;
    while (vram_register_set(at, 6, id, kVramLookUpOnly) != nullptr && id < 0x11000) ++id;
    ASSERT_LT(id, 0x11000u);
  }
  void write(int32_t id, const fixture::Bytes& b) {
    const fs::path p = path_of(id);
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
  }
  static fixture::Bytes picture() {
    fixture::TexSetSpec set;
    set.textures = {{5, 5, 0, 0, 0}};  // 32 x 32, 32-bit
    return fixture::packed_block(fixture::texture_set(set));
  }
  // Sprites of the item picture queued this frame.
  static int picture_sprites() {
    const PrimList& l = g_PrimLists[kPrimListOverlay];
    // The bucket's word holds the first link of its chain. The walk ends at a null link or on
    // reaching the word of the next bucket, which for bucket 3 lies 16 bytes into the list.
    uint32_t link = emu::to_ptr<uint32_t>(l.current)[kSpriteBucket];
    const uint32_t next_bucket = l.current + 4 * (kSpriteBucket + 1);
    int n = 0;
    while (link && link != next_bucket) {
      const auto* r = emu::to_ptr<uint8_t>(link);
      uint32_t w[11];
      std::memcpy(w, r, sizeof(w));
      // The set's address ties the sprite to the picture now loaded; the two fixed words keep
      // other packets in the same bucket out of the count.
      if (w[1] == 0x202a2156u && w[4] == emu::to_addr(g_ItemInventory.picture_set) &&
          w[10] == 0x068009a0u)
        ++n;
      // The top bit is not part of the link and must be masked off before the address is followed
      // or compared.
      link = w[0] & 0x7fffffff;
    }
    return n;
  }
  // The frames field includes the call that ended the screen. If the screen never ends, result
  // stays 0 and frames reaches 2000.
  struct Run {
    int32_t result = 0;
    int frames = 0;
    int frames_with_picture = 0;
  };
  // Calls the screen once a frame, with the loader's service between, until it ends.
  Run run(int32_t character, int32_t kind, int32_t amount) {
    Run r;
    item_get_screen_begin();
    for (r.frames = 1; r.frames < 2000; ++r.frames) {
      // Arena, ordering table and overlay list are renewed before the screen draws, so
      // picture_sprites sees this frame's packets and not those of the frame before.
      sys_arena_select();
      ot_begin_frame(0);
      prim_list_clear(&g_PrimLists[kPrimListOverlay]);
      r.result = item_get_screen(character, kind, amount);
      // Leaves before the sprite count, so the ending frame never adds to frames_with_picture.
      if (r.result != 0) break;
      r.frames_with_picture += picture_sprites() > 0;
      // Loading advances here, between two calls of the screen, so the screen has to wait several
      // frames as it would in play.
      for (int i = 0; i < 8; ++i) loader_service();
    }
    return r;
  }
  fs::path dir_;
};

TEST_F(ItemGetScreen, TakesTheItemWithItsPicture) {
  write(kPictureFile, picture());
  const Run r = run(0, 360, 3);
  EXPECT_EQ(r.result, 1);
  EXPECT_EQ(item_count(0, 360), 3);
  // Steps of 8 give 16 frames up to 128 and 16 down again, so a picture shown for its whole fade
  // passes 20 with room to spare.
  EXPECT_GT(r.frames_with_picture, 20) << "alpha 0-128 up and down in steps of 8";
  // The screen has let everything go again.
  EXPECT_EQ(g_ItemInventory.picture_set, nullptr);
  EXPECT_EQ(g_ItemInventory.get_step, 0);
  EXPECT_EQ(state_word_0() & kUploadArea6, 0u);
  EXPECT_TRUE(g_modes.empty());
  // And runs again from the start.
  EXPECT_EQ(run(0, 360, 1).result, 1);
  // The first run left 3, so one more makes 4; a step or loader state left over from that run
  // would show up here.
  EXPECT_EQ(item_count(0, 360), 4);
}

TEST_F(ItemGetScreen, FullCountIsNotTaken) {
  write(kPictureFile, picture());
  item_add(0, 360, 99);
  const Run r = run(0, 360, 1);
  EXPECT_EQ(r.result, -1);
  EXPECT_EQ(item_count(0, 360), 99);
}

// Whatever is wrong with the picture, the item must still be taken and the screen must still end.
TEST_F(ItemGetScreen, GoesOnWithoutAPictureThatCannotBeShown) {
  struct Case {
    const char* name;
    fixture::Bytes file;  // empty: no file
    bool vram_full;
  };
  fixture::Bytes too_large = picture();
  too_large.resize(0x3001, 0);
  fixture::Bytes lying = picture();
  const uint32_t huge = 0x100000;
  std::memcpy(lying.data() + 8, &huge, 4);  // unpacked length beyond the work buffer
  const Case cases[] = {
      {"missing", {}, false},
      {"larger than the packed room", too_large, false},
      {"unpacked length beyond the buffer", lying, false},
      {"no texture record left in VRAM", picture(), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    // Must follow SetUp, which sets VRAM up anew and would drop the registered sets.
    if (c.vram_full) fill_vram();
    if (!c.file.empty()) write(kPictureFile, c.file);
    const Run r = run(1, 361, 1);
    EXPECT_EQ(r.result, 1);
    // Well under the 2000-frame cap, so a screen that waits forever for its picture fails here.
    EXPECT_LT(r.frames, 200);
    EXPECT_EQ(r.frames_with_picture, 0);
    EXPECT_EQ(item_count(1, 361), 1);
    EXPECT_EQ(g_ItemInventory.picture_ready, 0);
    TearDown();
  }
}

TEST_F(ItemGetScreen, DroppedRequestDoesNotUnpackTheOldPicture) {
  // An earlier picture's bytes lie in the buffer; this time the file is gone.
  write(kPictureFile, picture());
  ASSERT_EQ(run(0, 360, 1).result, 1);
  // A file still open could be read after its removal, so the handles are closed first. Console
  // memory is not cleared between the two runs, which leaves the old bytes in place.
  AdxfCloseOpenHandles();
  ASSERT_TRUE(fs::remove(path_of(kPictureFile)));
  const Run r = run(0, 360, 1);
  EXPECT_EQ(r.result, 1);
  EXPECT_EQ(r.frames_with_picture, 0);
}

TEST_F(ItemGetScreen, ReadableItemOpensTheInGameMenu) {
  struct Case {
    int32_t kind;
    int32_t answer;
    bool asks;
    bool reserves;
  };
  const Case cases[] = {
      {120, 1, true, true},    // readable document
      {120, 0, true, false},   // another mode runs: no menu
      {176, 1, false, false},  // outside the document kinds
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    SetUp();
    g_mode_answer = c.answer;
    // The entry is written directly so that kind 176 carries the readable flag too. The kind's
    // range is then what decides whether the menu is asked for.
    ItemEntry& e = g_ItemInventory.entries[c.kind];
    e.kind = uint16_t(c.kind);
    e.flags = kItemReadable;
    EXPECT_EQ(run(0, c.kind, 1).result, 1);
    // Holds when mode 3 was requested exactly once and nothing else was.
    EXPECT_EQ(g_modes == std::vector<int32_t>{3}, c.asks);
    EXPECT_EQ(sys_arena_reserved() != nullptr, c.reserves);
    // The menu case leaves the arena reserved, so it is given back before the next case checks for
    // a reservation.
    sys_arena_release();
    TearDown();
  }
}

TEST_F(ItemGetScreen, KindOutsideTheTableIsNotTaken) {
  EXPECT_EQ(run(0, 512, 1).result, -1);
  EXPECT_EQ(g_ItemInventory.get_step, 0);
}

// Drives the loader without the screen: the third argument starts a load, and later calls with 0
// poll it. An answer of 1 means still busy, and 0 means there is nothing more to do.
TEST_F(ItemGetScreen, PictureLoaderByFileNumberAndHide) {
  write(kPictureFile, picture());
  const uint32_t buffer = emu::to_addr(emu::console_static<uint8_t>(kItemPictureBufferBytes));
  EXPECT_EQ(item_picture_load_step(kPictureFile, 0, 1, 1), 0) << "no buffer";
  EXPECT_EQ(item_picture_load_step(kPictureFile, buffer, 0, 1), 0) << "idle without a start";
  int calls = 1;
  EXPECT_EQ(item_picture_load_step(kPictureFile, buffer, 1, 1), 1);
  // Each poll is followed by one loader step, and the limit of 500 turns a stuck load into a
  // failed check instead of a hang.
  while (item_picture_load_step(kPictureFile, buffer, 0, 1) == 1 && calls < 500) {
    loader_service();
    ++calls;
  }
  ASSERT_EQ(g_ItemInventory.picture_ready, 1);
  ASSERT_NE(g_ItemInventory.picture_set, nullptr);
  sys_arena_select();
  prim_list_clear(&g_PrimLists[kPrimListOverlay]);
  EXPECT_EQ(item_picture_draw(179, 116, 0xfff6, 0x40808080), 1);
  EXPECT_EQ(picture_sprites(), 1);
  // Hiding stops the drawing and parks the loader in state 7, where polling does nothing. Release
  // then clears the set and returns the state to 0.
  item_picture_hide();
  EXPECT_EQ(item_picture_draw(179, 116, 0xfff6, 0x40808080), 0);
  EXPECT_EQ(item_picture_load_step(kPictureFile, buffer, 0, 1), 0) << "parked until a start";
  EXPECT_EQ(g_ItemInventory.loader_state, 7u);
  item_picture_release();
  EXPECT_EQ(g_ItemInventory.picture_set, nullptr);
  EXPECT_EQ(g_ItemInventory.loader_state, 0u);
}

}  // namespace
