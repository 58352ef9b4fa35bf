#pragma once
// Helpers of the sound tests: a recording sound-chip host, a builder of bank headers in the
// driver's layout, one-block samples in sound memory, and entry rows of a bank's entry table.
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "DRIVER/drv_servers.h"
#include "emu/memory/console_memory.h"
#include "program_startup.h"
#include "sdk/sound_chip.h"

namespace soundtest {

// What the chip hands the sound device: key-ons with pitch and levels, key-offs, and which
// voices the test says are sounding (their envelope level then reads non-zero).
class ChipRecorder final : public SoundChipHost {
 public:
  struct KeyOn {
    uint32_t voice;  // 0-47
    uint16_t pitch, right, left;
  };
  std::vector<KeyOn> key_ons;
  std::vector<uint32_t> key_offs;
  std::map<uint32_t, std::pair<uint16_t, uint16_t>> volumes;  // voice: left, right
  std::map<uint32_t, bool> sounding;

  // After the program's start-up, which installs the program's own sound device.
  ChipRecorder() {
    test::program_startup();
    SoundVoiceMapDestroy();
    SoundChipReset();
    SoundVoiceMapCreate();
    SoundSetChipHost(this);
  }
  ~ChipRecorder() override {
    SoundVoiceMapDestroy();
    SoundSetChipHost(nullptr);
    SoundVoiceMapCreate();
  }
  void* CreateSound(const uint8_t*, uint32_t) override { return this; }
  void DeleteSound(void*) override {}
  void PlayOnce(uint32_t core, uint32_t voice, void*, uint16_t pitch, uint16_t right,
                uint16_t left) override {
    key_ons.push_back({core * 24 + voice, pitch, right, left});
  }
  void PlayLooping(uint32_t core, uint32_t voice, const uint8_t*, uint32_t, uint32_t,
                   uint16_t pitch, uint16_t right, uint16_t left) override {
    key_ons.push_back({core * 24 + voice, pitch, right, left});
  }
  void KeyOff(uint32_t core, uint32_t voice) override { key_offs.push_back(core * 24 + voice); }
  int32_t IsPlaying(uint32_t core, uint32_t voice) override {
    auto it = sounding.find(core * 24 + voice);
    return it != sounding.end() && it->second ? 1 : 0;
  }
  void SetVoiceVolume(uint32_t core, uint32_t voice, uint16_t left, uint16_t right) override {
    volumes[core * 24 + voice] = {left, right};
  }
  std::vector<uint32_t> keyed_voices() const {
    std::vector<uint32_t> v;
    for (const KeyOn& k : key_ons) v.push_back(k.voice);
    return v;
  }
};

// A bank header, chunk by chunk. Recipe: 0x40 bytes of head (chunk offsets at 0x24-0x30), then
// the program, sample-set, sample and sample-information chunks, each a 16-byte chunk head
// (count at +12), its offset table and its records.
struct SplitSpec {
  uint16_t set = 0;
  uint8_t volume = 127, pan = 64;
  int8_t note = 0, fine = 0;
};
struct ProgramSpec {
  uint8_t volume = 127, pan = 64;
  int8_t note = 0, fine = 0;
  std::vector<SplitSpec> splits{SplitSpec{}};
};
struct SampleSpec {
  uint16_t info = 0;
  uint8_t centre_note = 60;
  int8_t fine = 0;
  uint8_t pan = 64, volume = 127;
  uint16_t envelope1 = 0x00ff, envelope2 = 0x1fc0;
  uint8_t mix = 0x3;
};
struct InfoSpec {
  uint32_t offset = 0;
  uint16_t rate = 48000;
  uint8_t loop = 0;
};
struct BankSpec {
  std::vector<ProgramSpec> programs{ProgramSpec{}};
  std::vector<std::vector<uint16_t>> sets{{0}};
  std::vector<SampleSpec> samples{SampleSpec{}};
  std::vector<InfoSpec> infos{InfoSpec{}};
};

inline void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) { std::memcpy(&b[at], &v, 4); }
inline void put16(std::vector<uint8_t>& b, size_t at, uint16_t v) { std::memcpy(&b[at], &v, 2); }

