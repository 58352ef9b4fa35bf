#pragma once
// The console sound processor's library on the port: a 2 MB sound memory, 48 voices' registers
// and key switches. Every sample the driver announces is decoded from the console's 4-bit ADPCM
// into 16-bit PCM once; a key-on hands the decoded sample to the sound device.
//
// Threads: game thread only (the driver runs inside the emulated remote calls).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

inline constexpr uint32_t kSoundMemoryBytes = 0x200000;
inline constexpr uint32_t kSoundVoicesPerCore = 24;
// The decode work buffer: about 1.46 million samples.
inline constexpr uint32_t kSoundDecodeMaxBytes = 0x2cb000;

// The sound device as the chip calls it. The shell implements it over its sound device and
// registers it at start; sounds are opaque to the chip.
class SoundChipHost {
 public:
  virtual ~SoundChipHost() = default;
  // A registered one-shot sound over the PCM (which outlives it), or null without a manager.
  virtual void* CreateSound(const uint8_t* pcm, uint32_t bytes) = 0;
  virtual void DeleteSound(void* sound) = 0;
  virtual void PlayOnce(uint32_t core, uint32_t voice, void* sound, uint16_t pitch, uint16_t right,
                        uint16_t left) = 0;
  // The PCM must stay valid until the voice is keyed off or replaced.
  virtual void PlayLooping(uint32_t core, uint32_t voice, const uint8_t* pcm, uint32_t bytes,
                           uint32_t loop_start, uint16_t pitch, uint16_t right, uint16_t left) = 0;
  virtual void KeyOff(uint32_t core, uint32_t voice) = 0;
  virtual int32_t IsPlaying(uint32_t core, uint32_t voice) = 0;
  virtual void SetVoiceVolume(uint32_t core, uint32_t voice, uint16_t left, uint16_t right) = 0;
};
// Null detaches. The host stays the caller's.
void SoundSetChipHost(SoundChipHost* host);

// One decoded sample.
struct SoundVoiceSample {
  void* sound = nullptr;  // the device's sound, one-shot samples only
  uint32_t address = 0;
  std::shared_ptr<const std::vector<uint8_t>> pcm;  // kept while the sound or a voice needs it
  uint32_t bytes = 0;
  uint32_t loop_start = 0;  // bytes; 0: plays once
};

// The sample map lives with the sound device: made by its constructor, emptied (samples and
// their sounds freed) by its destructor.
void SoundVoiceMapCreate();
void SoundVoiceMapDestroy();
uint32_t SoundVoiceLiveCount();
// The registered sample at a start address, or null.
const SoundVoiceSample* SoundVoiceFind(uint32_t address);

// The decoder's result: PCM bytes (56 per block) and the loop start in bytes.
struct SoundDecodeResult {
  uint32_t bytes = 0;
  uint32_t loop_start = 0;
};
// Decodes the sample at a sound-memory address into out (cleared first).
SoundDecodeResult SoundDecodeAdpcm(uint32_t address, std::vector<int16_t>& out);

// The sound memory, for tests and the transfer.
uint8_t* SoundMemory();
// Zeroes the sound memory and the voice registers (tests and a fresh start).
void SoundChipReset();
uint16_t SoundVoicePitch(uint32_t core, uint32_t voice);

int32_t sceSdInit(int32_t flag);
void sceSdSetParam(uint16_t entry, uint16_t value);
uint16_t SoundGetParam(uint16_t entry);
void sceSdSetAddr(uint16_t entry, uint32_t address);
uint32_t SoundGetAddr(uint16_t entry);
void sceSdSetSwitch(uint16_t entry, uint32_t mask);
uint32_t SoundGetSwitch(uint16_t entry);
uint16_t sceSdNote2Pitch(uint16_t centre_note, uint16_t centre_fine, uint16_t note, uint16_t fine);
// source is a console address.
int32_t sceSdVoiceTrans(int16_t channel, uint16_t mode, uint32_t source, uint32_t address,
                        uint32_t size);
// The driver's current tone, rebuilt for each voice it plays: the program's, split's and sample
// set's values, then one 20-byte entry per sample of the set. The driver writes it and
// SoundRegisterVoices reads it, so both take the layout from here.
struct SoundToneEntry {
  uint8_t centre_note;
  int8_t fine;
  uint8_t pan;  // 64 centre
  uint8_t volume;
  uint16_t envelope1;
  uint16_t envelope2;
  uint8_t mix;  // 1 dry left, 2 dry right, 4 effect left, 8 effect right
  uint8_t pad0[3];
  uint32_t address;  // sound memory: body base + the sample's offset
  uint16_t rate;
  uint8_t loop;
  uint8_t pad1;
};
static_assert(sizeof(SoundToneEntry) == 20);

inline constexpr uint32_t kSoundToneEntries = 16;

struct SoundToneRecord {
  uint8_t program_volume;
  uint8_t program_pan;
  int8_t program_note;
  int8_t program_fine;
  uint8_t split_count;
  uint8_t split_size;
  uint8_t pad0[2];
  uint16_t set_index;
  uint16_t split_word2;  // copied from the split, not used
  uint8_t split_byte4;
  uint8_t split_byte5;
  uint8_t split_volume;
  uint8_t split_pan;
  int8_t split_note;
  int8_t split_fine;
  uint8_t pad1[0x24 - 0x12];
  uint8_t sample_count;  // at most kSoundToneEntries
  uint8_t pad2[0x54 - 0x25];
  SoundToneEntry entries[kSoundToneEntries];
};
static_assert(offsetof(SoundToneRecord, sample_count) == 0x24);
static_assert(offsetof(SoundToneRecord, entries) == 0x54);

// tone: console address of the driver's current tone.
void SoundRegisterVoices(uint32_t tone);
void SoundRegisterVoiceAt(uint32_t address);
void SoundSetCoreAttr();
int32_t SoundDriverStubA();
int32_t SoundDriverStubB();
int32_t SoundUnimplemented1162();
void SoundUnimplemented1178();
