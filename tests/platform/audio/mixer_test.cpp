/*
 * Exercises the audio device and its buffers, mostly through Output::Pull, where sound advances
 * when the test calls render. That makes cursors, mixing and notifications exact to the frame,
 * with no clock involved. The Pull fixture creates the device, and its helpers build a format,
 * fill a buffer through lock and unlock, render frames and read the play cursor in bytes. Rendered
 * output is interleaved stereo, so out[2 * i] is the left sample of frame i and the next one the
 * right. The last test uses the SDL output, which runs in real time, and therefore waits for
 * progress.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/audio/device.h"
#include "platform/os/event.h"

using namespace std::chrono_literals;
using namespace audio;

namespace {

// The default for make(). A buffer created without these flags refuses the matching setters with
// kControlUnavail, which one test checks with flags 0.
constexpr uint32_t kAllControls =
    caps::kCtrlFrequency | caps::kCtrlPan | caps::kCtrlVolume | caps::kCtrlPositionNotify;

WaveFormat pcm(uint16_t channels, uint16_t bits, uint32_t rate) {
  WaveFormat f;
  f.channels = channels;
  f.bits_per_sample = bits;
  f.samples_per_sec = rate;
  // Bytes per frame: 16-bit stereo gives 2 * 16 / 8 = 4, and at 44,100 Hz that makes 176,400 bytes
  // per second.
  f.block_align = uint16_t(channels * bits / 8);
  f.avg_bytes_per_sec = rate * f.block_align;
  return f;
}

// A fresh device for each test. As a member of the fixture it outlives the buffers declared in a
// test body, unless the test resets it on purpose.
struct Pull : ::testing::Test {
  void SetUp() override { ASSERT_EQ(create_device(Output::Pull, &device), kOk); }

  std::unique_ptr<Buffer> make(const WaveFormat& f, uint32_t bytes, uint32_t flags = kAllControls) {
    BufferDesc d;
    d.flags = flags;
    d.buffer_bytes = bytes;
    d.format = &f;
    std::unique_ptr<Buffer> b;
    EXPECT_EQ(device->create_sound_buffer(d, &b), kOk);
    return b;
  }

  // A range that runs past the end of the buffer comes back as two regions, so the data is split
  // after n1 bytes. The sizes and pointers from lock go back to unlock unchanged.
  static void fill(Buffer& b, const void* data, uint32_t bytes, uint32_t offset = 0) {
    void* p1 = nullptr;
    void* p2 = nullptr;
    uint32_t n1 = 0, n2 = 0;
    ASSERT_EQ(b.lock(offset, bytes, &p1, &n1, &p2, &n2, 0), kOk);
    std::memcpy(p1, data, n1);
    if (n2 > 0) std::memcpy(p2, static_cast<const uint8_t*>(data) + n1, n2);
    ASSERT_EQ(b.unlock(p1, n1, p2, n2), kOk);
  }

  // Mono 16-bit buffer at the output rate holding the given samples.
  std::unique_ptr<Buffer> mono(const std::vector<int16_t>& samples) {
    // The device starts at 44,100 Hz, so one sample becomes one output frame and rendered values
    // can be compared with the input directly.
    auto b = make(pcm(1, 16, 44100), uint32_t(samples.size() * 2));
    fill(*b, samples.data(), uint32_t(samples.size() * 2));
    return b;
  }

  std::vector<int16_t> pull(uint32_t frames) {
    // Prefilled with a value that is not silence, so frames that render leaves untouched cannot
    // pass for zeros.
    std::vector<int16_t> out(size_t(frames) * 2, 12345);
    EXPECT_EQ(device->render(out.data(), frames), kOk);
    return out;
  }

  uint32_t play_cursor(Buffer& b) {
    uint32_t p = 0;
    EXPECT_EQ(b.get_current_position(&p, nullptr), kOk);
    return p;
  }

  std::unique_ptr<Device> device;
};

// Starts at step and not at 0, so the first sample can be told from silence: 100, 200, 300 and so
// on.
std::vector<int16_t> ramp(int n, int16_t step = 100) {
  std::vector<int16_t> v(n);
  for (int i = 0; i < n; ++i) v[i] = int16_t((i + 1) * step);
  return v;
}

}  // namespace

TEST_F(Pull, BufferCreationRefusesWhatDirectSoundRefuses) {
  struct Case {
    const char* what;
    WaveFormat format;
    uint32_t bytes;
    HResult expected;
  };
  WaveFormat bad_align = pcm(2, 16, 44100);
  bad_align.block_align = 2;
  WaveFormat adpcm = pcm(1, 16, 44100);
  adpcm.format_tag = 2;
  // Each refused row breaks one rule, next to accepted rows that show the limit: 3 bytes of 8-bit
  // mono is too small, 4 is enough. Six bytes hold one and a half frames of 16-bit stereo, whose
  // frame takes 4.
  const Case cases[] = {
      {"size 0", pcm(1, 16, 44100), 0, kInvalidParam},
      {"below 4 bytes", pcm(1, 8, 44100), 3, kInvalidParam},
      {"4 bytes", pcm(1, 8, 44100), 4, kOk},
      {"part of a block", pcm(2, 16, 44100), 6, kInvalidParam},
      {"3 channels", pcm(3, 16, 44100), 12, kInvalidParam},
      {"24 bits", pcm(1, 24, 44100), 12, kInvalidParam},
      {"rate 99", pcm(1, 16, 99), 8, kInvalidParam},
      {"rate 200,001", pcm(1, 16, 200001), 8, kInvalidParam},
      {"block align wrong", bad_align, 8, kInvalidParam},
      {"not PCM", adpcm, 8, kInvalidParam},
      {"8-bit stereo at 8 kHz", pcm(2, 8, 8000), 8, kOk},
  };
  for (const Case& c : cases) {
    BufferDesc d;
    d.flags = kAllControls;
    d.buffer_bytes = c.bytes;
    d.format = &c.format;
    std::unique_ptr<Buffer> b;
    EXPECT_EQ(device->create_sound_buffer(d, &b), c.expected) << c.what;
    // A refusal must leave the pointer empty, not hand out a half-made buffer.
    EXPECT_EQ(b != nullptr, c.expected == kOk) << c.what;
  }
  // A description with a size but no format is refused as well.
  BufferDesc none;
  none.buffer_bytes = 8;
  std::unique_ptr<Buffer> b;
  EXPECT_EQ(device->create_sound_buffer(none, &b), kInvalidParam);
}

TEST_F(Pull, PrimaryFormatSetsTheMixRateAndRefusesBadFormats) {
  BufferDesc d;
  // The primary buffer is described without size or format; its format is set afterwards and
  // decides the rate the device mixes at.
  d.flags = caps::kPrimaryBuffer;
  std::unique_ptr<Buffer> primary;
  ASSERT_EQ(device->create_sound_buffer(d, &primary), kOk);
  EXPECT_EQ(primary->set_format(pcm(2, 16, 22050)), kOk);
  EXPECT_EQ(device->output_rate(), 22050u);
  EXPECT_EQ(primary->set_format(pcm(2, 12, 44100)), kInvalidParam);
  // The refused 12-bit format must leave the rate set before it in force.
  EXPECT_EQ(device->output_rate(), 22050u);
  EXPECT_EQ(primary->set_format(pcm(2, 16, 44100)), kOk);
  EXPECT_EQ(device->output_rate(), 44100u);
  auto secondary = make(pcm(2, 16, 44100), 16);
  EXPECT_EQ(secondary->set_format(pcm(2, 16, 44100)), kInvalidCall);
}

TEST_F(Pull, OneShotPlaysItsSamplesOnceThenStopsWithTheCursorAtZero) {
  auto b = mono(ramp(8));
  ASSERT_EQ(b->play(0, 0, 0), kOk);
  // Four frames more than the buffer holds, to show silence after the end instead of a repeat.
  auto out = pull(12);
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(out[2 * i], (i + 1) * 100) << i;
    EXPECT_EQ(out[2 * i + 1], (i + 1) * 100) << i;
  }
  for (int i = 8; i < 12; ++i) EXPECT_EQ(out[2 * i], 0) << i;
  // Preset to a value that is not a valid answer here, so the zero below must come from
  // get_status.
  uint32_t s = 99;
  EXPECT_EQ(b->get_status(&s), kOk);
  EXPECT_EQ(s, 0u);
  EXPECT_EQ(play_cursor(*b), 0u);
}

TEST_F(Pull, LoopingWrapsAndStopKeepsThePosition) {
  auto b = mono(ramp(4));
  ASSERT_EQ(b->play(0, 0, kPlayLooping), kOk);
  uint32_t s = 0;
  b->get_status(&s);
  EXPECT_EQ(s, status::kPlaying | status::kLooping);
  // Ten frames of a four-frame buffer are two full passes and two frames more, which leaves the
  // cursor at frame 2, or byte 4.
  auto out = pull(10);
  const int16_t expected[] = {100, 200, 300, 400, 100, 200, 300, 400, 100, 200};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(out[2 * i], expected[i]) << i;
  ASSERT_EQ(b->stop(), kOk);
  EXPECT_EQ(play_cursor(*b), 4u);  // frame 2
  pull(3);
  EXPECT_EQ(play_cursor(*b), 4u);
  // Play without the loop flag resumes where stop left off: frames 2 and 3 sound, then silence.
  ASSERT_EQ(b->play(0, 0, 0), kOk);
  out = pull(3);
  EXPECT_EQ(out[0], 300);
  EXPECT_EQ(out[2], 400);
  EXPECT_EQ(out[4], 0);  // played once to the end
  EXPECT_EQ(b->set_current_position(6), kOk);
  EXPECT_EQ(play_cursor(*b), 6u);
  // The buffer is 8 bytes long, so offset 8 is the first one outside it.
  EXPECT_EQ(b->set_current_position(8), kInvalidParam);
}

TEST_F(Pull, EightBitAndStereoDataReachTheirChannels) {
  auto b8 = make(pcm(1, 8, 44100), 4);
  // 8-bit samples are unsigned with silence at 128. The mixer subtracts 128 and scales by 256, so
  // 255 becomes 127 * 256 = 32512 and 0 becomes -32768.
  const uint8_t bytes[] = {128, 255, 0, 192};
  fill(*b8, bytes, 4);
  b8->play(0, 0, 0);
  auto out = pull(4);
  const int16_t expected[] = {0, 127 << 8, -128 << 8, 64 << 8};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(out[2 * i], expected[i]) << i;

  auto st = make(pcm(2, 16, 44100), 8);
  const int16_t lr[] = {1000, -2000, 3000, -4000};
  fill(*st, lr, 8);
  st->play(0, 0, 0);
  out = pull(2);
  EXPECT_EQ(out[0], 1000);
  EXPECT_EQ(out[1], -2000);
  EXPECT_EQ(out[2], 3000);
  EXPECT_EQ(out[3], -4000);
}

TEST_F(Pull, VolumeAndPanFollowTheDecibelLaw) {
  struct Case {
    int32_t volume, pan;
    double left, right;  // gains
  };
  // Volume and pan are in hundredths of a decibel, so the gain is 10^(v / 2000): -600 gives 0.501
  // and -2000 gives 0.1. Pan weakens the opposite channel on top of the volume: with -600 and 600
  // the left loses 1200 in all, which gives 0.251.
  const Case cases[] = {
      {0, 0, 1.0, 1.0},      {-600, 0, 0.501187, 0.501187},
      {0, -2000, 1.0, 0.1},  // left pan: the right channel loses 20 dB
      {0, 2000, 0.1, 1.0},   {-600, 600, 0.251189, 0.501187},
      {-10000, 0, 0.0, 0.0}, {0, 10000, 0.0, 1.0},
  };
  for (const Case& c : cases) {
    // Each pass destroys its buffer while three frames are still unplayed, so a destroyed buffer
    // must drop out of the mix or the next case would read too high.
    auto b = mono(std::vector<int16_t>(4, 20000));
    ASSERT_EQ(b->set_volume(c.volume), kOk);
    ASSERT_EQ(b->set_pan(c.pan), kOk);
    b->play(0, 0, 0);
    auto out = pull(1);
    // The tolerance of 2 absorbs rounding in the gain and in the sample.
    EXPECT_NEAR(out[0], 20000 * c.left, 2) << c.volume << "/" << c.pan;
    EXPECT_NEAR(out[1], 20000 * c.right, 2) << c.volume << "/" << c.pan;
  }
}

TEST_F(Pull, OutOfRangeValuesAreRefusedAndChangeNothing) {
  auto b = mono(ramp(4));
  // Valid values that differ from the defaults are set first, so a refused call that resets or
  // clamps a setting shows up below.
  ASSERT_EQ(b->set_volume(-300), kOk);
  ASSERT_EQ(b->set_pan(500), kOk);
  ASSERT_EQ(b->set_frequency(22050), kOk);
  struct Case {
    const char* what;
    HResult r;
  };
  // The setters run while this table is being built, in the order of the rows; the loop afterwards
  // just compares their results. The last frequency works out to 767,988 Hz.
  const Case cases[] = {
      {"volume 1", b->set_volume(1)},
      {"volume -10,001", b->set_volume(-10001)},
      {"pan 10,001", b->set_pan(10001)},
      {"pan -10,001", b->set_pan(-10001)},
      {"frequency 99", b->set_frequency(99)},
      {"frequency 767 kHz", b->set_frequency((0xffffu * 48000u) >> 12)},
  };
  for (const Case& c : cases) EXPECT_EQ(c.r, kInvalidParam) << c.what;
  int32_t v = 0, p = 0;
  uint32_t f = 0;
  b->get_volume(&v);
  b->get_pan(&p);
  b->get_frequency(&f);
  EXPECT_EQ(v, -300);
  EXPECT_EQ(p, 500);
  EXPECT_EQ(f, 22050u);
  // Returns to the rate of the buffer's own format, 44,100, not to the last accepted one.
  EXPECT_EQ(b->set_frequency(kFrequencyOriginal), kOk);
  b->get_frequency(&f);
  EXPECT_EQ(f, 44100u);

  auto plain = make(pcm(1, 16, 44100), 8, 0);
  EXPECT_EQ(plain->set_volume(0), kControlUnavail);
  EXPECT_EQ(plain->set_pan(0), kControlUnavail);
  EXPECT_EQ(plain->set_frequency(44100), kControlUnavail);
  std::unique_ptr<Notify> n;
  EXPECT_EQ(plain->query_notify(&n), kNoInterface);
}

TEST_F(Pull, ResamplingInterpolatesLinearly) {
  auto b = mono({0, 1000, 2000, 3000});
  ASSERT_EQ(b->set_frequency(22050), kOk);
  b->play(0, 0, 0);
  auto out = pull(10);
  // At half the rate each output frame advances half a sample, so midpoints such as 500 appear.
  // Frame 7 lies at 3.5, past the last sample with nothing to blend towards, and repeats 3000
  // before the one-shot ends.
  const int16_t expected[] = {0, 500, 1000, 1500, 2000, 2500, 3000, 3000, 0, 0};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(out[2 * i], expected[i]) << i;

  auto fast = mono(ramp(8));
  fast->set_frequency(88200);
  fast->play(0, 0, 0);
  out = pull(5);
  // At double the rate the position moves two samples per frame, so the eight samples last for
  // four frames.
  const int16_t every_other[] = {100, 300, 500, 700, 0};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(out[2 * i], every_other[i]) << i;
}

TEST_F(Pull, TheSumSaturates) {
  auto a = mono({30000, -30000});
  auto b = mono({30000, -30000});
  a->play(0, 0, 0);
  b->play(0, 0, 0);
  auto out = pull(2);
  // The sum of 60,000 does not fit in 16 bits; wrapping around would turn it negative, so it is
  // clamped to the limit on either side.
  EXPECT_EQ(out[0], 32767);
  EXPECT_EQ(out[2], -32768);
}

TEST_F(Pull, LockGivesTwoRegionsAcrossTheEndHoldingTheCurrentBytes) {
  auto b = mono(ramp(8));
  void* p1 = nullptr;
  void* p2 = nullptr;
  uint32_t n1 = 0, n2 = 0;
  // Eight bytes from offset 12 of a 16-byte buffer: four at the end, samples 700 and 800, and four
  // from the start, samples 100 and 200.
  ASSERT_EQ(b->lock(12, 8, &p1, &n1, &p2, &n2, 0), kOk);
  ASSERT_EQ(n1, 4u);
  ASSERT_EQ(n2, 4u);
  auto* r1 = static_cast<int16_t*>(p1);
  auto* r2 = static_cast<int16_t*>(p2);
  EXPECT_EQ(r1[0], 700);
  EXPECT_EQ(r2[0], 100);
  void* q1 = nullptr;
  uint32_t m1 = 0;
  EXPECT_EQ(b->lock(0, 2, &q1, &m1, nullptr, nullptr, 0), kInvalidCall);  // one lock at a time
  // Changes the last sample through the first region and the first sample through the second; the
  // playback below shows that both writes reached the buffer and the rest kept its values.
  r1[1] = -1;
  r2[0] = -2;
  ASSERT_EQ(b->unlock(p1, n1, p2, n2), kOk);
  b->play(0, 0, 0);
  auto out = pull(8);
  const int16_t expected[] = {-2, 200, 300, 400, 500, 600, 700, -1};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(out[2 * i], expected[i]) << i;

  // Offset 16 is the end of the buffer, and a length of 0 is refused too, unless kLockEntireBuffer
  // makes the length irrelevant.
  EXPECT_EQ(b->lock(16, 2, &p1, &n1, nullptr, nullptr, 0), kInvalidParam);
  EXPECT_EQ(b->lock(0, 0, &p1, &n1, nullptr, nullptr, 0), kInvalidParam);
  EXPECT_EQ(b->lock(0, 0, &p1, &n1, nullptr, nullptr, kLockEntireBuffer), kOk);
  EXPECT_EQ(n1, 16u);
  EXPECT_EQ(b->unlock(p1, n1, nullptr, 0), kOk);
  // The lock was given back one line above, so a second unlock has nothing to release.
  EXPECT_EQ(b->unlock(p1, n1, nullptr, 0), kInvalidCall);
}

TEST_F(Pull, WriteCursorLeadsByOnePeriodAndWraps) {
  const uint32_t period = device->period_frames();
  // Four periods long at 4 bytes per frame, so that a lead of one period wraps when the play
  // cursor is in the last quarter.
  auto b = make(pcm(2, 16, 44100), 4 * period * 4);
  uint32_t play = 1, write = 1;
  b->get_current_position(&play, &write);
  EXPECT_EQ(play, 0u);
  EXPECT_EQ(write, 0u);  // stopped: no lead
  b->play(0, 0, kPlayLooping);
  b->get_current_position(&play, &write);
  EXPECT_EQ(write, period * 4);
  pull(3 * period + 10);
  b->get_current_position(&play, &write);
  // The play cursor is at 3 periods and 10 frames. One period more is 4 periods and 10 frames,
  // which wraps to frame 10.
  EXPECT_EQ(play, (3 * period + 10) * 4);
  EXPECT_EQ(write, 10u * 4);  // wrapped
  // At half the rate the lead is half as many frames of the buffer.
  b->set_frequency(22050);
  b->set_current_position(0);
  b->get_current_position(&play, &write);
  EXPECT_EQ(write, period / 2 * 4);
}

TEST_F(Pull, NotificationsFireInOrderAsThePlayCursorPassesThemAlsoAcrossTheWrap) {
  // A stream buffer of 4 pieces of 44,100 bytes of 16-bit stereo (a second in all).
  auto b = make(pcm(2, 16, 44100), 176400);
  std::unique_ptr<Notify> notify;
  ASSERT_EQ(b->query_notify(&notify), kOk);
  os::Event events[4];
  PositionNotify pos[4];
  // The event of each piece sits on its last byte: 44,099, then 88,199, 132,299 and 176,399.
  for (int i = 0; i < 4; ++i) pos[i] = {uint32_t(44100 * i + 44099), &events[i]};
  ASSERT_EQ(notify->set_notification_positions(4, pos), kOk);
  b->play(0, 0, kPlayLooping);
  EXPECT_EQ(notify->set_notification_positions(4, pos), kInvalidCall);  // not while playing

  std::vector<int> fired;
  // 150 steps of 441 frames are 264,600 bytes, one and a half buffers, so six piece ends are
  // passed. A step covers 1,764 bytes, far less than a piece, so the list shows the true order.
  // The waits consume the signal; otherwise an event would be listed again at every step.
  for (int step = 0; step < 150; ++step) {  // a buffer and a half
    pull(441);
    for (int i = 0; i < 4; ++i)
      if (events[i].wait_for(0ms)) fired.push_back(i);
  }
  EXPECT_EQ(fired, (std::vector<int>{0, 1, 2, 3, 0, 1}));

  // The byte at the offset must have played: 11,024 frames leave offset 44,099 unpassed.
  b->stop();
  b->set_current_position(0);
  b->play(0, 0, kPlayLooping);
  // 11,024 frames cover bytes 0 to 44,095. The next frame holds bytes 44,096 to 44,099 and so
  // passes the offset.
  pull(11024);
  EXPECT_FALSE(events[0].wait_for(0ms));
  pull(1);
  EXPECT_TRUE(events[0].wait_for(0ms));

  // A period that runs over the end sets the offsets it passes after the wrap too.
  b->stop();
  // Two frames before the end. Offset 5 lies inside frame 1, which is reached in the same render
  // call after the wrap.
  b->set_current_position(176400 - 8);
  PositionNotify near_start{5, &events[1]};
  ASSERT_EQ(notify->set_notification_positions(1, &near_start), kOk);
  b->play(0, 0, kPlayLooping);
  pull(4);  // the last two frames, then frames 0 and 1 (bytes 4 to 7)
  EXPECT_TRUE(events[1].wait_for(0ms));

  PositionNotify bad{176400, &events[0]};
  // Stopped first, so that the refusals below come from the bad offset and the null event and not
  // from the rule against changes while playing.
  b->stop();
  EXPECT_EQ(notify->set_notification_positions(1, &bad), kInvalidParam);
  PositionNotify null_event{0, nullptr};
  EXPECT_EQ(notify->set_notification_positions(1, &null_event), kInvalidParam);
}

TEST_F(Pull, OneShotSetsTheNotificationsUpToItsEnd) {
  auto b = make(pcm(1, 16, 44100), 200);
  std::unique_ptr<Notify> notify;
  ASSERT_EQ(b->query_notify(&notify), kOk);
  os::Event third, last;
  // Given out of order on purpose: the later offset comes first, and the earlier one must still
  // fire in time.
  PositionNotify p[2] = {{199, &last}, {4, &third}};
  notify->set_notification_positions(2, p);
  b->play(0, 0, 0);
  pull(2);
  EXPECT_FALSE(third.wait_for(0ms));  // frame 2 (bytes 4 and 5) has not played yet
  pull(1);
  EXPECT_TRUE(third.wait_for(0ms));
  // Runs far past the 100 frames of the buffer. The event at the last byte fires, and the early
  // one does not fire a second time, as a one-shot makes a single pass.
  pull(1000);
  EXPECT_TRUE(last.wait_for(0ms));
  EXPECT_FALSE(third.wait_for(0ms));  // once per pass
}

TEST_F(Pull, DuplicatesShareTheSamplesKeepThemAliveAndHaveTheirOwnCursors) {
  auto original = mono(ramp(4));
  original->set_volume(-600);
  std::unique_ptr<Buffer> dup;
  ASSERT_EQ(device->duplicate_sound_buffer(original.get(), &dup), kOk);
  int32_t v = 0;
  dup->get_volume(&v);
  EXPECT_EQ(v, -600);
  // The duplicate takes over the volume at creation and is independent afterwards. Full volume is
  // set here so that the samples come out unscaled.
  dup->set_volume(0);
  // Moves the original's cursor to frame 2 and then destroys it. The duplicate must still start at
  // its own frame 0 and find the samples alive.
  original->set_current_position(4);
  original.reset();
  dup->play(0, 0, 0);
  auto out = pull(4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(out[2 * i], (i + 1) * 100) << i;

  // A write through one is heard through the other.
  std::unique_ptr<Buffer> second;
  ASSERT_EQ(device->duplicate_sound_buffer(dup.get(), &second), kOk);
  const int16_t seven = 7;
  fill(*dup, &seven, 2);
  second->play(0, 0, 0);
  out = pull(1);
  EXPECT_EQ(out[0], 7);
  EXPECT_EQ(device->duplicate_sound_buffer(nullptr, &second), kInvalidParam);
}

TEST_F(Pull, ALostBufferRefusesPlayAndLockUntilRestoredAndItsSamplesAreGone) {
  auto b = mono(ramp(4));
  std::unique_ptr<Buffer> dup;
  device->duplicate_sound_buffer(b.get(), &dup);
  b->play(0, 0, kPlayLooping);
  // The argument is the number of restore calls that fail before one succeeds: two return
  // kBufferLost below and the third returns kOk.
  b->mark_lost(2);
  uint32_t s = 0;
  b->get_status(&s);
  // The buffer was playing in a loop, yet neither of those flags may remain next to the lost flag.
  EXPECT_EQ(s, status::kBufferLost);
  EXPECT_EQ(b->play(0, 0, 0), kBufferLost);
  void* p = nullptr;
  uint32_t n = 0;
  EXPECT_EQ(b->lock(0, 2, &p, &n, nullptr, nullptr, 0), kBufferLost);
  EXPECT_EQ(b->restore(), kBufferLost);
  EXPECT_EQ(b->restore(), kBufferLost);
  EXPECT_EQ(b->restore(), kOk);
  b->get_status(&s);
  EXPECT_EQ(s, 0u);
  dup->play(0, 0, 0);  // the shared samples were lost with it
  auto out = pull(4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(out[2 * i], 0) << i;
}

TEST_F(Pull, BuffersOutlivingTheirDeviceDoNothingHarmful) {
  auto b = mono(ramp(4));
  // Destroys the device before the buffer, the reverse of the usual order. Calls on the buffer
  // must still return, and with nothing left to mix it the cursor stays at 0.
  device.reset();
  EXPECT_EQ(b->play(0, 0, 0), kOk);
  uint32_t p = 1;
  EXPECT_EQ(b->get_current_position(&p, nullptr), kOk);
  EXPECT_EQ(p, 0u);
}

TEST(SdlOutput, CursorsAdvanceInRealTimeWithTheDummyDriver) {
  std::unique_ptr<Device> device;
  ASSERT_EQ(create_device(Output::Sdl, &device), kOk);
  EXPECT_EQ(device->output(), Output::Sdl);
  int16_t out[4];
  // With a real-time output the caller may not pull frames itself, so render is refused.
  EXPECT_EQ(device->render(out, 2), kInvalidCall);
  WaveFormat f = pcm(1, 16, 44100);
  BufferDesc d;
  // One second of 16-bit mono. Looping keeps the buffer playing however long the wait below takes.
  d.buffer_bytes = 88200;
  d.format = &f;
  std::unique_ptr<Buffer> b;
  ASSERT_EQ(device->create_sound_buffer(d, &b), kOk);
  ASSERT_EQ(b->play(0, 0, kPlayLooping), kOk);
  uint32_t p = 0;
  auto deadline = std::chrono::steady_clock::now() + 10s;
  // Polls until the cursor leaves 0 instead of sleeping for a fixed time, so a slow machine has up
  // to ten seconds and a fast one finishes at once.
  while (p == 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(5ms);
    b->get_current_position(&p, nullptr);
  }
  EXPECT_GT(p, 0u);
}
