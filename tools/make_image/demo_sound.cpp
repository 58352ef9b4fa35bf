#include "demo_sound.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace demo_image {
namespace {

constexpr uint32_t kBlockBytes = 16, kBlockSamples = 28;
constexpr uint8_t kFlagEnd = 0x01, kFlagLoopStart = 0x04;
// The chip's prediction filters (multiples of 1/64), as its decoder applies them.
constexpr float kFilters[5][2] = {{0.0f, 0.0f},
                                  {60.0f / 64.0f, 0.0f},
                                  {115.0f / 64.0f, -52.0f / 64.0f},
                                  {98.0f / 64.0f, -55.0f / 64.0f},
                                  {122.0f / 64.0f, -60.0f / 64.0f}};
constexpr uint32_t kLargestShift = 12;

constexpr uint32_t kPreambleBytes = 128, kEntryBytes = 16;
constexpr uint32_t kHeadBytes = 0x40, kChunkOffsets = 0x24;
constexpr uint32_t kSplitBytes = 20, kSampleBytes = 44, kInfoBytes = 8;
constexpr uint8_t kFullVolume = 127, kCentrePan = 64, kCentreNote = 60;
constexpr uint8_t kMixDry = 0x3;  // dry left and right
constexpr uint16_t kEnvelope1 = 0x00ff, kEnvelope2 = 0x1fc0;
constexpr uint8_t kPriority = 0x40 | 0x80;  // may take a voice of its own priority
constexpr uint8_t kChainEnd = 255;
constexpr uint8_t kPositional = 0x80;  // entry byte 9: the level and pan follow the listener

// The area's sound settings: the effect type kept, then the distance curves, one unit of a
// curve's distance byte being 100 world units.
constexpr uint8_t kSettingsChunkType = 47;  // the settings of language code 1, the made folder's
constexpr uint8_t kKeepEffect = 11;
constexpr uint32_t kCurveRows = 32, kCurveRowBytes = 20;
struct CurvePoint {
  int8_t percent;
  int8_t hundreds;
};
// Full level within the camera's usual reach, fading out by 8000 units; every row (each curve
// class, ahead or behind, player listening or not) takes it.
constexpr CurvePoint kStepCurve[] = {{100, 0}, {100, 15}, {50, 40}, {0, 80}};

void put32(fixture::Bytes& b, size_t at, uint32_t v) { std::memcpy(&b[at], &v, 4); }
void put16(fixture::Bytes& b, size_t at, uint16_t v) { std::memcpy(&b[at], &v, 2); }
void pad16(fixture::Bytes& b) { b.resize((b.size() + 15) & ~size_t(15), 0); }

struct Encoded {
  uint8_t head = 0;
  uint8_t nibbles[kBlockSamples] = {};
  float s1 = 0, s2 = 0;
  double error = std::numeric_limits<double>::infinity();
};

// One block under one filter and shift, from the decoder's state (s1, s2).
Encoded encode_block(const float* x, uint32_t filter, uint32_t shift, float s1, float s2) {
  Encoded e;
  e.head = uint8_t(filter << 4 | shift);
  const float step = float(1u << (kLargestShift - shift));
  double error = 0;
  for (uint32_t i = 0; i < kBlockSamples; ++i) {
    const float predicted = kFilters[filter][0] * s1 + kFilters[filter][1] * s2;
    const int32_t n = std::clamp(int32_t(std::lround((x[i] - predicted) / step)), -8, 7);
    const float sample = float(n) * step + predicted;
    // The decoder keeps 16 bits: a sum past them would wrap.
    if (sample > 32767.0f || sample < -32768.0f) return Encoded{};
    error += double(x[i] - sample) * double(x[i] - sample);
    e.nibbles[i] = uint8_t(n & 15);
    s2 = s1;
    s1 = sample;
  }
  e.s1 = s1;
  e.s2 = s2;
  e.error = error;
  return e;
}

// The records of one header chunk: its 16-byte head (the count at +12), the offset table and
// the records back to back.
void header_chunk(fixture::Bytes& b, uint32_t which, const std::vector<fixture::Bytes>& records) {
  const size_t start = b.size();
  put32(b, kChunkOffsets + 4 * which, uint32_t(start));
  b.resize(start + 16 + 4 * records.size(), 0);
  put32(b, start + 12, uint32_t(records.size()));
  for (size_t i = 0; i < records.size(); ++i) {
    put32(b, start + 16 + 4 * i, uint32_t(b.size() - start));
    b.insert(b.end(), records[i].begin(), records[i].end());
  }
}

// One program whose split i plays sample set i, of sample i, of sample information i.
fixture::Bytes bank_header(const std::vector<uint32_t>& body_offsets) {
  const size_t n = body_offsets.size();
  fixture::Bytes b(kHeadBytes, 0);
  fixture::Bytes program(12 + kSplitBytes * n, 0);
  put32(program, 0, 12);
  program[4] = uint8_t(n);
  program[5] = kSplitBytes;
  program[6] = kFullVolume;
  program[7] = kCentrePan;
  std::vector<fixture::Bytes> sets, samples, infos;
  for (size_t i = 0; i < n; ++i) {
    const size_t s = 12 + kSplitBytes * i;
    put16(program, s, uint16_t(i));
    program[s + 16] = kFullVolume;
    program[s + 17] = kCentrePan;
    fixture::Bytes set(6, 0);
    set[3] = 1;
    put16(set, 4, uint16_t(i));
    sets.push_back(set);
    fixture::Bytes sample(kSampleBytes, 0);
    put16(sample, 0, uint16_t(i));
    sample[11] = kCentreNote;
    sample[13] = kCentrePan;
    sample[16] = kFullVolume;
    put16(sample, 18, kEnvelope1);
    put16(sample, 20, kEnvelope2);
    sample[41] = kMixDry;
    samples.push_back(sample);
    fixture::Bytes info(kInfoBytes, 0);
    put32(info, 0, body_offsets[i]);
    put16(info, 4, uint16_t(kToneRate));
    infos.push_back(info);
  }
  header_chunk(b, 0, {program});
  header_chunk(b, 1, sets);
  header_chunk(b, 2, samples);
  header_chunk(b, 3, infos);
  return b;
}

fixture::Bytes entry_table(const std::vector<BankTone>& tones, uint8_t first_voice,
                           bool positional) {
  uint32_t rows = 0;
  for (const BankTone& t : tones) rows = std::max(rows, uint32_t(t.entry) + 1);
  fixture::Bytes table(size_t(rows) * kEntryBytes, 0);
  for (uint32_t r = 0; r < rows; ++r) table[r * kEntryBytes + 14] = kChainEnd;
  uint32_t voice = first_voice;
  for (size_t i = 0; i < tones.size(); ++i) {
    uint8_t* e = &table[size_t(tones[i].entry) * kEntryBytes];
    e[3] = kPriority;
    if (i > 0 && !tones[i].shares_voice) ++voice;
    // Bits 0-4 the voice of its core, bit 5 the second core (voices 24-47).
    e[4] = uint8_t(voice < 24 ? voice : (voice - 24) | 0x20);
    e[8] = 0;                             // one voice, no search, curve class 0
    e[9] = positional ? kPositional : 0;  // program 0
    e[10] = uint8_t(i);                   // the split
  }
  return table;
}

}  // namespace

