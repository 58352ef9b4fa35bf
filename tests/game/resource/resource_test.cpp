#include "game/resource/c_resource.h"
#include "game/sound/sound_services.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>

#include "base/heap.h"
#include "box_recorder.h"
#include "class/c_asset.h"
#include "class/c_pause.h"
#include "class/c_system.h"
#include "class/c_vram.h"
#include "emu/memory/console_memory.h"
#include "fixtures/fixtures.h"
#include "game/flow/progress.h"
#include "game/loader/loader.h"
#include "game/menu/text_system.h"
#include "game/object/area_zone.h"
#include "game/object/game_object.h"
#include "game/player/player_data.h"
#include "game/record/game_record.h"
#include "game/resource/c_resource_files.h"
#include "game/stage/area_state.h"
#include "game/trigger/triggers.h"
#include "owner_doubles.h"
#include "sdk/adxf.h"
#include "sdk/file_names.h"

namespace {
namespace fs = std::filesystem;

ResourceChunkHeader header(uint8_t type, uint8_t b1 = 0, uint8_t b2 = 0, uint8_t b3 = 0,
                           uint32_t size = 64, uint32_t param = 0) {
  ResourceChunkHeader h{};
  h.type = type;
  h.id[0] = b1;
  h.id[1] = b2;
  h.id[2] = b3;
  h.size = size;
  h.param = param;
  return h;
}

class Resource : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vdr3_res_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    setenv("VDR3_DATA", dir_.c_str(), 1);
    emu::mem_clear_all();
    g_Loader.read_buffer[0] = g_Loader.read_buffer[1] = 0;
    ASSERT_TRUE(sys_static_blocks_init());
    heap_init(g_System.system_heap.get(), emu::to_ptr(g_SysBlocks.system_heap_buffer),
              kSystemHeapSize);
    g_System.resident_top = 3u << 20;
    g_System.language_code = 3;
    g_System.state_a = 0;
    loader_init();
    loader_cache_build();
    ASSERT_TRUE(res_init());
    progress_init();
    game_difficulty = 0;
    owners::calls().clear();
    asset_init();
    vram_init();
    ASSERT_NE(vram_manager(), nullptr);
    // The system start-up's texture layout: areas 8, 9, 0, 1 and 2-7 sharing one stretch.
    const uint32_t clut[6][2] = {{0xe70, 0x3c}, {0xf80, 0x180}, {0x1100, 0x80},
                                 {0xe00, 0x2c}, {0xe58, 0xc},   {0xee8, 0xc}};
    for (uint32_t i = 0; i < 6; ++i) vram_clut_area_define(i, clut[i][0], clut[i][1]);
    const uint32_t areas[10][4] = {
        {8, 0x1180, 0x300, 3}, {9, 0x1480, 0x240, 4}, {0, 0x16c0, 0xdc0, 0}, {1, 0x2480, 0x1b80, 1},
        {2, 0x200, 0x700, 1},  {3, 0x200, 0x700, 1},  {4, 0x200, 0x700, 1},  {5, 0x200, 0x700, 1},
        {6, 0x200, 0x700, 5},  {7, 0x200, 0x900, 2}};
    for (const auto& a : areas) vram_tex_area_define(a[0], a[1], a[2], a[3]);
  }
  void TearDown() override {
    AdxfCloseOpenHandles();
    unsetenv("VDR3_DATA");
    fs::remove_all(dir_);
  }
  // Writes the container as the file of id.
  void write(int32_t id, const fixture::Bytes& b) {
    fs::path p = dir_;
    std::string name = FileNameTableEntry(id);
    for (char& c : name)
      if (c == '\\') c = '/';
    p /= name;
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
  }
  static void run() {
    for (int i = 0; i < 10000 && (loader_busy() || loader_prefetch_busy()); ++i) loader_service();
  }
  fs::path dir_;
};

// Language-specific entries are kept for their own language (or the European one) only.
TEST_F(Resource, LanguageFilter) {
  struct Case {
    uint8_t code;
    uint8_t nibble;
    bool kept;
  };
  const Case cases[] = {
      {5, 0x2, true},  {5, 0xb, true}, {5, 0x1, false}, {1, 0x2, false}, {1, 0x6, true},
      {1, 0xb, false}, {3, 0xb, true}, {7, 0xb, true},  {8, 0xb, false}, {8, 0x8, true},
      {10, 0xa, true}, {0, 0x2, true}, {0, 0x3, false},
  };
  for (const Case& c : cases) {
    g_System.language_code = c.code;
    ResourceChunkHeader h = header(152, 0, 0, uint8_t(c.nibble << 4));
    uint32_t r = res_alloc_chunk(64, &h, 2);  // code 0: the area's number is expected
    EXPECT_EQ(r == kLoaderSkipBit, !c.kept) << int(c.code) << " " << int(c.nibble);
    EXPECT_EQ(h.type, c.kept ? 143 : 152);
  }
}

