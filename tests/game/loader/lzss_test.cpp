#include "game/loader/lzss.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "box_recorder.h"
#include "fixtures/fixtures.h"

namespace {

using fixture::Bytes;

Bytes unpack(const Bytes& block) {
  Bytes out(lzss_unpacked_length(block.data()) + 64, 0xEE);
  int32_t n = lzss_unpack_block(block.data(), out.data());
  EXPECT_GE(n, 0);
  out.resize(n < 0 ? 0 : size_t(n));
  return out;
}

TEST(Lzss, PackerOutputRoundTrips) {
  struct Case {
    const char* name;
    Bytes data;
    bool literals_only;
  };
  const Case cases[] = {
      {"empty", {}, false},
      {"one byte", {0x41}, false},
      {"noise", fixture::noise_bytes(5000, 1), false},
      {"text", fixture::compressible_bytes(20000, 2), false},
      {"literals", fixture::compressible_bytes(3000, 3), true},
      {"long run past the ring", Bytes(9000, 0x5A), false},
  };
  for (const Case& c : cases) {
    Bytes stream = fixture::lzss_pack(c.data, c.literals_only);
    for (char method : {'0', '2'}) {
      Bytes block = fixture::packed_block_from_stream(stream, uint32_t(c.data.size()), method);
      EXPECT_EQ(unpack(block), c.data) << c.name << " method " << method;
    }
  }
}

TEST(Lzss, KindAndLengthsReadTheHeader) {
  Bytes block = fixture::packed_block(Bytes(100, 7), '2');
  EXPECT_EQ(lzss_packed_kind(block.data()), 2);
  EXPECT_EQ(lzss_packed_length(block.data()), block.size());
  EXPECT_EQ(lzss_unpacked_length(block.data()), 100u);
  const uint8_t link[4] = {'L', 'I', 'N', 'K'};
  EXPECT_EQ(lzss_packed_kind(link), -1);
}

TEST(Lzss, MethodOneIsRefusedAndOtherBlocksGiveNothing) {
  Bytes data = fixture::compressible_bytes(200, 4);
  Bytes out(300, 0xEE);
  Bytes refused = fixture::packed_block(data, '1');
  EXPECT_EQ(lzss_unpack_block(refused.data(), out.data()), -1);
  Bytes other = fixture::packed_block(data, '5');
  EXPECT_EQ(lzss_unpack_block(other.data(), out.data()), 0);
  Bytes plain(32, 'x');
  EXPECT_EQ(lzss_unpack_block(plain.data(), out.data()), 0);
  EXPECT_EQ(out, Bytes(300, 0xEE));

  EXPECT_EQ(lzss_stream_begin(refused.data()), -1);
  EXPECT_EQ(lzss_stream_decode(refused.data() + 16, out.data(), 10), -1);
  EXPECT_EQ(lzss_stream_end(), -1);
  EXPECT_EQ(out, Bytes(300, 0xEE));
}

// A flag byte 0 (eight matches); the first match copies the byte before the write position 18
// times: it reads the bytes it writes.
TEST(Lzss, MatchOverlappingWritePositionRepeatsLastByte) {
  const uint32_t prev = kLzssRingStart;  // the slot the first literal goes to
  const Bytes stream = {0x01, 'Q', uint8_t(prev & 0xff), uint8_t((prev >> 8) << 4 | 15)};
  Bytes out(64, 0);
  uint32_t n = lzss_decode(stream.data(), out.data(), uint32_t(stream.size()), true, 64);
  ASSERT_EQ(n, 19u);
  EXPECT_EQ(Bytes(out.begin(), out.begin() + 19), Bytes(19, 'Q'));
}

TEST(Lzss, MatchIntoClearedRingYieldsZeros) {
  Bytes out(16, 0xEE);
  const Bytes stream = {0x00, 0x05, 0x00};  // one match: position 5, length 3
  ASSERT_EQ(lzss_decode(stream.data(), out.data(), uint32_t(stream.size()), true, 16), 3u);
  EXPECT_EQ(Bytes(out.begin(), out.begin() + 3), Bytes(3, 0));
}

// Every split point of a stream, so pieces stop after a flag byte and after a match's first
// byte (and everywhere else).
TEST(Lzss, DecodeResumesAtEverySplit) {
  Bytes data = fixture::compressible_bytes(700, 5);
  Bytes stream = fixture::lzss_pack(data);
  // The test data must hold matches for the split after a match's first byte to mean anything.
  ASSERT_LT(stream.size(), data.size());
  for (uint32_t cut = 0; cut <= stream.size(); ++cut) {
    Bytes out(data.size(), 0xEE);
    uint32_t a = lzss_decode(stream.data(), out.data(), cut, true, uint32_t(out.size()));
    uint32_t b = lzss_decode(stream.data() + cut, out.data() + a, uint32_t(stream.size()) - cut,
                             false, uint32_t(out.size()) - a);
    ASSERT_EQ(a + b, data.size()) << "cut " << cut;
    ASSERT_EQ(out, data) << "cut " << cut;
  }
}

TEST(Lzss, StreamingInUnevenPiecesMatchesWholeBlock) {
  Bytes data = fixture::compressible_bytes(30000, 6);
  Bytes block = fixture::packed_block(data, '2');
  ASSERT_EQ(lzss_stream_begin(block.data()), 0);
  Bytes out(data.size() + 16, 0xEE);
  uint32_t in = 16, written = 0;
  const uint32_t steps[] = {1, 2, 3, 1000, 7, 4096};
  for (int i = 0; in < block.size(); ++i) {
    uint32_t n = std::min<uint32_t>(steps[i % 6], uint32_t(block.size()) - in);
    int32_t r = lzss_stream_decode(block.data() + in, out.data() + written, n);
    ASSERT_GE(r, 0);
    written += uint32_t(r);
    in += n;
  }
  // Nothing is expected any more.
  EXPECT_EQ(lzss_stream_decode(block.data(), out.data() + written, 10), 0);
  EXPECT_EQ(lzss_stream_end(), 0);
  out.resize(written);
  EXPECT_EQ(out, data);
}

// A stream that produces more than its header's unpacked length: the output stops there.
TEST(Lzss, OverlongStreamIsBoundedAndReportedOnce) {
  test::BoxRecorder boxes;
  Bytes data(4000, 0x33);
  Bytes stream = fixture::lzss_pack(data);
  Bytes block = fixture::packed_block_from_stream(stream, 100);
  for (int round = 0; round < 2; ++round) {
    Bytes out(200, 0xEE);
    EXPECT_EQ(lzss_unpack_block(block.data(), out.data()), 100);
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 100), Bytes(100, 0x33));
    EXPECT_EQ(Bytes(out.begin() + 100, out.end()), Bytes(100, 0xEE));
  }
  EXPECT_EQ(boxes.count(), 1u);
  // The bounded form also caps at the destination and at the block's readable bytes.
  Bytes out(50, 0xEE);
  Bytes whole = fixture::packed_block(data);
  EXPECT_EQ(lzss_unpack_block(whole.data(), uint32_t(whole.size()), out.data(), 40), 40);
  EXPECT_EQ(out[40], 0xEE);
  EXPECT_EQ(lzss_unpack_block(whole.data(), 18, out.data(), 50), 1);
}

