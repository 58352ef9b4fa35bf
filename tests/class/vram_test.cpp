#include <gtest/gtest.h>

#include <cstring>

#include "box_recorder.h"
#include "class/c_system.h"
#include "class/c_vram.h"
#include "emu/gs_doubles.h"
#include "fixtures/fixtures.h"

namespace {

constexpr uint32_t kSetAt = 0x00200000;  // where the tests place set chunks in main memory
constexpr uint32_t kChainTte = 0x145;    // chain mode, tag transfer, start, from memory

class Vram : public test::GsFixture {
 protected:
  void SetUp() override {
    GsFixture::SetUp();
    g_System = SystemObject{};
    ASSERT_TRUE(sys_static_blocks_init());
    sys_arena_select();
    vram_init();
    ASSERT_NE(vram_manager(), nullptr);
    // The system start-up's layout.
    const uint32_t clut[6][2] = {{0xe70, 0x3c}, {0xf80, 0x180}, {0x1100, 0x80},
                                 {0xe00, 0x2c}, {0xe58, 0xc},   {0xee8, 0xc}};
    for (uint32_t i = 0; i < 6; ++i) vram_clut_area_define(i, clut[i][0], clut[i][1]);
    const uint32_t areas[12][4] = {
        {8, 0x1180, 0x300, 3}, {9, 0x1480, 0x240, 4}, {0, 0x16c0, 0xdc0, 0}, {1, 0x2480, 0x1b80, 1},
        {2, 0x200, 0x700, 1},  {3, 0x200, 0x700, 1},  {4, 0x200, 0x700, 1},  {5, 0x200, 0x700, 1},
        {6, 0x200, 0x700, 5},  {7, 0x200, 0x900, 2}};
    for (const auto& a : areas) vram_tex_area_define(a[0], a[1], a[2], a[3]);
  }
  uint8_t* place(const fixture::Bytes& set, uint32_t at = kSetAt) {
    std::memcpy(emu::to_ptr<uint8_t>(at), set.data(), set.size());
    return emu::to_ptr<uint8_t>(at);
  }
  // Sends the area's upload-list packet through the VIF1 channel, as a frame's table would.
  static void send_upload_list(const DmaTag* packet) {
    EmuDmaChannel* c = EmuGetDmaChannel(kEmuDmaVif1);
    c->tadr.value = emu::to_addr(packet);
    c->qwc.value = 0;
    EmuDmaWriteChcr(c, kChainTte);
  }
  static VramArea* area(uint32_t id) {
    for (VramArea& a : vram_manager()->areas)
      if (a.in_use && a.id == id) return &a;
    return nullptr;
  }
  test::BoxRecorder boxes;
};

fixture::TexSpec rgba(uint8_t w, uint8_t h) { return {w, h, 0, 0, 0}; }

TEST_F(Vram, SmallImagesSharePagesAndLargeOnesTakeTheCursor) {
  // 16 x 32 PSMCT32 = 2048 bytes (8 blocks); 32 x 64 = 8192 bytes (32 blocks, not a page's).
  uint8_t* set = place(fixture::texture_set({{rgba(4, 5), rgba(4, 5), rgba(5, 6), rgba(4, 5)}}));
  TextureRecord* r = vram_register_set(set, 0, 0x10, kVramLookUpOnly);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r[0].image_block, 0x16c0);
  EXPECT_EQ(r[1].image_block, 0x16c0 + 8);
  EXPECT_EQ(r[2].image_block, 0x16c0 + 32);  // at the cursor, past the page
  EXPECT_EQ(r[3].image_block, 0x16c0 + 16);  // back in the open page
  EXPECT_EQ(area(0)->cursor, 0x16c0u + 64);
}