TEST_F(Resource, KeptLanguageEntryIsRewritten) {
  g_System.language_code = 5;
  struct Case {
    uint8_t type, b3, want_type, want_b1, want_b3;
  };
  const Case cases[] = {
      {150, 0x20, 39, 0, 0},    {151, 0x2e, 40, 0, 1},     {152, 0x22, 143, 7, 2},
      {153, 0x2d, 128, 7, 255}, {154, 0x2f, 30, 0, 16},    {155, 0x25, 1, 0, 0x25},
      {156, 0x21, 156, 0, 1},   {157, 0xb7, 142, 7, 0xb7},
  };
  for (const Case& c : cases) {
    ResourceChunkHeader h = header(c.type, 7, 9, c.b3);
    ASSERT_NE(res_alloc_chunk(64, &h, 2) & kLoaderSkipBit, kLoaderSkipBit);
    EXPECT_EQ(h.type, c.want_type) << int(c.type);
    EXPECT_EQ(h.id[0], c.want_b1) << int(c.type);
    EXPECT_EQ(h.id[2], c.want_b3) << int(c.type);
  }
}

TEST_F(Resource, Type150ArrivesAsABackground) {
  g_System.language_code = 5;
  write(7, fixture::link_container({{.type = 150, .id = 0x200301, .bytes = fixture::Bytes(48)}}));
  ASSERT_EQ(res_load_resident(), 0);
  auto bg = owners::named("bg_push");
  ASSERT_EQ(bg.size(), 1u);
  char want[64];
  std::snprintf(want, sizeof want, "bg_push(%x,30)", g_Resource.base01);
  EXPECT_EQ(bg[0], want);
}

// A settled-state chunk is handed on only when its id bytes name a slot of the store and its
// record list ends inside it.
TEST_F(Resource, Type149IsCheckedBeforeTheStoreTakesIt) {
  struct Case {
    uint32_t id;
    uint32_t record_size;
    bool stored;
  };
  const Case cases[] = {
      {0x100101, 32, true},   // object group B, 'E' list number 1
      {0x100101, 33, false},  // the record runs one byte past the chunk
      {0x102101, 32, false},  // list selector 2
      {0x100801, 32, false},  // number 8
      {0x400101, 32, false},  // object group 4
      {0x001700, 16, true},   // default group ('T' 7): its list starts 16 bytes in
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    owners::calls().clear();
    progress_init();
    progress().mask_a = progress().mask_b = 0xff;
    fixture::Bytes bytes(48, 0);
    std::memcpy(&bytes[(c.id & 0xff) == 0 ? 20 : 4], &c.record_size, 4);
    write(7, fixture::link_container({{.type = 149, .id = c.id, .bytes = bytes}}));
    ASSERT_EQ(res_load_resident(), 0);
    EXPECT_EQ(owners::named("settle_store_add").size(), c.stored ? 1u : 0u);
  }
}

TEST_F(Resource, IdRequestedTwiceIsQueuedOnce) {
  int32_t id = res_area_file_id(0x100);
  ASSERT_NE(id, 0);
  EXPECT_EQ(res_request_area_file(), 0);
  EXPECT_EQ(g_Loader.queue_count, 1);
  EXPECT_EQ(res_request_area_file(), 0);
  EXPECT_EQ(g_Loader.queue_count, 1);
  EXPECT_EQ(g_Resource.id_count, 1);
}

// A refused request leaves the id out of the list, so it is asked for again.
TEST_F(Resource, RefusedRequestIsNotListed) {
  for (int i = 0; i < kLoaderRequestSlots; ++i)
    ASSERT_EQ(loader_request(900 + i, nullptr, nullptr), 0);
  uint16_t id = 31;
  EXPECT_EQ(res_request_by_kind(9, 0, &id), -1);
  EXPECT_EQ(g_Resource.id_count, 0);
  EXPECT_FALSE(res_id_listed(31));
}

TEST_F(Resource, RequestListStopsAt256WithOneReport) {
  test::BoxRecorder boxes;
  for (uint16_t i = 0; i < 300; ++i) {
    loader_init();  // an empty queue each time
    uint16_t id = i;
    EXPECT_EQ(res_request_by_kind(9, 0, &id), 0);
  }
  EXPECT_EQ(g_Resource.id_count, kResListSize);
  EXPECT_EQ(boxes.reports("c_resource", kResLineIdListFull), 1u);
  res_reset_keep_ids();
  res_wait_start();
  EXPECT_EQ(g_Resource.prev_ids[kResListSize], -1);
}

