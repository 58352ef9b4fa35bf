#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "game/menu/menu_services.h"
#include "game/menu/save_card.h"
#include "game/menu/save_format.h"
#include "game/menu/svld_internal.h"
#include "game/stage/area_state.h"
#include "platform/os/file.h"
#include "sdk/memcard.h"
#include "support/box_recorder.h"
#include "svld_world.h"

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kConfirm = 0x1, kCancel = 0x2, kLeft = 0x10, kRight = 0x20;
constexpr uint8_t kChoosing = 6;

using test::svld_recorder;

// The card library's listing with "SAVE" moved behind every other entry, `max` at a time.
int32_t listing_save_last(int32_t port, int32_t slot, const char* name, uint32_t mode, int32_t max,
                          McDirEntry* table) {
  static std::vector<McDirEntry> ordered;
  static size_t next = 0;
  McDirEntry all[96] = {};
  if (mode == 0) {
    sceMcGetDir(port, slot, name, 0, 96, all);
    ordered.clear();
    next = 0;
    for (const McDirEntry& e : all)
      if (e.name[0] && std::strcmp(e.name, "SAVE") != 0) ordered.push_back(e);
    for (const McDirEntry& e : all)
      if (std::strcmp(e.name, "SAVE") == 0) ordered.push_back(e);
  }
  const int32_t n = std::min<int32_t>(max, int32_t(ordered.size() - next));
  // The library's own listing, cut to as many entries, leaves their count as the result.
  const int32_t r = sceMcGetDir(port, slot, name, 0, n, all);
  for (int32_t i = 0; i < n; ++i) table[i] = ordered[next++];
  return r;
}
constexpr McCardCalls kSaveLastCalls = {
    sceMcInit,   McGetCardInfo,     McGetLastResult, sceMcOpen,        sceMcClose, McCloseDiscard,
    McKeepAside, sceMcSeek,         sceMcRead,       sceMcWrite,       sceMcFlush, sceMcMkdir,
    sceMcChdir,  listing_save_last, sceMcFormat,     sceMcGetEntSpace,
};

class SvldScreen : public test::SvldWorld {
 protected:
  SaveScreenState& scr() { return g_SaveLoad.screen; }
  // Frames until the slot list waits for the player.
  void until_choosing(const std::function<int32_t()>& screen) {
    ASSERT_GT(run(screen, [&](int32_t) { return list_waiting(); }), 0) << "no list";
  }
  static bool list_waiting() {
    return g_SaveLoad.screen.sub_state == 1 && g_SaveLoad.sub_step == kChoosing;
  }
  // One frame with a button on the repeat word, then one without.
  void press(const std::function<int32_t()>& screen, uint32_t pressed, uint32_t repeat) {
    pads(pressed, repeat);
    begin_frame();
    screen();
    pads(0, 0);
  }
  bool opened(int32_t m) const {
    const auto& v = svld_recorder().messages;
    return std::find(v.begin(), v.end(), m) != v.end();
  }
  // The boot to its end; its question (message 100) is answered "go on without loading".
  bool boot() {
    return run(svld_screen_boot, [&](int32_t r) {
             if (opened(100)) svld_recorder().answer = 1;
             return r != 0;
           }) > 0;
  }
  // The save screen from its start: the game saved into `slot`, then the screen left.
  void save_into(uint8_t slot) {
    until_choosing(svld_screen_save);
    for (int k = 0; k < 10 && scr().slot_cursor != slot; ++k) press(svld_screen_save, 0, kRight);
    ASSERT_EQ(scr().slot_cursor, slot);
    svld_recorder().messages.clear();
    press(svld_screen_save, kConfirm, 0);
    svld_recorder().answer = 1;
    ASSERT_GT(run(svld_screen_save, [&](int32_t) { return list_waiting() && opened(51); }), 0)
        << "not saved";
    press(svld_screen_save, kCancel, 0);
    ASSERT_GT(run(svld_screen_save, [](int32_t r) { return r == 0; }), 0);
  }
  // The load screen from its start: slot `slot` chosen and loaded; the screen's result.
  int32_t load(uint8_t slot) {
    until_choosing(svld_screen_load);
    for (int k = 0; k < 10 && scr().slot_cursor != slot; ++k) press(svld_screen_load, 0, kRight);
    if (scr().slot_cursor != slot) return 0;
    press(svld_screen_load, kConfirm, 0);
    svld_recorder().answer = 1;
    int32_t last = 0;
    run(svld_screen_load, [&](int32_t r) { return (last = r) != 0; });
    return last;
  }
  fixture::SaveBytes card_bytes(const fs::path& p) const {
    std::ifstream in(p, std::ios::binary);
    return fixture::SaveBytes(std::istreambuf_iterator<char>(in), {});
  }
};