// In an open page an image starts at a multiple of its own size, and the page's fill is rounded
// up the same way before it is tested against the page.
TEST_F(Vram, SmallImagesAlignToTheirSizeInThePage) {
  // 4, 8, 4 and 16 blocks: 16 x 16, 16 x 32, 16 x 16 and 32 x 32 PSMCT32.
  uint8_t* set = place(fixture::texture_set({{rgba(4, 4), rgba(4, 5), rgba(4, 4), rgba(5, 5)}}));
  TextureRecord* r = vram_register_set(set, 0, 0x11, kVramLookUpOnly);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r[0].image_block, 0x16c0);
  EXPECT_EQ(r[1].image_block, 0x16c0 + 8);   // not at 4: rounded up to its 8 blocks
  EXPECT_EQ(r[2].image_block, 0x16c0 + 16);  // the fill is 16 now
  // Fill 20 rounds up to 32: no room for 16 more, so a new page opens at the cursor.
  EXPECT_EQ(r[3].image_block, 0x16c0 + 32);
  EXPECT_EQ(area(0)->cursor, 0x16c0u + 64);
  EXPECT_EQ(area(0)->page_fill, 16);
}

TEST_F(Vram, ClutRulesMapPositionsIntoTheClutWindow) {
  struct Case {
    uint32_t b, p, rule8, rule4;
  } cases[] = {
      {0xe00, 1, 0xe0c, 0xe05},    {0xe00, 0, 0xe04, 0xe04},
      {0xe00, 0x20, 0xf80, 0xe44},  // c reaches 0x80 under the 8-bit rule
      {0x1100, 3, 0x110c, 0x1103},  // outside 0xe00-0xf7f: B + 4p and B + p
      {0xf80, 2, 0xf88, 0xf82},     // the window ends at 0xf7f
      {0xdff, 1, 0xe03, 0xe00},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(vram_clut_rule8(c.b, c.p), c.rule8) << std::hex << c.b << " " << c.p;
    EXPECT_EQ(vram_clut_rule4(c.b, c.p), c.rule4) << std::hex << c.b << " " << c.p;
  }
}

TEST_F(Vram, ModeZeroUploadsEachImageAndPaletteAndBuildsTex0) {
  const fixture::Bytes bytes = fixture::texture_set(
      {{{7, 6, 19, 0, 2}, {5, 5, 20, 0, 1}, rgba(3, 3)}});  // 8-bit, 4-bit, 32-bit
  uint8_t* set = place(bytes);
  TextureRecord* r = vram_register_set(set, 8, 0x20301, kVramUploadNow);
  ASSERT_NE(r, nullptr);
  // Two 8-bit palettes, one 4-bit palette, three images.
  ASSERT_EQ(textures.adds.size(), 6u);
  const TexSetView v{set};
  // Region 3 starts at 0xe00: the 8-bit palettes at the rule's positions 0 and 1, then the
  // 4-bit palette at position 8 of the 4-bit rule (used count 8).
  EXPECT_EQ(r[0].clut_block, vram_clut_rule8(0xe00, 0));
  EXPECT_EQ(r[1].clut_block, vram_clut_rule4(0xe00, 8));
  EXPECT_EQ(r[0].palette_count, 2);
  EXPECT_EQ(vram_clut_block(r, 0, 1), vram_clut_rule8(r[0].clut_block, 1));
  const GsTex0 t{r[0].tex0};
  EXPECT_EQ(t.tbp0(), r[0].image_block);
  EXPECT_EQ(t.tbw(), 2u);
  EXPECT_EQ(t.psm(), 19u);
  EXPECT_EQ(t.tw(), 7u);
  EXPECT_EQ(t.th(), 6u);
  EXPECT_TRUE(t.tcc());
  EXPECT_EQ(t.cbp(), r[0].clut_block);
  EXPECT_EQ(t.cld(), 1u);
  EXPECT_EQ(GsTex0{vram_tex_regs(r, 0, 1)}.cbp(), vram_clut_block(r, 0, 1));
  EXPECT_EQ(GsTex0{r[2].tex0}.tbw(), 1u);  // 8 pixels wide: at least 1
  // The uploads read the set's own bytes: the first image and the first palette.
  bool image = false, palette = false;
  for (const test::TexAdd& a : textures.adds) {
    image |= a.data == kSetAt + v.texture(0).offset;
    palette |= a.data == kSetAt + v.palette(0).offset;
  }
  EXPECT_TRUE(image);
  EXPECT_TRUE(palette);
}