TEST_F(Resource, ResidentTableStopsAt256WithOneReport) {
  test::BoxRecorder boxes;
  for (int i = 0; i < 300; ++i) {
    ResourceChunkHeader h = header(128, 1, uint8_t(i), uint8_t(i >> 8), 16);
    EXPECT_NE(res_alloc_chunk(16, &h, 4), 0u);
  }
  EXPECT_EQ(g_Resource.resident_count, kResListSize);
  EXPECT_EQ(boxes.reports("c_resource", kResLineResidentFull), 1u);
}

TEST_F(Resource, Area5EntryAlreadyResidentIsMarkedAndNotWritten) {
  ResourceChunkHeader h = header(129, 1, 2, 3, 32);
  ResourceChunkHeader copy = h;
  ASSERT_NE(res_alloc_chunk(32, &copy, 4), 0u);
  uint32_t before = g_Resource.cursor5;
  uint32_t r = res_alloc_chunk(32, &h, 5);
  EXPECT_EQ(r, before | kLoaderSkipBit);
  EXPECT_EQ(g_Resource.cursor5, before + 32);
  ResourceChunkHeader other = header(129, 1, 2, 4, 32);
  EXPECT_EQ(res_alloc_chunk(32, &other, 5), before + 32);
  // In area 4 the same header is skipped.
  EXPECT_EQ(res_alloc_chunk(32, &copy, 4), kLoaderSkipBit);
}

TEST_F(Resource, Area5ResidentEntryLoadsWithoutWritingItsBytes) {
  const fixture::Bytes bytes(32, 0xab);
  write(7, fixture::link_container({{.type = 3, .id = 0x030201, .bytes = bytes}}));
  // Area 4 holds an entry of the same header.
  ResourceChunkHeader h = header(198, 1, 2, 3, 32, 1);
  ResourceChunkHeader copy = h;
  ASSERT_NE(res_alloc_chunk(32, &copy, 4), 0u);
  fixture::Bytes file =
      fixture::link_container({{.type = 198, .id = 0x030201, .param = 1, .bytes = bytes}});
  write(40, file);
  uint32_t at = g_Resource.cursor5;
  ASSERT_EQ(res_request_area5(40), 0);
  run();
  EXPECT_EQ(g_Resource.cursor5, at + 32);
  EXPECT_EQ(emu::to_ptr<uint8_t>(at)[0], 0);
}

TEST_F(Resource, RewindAfterType130ReusesTheMemory) {
  write(7, fixture::link_container({{.type = 130, .id = 0x050400, .bytes = fixture::Bytes(40)},
                                    {.type = 34, .bytes = fixture::Bytes(16)}}));
  ASSERT_EQ(res_load_resident(), 0);
  uint32_t base = g_Resource.base01;
  auto eff = owners::named("effect_register_data");
  ASSERT_EQ(eff.size(), 1u);
  char want[64];
  std::snprintf(want, sizeof want, "effect_register_data(%x,4,5,28)", base);
  EXPECT_EQ(eff[0], want);
  std::snprintf(want, sizeof want, "effect_register_descriptions(%x)", base);
  EXPECT_EQ(owners::named("effect_register_descriptions"), std::vector<std::string>{want});
}

TEST_F(Resource, EnemySetByDifficulty) {
  write(7, fixture::link_container({{.type = 38, .bytes = fixture::Bytes(16, 1)},
                                    {.type = 45, .bytes = fixture::Bytes(32, 2)},
                                    {.type = 46, .bytes = fixture::Bytes(48, 3)}}));
  const uint32_t sizes[4] = {32, 16, 48, 48};
  for (uint8_t d = 0; d < 4; ++d) {
    owners::calls().clear();
    game_difficulty = d;
    ASSERT_EQ(res_load_resident(), 0);
    auto sets = owners::named("enemy_set_register");
    ASSERT_EQ(sets.size(), 1u) << int(d);
    char want[64];
    std::snprintf(want, sizeof want, "enemy_set_register(%x,%x)", g_Resource.base01, sizes[d]);
    EXPECT_EQ(sets[0], want);
    EXPECT_EQ(g_Resource.cursor01, g_Resource.base01);
  }
}

TEST_F(Resource, AreaOverflowReportsOnceAndReturnsNull) {
  test::BoxRecorder boxes;
  struct Case {
    int area;
    uint32_t size;
    int line;
  };
  const Case cases[] = {{1, kResArea01Size, kResLineArea01},
                        {2, kResArea2Size, kResLineArea2},
                        {3, kResArea3Size, kResLineArea3},
                        {5, kResArea56Size, kResLineArea5},
                        {6, kResArea56Size, kResLineArea6}};
  for (const Case& c : cases) {
    ResourceChunkHeader h = header(3, 0, 0, 0, c.size);
    EXPECT_EQ(res_alloc_chunk(c.size, &h, c.area), 0u) << c.area;
    EXPECT_EQ(res_alloc_chunk(c.size, &h, c.area), 0u) << c.area;
    EXPECT_EQ(boxes.reports("c_resource", c.line), 1u) << c.area;
    ResourceChunkHeader small = header(3);
    EXPECT_NE(res_alloc_chunk(16, &small, c.area), 0u) << c.area;
  }
  ResourceChunkHeader h = header(3);
  EXPECT_EQ(res_alloc_chunk(0x08000000, &h, 4), 0u);
  EXPECT_EQ(boxes.reports("c_resource", kResLineArea4), 1u);
}