// A block whose header says it unpacks to nothing is read into no buffer at all (an empty
// vector's), by either form, and gives nothing.
TEST(Lzss, ABlockOfNoBytesNeedsNoBuffer) {
  Bytes stream = fixture::lzss_pack(fixture::compressible_bytes(300, 5));
  Bytes block = fixture::packed_block_from_stream(stream, 0);
  EXPECT_EQ(lzss_unpack_block(block.data(), uint32_t(block.size()), nullptr, 0), 0);
  ASSERT_EQ(lzss_stream_begin(block.data()), 0);
  EXPECT_EQ(lzss_stream_decode(block.data() + 16, nullptr, uint32_t(block.size()) - 16), 0);
}

// The plain reading of the format, one byte at a time through the ring, with the decoder's
// state carried between calls: what every faster decoder must agree with.
struct RingModel {
  uint8_t ring[kLzssRingSize] = {};
  uint32_t wp = kLzssRingStart, flags = 0, step = 0, match_pos = 0;
  bool overrun = false;

  uint32_t decode(const uint8_t* in, uint8_t* out, uint32_t n, bool reset, uint32_t capacity) {
    if (reset) {
      std::fill(ring, ring + kLzssRingStart, uint8_t(0));
      wp = kLzssRingStart;
      flags = step = match_pos = 0;
      overrun = false;
    }
    uint32_t o = 0;
    for (uint32_t i = 0; i < n && !overrun;) {
      if (step == 0) {
        flags >>= 1;
        if (!(flags & 0x100)) flags = in[i++] | 0xff00u;
        step = 1;
      } else if (step == 1) {
        const uint8_t c = in[i++];
        if (!(flags & 1)) {
          match_pos = c;
          step = 2;
        } else if (o == capacity) {
          overrun = true;
        } else {
          out[o++] = ring[wp] = c;
          wp = (wp + 1) % kLzssRingSize;
          step = 0;
        }
      } else {
        const uint8_t c = in[i++];
        const uint32_t pos = match_pos | uint32_t(c & 0xf0) << 4;
        uint32_t len = (c & 15u) + kLzssMinMatch;
        if (len > capacity - o) {
          len = capacity - o;
          overrun = true;
        }
        for (uint32_t k = 0; k < len; ++k) {
          out[o++] = ring[wp] = ring[(pos + k) % kLzssRingSize];
          wp = (wp + 1) % kLzssRingSize;
        }
        step = 0;
      }
    }
    return o;
  }
};

