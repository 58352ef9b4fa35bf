// The companion lists through the game's own area load: which placements of file 481 an area,
// door and enemy set select, the characters made from them, the sb06 points of file 406, and
// malformed files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "area_harness.h"
#include "class/c_pause.h"
#include "diag/dbg_output.h"
#include "fixtures/sb_list_builder.h"
#include "game/object/object_manager.h"
#include "game/player/sb_lists.h"
#include "game/player/sb_work.h"
#include "game/player/sb_world.h"
#include "game/resource/c_resource.h"
#include "game/resource/c_resource_files.h"
#include "program_startup.h"
#include "sdk/file_names.h"

namespace {

using fixture::SbListArea;
using fixture::SbPlacementSpec;
using fixture::SbPointSpec;

// load_here() enters this area by this door with this enemy set, and here() stamps the same door
// and set on its records. A record from here() therefore passes those two filters unless a test
// changes it.
constexpr uint16_t kArea = 0x301;
constexpr uint8_t kDoor = 2, kSet = 1;
// SetUp sets the first two flags and clears the last two before each test, so a record's
// conditions can name flags whose state is known.
constexpr uint32_t kSetFlag = 3001, kSetFlag2 = 3002, kClearFlag = 3003, kClearFlag2 = 3004;

// The table's names may hold backslashes, which are turned into slashes so that the name splits
// into folders under the start-up's image on every host.
std::filesystem::path file_path(int32_t id) {
  std::string name = FileNameTableEntry(id);
  for (char& c : name)
    if (c == '\\') c = '/';
  return test::program_startup().image / name;
}

// Replaces any earlier contents. The stream is a temporary that closes at the end of its
// statement, so the bytes are on disk before the next load reads them.
void write_file(int32_t id, const std::vector<uint8_t>& b) {
  const std::filesystem::path p = file_path(id);
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary)
      .write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

// The search moves on by one character after each hit, so overlapping matches count too: "aa"
// occurs twice in "aaa".
size_t count_of(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

SbPlacementSpec here(uint8_t param, uint8_t cond = 0, uint32_t a = 0, uint32_t b = 0,
                     uint32_t c = 0) {
  SbPlacementSpec p;
  p.param = param;
  p.door = kDoor;
  p.emset = kSet;
  p.cond = cond;
  p.flag_a = a;
  p.flag_b = b;
  p.flag_c = c;
  return p;
}

// Each test writes file 481 or 406 into the image, runs the real area load and then looks at the
// selection, the points or the characters made. Disk files, the lists' kept data and live
// companions all outlast a load, so SetUp and TearDown clear all three; a test that loads several
// times must clear what it does not want carried over.
class CompanionLists : public areatest::AreaHarness {
 protected:
  void SetUp() override {
    AreaHarness::SetUp();
    clear_companions();
    std::filesystem::remove(file_path(kSbPlacementFile));
    std::filesystem::remove(file_path(kSbPointFile));
    // Deleting the file is not enough: once read, its contents are kept and would still select
    // records in this test.
    sb_lists_reset();
    flag(kSetFlag);
    flag(kSetFlag2);
    flag(kClearFlag, false);
    flag(kClearFlag2, false);
    // Gives kinds 0, 2 and 3 something to be built from. Kind 5 is left out, and the failed
    // creation test depends on that.
    for (uint8_t k : {0, 2, 3}) stage_object_set(kSbClass, k, 0);
    // The start-up's requests, seen on their way.
    program_world_ = sb_world();
    // The hook below captures nothing, so it finds the fixture through this pointer, which must be
    // set before the hook is installed.
    g_self = this;
    // A copy of the program's table with one entry replaced. The replacement records the request
    // and passes it on to the saved table, so loading goes on as usual.
    SbWorld seen = program_world_;
    seen.request_kind = [](int32_t cls, int32_t kind) {
      g_self->requests.emplace_back(cls, kind);
      g_self->program_world_.request_kind(cls, kind);
    };
    sb_world_install(seen);
  }
  void TearDown() override {
    clear_companions();
    std::filesystem::remove(file_path(kSbPlacementFile));
    std::filesystem::remove(file_path(kSbPointFile));
    sb_lists_reset();
    // The failed creation test sets this event bit. Left on, it would keep later loads from
    // placing anything.
    state_word_a() &= ~0x40000000u;
    sb_world_install(program_world_);
    AreaHarness::TearDown();
  }
  std::vector<std::pair<int32_t, int32_t>> requests;
  SbWorld program_world_{};
  static inline CompanionLists* g_self = nullptr;
  // The walk keeps its position outside this function, since obj_next() takes no argument. The
  // objects are therefore collected first and destroyed only when the walk is over.
  static void clear_companions() {
    std::vector<GameObject*> all;
    for (GameObject* o = obj_first(kSbClass); o; o = obj_next()) all.push_back(o);
    for (GameObject* o : all) obj_destroy(o);
    obj_remove_marked_all();
  }
  // The area, door and enemy set must be in place before load(), because the selection compares
  // the records with them.
  void load_here() {
    enter(kArea, kDoor);
    emset(kSet);
    load();
  }
  // Tests give each record its own param, so this list tells which records were selected and in
  // what order.
  static std::vector<uint8_t> selected_params() {
    std::vector<uint8_t> out;
    for (uint32_t i = 0; i < sb_selection_count(); ++i) out.push_back(sb_selection()[i].param);
    return out;
  }
  static std::vector<SbWork*> companions() {
    std::vector<SbWork*> out;
    for (GameObject* o = obj_first(kSbClass); o; o = obj_next()) out.push_back(sb_of(o));
    return out;
  }
};

// Scores 0, 1 and 2 are refused and 3 or more is taken. Score -1 is taken as well, because read as
// unsigned it is the largest value, not one below 0.
TEST_F(CompanionLists, TheScoreSelectsAsUnsignedAndTheDoorAndEnemySetFilterEveryRecord) {
  struct Case {
    uint8_t cond;
    uint32_t a, b, c;
    bool selected;
  } cases[] = {
      {0, 0, 0, 0, true},                            // all flags 0
      {0, kClearFlag, 0, 0, false},                  // score 2
      {1, kClearFlag, kSetFlag, kClearFlag2, true},  // score 3 or more
      {1, kClearFlag, 0, 0, true},                   // the same, flags b and c 0
      {1, kSetFlag, kClearFlag, kClearFlag2, true},  // score -1
      {1, kSetFlag, kSetFlag2, kClearFlag, false},   // score 0
      {3, kSetFlag, kClearFlag, 0, false},           // score 1
      {0, kSetFlag, kSetFlag2, 0, true},             // all set or 0
  };
  std::vector<SbPlacementSpec> records;
  std::vector<uint8_t> expected;
  uint8_t param = 1;
  for (const Case& c : cases) {
    SbPlacementSpec p = here(param, c.cond, c.a, c.b, c.c);
    records.push_back(p);
    if (c.selected) expected.push_back(param);
    // Each case adds two copies that differ only in door or enemy set. They carry param 100 and
    // up, so the copies of case 1 would show as 101 if a filter let them through.
    SbPlacementSpec wrong_door = p, wrong_set = p;
    wrong_door.door = kDoor + 1;
    wrong_set.emset = kSet + 1;
    wrong_door.param = wrong_set.param = uint8_t(100 + param);
    records.push_back(wrong_door);
    records.push_back(wrong_set);
    ++param;
  }
  // A second index record of the same area is never looked at.
  write_file(kSbPlacementFile,
             fixture::sb_placement_file({{kArea, records}, {kArea, {here(200)}}}));
  load_here();
  EXPECT_EQ(selected_params(), expected);
  // The count covers the area's records before any filter: 8 cases of 3 records make 24. The
  // record under the second index entry is not among them.
  EXPECT_EQ(sb_placement_found().count, records.size());
}

TEST_F(CompanionLists, TheFileIsReadOncePerGameAndAFailedReadIsTriedAgain) {
  load_here();  // no file: nothing selected, nothing kept
  EXPECT_EQ(sb_selection_count(), 0u);
  write_file(kSbPlacementFile, fixture::sb_placement_file({{kArea, {here(1)}}}));
  load_here();
  EXPECT_EQ(selected_params(), std::vector<uint8_t>{1});
  // Only the file on disk changes here. The next load must still select param 1 from the kept
  // contents, and param 2 appears only after the reset.
  write_file(kSbPlacementFile, fixture::sb_placement_file({{kArea, {here(2)}}}));
  load_here();
  EXPECT_EQ(selected_params(), std::vector<uint8_t>{1}) << "the second load read the file again";
  sb_lists_reset();
  load_here();
  EXPECT_EQ(selected_params(), std::vector<uint8_t>{2});
}

TEST_F(CompanionLists, PlacedCharactersTakeTheRecordWithTheLevelCappedAndAskForTheirData) {
  SbPlacementSpec a = here(7);
  a.kind = 2;
  a.variant = 1;
  a.weapon = 5;
  // Above the cap: both the weapon's level and the placement's level are expected to come out as
  // 2.
  a.level = 5;
  a.facing = 0x321;
  a.pos[0] = 100.0f;
  a.home[2] = -50.0f;
  a.home_radius = 300.0f;
  SbPlacementSpec b = here(8);
  b.kind = 3;
  // A character with weapon 0xff asks for no weapon file, which is why the requests below hold one
  // weapon entry for two characters.
  b.weapon = 0xff;
  write_file(kSbPlacementFile, fixture::sb_placement_file({{kArea, {a, b}}}));
  const ResFileTables& t = res_file_tables();
  load_here();
  const std::vector<SbWork*> made = companions();
  ASSERT_EQ(made.size(), 2u);
  SbWork* w = made[0];
  EXPECT_EQ(w->kind, 2);
  EXPECT_EQ(w->sub, 1);
  EXPECT_EQ(sb_block(w)->weapon_kind, 5);
  EXPECT_EQ(sb_block(w)->weapon_level, 2);
  EXPECT_EQ(w->sb.place_level, 2);
  EXPECT_EQ(w->sb.place_param, 7);
  EXPECT_EQ(w->sb.place_word, 0xffu);
  EXPECT_EQ(w->angles.y, 0x321);
  EXPECT_FLOAT_EQ(w->position.x, 100.0f);
  EXPECT_FLOAT_EQ(w->position.w, 1.0f);
  EXPECT_FLOAT_EQ(w->sb.home_point.z, -50.0f);
  EXPECT_FLOAT_EQ(w->sb.home_radius, 300.0f);
  EXPECT_EQ(w->hp, 128);
  EXPECT_EQ(w->hp_max, 128);
  EXPECT_EQ(made[1]->sb.place_weapon, 0xff);
  EXPECT_TRUE(res_id_listed(t.sb[2]));
  // A weapon's entry lies at three times its kind, so weapon 5 is at 15. The capped level 2 is not
  // added to the index.
  EXPECT_TRUE(res_id_listed(t.weapon[5 * 3]));
  // The character's file, its weapon's, then the second character's file alone.
  EXPECT_EQ(requests, (std::vector<std::pair<int32_t, int32_t>>{{1, 2}, {4, 5}, {1, 3}}));
}

// The bad record stands between two good ones, so the result shows both that the first character
// stays and that the third is never tried.
TEST_F(CompanionLists, AFailedCreationStopsThePlacementAndKeepsTheCharactersMadeBefore) {
  SbPlacementSpec made = here(1), not_made = here(2), after = here(3);
  not_made.kind = 5;  // no asset set: its object cannot be built
  write_file(kSbPlacementFile, fixture::sb_placement_file({{kArea, {made, not_made, after}}}));
  load_here();
  // The load has already placed the first character. Clearing it means the one counted below comes
  // from the direct call, which works from the selection the load left behind.
  clear_companions();
  EXPECT_EQ(sb_place_room(), 0);
  ASSERT_EQ(companions().size(), 1u);
  EXPECT_EQ(companions()[0]->sb.place_param, 1);
  // While an event runs nothing is placed, and that is no failure.
  clear_companions();
  state_word_a() |= 0x40000000u;
  EXPECT_EQ(sb_place_room(), 1);
  EXPECT_TRUE(companions().empty());
}

TEST_F(CompanionLists, TheAreaPointsAreCopiedInOrderAndAnAreaWithoutThemHasNone) {
  std::vector<SbPointSpec> points(3);
  // Two bytes far apart are marked in each point, 10, 11, 12 and 0, 1, 2, so a short copy or a
  // wrong order shows. The other area's point comes first in the file and must be passed over.
  for (uint8_t i = 0; i < 3; ++i) points[i].bytes[0] = uint8_t(10 + i), points[i].bytes[127] = i;
  write_file(kSbPointFile, fixture::sb_point_file({{0x205, {SbPointSpec{}}}, {kArea, points}}));
  load_here();
  EXPECT_EQ(sb06_point_status(), kSbPointsCopied);
  ASSERT_EQ(sb06_point_count(), 3u);
  for (uint8_t i = 0; i < 3; ++i) {
    EXPECT_EQ(sb06_points()[i].bytes[0], 10 + i);
    EXPECT_EQ(sb06_points()[i].bytes[127], i);
  }
  // Another area reads nothing without game flag 274; with it, an area without points gets
  // status 4.
  flag(274);
  enter(0x302, 0);
  load();
  // Put back at once, since this fixture's own SetUp and TearDown do not touch flag 274.
  flag(274, false);
  EXPECT_EQ(sb06_point_status(), kSbPointsNone);
  EXPECT_EQ(sb06_point_count(), 0u);
}

// File 481 has 12,296 bytes set aside: one byte more is refused, though the buffer's last sector
// would hold it.
TEST_F(CompanionLists, APlacementFileLargerThanItsSetAsideBytesIsRefused) {
  struct Case {
    size_t bytes;
    uint32_t reports, selected;
  } cases[] = {{12296, 0, 1}, {12297, 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    // A report is given only once until forgotten, so without this a repeated one would stay
    // silent and be counted as 0.
    DbgReportOnceForgetAll();
    sb_lists_reset();
    std::vector<uint8_t> file = fixture::sb_placement_file({{kArea, {here(1)}}});
    // Makes sure that the resize only pads. Both cases then hold the same valid record and differ
    // by a single byte of size.
    ASSERT_LE(file.size(), c.bytes);
    file.resize(c.bytes);
    write_file(kSbPlacementFile, file);
    testing::internal::CaptureStderr();
    load_here();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(count_of(err, "Error sb_placement"), c.reports) << err;
    EXPECT_EQ(sb_selection_count(), c.selected);
    clear_companions();
  }
}

// Each malformed file loads without reading or writing past the buffers (AddressSanitizer
// watches), with its report, keeping what lies inside.
TEST_F(CompanionLists, MalformedFilesAreCutToTheirBytesWithOneReportEach) {
  // Seventy records that all pass the filters, more than the selection holds: 65 are kept and the
  // last five dropped, with one report for them together.
  std::vector<SbPlacementSpec> seventy;
  for (int i = 0; i < 70; ++i) seventy.push_back(here(uint8_t(i)));
  // Its neighbour here(1) is valid and must still be selected, so a bad kind costs only its own
  // record.
  SbPlacementSpec kind9 = here(2);
  kind9.kind = 9;
  std::vector<SbPointSpec> fifty(50);
  // An empty vector means that file is not written for the case. Damage inside a file that fits
  // keeps the readable records, while a file too large for the buffer is refused whole and selects
  // 0.
  struct Case {
    const char* name;
    std::vector<uint8_t> placements, points;
    const char* report;
    uint32_t selected, point_count;
  } cases[] = {
      {"index count past the end",
       fixture::sb_placement_file({{kArea, {here(1)}}}, 700),
       {},
       "sb_placement",
       1,
       0},
      {"offset past the end",
       fixture::sb_placement_file({{kArea, {here(1)}, std::nullopt, 0x7ffffff0u}}),
       {},
       "sb_placement",
       0,
       0},
      {"count past the end",
       fixture::sb_placement_file({{kArea, {here(1)}, 1000000u}}),
       {},
       "sb_placement",
       1,
       0},
      {"70 selected records",
       fixture::sb_placement_file({{kArea, seventy}}),
       {},
       "sb_placement",
       65,
       0},
      {"kind 9", fixture::sb_placement_file({{kArea, {here(1), kind9}}}), {}, "sb_placement", 1, 0},
      {"larger than the buffer",
       fixture::sb_placement_file({{kArea, seventy}, {0x998, seventy}, {0x999, seventy}}),
       {},
       "sb_placement",
       0,
       0},
      {"50 points", {}, fixture::sb_point_file({{kArea, fifty}}), "sb06_points", 0, 0},
  };
  // 50 points do not fit the point file's buffer: the file is refused before any range check.
  std::vector<SbPointSpec> forty_seven(47);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DbgReportOnceForgetAll();
    sb_lists_reset();
    if (!c.placements.empty()) write_file(kSbPlacementFile, c.placements);
    if (!c.points.empty()) write_file(kSbPointFile, c.points);
    testing::internal::CaptureStderr();
    load_here();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(count_of(err, std::string("Error ") + c.report), 1u) << err;
    EXPECT_EQ(sb_selection_count(), c.selected);
    EXPECT_EQ(sb06_point_count(), c.point_count);
    clear_companions();
    // Without the removal the points case, which writes no placement file, would load the
    // oversized one of the case before it and report that too.
    std::filesystem::remove(file_path(kSbPlacementFile));
    std::filesystem::remove(file_path(kSbPointFile));
  }
  // 47 points fit the buffer but claiming 50 of them is cut at the bytes there.
  DbgReportOnceForgetAll();
  sb_lists_reset();
  // The last argument is the count written in the index, 50, while only 47 points follow it. The
  // copy must stop at 47.
  std::vector<uint8_t> claimed = fixture::sb_point_file({{kArea, forty_seven, 50u}});
  write_file(kSbPointFile, claimed);
  testing::internal::CaptureStderr();
  load_here();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(count_of(err, "Error sb06_points"), 1u) << err;
  EXPECT_EQ(sb06_point_count(), 47u);
}

}  // namespace
