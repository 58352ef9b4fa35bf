// Upload records, the block table, target flags, local transfers, clears and device events.
#include "emu/texture/texture_cache.h"

#include "box_recorder.h"
#include "cache_fixture.h"
#include "emu/gs/render_manager.h"
#include "emu/texture/tex_scroll.h"
#include "emu/texture/texture_cache_target_view.h"

namespace {

using test::CacheTest;

// Test bytes that depend on seed and position. In a byte i * 31 repeats every 256 steps, so i >> 8
// shifts each further run of 256 by one. Two different seeds differ in every byte, including the
// first word that key matching looks at.
std::vector<uint8_t> pattern(size_t n, uint8_t seed) {
  std::vector<uint8_t> b(n);
  for (size_t i = 0; i < n; ++i) b[i] = uint8_t(seed + i * 31 + (i >> 8));
  return b;
}

class Cache : public CacheTest {
 protected:
  // 64x16 8-bit uploads: 4 blocks each.
  uint32_t upload8(uint32_t dbp, uint8_t seed, uint32_t key0 = 0, uint32_t key1 = 0) {
    // 64 * 16 bytes at 256 bytes a block make the four blocks, so an upload at 0x1400 claims
    // 0x1400 to 0x1403.
    return upload(dbp, 1, gs::kPsmT8, 64, 16, pattern(64 * 16, seed), key0, key1);
  }
  void upload_clut(uint32_t cbp) { upload(cbp, 1, gs::kPsmCt32, 16, 16, pattern(1024, 0x77)); }
  // Tests take this count before and after a step to tell a reused texture from a new one.
  size_t textures_made() const { return calls_starting("CreateTexture"); }
};

TEST_F(Cache, RepeatedUploadReusesItsRecordAndTexture) {
  upload_clut(0x3000);
  upload8(0x1400, 1);
  gpu::Texture* first = bind(test::tex0(0x1400, 1, gs::kPsmT8, 6, 4, 0x3000));
  const size_t made = textures_made();
  // Without this the equal counts at the end would also hold if no texture were ever created.
  ASSERT_GT(made, 0u);
  const TexCacheRecord* record = cache->TexFindBlock(0x1400);

  upload8(0x1400, 1);                      // the same bytes from another address
  EXPECT_EQ(cache->TexRecordCount(), 2u);  // the CLUT and the one texture
  EXPECT_EQ(cache->TexFindBlock(0x1400), record);
  EXPECT_EQ(bind(test::tex0(0x1400, 1, gs::kPsmT8, 6, 4, 0x3000)), first);
  EXPECT_EQ(textures_made(), made);
}

TEST_F(Cache, AlternatingImagesKeepTwoRecordsAndTheBlockTableFollows) {
  upload8(0x1400, 1);
  const TexCacheRecord* a = cache->TexFindBlock(0x1400);
  upload8(0x1400, 2);
  // Looked up through the last of the four blocks, so the whole range must have passed to the
  // second record.
  const TexCacheRecord* b = cache->TexFindBlock(0x1403);
  EXPECT_NE(a, b);
  EXPECT_EQ(cache->TexRecordCount(), 2u);
  EXPECT_EQ(a->start, b->start);
  // The serial tells records with the same start apart by age: the later one has the higher
  // number.
  EXPECT_LT(a->serial, b->serial);
  // Going back to the first image must find record a again instead of adding a third, and must
  // point its four blocks back to it. Block 0x1404 lies just past them and stays unclaimed.
  upload8(0x1400, 1);
  EXPECT_EQ(cache->TexRecordCount(), 2u);
  for (uint32_t blk = 0x1400; blk < 0x1404; ++blk) EXPECT_EQ(cache->TexFindBlock(blk), a);
  EXPECT_EQ(cache->TexFindBlock(0x1404), nullptr);
}

// An upload that names no image bytes (an indexed transfer with an empty rectangle) keeps an
// empty copy to compare with; the same upload again compares nothing and reuses its record.
TEST_F(Cache, UploadWithoutImageBytesIsComparedWithoutReadingAny) {
  const uint32_t addr = 0x00100000;
  const GsBitbltbuf bb{test::bitbltbuf(0, 0, 0, 0x1400, 1, gs::kPsmT8)};
  for (int i = 0; i < 2; ++i) cache->TexCacheAdd(bb, 64, 16, addr, 1024, 0, 0, 0, 0);
  EXPECT_EQ(cache->TexRecordCount(), 1u);
  ASSERT_NE(cache->TexFindBlock(0x1400), nullptr);
  EXPECT_TRUE(cache->TexFindBlock(0x1400)->compare.empty());
}

TEST_F(Cache, KeyMatchesOnlyWithoutTheChangedBit) {
  // A CLUT area marked as changed (bit 31) is compared by contents: new bytes, new record.
  upload8(0x1400, 1, 0x80000005);
  // Bit 31 is taken off before the key is stored, so 0x80000005 is kept as 5 and a later upload
  // with plain key 5 can match it.
  EXPECT_EQ(cache->TexFindBlock(0x1400)->key0, 5u);
  upload8(0x1400, 2, 0x80000005);
  EXPECT_EQ(cache->TexRecordCount(), 2u);
  const TexCacheRecord* second = cache->TexFindBlock(0x1400);
  // The same key without bit 31 matches by key although the bytes differ after the first
  // word (the first word must still agree).
  std::vector<uint8_t> bytes = pattern(64 * 16, 1);
  // Byte 100 lies beyond the first word, so the key path accepts this image while a comparison of
  // the contents would not.
  bytes[100] ^= 0xff;
  upload(0x1400, 1, gs::kPsmT8, 64, 16, bytes, 5);
  EXPECT_EQ(cache->TexRecordCount(), 2u);
  // Both records have key 5, but the first word fits only the one made with seed 1.
  EXPECT_NE(cache->TexFindBlock(0x1400), second);
  // key1 not 0 never matches by key.
  upload(0x1400, 1, gs::kPsmT8, 64, 16, bytes, 5, 1);
  // With key1 set the contents decide, and the changed byte 100 leads to a third record.
  EXPECT_EQ(cache->TexRecordCount(), 3u);
}

TEST_F(Cache, UploadOverAReleasedRecordDropsItAndKeepsUnreleasedOnes) {
  // The address the bytes were uploaded from. Releasing works on this source range, not on GS
  // blocks.
  const uint32_t a = upload8(0x1400, 1);
  upload8(0x1404, 2);
  cache->TexReleaseRange(a, a);            // equal bounds: nothing
  cache->TexReleaseRange(a, a + 64 * 16);  // ends exactly at the source's end
  // A 64x32 upload at 0x1400 covers both.
  upload(0x1400, 1, gs::kPsmT8, 64, 32, pattern(64 * 32, 3));
  // The released record is gone and the one at 0x1404 remains. Its blocks now name the new upload
  // all the same, which covers 64 * 32 / 256 = 8 blocks, 0x1400 to 0x1407.
  EXPECT_EQ(cache->TexRecordCount(), 2u);
  EXPECT_EQ(cache->TexFindBlock(0x1404)->start, 0x1400);
  for (uint32_t blk = 0x1400; blk < 0x1408; ++blk)
    EXPECT_EQ(cache->TexFindBlock(blk)->height, 32) << blk;
  // Released ranges that are too short release nothing.
  const uint32_t c = upload8(0x2000, 4);
  // One byte short of the source's end, so the record is not released and both images at 0x2000
  // are counted beside the two records from before.
  cache->TexReleaseRange(c, c + 64 * 16 - 1);
  upload(0x2000, 1, gs::kPsmT8, 64, 32, pattern(64 * 32, 5));
  EXPECT_EQ(cache->TexRecordCount(), 4u);
}

// Released records at the new range's edges: only those wholly inside it are dropped.
TEST_F(Cache, UploadDropsOnlyReleasedRecordsWhollyInsideItsRange) {
  struct Case {
    uint32_t start;
    bool dropped;
    const char* where;  // against the new range
  };
  // The upload below covers blocks 0x1404-0x140b.
  const Case cases[] = {
      {0x1400, false, "ends where the range starts"},
      {0x1404, true, "at its start"},
      {0x1408, true, "ends at its end"},
      {0x140a, false, "runs past its end"},
      {0x140c, false, "starts at its end"},
  };
  // The four-block ranges of neighbouring cases partly overlap, but none lies wholly inside
  // another, so no upload in this loop drops an earlier released record.
  for (const Case& c : cases) {
    const uint32_t source = upload8(c.start, uint8_t(c.start));
    cache->TexReleaseRange(source, source + 64 * 16);
  }
  upload(0x1404, 1, gs::kPsmT8, 64, 32, pattern(64 * 32, 9));
  size_t kept = 0;
  for (const Case& c : cases) kept += c.dropped ? 0 : 1;
  // Three of the five cases survive, and the covering upload makes it four.
  EXPECT_EQ(cache->TexRecordCount(), kept + 1);
  // The kept records' blocks outside the new range are still theirs.
  EXPECT_EQ(cache->TexFindBlock(0x1400)->start, 0x1400);
  // Two kept records reach over block 0x140c; the table names the one uploaded later.
  EXPECT_EQ(cache->TexFindBlock(0x140c)->start, 0x140c);
}

TEST_F(Cache, UploadOverATargetBlockClearsItsFlag) {
  cache->TexSetTargetFlag(0);
  cache->TexSetTargetFlag(4);
  // The range begins below block 512, which flag 0 stands for, and merely runs across it; that is
  // enough to clear the flag. Flag 4 belongs elsewhere and must stay set.
  upload8(510, 1);  // blocks 510-513
  EXPECT_EQ(cache->TexTestTargetFlag(0), 0);
  EXPECT_EQ(cache->TexTestTargetFlag(4), 1);
  cache->TexClearTargetFlag(4);
  EXPECT_EQ(cache->TexTestTargetFlag(4), 0);
  EXPECT_EQ(cache->TexTestTargetFlag(5), 0);
}

TEST_F(Cache, UploadPastTheEndOfGsMemoryIsClippedAndReported) {
  test::BoxRecorder boxes;
  // 4095 x 4095 4-bit pixels: about 32768 blocks from block 16000.
  upload(16000, 63, gs::kPsmT4, 4095, 4095, std::vector<uint8_t>(16));
  const TexCacheRecord* r = cache->TexFindBlock(16383);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->start, 16000);
  // The record keeps its unclipped end; only the claim on the block table stops at 16383.
  EXPECT_GT(r->end, 16384u);
  EXPECT_EQ(cache->TexFindBlock(15999), nullptr);
  EXPECT_EQ(boxes.reports("texture", 435), 1u);
  // 4095 x 1000 32-bit pixels: kept in 16 bits the end would wrap to block 448, below the
  // start, and no block would be claimed.
  upload(2000, 63, gs::kPsmCt32, 4095, 1000, std::vector<uint8_t>(16));
  EXPECT_EQ(cache->TexFindBlock(2000)->start, 2000);
  // Both records run past the last block, which now belongs to the later one.
  EXPECT_EQ(cache->TexFindBlock(16383)->start, 2000);
}