TEST_F(Resource, SelectiveType28FollowsMaskA) {
  progress().mask_a = 0b101;
  uint32_t kept = 0;
  for (int i = 0; i < 4; ++i) {
    ResourceChunkHeader h = header(28);
    uint32_t r = res_alloc_selective(16, &h);
    if (r != kLoaderSkipBit) {
      ++kept;
      res_register_chunk(r, &h, 4);
    }
  }
  EXPECT_EQ(kept, 2u);
  EXPECT_EQ(progress().e_block_count, 4);
}

TEST_F(Resource, SelectiveType37FollowsMaskBAndItsOwnCount) {
  progress().mask_a = 0xff;
  progress().mask_b = 0b0110;
  std::vector<bool> kept;
  for (int i = 0; i < 4; ++i) {
    ResourceChunkHeader h = header(37, 0, 0, uint8_t(i));
    const uint32_t r = res_alloc_selective(16, &h);
    kept.push_back(r != kLoaderSkipBit);
    if (kept.back()) res_register_chunk(r, &h, 4);
  }
  EXPECT_EQ(kept, (std::vector<bool>{false, true, true, false}));
  EXPECT_EQ(progress().t_block_count, 4);
  EXPECT_EQ(progress().e_block_count, 0);
}

// Type 149: mask B when byte 2's high nibble is set, else A; bit 7 of byte 3 clear in areas with
// a stage digit or of row 0x07, set elsewhere; the mask's bit by byte 2's low nibble; and with
// byte 1 = 1 the status of the character that bits 4-6 of byte 3 choose equal to its low nibble.
TEST_F(Resource, SelectiveType149FollowsAreaMaskAndCharacterStatus) {
  progress().mask_a = 0b0101;
  progress().mask_b = 0b1010;
  game_record().options[0] = 1;  // the statuses of characters 0, 1 and 2
  game_record().options[1] = 2;
  game_record().options[2] = 3;
  struct Case {
    uint16_t area;
    uint8_t b1, b2, b3;
    bool kept;
  } cases[] = {
      {0x100, 0, 0x00, 0x00, true},   // mask A bit 0
      {0x100, 0, 0x01, 0x00, false},  // mask A bit 1 is clear
      {0x100, 0, 0x11, 0x00, true},   // mask B bit 1
      {0x100, 0, 0x10, 0x00, false},  // mask B bit 0 is clear
      {0x100, 0, 0x00, 0x80, false},  // a stage area wants bit 7 clear
      {0x070, 0, 0x00, 0x00, true},   // so does row 0x07
      {0x070, 0, 0x00, 0x80, false},
      {0x020, 0, 0x00, 0x80, true},  // any other area wants it set
      {0x020, 0, 0x00, 0x00, false},
      {0x100, 1, 0x00, 0x01, true},   // character 0, status 1
      {0x100, 1, 0x00, 0x12, false},  // character 0 again (bits 4-6 = 1), not status 2
      {0x100, 1, 0x00, 0x22, true},   // character 1, status 2
      {0x100, 1, 0x00, 0x21, false},
      {0x100, 1, 0x00, 0x33, true},  // character 2, status 3
      {0x100, 1, 0x00, 0x32, false},
      {0x100, 2, 0x00, 0x21, true},  // the status counts only with byte 1 = 1
  };
  for (const Case& c : cases) {
    res_reset();  // a fresh resident table: equal headers are not skipped as loaded
    g_AreaState.area = c.area;
    ResourceChunkHeader h = header(149, c.b1, c.b2, c.b3);
    EXPECT_EQ(res_alloc_selective(16, &h) != kLoaderSkipBit, c.kept)
        << std::hex << c.area << " " << int(c.b1) << " " << int(c.b2) << " " << int(c.b3);
  }
  g_AreaState.area = 0;
}

