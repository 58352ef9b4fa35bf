/*
 * Turns register writes into calls on the registered sound device. Sample data is first copied
 * into sound memory by sceSdVoiceTrans, then SoundRegisterVoices decodes it into a map keyed by
 * start address. Parameter and address writes fill a voice's registers, and a key-on looks up the
 * voice's address in that map and passes the sample with the registers to the device. The order
 * therefore matters: map created, data transferred, sample registered, address set, key-on.
 * Decoded PCM is shared between the map and looping voices, so a sample can leave the map while a
 * voice still plays it.
 */
#include "sdk/sound_chip.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <new>

#include "diag/dbg_output.h"
#include "emu/memory/console_memory.h"

namespace {

constexpr char kSource[] = "sound";
constexpr char kTag[] = "VOICE";
constexpr uint32_t kVoices = 2 * kSoundVoicesPerCore;
constexpr uint32_t kBlockBytes = 16;
constexpr uint32_t kBlockSamples = 28;

// What the next key-on will use. Address and pitch writes are only stored here, while a changed
// volume also goes to the device at once.
struct VoiceRegisters {
  uint32_t address = 0;
  uint16_t pitch = 0;
  uint16_t right = 0;
  uint16_t left = 0;
  // The looping PCM the device streams for this voice, held until it is keyed off or replaced.
  std::shared_ptr<const std::vector<uint8_t>> streaming;
};

struct ChipState {
  std::array<uint8_t, kSoundMemoryBytes> memory{};
  std::array<VoiceRegisters, kVoices> voices{};
};

// Built on first use and never deleted, so it stays valid during program exit.
ChipState& Chip() {
  static auto* chip = new ChipState();
  return *chip;
}

SoundChipHost* g_host = nullptr;
// Null until SoundVoiceMapCreate; until then lookups find nothing and registration does nothing.
// The ordering by address lets a transfer find the samples in the range it overwrites.
std::unique_ptr<std::map<uint32_t, SoundVoiceSample>> g_map;
uint32_t g_live = 0;

struct CodeName {
  uint32_t code;
  const char* name;
};
// The names serve the debug prints, and a code that is neither handled nor listed here is reported
// as unknown.
constexpr CodeName kParamNames[] = {
    {0x0000, "SD_VP_VOLL"},  {0x0100, "SD_VP_VOLR"},  {0x0200, "SD_VP_PITCH"},
    {0x0300, "SD_VP_ADSR1"}, {0x0400, "SD_VP_ADSR2"}, {0x0500, "SD_VP_ENVX"},
    {0x0600, "SD_VP_VOLXL"}, {0x0700, "SD_VP_VOLXR"}, {0x0800, "SD_P_MMIX"},
    {0x0980, "SD_P_MVOLL"},  {0x0a80, "SD_P_MVOLR"},  {0x0b80, "SD_P_EVOLL"},
    {0x0c80, "SD_P_EVOLR"},  {0x0d80, "SD_P_AVOLL"},  {0x0e80, "SD_P_AVOLR"},
    {0x0f80, "SD_P_BVOLL"},  {0x1080, "SD_P_BVOLR"},  {0x1180, "SD_P_MVOLXL"},
    {0x1280, "SD_P_MVOLXR"},
};
constexpr CodeName kSwitchNames[] = {
    {0x1500, "SD_S_KON"},    {0x1600, "SD_S_KOFF"},  {0x1800, "SD_S_VMIXL"},
    {0x1900, "SD_S_VMIXEL"}, {0x1a00, "SD_S_VMIXR"}, {0x1b00, "SD_S_VMIXER"},
};
constexpr uint32_t kCodeVolumeLeft = 0x0000;
constexpr uint32_t kCodeVolumeRight = 0x0100;
constexpr uint32_t kCodePitch = 0x0200;
constexpr uint32_t kCodeEnvelope = 0x0500;
constexpr uint32_t kCodeKeyOn = 0x1500;
constexpr uint32_t kCodeKeyOff = 0x1600;
constexpr uint32_t kCodeStartAddress = 0x2040;

template <size_t N>
const char* NameOf(const CodeName (&table)[N], uint32_t code) {
  for (const CodeName& c : table)
    if (c.code == code) return c.name;
  return nullptr;
}

// An entry word packs the core in bit 0, the voice in bits 1 to 5 and the register code above:
// 0x0205 is code 0x0200 (pitch), core 1, voice 2.
uint32_t CoreOf(uint16_t entry) { return entry & 1u; }
uint32_t VoiceOf(uint16_t entry) { return (entry >> 1) & 0x1fu; }
VoiceRegisters* VoiceAt(uint32_t core, uint32_t voice) {
  // The five-bit voice field can hold up to 31 but a core has 24 voices, so 24 to 31 give null and
  // callers must check.
  if (voice >= kSoundVoicesPerCore) return nullptr;
  return &Chip().voices[core * kSoundVoicesPerCore + voice];
}

// Frees a sample's device sound; its PCM goes with the last holder.
void ReleaseSample(SoundVoiceSample& sample) {
  // The sound goes before the PCM because the device's sound was created over that memory.
  if (sample.sound != nullptr && g_host != nullptr) g_host->DeleteSound(sample.sound);
  sample.sound = nullptr;
  sample.pcm.reset();
}

void SetVolume(uint16_t entry, uint16_t value, bool left) {
  VoiceRegisters* v = VoiceAt(CoreOf(entry), VoiceOf(entry));
  if (v == nullptr) return;
  uint16_t& stored = left ? v->left : v->right;
  // An unchanged value stops here, so repeated writes do not reach the device.
  if (stored == value) return;
  stored = value;
  if (value & 0x8000u) DbgReportError(kSource, left ? 1004 : 1014);
  if (g_host != nullptr) g_host->SetVoiceVolume(CoreOf(entry), VoiceOf(entry), v->left, v->right);
}

// Bit n of the mask starts voice n. A voice whose address has no registered sample is skipped and
// keeps whatever it was doing.
void KeyOn(uint32_t core, uint32_t mask) {
  for (uint32_t n = 0; n < kSoundVoicesPerCore; ++n) {
    if (!(mask & (1u << n))) continue;
    VoiceRegisters& v = *VoiceAt(core, n);
    DbgPrintTaggedFiltered(kTag, "play %x\n", v.address);
    const SoundVoiceSample* sample = SoundVoiceFind(v.address);
    if (sample == nullptr || g_host == nullptr) continue;
    g_host->KeyOff(core, n);
    if (sample->loop_start == 0) {
      if (sample->sound != nullptr)
        g_host->PlayOnce(core, n, sample->sound, v.pitch, v.right, v.left);
      // Safe to let go of an earlier looping PCM only now, after the KeyOff above has stopped the
      // device reading it.
      v.streaming.reset();
    } else if (sample->pcm) {
      // Hold the new PCM before the old one goes: the device no longer reads the old.
      auto pcm = sample->pcm;
      g_host->PlayLooping(core, n, pcm->data(), sample->bytes, sample->loop_start, v.pitch, v.right,
                          v.left);
      v.streaming = std::move(pcm);
    }
  }
}

void KeyOff(uint32_t core, uint32_t mask) {
  for (uint32_t n = 0; n < kSoundVoicesPerCore; ++n) {
    if (!(mask & (1u << n))) continue;
    // The device stops before the PCM is released, since this may be the last reference to it.
    if (g_host != nullptr) g_host->KeyOff(core, n);
    VoiceAt(core, n)->streaming.reset();
  }
}

// 2^(1/12) to the n-th power by repeated squaring, in single precision.
float SemitonePower(int32_t n) {
  const float r = std::pow(2.0f, 1.0f / 12.0f);
  // Works on the magnitude and inverts at the end. For 12 (binary 1100) the fourth and eighth
  // powers are multiplied, giving about 2; for -12 the result is about 0.5.
  uint32_t e = uint32_t(n < 0 ? -n : n);
  float result = 1.0f;
  float base = r;
  while (e != 0) {
    if (e & 1u) result *= base;
    base *= base;
    e >>= 1;
  }
  return n < 0 ? 1.0f / result : result;
}

// Equal temperament around note 69 at 440 Hz: note 81 gives about 880.
float NoteFrequency(int32_t note) { return 440.0f * SemitonePower(note - 69); }

// Prediction weights per filter number, for the previous sample and the one before it.
constexpr float kCoefficients[6][2] = {
    {0.0f, 0.0f},
    {60.0f / 64.0f, 0.0f},
    {115.0f / 64.0f, -52.0f / 64.0f},
    {98.0f / 64.0f, -55.0f / 64.0f},
    {122.0f / 64.0f, -60.0f / 64.0f},
    {0.0f, 0.0f},
};

}  // namespace

