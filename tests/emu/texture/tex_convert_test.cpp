// Conversions of stored GS bytes into textures, checked against the test's own swizzle.
#include "emu/texture/tex_convert.h"

#include "box_recorder.h"
#include "cache_fixture.h"
#include "gs_reference.h"

namespace {

using test::CacheTest;

constexpr uint32_t kClutBlock = 0x3000;

// Colour of CLUT entry n: unique by its red byte, opaque.
uint32_t entry_colour(uint32_t n) {
  return 0x80000000u | (n * 13 & 0xff) << 16 | (255 - n) << 8 | n;
}

// A 256-colour CLUT as the game uploads it: a 16x16 PSMCT32 image, entries placed by CSM1.
std::vector<uint8_t> clut_image() {
  std::vector<uint32_t> px(256);
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t x, y;
    test::ref_clut_pixel(n, &x, &y);
    px[y * 16 + x] = entry_colour(n);
  }
  return test::words_to_bytes(px);
}

class Convert : public CacheTest {
 protected:
  void upload_clut() { upload(kClutBlock, 1, gs::kPsmCt32, 16, 16, clut_image()); }
};

TEST_F(Convert, Psmct32UploadReadsBackAsThePictureThroughTheLayout) {
  // TBW = DBW = 2: two pages side by side, and a height that is not a whole page.
  constexpr uint32_t kW = 128, kH = 40;
  std::vector<uint32_t> px(kW * kH);
  for (uint32_t i = 0; i < px.size(); ++i) px[i] = 0x40000000u | i * 2654435761u >> 8;
  upload(0x800, 2, gs::kPsmCt32, kW, kH, test::words_to_bytes(px));

  const TexCacheRecord* r = cache->TexFindBlock(0x800);
  ASSERT_TRUE(r);
  for (uint32_t y = 0; y < kH; ++y)
    for (uint32_t x = 0; x < kW; ++x) {
      const uint32_t at = test::ref_word32(2, x, y) * 4;
      ASSERT_LE(at + 4, r->stored.size());
      uint32_t w;
      std::memcpy(&w, &r->stored[at], 4);
      ASSERT_EQ(w, px[y * kW + x]) << x << ", " << y;
    }

  gpu::Texture* t = bind(test::tex0(0x800, 2, gs::kPsmCt32, 7, 5));  // 128 x 32
  ASSERT_TRUE(t);
  const std::vector<uint32_t> texels = level0(*t);
  for (uint32_t y = 0; y < 32; ++y)
    for (uint32_t x = 0; x < kW; ++x)
      ASSERT_EQ(texels[y * kW + x], GsColorToArgb(px[y * kW + x])) << x << ", " << y;
}

TEST_F(Convert, Psmct32StoredCopyHoldsEveryAddressOfAShortUpload) {
  // One row: the caller's buffer size is 256 bytes, but the row's pixels reach block 21.
  std::vector<uint32_t> px(64);
  for (uint32_t x = 0; x < 64; ++x) px[x] = 0x80000000u | x;
  upload(0x140, 1, gs::kPsmCt32, 64, 1, test::words_to_bytes(px));
  const TexCacheRecord* r = cache->TexFindBlock(0x140);
  ASSERT_TRUE(r);
  for (uint32_t x = 0; x < 64; ++x)
    EXPECT_LE((test::ref_word32(1, x, 0) + 1) * 4, r->stored.size()) << x;
  const std::vector<uint32_t> texels = level0(*bind(test::tex0(0x140, 1, gs::kPsmCt32, 6, 0)));
  for (uint32_t x = 0; x < 64; ++x) EXPECT_EQ(texels[x], GsColorToArgb(px[x])) << x;
}

TEST_F(Convert, Psmt8UploadedAsPsmct32MatchesTheReferenceSwizzle) {
  // A 128x128 8-bit picture (TBW 2, two PSMT8 pages) laid out in GS memory as the console
  // would hold it, then uploaded as 32-bit pixels with DBW 2.
  constexpr uint32_t kW = 128, kH = 128, kBw = 2;
  std::vector<uint8_t> picture(kW * kH), memory(kW * kH);
  for (uint32_t y = 0; y < kH; ++y)
    for (uint32_t x = 0; x < kW; ++x) {
      picture[y * kW + x] = uint8_t(x * 7 + y * 3 + (x * y >> 4));
      memory[test::ref_byte8(kBw, x, y)] = picture[y * kW + x];
    }
  constexpr uint32_t kRrw = 128, kRrh = 32;  // 16 KB of 32-bit pixels
  std::vector<uint32_t> words(kRrw * kRrh);
  for (uint32_t y = 0; y < kRrh; ++y)
    for (uint32_t x = 0; x < kRrw; ++x)
      std::memcpy(&words[y * kRrw + x], &memory[test::ref_word32(kBw, x, y) * 4], 4);
  upload(0x1000, kBw, gs::kPsmCt32, kRrw, kRrh, test::words_to_bytes(words));
  upload_clut();

  gpu::Texture* t = bind(test::tex0(0x1000, kBw, gs::kPsmT8, 7, 7, kClutBlock));
  ASSERT_TRUE(t);
  const std::vector<uint32_t> texels = level0(*t);
  for (uint32_t y = 0; y < kH; ++y)
    for (uint32_t x = 0; x < kW; ++x)
      ASSERT_EQ(texels[y * kW + x], GsColorToArgb(entry_colour(picture[y * kW + x])))
          << x << ", " << y;
}

