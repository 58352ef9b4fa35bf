/*
 * Tests the sound driver through its two ways in: commands that are queued and then run, and
 * direct dispatch calls whose return value is the address of a reply. The fixture keeps a bank
 * record and a voice block in console memory, because a command carries only their address. A
 * playing test registers a bank, fills voice entries with command() and sends them with play(),
 * then checks the driver's voice state or the key-ons recorded by the chip. The driver state
 * outlives a single step, so tests reset or drain what they depend on.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "DRIVER/drv_servers.h"
#include "DRIVER/drv_state.h"
#include "sound_test_support.h"
#include "base/snd_iface.h"
#include "box_recorder.h"
#include "emu/memory/console_memory.h"
#include "game/sound/sound_manager.h"
#include "program_startup.h"
#include "sdk/sound_chip.h"

namespace {

using soundtest::BankSpec;
using soundtest::ChipRecorder;

constexpr uint32_t kBody = 0x10000;

class Driver : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(test::program_startup().started);
    block_ = emu::console_static<SeVoiceBlock>(1);
    record_ = emu::console_static<SoundBankRecord>(1);
    clear_block();
  }
  void clear_block() {
    *block_ = SeVoiceBlock{};
    // Voice byte 255 makes the driver pass over an entry, so after this only the entries that
    // command() fills take effect.
    for (SeVoiceCommand& c : block_->voices) c.voice = 255;
  }
  // Registers the bank in a slot through the queue; its samples go in sound memory first.
  void register_bank(uint32_t slot, const BankSpec& spec) {
    for (const soundtest::InfoSpec& i : spec.infos) soundtest::put_sample(kBody + i.offset);
    *record_ = soundtest::bank_record(soundtest::place_header(soundtest::bank_header(spec)), kBody);
    // The record must be complete before the push, since the queue gets its address and the flush
    // is what makes the driver read it.
    snd_cmd_push(snd_code(0x09, slot), emu::to_addr(record_));
    snd_cmd_flush();
  }
  // Starts the entry from zero each time, so a table-driven test carries no field over from its
  // previous case. The reference lets the test set just the fields it is about.
  SeVoiceCommand& command(uint32_t voice) {
    SeVoiceCommand& c = block_->voices[voice];
    c = SeVoiceCommand{};
    c.voice = uint8_t(voice);
    return c;
  }
  // Bit n of mask0 keys voice n. With both masks zero the entries still set up their voices, which
  // lets a test check volume or pitch without a key-on.
  void play(uint32_t mask0, uint32_t mask1 = 0) {
    block_->header[6] = mask0;
    block_->header[7] = mask1;
    snd_cmd_push(snd_code(0x30), emu::to_addr(block_));
    snd_cmd_flush();
  }
  const DrvVoiceState& voice(uint32_t v) { return drv_state().voices[v]; }

  ChipRecorder chip_;
  SeVoiceBlock* block_ = nullptr;
  SoundBankRecord* record_ = nullptr;
};

TEST_F(Driver, EndMarkerWithAnEmptyFillingBankSwapsAndRunsNothing) {
  DrvState& s = drv_state();
  const uint8_t filling = s.filling;
  // An arbitrary value that must survive: running an empty bank may not write a result.
  s.result = 0x1234;
  drv_queue_command(kSndEndMarker, 0, 0);
  drv_queue_run();
  // The two banks are numbered 0 and 1, so the swap turns one index into the other.
  EXPECT_EQ(s.filling, 1 - filling);
  EXPECT_EQ(s.result, 0x1234u);
  EXPECT_TRUE(chip_.key_offs.empty());
}

TEST_F(Driver, TheTwoHundredFiftySeventhCommandIsDroppedWithTheMessage) {
  testing::internal::CaptureStderr();
  for (uint32_t i = 0; i < 257; ++i) drv_queue_command(snd_code(0x23, i), 0, 0);
  const std::string printed = testing::internal::GetCapturedStderr();
  DrvState& s = drv_state();
  EXPECT_EQ(s.banks[s.filling].count, 256u);
  EXPECT_NE(printed.find("Sound Driver:Queue Command Over.\n"), std::string::npos);
  // Swaps the full bank out and runs it, so its 256 commands do not stay in the driver state.
  drv_queue_command(kSndEndMarker, 0, 0);
  drv_queue_run();
}

TEST_F(Driver, SkipsVoiceByte255AndSetsWithoutKeyingUnderZeroMasks) {
  register_bank(0, BankSpec{});
  command(5);
  play(0);
  // Voice 5 has a pitch although no mask bit was set, while voice 4, still at 255, was left
  // untouched.
  EXPECT_NE(SoundVoicePitch(0, 5), 0);
  EXPECT_EQ(SoundVoicePitch(0, 4), 0);
  EXPECT_TRUE(chip_.key_ons.empty());
  play(1u << 5);
  ASSERT_EQ(chip_.keyed_voices(), std::vector<uint32_t>{5});
}

TEST_F(Driver, PanAndLevelRules) {
  register_bank(0, BankSpec{});
  // Integer division makes this 16002, so the half-left case below expects 8001.
  constexpr int32_t v = 127 * 127 * 127 / 128;  // the base volume of full-scale data
  struct Case {
    uint8_t mode, pan, positional;
    int16_t left, right;
    int32_t want_left, want_right;
  } cases[] = {
      {0x40, 0xc0, 0, 0, 0, v, v},                      // pan 64: both full
      {0x40, 0x80, 0, 0, 0, v, 0},                      // pan 0: left only
      {0x40, 0xff, 0, 0, 0, 0, v},                      // pan 127: right only
      {0x40, 0x10, 0, 0, 0, v, v},                      // bit 7 clear: the data's pan
      {0x80, 0x20, 0, 0, 0, 32 * v * 2 / 128, v},       // data pan + 32
      {0x00, 0x00, 1, 1000, -600, 1000 * v / 2048, -600 * v / 2048},
  };
  for (const Case& c : cases) {
    SeVoiceCommand& vc = command(7);
    vc.volume_mode = c.mode;
    vc.pan = c.pan;
    vc.positional = c.positional;
    // The signed levels travel as 16-bit patterns. For -600 the wanted volume is -600 * 16002 /
    // 2048 = -4688, which reads as 28080 in the 15 bits compared.
    vc.left = uint16_t(c.left);
    vc.right = uint16_t(c.right);
    play(0);
    // The left volume is in the upper half of the word and the right volume in the lower half.
    EXPECT_EQ(voice(7).volume >> 16, uint32_t(c.want_left) & 0x7fff) << int(c.mode) << " " << int(c.pan);
    EXPECT_EQ(voice(7).volume & 0xffff, uint32_t(c.want_right) & 0x7fff) << int(c.mode);
  }
}

// The velocity modes (bit 1: the velocity cubed, bit 2: added, bit 3: scaling) take effect
// only with bit 0; without it the data's volume stands.
TEST_F(Driver, VelocityModesNeedBitZero) {
  register_bank(0, BankSpec{});
  constexpr int32_t v = 127 * 127 * 127 / 128;  // the base volume of full-scale data
  struct Case {
    uint8_t mode;
    int8_t velocity;
    int32_t want;
  } cases[] = {
      {0x03, 100, 100 * 100 * 100 / 128},
      {0x02, 100, v},
      {0x05, -16, v - 16 * 32},
      {0x04, -16, v},
      {0x06, -16, v},  // bits 1 and 2 without bit 0
      {0x09, -64, v * 128 / 256},
      {0x08, -64, v},
      {0x0c, -64, v},
  };
  for (const Case& c : cases) {
    SeVoiceCommand& vc = command(7);
    // Bit 0x40 makes the command's own pan count, so both sides must equal the volume under test.
    // For example, mode 5 with velocity -16 gives 16002 - 512 = 15490 on each side.
    vc.volume_mode = uint8_t(c.mode | 0x40);
    vc.pan = 0xc0;  // pan 64: both sides full
    vc.velocity = uint8_t(c.velocity);
    play(0);
    EXPECT_EQ(voice(7).volume >> 16, uint32_t(c.want) & 0x7fff) << int(c.mode);
    EXPECT_EQ(voice(7).volume & 0xffff, uint32_t(c.want) & 0x7fff) << int(c.mode);
  }
}

TEST_F(Driver, NoteRulesAndPitch) {
  BankSpec spec;
  spec.samples[0].centre_note = 60;
  spec.infos[0].rate = 24000;
  register_bank(0, spec);
  struct Case {
    uint8_t mode;
    int8_t coarse;
    uint16_t note;
  } cases[] = {
      {0x00, 12, 72},         // centre + coarse
      {0x00, -60, 0},         // 0 itself is a note
      {0x00, -61, 127},       // below 0: 127
      {0x00, -70, 127},
      {0x00, 100, 127},       // above 127: 127
      {0x11, 0x48, 72},       // the coarse byte is the note
      {0x21, int8_t(0x90), 127},  // read unsigned: 60 + 144
  };
  // A note outside 0 to 127 becomes 127 on either side: 60 - 61 = -1 does not stop at 0.
  for (const Case& c : cases) {
    SeVoiceCommand& vc = command(3);
    vc.volume_mode = c.mode;
    vc.coarse = c.coarse;
    play(0);
    // The pitch is scaled by the sample's rate against 48000, here by half, and cut to 14 bits.
    // The multiplication has to come first, as 24000 / 48000 alone is 0 in integers.
    const uint16_t want = uint16_t(uint32_t(sceSdNote2Pitch(60, 0, c.note, 0)) * 24000 / 48000 & 0x3fff);
    EXPECT_EQ(voice(3).pitch, want) << int(c.mode) << " " << int(c.coarse);
  }
}

TEST_F(Driver, RegisteringABankRegistersEverySampleInformationEntry) {
  BankSpec spec;
  spec.infos = {{0x000}, {0x100}, {0x240}};
  register_bank(2, spec);
  // Each entry is looked up by its sample's address in sound memory, the body base plus the
  // entry's offset.
  for (uint32_t offset : {0x000u, 0x100u, 0x240u})
    EXPECT_NE(SoundVoiceFind(kBody + offset), nullptr) << offset;
  EXPECT_EQ(drv_state().slots[2].header, record_->header);
}

TEST_F(Driver, RefusesAHeaderThatLeavesItsBufferOrASampleOutsideSoundMemory) {
  test::BoxRecorder boxes;
  struct Case {
    const char* name;
    void (*spoil)(std::vector<uint8_t>&, SoundBankRecord&);
  } cases[] = {
      {"chunk offset", [](std::vector<uint8_t>& h, SoundBankRecord&) { soundtest::put32(h, 0x2c, 0x1ff8); }},
      {"table count", [](std::vector<uint8_t>& h, SoundBankRecord&) {
         uint32_t off;
         std::memcpy(&off, &h[0x30], 4);
         soundtest::put32(h, off + 12, 5000);
       }},
      {"sample past memory", [](std::vector<uint8_t>&, SoundBankRecord& r) { r.body_base = kSoundMemoryBytes - 8; }},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> header = soundtest::bank_header(BankSpec{});
    SoundBankRecord r = soundtest::bank_record(0, kBody);
    c.spoil(header, r);
    // Placed only after spoiling, because the driver reads the copy in console memory and not this
    // vector.
    r.header = soundtest::place_header(header);
    *record_ = r;
    // Dispatched directly rather than queued, so that the -1 can be read from the reply. Slot 4 is
    // registered by no other test here, so a zero header shows that the refused bank was not
    // stored.
    const uint32_t reply = drv_rpc_dispatch(snd_code(0x09, 4), emu::to_addr(record_), 176);
    EXPECT_EQ(*emu::to_ptr<int32_t>(reply), -1) << c.name;
    EXPECT_EQ(drv_state().slots[4].header, 0u) << c.name;
  }
  // The three refused headers together leave one report at this place. Slot 32 and a null record
  // address are refused with -1 as well.
  EXPECT_EQ(boxes.reports("DRIVER\\mxsnd_i", 960), 1u);
  EXPECT_EQ(*emu::to_ptr<int32_t>(drv_rpc_dispatch(snd_code(0x09, 32), emu::to_addr(record_), 176)), -1);
  EXPECT_EQ(*emu::to_ptr<int32_t>(drv_rpc_dispatch(snd_code(0x09, 4), 0, 0)), -1);
}

TEST_F(Driver, AVoiceWhoseToneIsNotInTheBankIsDroppedFromTheKeyMasks) {
  BankSpec spec;
  // Both samples of the set use sample entry 0, so voice indexes 0 and 1 exist and 2 is the first
  // one past the end.
  spec.sets = {{0, 0}};  // two samples
  spec.samples = {soundtest::SampleSpec{}};
  register_bank(0, spec);
  command(1).program = 1;      // no such program
  command(2).tone = 1;         // no such split
  command(3).voice_index = 2;  // past the set's samples
  command(4).bank = 9;         // a slot without a bank
  command(5).voice_index = 1;  // the set's second sample
  // 0x3e asks for voices 1 to 5; the four whose lookup fails must lose their bits without holding
  // back voice 5.
  play(0x3e);
  EXPECT_EQ(chip_.keyed_voices(), std::vector<uint32_t>{5});
}

// A voice keeps the sample it played last; a later command whose tone is not in the bank must
// not key it again with that sample.
TEST_F(Driver, AVoiceWhoseNextToneFailsIsNotKeyedAgainWithItsLastSample) {
  BankSpec spec;
  spec.sets = {{0, 0}};
  spec.samples = {soundtest::SampleSpec{}};
  register_bank(0, spec);
  command(5);
  play(1u << 5);
  ASSERT_EQ(chip_.keyed_voices(), std::vector<uint32_t>{5});
  // Forgets the first key-on, so the final check sees only what the second play does.
  chip_.key_ons.clear();
  clear_block();
  command(5).program = 1;  // no such program
  play(1u << 5);
  EXPECT_TRUE(chip_.key_ons.empty());
}

TEST_F(Driver, StatusAnswersTheVoicesThatSound) {
  chip_.sounding[3] = true;
  // Each reply word covers 24 voices, so voice 30 appears as bit 6 of the second word.
  chip_.sounding[24 + 6] = true;
  const auto* reply = emu::to_ptr<uint32_t>(snd_rpc_call(snd_code(0x31), 0));
  EXPECT_EQ(reply[0], 1u << 3);
  EXPECT_EQ(reply[1], 1u << 6);
}

TEST_F(Driver, MixSwitchesAndEnvelopeComeFromTheTone) {
  BankSpec spec;
  spec.samples[0].mix = 0x9;  // dry left, effect right
  spec.samples[0].envelope1 = 0x1234;
  spec.samples[0].envelope2 = 0x5678;
  register_bank(0, spec);
  command(30);
  play(0);
  // Bits 0 and 3 of the tone's mix come out as bits 0 and 12 of the voice's mix.
  EXPECT_EQ(voice(30).mix, 0x1001);
  EXPECT_EQ(voice(30).envelope1, 0x1234);
  EXPECT_EQ(voice(30).envelope2, 0x5678);
}

TEST_F(Driver, AnUnknownCommandIsReportedAndAnswersZero) {
  test::BoxRecorder boxes;
  // A leftover 7 would show up in the reply if the unknown command did not answer with its own
  // zero.
  drv_state().result = 7;
  const uint32_t reply = drv_rpc_dispatch(snd_code(0x50), 0, 0);
  EXPECT_EQ(*emu::to_ptr<uint32_t>(reply), 0u);
  EXPECT_EQ(boxes.reports("DRIVER\\mxsnd_i", 959), 1u);
}

}  // namespace