TEST_F(Vram, ReRegisteringAnIdRefreshesInPlace) {
  uint8_t* set = place(fixture::texture_set({{{6, 6, 19, 0, 1}, rgba(4, 4)}}));
  TextureRecord* first = vram_register_set(set, 1, 0x77, kVramUploadNow);
  ASSERT_NE(first, nullptr);
  const uint64_t tex0 = first[0].tex0;
  const uint16_t used = vram_manager()->clut[1].used;
  const uint32_t cursor = area(1)->cursor;
  textures.adds.clear();
  EXPECT_EQ(vram_register_set(set, 1, 0x77, kVramUploadNow), first);
  EXPECT_EQ(first[0].tex0, tex0);
  EXPECT_EQ(vram_manager()->clut[1].used, used);  // no new palette places
  EXPECT_EQ(area(1)->cursor, cursor);
  EXPECT_EQ(textures.adds.size(), 3u);  // both images and the palette again
  EXPECT_EQ(vram_register_set(set, 1, 0x77, kVramLookUpOnly), first);
}

// Sub-texture kinds are 1-3; a texture entry of any other kind is an ordinary texture, at its
// registration and at a refresh alike.
TEST_F(Vram, RefreshKeepsATextureOfAnUnknownSubKindOrdinary) {
  uint8_t* set = place(fixture::texture_set({{rgba(4, 4), {4, 4, 0, 4, 0}, {4, 4, 0, 200, 0}}}));
  TextureRecord* r = vram_register_set(set, 1, 0x78, kVramUploadNow);
  ASSERT_NE(r, nullptr);
  const uint64_t tex0[3] = {r[0].tex0, r[1].tex0, r[2].tex0};
  for (int i = 1; i < 3; ++i) {
    EXPECT_EQ(r[i].flags, kTexInUse) << i;
    EXPECT_EQ(GsTex0{r[i].tex0}.tbp0(), r[i].image_block) << i;
  }
  EXPECT_EQ(vram_register_set(set, 1, 0x78, kVramUploadNow), r);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(r[i].tex0, tex0[i]) << i;
}

TEST_F(Vram, AreaOneFallsBackOnTheSharedAreas) {
  uint8_t* set = place(fixture::texture_set({{rgba(4, 4)}}));
  TextureRecord* r = vram_register_set(set, 5, 0x123, kVramLookUpOnly);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(vram_find_texture(1, 0x123), r);
  EXPECT_EQ(vram_find_texture(0, 0x123), nullptr);
  EXPECT_EQ(vram_find_texture(1, 0x124), nullptr);
}

TEST_F(Vram, UnregisterGivesBlocksAndPalettesBackWithANewStamp) {
  uint8_t* set = place(fixture::texture_set({{rgba(6, 6), {7, 6, 19, 0, 1}}}));  // no pages
  const uint32_t cursor = area(8)->cursor, stamp = area(8)->stamp;
  TextureRecord* r = vram_register_set(set, 8, 5, kVramLookUpOnly);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(vram_manager()->clut[3].used, 4);
  vram_unregister_set(r);
  EXPECT_EQ(area(8)->cursor, cursor);
  EXPECT_EQ(vram_manager()->clut[3].used, 0);
  EXPECT_NE(area(8)->stamp, stamp);
  EXPECT_EQ(vram_find_texture(8, 5), nullptr);
  EXPECT_EQ(r[0].flags, 0);
}