// A file whose used slots hold games in areas 0x100 + slot.
fixture::SaveBytes games_file(std::initializer_list<uint32_t> used) {
  fixture::SaveFileSpec spec;
  for (uint32_t n : used) {
    spec.blocks[n] = fixture::SaveBytes(fixture::kSaveBlockSize);
    spec.blocks[n][offsetof(SaveBlock, area)] = uint8_t(n);
    spec.blocks[n][offsetof(SaveBlock, area) + 1] = 1;
    spec.directory[48 * n] = 1;
  }
  return fixture::save_file(spec);
}

TEST_F(SvldScreen, BootOnAnEmptyFolderCreatesTheFileReadsItBackAndRunsTheProbes) {
  fs::create_directories(dir_ / "BESLES-73816");
  write(dir_ / "BESLES-74290" / "BESLES-74290", fixture::title_a_file(0x01));
  int32_t last = 0;
  ASSERT_GT(run(svld_screen_boot, [&](int32_t r) { return (last = r) != 0; }), 0);
  EXPECT_EQ(last, 1);
  ASSERT_TRUE(fs::exists(save_path()));
  EXPECT_EQ(fs::file_size(save_path()), kSaveFileBytes);
  // The profile came back from the card's header, and both probes found their files.
  EXPECT_TRUE(save_sealed(&save_buffers().header, sizeof(SaveHeader)));
  EXPECT_EQ(g_SaveLoad.unlock[kProfileOwnDirectory], 1);
  EXPECT_EQ(g_SaveLoad.unlock[kProfileTitleA], 2);
  EXPECT_EQ(g_SaveLoad.error_mode, 0);
}

TEST_F(SvldScreen, LoadScreenWithoutAUsedSlotClosesWithoutTheList) {
  write_save({});
  int32_t last = 0;
  ASSERT_GT(run(svld_screen_load, [&](int32_t r) { return (last = r) != 0; }), 0);
  EXPECT_EQ(last, -1);
  EXPECT_FALSE(opened(39));
}

TEST_F(SvldScreen, LoadListSkipsUnusedSlotsBothWays) {
  write_save({2, 7});
  until_choosing(svld_screen_load);
  EXPECT_TRUE(opened(39));
  EXPECT_EQ(scr().slot_cursor, 2);
  const struct {
    uint32_t button;
    uint8_t cursor;
  } steps[] = {{kRight, 7}, {kRight, 2}, {kLeft, 7}};
  for (const auto& s : steps) {
    press(svld_screen_load, 0, s.button);
    EXPECT_EQ(scr().slot_cursor, s.cursor);
    EXPECT_EQ(svld_recorder().sounds.back(), 0x0007080Fu);
  }
  // Cancel leaves with -1.
  press(svld_screen_load, kCancel, 0);
  int32_t last = 0;
  ASSERT_GT(run(svld_screen_load, [&](int32_t r) { return (last = r) != 0; }), 0);
  EXPECT_EQ(last, -1);
}

TEST_F(SvldScreen, LoadListMovesByDirection) {
  write_save({1, 4, 8});
  until_choosing(svld_screen_load);
  EXPECT_EQ(scr().slot_cursor, 1);
  const struct {
    uint32_t button;
    uint8_t cursor;
  } steps[] = {{kLeft, 8}, {kLeft, 4}, {kRight, 8}, {kRight, 1}};
  for (const auto& s : steps) {
    press(svld_screen_load, 0, s.button);
    EXPECT_EQ(scr().slot_cursor, s.cursor);
  }
}

// A folder of more than 32 entries lists "SAVE" past them; the screen still finds it.
TEST_F(SvldScreen, SaveBeyondAFullListingIsStillFound) {
  write_save({6});
  for (int i = 0; i < 40; ++i) std::ofstream(dir_ / "SAVE" / ("F" + std::to_string(i))) << "x";
  mc_card_calls_install(&kSaveLastCalls);
  until_choosing(svld_screen_load);
  // Found in the listing's continuation, past the first 32 entries.
  EXPECT_GE(mc_dir_find(0, "SAVE"), 0);
  EXPECT_LT(g_McState.ports[0].entry_count, int32_t(kMcEntries));
  EXPECT_EQ(scr().slot_cursor, 6);
}

