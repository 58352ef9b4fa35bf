#include "emu/vif/vif1.h"

#include <gtest/gtest.h>

#include "../gs_doubles.h"
#include "box_recorder.h"
#include "diag/dbg_output.h"
#include "emu/memory/console_memory.h"

namespace {

using test::Writer;

constexpr uint32_t kItop = 0x04000000;
constexpr uint32_t kOffset = 0x02000000;
constexpr uint32_t kMpg = 0x4a000000;
constexpr uint32_t kMscnt = 0x17000000;

uint32_t stcycl(uint32_t cl, uint32_t wl) { return 0x01000000 | wl << 8 | cl; }
uint32_t stmask() { return 0x20000000; }
// UNPACK code: format = vn * 4 + vl, element count split into NUM and IMMEDIATE bits 10-13.
uint32_t unpack(uint32_t format, uint32_t num, uint32_t addr, bool flg = false, bool m = false) {
  uint32_t cmd = 0x60 | format | (m ? 0x10 : 0);
  uint32_t imm = addr | ((num >> 8) & 0xf) << 10 | (flg ? 0x8000 : 0);
  return cmd << 24 | (num & 0xff) << 16 | imm;
}

class EmuVif : public test::GsFixture {
 protected:
  // Writes words at kBuf and runs them as one code list.
  void run(const std::vector<uint32_t>& words) {
    Writer w(kBuf);
    for (uint32_t v : words) w.w32(v);
    EmuVif1Process(kBuf, uint32_t(words.size()), 0, 0);
  }
  test::BoxRecorder boxes;
};

TEST_F(EmuVif, UnpackDataSizeFollowsFormatAndCycle) {
  struct Case {
    uint32_t cl, wl, format, num, words;
  };
  const Case cases[] = {
      {4, 2, 2, 40, 10},     // S-8 of 40 elements
      {1, 4, 12, 10, 12},    // V4-32 filling: 1 x 2 + min(2, 1) = 3 elements
      {4, 4, 0, 3, 3},       // S-32
      {4, 4, 1, 3, 2},       // S-16
      {4, 4, 4, 3, 6},       // V2-32
      {4, 4, 5, 7, 7},       // V2-16
      {4, 4, 6, 3, 2},       // V2-8
      {4, 4, 8, 5, 15},      // V3-32
      {4, 4, 9, 3, 5},       // V3-16
      {4, 4, 10, 3, 3},      // V3-8
      {4, 4, 13, 2, 4},      // V4-16
      {4, 4, 14, 5, 5},      // V4-8
      {4, 4, 15, 3, 2},      // V4-5
      {4, 1, 8, 6, 18},      // skipping write: every element has data
      {2, 3, 12, 7, 20},     // filling: 2 x 2 + min(1, 2) = 5 elements
      {4, 4, 2, 0x110, 68},  // count with IMMEDIATE bits 10-13
  };
  for (const Case& c : cases) {
    EmuVu1Reset();
    // Data words are OFFSET codes: a size too small runs one of them, a size too large
    // swallows the closing ITOP.
    std::vector<uint32_t> words = {stcycl(c.cl, c.wl), unpack(c.format, c.num, 40)};
    for (uint32_t i = 0; i < c.words; ++i) words.push_back(kOffset | (i + 1));
    words.push_back(kItop | 0x123);
    run(words);
    EXPECT_EQ(EmuVu1().offset, 0) << "format " << c.format << " num " << c.num;
    EXPECT_EQ(EmuVu1().itop, 0x123) << "format " << c.format << " num " << c.num;
  }
}

TEST_F(EmuVif, UnpackWithCountZeroTakesTheCountFromTheNextWord) {
  // V4-32 under CL 4 / WL 1 to quadword 10: elements land 4 quadwords apart.
  run({stcycl(4, 1), unpack(12, 0, 10), 2, 1, 2, 3, 4, 5, 6, 7, 8, kItop | 7});
  EXPECT_EQ(EmuVu1().data[10][0], 1u);
  EXPECT_EQ(EmuVu1().data[14][3], 8u);
  EXPECT_EQ(EmuVu1().itop, 7);
}

TEST_F(EmuVif, Vu1MemoryIsTheConsoleMemoryVu1Region) {
  // What an UNPACK writes is at the quadword's console address, and a word planted there is what
  // the interpreter reads back: one memory, whoever holds the address.
  run({stcycl(4, 4), unpack(12, 0, 20), 1, 11, 12, 13, 14});
  EXPECT_EQ(EmuVu1Address(0), emu::kVu1Base);
  EXPECT_EQ(emu::mem_region_of(EmuVu1Address(kVu1Quadwords - 1)), emu::MemRegion::Vu1);
  const uint32_t* q = emu::to_ptr<uint32_t>(EmuVu1Address(20));
  EXPECT_EQ(q[0], 11u);
  EXPECT_EQ(q[3], 14u);
  EXPECT_EQ(&EmuVu1().data[20][0], q);
  *emu::to_ptr<uint32_t>(EmuVu1Address(5) + 8) = 77;
  EXPECT_EQ(EmuVu1().data[5][2], 77u);
  EmuVu1Reset();
  EXPECT_EQ(q[0], 0u);
}

TEST_F(EmuVif, GenericCopyWritesMaskedComponentsAndReportsOtherFormats) {
  struct Case {
    const char* name;
    uint32_t format;
    uint32_t mask;  // 0: M clear
    std::vector<uint32_t> data;
    uint32_t expect[4];  // quadword 10 after the copy, starting from 9, 9, 9, 9
  };
  const uint32_t one = 0x3f800000, two = 0x40000000, k255 = 0x437f0000;
  const Case cases[] = {
      {"S-32 X", 0, 0xfcfcfcfc, {5}, {5, 9, 9, 9}},
      {"S-32 Y", 0, 0xf3f3f3f3, {5}, {9, 5, 9, 9}},
      {"S-32 Z", 0, 0xffffffcf, {5}, {9, 9, 5, 9}},
      {"S-32 unmasked writes X", 0, 0, {5}, {5, 9, 9, 9}},
      {"V2-32", 4, 0, {1, 2}, {1, 2, 9, 9}},
      {"V3-32", 8, 0, {1, 2, 3}, {1, 2, 3, 9}},
      {"V4-32", 12, 0, {1, 2, 3, 4}, {1, 2, 3, 4}},
      {"V4-8 to floats", 14, 0, {0xff020100}, {0, one, two, k255}},
      {"S-16 not written", 1, 0, {5}, {9, 9, 9, 9}},
      {"V4-16 not written", 13, 0, {5, 6}, {9, 9, 9, 9}},
  };
  for (const Case& c : cases) {
    EmuVu1Reset();
    for (uint32_t& w : EmuVu1().data[10]) w = 9;
    std::vector<uint32_t> words = {stcycl(4, 1)};
    if (c.mask) words.insert(words.end(), {stmask(), c.mask});
    words.push_back(unpack(c.format, 1, 10, false, c.mask != 0));
    words.insert(words.end(), c.data.begin(), c.data.end());
    run(words);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(EmuVu1().data[10][k], c.expect[k]) << c.name << " " << k;
  }
  EXPECT_EQ(boxes.reports("emu", 399), 1u);
}

TEST_F(EmuVif, S32ToMaterialWordScalesZByOne255th) {
  EmuVu1().cl = 4;
  EmuVu1().wl = 2;  // not a 4:4 upload: the generic write
  run({stmask(), 0xffffffcf, unpack(0, 1, 1006, false, true), uint32_t(-255)});
  EXPECT_FLOAT_EQ(test::as_float(EmuVu1().data[1006][2]), -0.003921569f * 255);
}

TEST_F(EmuVif, UnchangedConstantBlockLeavesChangedClear) {
  std::vector<uint32_t> words = {stcycl(4, 4), unpack(12, 1, 1000), 1, 2, 3, 4};
  run(words);
  EXPECT_TRUE(EmuVu1().capture.changed);
  EXPECT_EQ(EmuVu1().data[1000][3], 4u);
  EmuVu1().capture.changed = false;  // the draw read it
  run(words);
  EXPECT_FALSE(EmuVu1().capture.changed);
  words[5] = 5;
  run(words);
  EXPECT_TRUE(EmuVu1().capture.changed);
  EXPECT_EQ(EmuVu1().data[1000][3], 5u);
}

TEST_F(EmuVif, MatrixBlockUnderBaseIsCapturedNotWritten) {
  EmuVu1().base = EmuVu1().tops = 8;
  std::vector<uint32_t> words = {stcycl(4, 4), unpack(12, 8, 0)};
  for (uint32_t i = 0; i < 32; ++i) words.push_back(i + 1);
  run(words);
  const VuCapture& cap = EmuVu1().capture;
  EXPECT_EQ(cap.matrices, kBuf + 8);
  EXPECT_EQ(cap.matrix_count, 2u);
  EXPECT_TRUE(cap.changed);
  EXPECT_EQ(EmuVu1().data[0][0], 0u);
}

TEST_F(EmuVif, AMatrixBlockWhoseRefDataIsEmptyReadsNothingAtItsAddress) {
  // Under a VU base, an extended unpack to quadword 0 ends a ref tag whose data block is empty
  // and whose address lies in no memory region: nothing may be read there.
  EmuVu1().base = EmuVu1().tops = 8;
  run({stcycl(4, 4)});
  Writer(kBuf).w32(unpack(12, 0, 0)).w32(8);
  EmuVif1Process(kBuf, 2, 0xf0000000u, 0);
  EXPECT_FALSE(EmuVu1().capture.changed);
}

TEST_F(EmuVif, StreamUnpacksAreCapturedUntilTheDraw) {
  // CL 4 / WL 1: positions, normals, texture coordinates and colours of a stage strip.
  run({kMpg | 12, stcycl(4, 1), unpack(8, 1, 1), 1, 2, 3, unpack(8, 1, 2), 4, 5, 6, unpack(5, 1, 3),
       7, unpack(14, 1, 4), 8, kMscnt});
  ASSERT_EQ(render.captures.size(), 1u);
  const VuCapture& seen = render.captures[0];
  EXPECT_EQ(seen.at1_v3, kBuf + 3 * 4);
  EXPECT_EQ(seen.at2_v3, kBuf + 7 * 4);
  EXPECT_EQ(seen.at3_v2, kBuf + 11 * 4);
  EXPECT_EQ(seen.at4_v4b, kBuf + 13 * 4);
  EXPECT_EQ(render.events, std::vector<std::string>({"mscnt 12"}));
  EXPECT_EQ(EmuVu1().capture.at1_v3, 0u);  // cleared after the draw
  EXPECT_EQ(EmuVu1().data[1][0], 0u);      // nothing written
}

TEST_F(EmuVif, MpgThenMscntDrawsWithEmptyCapture) {
  EmuVu1().capture.at1_v3 = 0x1234;
  EmuVu1().capture.at649_s8 = 0x5678;
  run({kMpg | 3, kMscnt});
  ASSERT_EQ(render.captures.size(), 1u);
  EXPECT_EQ(render.captures[0].at1_v3, 0u);
  EXPECT_EQ(render.captures[0].at649_s8, 0u);
}

TEST_F(EmuVif, GridListsStopAt400Entries) {
  // CL 6 / WL 1: each X upload to quadword 3 fills list_x[k] and advances k.
  std::vector<uint32_t> words = {stcycl(6, 1), stmask(), 0xfcfcfcfc};
  for (int i = 0; i < 402; ++i) words.insert(words.end(), {unpack(0, 1, 3, false, true), 0});
  words.insert(words.end(), {unpack(0, 1, 6, false, true), 0});  // list_x[k + 1], k at 400
  run(words);
  const VuCapture& cap = EmuVu1().capture;
  EXPECT_EQ(cap.list_count, kVuCaptureListSize);
  EXPECT_EQ(cap.list_x[399], kBuf + 4 * (3 + 2 * 399 + 1));  // the 400th upload's data
  EXPECT_GE(boxes.reports("emu", 253), 1u);
}

TEST_F(EmuVif, StrowIsSkippedAndNeverApplied) {
  testing::internal::CaptureStderr();
  run({0x30000000, 1, 2, 3, 4, kItop | 5});
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(EmuVu1().itop, 5);
  EXPECT_EQ(boxes.count(), 0u);
}

TEST_F(EmuVif, DirectHandsQuadwordsToTheGifAndDirectWithInterruptIsUnknown) {
  // One GIF packet: A+D tag and one XYZ2.
  std::vector<uint32_t> gif = {1, 0x10000000, 0xe, 0, 3, 0, 5, 0};
  std::vector<uint32_t> words = {0x50000002};
  words.insert(words.end(), gif.begin(), gif.end());
  run(words);
  ASSERT_EQ(render.kicks.size(), 1u);
  EXPECT_EQ(render.kicks[0].vertices[0].x, 3);

  words[0] = 0xd0000002;
  run(words);
  EXPECT_EQ(boxes.reports("emu", 2262), 1u);
}

// A long list with many unknown codes printed itself once per code, each time whole: a
// megabyte of them took seconds. It is dumped once, and only its start.
TEST_F(EmuVif, AListWithManyUnknownCodesIsDumpedOnceAndOnlyItsStart) {
  std::vector<uint32_t> words(20000, 0);                                     // NOPs
  for (size_t i = 5000; i < words.size(); i += 1000) words[i] = 0x08000000;  // unknown code 0x08
  testing::internal::CaptureStderr();
  run(words);
  const std::string err = testing::internal::GetCapturedStderr();
  size_t lines = 0, dumps = 0;
  for (size_t at = 0; (at = err.find('\n', at)) != std::string::npos; ++at) ++lines;
  for (size_t at = 0; (at = err.find(" more words)", at)) != std::string::npos; ++at) ++dumps;
  EXPECT_EQ(dumps, 1u) << err.substr(0, 500);
  EXPECT_LT(lines, 1100u);
  EXPECT_NE(err.find("(and 18976 more words)"), std::string::npos)
      << err.substr(err.size() > 500 ? err.size() - 500 : 0);
  EXPECT_EQ(boxes.reports("emu", 2262), 1u);
}

TEST_F(EmuVif, VuWritesBeyond32KbAreDropped) {
  // BASE 0x7f8 with FLG: element addresses run past quadword 2047.
  run({0x030007f8,
       stcycl(4, 4),
       unpack(12, 12, 0, true),
       1,
       2,
       3,
       4,
       5,
       6,
       7,
       8,
       9,
       10,
       11,
       12,
       13,
       14,
       15,
       16,
       17,
       18,
       19,
       20,
       21,
       22,
       23,
       24,
       25,
       26,
       27,
       28,
       29,
       30,
       31,
       32,
       33,
       34,
       35,
       36,
       37,
       38,
       39,
       40,
       41,
       42,
       43,
       44,
       45,
       46,
       47,
       48});
  EXPECT_EQ(EmuVu1().data[2047][0], 29u);
  EXPECT_EQ(boxes.reports("vumem", 201), 1u);
}

TEST_F(EmuVif, UploadReadsNothingPastItsStream) {
  // An S-32 material upload under 4:4 copies quadwords; its stream, placed at the very end of
  // main memory, holds only two words.
  const uint32_t at = emu::kMainSize - 16;
  Writer(at).w32(stcycl(4, 4)).w32(unpack(0, 2, 1006)).w32(7).w32(8);
  EmuVif1Process(at, 4, 0, 0);
  EXPECT_EQ(EmuVu1().data[1006][0], 7u);
  EXPECT_EQ(EmuVu1().data[1006][1], 8u);
  EXPECT_EQ(EmuVu1().data[1006][2], 0u);
}

TEST_F(EmuVif, CodeListOverrunningItsEndIsReported) {
  run({stcycl(4, 4), unpack(12, 2, 20), 1, 2, 3});
  EXPECT_EQ(boxes.reports("emu", 2270), 1u);
  EXPECT_EQ(EmuVu1().data[20][0], 0u);  // no whole element in the list: nothing copied
}

TEST_F(EmuVif, ExtendedUnpackWhoseCountEndsTheTagTakesTheRefData) {
  // A ref tag's two VIF words: an UNPACK with NUM 0 and its count. The elements are the tag's
  // data block, not whatever follows the tag's words.
  const uint32_t data = kBuf + 0x100;
  Writer(data).w32(1).w32(2).w32(3).w32(4).w32(5).w32(6).w32(7).w32(8);
  // A captured vertex stream (4:1, V3-32 to quadword 1) and a copied constant (4:4, V4-32 to
  // quadword 1000).
  run({stcycl(4, 1)});
  Writer(kBuf).w32(unpack(8, 0, 1, false, true)).w32(2).w32(0xdeadbeef).w32(0xdeadbeef);
  EmuVif1Process(kBuf, 2, data, 6);
  EXPECT_EQ(EmuVu1().capture.at1_v3, data);
  run({stcycl(4, 4)});
  Writer(kBuf).w32(unpack(12, 0, 1000)).w32(2).w32(0xdeadbeef).w32(0xdeadbeef);
  EmuVif1Process(kBuf, 2, data, 8);
  EXPECT_EQ(EmuVu1().data[1000][0], 1u);
  EXPECT_EQ(EmuVu1().data[1001][3], 8u);
  EXPECT_EQ(boxes.reports("emu", 2270), 0u);
}

TEST_F(EmuVif, APairOfTagWordsGoesTheShortWayOnlyAsThePlainInterpreterRunsIt) {
  // A tag's two VIF words as the chain walk hands them over: the short way must leave what the
  // plain interpreter leaves, or decline and touch nothing.
  const uint32_t codes = kBuf, block = kBuf + 0x100;
  const uint32_t nop = 0, flushe = 0x10000000, flush = 0x11000000, base = 0x03000000;
  const uint32_t direct2 = 0x50000002, directhl2 = 0x51000002, stmask_code = stmask();
  const uint32_t v3_count = unpack(8, 0, 1, false, true), v4_count = unpack(12, 0, 20);
  struct Case {
    const char* what;
    uint32_t first, second;
    bool with_block;
    uint32_t block_words;
    uint32_t cl, wl;  // the cycle before the pair
    bool short_way;
  };
  const Case cases[] = {
      {"wait, cycle", nop, stcycl(4, 2), false, 0, 4, 4, true},
      {"wait, cycle, block", flushe, stcycl(4, 1), true, 4, 4, 4, true},
      {"draw, cycle", kMscnt, stcycl(4, 4), false, 0, 4, 1, true},
      {"program, draw", kMpg | 3, kMscnt, false, 0, 4, 4, true},
      {"itop, base", kItop | 9, base | 648, false, 0, 4, 4, true},
      {"counted stream", v3_count, 4, true, 12, 4, 1, true},
      {"counted constant", v4_count, 2, true, 12, 4, 4, true},
      {"counted constant, short block", v4_count, 2, true, 3, 4, 4, true},
      {"wait, direct", flush, direct2, true, 8, 4, 4, true},
      {"wait, direct, codes after", flushe, direct2, true, 12, 4, 4, true},
      {"wait, directhl", nop, directhl2, true, 8, 4, 4, true},
      {"direct without a block", nop, direct2, false, 0, 4, 4, false},
      {"counted without a block", v4_count, 2, false, 0, 4, 4, false},
      {"unpack with its own count", unpack(12, 1, 20), 5, true, 8, 4, 4, false},
      {"mask and its word", stmask_code, 0xc0c0c0c0, false, 0, 4, 4, false},
      {"wait with interrupt", 0x80000000, stcycl(4, 1), false, 0, 4, 4, false},
      {"direct first", direct2, nop, true, 8, 4, 4, false},
      {"cycle, mask", stcycl(4, 1), stmask_code, false, 0, 4, 4, false},
      {"wait, unpack of the block", nop, unpack(12, 1, 20), true, 8, 4, 4, false},
  };
  struct After {
    std::vector<uint8_t> vu1;
    EmuVu1Memory registers;
    std::vector<std::string> events;
    std::vector<VuCapture> captures;
    size_t kicks = 0;
    uint64_t tex0 = 0;
    size_t boxes = 0;
  };
  size_t boxes_before = 0;
  auto start = [&](const Case& c) {
    EmuVu1Reset();
    EmuGsReset();
    DbgReportOnceForgetAll();
    render.events.clear();
    render.captures.clear();
    render.kicks.clear();
    run({stcycl(c.cl, c.wl), base | 648});
    // The block: a GIF packet setting TEX0_1, then an ITOP for whatever reads on as codes.
    Writer(block).gif_tag(1, 0, 1, 0xe).ad(gsreg::kTex0_1, 0x1234).w32(kItop | 5).w32(0).w32(0);
    Writer(codes).w32(c.first).w32(c.second).w32(kOffset | 7).w32(kOffset | 7);
    boxes_before = boxes.count();
  };
  auto after = [&] {
    After a;
    const uint8_t* vu = emu::to_ptr<uint8_t>(emu::kVu1Base);
    a.vu1.assign(vu, vu + emu::kVu1Size);
    a.registers = EmuVu1();
    a.events = render.events;
    a.captures = render.captures;
    a.kicks = render.kicks.size();
    a.tex0 = EmuGsRegisters().tex0[0].raw;
    a.boxes = boxes.count() - boxes_before;
    return a;
  };
  for (const Case& c : cases) {
    const uint32_t ext = c.with_block ? block : 0, extcount = c.with_block ? c.block_words : 0;
    const uint64_t pair = c.first | uint64_t(c.second) << 32;
    start(c);
    const After before = after();
    const bool taken = EmuVif1ProcessPair(pair, ext, extcount);
    const After shortcut = after();
    EXPECT_EQ(taken, c.short_way) << c.what;
    start(c);
    EmuVif1Process(codes, 2, ext, extcount);
    const After plain = after();
    // Declined: nothing done, the plain way left to the caller. Taken: what the plain way does.
    const After& want = taken ? plain : before;
    EXPECT_TRUE(shortcut.vu1 == want.vu1) << c.what;
    EXPECT_TRUE(shortcut.registers == want.registers) << c.what;
    EXPECT_EQ(shortcut.events, want.events) << c.what;
    ASSERT_EQ(shortcut.captures.size(), want.captures.size()) << c.what;
    for (size_t i = 0; i < want.captures.size(); ++i)
      EXPECT_TRUE(shortcut.captures[i] == want.captures[i]) << c.what;
    EXPECT_EQ(shortcut.kicks, want.kicks) << c.what;
    EXPECT_EQ(shortcut.tex0, want.tex0) << c.what;
    EXPECT_EQ(shortcut.boxes, want.boxes) << c.what;
  }
  // The cases did what they are named for: a draw, a stream captured, a constant written, the
  // block's packet sent and its codes after it run.
  const Case& draw = cases[2];
  start(draw);
  EmuVif1ProcessPair(draw.first | uint64_t(draw.second) << 32, 0, 0);
  EXPECT_EQ(render.events, std::vector<std::string>{"mscnt 0"});
  const Case& codes_after = cases[9];
  start(codes_after);
  EmuVif1ProcessPair(codes_after.first | uint64_t(codes_after.second) << 32, block, 12);
  EXPECT_EQ(EmuGsRegisters().tex0[0].raw, 0x1234u);
  EXPECT_EQ(EmuVu1().itop, 5);
  const Case& stream = cases[5];
  start(stream);
  EmuVif1ProcessPair(stream.first | uint64_t(stream.second) << 32, block, 12);
  EXPECT_EQ(EmuVu1().capture.at1_v3, block);
  const Case& constant = cases[6];
  start(constant);
  EmuVif1ProcessPair(constant.first | uint64_t(constant.second) << 32, block, 8);
  EXPECT_NE(EmuVu1().data[20][0], 0u);
}

}  // namespace