// Streams no packer writes: matches that reach anywhere in the ring (the cleared part, the part
// an earlier block left, bytes of this block near and far, overlapping their own output), cut
// into pieces of every size and bounded short of their end, against the plain reading.
TEST(Lzss, AnyStreamDecodesAsTheRingReadingDoes) {
  RingModel model;
  uint32_t x = 12345;
  auto next = [&x] {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return x;
  };
  for (int block = 0; block < 40; ++block) {
    Bytes stream(200 + next() % 9000);
    const uint32_t matchiness = next() % 4;  // from all literals to mostly matches
    for (size_t i = 0; i < stream.size(); ++i) {
      const uint32_t r = next();
      stream[i] =
          i % 17 == 0 ? uint8_t(matchiness == 0 ? 0xff : r >> (8 * matchiness)) : uint8_t(r);
    }
    // Now and then the output ends well before the stream does.
    const uint32_t capacity = block % 5 == 4 ? next() % 3000 : 1u << 20;
    Bytes want(capacity + 1, 0xEE), got(capacity + 1, 0xEE);
    uint32_t want_n =
        model.decode(stream.data(), want.data(), uint32_t(stream.size()), true, capacity);
    uint32_t got_n = 0;
    for (uint32_t in = 0; in < stream.size();) {
      const uint32_t piece = std::min<uint32_t>(block % 3 == 0   ? uint32_t(stream.size())
                                                : block % 3 == 1 ? 1 + next() % 40
                                                                 : 2048,
                                                uint32_t(stream.size()) - in);
      got_n +=
          lzss_decode(stream.data() + in, got.data() + got_n, piece, in == 0, capacity - got_n);
      in += piece;
    }
    ASSERT_EQ(got_n, want_n) << "block " << block;
    ASSERT_EQ(got, want) << "block " << block;
  }
}

// A group of eight matches near the stream's end, with a few bytes after it: decoding reads
// nothing past the stream (its buffer holds exactly its bytes) and gives what the plain reading
// gives, whatever follows the group.
TEST(Lzss, AGroupOfMatchesAtTheEndReadsNothingPastTheStream) {
  RingModel model;
  for (uint32_t after = 0; after <= 12; ++after) {
    Bytes stream = {0xff, 1, 2, 3, 4, 5, 6, 7, 8, 0x00};
    for (uint8_t k = 0; k < 8; ++k) stream.insert(stream.end(), {uint8_t(0xee + k), 0xf2});
    if (after > 0) stream.push_back(0xff);
    for (uint32_t k = 1; k < after; ++k) stream.push_back(uint8_t(0x40 + k));
    stream.shrink_to_fit();  // a byte read past it is then seen
    const uint32_t capacity = 4096;
    Bytes want(capacity, 0xEE), got(capacity, 0xEE);
    const uint32_t want_n =
        model.decode(stream.data(), want.data(), uint32_t(stream.size()), true, capacity);
    EXPECT_EQ(lzss_decode(stream.data(), got.data(), uint32_t(stream.size()), true, capacity),
              want_n)
        << after;
    EXPECT_EQ(got, want) << after;
  }
}