TEST_F(Cache, ClearByKeyAndByBlock) {
  upload8(0x1000, 1, 7);
  upload8(0x1000, 2, 8);
  upload8(0x1100, 3, 7);
  // Zero keys drop nothing, although all three records have a key1 of 0.
  cache->TexClear1(0, 0);
  EXPECT_EQ(cache->TexRecordCount(), 3u);
  // Drops both records with key 7. The one with key 8 survives, and it was the one the table named
  // at 0x1000, being the later upload there.
  cache->TexClear1(7, 0);
  EXPECT_EQ(cache->TexRecordCount(), 1u);
  EXPECT_EQ(cache->TexFindBlock(0x1100), nullptr);
  // The block table names nothing where the dropped record was, whatever it named.
  EXPECT_EQ(cache->TexFindBlock(0x1000), nullptr);

  upload8(0x1200, 4);
  upload8(0x1200, 5);
  upload8(0x1200, 6);
  const TexCacheRecord* third = cache->TexFindBlock(0x1200);
  // Three records share this start; the two older ones go and the one the table names stays.
  // Uploading its bytes again proves it, since a dropped record would have to be made anew under a
  // new count.
  cache->TexClear2(0, 0, 0x1200);
  EXPECT_EQ(cache->TexRecordCount(), 2u);  // the one at 0x1000 and the third
  upload8(0x1200, 6);                      // found again: the third stayed
  EXPECT_EQ(cache->TexRecordCount(), 2u);
  EXPECT_EQ(cache->TexFindBlock(0x1200), third);
}