TEST_F(Resource, FileTables) {
  const ResFileTables& t = res_file_tables();
  struct Case {
    uint16_t id;
    const char* name;
  };
  const Case cases[] = {
      {t.sb[6], "Sb\\sb00.ldt"},
      {t.sb[3], "Sb\\sb03.ldt"},
      {t.enemy[0x2c], "Enemy\\em00.ldt"},
      {t.npc[25], "Npc\\npc1a.ldt"},
      {t.npc[37], "Etc\\rslt_jn1.ldt"},
      {t.costume[4][1], "Npc\\npc1c0109.ldt"},
      {t.weapon[64 * 3 + 2], "Weapon\\wpex04.ldt"},
      {t.weapon[5 * 3], "Weapon\\wp0000.ldt"},
      {t.player[0 * 12 + 3 * 3 + 2], "Pld\\pl000b.ldt"},
      {t.player_object[16 + 3], "Pld\\kt0102.ldt"},
      {t.indexed_area[7], "Area\\areaD0B.ldt"},
      {t.indexed_area[20], "Area\\areaf00.ldt"},
      {t.stage_area[10][6], "Area\\areaA06.ldt"},
      {t.stage_area[11][0xd1], "Area\\areaD01.ldt"},
      {t.stage_area[11][0x45], "Area\\areab40.ldt"},
      {t.stage_area[1][8], "Area\\area108.ldt"},
  };
  for (const Case& c : cases) EXPECT_STREQ(FileNameTableEntry(c.id), c.name);
}

fixture::Bytes small_set(uint32_t seed = 1) {
  return fixture::texture_set({{{4, 4, 19, 0, 1}, {3, 3, 0, 0, 0}}, 0, seed});
}

uint32_t put32(fixture::Bytes& b, size_t at, uint32_t v) {
  std::memcpy(b.data() + at, &v, 4);
  return v;
}

// A set is read by its counts and offsets: one that reaches outside its chunk is refused whole
// with one report, before the registry sees it.
TEST_F(Resource, BadTextureSetIsRefusedWithOneReport) {
  struct Case {
    const char* what;
    uint8_t type;
    void (*spoil)(fixture::Bytes&);
  };
  const Case cases[] = {
      {"sound", 128, [](fixture::Bytes&) {}},
      {"entries past the end", 128, [](fixture::Bytes& b) { b[12] = 200; }},
      {"more textures than records", 128,
       [](fixture::Bytes& b) {
         b[11] = 193;
         b.resize(16 + 16 * 194, 0);
       }},
      {"image offset past the end", 128,
       [](fixture::Bytes& b) { put32(b, 16 + 16, uint32_t(b.size()) - 16); }},
      {"image larger than its chunk", 195, [](fixture::Bytes& b) { b[16 + 8] = 9; }},
      {"side beyond 1024 pixels", 128, [](fixture::Bytes& b) { b[16 + 9] = 40; }},
      {"unknown format", 128, [](fixture::Bytes& b) { b[16 + 16 + 10] = 7; }},
      {"palettes past the end", 128, [](fixture::Bytes& b) { b[16 + 32 + 9] = 200; }},
      {"palette offset past the end", 128,
       [](fixture::Bytes& b) { put32(b, 16 + 32, uint32_t(b.size())); }},
      {"kept layout-1 area past the end", 139,
       [](fixture::Bytes& b) {
         b[13] = 1;
         b[14] = 2;
       }},
      {"costume without its 128 x 128 image", 144, [](fixture::Bytes&) {}},
  };
  for (const Case& c : cases) {
    TearDown();  // each case on a fresh manager and registry
    SetUp();
    test::BoxRecorder boxes;
    fixture::Bytes set = small_set();
    c.spoil(set);
    const bool sound = std::string(c.what) == "sound";
    write(7, fixture::link_container({{.type = c.type, .id = 0x000305, .bytes = set}}));
    ASSERT_EQ(res_load_resident(), 0) << c.what;
    EXPECT_EQ(boxes.reports("c_resource", kResLineBadTextureSet), sound ? 0u : 1u) << c.what;
    const uint32_t vram_area = c.type == 139 ? 4 : 0;
    EXPECT_EQ(vram_find_texture(vram_area, 0x000305) != nullptr, sound) << c.what;
    EXPECT_EQ(g_System.state_a, 0u) << c.what;
  }
}

// One zone short of the table: the zones are read in place, so it must not be handed on.
TEST_F(Resource, ShortZoneTableIsHandedOnAsNone) {
  test::BoxRecorder boxes;
  write(7,
        fixture::link_container(
            {{.type = 31, .id = 0x30201f, .bytes = fixture::Bytes(kAreaZoneTableBytes - 44, 1)}}));
  ASSERT_EQ(res_load_resident(), 0);
  EXPECT_EQ(boxes.reports("c_resource", kResLineShortZoneTable), 1u);
  EXPECT_EQ(owners::named("area_zone_table_set"),
            std::vector<std::string>{"area_zone_table_set(0)"});
}

// Load area 6 shares area 5's memory, and so its VRAM area.
TEST_F(Resource, Type128InLoadArea6GoesToVramArea7) {
  write(40, fixture::link_container({{.type = 128, .id = 0x000201, .bytes = small_set()}}));
  ASSERT_EQ(res_request_replace(40), 0);
  run();
  EXPECT_NE(vram_find_texture(7, 0x000201), nullptr);
  EXPECT_EQ(g_Resource.cursor6, g_Resource.cursor5);  // rewound: the registry copied the set
}

