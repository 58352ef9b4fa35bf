/*
 * Checks the game side of the sound interface against the driver's own state: commands wait in a
 * ring until a flush, or a push to a full ring, sends them, and their effect is then read back
 * from the driver. The fixture flushes before each test, so a ring count seen later belongs to
 * that test alone. Further tests cover the module argument string, transfers with their refusal
 * codes, the status addresses the two sides exchange and the game-side server.
 */
#include "base/snd_iface.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "DRIVER/drv_state.h"
#include "emu/memory/console_memory.h"
#include "program_startup.h"
#include "sound_test_support.h"

namespace {

class SoundInterface : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(test::program_startup().started);
    snd_cmd_flush();
    block_ = emu::to_addr(emu::console_static_bytes(kSndBlockBytes, 16));
  }
  // A master-volume command: its value shows at the driver once the driver has run it.
  void push_volume(uint32_t value) {
    std::memset(emu::to_ptr(block_), 0, kSndBlockBytes);
    std::memcpy(emu::to_ptr<uint8_t>(block_) + 8, &value, 4);
    snd_cmd_push(snd_code(0x23), block_);
  }
  uint32_t block_ = 0;
};

TEST_F(SoundInterface, PushOfNothingQueuesNothing) {
  EXPECT_EQ(snd_cmd_push(0, 0), 0u);
  EXPECT_EQ(snd_ring_waiting(), 0u);
  // A code alone is enough: this push has no block, yet it returns non-zero and takes a ring slot.
  EXPECT_NE(snd_cmd_push(snd_code(0x00, 1), 0), 0u);
  EXPECT_EQ(snd_ring_waiting(), 1u);
}

TEST_F(SoundInterface, CommandsPushedAfterAFlushGoWithTheNext) {
  push_volume(10);
  snd_cmd_flush();
  push_volume(20);
  EXPECT_EQ(drv_state().master_volume, 10);
  snd_cmd_flush();
  EXPECT_EQ(drv_state().master_volume, 20);
}

TEST_F(SoundInterface, AFullRingIsSentBeforeThePushSoNothingIsLost) {
  for (uint32_t i = 1; i <= 31; ++i) push_volume(i);
  EXPECT_EQ(snd_ring_waiting(), 31u);
  // The shared block already reads 32 when the full ring is sent, so seeing 31 at the driver shows
  // that a push keeps its own copy of the block.
  push_volume(32);
  EXPECT_EQ(drv_state().master_volume, 31);
  EXPECT_EQ(snd_ring_waiting(), 1u);
  snd_cmd_flush();
  EXPECT_EQ(drv_state().master_volume, 32);
}

TEST_F(SoundInterface, APlayAndAStopOfOneFrameReachTheDriverInThatOrder) {
  soundtest::ChipRecorder chip;
  soundtest::put_sample(0x10000);
  auto* record = emu::console_static<SoundBankRecord>(1);
  *record = soundtest::bank_record(soundtest::place_header(soundtest::bank_header({})), 0x10000);
  snd_cmd_push(snd_code(0x09, 0), emu::to_addr(record));
  auto* block = emu::to_ptr<uint8_t>(block_);
  std::memset(block, 0, kSndBlockBytes);
  // After the 32-byte head come 48 rows of 16 bytes, one per voice. Byte 7 is 2 in row 2, at
  // offset 32 + 32 + 7 = 71, and 255 in the others, matching the key mask 1 << 2.
  for (uint32_t v = 0; v < 48; ++v) block[32 + 16 * v + 7] = v == 2 ? 2 : 255;
  const uint32_t key = 1u << 2;
  std::memcpy(block + 24, &key, 4);
  snd_cmd_push(snd_code(0x30), block_);
  // The stop reuses the block but has its mask at byte 8 instead of 24, so the play's head is
  // cleared first.
  std::memset(block, 0, 32);
  std::memcpy(block + 8, &key, 4);
  snd_cmd_push(snd_code(0x32), block_);
  snd_cmd_flush();
  ASSERT_EQ(chip.keyed_voices(), std::vector<uint32_t>{2});
  ASSERT_FALSE(chip.key_offs.empty());
  EXPECT_EQ(chip.key_offs.back(), 2u);
  // The play block keys its voices off before it keys them on: two key-offs of voice 2.
  EXPECT_EQ(std::count(chip.key_offs.begin(), chip.key_offs.end(), 2u), 3);
}

TEST_F(SoundInterface, TheModuleArgumentStringMatchesByteForByte) {
  char out[256] = {};
  const int32_t length = snd_build_module_args(out, snd_module_params());
  // The literals are split after each \0 because a digit there would join the octal escape: \04167
  // would read as \041 and 67. With the final terminator the length is 43.
  const char want[] = "0x1FFFF\0" "0x1FFFFF\0" "0x1\0" "4167\0" "27\0" "27\0" "27\0" "27\0" "23\0" "0";
  ASSERT_EQ(length, int32_t(sizeof want));
  EXPECT_EQ(std::string(out, size_t(length)), std::string(want, sizeof want));
  const uint32_t long_params[10] = {0xffffffff, 0xffffffff, 0xffffffff, 0xffffffff, 0xffff,
                                    0xffff,     0xffff,     0xffff,     0xffff,     0xffff};
  EXPECT_GT(snd_build_module_args(out, long_params), 0);
}

TEST_F(SoundInterface, TransfersAndTheirRefusals) {
  auto* source = emu::to_ptr<uint8_t>(block_);
  std::memset(source, 0x5a, 64);
  const uint32_t destination = block_ + 400;
  EXPECT_EQ(snd_dma_transfer(block_, destination, 64, 0, 0), 0);
  EXPECT_EQ(source[400 + 63], 0x5a);
  EXPECT_EQ(snd_dma_transfer(block_, destination, 0xffff1, 0, 0), -1);
  EXPECT_EQ(snd_dma_transfer(block_, destination, 64, 0, 2), -2);
  EXPECT_EQ(snd_transfer_wait(snd_code(0x11), 0), 0);
  EXPECT_EQ(snd_transfer_wait(snd_code(0x12), 0), -1);
}

TEST_F(SoundInterface, TheStartUpFetchedTheDriversStatusArea) {
  EXPECT_EQ(snd_driver_status_address(), emu::to_addr(drv_state().status));
  EXPECT_EQ(drv_state().game_status, snd_status_area());
}

TEST_F(SoundInterface, TheGameSideServerStoresItsStatusPointers) {
  auto* block = emu::to_ptr<uint32_t>(block_);
  std::memset(block, 0, kSndBlockBytes);
  block[2] = 0x1234;
  const uint32_t answer = snd_ee_server(2, block_);
  ASSERT_NE(answer, 0u);
  EXPECT_EQ(*emu::to_ptr<uint32_t>(answer), 0u);
  EXPECT_EQ(snd_ee_server(9, block_), 0u);
}

}  // namespace