fixture::Bytes adpcm_tone(double hz, uint32_t rate, uint32_t samples) {
  const uint32_t blocks = (samples + kBlockSamples - 1) / kBlockSamples;
  std::vector<float> x(size_t(blocks) * kBlockSamples, 0.0f);
  const uint32_t ramp = rate / 100;  // 10 ms in and out, so the tone starts and ends without a click
  for (uint32_t i = 0; i < samples; ++i) {
    const double edge = std::min({1.0, double(i) / ramp, double(samples - 1 - i) / ramp});
    x[i] = float(12000.0 * edge * std::sin(2 * M_PI * hz * i / rate));
  }
  fixture::Bytes out(kBlockBytes, 0);  // the lead block
  float s1 = 0, s2 = 0;
  for (uint32_t k = 0; k < blocks; ++k) {
    Encoded best;
    for (uint32_t f = 0; f < 5; ++f)
      for (uint32_t shift = 0; shift <= kLargestShift; ++shift) {
        Encoded e = encode_block(&x[size_t(k) * kBlockSamples], f, shift, s1, s2);
        if (e.error < best.error) best = e;
      }
    s1 = best.s1;
    s2 = best.s2;
    uint8_t block[kBlockBytes] = {};
    block[0] = best.head;
    block[1] = uint8_t((k == 0 ? kFlagLoopStart : 0) | (k + 1 == blocks ? kFlagEnd : 0));
    for (uint32_t i = 0; i < kBlockSamples; ++i)
      block[2 + i / 2] |= uint8_t(best.nibbles[i] << ((i & 1) * 4));
    out.insert(out.end(), block, block + kBlockBytes);
  }
  return out;
}

fixture::Bytes sound_bank(const std::vector<BankTone>& tones, uint8_t first_voice,
                          bool positional) {
  fixture::Bytes body;
  std::vector<uint32_t> offsets;
  for (const BankTone& t : tones) {
    offsets.push_back(uint32_t(body.size()));
    const fixture::Bytes tone = adpcm_tone(t.hz, kToneRate, kToneSamples);
    body.insert(body.end(), tone.begin(), tone.end());
  }
  fixture::Bytes table = entry_table(tones, first_voice, positional);
  fixture::Bytes header = bank_header(offsets);
  pad16(table);
  pad16(header);
  fixture::Bytes out(kPreambleBytes, 0);
  put32(out, 4, uint32_t(table.size()));
  put32(out, 8, uint32_t(header.size()));
  put32(out, 12, uint32_t(body.size()));
  put32(out, 16, uint32_t(table.size()));   // part A to part B
  put32(out, 20, uint32_t(header.size()));  // part B to part C
  out.insert(out.end(), table.begin(), table.end());
  out.insert(out.end(), header.begin(), header.end());
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

fixture::Chunk title_sound_chunk() {
  return {.type = kBankChunkType,
          .id = kTitleBankId,
          .bytes = sound_bank({std::begin(kTitleTones), std::end(kTitleTones)}, 0)};
}

fixture::Chunk options_sound_chunk() {
  return {.type = kBankChunkType,
          .id = kOptionsBankId,
          .bytes = sound_bank({std::begin(kOptionsTones), std::end(kOptionsTones)}, 8)};
}

fixture::Chunk footstep_sound_chunk() {
  return {.type = kBankChunkType,
          .id = kFootstepBankId,
          .bytes = sound_bank({std::begin(kFootstepTones), std::end(kFootstepTones)},
                              kFootstepFirstVoice, true)};
}

fixture::Chunk sound_settings_chunk() {
  fixture::Bytes out(16 + kCurveRows * kCurveRowBytes, 0);
  out[2] = kKeepEffect;
  for (uint32_t row = 0; row < kCurveRows; ++row)
    for (size_t i = 0; i < std::size(kStepCurve); ++i) {
      out[16 + row * kCurveRowBytes + 2 * i] = uint8_t(kStepCurve[i].percent);
      out[16 + row * kCurveRowBytes + 2 * i + 1] = uint8_t(kStepCurve[i].hundreds);
    }
  return {.type = kSettingsChunkType, .id = 0, .bytes = out};
}

}  // namespace demo_image