TEST(TexScroll, ModesRotateWithWrapAround) {
  struct Case {
    uint32_t mode, n;
    std::vector<uint8_t> before, after;  // a 4 x 3 buffer, region 1..3 x 0..2 (3 x 3)
  };
  // Column 0 holds 9 and lies outside the region, so a scroll that strays over the region's left
  // edge shows up in the result.
  const std::vector<uint8_t> grid = {9, 1, 2, 3, 9, 4, 5, 6, 9, 7, 8, 0};
  // Mode 0 moves right, 1 left, 2 down and 3 up, and what leaves at one edge enters at the
  // opposite one. Moving right by 4 in a region 3 wide is the same as moving by 1.
  const Case cases[] = {
      {0, 1, grid, {9, 3, 1, 2, 9, 6, 4, 5, 9, 0, 7, 8}},
      {1, 1, grid, {9, 2, 3, 1, 9, 5, 6, 4, 9, 8, 0, 7}},
      {2, 1, grid, {9, 7, 8, 0, 9, 1, 2, 3, 9, 4, 5, 6}},
      {3, 1, grid, {9, 4, 5, 6, 9, 7, 8, 0, 9, 1, 2, 3}},
      {0, 4, grid, {9, 3, 1, 2, 9, 6, 4, 5, 9, 0, 7, 8}},  // modulo the width
      {2, 3, grid, grid},                                  // the height: unchanged
      {4, 1, grid, grid},                                  // no such mode
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> b = c.before;
    // The region is given as x, y, width and height, inside rows of 4 bytes.
    const bool ok = TexScrollBytes(b.data(), b.size(), 4, {1, 0, 3, 3}, c.mode, c.n);
    // False means an unknown mode; the buffer is then left as it was.
    EXPECT_EQ(ok, c.mode <= 3);
    EXPECT_EQ(b, c.after) << "mode " << c.mode << " by " << c.n;
  }
  // The example rows: 1 2 3 4 right by 1 gives 4 1 2 3.
  std::vector<uint8_t> row = {1, 2, 3, 4};
  TexScrollBytes(row.data(), row.size(), 4, {0, 0, 4, 1}, 0, 1);
  EXPECT_EQ(row, (std::vector<uint8_t>{4, 1, 2, 3}));
  // A region reaching outside the buffer is clipped.
  std::vector<uint8_t> small = {1, 2, 3, 4};
  // Clipping leaves the single byte at (1, 1), which rotates onto itself. The next region starts
  // outside the 2 x 2 buffer and leaves nothing, yet the call still succeeds.
  EXPECT_TRUE(TexScrollBytes(small.data(), small.size(), 2, {1, 1, 4000, 4000}, 2, 1));
  EXPECT_TRUE(TexScrollBytes(small.data(), small.size(), 2, {7, 9, 4, 4}, 0, 1));
  EXPECT_EQ(small, (std::vector<uint8_t>{1, 2, 3, 4}));
}