TEST_F(SvldScreen, LoadingASlotAppliesItAndAnswersOne) {
  write_save({5});
  until_choosing(svld_screen_load);
  press(svld_screen_load, kConfirm, 0);
  EXPECT_TRUE(opened(40));
  svld_recorder().answer = 1;
  int32_t last = 0;
  ASSERT_GT(run(svld_screen_load, [&](int32_t r) { return (last = r) != 0; }), 0);
  EXPECT_EQ(last, 1);
  EXPECT_TRUE(opened(43));
  EXPECT_NE(std::count(svld_recorder().sounds.begin(), svld_recorder().sounds.end(), 0x0807080Fu),
            0);
}

TEST_F(SvldScreen, SaveListVisitsAllTenSlotsAndWraps) {
  write_save({});
  until_choosing(svld_screen_save);
  EXPECT_TRUE(opened(47));
  EXPECT_EQ(scr().slot_cursor, 0);
  press(svld_screen_save, 0, kLeft);
  EXPECT_EQ(scr().slot_cursor, 9);
  press(svld_screen_save, 0, kRight);
  EXPECT_EQ(scr().slot_cursor, 0);
  EXPECT_EQ(svld_recorder().sounds.back(), 0x0000030Fu);
}

TEST_F(SvldScreen, SavingIntoASlotShowsItUsedWithTheStoredCount) {
  write_save({1}, 7);
  until_choosing(svld_screen_save);
  for (int k = 0; k < 4; ++k) press(svld_screen_save, 0, kRight);
  ASSERT_EQ(scr().slot_cursor, 4);
  g_SaveLoad.save_counter = 12;
  press(svld_screen_save, kConfirm, 0);
  EXPECT_TRUE(opened(48));  // an empty slot
  svld_recorder().answer = 1;
  ASSERT_GT(run(svld_screen_save, [&](int32_t) { return list_waiting(); }), 0);
  EXPECT_TRUE(opened(51));
  const SlotSummary& shown = g_SaveLoad.directories[0].slots[4];
  EXPECT_EQ(shown.in_use, 1);
  EXPECT_EQ(shown.save_count, 12);
  EXPECT_EQ(g_SaveLoad.save_counter, 13);
  // What the card holds is what the list shows.
  std::ifstream in(save_path(), std::ios::binary);
  SaveDirectory d;
  in.seekg(kSaveDirectoryAt);
  in.read(reinterpret_cast<char*>(&d), sizeof d);
  EXPECT_EQ(d.slots[4].in_use, 1);
  EXPECT_EQ(d.slots[4].save_count, shown.save_count);
  // Cancel ends the save screen (0).
  press(svld_screen_save, kCancel, 0);
  int32_t last = 1;
  ASSERT_GT(run(svld_screen_save, [&](int32_t r) { return (last = r) == 0; }), 0);
}

