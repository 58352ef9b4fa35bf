#pragma once
// Frame pacing: the frame clock that keeps the game at 60 frames a second. Frame move decides
// whether the machine is behind, runs one game frame and toggles the double buffer; frame render
// draws the previous game frame and waits out the rest of its 1/60 s slot. A late frame is still
// run but neither drawn nor presented, at most four in a row; after that the clock restarts and
// the game slows down instead. While an event plays, the clock is the music streams' position.
#include <cstdint>

#include "platform/gpu/device.h"

// A game frame's share of a second, as the console's 60 Hz display gives it.
inline constexpr float kAppFrameSeconds = 0.016666668f;
// SystemStateB: an event plays; the frame clock follows the streams.
inline constexpr uint32_t kAppAudioTimedBit = 0x40000000;
// Late frames in a row after which the clock restarts instead of skipping on.
inline constexpr uint8_t kAppMaxLateFrames = 4;

// The frame being built will not be shown: the game frame and the drawing modules skip their
// drawing work.
extern uint8_t SkipDraw;
// The frame being rendered is a skipped one: its packets are walked, nothing is drawn.
extern uint8_t SkipRender;
// The buffer index whose ordering table the frame render sends.
extern uint8_t SendBufferIndex;
// Set by the option menu when the player picks another full-screen size.
extern uint8_t ResolutionChanged;
// Set by the title menu to end the program.
extern uint8_t ExitRequested;

// The frame clock as frame pacing keeps it, for tests.
struct AppFrameClockState {
  uint32_t frame_count = 0;  // frames rendered since the last reset
  double base = 0;           // application time at the last reset
  uint8_t late_count = 0;    // late frames in a row
  uint8_t audio_timed = 0;   // the last elapsed-time query used a stream's position
  bool base_pending = true;  // the first frame move sets the base
  bool first_frame = true;   // the first frame move runs no game frame
};
const AppFrameClockState& AppGetFrameClock();
// Puts the clock and the skip flags back to program start (for tests).
void AppResetFramePacing();

// Seconds of the frame clock: the streams' position while an event plays, else application time
// since the last reset. Switching between the two resets the clock.
float AppGetElapsedTime();
// The same in double, as the frame callbacks compare it.
double AppGetElapsedSeconds();

// Frame count 0 (or the frame a playing event's stream has reached) and the clock's base at the
// present time, so frames lost while something took long are not made up. The stream player
// calls the first when a stream starts or resumes, the renderer the second at each area start.
void AppResetFrameClock();
void AppRestartFrameClock();

// Framework callbacks; the framework's own time arguments are not used.
void AppOnFrameMove(gpu::Device* device, double time, float elapsed_time, void* context);
void AppOnFrameRender(gpu::Device* device, double time, float elapsed_time, void* context);
// The frame render's body between BeginScene and EndScene (EndScene included).
void AppDrawFrame(gpu::Device* device);
