#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "fixtures/save_file_builder.h"
#include "game/flow/progress.h"
#include "game/flow/state_words.h"
#include "game/menu/game_settings.h"
#include "game/menu/mc_layer.h"
#include "game/menu/menu_services.h"
#include "game/menu/save_build.h"
#include "game/menu/save_card.h"
#include "game/menu/save_load.h"
#include "game/player/character_records.h"
#include "game/record/game_record.h"
#include "game/stage/area_state.h"
#include "platform/os/file.h"
#include "support/program_startup.h"

namespace fs = std::filesystem;

namespace {

using fixture::SaveBytes;

SaveBytes read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return SaveBytes(std::istreambuf_iterator<char>(in), {});
}

void write_file(const fs::path& p, const SaveBytes& b) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), b.size());
}

uint32_t u32_at(const SaveBytes& b, uint32_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
         uint32_t(b[at + 3]) << 24;
}

// A file of ten used slots whose blocks differ by their area, with a profile header that holds
// game flag 0, unlock word 1 = 0x80 and a ranking entry of 40000.
SaveBytes used_file(uint8_t tag = 1) {
  fixture::SaveFileSpec spec;
  spec.header[0] = 0x80;
  spec.header[0x23C] = 0x80;
  const int32_t score = 40000;
  std::memcpy(&spec.header[0x214], &score, 4);
  for (uint32_t n = 0; n < fixture::kSaveSlotCount; ++n) {
    spec.blocks[n] = SaveBytes(fixture::kSaveBlockSize);
    spec.blocks[n][offsetof(SaveBlock, area)] = uint8_t(n + tag);
    spec.blocks[n][offsetof(SaveBlock, difficulty)] = 1;
    spec.directory[48 * n] = 1;
  }
  return fixture::save_file(spec);
}

class SaveFile : public testing::Test {
 protected:
  void SetUp() override {
    test::program_startup();
    char pattern[] = "/tmp/vdr3_save_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    fs::create_directories(dir_ / "SAVE");
    setenv("VDR3_SAVE", dir_.c_str(), 1);
    restart();
    g_SaveLoad = SaveLoadRecord{};
    g_SaveLoad.variant = 2;
  }
  void TearDown() override {
    os::set_io_fault_hook(nullptr);
    unsetenv("VDR3_SAVE");
    fs::remove_all(dir_);
  }
  // The program starts again: the card layer and the card library from scratch.
  void restart() {
    os::set_io_fault_hook(nullptr);
    mc_init();
    save_buffers_clear();
    int32_t r = 1;
    for (int k = 0; r == 1 && k < 10; ++k) r = mc_op_call(kMcOpGetInfo, 0, 0);
    g_SaveLoad.error_mode = 0;
    g_SaveLoad.error_index = 0;
  }
  // Polls a sequence until it finishes; true when it ended without an error.
  bool poll(const std::function<int32_t()>& sequence) {
    g_SaveLoad.error_mode = 0;
    g_SaveLoad.error_index = 0;
    int32_t done = 0;
    for (int k = 0; !done && k < 200; ++k) done = sequence();
    EXPECT_EQ(done, 1) << "the sequence never finished";
    return g_SaveLoad.error_mode == 0;
  }
  // What the save screen reads before it writes a slot.
  void read_header_and_directory() {
    ASSERT_TRUE(poll(save_read_header));
    ASSERT_TRUE(poll(save_read_directory));
  }
  fs::path save_path() const { return dir_ / "SAVE" / "SAVE"; }
  fs::path previous_path() const { return dir_ / "SAVE" / "SAVE.bak"; }
  fs::path dir_;
};

TEST_F(SaveFile, ChecksumsOfAHeaderCoverItsFirst584Bytes) {
  uint8_t header[592] = {};
  header[0] = 0x12;
  header[5] = 0x34;
  header[584] = 0xFF;  // the stored sums are not summed
  EXPECT_EQ(save_byte_sum(header, 592), 0x46u);
  EXPECT_EQ(save_word_xor(header, 592), 0x00003412u);
}