// A file the screens cannot use (no whole directory in it or in a previous save) does not block
// saving: it is kept aside whole, a new file is made, and the save point saves into it.
TEST_F(SvldScreen, AFileDamagedPastUseIsKeptAsideAndTheGameSavesAgain) {
  fixture::SaveBytes garbage(kSaveFileBytes);
  uint32_t x = 12345;
  for (uint8_t& b : garbage) b = uint8_t((x = x * 1103515245u + 12345u) >> 16);
  fixture::SaveBytes bad_directory = games_file({3});
  bad_directory[kSaveDirectoryAt + 5] ^= 0x55;
  const struct {
    const char* what;
    const fixture::SaveBytes& bytes;
    bool previous;  // a previous save as damaged beside it
  } cases[] = {{"garbage", garbage, false}, {"directory in both files", bad_directory, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    write(save_path(), c.bytes);
    fs::remove(dir_ / "SAVE" / kSavePreviousName);
    if (c.previous) write(dir_ / "SAVE" / kSavePreviousName, c.bytes);
    svld_recorder().messages.clear();
    g_AreaState.area = 0x145;
    save_into(2);
    EXPECT_FALSE(opened(38)) << "damage shown";
    EXPECT_EQ(card_bytes(dir_ / "SAVE" / kSaveDamagedName), c.bytes);
    g_AreaState.area = 0;
    EXPECT_EQ(load(2), 1);
    EXPECT_EQ(g_SaveLoad.loaded.area, 0x145);
  }
}

// One damaged header byte, no previous save: the slots that pass their checks stay reachable,
// each loads its game, and a save writes a new header beside them, keeping the damaged file.
TEST_F(SvldScreen, ADamagedHeaderLeavesTheSlotsLoadableAndSaving) {
  fixture::SaveBytes bytes = games_file({1, 4, 7});
  bytes[7] ^= 0x11;
  write(save_path(), bytes);
  for (uint8_t slot : {1, 4, 7}) {
    SCOPED_TRACE(int(slot));
    g_AreaState.area = 0;
    EXPECT_EQ(load(slot), 1);
    EXPECT_EQ(g_SaveLoad.loaded.area, 0x100 + slot);
  }
  EXPECT_FALSE(opened(38));
  g_AreaState.area = 0x222;
  save_into(2);
  const fixture::SaveBytes now = card_bytes(save_path());
  ASSERT_EQ(now.size(), kSaveFileBytes);
  EXPECT_TRUE(save_sealed(now.data(), sizeof(SaveHeader)));
  for (uint32_t n : {1u, 4u, 7u}) {
    const uint32_t at = fixture::save_slot_offset(n);
    EXPECT_TRUE(std::equal(&now[at], &now[at] + sizeof(SaveBlock), &bytes[at])) << n;
  }
  EXPECT_EQ(card_bytes(dir_ / "SAVE" / kSaveDamagedName), bytes);
  EXPECT_EQ(load(4), 1);
  EXPECT_EQ(g_SaveLoad.loaded.area, 0x104);
}

// The profile save on a damaged header writes a new one: the slots and the directory stay.
TEST_F(SvldScreen, ProfileSaveOnADamagedHeaderWritesANewOne) {
  fixture::SaveBytes bytes = games_file({3});
  bytes[7] ^= 0x11;  // the header's checksum fails
  write(save_path(), bytes);
  int32_t last = 1;
  ASSERT_GT(run(
                svld_screen_title, [&](int32_t r) { return (last = r) == 0; }, 3000),
            0)
      << "the screen never ended";
  EXPECT_EQ(scr().saved, 1);
  EXPECT_TRUE(opened(51));
  const fixture::SaveBytes now = card_bytes(save_path());
  ASSERT_EQ(now.size(), bytes.size());
  EXPECT_TRUE(save_sealed(now.data(), sizeof(SaveHeader)));
  EXPECT_TRUE(
      std::equal(now.begin() + sizeof(SaveHeader), now.end(), bytes.begin() + sizeof(SaveHeader)));
  EXPECT_EQ(card_bytes(dir_ / "SAVE" / kSaveDamagedName), bytes);
}

// A first creation that failed for want of room leaves no file behind; the next boot with room
// creates it, and the save point saves into it.
TEST_F(SvldScreen, AFailedFirstCreationIsMadeAtTheNextBoot) {
  os::set_io_fault_hook([](os::IoOp op, uint64_t, uint32_t) {
    return op == os::IoOp::Write ? os::IoFault{0, ENOSPC} : os::IoFault{};
  });
  ASSERT_TRUE(boot());
  os::set_io_fault_hook(nullptr);
  EXPECT_TRUE(opened(19));
  EXPECT_FALSE(fs::exists(save_path()));
  // An empty file, as older builds left after such a boot, is taken as none all the same.
  for (bool empty_file : {false, true}) {
    SCOPED_TRACE(empty_file ? "an empty file" : "no file");
    if (empty_file) write(save_path(), {});
    mc_init();
    svld_recorder().messages.clear();
    ASSERT_TRUE(boot());
    EXPECT_FALSE(opened(38));
    EXPECT_FALSE(opened(100));
    ASSERT_EQ(fs::file_size(save_path()), kSaveFileBytes);
    g_AreaState.area = 0x133;
    save_into(0);
    g_AreaState.area = 0;
    EXPECT_EQ(load(0), 1);
    EXPECT_EQ(g_SaveLoad.loaded.area, 0x133);
    fs::remove(save_path());
    fs::remove(dir_ / "SAVE" / kSavePreviousName);
  }
}

// Existence is judged by the listing however many entries the folder holds: a missing "SAVE"
// beside 40 other entries is created.
TEST_F(SvldScreen, NoSaveAmongFortyOtherEntriesIsCreated) {
  fs::create_directories(dir_ / "SAVE");
  for (int i = 0; i < 40; ++i) std::ofstream(dir_ / "SAVE" / ("A" + std::to_string(i))) << "x";
  ASSERT_TRUE(boot());
  EXPECT_FALSE(opened(38));
  EXPECT_FALSE(opened(100));
  ASSERT_TRUE(fs::exists(save_path()));
  EXPECT_EQ(fs::file_size(save_path()), kSaveFileBytes);
}

// VDR3_SAVE naming a file: one message in words, and the boot goes on as without a card.
TEST_F(SvldScreen, ASaveFolderThatIsAFileIsToldOnceAndTheGameGoesOn) {
  const fs::path file = dir_ / "file";
  std::ofstream(file) << "x";
  setenv("VDR3_SAVE", file.c_str(), 1);
  test::BoxRecorder boxes;
  mc_init();
  ASSERT_TRUE(boot());
  ASSERT_EQ(boxes.count(), 1u);
  EXPECT_NE(boxes.boxes()[0].text.find(file.string()), std::string::npos);
  EXPECT_NE(boxes.boxes()[0].text.find("VDR3_SAVE names the folder that holds the saves"),
            std::string::npos);
  EXPECT_TRUE(fs::is_regular_file(file));
}

// After both ports: the first with room (or unformatted) asks to create (or format), then no
// room, a failed listing, no card.
TEST_F(SvldScreen, BootCardCheckDecidesByItsFindings) {
  const struct {
    uint8_t bits0, bits1;
    int16_t index;
    uint8_t port;
  } cases[] = {
      {kCheckNoCard, kCheckRoom, kSaveErrNoFile, 1},
      {kCheckUnformatted, kCheckRoom, kSaveErrUnformatted, 0},
      {kCheckNoRoom, kCheckUnformatted, kSaveErrUnformatted, 1},
      {kCheckListFailed, kCheckNoRoom, kSaveErrNoSpace, 1},
      {kCheckNoCard, kCheckListFailed | kCheckNoCard, kSaveErrDamaged, 1},
      {kCheckNoCard, kCheckNoCard, kSaveErrNoCard, 0},
  };
  for (const auto& c : cases) {
    g_SaveLoad = SaveLoadRecord{};
    g_SaveLoad.variant = kSvldBoot;
    g_SaveLoad.port = 1;
    g_SaveLoad.sub_step = 4;  // the next port, after port 1
    scr().check_bits[0] = c.bits0;
    scr().check_bits[1] = c.bits1;
    svld_run_sub_state();
    EXPECT_EQ(g_SaveLoad.error_mode, 1) << int(c.bits0) << " " << int(c.bits1);
    EXPECT_EQ(g_SaveLoad.error_index, c.index) << int(c.bits0) << " " << int(c.bits1);
    EXPECT_EQ(g_SaveLoad.port, c.port) << int(c.bits0) << " " << int(c.bits1);
  }
}

TEST_F(SvldScreen, PulledCardHandlerNamesTheOperation) {
  const struct {
    int16_t kind;
    int32_t message;
  } cases[] = {{1, 73}, {2, 74}, {3, 44}, {4, 52}};
  for (const auto& c : cases) {
    g_SaveLoad = SaveLoadRecord{};
    g_SaveLoad.variant = kSvldSave;
    g_SaveLoad.error_mode = 1;
    g_SaveLoad.error_index = kSaveErrPulled;
    g_SaveLoad.operation_kind = c.kind;
    svld_recorder().messages.clear();
    svld_run_error();
    ASSERT_EQ(svld_recorder().messages.size(), 1u) << c.kind;
    EXPECT_EQ(svld_recorder().messages[0], c.message);
    EXPECT_EQ(g_SaveLoad.operation_kind, 0);
  }
}

TEST_F(SvldScreen, AChangedCardRestartsTheCheckOnlyWithoutAnOperation) {
  write_save({3});
  until_choosing(svld_screen_save);
  // The watch probes port 1 this frame; port 0's changed status stands.
  scr().probe_port = 1;
  mc_set_card_status(0, 1);
  g_SaveLoad.operation_kind = 4;
  EXPECT_FALSE(svld_card_changed());
  g_SaveLoad.operation_kind = 0;
  begin_frame();
  svld_screen_save();
  EXPECT_EQ(scr().sub_state, 0);
}

// Each screen's card watch starts on port 0, whatever port the last screen's watch reached,
// and then takes the ports in turn, a probe taking two frames (port 1 holds no card).
TEST_F(SvldScreen, TheCardWatchStartsOnPortZeroAndAlternates) {
  write_save({3});
  scr().probe_port = 1;  // where a previous screen's watch stopped
  mc_set_card_status(0, 1);
  mc_set_card_status(1, 1);
  int32_t frames = 0;
  while (mc_card_status(0) == 1 && mc_card_status(1) == 1 && frames++ < 10) {
    begin_frame();
    svld_screen_save();
  }
  EXPECT_EQ(mc_card_status(0), 0);
  EXPECT_EQ(mc_card_status(1), 1);
  for (int32_t f = 0; f < 2; ++f) {
    begin_frame();
    svld_screen_save();
  }
  EXPECT_EQ(mc_card_status(1), -1);
}

}  // namespace