// Texture sets of kind 10 are font pages: their first record goes to the text system's slot
// of their page kind; page kind 0 is none.
TEST_F(Resource, FontPagesReachTheTextSystemByTheirPageKind) {
  g_TextSystem.font_pages[0] = g_TextSystem.font_pages[1] = g_TextSystem.font_pages[2] = nullptr;
  write(7, fixture::link_container({{.type = 128, .id = 0x00020a, .bytes = small_set(1)},
                                    {.type = 139, .id = 0x00030a, .bytes = small_set(2)},
                                    {.type = 128, .id = 0x00000a, .bytes = small_set(3)}}));
  ASSERT_EQ(res_load_resident(), 0);
  EXPECT_EQ(g_TextSystem.font_pages[0], nullptr);
  ASSERT_NE(g_TextSystem.font_pages[1], nullptr);
  EXPECT_EQ(g_TextSystem.font_pages[1], vram_find_texture(0, 0x00020a));
  ASSERT_NE(g_TextSystem.font_pages[2], nullptr);
  EXPECT_EQ(g_TextSystem.font_pages[2], vram_find_texture(4, 0x00030a));
}

// Load areas 2 and 3 keep a set's palettes as an asset in their pool.
TEST_F(Resource, TextureSetPalettesBecomeAnAsset) {
  write(res_file_tables().weapon[3],
        fixture::link_container({{.type = 128, .id = 0x040301, .bytes = small_set()}}));
  ASSERT_EQ(res_load_sync_kind(1, 0), 0);
  const AssetSet* a = asset_find(1, 3, 4, 3);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->palette[0], g_Resource.pool_kind);
  EXPECT_EQ(a->flags, kAssetPalette);
  EXPECT_NE(vram_find_texture(9, 0x040301), nullptr);
  const uint8_t* pool = emu::to_ptr<uint8_t>(g_Resource.pool_kind);
  EXPECT_EQ(pool[11], 0);  // no textures, one palette entry
  EXPECT_EQ(pool[12], 1);
}

// The costume chunk of a synchronous object load: the context's second byte (the one that chose
// load area 2) decides whether its palettes are kept in the costume pool, whatever the kind.
TEST_F(Resource, CostumeOfAnAreaTwoObjectLoadKeepsItsPalettesByTheContextsSecondByte) {
  GameObject* object = emu::console_static<GameObject>(1);
  object->class_id = 0;
  object->kind = 1;
  // The object's own texture set, found through its asset set (load key 2: VRAM area 8).
  ASSERT_EQ(asset_register(0x1000, 132, 0, 1, 0, 0, 2), 1);
  const fixture::Bytes target = fixture::texture_set({{{7, 7, 19, 0, 1}}});
  uint8_t* target_at = emu::to_ptr<uint8_t>(0x00600000);
  std::memcpy(target_at, target.data(), target.size());
  ASSERT_NE(vram_register_set(target_at, 8, 0x000100, kVramLookUpOnly), nullptr);
  write(res_file_tables().player_object[0],
        fixture::link_container({{.type = 144, .id = 0x000000, .bytes = target}}));
  pl_data_table[0] = 0;
  ASSERT_EQ(res_load_sync_object(emu::to_addr(object), 0, 0), 0);
  EXPECT_EQ(g_Resource.object_context, 0u);
  EXPECT_EQ(pl_data_table[0], g_Resource.pool_costume);
  EXPECT_EQ(emu::to_ptr<uint8_t>(g_Resource.pool_costume)[12], 1);  // the one palette entry
}

// A synchronous load stops the objects' drawing through the player's pause source while it
// runs, and gives back only the bits that source did not hold before.
TEST_F(Resource, SyncLoadHoldsDrawingThroughThePlayersPauseSource) {
  for (uint32_t source = 0; source < kPauseSourceCount; ++source) pause_source_clear(source, ~0u);
  pause_source_set(kPauseP, 0x10);  // a forced player state already hides the parts
  pause_source_set(kPauseM, 0x0ff00000);
  write(res_file_tables().weapon[3],
        fixture::link_container({{.type = 28, .id = 0x000001, .bytes = fixture::Bytes(32, 0)}}));
  owners::freeze_at_e_block().clear();
  ASSERT_EQ(res_load_sync_kind(1, 0), 0);
  ASSERT_EQ(owners::freeze_at_e_block().size(), 1u);
  const std::vector<uint32_t>& during = owners::freeze_at_e_block()[0];
  EXPECT_EQ(during[0], 0x0ff0cff4u);
  EXPECT_EQ(during[1 + kPauseP], 0xcff4u);
  EXPECT_EQ(during[1 + kPauseM], 0x0ff00000u);
  EXPECT_EQ(pause_source(kPauseP), 0x10u);
  EXPECT_EQ(pause_source(kPauseM), 0x0ff00000u);
  EXPECT_EQ(g_System.freeze[0], 0x0ff00010u);
  pause_source_clear(kPauseP, ~0u);
  pause_source_clear(kPauseM, ~0u);
}