void SoundSetChipHost(SoundChipHost* host) { g_host = host; }

void SoundVoiceMapCreate() {
  if (!g_map) g_map = std::make_unique<std::map<uint32_t, SoundVoiceSample>>();
}

// Call this while the host is still attached, because device sounds can only be deleted through
// it.
void SoundVoiceMapDestroy() {
  if (!g_map) return;
  for (auto& [address, sample] : *g_map) ReleaseSample(sample);
  g_map.reset();
  g_live = 0;
}

uint32_t SoundVoiceLiveCount() { return g_live; }

// The pointer holds until the sample is dropped by a transfer over its start address or by
// SoundVoiceMapDestroy; registering more samples does not move it.
const SoundVoiceSample* SoundVoiceFind(uint32_t address) {
  if (!g_map) return nullptr;
  auto it = g_map->find(address);
  return it == g_map->end() ? nullptr : &it->second;
}

uint8_t* SoundMemory() { return Chip().memory.data(); }

// Registered samples and the host stay as they are.
void SoundChipReset() {
  Chip().memory.fill(0);
  for (VoiceRegisters& v : Chip().voices) v = VoiceRegisters{};
}

uint16_t SoundVoicePitch(uint32_t core, uint32_t voice) {
  const VoiceRegisters* v = VoiceAt(core & 1u, voice);
  return v == nullptr ? 0 : v->pitch;
}