// An area released without a reset, its records taken by a set of another area, and the area
// released again: the other set keeps its records.
TEST_F(Vram, ASecondReleaseLeavesTheRecordsOfSetsRegisteredSince) {
  uint8_t* one = place(fixture::texture_set({{rgba(4, 4)}}));
  ASSERT_NE(vram_register_set(one, 7, 0x20e, kVramLookUpOnly), nullptr);
  vram_area_release(7);
  uint8_t* two = place(fixture::texture_set({{rgba(4, 4), rgba(4, 4)}}), kSetAt + 0x10000);
  TextureRecord* other = vram_register_set(two, 1, 0x1000c, kVramLookUpOnly);
  ASSERT_NE(other, nullptr);
  vram_area_release(7);
  vram_area_reset(7);
  EXPECT_EQ(vram_find_texture(1, 0x1000c), other);
  EXPECT_EQ(other[0].flags, kTexInUse);
  EXPECT_EQ(other[1].flags, kTexInUse);
  // A set registered in the released area now takes records of its own.
  uint8_t* three = place(fixture::texture_set({{rgba(4, 4)}}), kSetAt + 0x20000);
  TextureRecord* r = vram_register_set(three, 7, 0x10e, kVramLookUpOnly);
  ASSERT_NE(r, nullptr);
  EXPECT_NE(r, &other[0]);
  EXPECT_NE(r, &other[1]);
}

TEST_F(Vram, SubTexturesFillTheRunFromTheBackAndGiveMiptbp1) {
  uint8_t* set = place(fixture::texture_set({{rgba(7, 7), {6, 6, 0, 1, 0}, {5, 5, 0, 2, 0}}}));
  TextureRecord* r = vram_register_set(set, 0, 9, kVramLookUpOnly);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r[0].flags, kTexInUse | kTexHasSubs);
  EXPECT_EQ(vram_tex_level_count(r, 0), 2u);
  EXPECT_EQ(r[2].flags, kTexSubOrPalette);  // the first sub-texture, written last to first
  const uint64_t level1 = uint64_t(r[2].image_block) | 1ull << 14;
  const uint64_t level2 = (uint64_t(r[1].image_block) | 1ull << 14) << 20;
  EXPECT_EQ(vram_tex_level_bits(r, 0), level1 | level2);
}

TEST_F(Vram, KeptSetUploadsThroughItsUploadListPacket) {
  const fixture::Bytes bytes = fixture::texture_set({{rgba(5, 5), rgba(6, 5)}});
  uint8_t* set = place(bytes);
  TextureRecord* r = vram_register_set(set, 9, 0x44, kVramKeptData);
  ASSERT_NE(r, nullptr);
  EXPECT_TRUE(textures.adds.empty());  // nothing sent yet
  const uint32_t stamp = area(9)->stamp;
  EXPECT_TRUE(stamp & kVramStampPending);
  DmaTag* end = nullptr;
  DmaTag* packet = vram_clut_packet(9, &end);
  ASSERT_NE(packet, nullptr);
  EXPECT_EQ(end->id(), DmaTagId::End);
  send_upload_list(packet);
  ASSERT_EQ(textures.adds.size(), 2u);
  const TexSetView v{set};
  for (uint32_t i = 0; i < 2; ++i) {
    EXPECT_EQ(textures.adds[i].key0, stamp & ~kVramStampPending);
    EXPECT_EQ(textures.adds[i].data, kSetAt + v.texture(i).offset);
    EXPECT_EQ(textures.adds[i].image_bytes, v.texture(i).size);
  }
  EXPECT_EQ(EmuGsRegisters().texture_key[0], 0u);  // cleared after the uploads
  EXPECT_EQ(boxes.count(), 0u);
}