// Fills the GS registers from which TexVramCopy and TexVramScroll take their parameters, as
// neither has arguments. Source and destination corners go into TRXPOS in 16-bit steps, x before
// y; the width and height go into the two halves of TRXREG.
void set_transfer(uint64_t bb, uint32_t ssax, uint32_t ssay, uint32_t dsax, uint32_t dsay,
                  uint32_t rrw, uint32_t rrh, uint64_t trxdir = 0) {
  GsRegisterFile& regs = EmuGsRegisters();
  regs.bitbltbuf.raw = bb;
  regs.trxpos.raw =
      uint64_t(ssax) | uint64_t(ssay) << 16 | uint64_t(dsax) << 32 | uint64_t(dsay) << 48;
  regs.trxreg.raw = uint64_t(rrw) | uint64_t(rrh) << 32;
  regs.trxdir.raw = trxdir;
}

// The mode starts at bit 16 and the distance at bit 32: mode 2 by 1 gives 0x100020008.
uint64_t scroll_dir(uint32_t mode, uint32_t n) {
  return 8 | uint64_t(mode) << 16 | uint64_t(n) << 32;
}

TEST_F(Cache, ScrollOfAnUnmodifiedRecordDropsItsTexturesAndScrollsTheBytes) {
  upload_clut(0x3000);
  upload8(0x1400, 1);
  bind(test::tex0(0x1400, 1, gs::kPsmT8, 6, 4, 0x3000));
  const TexCacheRecord* r = cache->TexFindBlock(0x1400);
  ASSERT_EQ(r->conversions.size(), 1u);
  // A copy, because the scroll changes the record's bytes in place.
  const std::vector<uint8_t> before = r->stored;
  set_transfer(test::bitbltbuf(0x1400, 1, gs::kPsmT8, 0x1400, 1, gs::kPsmT8), 0, 0, 0, 0, 64, 16,
               scroll_dir(0, 1));
  cache->TexVramScroll();
  // The first scroll marks the record and discards its textures, so the next bind has to convert
  // from the scrolled bytes.
  EXPECT_EQ(r->modified, 1);
  EXPECT_TRUE(r->conversions.empty());
  for (uint32_t y = 0; y < 16; ++y) {
    // Right by one: the last byte of each 64-byte row wraps round to column 0 and the others move
    // up one place.
    EXPECT_EQ(r->stored[y * 64], before[y * 64 + 63]) << y;
    EXPECT_EQ(r->stored[y * 64 + 1], before[y * 64]) << y;
  }
}