// Far matches followed by a few literal groups at the end of the stream: whatever a decoding
// call takes in (cut anywhere) and however much room it has (ending anywhere), nothing past
// the bytes it returns is written, and the rest decodes in a second call as the plain reading
// has it.
TEST(Lzss, NoCallWritesPastItsLastByte) {
  const uint32_t first = kLzssRingStart;  // where the first literal goes
  for (uint32_t length : {3u, 18u}) {
    for (uint32_t tail_groups = 0; tail_groups <= 6; ++tail_groups) {
      Bytes stream;
      auto literal_group = [&stream](uint8_t seed) {
        stream.push_back(0xff);
        for (uint8_t k = 0; k < 8; ++k) stream.push_back(uint8_t(seed + 7 * k));
      };
      for (uint8_t g = 0; g < 5; ++g) literal_group(uint8_t(0x10 * g));
      for (int g = 0; g < 4; ++g) {
        stream.push_back(0x00);  // eight matches, 33 bytes back or more
        for (uint32_t k = 0; k < 8; ++k) {
          stream.push_back(uint8_t(first + k));
          stream.push_back(uint8_t(((first + k) >> 8) << 4 | (length - kLzssMinMatch)));
        }
      }
      for (uint32_t g = 0; g < tail_groups; ++g) literal_group(uint8_t(0x81 + g));
      const uint32_t total = 40 + 4 * 8 * length + 8 * tail_groups;
      const uint32_t size = uint32_t(stream.size());
      // Every cut with room to spare or just enough; every room with the whole stream.
      std::vector<std::pair<uint32_t, uint32_t>> calls;  // (cut, capacity)
      for (uint32_t cut = 0; cut <= size; ++cut) {
        calls.emplace_back(cut, 4096);
        calls.emplace_back(cut, total);
      }
      for (uint32_t capacity = 0; capacity < total; ++capacity) calls.emplace_back(size, capacity);
      for (const auto& [cut, capacity] : calls) {
        SCOPED_TRACE(testing::Message() << "length " << length << " tail " << tail_groups << " cut "
                                        << cut << " capacity " << capacity);
        RingModel model;
        Bytes want(capacity + 64, 0xEE), got(capacity + 64, 0xEE);
        const uint32_t want_a = model.decode(stream.data(), want.data(), cut, true, capacity);
        const uint32_t got_a = lzss_decode(stream.data(), got.data(), cut, true, capacity);
        ASSERT_EQ(got_a, want_a);
        ASSERT_EQ(got, want);
        model.decode(stream.data() + cut, want.data() + want_a, size - cut, false,
                     capacity - want_a);
        lzss_decode(stream.data() + cut, got.data() + got_a, size - cut, false, capacity - got_a);
        ASSERT_EQ(got, want);
      }
    }
  }
}

// A call that writes more than a ring's worth takes the bytes after it straight to the output
// and its last ones through the decoder's own room: cut or bounded anywhere near its end,
// nothing past the bytes it returns is written, and the rest follows in a second call as the
// plain reading has it.
TEST(Lzss, LongCallsWriteNothingPastTheirLastByte) {
  constexpr uint32_t kMask = kLzssRingSize - 1;
  for (uint32_t length : {3u, 18u}) {
    for (uint32_t tail_groups : {0u, 1u, 3u, 6u}) {
      Bytes stream;
      uint32_t total = 0;
      auto literal_group = [&](uint8_t seed) {
        stream.push_back(0xff);
        for (uint8_t k = 0; k < 8; ++k) stream.push_back(uint8_t(seed + 7 * k));
        total += 8;
      };
      // Eight matches reading from `distance` bytes back, 32 or more.
      auto match_group = [&](uint32_t distance, uint32_t match_length) {
        stream.push_back(0x00);
        for (uint32_t k = 0; k < 8; ++k) {
          const uint32_t pos = (kLzssRingStart + total - distance) & kMask;
          stream.push_back(uint8_t(pos));
          stream.push_back(uint8_t((pos >> 8) << 4 | (match_length - kLzssMinMatch)));
          total += match_length;
        }
      };
      for (uint8_t g = 0; g < 5; ++g) literal_group(uint8_t(0x10 * g));
      for (uint32_t g = 0; total < kLzssRingSize + 300; ++g)
        match_group(std::min(total, 33 + 37 * g % 900), 18);
      for (uint32_t g = 0; g < 4; ++g) match_group(33 + g, length);
      for (uint32_t g = 0; g < tail_groups; ++g) literal_group(uint8_t(0x81 + g));
      const uint32_t size = uint32_t(stream.size());
      std::vector<std::pair<uint32_t, uint32_t>> calls;  // (cut, capacity)
      for (uint32_t cut = size - 90; cut <= size; ++cut) {
        calls.emplace_back(cut, 1u << 16);
        calls.emplace_back(cut, total);
      }
      for (uint32_t capacity = total - 150; capacity < total; ++capacity)
        calls.emplace_back(size, capacity);
      for (const auto& [cut, capacity] : calls) {
        SCOPED_TRACE(testing::Message() << "length " << length << " tail " << tail_groups << " cut "
                                        << cut << " capacity " << capacity);
        RingModel model;
        Bytes want(capacity + 64, 0xEE), got(capacity + 64, 0xEE);
        const uint32_t want_a = model.decode(stream.data(), want.data(), cut, true, capacity);
        const uint32_t got_a = lzss_decode(stream.data(), got.data(), cut, true, capacity);
        ASSERT_EQ(got_a, want_a);
        ASSERT_EQ(got, want);
        model.decode(stream.data() + cut, want.data() + want_a, size - cut, false,
                     capacity - want_a);
        lzss_decode(stream.data() + cut, got.data() + got_a, size - cut, false, capacity - got_a);
        ASSERT_EQ(got, want);
      }
    }
  }
}