// Decodes block by block until an end flag, the end of sound memory or the output limit. Each
// 16-byte block has a header byte, a flag byte and 14 bytes holding 28 four-bit samples.
SoundDecodeResult SoundDecodeAdpcm(uint32_t address, std::vector<int16_t>& out) {
  out.clear();
  SoundDecodeResult result;
  const uint8_t* memory = SoundMemory();
  float s1 = 0.0f;
  float s2 = 0.0f;
  bool loops = false;
  bool loop_marked = false;
  uint32_t loop_position = 0;
  // Decoding starts one block after the given address, so the first 16 bytes are never read. The
  // position is 64-bit so that a large address fails the bounds check instead of wrapping.
  uint64_t block = uint64_t(address) + kBlockBytes;
  for (;;) {
    if (block + kBlockBytes > kSoundMemoryBytes) {
      // No end flag before the end of sound memory: keep what was decoded.
      DbgReportOnce(kSource, 96);
      break;
    }
    // Tested before the block is decoded, so the output never exceeds the limit.
    if ((out.size() + kBlockSamples) * 2 > kSoundDecodeMaxBytes) {
      DbgReportOnce(kSource, 97);
      break;
    }
    const uint8_t* b = memory + block;
    // A header of 0x24 means filter 2 and shift 4.
    uint32_t filter = b[0] >> 4;
    const uint32_t shift = b[0] & 0x0fu;
    const uint8_t flags = b[1];
    if (flags & 0x04u) {
      if (loop_marked) DbgReportOnce(kSource, 66);
      loop_marked = true;
      // The loop starts at this block's first sample: with two blocks already decoded that is 2 *
      // 56 = 112 bytes. If several blocks carry the mark, the last one counts.
      loop_position = uint32_t(out.size() * 2);
    }
    if (flags & 0x02u) loops = true;
    if (filter > 5) {
      // Decoded as filter 0: the value alone, no prediction.
      DbgReportOnce(kSource, 54);
      filter = 0;
    }
    const float c0 = kCoefficients[filter][0];
    const float c1 = kCoefficients[filter][1];
    for (uint32_t i = 0; i < kBlockSamples; ++i) {
      const uint8_t byte = b[2 + i / 2];
      // The low half of each byte comes first.
      const uint32_t nibble = (i & 1u) ? uint32_t(byte >> 4) : uint32_t(byte & 0x0fu);
      // Placing the nibble in the top four bits gives it its sign: 0xF becomes 0xF000, which is
      // -4096, and a shift of 4 then makes it -256.
      const auto word = int16_t(uint16_t(nibble << 12));
      const float value = float(int32_t(word) >> shift);
      const float sample = value + c0 * s1 + c1 * s2;
      // The history carries the unrounded floats, and across block borders; only the stored output
      // is cut to an integer.
      s2 = s1;
      s1 = sample;
      out.push_back(int16_t(uint16_t(uint32_t(int32_t(sample + 0.5f)))));
    }
    block += kBlockBytes;
    // Checked after decoding, so the block carrying the end flag is part of the sample.
    if (flags & 0x01u) break;
  }
  result.bytes = uint32_t(out.size() * 2);
  if (!loop_marked) DbgReportOnce(kSource, 95);
  // A loop without a marked start plays once, as a loop start of 0 does.
  if (loops && loop_marked) result.loop_start = loop_position;
  return result;
}