TEST_F(SaveFile, CreatedFileHoldsTenCopiesOfTheGameAndUnusedSummaries) {
  g_AreaState.area = 0x21A;
  g_SaveLoad.save_counter = 3;
  g_SaveLoad.ever_set[2] = 0x1234;
  ASSERT_TRUE(poll(save_file_create));
  const SaveBytes f = read_file(save_path());
  ASSERT_EQ(f.size(), 134704u);
  const auto sealed = [&](uint32_t at, uint32_t size) {
    return u32_at(f, at + size - 8) == fixture::save_part_sum(&f[at], size) &&
           u32_at(f, at + size - 4) == fixture::save_part_xor(&f[at], size);
  };
  EXPECT_TRUE(sealed(0, 592));
  EXPECT_EQ(u32_at(f, 8), 0x1234u);  // the profile's flags
  for (uint32_t n = 0; n < 10; ++n) {
    const uint32_t at = fixture::save_slot_offset(n);
    EXPECT_TRUE(sealed(at, 13360)) << n;
    EXPECT_TRUE(std::equal(&f[at], &f[at] + 13360, &f[592])) << n;
    EXPECT_EQ(f[at + 13120] | f[at + 13121] << 8, 0x21A);
    EXPECT_EQ(f[at + 13178], 3);
    EXPECT_EQ(f[134192 + 48 * n], 0) << n;
  }
  EXPECT_TRUE(sealed(134192, 512));
}

TEST_F(SaveFile, RankingMergeKeepsTheFiveBestAndEqualEntriesOnce) {
  RankRecord a = {0, {20000, 10000, 5000, 2000, 1000}, {30, 15, 10, 5, 1}};
  const RankRecord b = {0, {25000, 10000, 0, 0, 0}, {7, 15, 0, 0, 0}};
  save_rank_merge(&a, &b);
  const int32_t scores[] = {25000, 20000, 10000, 5000, 2000};
  const int32_t values[] = {7, 30, 15, 10, 5};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(a.scores[i], scores[i]) << i;
    EXPECT_EQ(a.values[i], values[i]) << i;
  }
  // Equal scores: the larger value first.
  RankRecord c = {0, {100, 0, 0, 0, 0}, {1, 0, 0, 0, 0}};
  const RankRecord d = {0, {100, 0, 0, 0, 0}, {2, 0, 0, 0, 0}};
  save_rank_merge(&c, &d);
  EXPECT_EQ(c.values[0], 2);
  EXPECT_EQ(c.values[1], 1);
}

TEST_F(SaveFile, ABlockRestoredBuildsTheSameBlockButForItsCountAndCountdownHalf) {
  struct Case {
    uint16_t stored_count;
    uint16_t next_count;
  } cases[] = {{5, 6}, {998, 999}, {999, 999}};
  for (const Case& c : cases) {
    GameRecord& r = game_record();
    r.play_time = 123456;
    r.difficulty = 3;
    r.hp_band = 2;
    r.countdown = 70000;
    r.challenge_timer = 11400;  // the run counter
    r.play_mode = 1;
    r.options[1] = 4;
    game_player().position.x = 7.5f;
    game_player().angles.y = 0x345;
    g_AreaState.area = 0x31A;
    g_AreaState.door = 4;
    g_AreaState.emset = 2;
    g_AreaState.event = 9;
    g_StageBVisited.words[8] = 0x55;
    g_Settings.start_kind = 1;
    progress().game_flags[7] = 0x8001;
    progress().area_masks[300][1] = 0x77;
    reinterpret_cast<uint8_t*>(&pl_record_set())[100] = 0x42;
    g_SaveLoad.save_counter = c.stored_count;
    save_block_build();
    const SaveBlock built = save_buffers().block;
    EXPECT_EQ(built.countdown, 4464);

    // Everything else changed, then put back.
    r.play_time = 0, r.difficulty = 0, r.hp_band = 0, r.countdown = 0, r.play_mode = 0;
    r.challenge_timer = 0;
    r.options[1] = 0;
    game_player().position.x = 0;
    game_player().angles.y = 0;
    g_AreaState = AreaState{};
    g_StageBVisited = StageBVisitedBits{};
    g_Settings.start_kind = 0;
    progress().game_flags[7] = 0;
    progress().area_masks[300][1] = 0;
    reinterpret_cast<uint8_t*>(&pl_record_set())[100] = 0;
    g_SaveLoad.block_copy = built;
    save_block_restore();
    EXPECT_EQ(r.countdown, 4464);
    EXPECT_EQ(r.challenge_timer, 11400u);
    EXPECT_EQ(g_SaveLoad.save_counter, c.next_count);
    EXPECT_EQ(g_SaveLoad.loaded.area, 0x31A);
    EXPECT_EQ(g_SaveLoad.loaded.hp_band, 2);

    g_SaveLoad.save_counter = c.stored_count;
    save_block_build();
    EXPECT_EQ(std::memcmp(&save_buffers().block, &built, sizeof built), 0) << c.stored_count;
  }
}