TEST_F(Cache, ScrollOfAModifiedRecordScrollsItsTexturesInPlace) {
  upload_clut(0x3000);
  upload8(0x1400, 1);
  const uint64_t t = test::tex0(0x1400, 1, gs::kPsmT8, 6, 4, 0x3000);
  set_transfer(test::bitbltbuf(0x1400, 1, gs::kPsmT8, 0x1400, 1, gs::kPsmT8), 0, 0, 0, 0, 64, 16,
               scroll_dir(2, 1));
  cache->TexVramScroll();  // marks it modified
  gpu::Texture* tex = bind(t);
  EXPECT_EQ(tex->level_count(), 1u);  // modified records convert without mip levels
  const std::vector<uint32_t> before = level0(*tex);
  const size_t made = textures_made();
  // The record is already marked, so this scroll moves the texels of the existing texture. The
  // equal count and the same pointer from bind rule out a new conversion.
  cache->TexVramScroll();
  EXPECT_EQ(textures_made(), made);
  EXPECT_EQ(bind(t), tex);
  const std::vector<uint32_t> after = level0(*tex);
  // Down by one: the bottom row, 15, comes in at the top and row 0 moves to row 1.
  for (uint32_t x = 0; x < 64; ++x) {
    EXPECT_EQ(after[x], before[15 * 64 + x]);
    EXPECT_EQ(after[64 + x], before[x]);
  }
}

TEST_F(Cache, CopiesBetweenRecordsAndThroughTheStencilStayInBounds) {
  upload8(0x1400, 1);
  upload8(0x1800, 2);
  TexCacheRecord* dst = const_cast<TexCacheRecord*>(cache->TexFindBlock(0x1800));
  const TexCacheRecord* src = cache->TexFindBlock(0x1400);
  // PSMT8 record to record: 4 x 2 bytes from (8, 3) to (1, 5).
  set_transfer(test::bitbltbuf(0x1400, 1, gs::kPsmT8, 0x1800, 1, gs::kPsmT8), 8, 3, 1, 5, 4, 2, 4);
  cache->TexVramCopy();
  EXPECT_EQ(dst->modified, 1);
  for (uint32_t r = 0; r < 2; ++r)
    for (uint32_t c = 0; c < 4; ++c)
      EXPECT_EQ(dst->stored[(5 + r) * 64 + 1 + c], src->stored[(3 + r) * 64 + 8 + c]);
  // Through the stencil plane and back, with regions far outside both buffers.
  test::BoxRecorder boxes;
  // Block 512 with a width of 4 addresses the stencil plane. The source corner (2000, 2000) is far
  // outside the 64 x 16 record, so clipping has to deal with a start beyond the end as well as
  // with an excessive size.
  set_transfer(test::bitbltbuf(0x1400, 1, gs::kPsmT8, 512, 4, gs::kPsmT8), 2000, 2000, 250, 250,
               4095, 4095, 4);
  cache->TexVramCopy();
  set_transfer(test::bitbltbuf(512, 4, gs::kPsmT8, 0x1800, 1, gs::kPsmT8), 250, 250, 60, 14, 4095,
               4095, 4);
  cache->TexVramCopy();
  EXPECT_EQ(boxes.reports("texture", 591), 1u);
  // The same records addressed as 4-bit data, where two pixels share a byte and bounds in pixels
  // differ from bounds in bytes.
  set_transfer(test::bitbltbuf(0x1400, 1, gs::kPsmT4, 0x1800, 1, gs::kPsmT4), 4000, 0, 2000, 7,
               4095, 4095, 4);
  cache->TexVramCopy();
  set_transfer(test::bitbltbuf(0x1400, 1, gs::kPsmT8, 0x1800, 1, gs::kPsmT8), 2000, 2000, 2000,
               2000, 4095, 4095, scroll_dir(3, 9999));
  cache->TexVramScroll();
  // An oversized transfer must not enlarge the destination; it still has the 1024 bytes it was
  // uploaded with.
  EXPECT_EQ(dst->stored.size(), 64u * 16u);
}