int32_t sceSdInit(int32_t) {
  DbgPrintTaggedFiltered(kTag, "sceSdInit\n");
  DbgReportOnce(kSource, 896);
  return 0;
}

void sceSdSetParam(uint16_t entry, uint16_t value) {
  // Clears the core and voice bits to leave the register code. Codes that are listed but not
  // handled below are only printed.
  const uint32_t code = entry & ~0x7fu;
  const char* name = NameOf(kParamNames, code);
  if (code == kCodeVolumeLeft || code == kCodeVolumeRight) {
    SetVolume(entry, value, code == kCodeVolumeLeft);
  } else if (code == kCodePitch) {
    if (VoiceRegisters* v = VoiceAt(CoreOf(entry), VoiceOf(entry))) v->pitch = value;
  } else if (name == nullptr) {
    DbgReportOnce(kSource, 1072);
  }
  DbgPrintTaggedFiltered(kTag, "sceSdSetParam core(%d) voice(%x) %s val = %d\n", int(CoreOf(entry)),
                         unsigned(VoiceOf(entry)), name ? name : "(null)", int(value));
}

// Only the envelope register can be read, and it is reduced to whether the device is playing the
// voice: 1 or 0.
uint16_t SoundGetParam(uint16_t entry) {
  if ((entry & ~0x7fu) != kCodeEnvelope) {
    DbgReportOnce(kSource, 912);
    return 0;
  }
  if (g_host == nullptr) return 0;
  return g_host->IsPlaying(CoreOf(entry), VoiceOf(entry)) ? 1 : 0;
}

void sceSdSetAddr(uint16_t entry, uint32_t address) {
  // The mask is narrower than the 0x7f used for parameters because bit 6 belongs to these codes:
  // 0x2047 must give 0x2040 (with core 1, voice 3), not 0x2000.
  const uint32_t code = entry & ~0x3fu;
  const char* name = "";
  switch (code) {
    case kCodeStartAddress:
      name = "VA_SSA";
      if (VoiceRegisters* v = VoiceAt(CoreOf(entry), VoiceOf(entry))) v->address = address;
      break;
    case 0x1c00:
      DbgReportOnce(kSource, 1086);
      break;
    case 0x1d00:
      DbgReportOnce(kSource, 1092);
      break;
    case 0x1e00:
      DbgReportOnce(kSource, 1098);
      break;
    case 0x1f00:
      DbgReportOnce(kSource, 1104);
      break;
    case 0x2140:
      DbgReportOnce(kSource, 1116);
      break;
    case 0x2240:
      DbgReportOnce(kSource, 1122);
      break;
    default:
      break;
  }
  DbgPrintTaggedFiltered(kTag, "sceSdSetAddr core(%d) voice(%d) %s = addr(%x)\n",
                         int(CoreOf(entry)), int(VoiceOf(entry)), name, unsigned(address));
}

uint32_t SoundGetAddr(uint16_t) {
  DbgReportOnce(kSource, 1133);
  return 0;
}

void sceSdSetSwitch(uint16_t entry, uint32_t mask) {
  const uint32_t code = entry & ~0x7fu;
  const char* name = NameOf(kSwitchNames, code);
  const uint32_t core = CoreOf(entry);
  if (code == kCodeKeyOn)
    KeyOn(core, mask & 0xffffffu);
  else if (code == kCodeKeyOff)
    KeyOff(core, mask & 0xffffffu);
  else if (name == nullptr)
    DbgReportOnce(kSource, 978);
  DbgPrintTaggedFiltered(kTag, "sceSdSetSwitch core(%d) %s %x\n", int(core), name ? name : "(null)",
                         unsigned(mask));
}

uint32_t SoundGetSwitch(uint16_t) { return 0; }

