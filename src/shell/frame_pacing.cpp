#include "shell/frame_pacing.h"

#include <algorithm>
#include <optional>

#include "class/c_system.h"
#include "game/player/player_data.h"
#include "shell/app_objects.h"
#include "shell/app_timer.h"
#include "shell/device_settings.h"
#include "shell/framework_core.h"
#include "shell/framework_main_loop.h"
#include "shell/input_device.h"

uint8_t SkipDraw = 0;
uint8_t SkipRender = 0;
uint8_t SendBufferIndex = 0;
uint8_t ResolutionChanged = 0;
uint8_t ExitRequested = 0;

namespace {

// The wait for a frame's slot gives up after this many 1 ms sleeps: a stream whose position
// stops moving (its device gone quiet) would otherwise hold the window for ever.
constexpr int kMaxSlotSleeps = 100;

AppFrameClockState g_clock;

// The play position of the music streams, stream 1 asked first. False when neither plays.
bool stream_time(double* t) {
  if (!AppSoundDevice) return false;
  float t1 = 0, t0 = 0;
  const bool has1 = SUCCEEDED(AppSoundDevice->SoundStreamPosition(1, &t1));
  const bool has0 = SUCCEEDED(AppSoundDevice->SoundStreamPosition(0, &t0));
  if (has1 && has0)
    *t = std::max(0.0, double(std::min(t0, t1)));
  else if (has0)
    *t = std::max(0.0, double(t0));
  else if (has1)
    *t = double(t1);
  else
    return false;
  return true;
}

bool event_plays() { return (g_System.state_b & kAppAudioTimedBit) != 0; }

// A clock reset that starts or continues audio timing counts the frames the stream has already
// played: with frame count 0 every deadline would lie behind the stream's position, and every
// frame would be late until the event ends.
void reset_clock(std::optional<double> stream_seconds) {
  AppTimerSeconds(kAppTimerReset);
  g_clock.base = AppTimerSeconds(kAppTimerApplication);
  g_clock.frame_count = stream_seconds ? uint32_t(std::max(0.0, *stream_seconds) * 60.0) : 0;
}

void reset_clock_now() {
  double t = 0;
  const bool audio = event_plays() && stream_time(&t);
  reset_clock(audio ? std::optional<double>(t) : std::nullopt);
}

double deadline(uint32_t frames) { return double(frames) * double(kAppFrameSeconds); }

// Leaving full screen and entering it again applies the new full-screen size.
void apply_resolution_change() {
  const ShellDeviceSettings settings = ShellGetDeviceSettings();
  const bool full_screen = ShellGetDevice() && !settings.pp.windowed;
  if (full_screen) {
    for (int i = 0; i < 2; ++i) {
      ShellPause(true, true);
      ShellGetState().toggle_full_screen();
      ShellPause(false, false);
    }
  }
  ResolutionChanged = 0;
}

}  // namespace

const AppFrameClockState& AppGetFrameClock() { return g_clock; }

void AppResetFramePacing() {
  g_clock = {};
  SkipDraw = SkipRender = SendBufferIndex = 0;
  SkipPresent = 0;
  ResolutionChanged = ExitRequested = 0;
}

double AppGetElapsedSeconds() {
  if (event_plays()) {
    double t = 0;
    if (stream_time(&t)) {
      if (!g_clock.audio_timed) reset_clock(t);
      g_clock.audio_timed = 1;
      return t;
    }
    // Neither stream answers: the timer stands in, without a reset.
    g_clock.audio_timed = 0;
  } else if (g_clock.audio_timed) {
    reset_clock(std::nullopt);
    g_clock.audio_timed = 0;
  }
  return AppTimerSeconds(kAppTimerApplication) - g_clock.base;
}

float AppGetElapsedTime() { return float(AppGetElapsedSeconds()); }

void AppResetFrameClock() { reset_clock_now(); }
void AppRestartFrameClock() { reset_clock_now(); }

void AppOnFrameMove(gpu::Device*, double, float, void*) {
  if (g_clock.base_pending) {
    g_clock.base_pending = false;
    g_clock.base = AppTimerSeconds(kAppTimerApplication);
  }
  // Last frame's decision reaches the render of the frame it marked.
  SkipPresent = 0;
  SkipRender = SkipDraw;
  if (SkipDraw) SkipPresent = 1;
  SkipDraw = 0;

  const double t = AppGetElapsedSeconds();
  const double due = deadline(g_clock.frame_count + 1);
  if (g_clock.late_count < kAppMaxLateFrames) {
    if (t > due) {
      ++g_clock.late_count;
      SkipDraw = 1;
    } else {
      g_clock.late_count = 0;
    }
  } else {
    // Behind for too long: let the game run slower rather than skip on. The streams' clock
    // cannot be restarted, so lateness never resets it.
    g_clock.late_count = 0;
    if (!g_clock.audio_timed && t > due) reset_clock(std::nullopt);
  }

  SendBufferIndex = g_System.buffer_index;
  g_System.buffer_index ^= 1;

  if (AppInputDevice) AppInputDevice->Poll();
  ModelReloadFlag = 0;
  if (AppRenderManager) AppRenderManager->set_model_reload(false);

  const AppGameCalls& game = AppGetGameCalls();
  if (!g_clock.first_frame && game.frame) game.frame();
  g_clock.first_frame = false;
  if (game.frame_end) game.frame_end();
}

void AppOnFrameRender(gpu::Device* device, double, float, void*) {
  if (gpu::failed(device->begin_scene())) {
    SkipPresent = 1;
  } else {
    AppDrawFrame(device);
    AppGetElapsedSeconds();  // keeps the audio timing current
    ++g_clock.frame_count;
    if (!SkipRender) {
      const AppClock& clock = AppGetClock();
      for (int n = 0; deadline(g_clock.frame_count) > AppGetElapsedSeconds() && n < kMaxSlotSleeps;
           ++n)
        clock.sleep_ms(1);
    }
  }
  if (ResolutionChanged) apply_resolution_change();
  if (ExitRequested) ShellWndProc({.msg = ShellMsg::Close});
}