// Every registered type in one container, loaded into area 0 with English and difficulty 0:
// each owner is called as its type says, or not at all where language, difficulty or load area
// rule it out.
TEST_F(Resource, EveryTypeReachesItsOwner) {
  struct Entry {
    uint8_t type;
    uint32_t id;
    uint32_t param;
    fixture::Bytes bytes;
  };
  const fixture::Bytes set = small_set();
  std::vector<Entry> entries;
  const uint8_t plain[] = {3,   7,   8,   24,  25,  26,  27,  28,  29,  30,  31,  32,  33,
                           34,  35,  36,  37,  38,  45,  46,  39,  40,  41,  47,  42,  43,
                           129, 130, 131, 132, 133, 134, 135, 136, 141, 145, 146, 147, 148,
                           149, 158, 159, 192, 193, 194, 196, 197, 198, 199};
  // Model chunks are checked before they are registered, so those three carry a real one.
  const fixture::Bytes model = fixture::model_chunk({});
  // The settled-state chunk is checked too: object group D, event key 0, one 32-byte record.
  fixture::Bytes settle(48, 0);
  settle[4] = 32;
  for (uint8_t t : plain) {
    const bool is_model = t == 24 || t == 132 || t == 192;
    const uint32_t id = t == 149 ? 0x300000u | t : 0x302000u | t;
    entries.push_back({t, id, 0x0201,
                       is_model             ? model
                       : t == 149           ? settle
                       : t == 31            ? fixture::Bytes(kAreaZoneTableBytes, t)
                       : t == 35            ? fixture::Bytes(kSeAmbientChunkBytes, t)
                       : t == 41 || t == 47 ? fixture::Bytes(kSndSettingsChunkBytes, t)
                                            : fixture::Bytes(48, t)});
  }
  for (uint8_t t : {128, 137, 138, 139, 140, 142, 143, 195})
    entries.push_back({t, 0x000200u | t, 0, set});
  entries.push_back({144, 0x000000, 0, fixture::texture_set({{{7, 7, 19, 0, 1}}})});
  std::vector<fixture::Chunk> chunks;
  for (const Entry& e : entries)
    chunks.push_back({.type = e.type, .id = e.id, .param = e.param, .bytes = e.bytes});
  write(7, fixture::link_container(chunks));
  g_System.language_code = 3;
  game_difficulty = 0;
  pl_data_table[0] = pl_data_table[1] = 0;
  ASSERT_EQ(res_load_resident(), 0);

  // Where each entry went: the entries that give their memory back leave the cursor in place.
  const std::set<uint8_t> rewinds = {3,   38,  45,  46,  40,  41,  47,  128, 130,
                                     131, 144, 158, 159, 194, 195, 196, 199};
  std::map<uint8_t, uint32_t> at;
  uint32_t cursor = g_Resource.base01;
  for (const Entry& e : entries) {
    at[e.type] = cursor;
    if (!rewinds.count(e.type)) cursor += uint32_t(e.bytes.size() + 15) & ~15u;
  }
  EXPECT_EQ(g_Resource.cursor01, cursor);
  std::vector<std::string> want;
  auto add = [&](const char* fmt, auto... args) {
    char buf[96];
    std::snprintf(buf, sizeof buf, fmt, args...);
    want.push_back(buf);
  };
  const uint32_t s = 0x30;
  add("svld_data_add(%x,%x)", at[7], s);
  add("ingame_menu_bind_data(%x,%x)", at[8], s);
  add("scr_model_build(0,%x,0,%x)", at[24], at[24] + uint32_t(model.size()));
  add("cam_register_chunk(%x,%x)", at[25], s);
  add("light_manager_clear()");
  add("light_set_load(%x,%x)", at[26], s);
  add("collision_world_reset()");
  add("collision_data_load(%x,%x)", at[27], s);
  add("event_add_e_block(%x,%x)", at[28], s);
  add("moji_set_message_bank(%x)", at[30]);
  add("area_zone_table_set(%x)", at[31]);
  add("effect_register_descriptions(%x)", at[34]);
  add("se_ambient_set(%x)", at[35]);
  add("zone_nav_register(%x,%x)", at[36], s);
  add("event_add_t_block(%x,%x)", at[37], s);
  add("enemy_set_register(%x,%x)", at[45], s);  // difficulty 0: 45 only
  add("bg_push(%x,%x)", at[39], s);
  add("moji_set_secondary_bank(%x)", at[40]);
  add("snd_area_settings_load(%x)", at[41]);  // not 47, which is Japanese
  add("moji_push_message_bank(%x)", at[42]);
  add("screfc_load_set(%x,%x)", at[43], s);
  add("effect_register_data(%x,20,30,%x)", at[130], s);
  add("se_bank_transfer(83,%x,0)", at[131]);
  add("snd_driver_wait()");
  add("snd_driver_wait()");
  add("seqreg_add_sequence(%x,8d,20,30)", at[141]);
  add("seqreg_add_param(%x,91,20,30)", at[145]);
  add("seqreg_add_sequence(%x,93,20,30)", at[147]);
  add("settle_store_add(%x,30,95,0,30)", at[149]);
  add("se_bank_transfer(9f,%x,0)", at[159]);  // not 158, which is Japanese
  add("snd_driver_wait()");
  add("snd_driver_wait()");
  add("anim_texture_load(%x,%x,3020c1,1,2)", at[193], s);
  add("se_bank_transfer(c2,%x,1)", at[194]);  // not 199, which is Japanese
  // The body is refused at the second step, which ends the load: no wait after it.
  add("snd_driver_wait()");
  add("effect_register_data(%x,20,30,%x)", at[196], s);
  EXPECT_EQ(owners::calls(), want);

  // The slots, the trigger data and the player table (type 146 acts in load area 2 only).
  EXPECT_EQ(g_Resource.slots[kSlot25], at[25]);
  EXPECT_EQ(g_Resource.slots[kSlot30], at[42]);
  EXPECT_EQ(g_Resource.slots[kSlot32], at[32]);
  EXPECT_EQ(g_Resource.slots[kSlot33], at[33]);
  EXPECT_EQ(g_Resource.slots[kSlot36], at[36]);
  EXPECT_EQ(g_MapTriggers.conditions.addr, at[29]);
  EXPECT_EQ(g_MapTriggers.condition_count, 1u);  // 48 bytes: one 44-byte entry
  EXPECT_EQ(pl_data_table[0], 0u);

  // Asset sets under (type, byte 2, byte 3) and load key 1.
  for (uint8_t t : {129, 132, 133, 134, 135, 136, 192, 197, 198}) {
    const AssetSet* a = asset_find(t, 0x20, 0x30, 1);
    ASSERT_NE(a, nullptr) << int(t);
    const uint32_t got = t == 129               ? a->extra
                         : t == 132 || t == 192 ? a->model
                         : t == 197             ? a->palette[0]
                         : t == 198             ? a->data[0]
                                                : a->data[t - 133];
    EXPECT_EQ(got, at[t]) << int(t);
  }
  // Texture sets: 128 and 195 in VRAM area 0 (load area 0), 137-143 in areas 2-7 with their
  // group bits; the costume upload has no object and does nothing.
  const std::pair<uint8_t, uint32_t> sets[] = {{128, 0}, {195, 0}, {137, 2}, {138, 3},
                                               {139, 4}, {140, 5}, {142, 6}, {143, 7}};
  for (const auto& [t, area] : sets) {
    const TextureRecord* r = vram_find_texture(area, 0x000200u | t);
    ASSERT_NE(r, nullptr) << int(t);
    EXPECT_EQ(r->set->kept_data, area >= 2 ? at[t] : 0u) << int(t);  // the group sets keep data
  }
  EXPECT_EQ(g_System.state_a & 0xfc00000u,
            0x8000000u | 0x4000000u | 0x2000000u | 0x1000000u | 0x400000u);
  EXPECT_EQ(g_Resource.object_context, 0u);
}

}  // namespace

