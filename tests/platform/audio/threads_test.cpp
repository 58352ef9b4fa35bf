/*
 * Plays one looping sound buffer from several threads at once and checks that refills keep coming.
 * exercise() puts four notification events along the buffer; a refill thread waits on them and
 * rewrites the piece that has just played, a mixer thread keeps calling the caller's mix_some, and
 * the calling thread changes settings and makes duplicates. The pull test mixes by calling
 * render() in mix_some, while the SDL test only sleeps there, since SDL's callback does the
 * mixing.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

#include "platform/audio/device.h"
#include "platform/os/event.h"

using namespace std::chrono_literals;
using namespace audio;

namespace {

WaveFormat stereo16() {
  WaveFormat f;
  f.channels = 2;
  f.bits_per_sample = 16;
  f.samples_per_sec = 44100;
  // Two channels of 2 bytes make a 4-byte frame, and 44100 frames a second make 176400 bytes.
  f.block_align = 4;
  f.avg_bytes_per_sec = 176400;
  return f;
}

// A stream refilled from a second thread at each notification while the mix runs and the test
// thread changes volume, pan and frequency, reads the cursors and makes and drops duplicates.
void exercise(Device& device, const std::function<void()>& mix_some) {
  const WaveFormat f = stereo16();
  constexpr uint32_t kPiece = 4096;
  // Made before the buffer, so they outlive it: the mix may set them until the buffer is gone.
  os::Event events[4];
  os::Event stop_event;
  BufferDesc d;
  d.flags = caps::kCtrlVolume | caps::kCtrlPan | caps::kCtrlFrequency | caps::kCtrlPositionNotify |
            caps::kGetCurrentPosition2;
  d.buffer_bytes = 4 * kPiece;
  d.format = &f;
  std::unique_ptr<Buffer> stream;
  ASSERT_EQ(device.create_sound_buffer(d, &stream), kOk);
  std::unique_ptr<Notify> notify;
  ASSERT_EQ(stream->query_notify(&notify), kOk);
  PositionNotify pos[4];
  // The offsets are the last byte of each piece, 4095, 8191, 12287 and 16383, so event i means
  // that piece i has been played and can be rewritten.
  for (uint32_t i = 0; i < 4; ++i) pos[i] = {i * kPiece + kPiece - 1, &events[i]};
  ASSERT_EQ(notify->set_notification_positions(4, pos), kOk);
  ASSERT_EQ(stream->play(0, 0, kPlayLooping), kOk);

  std::atomic<int> refills{0};
  std::thread refill([&] {
    os::Event* all[5] = {&events[0], &events[1], &events[2], &events[3], &stop_event};
    for (;;) {
      int i = os::wait_for_any(all);
      if (i == 4) return;
      void* p1 = nullptr;
      uint32_t n1 = 0;
      if (stream->lock(uint32_t(i) * kPiece, kPiece, &p1, &n1, nullptr, nullptr, 0) == kOk) {
        std::memset(p1, i + 1, n1);
        stream->unlock(p1, n1, nullptr, 0);
        refills.fetch_add(1);
      }
      uint32_t play = 0, write = 0;
      stream->get_current_position(&play, &write);
    }
  });

  std::atomic<bool> done{false};
  std::thread mixer([&] {
    while (!done.load()) mix_some();
  });

  auto deadline = std::chrono::steady_clock::now() + 20s;
  // Runs at least 200 rounds and goes on until 8 refills, two turns of the four pieces, unless 20
  // seconds pass first.
  for (int round = 0;
       (round < 200 || refills.load() < 8) && std::chrono::steady_clock::now() < deadline;
       ++round) {
    stream->set_volume(-(round % 100) * 10);
    stream->set_pan((round % 21 - 10) * 100);
    stream->set_frequency(44100 + (round % 10) * 10);
    uint32_t s = 0;
    stream->get_status(&s);
    std::unique_ptr<Buffer> dup;
    ASSERT_EQ(device.duplicate_sound_buffer(stream.get(), &dup), kOk);
    dup->play(0, 0, 0);
    if (round % 50 == 0) dup->mark_lost();
    std::this_thread::sleep_for(100us);
  }
  // Both threads use these locals by reference, so they are joined before stream and the events go
  // out of scope.
  done.store(true);
  mixer.join();
  stop_event.set();
  refill.join();
  EXPECT_GE(refills.load(), 8);
}

}  // namespace

TEST(AudioThreads, PulledMixRefillThreadAndCallerShareBuffers) {
  std::unique_ptr<Device> device;
  ASSERT_EQ(create_device(Output::Pull, &device), kOk);
  std::vector<int16_t> out(2 * 256);
  exercise(*device, [&] {
    device->render(out.data(), 256);
    std::this_thread::sleep_for(50us);
  });
}

TEST(AudioThreads, SdlCallbackRefillThreadAndCallerShareBuffers) {
  std::unique_ptr<Device> device;
  ASSERT_EQ(create_device(Output::Sdl, &device), kOk);
  exercise(*device, [] { std::this_thread::sleep_for(1ms); });
}