// An upload node hands the GIF as many quadwords as its image transfer takes, whatever the set
// says the image's bytes are: a 24-bit image moves 3 bytes a pixel, and the next node's tags
// must not be read as pixels (nor pixels as tags).
TEST_F(Vram, UploadNodesCarryWhatTheirTransferTakes) {
  const fixture::Bytes bytes =
      fixture::texture_set({{{4, 4, 1, 0, 0}, rgba(4, 4), {4, 4, 1, 0, 0}}});
  uint8_t* set = place(bytes);
  const TexSetView v{set};
  // Behind the first image's 768 transfer bytes, bytes that read as a GIF packet writing TEST_1.
  const uint64_t stray[4] = {1 | 1ull << 15 | 1ull << 60, gsreg::kAd, 0x12345, gsreg::kTest_1};
  std::memcpy(set + v.texture(0).offset + 768, stray, sizeof stray);
  ASSERT_NE(vram_register_set(set, 9, 0x45, kVramKeptData), nullptr);
  DmaTag* end = nullptr;
  DmaTag* packet = vram_clut_packet(9, &end);
  ASSERT_NE(packet, nullptr);
  send_upload_list(packet);
  ASSERT_EQ(textures.adds.size(), 3u);
  EXPECT_NE(EmuGsRegisters().test[0].raw, 0x12345u);
  const uint32_t transfer_bytes[3] = {16 * 16 * 3, 16 * 16 * 4, 16 * 16 * 3};
  for (uint32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(textures.adds[i].data, kSetAt + v.texture(i).offset) << i;
    EXPECT_EQ(textures.adds[i].image_bytes, transfer_bytes[i]) << i;
  }
}

TEST_F(Vram, LayoutOneUploadsTheImageAreaAsOneChain) {
  fixture::TexSetSpec spec{{rgba(6, 6), rgba(6, 6), rgba(6, 6)}, 1};
  uint8_t* set = place(fixture::texture_set(spec));
  ASSERT_EQ(TexSetView{set}.area_units(), 6u);  // 3 x 16 KB
  ASSERT_NE(vram_register_set(set, 0, 3, kVramKeptData), nullptr);
  DmaTag* end = nullptr;
  DmaTag* packet = vram_clut_packet(0, &end);
  ASSERT_NE(packet, nullptr);
  send_upload_list(packet);
  ASSERT_EQ(textures.adds.size(), 1u);
  EXPECT_EQ(textures.adds[0].image_bytes, 6u * 8192);
  EXPECT_EQ(textures.adds[0].data, kSetAt + TexSetView{set}.texture(0).offset);
}

// Converted palettes stay with the set's image bytes: the record names the block they reach with
// the image area, never block 0, and the CLUT region is not used.
TEST_F(Vram, ConvertedPalettesKeepTheirOwnBlockInTheImageArea) {
  // A 64 x 32 8-bit image (8 blocks) and its two palettes right behind it.
  fixture::TexSetSpec spec{{{6, 5, 19, 0, 2}}, 1};
  uint8_t* set = place(fixture::texture_set(spec));
  const TexSetView v{set};
  TextureRecord* r = vram_register_set(set, 6, 0x50e, kVramConvertPalettes | kVramKeptData);
  ASSERT_NE(r, nullptr);
  const uint32_t block = r[0].image_block + (v.palette(0).offset - v.texture(0).offset) / 256;
  EXPECT_EQ(r[0].flags, kTexInUse | kTexPalettesConverted);
  EXPECT_EQ(r[0].palette_count, 2);
  EXPECT_EQ(r[0].clut_block, block);
  EXPECT_EQ(GsTex0{r[0].tex0}.cbp(), block);
  EXPECT_EQ(GsTex0{vram_tex_regs(r, 0, 1)}.cbp(), vram_clut_rule8(block, 1));
  EXPECT_EQ(vram_manager()->clut[5].used, 0);
}

TEST_F(Vram, AnEmptyUploadListGivesNoPacket) {
  DmaTag* end = nullptr;
  EXPECT_EQ(vram_clut_packet(9, &end), nullptr);
}

TEST_F(Vram, OverflowReportsEveryTimeAndItsFirstLineOnce) {
  // Area 9 holds 0x240 blocks; each 64 x 64 PSMCT32 image takes 64.
  std::vector<fixture::TexSpec> big(10, rgba(6, 6));
  uint8_t* set = place(fixture::texture_set({big}));
  ASSERT_NE(vram_register_set(set, 9, 1, kVramLookUpOnly), nullptr);
  ASSERT_NE(vram_register_set(set, 9, 2, kVramLookUpOnly), nullptr);
  EXPECT_EQ(boxes.reports("c_vram", 818), 2u);
  EXPECT_LE(boxes.reports("c_vram", 819), 1u);  // once per run, perhaps already given
  EXPECT_NE(vram_find_texture(9, 2), nullptr);  // the set stays registered
}