TEST_F(Cache, UnsupportedTransfersReportAndChangeNothing) {
  upload8(0x1400, 1);
  const std::vector<uint8_t> before = cache->TexFindBlock(0x1400)->stored;
  test::BoxRecorder boxes;
  GsRegisterFile& regs = EmuGsRegisters();
  set_transfer(test::bitbltbuf(0x1400, 1, gs::kPsmT8, 0x1400, 1, gs::kPsmT8), 0, 0, 0, 0, 8, 8, 4);
  // Bit 59 lies above the destination corner, in the transfer order field; a copy with it set is
  // reported instead of done.
  regs.trxpos.raw |= uint64_t(1) << 59;
  cache->TexVramCopy();
  EXPECT_EQ(boxes.reports("texture", 543), 1u);
  // Both sides are 32-bit here, unlike the 8-bit and 4-bit copies that are carried out.
  set_transfer(test::bitbltbuf(0x1400, 1, gs::kPsmCt32, 0x1800, 1, gs::kPsmCt32), 0, 0, 0, 0, 8, 8,
               4);
  cache->TexVramCopy();
  EXPECT_EQ(boxes.reports("texture", 552), 1u);
  // Scrolling needs the same storage mode on both sides; here 8-bit meets 32-bit.
  set_transfer(test::bitbltbuf(0x1400, 1, gs::kPsmT8, 0x1400, 1, gs::kPsmCt32), 0, 0, 0, 0, 8, 8,
               scroll_dir(0, 1));
  cache->TexVramScroll();
  EXPECT_EQ(boxes.reports("texture", 773), 1u);
  // Scroll modes end at 3.
  set_transfer(test::bitbltbuf(0x1400, 1, gs::kPsmT8, 0x1400, 1, gs::kPsmT8), 0, 0, 0, 0, 8, 8,
               scroll_dir(5, 1));
  cache->TexVramScroll();
  EXPECT_EQ(boxes.reports("texture", 702), 1u);
  EXPECT_EQ(cache->TexFindBlock(0x1400)->stored, before);
}

TEST_F(Cache, PaletteTextureReadsTheClutFromTheRecordStart) {
  std::vector<uint32_t> clut(256);
  for (uint32_t i = 0; i < 256; ++i) clut[i] = 0x80000000u | i;
  upload(0x3000, 1, gs::kPsmCt32, 16, 16, test::words_to_bytes(clut));
  const uint64_t t = test::tex0(0, 0, 0, 0, 0, 0x3000);
  cache->TexBindPalette(GsTex0{t});
  gpu::Texture* p = cache->current_palette();
  ASSERT_TRUE(p);
  const std::vector<uint32_t> texels = level0(*p);
  ASSERT_EQ(texels.size(), 256u);
  for (uint32_t n = 0; n < 256; ++n)
    EXPECT_EQ(texels[n], GsColorToArgb(clut[GsClutY(n) * 16 + GsClutX(n)])) << n;
  // Binding the same CLUT again must return the texture already made.
  cache->TexBindPalette(GsTex0{t});
  EXPECT_EQ(cache->current_palette(), p);
  test::BoxRecorder boxes;
  const uint64_t none = test::tex0(0, 0, 0, 0, 0, 0x3100);
  // No record holds block 0x3100: the call reports it and the earlier palette stays bound.
  cache->TexBindPalette(GsTex0{none});
  EXPECT_EQ(boxes.reports("texture", 1178), 1u);
  EXPECT_EQ(cache->current_palette(), p);
}

