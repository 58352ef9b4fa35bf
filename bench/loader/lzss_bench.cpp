// LZSS decoding against zlib's inflate of the same original bytes, measured in the same run: a
// 4 MB mix of tables, text and noise, whole and streamed in 2,048-byte pieces. Figures are MB/s
// of output.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "fixtures/fixtures.h"
#include "game/loader/lzss.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr uint32_t kQuarter = 1 << 20;
constexpr uint32_t kPiece = 2048;

// Tables (rows of small integers and repeated floats), text, and noise.
const fixture::Bytes& original() {
  static const fixture::Bytes bytes = [] {
    fixture::Bytes b;
    for (uint32_t row = 0; b.size() < kQuarter; ++row) {
      const uint32_t fields[4] = {row, row * 3 % 17, 0x3f800000u, row / 8};
      for (uint32_t f : fields)
        for (int k = 0; k < 4; ++k) b.push_back(uint8_t(f >> (8 * k)));
    }
    b.resize(kQuarter);
    for (const fixture::Bytes& part :
         {fixture::compressible_bytes(2 * kQuarter, 11), fixture::noise_bytes(kQuarter, 11)})
      b.insert(b.end(), part.begin(), part.end());
    return b;
  }();
  return bytes;
}

const fixture::Bytes& packed() {
  static const fixture::Bytes block = fixture::packed_block(original());
  return block;
}

const std::vector<uint8_t>& deflated() {
  static const std::vector<uint8_t> z = [] {
    uLongf size = compressBound(uLong(original().size()));
    std::vector<uint8_t> out(size);
    compress2(out.data(), &size, original().data(), uLong(original().size()),
              Z_DEFAULT_COMPRESSION);
    out.resize(size);
    return out;
  }();
  return z;
}

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

uint32_t lzss_whole(uint8_t* out) { return uint32_t(lzss_unpack_block(packed().data(), out)); }

uint32_t lzss_streamed(uint8_t* out) {
  const fixture::Bytes& block = packed();
  lzss_stream_begin(block.data());
  uint32_t written = 0;
  for (size_t in = kPackedHeaderSize; in < block.size(); in += kPiece) {
    const int32_t n = lzss_stream_decode(block.data() + in, out + written, kPiece);
    if (n > 0) written += uint32_t(n);
  }
  lzss_stream_end();
  return written;
}

// zlib in the same manner: the whole buffer, or input handed over in pieces.
uint32_t inflate_pieces(uint8_t* out, uint32_t piece) {
  const std::vector<uint8_t>& z = deflated();
  z_stream s{};
  inflateInit(&s);
  s.next_out = out;
  s.avail_out = uInt(original().size());
  for (size_t in = 0; in < z.size(); in += piece) {
    s.next_in = const_cast<uint8_t*>(z.data() + in);
    s.avail_in = uInt(std::min<size_t>(piece, z.size() - in));
    if (inflate(&s, Z_NO_FLUSH) == Z_STREAM_END) break;
  }
  const uint32_t n = uint32_t(s.total_out);
  inflateEnd(&s);
  return n;
}

void compare(benchmark::State& state, bool streamed) {
  const uint32_t size = uint32_t(original().size());
  std::vector<uint8_t> out(size);
  // Both packed forms are built before the clock runs: the first timed pass must not pay for them.
  packed();
  deflated();
  double ours = 0, theirs = 0;
  bool same = true;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    const uint32_t a = streamed ? lzss_streamed(out.data()) : lzss_whole(out.data());
    benchmark::ClobberMemory();
    const auto t1 = Clock::now();
    const uint32_t b = inflate_pieces(out.data(), streamed ? kPiece : uint32_t(deflated().size()));
    benchmark::ClobberMemory();
    const auto t2 = Clock::now();
    same = same && a == size && b == size;
    ours += seconds(t1 - t0);
    theirs += seconds(t2 - t1);
  }
  // zlib writes last in each pass, so the LZSS bytes get one more pass of their own, untimed.
  same = same && std::memcmp(out.data(), original().data(), size) == 0;
  const uint32_t again = streamed ? lzss_streamed(out.data()) : lzss_whole(out.data());
  same = same && again == size && std::memcmp(out.data(), original().data(), size) == 0;
  if (!same) state.SkipWithError("a decoder gave other bytes");
  const double mb = double(size) * double(state.iterations()) / 1e6;
  state.counters["lzss_MBps"] = mb / ours;
  state.counters["zlib_MBps"] = mb / theirs;
  state.counters["ratio"] = theirs / ours;  // > 1: LZSS is faster
  state.counters["packed_ratio"] = double(packed().size()) / double(size);
  state.counters["zlib_ratio"] = double(deflated().size()) / double(size);
}

void BM_LzssBesideZlibWhole(benchmark::State& state) { compare(state, false); }
void BM_LzssBesideZlibIn2048BytePieces(benchmark::State& state) { compare(state, true); }
BENCHMARK(BM_LzssBesideZlibWhole)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LzssBesideZlibIn2048BytePieces)->Unit(benchmark::kMillisecond);

}  // namespace