// A stage model whose counts or offsets reach past its bytes is refused with one report.
TEST_F(Resource, DamagedStageModelIsNotBuilt) {
  test::BoxRecorder boxes;
  const fixture::Bytes good = fixture::model_chunk({});
  fixture::Bytes past_end = good;
  const uint32_t strips_at = fixture::model_record_offset(0) + 0x20;
  const uint32_t beyond = uint32_t(good.size());
  std::memcpy(past_end.data() + strips_at, &beyond, 4);
  fixture::Bytes too_many = good;
  uint32_t descriptor;
  std::memcpy(&descriptor, good.data() + strips_at, 4);
  too_many[descriptor] = 0xFF;  // vertex count 0x7FFF against 16 vertices of arrays
  too_many[descriptor + 1] = 0x7F;
  write(7, fixture::link_container({{.type = 24, .id = 0x200301, .bytes = past_end},
                                    {.type = 24, .id = 0x200302, .bytes = too_many},
                                    {.type = 24, .id = 0x200303, .bytes = good}}));
  ASSERT_EQ(res_load_resident(), 0);
  auto built = owners::named("scr_model_build");
  EXPECT_EQ(built.size(), 1u);
  EXPECT_EQ(boxes.reports("class\\c_model", 903), 1u);
  EXPECT_EQ(boxes.reports("class\\c_model", 904), 1u);
}