TEST_F(Vram, LargeFontTakesARunOfFour) {
  g_System.language_code = 9;
  uint8_t* set = place(fixture::texture_set({{{6, 6, 20, 0, 1}}}));
  TextureRecord* r = vram_register_set(set, 0, 0x020a, kVramLookUpOnly);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->set->texture_count, 4);
  for (int i = 1; i < 4; ++i) {
    EXPECT_EQ(r[i].flags, kTexInUse);
    EXPECT_EQ(r[i].clut_block, r[0].clut_block);
    EXPECT_EQ(r[i].image_block, r[i - 1].image_block + (i == 1 ? 32 : 128));
  }
  g_System.language_code = 0;
  TextureRecord* other = vram_register_set(set, 0, 0x020b, kVramLookUpOnly);
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(other->set->texture_count, 1);
}

TEST_F(Vram, NoRunOfRecordsRegistersNothing) {
  std::vector<fixture::TexSpec> many(100, rgba(2, 2));
  uint8_t* set = place(fixture::texture_set({many}));
  ASSERT_NE(vram_register_set(set, 0, 1, kVramLookUpOnly), nullptr);
  EXPECT_EQ(vram_register_set(set, 0, 2, kVramLookUpOnly), nullptr);  // 92 records are left
  EXPECT_EQ(vram_find_texture(0, 2), nullptr);
}

TEST_F(Vram, CopyPalettesKeepsHeaderEntriesAndData) {
  const fixture::Bytes bytes = fixture::texture_set({{rgba(4, 4), {5, 5, 19, 0, 2}}});
  uint8_t* set = place(bytes);
  uint8_t* out = emu::to_ptr<uint8_t>(0x300000);
  uint8_t* end = vram_set_copy_palettes(out, set);
  const TexSetView copy{out};
  EXPECT_EQ(copy.texture_count(), 0u);
  ASSERT_EQ(copy.palette_entry_count(), 1u);
  EXPECT_EQ(copy.palette(0).offset, 32u);
  EXPECT_EQ(copy.palettes_in(0), 2u);
  EXPECT_EQ(end - out, 32 + 2048);
  EXPECT_EQ(std::memcmp(out + 32, set + TexSetView{set}.palette(0).offset, 2048), 0);
}

}  // namespace

namespace {

TEST(VramSetSound, RefusesSetsThatReachPastTheirBytesOrRewriteTheirEntries) {
  // One 8-bit texture with its palette: header, two 16-byte entries, image, palette.
  const fixture::Bytes good = fixture::texture_set({{{5, 5, 19, 0, 1}}});
  ASSERT_TRUE(vram_set_sound(good.data(), uint32_t(good.size())));
  auto put32 = [](fixture::Bytes& b, size_t at, uint32_t v) { std::memcpy(&b[at], &v, 4); };
  struct Case {
    const char* what;
    void (*spoil)(fixture::Bytes&, decltype(put32)&);
    uint32_t cut = 0;  // bytes taken off the end
  };
  const Case cases[] = {
      {"a side past 1024 pixels", [](fixture::Bytes& b, decltype(put32)&) { b[16 + 8] = 11; }},
      {"more textures than records", [](fixture::Bytes& b, decltype(put32)&) { b[11] = 200; }},
      {"entries past the bytes", [](fixture::Bytes& b, decltype(put32)&) { b[12] = 100; }},
      {"the last byte cut off", [](fixture::Bytes&, decltype(put32)&) {}, 1},
      {"the palette over the entries",
       [](fixture::Bytes& b, decltype(put32)& put) { put(b, 32, 16); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fixture::Bytes bad = good;
    c.spoil(bad, put32);
    EXPECT_FALSE(vram_set_sound(bad.data(), uint32_t(bad.size() - c.cut)));
  }
  EXPECT_FALSE(vram_set_sound(good.data(), 15));
}

}  // namespace
