#pragma once
// The middleware's stream player: the sound manager creates two handles at start-up and starts,
// stops, pauses, resumes and fades music and voice streams on them by file number, polling a
// status byte. A stream plays from the Ogg file of the same name under "stream\BGM" (or
// "stream\BGM_JPN") in the data folder, through a stream channel of the sound device, which the
// application supplies (it lives above this layer). Buffering questions are answered "ready".
#include <cstdint>
#include <set>

inline constexpr int8_t kAdxtStatStop = 0;
inline constexpr int8_t kAdxtStatPlaying = 3;
// The sound device has two stream channels; a handle numbered past them plays nothing.
inline constexpr uint32_t kAdxtStreamChannels = 2;

// The loop fraction of file 448, which replaces its table row's.
inline constexpr int32_t kAdxtLoopOverrideFile = 448;
inline constexpr float kAdxtLoopOverrideFraction = 0.22112606f;

// One stream handle, zero-filled at creation.
struct AdxtHandle {
  int8_t status = kAdxtStatStop;
  int32_t channel_count = 0;  // as given to ADXT_Create; not used
  uint32_t channel = 0;       // handles created before this one
  // Set by a start, cleared once the loader's poll finds the stream ready.
  bool starting = false;
};

// The stream calls the player makes, which the application implements and registers. Results
// are not asked for: a failed open leaves the channel silent, and the device reports it.
class AdxtStreamHost {
 public:
  virtual ~AdxtStreamHost() = default;
  // Replaces the channel's stream with the Ogg file at path, looping from its length x
  // fraction when loop is set; does not start it.
  virtual void StreamOpen(uint32_t channel, const char* path, bool loop, float fraction) = 0;
  // Plays the channel's stream from its start at full volume.
  virtual void StreamRestart(uint32_t channel) = 0;
  virtual void StreamStop(uint32_t channel) = 0;
  virtual void StreamPause(uint32_t channel) = 0;
  // Resumes at full volume.
  virtual void StreamResume(uint32_t channel) = 0;
  // Tenths of a decibel: 0 full, down to -999 for silence.
  virtual void StreamSetVolume(uint32_t channel, int32_t tenths_db) = 0;
  // Restarts the frame clock, so the time a stream took to start is not made up in frames.
  virtual void ResetFrameClock() = 0;
};
// Without a host the handles keep their status but nothing sounds. The object stays the
// caller's; null removes it.
void AdxtSetStreamHost(AdxtStreamHost* host);

// The row of the built-in loop table whose name equals name ignoring the case of A-Z; the
// loop fraction is its loop start / total. False and 0 for a name not in the table.
bool AdxtLoopFraction(const char* name, float* fraction);

void ADXT_Init();
// The work buffer is not used. A third or later handle is reported and gets no channel.
AdxtHandle* ADXT_Create(int32_t channel_count, void* work, int32_t work_size);
void ADXT_StartAfs(AdxtHandle* handle, int32_t partition, int32_t file_number);
void ADXT_Stop(AdxtHandle* handle);
int32_t AdxtGetStat(AdxtHandle* handle);
void AdxtSetVolume(AdxtHandle* handle, int32_t volume);
// Switch 1 pauses; any other value resumes.
void ADXT_Pause(AdxtHandle* handle, int32_t on);
void ADXT_SetReloadSct(AdxtHandle* handle, int32_t sectors);
int32_t ADXT_GetNumSctIbuf(AdxtHandle* handle);
int32_t ADXT_IsIbufSafety(AdxtHandle* handle);
int32_t ADXT_IsReadyPlayStart(AdxtHandle* handle);
void AdxtNoOp(int32_t value);
void AdxtUnimplemented321(AdxtHandle* handle);
void AdxtUnimplemented518(AdxtHandle* handle, int32_t value);
void AdxtUnimplemented1492(int32_t flag);

// Entry points that nothing calls; each reports its own line and returns 0.
int32_t AdxtUnimplemented(int32_t line);
// Their lines.
inline constexpr int32_t kAdxtStubLines[] = {40,  53,  331, 408, 422, 626, 635, 645, 683,
                                             707, 709, 752, 767, 810, 824, 840, 872, 873,
                                             887, 901, 929, 950, 964, 976, 1461};

// The created handles; they live to program exit.
const std::set<AdxtHandle*>& AdxtOpenHandles();
// Frees every handle and restarts the channel numbering, as a fresh run has it, for tests.
void AdxtResetForTests();