TEST_F(SaveFile, ASummaryOfACharacterWithoutTheWeaponShowsZeros) {
  CharacterRecordSet& set = pl_record_set();
  for (WeaponInfo& w : set.weapons) {
    std::memset(&w, 0xEE, sizeof w);  // owned by no character
  }
  set.characters[0].weapon_kind = 3;
  game_player().kind = 0;
  save_block_build();
  save_buffers().directory.slots[4].in_use = 1;
  save_summary_build(4);
  const SlotSummary& s = save_buffers().directory.slots[4];
  EXPECT_EQ(s.weapon_half4, 0);
  EXPECT_EQ(s.weapon_byte7, 0);
  EXPECT_TRUE(save_sealed(&save_buffers().directory, sizeof(SaveDirectory)));
}

TEST_F(SaveFile, IoCheckTurnsResultsIntoErrorIndices) {
  struct Case {
    int32_t result;
    int16_t kind;     // operation kind
    uint8_t variant;  // 1 the load screen
    int16_t index;    // 0: success
  } cases[] = {
      {0, 0, 2, 0},  {134704, 0, 2, 0}, {-1, 0, 2, 0},  {-6, 0, 2, 5}, {-5, 0, 2, 1},
      {-5, 4, 2, 7}, {-4, 0, 2, 3},     {-3, 0, 2, 6},  {-3, 0, 1, 4}, {-2, 0, 2, 2},
      {-2, 0, 1, 4}, {-11, 0, 2, 1},    {-11, 3, 1, 7}, {-8, 0, 2, 1}, {-8, 4, 2, 1},
  };
  for (const Case& c : cases) {
    g_SaveLoad.error_mode = 0;
    g_SaveLoad.error_index = 0;
    g_SaveLoad.operation_kind = c.kind;
    g_SaveLoad.variant = c.variant;
    g_McState.ports[0].card_type = 2;
    g_McState.ports[0].result = c.result;
    EXPECT_EQ(save_io_check(), c.index == 0 ? 0 : -1) << c.result;
    EXPECT_EQ(g_SaveLoad.error_index, c.index) << c.result << " kind " << c.kind;
  }
  // A card of another kind counts as none.
  g_SaveLoad.operation_kind = 0;
  g_McState.ports[0].card_type = 1;
  g_McState.ports[0].result = 0;
  EXPECT_EQ(save_io_check(), -1);
  EXPECT_EQ(g_SaveLoad.error_index, 1);
}

TEST_F(SaveFile, ADamagedPartIsNotUsedUnlessThePreviousSaveHoldsIt) {
  struct Case {
    const char* part;
    uint32_t flip;  // byte flipped in "SAVE"
    std::function<int32_t()> read;
  } cases[] = {
      {"header", 3, save_read_header},
      {"directory", 134192 + 10, save_read_directory},
      {"block", fixture::save_slot_offset(2) + 500, [] { return save_read_block(2); }},
      {"cut short", 134000, save_read_directory},
  };
  for (bool with_previous : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.part) + (with_previous ? " with a previous save" : ""));
      SaveBytes f = used_file(1);
      f[c.flip] ^= 0x01;
      if (std::string(c.part) == "cut short") f.resize(c.flip);
      write_file(save_path(), f);
      fs::remove(previous_path());
      if (with_previous) write_file(previous_path(), used_file(7));
      restart();
      state_word_0() &= ~kS0SaveLoaded;
      g_SaveLoad.ever_set[1] = 0x5A;
      const SaveHeader profile = g_SaveLoad;
      const bool ok = poll(c.read);
      EXPECT_EQ(ok, with_previous);
      EXPECT_EQ(std::memcmp(&profile, static_cast<SaveHeader*>(&g_SaveLoad), sizeof profile), 0);
      const bool block = c.flip == fixture::save_slot_offset(2) + 500;
      EXPECT_EQ((state_word_0() & kS0SaveLoaded) != 0, with_previous && block);
      EXPECT_EQ(g_SaveLoad.error_index, with_previous ? 0 : 5);
      if (with_previous) {
        // The previous save's part is in the buffer.
        if (c.flip == fixture::save_slot_offset(2) + 500) EXPECT_EQ(save_buffers().block.area, 9);
        if (c.flip == 3) EXPECT_TRUE(save_sealed(&save_buffers().header, 592));
      }
      EXPECT_EQ(read_file(save_path()), f) << "a damaged file is never changed by a read";
    }
  }
}