TEST_F(Convert, Psmt8RowsPastTheRecordStayUnwritten) {
  // 16 rows of 64 bytes = 4 blocks; a 64x64 texture asks for 64 rows.
  std::vector<uint8_t> bytes(64 * 16);
  for (uint32_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i);
  upload(0x240, 1, gs::kPsmT8, 64, 16, bytes);
  upload_clut();
  const std::vector<uint32_t> texels =
      level0(*bind(test::tex0(0x240, 1, gs::kPsmT8, 6, 6, kClutBlock)));
  for (uint32_t y = 0; y < 64; ++y)
    for (uint32_t x = 0; x < 64; ++x) {
      const uint32_t want = y < 16 ? GsColorToArgb(entry_colour(bytes[y * 64 + x])) : 0;
      ASSERT_EQ(texels[y * 64 + x], want) << x << ", " << y;
    }
}

TEST_F(Convert, ClutUploadedAsEightBitDataIsRebuiltAsGsMemory) {
  // The 1 KB CLUT as GS memory holds it (16x16 words in CSM1 order), then read the way an
  // 8-bit upload of 256-byte rows puts it there.
  std::vector<uint8_t> square(1024);
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t x, y;
    test::ref_clut_pixel(n, &x, &y);
    const uint32_t c = entry_colour(n);
    std::memcpy(&square[test::ref_word32(1, x, y) * 4], &c, 4);
  }
  std::vector<uint8_t> rows(256 * 32);
  for (uint32_t y = 0; y < 32; ++y)
    for (uint32_t x = 0; x < 32; ++x) rows[y * 256 + x] = square[test::ref_byte8(1, x, y)];
  upload(kClutBlock, 4, gs::kPsmT8, 256, 32, rows);
  const TexCacheRecord* clut = cache->TexFindBlock(kClutBlock);
  ASSERT_TRUE(clut);
  const TexPalette256 p = TexReadClut256(test::tex0(0, 0, 0, 0, 0, kClutBlock), *clut);
  for (uint32_t n = 0; n < 256; ++n) ASSERT_EQ(p[n], GsColorToArgb(entry_colour(n))) << n;
}

TEST_F(Convert, Psmt4RowsThroughASixteenColourClut) {
  // 16-colour CLUT: an 8x2 PSMCT32 image, entry i at pixel (i & 7, i >> 3). Entry 0 is
  // transparent, the rest opaque.
  std::vector<uint32_t> clut(16);
  for (uint32_t i = 0; i < 16; ++i) clut[i] = (i ? 0x80000000u : 0) | i * 0x10;
  upload(kClutBlock, 1, gs::kPsmCt32, 8, 2, test::words_to_bytes(clut));
  struct Case {
    uint8_t byte;
    uint8_t no_opaque_pair;
  };
  uint32_t block = 0x400;
  for (const Case& c : {Case{0x10, 1}, Case{0x21, 0}}) {
    std::vector<uint8_t> bytes(32 * 32 / 2, 0x00);  // 32 x 32 texels, rows of 16 bytes
    bytes[5] = c.byte;
    upload(block, 1, gs::kPsmT4, 32, 32, bytes);
    uint8_t nop = 9;
    const std::vector<uint32_t> texels =
        level0(*bind(test::tex0(block, 1, gs::kPsmT4, 5, 5, kClutBlock), &nop));
    EXPECT_EQ(nop, c.no_opaque_pair) << int(c.byte);
    // Texel 2k takes the low nibble: byte 5 gives texels 10 and 11 of row 0.
    EXPECT_EQ(texels[10], GsColorToArgb(clut[c.byte & 15]));
    EXPECT_EQ(texels[11], GsColorToArgb(clut[c.byte >> 4]));
    block += 0x140;
  }
}

