/*
 * Exercises the shell's sound classes on a device that plays when a test asks it to render, so a
 * test knows exactly which byte has been reached. Known bytes from Ramp go through a ShellWaveFile
 * into a sound's buffer, PullManager::Render moves the play position over them, Refill replaces a
 * played piece, and Contents reads the buffer back for comparison. The order Play, Render, Refill
 * matters, because a piece the cursors are still inside is refused. Other tests cover reading a
 * memory source by itself and who deletes the source when creation fails.
 */
#include <gtest/gtest.h>
#include <vorbis/vorbisenc.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>
#include <vector>

#include "shell/ogg_wave_source.h"
#include "shell/shell_sound.h"
#include "shell/sound_device.h"

namespace {

// The fourth figure is the sample rate times the fifth, the bytes of one frame: 44100 * 4 = 176400
// here. The tests turn rendered frames into buffer bytes with the same frame size.
const audio::WaveFormat kStereo16{audio::kFormatPcm, 2, 44100, 176400, 4, 16, 0};
const audio::WaveFormat kMono16{audio::kFormatPcm, 1, 44100, 88200, 2, 16, 0};
const audio::WaveFormat kMono8{audio::kFormatPcm, 1, 44100, 44100, 1, 8, 0};

// The pull output must be the default before Init runs. Tests declare this ahead of the sound they
// make, so the sound is destroyed first and the manager after it.
struct PullManager {
  PullManager() {
    audio::set_default_output(audio::Output::Pull);
    EXPECT_EQ(manager.Init(nullptr, audio::level::kPriority), S_OK);
  }
  void Render(uint32_t frames) {
    // Two 16-bit samples are taken per frame whatever the source's format. The samples are
    // dropped, as rendering serves here to move the play position.
    std::vector<int16_t> out(size_t(frames) * 2);
    manager.device()->render(out.data(), frames);
  }
  ShellSoundManager manager;
};

// Bytes of a buffer, read back through a lock.
std::vector<uint8_t> Contents(audio::Buffer* b, uint32_t offset, uint32_t bytes) {
  void *p1, *p2;
  uint32_t n1, n2;
  EXPECT_EQ(b->lock(offset, bytes, &p1, &n1, &p2, &n2, 0), audio::kOk);
  // Copies the first region of the lock alone. A range running over the buffer's end would
  // continue in p2 and come back short, so callers keep offset + bytes within the buffer.
  std::vector<uint8_t> v(static_cast<uint8_t*>(p1), static_cast<uint8_t*>(p1) + n1);
  b->unlock(p1, 0, p2, 0);
  return v;
}

std::vector<uint8_t> Ramp(uint32_t bytes) {
  std::vector<uint8_t> v(bytes);
  // The i / 251 term keeps the pattern from repeating every 256 bytes: byte 0 is 0, but byte 256
  // is 1792 + 1, which is 1 modulo 256. Data taken from a wrong offset therefore shows up.
  for (uint32_t i = 0; i < bytes; ++i) v[i] = uint8_t(i * 7 + i / 251);
  return v;
}

}  // namespace

TEST(ShellWaveFile, ReadsSequentiallyAndResetsToStartOrLoopStart) {
  const auto data = Ramp(10);
  ShellWaveFile w;
  uint8_t buf[16];
  uint32_t got = 99;
  EXPECT_EQ(w.Read(buf, 4, &got), CO_E_NOTINITIALIZED);
  EXPECT_EQ(w.OpenMemory(data.data(), 10, 6, &kMono8, 2), E_NOTIMPL);
  EXPECT_EQ(w.OpenMemory(data.data(), 10, 6, &kMono8, 1), S_OK);
  EXPECT_TRUE(w.loop_enabled);
  // A short read is still S_OK, and so is a read at the end. The count is what tells a caller that
  // the data ran out.
  EXPECT_EQ(w.Read(buf, 16, &got), S_OK);
  EXPECT_EQ(got, 10u);
  EXPECT_EQ(w.Read(buf, 16, &got), S_OK);
  EXPECT_EQ(got, 0u);
  w.Reset(1);
  EXPECT_EQ(w.Read(buf, 16, &got), S_OK);
  // The loop starts at byte 6 of 10, so bytes 6 to 9 are left to read.
  EXPECT_EQ(got, 4u);
  EXPECT_EQ(buf[0], data[6]);
  // A loop start past the data reads nothing instead of beyond it.
  w.OpenMemory(data.data(), 10, 50, &kMono8, 1);
  w.Reset(1);
  EXPECT_EQ(w.Read(buf, 16, &got), S_OK);
  EXPECT_EQ(got, 0u);
  EXPECT_EQ(w.Open("x.wav", nullptr, 1), E_NOTIMPL);
}

TEST(ShellSoundManager, WithoutDeviceNothingIsMade) {
  ShellSoundManager m;
  ShellSound* s = nullptr;
  EXPECT_EQ(m.SetPrimaryFormat(2, 44100, 16), CO_E_NOTINITIALIZED);
  EXPECT_EQ(m.CreateSound(&s, nullptr, 0, nullptr, 1), CO_E_NOTINITIALIZED);
}