TEST_F(SaveFile, ABlockOutOfItsRangesIsDamaged) {
  fixture::SaveFileSpec spec;
  spec.blocks[0] = SaveBytes(fixture::kSaveBlockSize);
  spec.blocks[0][offsetof(SaveBlock, character)] = 4;
  write_file(save_path(), fixture::save_file(spec));
  restart();
  EXPECT_FALSE(poll([] { return save_read_block(0); }));
  EXPECT_EQ(g_SaveLoad.error_index, 5);
  EXPECT_EQ(state_word_0() & kS0SaveLoaded, 0u);
}

TEST_F(SaveFile, AHeaderOptionOutOfRangeTakesItsDefault) {
  fixture::SaveFileSpec spec;
  spec.header[0x204] = 9;  // sound output mode
  spec.header[0x205] = 0;  // light mode, in range
  spec.header[0x206] = 7;  // resolution index
  write_file(save_path(), fixture::save_file(spec));
  restart();
  ASSERT_TRUE(poll(save_read_header));
  EXPECT_EQ(save_buffers().header.options.sound_output_mode, 0);
  EXPECT_EQ(save_buffers().header.options.light_mode, 0);
  EXPECT_EQ(save_buffers().header.options.resolution_index, 2);
}

TEST_F(SaveFile, WritingASlotKeepsTheOtherSlotsAndThePreviousSave) {
  const SaveBytes old = used_file(1);
  write_file(save_path(), old);
  restart();
  read_header_and_directory();
  g_AreaState.area = 0x0AB;
  ASSERT_TRUE(poll([] { return save_write_slot(3); }));
  EXPECT_NE(state_word_0() & kS0SaveLoaded, 0u);
  const SaveBytes now = read_file(save_path());
  ASSERT_EQ(now.size(), old.size());
  EXPECT_EQ(read_file(previous_path()), old);
  for (uint32_t n = 0; n < 10; ++n) {
    const uint32_t at = fixture::save_slot_offset(n);
    EXPECT_EQ(std::equal(&now[at], &now[at] + 13360, &old[at]), n != 3) << n;
  }
  EXPECT_EQ(now[fixture::save_slot_offset(3) + 13120], 0xAB);
  // The profile's unlocks and ranking came from the card's header.
  EXPECT_EQ(now[0x23C], 0x80);
  EXPECT_EQ(u32_at(now, 0x214), 40000u);
}

