// The action records read from kind byte blocks: widths, order, byte order and signedness, short
// blocks, and chains up to their ending motion.
#include <gtest/gtest.h>

#include <vector>

#include "game/enemy/core/enemy_act_records.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Each block uses different byte values in neighbouring fields, so a wrong width or a swapped
// order shows up as a wrong number. For example, the bytes 00 ff give turn_offset 0xff00, which as
// a signed 16-bit value is -256, and 50 00 02 00 give mode_flags 0x00020050.
TEST(ActRecords, FieldsAreReadInOrderAtTheirWidthsLittleEndian) {
  const Bytes rec = {0x05, 0x09, 0x03, 0x00, 0x0c, 0x00, 0x40, 0x00,
                     0x00, 0xff, 0x01, 0x00, 0x50, 0x00, 0x02, 0x00};
  ActMotionRec r{};
  ASSERT_TRUE(act_decode(rec.data(), rec.size(), &r));
  EXPECT_EQ(r.motion, 5);
  EXPECT_EQ(r.hit_param, 9);
  EXPECT_EQ(r.start_frame, 3);
  EXPECT_EQ(r.blend, 12);
  EXPECT_EQ(r.turn_step, 64);
  EXPECT_EQ(r.turn_offset, -256);
  EXPECT_EQ(r.clear_at_end, 1);
  EXPECT_EQ(r.mode_flags, 0x20050u);

  // These 13 bytes are packed without padding. act_index takes the single byte at offset 6, so
  // get_up_motion starts at the odd offset 7 and reads 02 01 as 0x0102. The bytes 2c 01 make 300
  // lying frames, and the single byte f4 is signed and gives -12.
  const Bytes push = {0x01, 0x02, 0x03, 0x00, 0x04, 0x00, 0x07,
                      0x02, 0x01, 0x2c, 0x01, 0xf4, 0x0a};
  ActFlinchPush p{};
  ASSERT_TRUE(act_decode(push.data(), push.size(), &p));
  EXPECT_EQ(p.motion, 0x0201);
  EXPECT_EQ(p.blend, 3);
  EXPECT_EQ(p.start_frame, 4);
  EXPECT_EQ(p.act_index, 7);
  EXPECT_EQ(p.get_up_motion, 0x0102);
  EXPECT_EQ(p.lying_frames, 300);
  EXPECT_EQ(p.push_distance, -12);
  EXPECT_EQ(p.push_frames, 10);

  // An array is decoded as records laid back to back. Each takes 6 bytes here, so the second
  // begins at offset 6 with motion 2 and blend 8.
  const Bytes dir = {0x01, 0x01, 0x03, 0x00, 0x05, 0x00, 0x02, 0x00, 0x08, 0x00, 0x00, 0x00};
  ActFlinchDir d[2]{};
  ASSERT_TRUE(act_decode(dir.data(), dir.size(), &d));
  EXPECT_EQ(d[0].motion, 0x0101);
  EXPECT_EQ(d[0].start_frame, 5);
  EXPECT_EQ(d[1].motion, 2);
  EXPECT_EQ(d[1].blend, 8);

  // Four 32-bit motions fill the 16 bytes, so the last one starts at offset 12.
  const Bytes turn = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x03, 0x01, 0x00, 0x00};
  ActReactTurn t{};
  ASSERT_TRUE(act_decode(turn.data(), turn.size(), &t));
  EXPECT_EQ(t.motion[3], 0x0103u);

  // The bytes 58 02 are 0x0258, which is 600; read in the other order they would give 0x5802.
  const Bytes win = {0x00, 0x01, 0x32, 0x00, 0x64, 0x00, 0x58, 0x02};
  EnemyWindow w{};
  ASSERT_TRUE(act_decode(win.data(), win.size(), &w));
  EXPECT_EQ(w.facing, 0x100);
  EXPECT_EQ(w.height, 50);
  EXPECT_EQ(w.near_distance, 100);
  EXPECT_EQ(w.count_limit, 600);
}

// A block one byte short is refused as a whole, with no partly filled record left behind. The same
// goes for a null block, whatever length comes with it.
TEST(ActRecords, AShortBlockGivesAZeroRecord) {
  const Bytes bytes(kActAppear3Bytes - 1, 0x11);
  ActAppear3 r{};
  // A value set beforehand shows that a refused decode writes zeros and does not just leave the
  // record untouched.
  r.motion = 7;
  EXPECT_FALSE(act_decode(bytes.data(), bytes.size(), &r));
  EXPECT_EQ(r.motion, 0);
  EXPECT_EQ(r.shake[1], 0);
  EXPECT_FALSE(act_decode(nullptr, 100, &r));
  const Bytes whole(kActAppear3Bytes, 0x11);
  EXPECT_TRUE(act_decode(whole.data(), whole.size(), &r));
  EXPECT_EQ(r.shake[1], 0x1111);
}

// The caller can walk a decoded chain up to its ending motion without knowing the length, because
// an end is written even where the block has none. The count returned includes that ending entry.
TEST(ActRecords, ChainsEndAtTheirEndingMotionOrAreCut) {
  const Bytes entry = {0x01, 0x01, 0x03, 0x00, 0x20, 0x00, 0x02, 0x08, 0x05, 0x00};
  struct Case {
    const char* name;
    Bytes tail;
    size_t max;
    size_t written;
    uint16_t last;
  };
  // Two full entries precede each tail. An end of ff 00 stays 0xff, and a missing end or a lone ff
  // byte becomes 0xffff, each making three entries. With max 2 there is no room for a third, so
  // the second entry is replaced by the end 0xffff.
  const Case cases[] = {
      {"8-bit end", {0xff, 0x00}, 8, 3, 0xff},
      {"16-bit end", {0xff, 0xff}, 8, 3, 0xffff},
      {"block ends", {}, 8, 3, 0xffff},
      {"end cut short", {0xff}, 8, 3, 0xffff},
      {"longer than max", {0xff, 0xff}, 2, 2, 0xffff},
  };
  for (const Case& c : cases) {
    Bytes bytes = entry;
    bytes.insert(bytes.end(), entry.begin(), entry.end());
    bytes.insert(bytes.end(), c.tail.begin(), c.tail.end());
    ActChainEntry out[8]{};
    EXPECT_EQ(act_decode_chain(bytes.data(), bytes.size(), out, c.max), c.written) << c.name;
    EXPECT_EQ(out[c.written - 1].motion, c.last) << c.name;
    EXPECT_EQ(out[0].motion, 0x0101) << c.name;
    EXPECT_EQ(out[0].hit_param[0], 3) << c.name;
    EXPECT_EQ(out[0].turn_step, 32) << c.name;
    EXPECT_EQ(out[0].start_frame, 2) << c.name;
    EXPECT_EQ(out[0].blend, 8) << c.name;
    EXPECT_EQ(out[0].switch_frame, 5) << c.name;
  }
  // A null output gives a count of 0 even though the block holds a whole entry and max is 4.
  EXPECT_EQ(act_decode_chain(entry.data(), entry.size(), nullptr, 4), 0u);
}

}  // namespace