TEST(ShellSoundManager, SourceOfSizeZeroFailsAndIsDeleted) {
  // Reports its own deletion through a flag that outlives it, which lets the test see whether
  // CreateSound took ownership of the source.
  struct Counted : ShellWaveFile {
    explicit Counted(bool* gone) : gone_(gone) {}
    ~Counted() override { *gone_ = true; }
    bool* gone_;
  };
  PullManager pm;
  bool gone = false;
  auto* src = new Counted(&gone);
  src->OpenMemory(nullptr, 0, 0, &kMono16, 1);
  ShellSound* s = nullptr;
  EXPECT_TRUE(FAILED(pm.manager.CreateSound(&s, src, 0x400e0, nullptr, 1)));
  EXPECT_TRUE(gone);
  EXPECT_EQ(s, nullptr);
  // Bad arguments leave the source with the caller.
  gone = false;
  auto* kept = new Counted(&gone);
  EXPECT_EQ(pm.manager.CreateSound(nullptr, kept, 0x400e0, nullptr, 1), E_INVALIDARG);
  EXPECT_FALSE(gone);
  delete kept;
}

// Four pieces of 44,100 bytes are 11,025 stereo frames each. Rendering 11,000 frames stops 25
// short of a piece's end, and the next 25 reach it. Eight rounds go through the buffer twice, and
// a wait that succeeds must also clear the event for the next round's check.
TEST(ShellStreamingSound, NotificationsAtTheLastByteOfEachPieceFireInOrder) {
  PullManager pm;
  const auto data = Ramp(400000);
  auto* src = new ShellWaveFile;
  src->OpenMemory(data.data(), uint32_t(data.size()), 0, &kStereo16, 1);
  os::Event event;
  ShellStreamingSound* s = nullptr;
  ASSERT_EQ(pm.manager.CreateStreamingSound(&s, src, 0x50180, nullptr, 4, 44100, &event), S_OK);
  // Declared after the event and the manager, so the sound goes before both of them. The source is
  // not deleted here, since a successful creation takes it over.
  std::unique_ptr<ShellSound> own(s);
  s->Play(0, audio::kPlayLooping, 0, -1, 0);
  // Piece k ends at byte 44,100 k + 44,099: the event is set once per piece as it is passed.
  for (uint32_t k = 0; k < 8; ++k) {
    pm.Render(11000);
    EXPECT_FALSE(event.wait_for(std::chrono::milliseconds(0))) << k;
    pm.Render(25);
    EXPECT_TRUE(event.wait_for(std::chrono::milliseconds(0))) << k;
  }
}

TEST(ShellStreamingSound, LoopingSourceContinuesFromItsLoopStart) {
  struct Case {
    uint32_t loop_start;
  } cases[] = {{40000}, {0}};
  for (const auto& c : cases) {
    PullManager pm;
    const auto data = Ramp(100000);
    auto* src = new ShellWaveFile;
    src->OpenMemory(data.data(), 100000, c.loop_start, &kMono16, 1);
    os::Event event;
    ShellStreamingSound* s = nullptr;
    ASSERT_EQ(pm.manager.CreateStreamingSound(&s, src, 0x501e0, nullptr, 4, 40000, &event), S_OK);
    std::unique_ptr<ShellSound> own(s);
    // The buffer holds 160,000 bytes: 100,000 of data, then the loop from its start.
    auto b = Contents(s->BufferAt(0), 0, 160000);
    EXPECT_EQ(b[99999], data[99999]);
    // Without repetition (the constructor's load) the rest is silence.
    EXPECT_EQ(b[100001], 0);
    s->Play(0, audio::kPlayLooping, 0, -1, 0);
    // At two bytes a frame this is 40,020 bytes, just over the 40,000 of piece 0.
    pm.Render(20010);  // past piece 0
    ASSERT_EQ(s->Refill(true), S_OK);
    // Piece 0 continues the source where the first load stopped: at its end, so from the loop.
    b = Contents(s->BufferAt(0), 0, 40000);
    EXPECT_EQ(std::vector<uint8_t>(b.begin(), b.begin() + 100),
              std::vector<uint8_t>(data.begin() + c.loop_start, data.begin() + c.loop_start + 100))
        << c.loop_start;
  }
}