TEST_F(SaveFile, AWriteKilledAtAnyPointLeavesAWholeSave) {
  struct Case {
    const char* what;
    os::IoOp op;
    uint32_t bytes;   // the transfer size the kill waits for (0: any)
    int64_t allowed;  // bytes let through
    int nth;          // the nth such call
    bool new_file;    // "SAVE" is the new file afterwards
  } cases[] = {
      {"first byte of the block", os::IoOp::Write, 13360, 0, 1, false},
      {"mid-block", os::IoOp::Write, 13360, 6000, 1, false},
      {"header's last byte", os::IoOp::Write, 592, 591, 1, false},
      {"flush", os::IoOp::Sync, 0, 0, 4, false},
      {"rename", os::IoOp::Rename, 0, 0, 2, false},
      {"after the rename", os::IoOp::SyncFolder, 0, 0, 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const SaveBytes old = used_file(1);
    write_file(save_path(), old);
    fs::remove(previous_path());
    restart();
    read_header_and_directory();
    g_AreaState.area = 0x0CD;
    int seen = 0;
    bool dead = false;
    os::set_io_fault_hook([&](os::IoOp op, uint64_t, uint32_t bytes) {
      if (dead) return os::IoFault{0, EIO};
      if (op == c.op && (c.bytes == 0 || bytes == c.bytes) && ++seen == c.nth) {
        dead = true;
        return os::IoFault{c.allowed, EIO};
      }
      return os::IoFault{};
    });
    // Once the save is renamed into place it is done, whatever fails after.
    EXPECT_EQ(poll([] { return save_write_slot(3); }), c.new_file);
    EXPECT_TRUE(dead) << "the kill point was never reached";
    restart();  // the next start
    const SaveBytes now = read_file(save_path());
    if (c.new_file) {
      ASSERT_EQ(now.size(), old.size());
      EXPECT_EQ(now[fixture::save_slot_offset(3) + 13120], 0xCD);
    } else {
      EXPECT_EQ(now, old);
    }
    read_header_and_directory();
    for (int32_t n = 0; n < 10; ++n) EXPECT_TRUE(poll([n] { return save_read_block(n); })) << n;
    for (const auto& e : fs::directory_iterator(dir_ / "SAVE"))
      EXPECT_NE(e.path().filename().string().front(), '.') << "a stale copy " << e.path();
  }
}

// A card that takes no write (a read-only or full folder) shows as a full card (index 6), whether
// the copy at the open or the slot's own write fails; the file and the screens' directory stay.
// A player's crash as the card sees it: the save runs in a child process that is killed (SIGKILL)
// at one of its file-layer calls, before the call or half-way through a transfer. After each
// kill the next start finds the previous save whole (the new one once its last rename is done),
// every part of it loads, and a new save goes through. Both the slot save over a file and the
// first save, which creates it, are killed so.
TEST_F(SaveFile, ASaveKilledAtAnyOfItsCallsLeavesALoadableSaveAndSavesAgain) {
  for (bool first : {false, true}) {
    int kills = 0;
    for (int point = 0;; ++point) {
      SCOPED_TRACE((first ? "first save, point " : "slot save, point ") + std::to_string(point));
      const SaveBytes old = used_file(1);
      fs::remove(previous_path());
      fs::remove(save_path());
      if (!first) write_file(save_path(), old);
      restart();
      if (!first) read_header_and_directory();
      g_AreaState.area = 0x0CD;
      std::fflush(nullptr);
      const pid_t child = fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        int calls = 0;
        bool die_next = false;
        os::set_io_fault_hook([&](os::IoOp, uint64_t, uint32_t bytes) {
          if (die_next) raise(SIGKILL);
          const int call = calls++;
          if (call == point / 2) {
            if (point % 2 == 0 || bytes < 2) raise(SIGKILL);
            die_next = true;  // half the bytes go through, then the process dies
            return os::IoFault{int64_t(bytes / 2), EIO};
          }
          return os::IoFault{};
        });
        int32_t done = 0;
        for (int k = 0; !done && k < 400; ++k)
          done = first ? save_file_create() : save_write_slot(3);
        if (die_next) raise(SIGKILL);
        _exit(done == 1 && g_SaveLoad.error_mode == 0 ? 0 : 1);
      }
      int status = 0;
      ASSERT_EQ(waitpid(child, &status, 0), child);
      if (!WIFSIGNALED(status)) {
        // The save ran past its last call: it went through.
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        break;
      }
      ASSERT_EQ(WTERMSIG(status), SIGKILL);
      ++kills;
      restart();  // the next start
      if (first && !fs::exists(save_path())) {
        ASSERT_TRUE(poll(save_file_create));
      } else {
        const SaveBytes now = read_file(save_path());
        ASSERT_EQ(now.size(), kSaveFileBytes);
        const bool is_new = now != old;
        if (is_new && !first) EXPECT_EQ(now[fixture::save_slot_offset(3) + 13120], 0xCD);
      }
      read_header_and_directory();
      for (int32_t n = 0; n < 10; ++n) ASSERT_TRUE(poll([n] { return save_read_block(n); })) << n;
      g_AreaState.area = 0x0EF;
      ASSERT_TRUE(poll([] { return save_write_slot(5); }));
      restart();
      read_header_and_directory();
      ASSERT_TRUE(poll([] { return save_read_block(5); }));
      EXPECT_EQ(save_buffers().block.area, 0x0EF);
    }
    EXPECT_GT(kills, 20) << "the kills never reached the save's calls";
  }
}

