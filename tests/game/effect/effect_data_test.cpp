/*
 * Tests how effect blobs are registered, stored and found by bank and entry, and how description
 * blocks are accepted. A registration checks the blob, stores its bytes and enters a record that
 * effect_data_find returns by key. Persistent banks fill the store and the record table first,
 * area banks follow and are dropped at the next area start, and bank 7 has a buffer of its own.
 * Persistent blobs and bank 7 must therefore be registered before any area blob. The tests watch
 * the manager's cursors and record counts to tell a copy from a mere lookup.
 */
#include <gtest/gtest.h>

#include "box_recorder.h"
#include "class/c_vram.h"
#include "effect_test_support.h"
#include "fixtures/effect_data_builder.h"
#include "fixtures/fixtures.h"

namespace {

using fixture::effect_blob;
using fixture::EffectFrame;

// Blobs from here differ only in the duration byte, so their sizes match and a test can tell by
// content which one was stored.
std::vector<uint8_t> small_blob(uint8_t duration = 3) { return effect_blob({{{0, duration}}}); }

class EffectData : public ::testing::Test {
 protected:
  void SetUp() override { effect_test_reset(); }
  ChunkPlace place;
  // A reference to the global manager, so reads after a registration show its new state; a
  // snapshot needs a copy by value.
  EffectManager& m = g_EffectManager;
};

TEST_F(EffectData, AreaBankRegisteredTwiceIsCopiedOnce) {
  place.reg(3, 0, small_blob());
  const uint32_t area_start = m.area_cursor.addr;
  std::vector<uint8_t> first = small_blob(5), second = small_blob(9);
  place.reg(9, 2, first);
  const uint32_t after_first = m.area_cursor.addr;
  EXPECT_EQ(after_first - area_start, first.size());
  place.reg(9, 2, second);
  // An unmoved cursor alone would also fit an overwrite in place, so the bytes are compared with
  // the first blob below.
  EXPECT_EQ(m.area_cursor.addr, after_first);
  EXPECT_EQ(m.area_records, 1);
  const EffectDataRecord* r = effect_data_find(effect_key(9, 2));
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(0, std::memcmp(r->data.get(), first.data(), first.size()));
}

// The texture set of bank b entry e is registered under 0x0b + b x 0x100 + e x 0x10000 in VRAM
// area 0 (banks 0-6), 9 (bank 7) or 1 (banks 8-63); a held area key only looks it up again.
TEST_F(EffectData, TexturesAreLookedUpByKeyAndRefreshedOnReRegistration) {
  vram_init();
  vram_clut_area_define(0, 0xe70, 0x3c);
  vram_tex_area_define(0, 0x1000, 0x400, 0);
  vram_tex_area_define(9, 0x1400, 0x400, 0);
  vram_tex_area_define(1, 0x2480, 0x1b80, 0);
  const fixture::Bytes set = fixture::texture_set({{{4, 4}}});
  // Registers a texture set under the id that the effect code derives from bank and entry, and
  // returns the record that the lookup should find.
  auto texture_set = [&](uint32_t area, uint32_t id) {
    return vram_register_set(emu::to_ptr<uint8_t>(place.put(set)), area, id, kVramLookUpOnly);
  };
  place.reg(9, 2, small_blob());
  // No set is registered yet, so the blob is accepted with an empty texture link.
  EXPECT_FALSE(effect_data_find(effect_key(9, 2))->texture);
  // Bank 9, entry 2 gives 0x0b + 0x900 + 0x20000 = 0x2090b.
  TextureRecord* area_texture = texture_set(1, 0x2090b);
  ASSERT_NE(area_texture, nullptr);
  const uint32_t cursor = m.area_cursor.addr;
  // The second registration fills in the texture link, while the unmoved cursor shows that the
  // blob is not copied again.
  place.reg(9, 2, small_blob());
  EXPECT_EQ(effect_data_find(effect_key(9, 2))->texture.get(), area_texture);
  EXPECT_EQ(m.area_cursor.addr, cursor);

  // The area blob above would make the persistent bank 3 and bank 7 registrations below fail, so
  // the stores start empty again.
  effect_test_reset();
  vram_init();
  vram_clut_area_define(0, 0xe70, 0x3c);
  vram_tex_area_define(0, 0x1000, 0x400, 0);
  vram_tex_area_define(9, 0x1400, 0x400, 0);
  TextureRecord* persistent = texture_set(0, 0x1030b);
  TextureRecord* slot = texture_set(9, 0x3070b);
  place.reg(3, 1, small_blob());
  place.reg(7, 3, small_blob());
  EXPECT_EQ(effect_data_find(effect_key(3, 1))->texture.get(), persistent);
  EXPECT_EQ(effect_data_find(effect_key(7, 3))->texture.get(), slot);
}

TEST_F(EffectData, PoolBuildDropsAreaBanksAndKeepsPersistentOnes) {
  place.reg(3, 0, small_blob());
  place.reg(9, 2, small_blob());
  g_AreaState.area = 0x100;
  effect_area_start();
  EXPECT_EQ(effect_data_find(effect_key(9, 2)), nullptr);
  const EffectDataRecord* r = effect_data_find(effect_key(3, 0));
  ASSERT_NE(r, nullptr);
  // The area store begins again directly behind the persistent data, which is how the old area's
  // space is reused.
  EXPECT_EQ(m.area_cursor, m.persistent_cursor);
  // The next area's blob takes the area records' first place again.
  place.reg(12, 1, small_blob());
  // Record 0 belongs to the persistent bank 3, so the first area record is record 1.
  EXPECT_EQ(effect_data_find(effect_key(12, 1)) - effect_stores()->records, 1);
}

TEST_F(EffectData, FindComparesTheWholeKey) {
  EXPECT_EQ(effect_data_find(0x0109), nullptr);
  place.reg(9, 0, small_blob());  // record 0, which every zero index byte also names
  // The key holds the bank in its low byte and the entry in its high byte. 0x0109 has a zero index
  // byte and so leads to record 0, whose entry is 0 and not 1; only comparing the key rejects it.
  EXPECT_EQ(effect_data_find(0x0109), nullptr);
  place.reg(9, 1, small_blob());
  const EffectDataRecord* r = effect_data_find(0x0109);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->bank, 9);
  EXPECT_EQ(r->entry, 1);
  EXPECT_EQ(effect_data_find(0x0040), nullptr);  // bank 64
  EXPECT_EQ(effect_data_find(0x1009), nullptr);  // entry 16
}