TEST(ShellStreamingSound, SourceWithoutLoopEndsInSilenceAndKeepsPlaying) {
  struct Case {
    const audio::WaveFormat* format;
    uint8_t silence;
  } cases[] = {{&kMono16, 0}, {&kMono8, 128}};
  for (const auto& c : cases) {
    PullManager pm;
    const auto data = Ramp(45000);
    auto* src = new ShellWaveFile;
    src->OpenMemory(data.data(), 45000, 0, c.format, 1);
    os::Event event;
    ShellStreamingSound* s = nullptr;
    ASSERT_EQ(pm.manager.CreateStreamingSound(&s, src, 0x50180, nullptr, 4, 10000, &event), S_OK);
    std::unique_ptr<ShellSound> own(s);
    s->Play(0, audio::kPlayLooping, 0, -1, 0);
    // Both counts play 12,000 bytes, past the 10,000 of piece 0. The first load took 40,000 of the
    // 45,000 bytes, so the refill finds 5,000 and pads the other half with silence, which is 128
    // for unsigned 8-bit samples.
    pm.Render(c.format->bits_per_sample == 8 ? 12000 : 6000);
    ASSERT_EQ(s->Refill(false), S_OK);
    EXPECT_TRUE(s->end_of_data());
    auto b = Contents(s->BufferAt(0), 0, 10000);
    EXPECT_EQ(b[4999], data[44999]);
    EXPECT_EQ(b[5000], c.silence);
    EXPECT_EQ(b[9999], c.silence);
    // Every later piece is silence, and the buffer plays on.
    pm.Render(c.format->bits_per_sample == 8 ? 10000 : 5000);
    ASSERT_EQ(s->Refill(false), S_OK);
    b = Contents(s->BufferAt(0), 10000, 10000);
    EXPECT_EQ(b[0], c.silence);
    EXPECT_TRUE(s->IsPlaying());
  }
}

// Resetting to a loop start equal to the length yields a read of zero bytes. A fill that simply
// tried again would never finish, so it has to give up and write silence.
TEST(ShellStreamingSound, LoopStartAtTheEndFillsSilenceInsteadOfSpinning) {
  PullManager pm;
  const auto data = Ramp(1000);
  auto* src = new ShellWaveFile;
  src->OpenMemory(data.data(), 1000, 1000, &kMono16, 1);
  os::Event event;
  ShellStreamingSound* s = nullptr;
  ASSERT_EQ(pm.manager.CreateStreamingSound(&s, src, 0x501e0, nullptr, 4, 4000, &event), S_OK);
  std::unique_ptr<ShellSound> own(s);
  ASSERT_EQ(s->LoadBuffer(s->BufferAt(0), true), S_OK);
  const auto b = Contents(s->BufferAt(0), 0, 16000);
  EXPECT_EQ(b[999], data[999]);
  EXPECT_EQ(b[1000], 0);
  s->Play(0, audio::kPlayLooping, 0, -1, 0);
  pm.Render(2100);
  EXPECT_EQ(s->Refill(true), S_OK);
}

TEST(ShellStreamingSound, RefillOfAPieceStillToPlayIsRefusedUntilTheNextNotification) {
  PullManager pm;
  const auto data = Ramp(400000);
  auto* src = new ShellWaveFile;
  src->OpenMemory(data.data(), 400000, 0, &kMono16, 1);
  os::Event event;
  ShellStreamingSound* s = nullptr;
  ASSERT_EQ(pm.manager.CreateStreamingSound(&s, src, 0x501e0, nullptr, 4, 20000, &event), S_OK);
  std::unique_ptr<ShellSound> own(s);
  s->Play(0, audio::kPlayLooping, 0, -1, 0);
  const auto before = Contents(s->BufferAt(0), 0, 20000);
  pm.Render(100);  // the cursors are inside piece 0
  EXPECT_EQ(s->Refill(true), E_FAIL);
  EXPECT_EQ(s->next_write_offset(), 0u);
  EXPECT_EQ(Contents(s->BufferAt(0), 0, 20000), before);
  pm.Render(10000);
  EXPECT_EQ(s->Refill(true), S_OK);
  EXPECT_EQ(s->next_write_offset(), 20000u);
  // The first load used 4 * 20,000 bytes, so the refill continues at 80,000. This also proves that
  // the refused call consumed nothing from the source.
  EXPECT_EQ(Contents(s->BufferAt(0), 0, 10),
            std::vector<uint8_t>(data.begin() + 80000, data.begin() + 80010));
}

TEST(ShellSound, PlayedSecondsReadsOneSecondOfEitherFormat) {
  struct Case {
    const audio::WaveFormat* format;
    uint32_t piece;
  } cases[] = {{&kStereo16, 44100}, {&kMono16, 22050}};
  for (const auto& c : cases) {
    PullManager pm;
    std::vector<uint8_t> data(c.piece * 8);
    auto* src = new ShellWaveFile;
    src->OpenMemory(data.data(), uint32_t(data.size()), 0, c.format, 1);
    os::Event event;
    ShellStreamingSound* s = nullptr;
    ASSERT_EQ(pm.manager.CreateStreamingSound(&s, src, 0x50180, nullptr, 4, c.piece, &event), S_OK);
    std::unique_ptr<ShellSound> own(s);
    s->Play(0, audio::kPlayLooping, 0, -1, 0);
    // One second in several refills, across the buffer's wrap.
    for (const uint32_t frames : {11100u, 11025u, 11025u, 10950u}) {
      // The four counts add up to 44,100 frames, one full buffer. The first is 75 frames over a
      // piece, which keeps the cursor beyond the piece's end at the following refills, and the
      // last takes those 75 back. The cursor ends where it began, so its position alone could not
      // give one second.
      pm.Render(frames);
      s->Refill(false);
    }
    float seconds = 0;
    ASSERT_EQ(s->PlayedSeconds(&seconds), S_OK);
    EXPECT_FLOAT_EQ(seconds, 1.0f);
  }
}