inline std::vector<uint8_t> bank_header(const BankSpec& spec) {
  std::vector<uint8_t> b(0x40, 0);
  auto chunk = [&](uint32_t which, const std::vector<std::vector<uint8_t>>& records) {
    const size_t start = b.size();
    put32(b, 0x24 + 4 * which, uint32_t(start));
    b.resize(start + 16 + 4 * records.size(), 0);
    put32(b, start + 12, uint32_t(records.size()));
    for (size_t i = 0; i < records.size(); ++i) {
      put32(b, start + 16 + 4 * i, uint32_t(b.size() - start));
      b.insert(b.end(), records[i].begin(), records[i].end());
    }
  };
  std::vector<std::vector<uint8_t>> programs;
  for (const ProgramSpec& p : spec.programs) {
    std::vector<uint8_t> r(12 + 20 * p.splits.size(), 0);
    put32(r, 0, 12);
    r[4] = uint8_t(p.splits.size());
    r[5] = 20;
    r[6] = p.volume;
    r[7] = p.pan;
    r[8] = uint8_t(p.note);
    r[9] = uint8_t(p.fine);
    for (size_t i = 0; i < p.splits.size(); ++i) {
      const size_t s = 12 + 20 * i;
      put16(r, s, p.splits[i].set);
      r[s + 16] = p.splits[i].volume;
      r[s + 17] = p.splits[i].pan;
      r[s + 18] = uint8_t(p.splits[i].note);
      r[s + 19] = uint8_t(p.splits[i].fine);
    }
    programs.push_back(r);
  }
  chunk(0, programs);
  std::vector<std::vector<uint8_t>> sets;
  for (const std::vector<uint16_t>& s : spec.sets) {
    std::vector<uint8_t> r(4 + 2 * s.size(), 0);
    r[3] = uint8_t(s.size());
    for (size_t i = 0; i < s.size(); ++i) put16(r, 4 + 2 * i, s[i]);
    sets.push_back(r);
  }
  chunk(1, sets);
  std::vector<std::vector<uint8_t>> samples;
  for (const SampleSpec& s : spec.samples) {
    std::vector<uint8_t> r(44, 0);
    put16(r, 0, s.info);
    r[11] = s.centre_note;
    r[12] = uint8_t(s.fine);
    r[13] = s.pan;
    r[16] = s.volume;
    put16(r, 18, s.envelope1);
    put16(r, 20, s.envelope2);
    r[41] = s.mix;
    samples.push_back(r);
  }
  chunk(2, samples);
  std::vector<std::vector<uint8_t>> infos;
  for (const InfoSpec& s : spec.infos) {
    std::vector<uint8_t> r(8, 0);
    put32(r, 0, s.offset);
    put16(r, 4, s.rate);
    r[6] = s.loop;
    infos.push_back(r);
  }
  chunk(3, infos);
  return b;
}

// A sample of one 16-byte block of silence after its lead block, played once.
inline void put_sample(uint32_t address) {
  uint8_t* m = SoundMemory() + address;
  std::memset(m, 0, 32);
  m[16 + 1] = 0x05;  // loop start here, end here: plays once
}

// The header in an 8,192-byte buffer of console memory; its console address.
inline uint32_t place_header(const std::vector<uint8_t>& header) {
  static uint32_t buffer = 0;
  static uint32_t generation = ~0u;
  if (buffer == 0 || generation != emu::console_static_generation()) {
    buffer = emu::to_addr(emu::console_static_bytes(kDrvHeaderBufferBytes * 4, 16));
    generation = emu::console_static_generation();
  }
  static uint32_t next = 0;
  const uint32_t at = buffer + (next++ % 4) * kDrvHeaderBufferBytes;
  std::memset(emu::to_ptr(at), 0, kDrvHeaderBufferBytes);
  std::memcpy(emu::to_ptr(at), header.data(), std::min<size_t>(header.size(), kDrvHeaderBufferBytes));
  return at;
}

// A registration record for a header at a body base.
inline SoundBankRecord bank_record(uint32_t header, uint32_t body_base) {
  SoundBankRecord r{};
  std::strcpy(r.name, "STATIC_SE_FILE");
  r.header = header;
  r.body_base = body_base;
  return r;
}

// One row of an entry table (16 bytes), by field.
struct Entry {
  uint8_t priority = 0;  // bits 0-6; bit 7 may take an equal priority
  uint8_t voice = 0;     // bits 0-4, bit 5 the second core; with search, bits 5-6 the mode
  uint8_t pan = 0;       // bit 7: play with this pan
  uint8_t voices = 1;    // 1-8
  bool search = false;
  uint8_t curve = 0;
  bool positional = false;
  uint8_t program = 0;
  uint8_t tone = 0;
  uint8_t fine_range = 0;
  uint8_t variant = 0;
  uint8_t coarse_range = 0;
  uint8_t next = 255;
  uint8_t guard = 0;
};

inline std::vector<uint8_t> entry_table(const std::vector<Entry>& rows) {
  std::vector<uint8_t> t;
  for (const Entry& e : rows) {
    uint8_t r[16] = {};
    r[3] = e.priority;
    r[4] = e.voice;
    r[6] = e.pan;
    r[8] = uint8_t((e.voices - 1) & 7) | (e.search ? 0x08 : 0) | uint8_t(e.curve << 4);
    r[9] = uint8_t(e.program & 0x7f) | (e.positional ? 0x80 : 0);
    r[10] = e.tone;
    r[11] = e.fine_range;
    r[12] = e.variant;
    r[13] = e.coarse_range;
    r[14] = e.next;
    r[15] = e.guard;
    t.insert(t.end(), r, r + 16);
  }
  return t;
}

// A variant row: seven pairs {entry, weight in tenths}.
inline std::vector<uint8_t> variant_row(const std::vector<std::pair<uint8_t, uint8_t>>& pairs) {
  std::vector<uint8_t> r(16, 0);
  for (size_t i = 0; i < pairs.size() && i < 7; ++i) {
    r[2 + 2 * i] = pairs[i].first;
    r[3 + 2 * i] = pairs[i].second;
  }
  return r;
}

}  // namespace soundtest