TEST_F(EffectData, PersistentReRegistrationThatFitsIsCopiedInPlace) {
  // The first blob has two frames, so the one-frame blob that replaces it fits in its space.
  place.reg(2, 1, effect_blob({{{0, 3}, {1, 3}}}));
  const EffectDataRecord* r = effect_data_find(effect_key(2, 1));
  ASSERT_NE(r, nullptr);
  const uint32_t data = r->data.addr, cursor = m.persistent_cursor.addr;
  const std::vector<uint8_t> again = small_blob(7);
  place.reg(2, 1, again);
  // The record found before is read again: same address, new bytes and a smaller word count. The
  // cursor stays, so the space left over is not given back.
  EXPECT_EQ(r->data.addr, data);
  EXPECT_EQ(m.persistent_cursor.addr, cursor);
  EXPECT_EQ(0, std::memcmp(r->data.get(), again.data(), again.size()));
  EXPECT_EQ(r->words, again.size() / 4);
  EXPECT_EQ(m.persistent_records, 1);
}

TEST_F(EffectData, Bank7IsOneSlotOverwritten) {
  place.reg(7, 0, small_blob(4));
  const EffectDataRecord* r = effect_data_find(effect_key(7, 0));
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->data.get(), effect_stores()->bank7);
  // Bank 7 data goes to its own buffer and takes nothing from the main store, whose cursor is
  // still at the start.
  EXPECT_EQ(m.persistent_cursor.get(), effect_stores()->data);
  place.reg(7, 0, small_blob(8));
  // Byte 14 is the duration of the first frame: 4 x 3 bytes to the list, then 2 into the frame.
  EXPECT_EQ(r->data.get()[4 * 3 + 2], 8);  // list 0 starts at word 3
}