TEST_F(Cache, DeviceDestroyedKeepsRecordsAndTheNextDeviceConvertsAgain) {
  upload_clut(0x3000);
  upload8(0x1400, 1);
  const uint64_t t = test::tex0(0x1400, 1, gs::kPsmT8, 6, 4, 0x3000);
  ASSERT_TRUE(bind(t));
  // Textures belong to the device and go with it, along with the current binding. The uploaded
  // bytes stay, so the next device can convert them without a new upload.
  cache->OnDeviceDestroyed();
  EXPECT_EQ(cache->TexRecordCount(), 2u);
  EXPECT_TRUE(cache->TexFindBlock(0x1400)->conversions.empty());
  EXPECT_EQ(cache->current_texture(), nullptr);
  cache->OnDeviceCreated(device.get());
  // Textures made for the first device must not count in the check below.
  device->clear_log();
  ASSERT_TRUE(bind(t));
  EXPECT_GT(textures_made(), 0u);
  gpu::Texture* out = nullptr;
  cache->TexEnumTexture(0, &out);
  EXPECT_EQ(out, cache->current_texture());
  // Fewer conversions than asked for: out stays as it was.
  auto sentinel = device->create_texture(1, 1, 1, 0, gpu::Format::A8R8G8B8, gpu::Pool::Managed);
  // A real texture rather than null, so that an untouched pointer can be told from one set to
  // null.
  gpu::Texture* untouched = sentinel.get();
  cache->TexEnumTexture(1, &untouched);
  EXPECT_EQ(untouched, sentinel.get());
}

// Destroy frees every record and with them their conversions; a bound one must not stay bound.
TEST_F(Cache, DestroyLeavesNoConversionBoundAndTheCacheWorksOn) {
  upload_clut(0x3000);
  upload8(0x1400, 1);
  const uint64_t t = test::tex0(0x1400, 1, gs::kPsmT8, 6, 4, 0x3000);
  ASSERT_TRUE(bind(t));
  cache->TexBindPalette(GsTex0{t});
  ASSERT_TRUE(cache->current_palette());
  cache->Destroy();
  EXPECT_EQ(cache->TexRecordCount(), 0u);
  EXPECT_EQ(cache->current_texture(), nullptr);
  EXPECT_EQ(cache->current_palette(), nullptr);
  // There is no OnDeviceCreated in between: Destroy empties the cache but leaves it able to
  // convert on the same device.
  upload_clut(0x3000);
  upload8(0x1400, 1);
  EXPECT_TRUE(bind(t));
}

TEST_F(Cache, QueuedTexturesAreConvertedAtFrameStart) {
  upload_clut(0x3000);
  upload8(0x1400, 1);
  const uint64_t t = test::tex0(0x1400, 1, gs::kPsmT8, 6, 4, 0x3000);
  // The TEX0 value as two words, low half first.
  const uint32_t record[2] = {uint32_t(t), uint32_t(t >> 32)};
  TexRegisterVramArea(record);  // no global cache yet: nothing
  g_texture_cache = cache.get();
  TexRegisterVramArea(record);
  g_texture_cache = nullptr;
  // Registering only queues the texture; the conversion waits for TexBeginFrame.
  EXPECT_TRUE(cache->TexFindBlock(0x1400)->conversions.empty());
  cache->TexBeginFrame();
  EXPECT_EQ(cache->TexFindBlock(0x1400)->conversions.size(), 1u);
  // A second frame start must not convert the same texture again.
  cache->TexBeginFrame();
  EXPECT_EQ(cache->TexFindBlock(0x1400)->conversions.size(), 1u);
}

// The framework's targets and the render manager's list number, as the frame copies see them.
class FakeTargets : public TexRenderTargets {
 public:
  // One texture serves as full-size, block 32 and row texture, so tests can tell a target from a
  // converted record but not one target from another.
  explicit FakeTargets(gpu::Device& d)
      : full(d.create_texture(64, 64, 1, 0, gpu::Format::A8R8G8B8, gpu::Pool::Managed)),
        frame(d.create_render_target(64, 64, gpu::Format::A8R8G8B8, 0, 0)) {}
  gpu::Texture* full_size_texture() override { return full.get(); }
  gpu::Surface* full_size_surface() override { return full->surface_level(0); }
  gpu::Texture* block32_texture() override { return full.get(); }
  gpu::Texture* row_texture(uint32_t) override { return full.get(); }
  gpu::Surface* row0_full_surface() override { return frame.get(); }
  void make_full_size_row0_current() override { ++row0_current; }
  gpu::Surface* frame_target() override { return frame.get(); }
  uint32_t draw_buffer() const override { return drawn; }
  bool dxt3_flag() const override { return false; }
  bool dxt5_flag() const override { return false; }