TEST_F(SaveFile, AFolderThatTakesNoWriteGivesAnErrorAndKeepsTheFile) {
  for (int error : {EROFS, ENOSPC}) {
    for (uint32_t failing : {0u, uint32_t(sizeof(SaveBlock))}) {
      SCOPED_TRACE(std::to_string(error) + (failing ? " at the slot write" : " at the copy"));
      SaveBytes old = used_file(1);
      old[kSaveDirectoryAt + 48] = 0;  // slot 1 unused
      fixture::save_part_seal(&old[kSaveDirectoryAt], sizeof(SaveDirectory));
      write_file(save_path(), old);
      restart();
      read_header_and_directory();
      const SaveDirectory shown = save_buffers().directory;
      g_SaveLoad.operation_kind = 4;
      int slot_writes = 0;
      os::set_io_fault_hook([&](os::IoOp op, uint64_t, uint32_t bytes) {
        if (op != os::IoOp::Write || (failing && bytes != failing)) return os::IoFault{};
        ++slot_writes;
        return os::IoFault{0, error};
      });
      state_word_0() &= ~kS0SaveLoaded;
      EXPECT_FALSE(poll([] { return save_write_slot(1); }));
      EXPECT_GT(slot_writes, 0) << "the failing write was never reached";
      EXPECT_EQ(g_SaveLoad.error_index, kSaveErrNoSpace);
      EXPECT_EQ(state_word_0() & kS0SaveLoaded, 0u);
      EXPECT_EQ(std::memcmp(&save_buffers().directory, &shown, sizeof shown), 0)
          << "the directory shows the failed slot used";
      os::set_io_fault_hook(nullptr);
      EXPECT_EQ(read_file(save_path()), old);
      g_SaveLoad.operation_kind = 0;
    }
  }
}

// One transfer error part-way through the slot's write: the card layer writes it again from its
// start, and the save commits as if nothing had failed.
TEST_F(SaveFile, ASlotWriteRetriedAfterAFailedAttemptCommits) {
  const SaveBytes old = used_file(1);
  write_file(save_path(), old);
  restart();
  read_header_and_directory();
  g_AreaState.area = 0x0AB;
  int failures = 0;
  os::set_io_fault_hook([&](os::IoOp op, uint64_t, uint32_t bytes) {
    if (op != os::IoOp::Write || bytes != sizeof(SaveBlock) || failures++ > 0) return os::IoFault{};
    return os::IoFault{4096, EIO};
  });
  ASSERT_TRUE(poll([] { return save_write_slot(3); }));
  EXPECT_EQ(failures, 2) << "the write was not retried";
  const SaveBytes now = read_file(save_path());
  ASSERT_EQ(now.size(), old.size());
  EXPECT_EQ(now[fixture::save_slot_offset(3) + 13120], 0xAB);
  EXPECT_EQ(read_file(previous_path()), old);
}

// A "SAVE" that holds nothing, as a failed first save of older builds left it, is no file: the
// screens create it (index 4) instead of calling it damaged.
TEST_F(SaveFile, AnEmptySaveIsTakenAsAbsent) {
  write_file(save_path(), {});
  restart();
  EXPECT_FALSE(poll(save_read_header));
  EXPECT_EQ(g_SaveLoad.error_index, kSaveErrNoFile);
  ASSERT_TRUE(poll(save_file_create));
  EXPECT_EQ(fs::file_size(save_path()), kSaveFileBytes);
  EXPECT_TRUE(poll(save_read_header));
}

TEST_F(SaveFile, CreateNeverWritesOverAFileAndPutsThePreviousSaveBack) {
  // A file the listing missed is read, not replaced.
  const SaveBytes old = used_file(1);
  write_file(save_path(), old);
  restart();
  ASSERT_TRUE(poll(save_file_create));
  EXPECT_EQ(read_file(save_path()), old);
  EXPECT_EQ(save_buffers().directory.slots[9].in_use, 1);

  // Only the previous save: it comes back whole.
  fs::remove(save_path());
  write_file(previous_path(), used_file(5));
  restart();
  ASSERT_TRUE(poll(save_file_create));
  EXPECT_EQ(read_file(save_path()), used_file(5));

  // A damaged header with no previous save: the file keeps its slots and gets a new header in
  // the buffer for its next write.
  SaveBytes bad = used_file(1);
  bad[7] ^= 1;
  write_file(save_path(), bad);
  fs::remove(previous_path());
  restart();
  ASSERT_TRUE(poll(save_file_create));
  EXPECT_EQ(read_file(save_path()), bad);
  EXPECT_TRUE(save_sealed(&save_buffers().header, sizeof(SaveHeader)));
  EXPECT_EQ(save_buffers().directory.slots[4].in_use, 1);

  // Damaged past use (its directory too): kept aside whole, and a new file made.
  bad[kSaveDirectoryAt + 9] ^= 1;
  write_file(save_path(), bad);
  restart();
  ASSERT_TRUE(poll(save_file_create));
  EXPECT_EQ(read_file(dir_ / "SAVE" / kSaveDamagedName), bad);
  EXPECT_EQ(fs::file_size(save_path()), kSaveFileBytes);
  read_header_and_directory();
  EXPECT_EQ(save_buffers().directory.slots[4].in_use, 0);
}

