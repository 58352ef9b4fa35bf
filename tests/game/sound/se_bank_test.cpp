/*
 * Checks how a sound bank gets from a resource chunk into sound memory: the slot its id bytes
 * give, the size limits, the stacking and release of dynamic banks, and the record a failed load
 * leaves. Most tests build a chunk with bank_chunk and hand it to the fixture, which copies it to
 * console memory, starts the transfer and steps the load to its end. The sound manager and the
 * driver state are global, so the fixture resets the dynamic area around each test, and a test
 * that alters the driver puts it back itself. The last tests feed settings and ambient chunks
 * through the same services.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "DRIVER/drv_state.h"
#include "DRIVER/sound_test_support.h"
#include "base/snd_iface.h"
#include "box_recorder.h"
#include "class/c_system.h"
#include "game/loader/link_file.h"
#include "game/resource/c_resource.h"
#include "game/sound/sound_manager.h"
#include "game/sound/sound_services.h"
#include "program_startup.h"

namespace {

using soundtest::Entry;

// A bank chunk: the 128-byte preamble (sizes at +4, +8, +12; part offsets at +16 and +20), then
// the entry table (part A), the bank header (part B) and the body (part C).
struct Chunk {
  std::vector<uint8_t> bytes;
  ResourceChunkHeader header{};
};

// Lays the three parts end to end after the preamble. The word at +20 is the bank header's size
// alone, not the table and header together. The header's size counts the preamble too: parts of
// 16, 16 and 0x40 bytes give 128 + 96 = 224.
Chunk bank_chunk(uint8_t b1, uint8_t b2, uint8_t b3, const std::vector<uint8_t>& table,
                 const std::vector<uint8_t>& bank_header, const std::vector<uint8_t>& body) {
  Chunk c;
  std::vector<uint8_t>& b = c.bytes;
  b.assign(128, 0);
  soundtest::put32(b, 4, uint32_t(table.size()));
  soundtest::put32(b, 8, uint32_t(bank_header.size()));
  soundtest::put32(b, 12, uint32_t(body.size()));
  soundtest::put32(b, 16, uint32_t(table.size()));
  soundtest::put32(b, 20, uint32_t(bank_header.size()));
  b.insert(b.end(), table.begin(), table.end());
  b.insert(b.end(), bank_header.begin(), bank_header.end());
  b.insert(b.end(), body.begin(), body.end());
  c.header.type = 159;
  c.header.id[0] = b1;
  c.header.id[1] = b2;
  c.header.id[2] = b3;
  c.header.size = uint32_t(b.size());
  return c;
}

class SoundBanks : public ::testing::Test {
 protected:
  // Command 4 empties the dynamic slots, so a test's first dynamic bank lands in slot 8 whatever
  // ran before.
  void SetUp() override {
    ASSERT_TRUE(test::program_startup().started);
    snd_control(4);
    snd_cmd_flush();
  }
  void TearDown() override { snd_control(4); }

  // The chunk in console memory; the dispatch's steps: the slot.
  int32_t load(const Chunk& c, int32_t dynamic = 0) {
    const uint32_t at = place(c);
    // The transfer only picks the slot and starts the load; se_bank_load then moves the data a
    // step at a time and answers 1 while more is to come. The driver has to run between steps. The
    // slot returned is the transfer's answer, so a failure in a later step does not show in it.
    const int32_t slot = se_bank_transfer(&c.header, at, dynamic);
    while (se_bank_load() == 1) snd_driver_wait();
    snd_cmd_flush();
    return slot;
  }
  uint32_t place(const Chunk& c) {
    auto* p = static_cast<uint8_t*>(emu::console_static_bytes(c.bytes.size(), 16));
    std::memcpy(p, c.bytes.data(), c.bytes.size());
    return emu::to_addr(p);
  }
  static Chunk sized(uint8_t b1, uint8_t b2, uint32_t table, uint32_t header, uint32_t body) {
    return bank_chunk(b1, b2, 0, std::vector<uint8_t>(table, 0), std::vector<uint8_t>(header, 0),
                      std::vector<uint8_t>(body, 0));
  }
  // Indexes the records directly, so it takes a real slot and not the -1 of a refused load.
  const SeBankRecord& bank(int32_t slot) { return sound_manager().banks[slot]; }
};

TEST_F(SoundBanks, SlotChoiceAndFit) {
  struct Case {
    const char* name;
    uint8_t b1, b2;
    uint32_t table, header, body;
    int32_t dynamic, slot;
  } cases[] = {
      {"byte 1 = 0", 0, 0, 16, 16, 16, 0, 5},
      {"byte 1 = 4", 4, 0, 16, 16, 16, 0, 6},
      {"byte 1 = 15, byte 2 = 3", 15, 3, 16, 16, 16, 0, 3},
      {"byte 1 = 15, byte 2 = 0xff: dynamic", 15, 0xff, 16, 16, 16, 0, 8},
      {"asked dynamic", 0, 0, 16, 16, 16, 1, 8},
      {"byte 1 = 7: no slot", 7, 0, 16, 16, 16, 0, -1},
      {"byte 1 = 15, byte 2 = 2: no slot", 15, 2, 16, 16, 16, 0, -1},
      {"entry table of 0x700", 0, 0, 0x700, 16, 16, 0, 5},
      {"entry table of 0x701", 0, 0, 0x701, 16, 16, 0, -1},
      {"header of 0x2000", 0, 0, 16, 0x2000, 16, 0, 5},
      {"header of 0x2001", 0, 0, 16, 0x2001, 16, 0, -1},
      {"slot 6 body 0x45f00", 4, 0, 16, 16, 0x45f00, 0, 6},
      {"slot 6 body 0x45f01", 4, 0, 16, 16, 0x45f01, 0, -1},
  };
  for (const Case& c : cases) {
    // Each case needs an empty dynamic area: without this the second dynamic case would get slot 9
    // instead of 8.
    SetUp();
    const int32_t slot = load(sized(c.b1, c.b2, c.table, c.header, c.body), c.dynamic);
    EXPECT_EQ(slot, c.slot) << c.name;
    // The cases left out here have id bytes that match no slot, so there is no record to look at.
    // A bank that has a slot but does not fit must leave that slot's record marked as failed: slot
    // -1 and a first key byte of 0xff.
    if (c.slot < 0 && c.b1 != 7 && c.b2 != 2) {
      const int32_t tried = c.b1 == 4 ? 6 : 5;
      EXPECT_EQ(bank(tried).slot, -1) << c.name;
      EXPECT_EQ(bank(tried).key[0], 0xff) << c.name;
    }
  }
}

TEST_F(SoundBanks, DynamicBanksStackInLoadOrder) {
  EXPECT_EQ(load(sized(2, 0, 16, 16, 0x1001), 1), 8);
  EXPECT_EQ(load(sized(2, 1, 16, 16, 0x20), 1), 9);
  EXPECT_EQ(bank(8).sound_address, 0xb0000u);
  // Bodies start on 16-byte boundaries: 0x1001 bytes take 0x1010, which puts the second bank at
  // 0xb1010.
  EXPECT_EQ(bank(9).sound_address, 0xb1010u);
  const SoundManager& m = sound_manager();
  EXPECT_EQ(m.next_dynamic_slot, 10u);
  // The budget counts units of 16 bytes, rounded up: 0x1001 bytes cost 0x101 and 0x20 bytes cost
  // 2. The full 0x14500 units are 0x145000 bytes, from 0xb0000 to 0x1f5000.
  EXPECT_EQ(m.dynamic_budget, 0x14500u - 0x101 - 2);
  snd_control(4);
  EXPECT_EQ(m.next_dynamic_slot, 8u);
  EXPECT_EQ(m.dynamic_budget, 0x14500u);
  EXPECT_EQ(m.dynamic_address, 0xb0000u);
  EXPECT_EQ(bank(8).slot, -1);
}

TEST_F(SoundBanks, ADynamicBodyMayNotReachTheEndOfItsArea) {
  sound_manager().dynamic_address = 0x1f5000 - 0x100;
  // The budget is left full so that the address alone decides. A body of 0x100 would end exactly
  // at 0x1f5000 and is refused; 0xff ends one byte short and fits. The refusal uses up no slot, as
  // the second load still gets 8.
  sound_manager().dynamic_budget = 0x14500;
  EXPECT_EQ(load(sized(2, 0, 16, 16, 0x100), 1), -1);
  EXPECT_EQ(load(sized(2, 0, 16, 16, 0xff), 1), 8);
}

TEST_F(SoundBanks, CommandSixReleasesOnlyCategoryTwoAndShrinksOverTheTop) {
  // The first id byte is the category, so slots 8 and 10 are to be released and slot 9, of
  // category 1, is to stay between them.
  EXPECT_EQ(load(sized(2, 0, 16, 16, 0x100), 1), 8);
  EXPECT_EQ(load(sized(1, 0, 16, 16, 0x100), 1), 9);
  EXPECT_EQ(load(sized(2, 1, 16, 16, 0x100), 1), 10);
  snd_control(6);
  EXPECT_EQ(bank(8).slot, -1);
  EXPECT_EQ(bank(9).slot, 9);
  EXPECT_EQ(bank(10).slot, -1);
  // Only slot 10 was on top: bank 9 keeps its memory, so the next load goes after it.
  const SoundManager& m = sound_manager();
  EXPECT_EQ(m.next_dynamic_slot, 10u);
  // Two bodies of 0x100 remain below the top, since slot 8's memory lies under bank 9 and is not
  // taken back.
  EXPECT_EQ(m.dynamic_address, 0xb0000u + 0x200);
}

TEST_F(SoundBanks, PartsOutsideTheChunkFailLikeABankThatDoesNotFit) {
  Chunk c = sized(0, 0, 16, 16, 0x40);
  // Only the stated size shrinks, from 224 to 223, so the body's last byte falls outside the chunk
  // although the bytes are all there.
  c.header.size -= 1;
  EXPECT_EQ(load(c), -1);
  EXPECT_EQ(bank(5).slot, -1);
}

TEST_F(SoundBanks, ABankChunkThroughTheDispatchPlaysOnTheChip) {
  soundtest::ChipRecorder chip;
  // Body: a sample at 0x8000 inside 0x9000 bytes of pattern, moved in three pieces.
  std::vector<uint8_t> body(0x9000);
  // Since 7 is odd, 256 bytes in a row all differ, so a piece that lands a few bytes off shows up
  // in the compare below.
  for (size_t i = 0; i < body.size(); ++i) body[i] = uint8_t(i * 7 + 3);
  std::memset(&body[0x8000], 0, 32);
  body[0x8000 + 17] = 0x05;
  soundtest::BankSpec spec;
  spec.infos[0].offset = 0x8000;
  const std::vector<uint8_t> table = soundtest::entry_table({Entry{.voice = 9}});
  Chunk c = bank_chunk(0x0f, 0x03, 0x00, table, soundtest::bank_header(spec), body);
  const uint32_t at = place(c);
  // No stepping of the load follows: the dispatch has to finish the whole bank before it returns,
  // or the compares would see old memory.
  res_register_chunk(at, &c.header, 0);
  const SeBankRecord& b = bank(3);
  EXPECT_EQ(std::memcmp(emu::to_ptr(b.entry_table), table.data(), table.size()), 0);
  EXPECT_EQ(std::memcmp(SoundMemory() + 0x5100, body.data(), body.size()), 0);
  // The request's low byte is the bank's first id byte and the next one its second, so 0x030f
  // finds the bank loaded as 0x0f, 0x03. It is only queued here; se_frame_send passes it to the
  // driver.
  se_request(0x0000030f, 0, nullptr, 0, 0, 0, 0);
  se_frame_send();
  EXPECT_EQ(drv_state().slots[3].body_base, 0x5100u);
  EXPECT_EQ(chip.keyed_voices(), std::vector<uint32_t>{9});
}

TEST_F(SoundBanks, ARefusedTransferMarksTheRecordFailed) {
  Chunk c = sized(0, 0, 16, 16, 0x40);
  const uint32_t at = place(c);
  ASSERT_EQ(se_bank_transfer(&c.header, at, 0), 5);
  drv_state().dma_channel = 0x8000;  // the driver now refuses sound-memory transfers (-2)
  int32_t step = 1;
  // The bound turns a load that never ends into a failed check instead of a hang.
  for (int i = 0; i < 1000 && step == 1; ++i) {
    step = se_bank_load();
    snd_driver_wait();
  }
  // The driver state outlives the test, and a channel left like this would refuse the uploads of
  // later tests too.
  drv_state().dma_channel = 0;
  EXPECT_EQ(step, -1) << "the refused step ends the load with -1";
  EXPECT_EQ(bank(5).slot, -1);
  EXPECT_EQ(bank(5).key[0], 0xff);
  // The failure is reported once; after it the loader is idle and can take another bank.
  EXPECT_EQ(se_bank_load(), 0);
}

// Type 11 keeps each core's effect; any other type becomes both cores' effect.
TEST_F(SoundBanks, SettingsChunkSetsTheEffectAndTheCurves) {
  const int32_t before[2] = {drv_state().effect[0].type, drv_state().effect[1].type};
  const struct {
    uint8_t type;
    int32_t want[2];
  } cases[] = {{11, {before[0], before[1]}}, {3, {3, 3}}, {11, {3, 3}}};
  // The order of the cases matters: the last one expects both cores to keep the 3 that the case
  // before it set.
  for (const auto& c : cases) {
    std::vector<uint8_t> chunk(kSndSettingsChunkBytes, 0);
    chunk[2] = c.type;
    chunk[3] = 40;
    // Adding the type makes the curves differ from one case to the next, so a load that copied
    // nothing would fail the compare.
    for (uint32_t i = 0; i < kSeCurveBytes; ++i) chunk[16 + i] = uint8_t(i + c.type);
    auto* p = static_cast<uint8_t*>(emu::console_static_bytes(chunk.size(), 16));
    std::memcpy(p, chunk.data(), chunk.size());
    snd_area_settings_load(emu::to_addr(p), uint32_t(chunk.size()));
    EXPECT_EQ(std::memcmp(emu::to_ptr(sound_manager().curves), chunk.data() + 16, kSeCurveBytes), 0)
        << int(c.type);
    EXPECT_EQ(drv_state().effect[0].type, c.want[0]) << int(c.type);
    EXPECT_EQ(drv_state().effect[1].type, c.want[1]) << int(c.type);
  }
  // Gives each core its earlier effect type back for the tests that follow.
  for (int32_t core : {0, 1}) snd_core_effect_set(core, before[core], 100, 100);
}

TEST_F(SoundBanks, ShortAmbientAndSettingsChunksCountAsNone) {
  test::BoxRecorder boxes;
  // The settings chunk of the running language.
  const uint8_t settings = g_System.language_code == 1 ? 47 : 41;
  for (uint8_t type : {uint8_t(35), settings}) {
    ResourceChunkHeader h{};
    h.type = type;
    h.size = 0x40;
    auto* p = static_cast<uint8_t*>(emu::console_static_bytes(0x40, 16));
    // A filled chunk makes a wrong copy visible: the curve byte checked below would turn into
    // 0x11.
    std::memset(p, 0x11, 0x40);
    const uint8_t before = sound_manager().curve_area[5];
    res_register_chunk(emu::to_addr(p), &h, 0);
    EXPECT_EQ(sound_manager().ambient, 0u);
    EXPECT_EQ(sound_manager().curve_area[5], before);
  }
  EXPECT_EQ(boxes.reports("c_resource", 2485), 1u);
  EXPECT_EQ(boxes.reports("c_resource", 2486), 1u);
}

}  // namespace