  std::unique_ptr<gpu::Texture> full;
  std::unique_ptr<gpu::Surface> frame;
  // The frame buffer reported as being drawn; with 1, TBP0 256 is the current frame and TBP0 0 the
  // other one.
  uint32_t drawn = 1;
  int row0_current = 0;
};

// A render manager that draws nothing. The tests set its inherited list number and count the batch
// breaks; the other calls do nothing or return a fixed value.
class ListOnly : public RenderManager {
 public:
  int RenderKickPrimitive(const GsVertex*, int, int) override { return 0; }
  void RenderBreakBatch() override { ++breaks; }
  void RenderTextureFlush() override {}
  int RenderRunMicroProgram(int) override { return 0; }
  bool RenderFrameSkipped() const override { return false; }
  void RenderSetAntialias(bool) override {}
  void RenderDeviceCommand(uint32_t, uint32_t, uint32_t, uint32_t) override {}
  int breaks = 0;
};

class Frames : public Cache {
 protected:
  void SetUp() override {
    Cache::SetUp();
    targets = std::make_unique<FakeTargets>(*device);
    // Replaces the cache of the base fixture with one that knows the fake targets. The folder does
    // not exist, so no height maps are loaded.
    cache = CreateTextureManager(targets.get(), "/nonexistent-image-folder");
    cache->OnDeviceCreated(device.get());
    g_render_manager = &render;
    // Creating targets and cache may log calls of its own; the tests count from here.
    device->clear_log();
  }
  void TearDown() override {
    // The global points to a member of this fixture and must not outlive it.
    g_render_manager = nullptr;
    Cache::TearDown();
  }
  std::unique_ptr<FakeTargets> targets;
  ListOnly render;
};

TEST_F(Frames, FrameBeingDrawnIsCopiedOncePerFrameInList12) {
  struct Case {
    uint32_t list;
    size_t copies;
  };
  for (const Case& c : {Case{12, 1}, Case{5, 2}}) {
    render.lists.list_number = c.list;
    // Starts a new frame, so a copy made for the previous case cannot serve this one.
    cache->TexBeginFrame();
    device->clear_log();
    uint8_t nop, target;
    for (int i = 0; i < 2; ++i) {
      cache->TexUpload(GsTex0{256}, 1, &nop, &target);  // TBP0 256: buffer 1 is being drawn
      // Target 1 says that a render target was bound rather than a conversion of an uploaded
      // record.
      EXPECT_EQ(target, 1);
      EXPECT_EQ(cache->current_texture(), targets->full.get());
    }
    EXPECT_EQ(calls_starting("StretchRect"), c.copies) << "list " << c.list;
  }
  // The other frame buffer is the previous frame, copied every time.
  device->clear_log();
  uint8_t nop, target;
  cache->TexUpload(GsTex0{0}, 1, &nop, &target);
  cache->TexUpload(GsTex0{0}, 1, &nop, &target);
  EXPECT_EQ(calls_starting("StretchRect"), 2u);
}

TEST_F(Frames, FrameCopyServesBlock512UntilAnUploadCoversIt) {
  render.lists.list_number = 3;
  cache->TexCopyFrame();
  // The copy raises flag 0, and while it is up block 512 is served from the target although no
  // record exists there.
  EXPECT_EQ(cache->TexTestTargetFlag(0), 1);
  EXPECT_EQ(targets->row0_current, 1);
  EXPECT_GT(render.breaks, 0);
  upload_clut(0x3000);
  EXPECT_EQ(bind(test::tex0(512, 1, gs::kPsmCt32, 4, 4)), targets->full.get());
  // 16 x 16 words cover blocks 512 to 515; the uploaded picture is now newer than the frame copy,
  // so the flag has to fall.
  upload(512, 1, gs::kPsmCt32, 16, 16, pattern(1024, 9));
  EXPECT_EQ(cache->TexTestTargetFlag(0), 0);
  gpu::Texture* t = bind(test::tex0(512, 1, gs::kPsmCt32, 4, 4));
  EXPECT_NE(t, targets->full.get());
  // The bind now goes through the record, and its newest conversion is the texture returned.
  EXPECT_EQ(t, cache->TexFindBlock(512)->conversions.back().texture.get());
}

}  // namespace