// A block's first matches may read the ring positions from the start address up, which a reset
// leaves as the blocks before wrote them.
TEST(Lzss, NewBlockReadsTheRingEndTheLastBlockLeft) {
  RingModel model;
  // Literals only, so the last block's length alone says where its bytes went; the first case
  // writes every position, and a block of none keeps what the one before left.
  for (uint32_t last_length : {5003u, 0u, 18u, 30u, 4096u}) {
    const Bytes last = fixture::lzss_pack(fixture::noise_bytes(last_length, last_length), true);
    // Matches reading positions 4078 (all 18 of them), 4085 and 4095 on, wrapping to 0.
    const Bytes next = {0x00, 0xee, 0xff, 0xf5, 0xf3, 0xff, 0xf2};
    for (const Bytes* stream : {&last, &next}) {
      const uint32_t n = uint32_t(stream->size()), capacity = 8192;
      Bytes want(capacity, 0xEE), got(capacity, 0xEE);
      ASSERT_EQ(lzss_decode(stream->data(), got.data(), n, true, capacity),
                model.decode(stream->data(), want.data(), n, true, capacity));
      EXPECT_EQ(got, want) << "after " << last_length;
    }
  }
}

// Within a call a match's bytes are older than the call up to a ring's worth of output, and lie
// in the output after it: matches reaching back a whole ring, on both sides of that point.
TEST(Lzss, MatchesReachBackAWholeRingAcrossTheCallStart) {
  RingModel model;
  // Whole groups, so that the second call starts with a flag byte.
  const Bytes first = fixture::lzss_pack(fixture::noise_bytes(304, 8), true);
  // The second call: 4000 bytes of literals, then matches of 3 bytes from a ring's worth back.
  Bytes second = fixture::lzss_pack(fixture::noise_bytes(4000, 9), true);
  for (int g = 0; g < 30; ++g) {
    second.push_back(0x00);
    for (int k = 0; k < 8; ++k) {
      const uint32_t pos = (kLzssRingStart + 304 + 4000 + 24 * g + 3 * k) & (kLzssRingSize - 1);
      second.push_back(uint8_t(pos));
      second.push_back(uint8_t((pos >> 8) << 4));
    }
  }
  const uint32_t capacity = 8192;
  Bytes want(capacity, 0xEE), got(capacity, 0xEE);
  ASSERT_EQ(lzss_decode(first.data(), got.data(), uint32_t(first.size()), true, capacity),
            model.decode(first.data(), want.data(), uint32_t(first.size()), true, capacity));
  // Its own buffer, so that a read before it is caught.
  Bytes want2(capacity, 0xEE), got2(capacity, 0xEE);
  const uint32_t n = uint32_t(second.size());
  ASSERT_EQ(lzss_decode(second.data(), got2.data(), n, false, capacity),
            model.decode(second.data(), want2.data(), n, false, capacity));
  EXPECT_EQ(got2, want2);
}

}  // namespace
