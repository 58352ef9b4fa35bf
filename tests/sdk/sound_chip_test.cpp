/*
 * Follows the sound chip from ADPCM blocks in sound memory to the calls a host device receives.
 * Registering an address decodes the blocks there to PCM and files a sample under that address; a
 * voice is given the same start address, and key-on looks the sample up and plays it. A transfer
 * into sound memory drops the samples registered in the range it overwrites. The fixture resets
 * the chip, creates the voice map and installs the recording host before each test.
 */
#include "sdk/sound_chip.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "diag/dbg_output.h"
#include "emu/memory/console_memory.h"

namespace {

// Records what the chip asks of the device, in order.
class RecordingHost final : public SoundChipHost {
 public:
  std::vector<std::string> calls;
  // Handles count up from 1, so a test can tell sounds apart by creation order and none of them is
  // null.
  int next_sound = 1;
  // Kept apart from calls, so deletions do not shift the indices that tests check.
  std::vector<void*> deleted;
  // The pointer itself and not a copy, so a test can read the memory again after the sample is
  // dropped.
  const uint8_t* looping_pcm = nullptr;

  void* CreateSound(const uint8_t*, uint32_t bytes) override {
    calls.push_back("create " + std::to_string(bytes));
    return reinterpret_cast<void*>(uintptr_t(next_sound++));
  }
  void DeleteSound(void* sound) override { deleted.push_back(sound); }
  // Volumes arrive right before left here, but left before right in SetVoiceVolume.
  void PlayOnce(uint32_t core, uint32_t voice, void* sound, uint16_t pitch, uint16_t right,
                uint16_t left) override {
    calls.push_back("once " + std::to_string(core) + " " + std::to_string(voice) + " " +
                    std::to_string(uintptr_t(sound)) + " " + std::to_string(pitch) + " " +
                    std::to_string(right) + " " + std::to_string(left));
  }
  void PlayLooping(uint32_t core, uint32_t voice, const uint8_t* pcm, uint32_t bytes,
                   uint32_t loop_start, uint16_t, uint16_t, uint16_t) override {
    looping_pcm = pcm;
    calls.push_back("loop " + std::to_string(core) + " " + std::to_string(voice) + " " +
                    std::to_string(bytes) + " " + std::to_string(loop_start));
  }
  void KeyOff(uint32_t core, uint32_t voice) override {
    calls.push_back("off " + std::to_string(core) + " " + std::to_string(voice));
  }
  int32_t IsPlaying(uint32_t, uint32_t voice) override { return voice == 3 ? 1 : 0; }
  void SetVoiceVolume(uint32_t core, uint32_t voice, uint16_t left, uint16_t right) override {
    calls.push_back("volume " + std::to_string(core) + " " + std::to_string(voice) + " " +
                    std::to_string(left) + " " + std::to_string(right));
  }
};

constexpr uint16_t kVolL = 0x0000, kVolR = 0x0100, kPitch = 0x0200, kEnvx = 0x0500;
constexpr uint16_t kKeyOn = 0x1500, kKeyOff = 0x1600, kSsa = 0x2040;
// The core goes in bit 0 and the voice from bit 1 up: Voice(kVolL, 1, 5) is 0x000B.
uint16_t Voice(uint16_t code, uint32_t core, uint32_t voice) {
  return uint16_t(code | core | (voice << 1));
}

// A block: filter/shift byte, flags, 14 bytes of nibble pairs all set to `pair`.
void PutBlock(uint32_t address, uint8_t filter_shift, uint8_t flags, uint8_t pair) {
  uint8_t* b = SoundMemory() + address;
  b[0] = filter_shift;
  b[1] = flags;
  std::memset(b + 2, pair, 14);
}

class SoundChip : public ::testing::Test {
 protected:
  void SetUp() override {
    SoundChipReset();
    SoundVoiceMapCreate();
    SoundSetChipHost(&host);
  }
  void TearDown() override {
    SoundVoiceMapDestroy();
    SoundSetChipHost(nullptr);
  }
  RecordingHost host;
};

TEST_F(SoundChip, DecodesBlocksByFilterAndShift) {
  // Nibbles are signed and scaled to the top of 16 bits before the shift: 7 becomes 28672, and
  // 28672 >> 12 is 7 again. Negative results come out one nearer zero. In the filter 1 case the
  // second sample is 28672 plus 60/64 of the first, 26880, which makes 55552 and wraps to -9984 in
  // 16 bits.
  struct Case {
    const char* what;
    uint8_t filter_shift;
    uint8_t pair;  // low nibble first, then high
    int16_t first;
    int16_t second;
  } cases[] = {
      {"shift 12, filter 0: 7 and -8 stored as 7 and -7", 0x0c, 0x87, 7, -7},
      {"shift 0, filter 0: 28672 and -32768 stored as 28672 and -32767", 0x00, 0x87, 28672, -32767},
      {"filter 1, shift 0: 28672 then 55552, no saturation", 0x10, 0x77, 28672, -9984},
      {"filter above 5 decodes as filter 0", 0x60, 0x77, 28672, 28672},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SoundChipReset();
    // Decoding begins one 16-byte block after the address it is given, so the first block that
    // counts lies at 0x1010.
    PutBlock(0x1000 + 16, c.filter_shift, 0x01, c.pair);
    std::vector<int16_t> pcm;
    const SoundDecodeResult r = SoundDecodeAdpcm(0x1000, pcm);
    // One block holds 14 bytes of two nibbles, giving 28 samples of 2 bytes each.
    ASSERT_EQ(r.bytes, 56u);
    EXPECT_EQ(pcm[0], c.first);
    EXPECT_EQ(pcm[1], c.second);
    EXPECT_EQ(r.loop_start, 0u);
  }
}

TEST_F(SoundChip, CarriesPredictionAcrossBlocksAndSetsLoopStart) {
  // Block 1: filter 1 over 7s; block 2 (loop start, loops): filter 1 over zeros, so its first
  // sample is 60/64 of the last one of block 1.
  PutBlock(0x2010, 0x1c, 0x00, 0x77);
  PutBlock(0x2020, 0x1c, 0x06, 0x00);
  PutBlock(0x2030, 0x1c, 0x03, 0x00);
  std::vector<int16_t> pcm;
  const SoundDecodeResult r = SoundDecodeAdpcm(0x2000, pcm);
  ASSERT_EQ(r.bytes, 3u * 56u);
  // Counted in bytes of decoded PCM: the flagged block is the second, so the loop starts after 56
  // bytes.
  EXPECT_EQ(r.loop_start, 56u);
  // Sample 28 opens block 2, whose nibbles are all zero, so a nonzero value can only come from the
  // history of block 1.
  EXPECT_NE(pcm[28], 0);
  EXPECT_LT(pcm[28], pcm[27]);
}

TEST_F(SoundChip, DecodeStopsAtTheEndOfSoundMemory) {
  // No end flag anywhere: the decode must stop at the end of sound memory.
  const uint32_t address = kSoundMemoryBytes - 4 * 16;
  std::vector<int16_t> pcm;
  const SoundDecodeResult r = SoundDecodeAdpcm(address, pcm);
  // Four blocks fit between the address and the end, and the first of them is skipped.
  EXPECT_EQ(r.bytes, 3u * 56u);
}

TEST_F(SoundChip, FirstBlockLoopStartPlaysOnce) {
  PutBlock(0x3010, 0x0c, 0x06, 0x11);
  PutBlock(0x3020, 0x0c, 0x03, 0x11);
  sceSdSetAddr(Voice(kSsa, 0, 2), 0x3000);
  SoundRegisterVoiceAt(0x3000);
  const SoundVoiceSample* s = SoundVoiceFind(0x3000);
  ASSERT_NE(s, nullptr);
  // A loop start in the first block gives 0, the same value as no loop at all. Key-on therefore
  // takes the play-once path although the last block carries the loop flag.
  EXPECT_EQ(s->loop_start, 0u);
  EXPECT_NE(s->sound, nullptr);
  // The switch value has one bit per voice, so bit 2 keys voice 2; the voice part of the code
  // stays 0.
  sceSdSetSwitch(Voice(kKeyOn, 0, 0), 1u << 2);
  // The create call comes from the registration. Key-on then stops the voice before it starts it.
  // The 112 bytes are two blocks of 56.
  ASSERT_EQ(host.calls.size(), 3u);
  EXPECT_EQ(host.calls[0], "create 112");
  EXPECT_EQ(host.calls[1], "off 0 2");
  // rfind from position 0 tests for a prefix, so pitch and volumes are left unchecked here.
  EXPECT_EQ(host.calls[2].rfind("once 0 2 1 ", 0), 0u);
}

TEST(SoundNote2Pitch, SemitonesFromTheCentreNote) {
  struct Case {
    uint16_t note;
    uint16_t pitch;
  } cases[] = {{72, 8192}, {48, 2047}, {61, 4339}, {60, 4096}, {108, 0}};
  // The centre note gives 4096 and each octave doubles it. One semitone up is 4339.56, cut to
  // 4339; an octave down gives 2047, not 2048; four octaves up would be 65536, which is 0 in 16
  // bits. The second call shows that the two fine arguments change nothing.
  for (const Case& c : cases) {
    EXPECT_EQ(sceSdNote2Pitch(60, 0, c.note, 0), c.pitch) << c.note;
    EXPECT_EQ(sceSdNote2Pitch(60, 77, c.note, 33), c.pitch) << c.note;
  }
}

TEST_F(SoundChip, VolumeReachesTheDeviceOnlyWhenChanged) {
  sceSdSetParam(Voice(kVolL, 1, 5), 0x3fff);
  sceSdSetParam(Voice(kVolL, 1, 5), 0x3fff);
  sceSdSetParam(Voice(kVolR, 1, 5), 0x1000);
  // The repeated write of 0x3fff makes no call. Each call carries both sides, so the first one
  // shows the right volume still at 0.
  ASSERT_EQ(host.calls.size(), 2u);
  EXPECT_EQ(host.calls[0], "volume 1 5 16383 0");
  EXPECT_EQ(host.calls[1], "volume 1 5 16383 4096");
}

TEST_F(SoundChip, KeySwitches) {
  PutBlock(0x4010, 0x0c, 0x01, 0x11);
  SoundRegisterVoiceAt(0x4000);
  sceSdSetAddr(Voice(kSsa, 1, 0), 0x4000);
  sceSdSetAddr(Voice(kSsa, 1, 1), 0x5000);  // never registered
  sceSdSetParam(Voice(kPitch, 1, 0), 4096);
  // Drops the create call from the registration, leaving only what the switches cause.
  host.calls.clear();

  sceSdSetSwitch(Voice(kKeyOff, 1, 0), 0);
  EXPECT_TRUE(host.calls.empty());
  // Voice 1 points at an address without a sample, so key-on does nothing for it, not even a
  // key-off.
  sceSdSetSwitch(Voice(kKeyOn, 1, 0), 0x2);
  EXPECT_TRUE(host.calls.empty());
  sceSdSetSwitch(Voice(kKeyOn, 1, 0), 0x1);
  ASSERT_EQ(host.calls.size(), 2u);
  EXPECT_EQ(host.calls[0], "off 1 0");
  EXPECT_EQ(host.calls[1], "once 1 0 1 4096 0 0");
  // The envelope read reflects the host's IsPlaying, which answers 1 for voice 3 alone.
  EXPECT_EQ(SoundGetParam(Voice(kEnvx, 0, 3)), 1);
  EXPECT_EQ(SoundGetParam(Voice(kEnvx, 0, 4)), 0);
}

TEST_F(SoundChip, TransferDropsExactlyTheSamplesInItsRange) {
  for (uint32_t a : {0x1000u, 0x2000u, 0x3000u}) {
    PutBlock(a + 16, 0x0c, 0x01, 0x11);
    SoundRegisterVoiceAt(a);
  }
  ASSERT_EQ(SoundVoiceLiveCount(), 3u);
  auto* source = emu::to_ptr<uint8_t>(emu::kIopBase);
  std::memset(source, 0, 0x1000);
  // Flag byte of the block that lands at 0x2010: an end flag, as the sample needs at its new
  // place.
  source[16 + 1] = 0x01;
  source[16 + 16 + 1] = 0x01;  // not reached: the first block ends the sample
  // The range runs from 0x2000 up to but not including 0x3000, so the sample that starts at 0x3000
  // survives.
  EXPECT_EQ(sceSdVoiceTrans(0, 0, emu::kIopBase, 0x2000, 0x1000), 0);
  EXPECT_EQ(SoundVoiceLiveCount(), 2u);
  EXPECT_NE(SoundVoiceFind(0x1000), nullptr);
  EXPECT_EQ(SoundVoiceFind(0x2000), nullptr);
  EXPECT_NE(SoundVoiceFind(0x3000), nullptr);
  ASSERT_EQ(host.deleted.size(), 1u);
  // Sounds are numbered in order of registration, so 2 is the one made for 0x2000.
  EXPECT_EQ(host.deleted[0], reinterpret_cast<void*>(uintptr_t(2)));
  EXPECT_EQ(SoundMemory()[0x2011], 0x01);
}

TEST_F(SoundChip, TransferPastTheEndCopiesOnlyThePartInside) {
  auto* source = emu::to_ptr<uint8_t>(emu::kIopBase);
  std::memset(source, 0xab, 0x100);
  // Only 0x10 of the 0x100 bytes fit before the end of sound memory.
  sceSdVoiceTrans(0, 0, emu::kIopBase, kSoundMemoryBytes - 0x10, 0x100);
  EXPECT_EQ(SoundMemory()[kSoundMemoryBytes - 1], 0xab);
}

TEST_F(SoundChip, LoopingPcmOutlivesItsDroppedSample) {
  PutBlock(0x6010, 0x0c, 0x00, 0x11);
  PutBlock(0x6020, 0x0c, 0x06, 0x22);
  PutBlock(0x6030, 0x0c, 0x03, 0x33);
  SoundRegisterVoiceAt(0x6000);
  sceSdSetAddr(Voice(kSsa, 0, 7), 0x6000);
  sceSdSetSwitch(Voice(kKeyOn, 0, 0), 1u << 7);
  // Three blocks make 168 bytes, and the loop begins at the second block, 56 bytes in. A nonzero
  // loop start selects the looping call, which hands over raw PCM and not a sound handle.
  ASSERT_EQ(host.calls.back(), "loop 0 7 168 56");
  const uint8_t* pcm = host.looping_pcm;
  std::vector<uint8_t> before(pcm, pcm + 168);

  auto* source = emu::to_ptr<uint8_t>(emu::kIopBase);
  std::memset(source, 0, 0x100);
  sceSdVoiceTrans(0, 0, emu::kIopBase, 0x6000, 0x100);
  ASSERT_EQ(SoundVoiceFind(0x6000), nullptr);
  // The voice still streams it: the memory must be intact (the sanitiser catches a free).
  EXPECT_EQ(std::vector<uint8_t>(pcm, pcm + 168), before);
  // The voice is stopped before the fixture destroys the voice map.
  sceSdSetSwitch(Voice(kKeyOff, 0, 0), 1u << 7);
}

TEST_F(SoundChip, RegistersABanksSamples) {
  constexpr uint32_t bank = emu::kIopBase + 0x1000;
  auto* record = emu::to_ptr<SoundToneRecord>(bank);
  std::memset(record, 0, sizeof(SoundToneRecord));
  // Tells the registration how many entries to read; each address is that of a sample, with its
  // first decoded block 16 bytes further on.
  record->sample_count = 2;
  record->entries[0].address = 0x7000;
  record->entries[1].address = 0x7100;
  PutBlock(0x7010, 0x0c, 0x01, 0x11);
  PutBlock(0x7110, 0x0c, 0x01, 0x11);
  SoundRegisterVoices(bank);
  EXPECT_EQ(SoundVoiceLiveCount(), 2u);
  EXPECT_NE(SoundVoiceFind(0x7100), nullptr);
  SoundRegisterVoices(bank);  // already there: nothing decoded again
  EXPECT_EQ(SoundVoiceLiveCount(), 2u);
}

}  // namespace
