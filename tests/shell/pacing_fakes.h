#pragma once
// A clock that moves only when told (sleeps move it), music streams that play on it, and a
// device whose scene can be made to fail: frame pacing run without real time.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>

#include "class/c_system.h"
#include "platform/gpu/recording_device.h"
#include "shell/app_objects.h"
#include "shell/app_timer.h"
#include "shell/frame_pacing.h"
#include "shell/framework_main_loop.h"

namespace pacing {

inline int64_t& now_ns() {
  static int64_t t = 0;
  return t;
}
inline int& sleeps() {
  static int n = 0;
  return n;
}
inline int64_t fake_ticks() { return now_ns(); }
inline int64_t fake_frequency() { return 1000000000; }
inline void fake_sleep(uint32_t ms) {
  ++sleeps();
  now_ns() += int64_t(ms) * 1000000;
}
inline void advance_ms(double ms) { now_ns() += int64_t(ms * 1e6); }
inline double now_s() { return double(now_ns()) / 1e9; }

// Streams that play on the fake clock: a stream's position is its start offset plus the time
// since it started; a stream that does not play answers E_FAIL.
class FakeStreams final : public SoundDeviceInterface {
 public:
  struct Stream {
    double started_at = 0;  // fake-clock seconds
    double offset = 0;      // position when it started
  };
  std::array<std::optional<Stream>, 2> streams;
  void play(uint32_t channel, double offset) { streams[channel] = Stream{now_s(), offset}; }

  HRESULT SoundStreamPosition(uint32_t channel, float* seconds) override {
    if (channel > 1 || !streams[channel]) return E_FAIL;
    *seconds = float(streams[channel]->offset + now_s() - streams[channel]->started_at);
    return S_OK;
  }
  HRESULT SoundStartNotifyThread(SDL_Window*) override { return S_OK; }
  HRESULT SoundOpenStream(uint32_t, const char*, bool, float) override { return S_OK; }
  HRESULT SoundRestartStream(uint32_t, int32_t) override { return S_OK; }
  HRESULT SoundPlayOnce(uint32_t, uint32_t, ShellSound*, bool, uint16_t, uint16_t,
                        uint16_t) override {
    return S_OK;
  }
  HRESULT SoundPlayLooping(uint32_t, uint32_t, const uint8_t*, uint32_t, uint32_t, uint16_t,
                           uint16_t, uint16_t) override {
    return S_OK;
  }
  int32_t SoundVoiceIsPlaying(uint32_t, uint32_t) override { return 0; }
  HRESULT SoundStopStream(uint32_t) override { return S_OK; }
  HRESULT SoundKeyOff(uint32_t, uint32_t) override { return S_OK; }
  HRESULT SoundPauseStream(uint32_t) override { return S_OK; }
  HRESULT SoundResumeStream(uint32_t) override { return S_OK; }
  HRESULT SoundSetStreamVolume(uint32_t, int32_t) override { return S_OK; }
  HRESULT SoundSetVoiceVolume(uint32_t, uint32_t, uint16_t, uint16_t) override { return S_OK; }
};

class SceneDevice final : public gpu::RecordingDevice {
 public:
  SceneDevice() : RecordingDevice(params(), test_caps()) { reset(params()); }
  bool fail_scene = false;
  int scenes = 0;
  gpu::HResult begin_scene() override {
    if (fail_scene) return gpu::kFail;
    ++scenes;
    return RecordingDevice::begin_scene();
  }

 private:
  static gpu::Caps test_caps() {
    gpu::Caps c;
    c.max_texture_width = c.max_texture_height = 4096;
    return c;
  }
  static gpu::PresentParams params() {
    gpu::PresentParams p;
    p.back_buffer_width = 800;
    p.back_buffer_height = 600;
    return p;
  }
};

// What the game frame costs, in fake milliseconds, and what the frame render sent.
inline double& frame_cost_ms() {
  static double ms = 0;
  return ms;
}
inline int& tables_sent() {
  static int n = 0;
  return n;
}
inline void game_frame_end() { advance_ms(frame_cost_ms()); }
inline void game_ot_send(uint32_t) { ++tables_sent(); }

class PacingTest : public testing::Test {
 protected:
  void SetUp() override {
    now_ns() = 1000000000;  // the counter never reads 0 while running
    sleeps() = 0;
    frame_cost_ms() = 0;
    tables_sent() = 0;
    AppSetClock({fake_ticks, fake_frequency, fake_sleep});
    AppResetFramePacing();
    g_System.buffer_index = 0;
    g_System.state_b = 0;
    AppSoundDevice = &streams_;
    AppGetGameCalls() = {.frame = nullptr, .frame_end = game_frame_end, .ot_send = game_ot_send};
    AppTimer(kAppTimerStart);
  }
  void TearDown() override {
    AppSoundDevice = nullptr;
    AppGetGameCalls() = {};
    g_System.state_b = 0;
    AppSetClock(AppSystemClock());
    AppResetFramePacing();
  }

  struct Frame {
    bool marked;     // SkipDraw after the move
    bool presented;  // !SkipPresent after the render
    uint32_t count_after_move;
  };
  Frame run_frame() {
    AppOnFrameMove(&device_, 0, 0, nullptr);
    Frame f{SkipDraw != 0, false, AppGetFrameClock().frame_count};
    AppOnFrameRender(&device_, 0, 0, nullptr);
    f.presented = SkipPresent == 0;
    return f;
  }

  FakeStreams streams_;
  SceneDevice device_;
};

}  // namespace pacing