TEST_F(SaveFile, ProfileWriteBuildsOnTheCardsHeader) {
  write_file(save_path(), used_file(1));
  restart();
  ASSERT_TRUE(poll(save_read_directory));
  // The profile holds nothing (no boot read succeeded).
  ASSERT_TRUE(poll(save_write_header));
  const SaveBytes now = read_file(save_path());
  EXPECT_EQ(now[0], 0x80);
  EXPECT_EQ(now[0x23C], 0x80);
  EXPECT_EQ(u32_at(now, 0x214), 40000u);
  EXPECT_EQ(u32_at(now, 0x248), fixture::save_part_sum(now.data(), 592));
}

TEST_F(SaveFile, ProbesTurnTheOtherTitlesFilesIntoBonusBits) {
  write_file(dir_ / "BESLES-74290" / "BESLES-74290", fixture::title_a_file(0x3D));
  write_file(dir_ / "BESLES-75163" / "BESLES-75163", fixture::title_b_file(0, 0x129));
  fs::create_directories(dir_ / "besles-73816");
  restart();
  // The boot's card check has changed to the save folder before the probes run.
  int32_t r = 1;
  for (int k = 0; r == 1 && k < 10; ++k) r = mc_op_call(kMcOpChdir, 0, 0);
  ASSERT_EQ(r, 0);
  ASSERT_TRUE(poll(save_probe_own_dir));
  EXPECT_EQ(g_SaveLoad.unlock[kProfileOwnDirectory], 1);
  ASSERT_TRUE(poll(save_probe_title_a));
  EXPECT_EQ(g_SaveLoad.probe_result, 0);
  EXPECT_EQ(g_SaveLoad.unlock[kProfileTitleA], 0x1F);
  ASSERT_TRUE(poll(save_probe_title_b));
  EXPECT_EQ(g_SaveLoad.unlock[kProfileTitleB], 0x3A);
  EXPECT_STREQ(mc_path(0), "/SAVE/");

  // A file shorter than the bytes tested gives nothing.
  g_SaveLoad.unlock[kProfileTitleA] = 0;
  write_file(dir_ / "BESLES-74290" / "BESLES-74290", fixture::title_a_file(0x3D, 63));
  ASSERT_TRUE(poll(save_probe_title_a));
  EXPECT_EQ(g_SaveLoad.probe_result, -1);
  EXPECT_EQ(g_SaveLoad.unlock[kProfileTitleA], 0);
  fs::remove_all(dir_ / "BESLES-75163");
  ASSERT_TRUE(poll(save_probe_title_b));
  EXPECT_EQ(g_SaveLoad.probe_result, -1);
}

TEST_F(SaveFile, ChunkSevenKeepsThreeEntries) {
  for (uint32_t i = 1; i <= 4; ++i) svld_data_add(0x1000 * i, i);
  EXPECT_EQ(g_SaveLoad.chunk_count, 3u);
  EXPECT_EQ(g_SaveLoad.chunks[2].data, 0x3000u);
}

TEST_F(SaveFile, ContinuingRestartsFromTheLastBlockAndKeepsTheProfilesGains) {
  g_SaveLoad.block_copy.area = 0x222;
  g_SaveLoad.block_copy.save_count = 4;
  g_SaveLoad.unlock1 = 0x10;
  g_Settings.unlock = 0;
  state_word_0() &= ~kS0SaveLoaded;
  save_load_apply(&g_SaveLoad);
  EXPECT_NE(state_word_0() & kS0SaveLoaded, 0u);
  EXPECT_EQ(g_SaveLoad.loaded.area, 0x222);
  EXPECT_EQ(g_AreaState.area, 0x222);
  EXPECT_EQ(g_SaveLoad.save_counter, 5);
  EXPECT_EQ(g_Settings.unlock & 0x10, 0x10u);
}

}  // namespace