// Each refusal leaves the tables and stores as they were.
TEST_F(EffectData, BadRegistrationsAreRefusedWithoutWriting) {
  struct Case {
    const char* name;
    uint8_t bank, entry;
    std::vector<uint8_t> bytes;
    int filler_area_blobs;
  };
  std::vector<uint8_t> list0_outside = small_blob();
  // Byte 8 holds the word offset of frame list 0. The blob's size in words is the first offset
  // outside it, so this tests the exact limit.
  list0_outside[8] = uint8_t(list0_outside.size() / 4);
  std::vector<uint8_t> images_outside = small_blob();
  images_outside[4] = 200;
  // The last number is how many area blobs are registered beforehand. With the bank 1 blob, 31 of
  // them make 32 records, so the next is the 33rd.
  const std::vector<Case> cases = {
      {"bank 64", 64, 0, small_blob(), 0},
      {"entry 16", 9, 16, small_blob(), 0},
      {"under 12 bytes", 9, 0, std::vector<uint8_t>(8, 0), 0},
      {"frame list 0 outside", 9, 0, list0_outside, 0},
      {"image table outside", 9, 0, images_outside, 0},
      {"33rd record", 40, 0, small_blob(), 31},
      {"store full", 9, 0, std::vector<uint8_t>(kEffectStoreSize, 0), 1},
      {"bank 7 over 2048", 7, 0, std::vector<uint8_t>(kEffectBank7Size + 4, 0), 0},
      {"persistent after area data", 4, 0, small_blob(), 1},
      {"bank 7 after area data", 7, 0, small_blob(), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    effect_test_reset();
    ChunkPlace p;
    // One persistent blob goes in before the fillers, since it would be refused after them; it
    // also gives the snapshot contents to compare.
    p.reg(1, 0, small_blob());
    // Sixteen entries go to a bank, so 31 fillers take all of bank 8 and entries 0 to 14 of bank
    // 9, clear of bank 40, which the case itself uses.
    for (int i = 0; i < c.filler_area_blobs; ++i)
      p.reg(uint8_t(8 + i / 16), uint8_t(i % 16), small_blob());
    std::vector<uint8_t> bytes = c.bytes;
    // The zero-filled blobs would otherwise have list offset 0; word 3 is the first behind the
    // 12-byte head, which leaves the size or the full store as the reason to refuse.
    if (bytes.size() >= 12 && bytes[8] == 0) bytes[8] = 3;  // a valid head on big blobs
    const EffectManager before = m;
    // The index has one byte for each key, 64 banks x 16 entries = 1024.
    std::vector<uint8_t> index(effect_stores()->key_index, effect_stores()->key_index + 1024);
    p.reg(c.bank, c.entry, bytes);
    EXPECT_EQ(m.persistent_cursor, before.persistent_cursor);
    EXPECT_EQ(m.area_cursor, before.area_cursor);
    EXPECT_EQ(m.persistent_records, before.persistent_records);
    EXPECT_EQ(m.area_records, before.area_records);
    EXPECT_EQ(0, std::memcmp(index.data(), effect_stores()->key_index, 1024));
    // Bank 64 and entry 16 are outside the key range and are looked up in FindComparesTheWholeKey.
    if (c.bank < kEffectBanks && c.entry < kEffectEntries) {
      EXPECT_EQ(effect_data_find(effect_key(c.bank, c.entry)), nullptr);
    }
  }
}

TEST_F(EffectData, DescriptionBlockKeepsItsSubBlockInsideTheChunk) {
  const auto block = fixture::effect_description_block({{9, 2, 1}, {9, 3, 4}}, 2);
  const uint32_t at = place.put(block);
  effect_register_descriptions(at, uint32_t(block.size()));
  // The block is used where it lies and not copied, so its chunk must stay in memory as long as
  // the descriptions are used.
  EXPECT_EQ(m.descriptions.addr, at);
  // A 16-byte head and two records of 112 bytes put the colour tables at byte 240.
  EXPECT_EQ(m.description_sub.addr, at + 16 + 2 * 112);
  EXPECT_EQ(m.descriptions_size, block.size());

  const auto plain = fixture::effect_description_block({{9, 2, 1}});
  const uint32_t plain_at = place.put(plain);
  effect_register_descriptions(plain_at, uint32_t(plain.size()));
  EXPECT_EQ(m.descriptions.addr, plain_at);
  // A block without colour tables must clear the pointer left by the block before it, or effects
  // would read the old tables.
  EXPECT_FALSE(m.description_sub);

  struct Case {
    const char* name;
    uint32_t size;
    uint32_t colour_offset;
  };
  const uint32_t records_end = 16 + 2 * 112;
  // The sizes sit just past each limit: 239 bytes for records that end at 240, a colour offset one
  // past the block, and 15 bytes for a 16-byte head.
  for (const Case& c : std::vector<Case>{
           {"records past the chunk", records_end - 1, records_end},
           {"colour offset past the chunk", uint32_t(block.size()), uint32_t(block.size()) + 1},
           {"head only", 15, 0}}) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> bad = block;
    std::memcpy(&bad[8], &c.colour_offset, 4);
    effect_register_descriptions(place.put(bad), c.size);
    // The plain block was accepted just before, so the first case also shows that a refusal drops
    // the earlier block.
    EXPECT_FALSE(m.descriptions);
    EXPECT_FALSE(m.description_sub);
  }
  // Colour tables off a word boundary are refused once; the descriptions are kept.
  {
    test::BoxRecorder boxes;
    std::vector<uint8_t> odd = block;
    // Offset 242 lies inside the block but is not a multiple of 4, so only the alignment can be at
    // fault.
    const uint32_t offset = records_end + 2;
    std::memcpy(&odd[8], &offset, 4);
    const uint32_t odd_at = place.put(odd);
    effect_register_descriptions(odd_at, uint32_t(odd.size()));
    EXPECT_EQ(m.descriptions.addr, odd_at);
    EXPECT_FALSE(m.description_sub);
    EXPECT_EQ(boxes.reports("effect", 8), 1u);
  }
  // Off a 16-byte boundary the descriptions' vectors cannot be read in place.
  std::vector<uint8_t> shifted(4, 0);
  // Four bytes in front move the block's head 4 past the start of the copy. The block before was
  // accepted, so the null pointer comes from this refusal.
  shifted.insert(shifted.end(), block.begin(), block.end());
  effect_register_descriptions(place.put(shifted) + 4, uint32_t(block.size()));
  EXPECT_FALSE(m.descriptions);
}

}  // namespace
