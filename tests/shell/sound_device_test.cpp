/*
 * Checks the sound layer from its conversion formulas, through Ogg decoding, up to streams
 * refilled on a second thread. Test files are encoded into the temporary directory and opened
 * either by OggWaveSource alone or as streams of a SoundDevice. The device runs on a pull output,
 * where the test asks for frames itself, so playing time advances by known amounts and needs no
 * sound card. The device tests rely on the fixture having started the notify thread before they
 * open a sound.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <thread>
#include <vector>

#include "fixtures/test_ogg.h"
#include "shell/ogg_wave_source.h"
#include "shell/sound_device.h"

namespace {

// Encodes at 44100 Hz, so 44100 frames last one second. The caller removes the file.
std::string WriteOgg(const char* name, uint32_t frames) {
  const auto path = std::filesystem::temp_directory_path() / name;
  const auto bytes = test::EncodeOgg(frames, 44100);
  FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  return path.string();
}

}  // namespace

// In these rows the volume follows the sum of both sides, and each halving costs about 666. 0x4000
// on both sides is half of the full sum and gives -666; on the left alone it is a quarter and
// gives -1333. The pair (1, 1) is 15 halvings down and already reaches the -10000 of silence.
// Sound on the left only pans to -10000.
TEST(SoundConvertVolume, PairsGiveVolumeAndPan) {
  struct Case {
    uint16_t left, right;
    int32_t volume, pan;
  } cases[] = {{0, 0, -10000, 0},      {0x4000, 0, -1333, -10000}, {0x4000, 0x4000, -666, 0},
               {0x7fff, 0x7fff, 0, 0}, {1, 1, -10000, 0},          {100, 0, -6237, -10000}};
  for (const auto& c : cases)
    EXPECT_EQ(SoundConvertVolume(c.left, c.right), (SoundLevel{c.volume, c.pan}))
        << c.left << " " << c.right;
}

// Pitch is linear around 4096 = 48000 Hz, so half the pitch is half the rate. Stream volume is the
// input times ten.
TEST(SoundDeviceFormulas, PitchStreamVolumeAndNotifySize) {
  struct Pitch {
    uint16_t pitch;
    uint32_t hz;
  } pitches[] = {{2048, 24000}, {4096, 48000}, {8192, 96000}};
  for (const auto& p : pitches) EXPECT_EQ(SoundFrequencyForPitch(p.pitch), p.hz) << p.pitch;
  EXPECT_EQ(SoundStreamVolume(-40), -400);
  EXPECT_EQ(SoundStreamVolume(-999), -9990);
  EXPECT_EQ(SoundVoiceNotifyBytes(0), 44100u);
  EXPECT_EQ(SoundVoiceNotifyBytes(47), 64826u);
}

TEST(OggWaveSource, DecodesToTheLastSampleAndSeeksToTheLoopStart) {
  const auto path = WriteOgg("vdr3_sound_last.ogg", 30000);
  OggWaveSource src;
  ASSERT_EQ(src.Open(path.c_str(), nullptr, WaveSource::kModeRead), S_OK);
  // Size counts frames, not bytes: 30000 mono frames of 16 bits decode to the 60000 bytes read
  // below. The buffer is larger on purpose, so the read has to stop at the end by itself.
  EXPECT_EQ(src.Size(), 30000u);
  EXPECT_EQ(src.format->channels, 1);
  std::vector<uint8_t> pcm(80000);
  uint32_t got = 0;
  src.Read(pcm.data(), uint32_t(pcm.size()), &got);
  EXPECT_EQ(got, 60000u);
  // Starting at frame 20000 leaves 10000 frames, hence 20000 bytes.
  src.loop_start = 20000;
  ASSERT_EQ(src.Reset(1), S_OK);
  src.Read(pcm.data(), uint32_t(pcm.size()), &got);
  EXPECT_EQ(got, 20000u);
  std::filesystem::remove(path);
}

TEST(OggWaveSource, MissingOrRefusedFileFails) {
  OggWaveSource missing;
  EXPECT_EQ(missing.Open("/nonexistent/none.ogg", nullptr, WaveSource::kModeRead), E_FAIL);
  const auto path = std::filesystem::temp_directory_path() / "vdr3_sound_bad.ogg";
  FILE* f = std::fopen(path.c_str(), "wb");
  std::fputs("not an ogg file at all", f);
  std::fclose(f);
  OggWaveSource bad;
  EXPECT_EQ(bad.Open(path.c_str(), nullptr, WaveSource::kModeRead), E_FAIL);
  std::filesystem::remove(path);
}

struct SoundDeviceTest : ::testing::Test {
  void SetUp() override {
    audio::set_default_output(audio::Output::Pull);
    ASSERT_EQ(device->SoundStartNotifyThread(nullptr), S_OK);
  }
  void Render(uint32_t frames) {
    // The output is interleaved stereo, two samples for each frame.
    std::vector<int16_t> out(size_t(frames) * 2);
    device->manager()->device()->render(out.data(), frames);
  }
  std::unique_ptr<SoundDevice> device{SoundCreateDevice()};
};

TEST_F(SoundDeviceTest, StreamWithoutLoopFlagKeepsLoopOffAndPausedStreamHasNoPosition) {
  const auto path = WriteOgg("vdr3_sound_stream.ogg", 100000);
  ASSERT_EQ(device->SoundOpenStream(0, path.c_str(), false, 0.5f), S_OK);
  // Stream n lives in slot 48 + n.
  auto* source = device->slot(48)->wave_source();
  EXPECT_EQ(source->loop_start, 0u);
  EXPECT_FALSE(source->loop_enabled);
  ASSERT_EQ(device->SoundOpenStream(1, path.c_str(), true, 0.5f), S_OK);
  // The last argument is the loop point as a fraction of the length: 0.5 of 100000 frames is
  // 50000. Without the loop flag it is ignored, as stream 0 shows.
  EXPECT_EQ(device->slot(49)->wave_source()->loop_start, 50000u);
  EXPECT_TRUE(device->slot(49)->wave_source()->loop_enabled);
  float seconds = 0;
  EXPECT_EQ(device->SoundStreamPosition(0, &seconds), E_FAIL);
  ASSERT_EQ(device->SoundRestartStream(0, 0), S_OK);
  // 4410 frames at 44100 Hz are 0.1 s, the position expected next.
  Render(4410);
  EXPECT_EQ(device->SoundStreamPosition(0, &seconds), S_OK);
  EXPECT_NEAR(seconds, 0.1f, 0.001f);
  device->SoundPauseStream(0);
  EXPECT_EQ(device->SoundStreamPosition(0, &seconds), E_FAIL);
  std::filesystem::remove(path);
}

TEST_F(SoundDeviceTest, PlayOnceOfAPlayingOneBufferSoundPlaysThatBufferWithNewSettings) {
  std::vector<uint8_t> pcm(20000);
  auto* src = new ShellWaveFile;
  const audio::WaveFormat mono{audio::kFormatPcm, 1, 44100, 88200, 2, 16, 0};
  // The source reads pcm in place, and the reload check below depends on that: it changes pcm[0]
  // and expects to find the new byte in the buffer.
  src->OpenMemory(pcm.data(), 20000, 0, &mono, 1);
  ShellSound* registered = nullptr;
  ASSERT_EQ(device->manager()->CreateSound(&registered, src, 0x400e0, nullptr, 1), S_OK);
  std::unique_ptr<ShellSound> own(registered);
  ASSERT_EQ(device->SoundPlayOnce(0, 3, registered, false, 4096, 0x4000, 0x4000), S_OK);
  ShellSound* voice = device->slot(3);
  ASSERT_NE(voice, nullptr);
  EXPECT_EQ(device->SoundVoiceIsPlaying(0, 3), 1);
  // The sound's one buffer is busy, so it is taken over and given the new volume, rate and pan.
  voice->Play(0, 0, -500, 24000, 300);
  int32_t v = 0, pan = 0;
  uint32_t hz = 0;
  voice->BufferAt(0)->get_volume(&v);
  voice->BufferAt(0)->get_pan(&pan);
  voice->BufferAt(0)->get_frequency(&hz);
  EXPECT_EQ(v, -500);
  EXPECT_EQ(pan, 300);
  EXPECT_EQ(hz, 24000u);
  EXPECT_TRUE(voice->IsPlaying());
  // A lost duplicate is reloaded through its source sound's wave source.
  pcm[0] = 0x55;
  voice->BufferAt(0)->mark_lost();
  ASSERT_EQ(voice->Play(0, 0, 0, -1, 0), S_OK);
  void *p1, *p2;
  uint32_t n1, n2;
  ASSERT_EQ(voice->BufferAt(0)->lock(0, 4, &p1, &n1, &p2, &n2, 0), audio::kOk);
  EXPECT_EQ(static_cast<uint8_t*>(p1)[0], 0x55);
  // Nothing was written, so both lengths are 0.
  voice->BufferAt(0)->unlock(p1, 0, p2, 0);
  EXPECT_EQ(device->SoundKeyOff(0, 3), S_OK);
  EXPECT_EQ(device->SoundKeyOff(0, 3), E_FAIL);
}

// The notify thread is made to be inside a refill while the device is deleted: the deletion
// must wait for it before any sound goes.
TEST_F(SoundDeviceTest, DeletingWhileAStreamRefillsEndsTheThreadFirst) {
  const auto path = WriteOgg("vdr3_sound_delete.ogg", 400000);
  ASSERT_EQ(device->SoundOpenStream(0, path.c_str(), true, 0.0f), S_OK);
  ASSERT_EQ(device->SoundRestartStream(0, 0), S_OK);
  // Static, because the observer is a lambda without captures. It is zeroed on the next line since
  // it keeps its value if the test is repeated in one process.
  static std::atomic<int> refills;
  refills = 0;
  device->SetRefillObserver(
      [](uint32_t, void*) {
        ++refills;
        // Holds the notify thread inside the refill long enough for the deletion to overlap it.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      },
      nullptr);
  // Plays just over a second, far enough to call for a refill. The loop below has no timeout and
  // would spin forever if none came.
  Render(44100 + 100);
  while (refills.load() == 0) std::this_thread::yield();
  device.reset();
  EXPECT_GE(refills.load(), 1);
  std::filesystem::remove(path);
}