// A pitch of 4096 plays the sample at its own rate, so the result is 4096 times the ratio of the
// two note frequencies: centre 60 and note 72 give about 8192.
uint16_t sceSdNote2Pitch(uint16_t centre_note, uint16_t centre_fine, uint16_t note, uint16_t fine) {
  const float centre = NoteFrequency(int32_t(centre_note));
  const float played = NoteFrequency(int32_t(note));
  const float ratio = 4096.0f * played / centre;
  const auto pitch = uint16_t(uint32_t(int32_t(ratio)));
  DbgPrintTaggedFiltered(kTag, "sceSdNote2Pitch %d %d %d %d (%f %f %f) %04x\n", int(centre_note),
                         int(centre_fine), int(note), int(fine), double(centre), double(played),
                         double(ratio), unsigned(pitch));
  return pitch;
}

int32_t sceSdVoiceTrans(int16_t, uint16_t mode, uint32_t source, uint32_t address, uint32_t size) {
  DbgPrintTaggedFiltered(kTag, "sceSdVoiceTrans %x <- %p\n", unsigned(address),
                         reinterpret_cast<void*>(uintptr_t(source)));
  if (mode != 0) DbgReportOnce(kSource, 1148);
  const uint64_t end = uint64_t(address) + size;
  if (end >= kSoundMemoryBytes) DbgReportOnce(kSource, 1151);
  // Samples starting inside the written range are dropped, so that the next registration decodes
  // the new data instead of finding the old entry. A voice looping one of them keeps its own hold
  // on the PCM.
  if (g_map) {
    for (auto it = g_map->lower_bound(address); it != g_map->end() && it->first < end;) {
      ReleaseSample(it->second);
      it = g_map->erase(it);
      --g_live;
    }
  }
  // Only the part inside sound memory is copied.
  if (address >= kSoundMemoryBytes || size == 0) return 0;
  // A transfer of 0x20 bytes to 0x1ffff0 is cut to the 0x10 that fit.
  const uint32_t inside = uint32_t(std::min<uint64_t>(size, kSoundMemoryBytes - address));
  if (!emu::mem_range_ok(source, inside)) {
    DbgReportOnce(kSource, 1152);
    return 0;
  }
  std::memcpy(SoundMemory() + address, emu::to_ptr(source), inside);
  return 0;
}

// Decodes once per address: an entry that already exists is left alone until a transfer drops it,
// so the data must be in sound memory before this call.
void SoundRegisterVoiceAt(uint32_t address) {
  if (!g_map || g_map->count(address) != 0) return;
  std::vector<int16_t> decoded;
  const SoundDecodeResult r = SoundDecodeAdpcm(address, decoded);
  SoundVoiceSample sample;
  sample.address = address;
  sample.bytes = r.bytes;
  sample.loop_start = r.loop_start;
  auto pcm = std::make_shared<std::vector<uint8_t>>(r.bytes);
  if (r.bytes != 0) std::memcpy(pcm->data(), decoded.data(), r.bytes);
  // A looping sample keeps its PCM for PlayLooping. A one-shot becomes a device sound and keeps
  // the PCM only if that succeeds; moving the pointer leaves the buffer where the device was told
  // it is.
  if (r.loop_start != 0) {
    sample.pcm = std::move(pcm);
  } else if (g_host != nullptr) {
    sample.sound = g_host->CreateSound(pcm->data(), r.bytes);
    if (sample.sound != nullptr) sample.pcm = std::move(pcm);
  }
  ++g_live;
  DbgPrintTaggedFiltered(kTag, "register %x\n", unsigned(address));
  // The entry is added even without a device sound; a key-on then finds it but starts nothing.
  g_map->emplace(address, std::move(sample));
}

void SoundRegisterVoices(uint32_t tone) {
  if (tone == 0 || !emu::mem_range_ok(tone, sizeof(SoundToneRecord))) {
    DbgReportOnce(kSource, 1160);
    return;
  }
  const auto* record = emu::to_ptr<const SoundToneRecord>(tone);
  // Caps the count from console memory at the size of the entries array, which the range check
  // above has covered.
  const uint32_t count = std::min<uint32_t>(record->sample_count, kSoundToneEntries);
  for (uint32_t i = 0; i < count; ++i) SoundRegisterVoiceAt(record->entries[i].address);
}

void SoundSetCoreAttr() {}
int32_t SoundDriverStubA() { return 0; }
int32_t SoundDriverStubB() { return 0; }
int32_t SoundUnimplemented1162() {
  DbgReportOnce(kSource, 1162);
  return 0;
}
void SoundUnimplemented1178() { DbgReportOnce(kSource, 1178); }