TEST_F(Convert, FourBitTextureOfWidthOneConvertsNothing) {
  std::vector<uint8_t> bytes(32 * 4 / 2, 0xff);
  upload(0x400, 1, gs::kPsmT4, 32, 4, bytes);
  std::vector<uint32_t> clut(16, 0x80ffffffu);
  upload(kClutBlock, 1, gs::kPsmCt32, 8, 2, test::words_to_bytes(clut));
  const std::vector<uint32_t> texels =
      level0(*bind(test::tex0(0x400, 1, gs::kPsmT4, 0, 2, kClutBlock)));
  for (uint32_t t : texels) EXPECT_EQ(t, 0u);
}

TEST_F(Convert, OversizedTexturesStayInsideTheStoredCopy) {
  // TW = TH = 15 ask for 32768 texels a side; the clamp gives 1024, and every texel beyond the
  // small records reads nothing (AddressSanitizer watches the reads).
  upload_clut();
  std::vector<uint8_t> bytes(64 * 16, 0x11);
  upload(0x240, 1, gs::kPsmT8, 64, 16, bytes);
  upload(0x300, 1, gs::kPsmT4, 64, 16, bytes);
  upload(0x380, 1, gs::kPsmCt32, 16, 16, bytes);
  for (uint64_t t : {test::tex0(0x240, 63, gs::kPsmT8, 15, 15, kClutBlock),
                     test::tex0(0x240, 63, gs::kPsmCt32, 15, 15),
                     test::tex0(0x300, 63, gs::kPsmT4, 15, 15, kClutBlock),
                     test::tex0(0x380, 63, gs::kPsmT8, 15, 15, kClutBlock),
                     test::tex0(0x380, 63, gs::kPsmT4, 15, 15, kClutBlock),
                     test::tex0(0x380, 63, gs::kPsmCt32, 15, 15)}) {
    gpu::Texture* tex = bind(t);
    ASSERT_TRUE(tex);
    gpu::SurfaceDesc d;
    tex->level_desc(0, &d);
    EXPECT_EQ(d.width, 1024u);
    EXPECT_EQ(d.height, 1024u);
  }
}

TEST_F(Convert, IndexedTextureWithoutClutDrawsTheFallbackGradient) {
  std::vector<uint8_t> bytes(64 * 16, 1);
  upload(0x240, 1, gs::kPsmT8, 64, 16, bytes);
  gpu::Texture* t = bind(test::tex0(0x240, 1, gs::kPsmT8, 6, 4, 0x2000));
  ASSERT_TRUE(t);
  const std::vector<uint32_t> texels = level0(*t);
  ASSERT_EQ(texels.size(), 256u * 256u);
  EXPECT_EQ(texels[0], 0x80800000u);
  EXPECT_EQ(texels[2 * 256 + 3], 0x80800203u);
  EXPECT_EQ(texels[255 * 256 + 255], 0x8080ffffu);
}

TEST_F(Convert, SixteenColourClutUploadedAsFourBitDataIsRebuiltAsGsMemory) {
  // The 64-byte CLUT as GS memory holds it (entry i at word (i & 7, i >> 3)), uploaded as
  // 4-bit rows of 64 bytes; the low nibble of a byte is the even pixel.
  std::vector<uint8_t> square(64);
  for (uint32_t i = 0; i < 16; ++i) {
    const uint32_t c = entry_colour(i * 16 + 3);
    std::memcpy(&square[test::ref_word32(1, i & 7, i >> 3) * 4], &c, 4);
  }
  std::vector<uint8_t> rows(64 * 4);
  for (uint32_t y = 0; y < 4; ++y)
    for (uint32_t x = 0; x < 32; ++x) {
      const uint32_t a = GsPixelAddress(1, gs::kPsmT4, x, y);
      const uint8_t v = (a & 1) ? square[a >> 1] >> 4 : square[a >> 1] & 15;
      rows[y * 64 + x / 2] |= uint8_t((x & 1) ? v << 4 : v);
    }
  upload(kClutBlock, 2, gs::kPsmT4, 128, 4, rows);
  const TexPalette16 p =
      TexReadClut16(test::tex0(0, 0, 0, 0, 0, kClutBlock), *cache->TexFindBlock(kClutBlock));
  for (uint32_t i = 0; i < 16; ++i) EXPECT_EQ(p[i], GsColorToArgb(entry_colour(i * 16 + 3))) << i;
}

TEST_F(Convert, SixteenColourClutInAnEightBitRecordReportsAndGivesZeros) {
  test::BoxRecorder boxes;
  std::vector<uint8_t> bytes(64 * 16, 0x55);
  upload(kClutBlock, 1, gs::kPsmT8, 64, 16, bytes);
  const TexPalette16 p =
      TexReadClut16(test::tex0(0, 0, 0, 0, 0, kClutBlock), *cache->TexFindBlock(kClutBlock));
  for (uint32_t c : p) EXPECT_EQ(c, 0u);
  EXPECT_EQ(boxes.reports("texture", 1304), 1u);
}

}  // namespace
