/*
 * Owns the framework's single state record and gives the rest of the shell guarded access to it.
 * The record is made on first use and freed at program end; the accessors take the lock through
 * ShellLocked, then reach the fields through ShellGetState. Pauses are counted per side and drive
 * the record's timer, which leaves stopped spans out of its time. A table turns framework error
 * codes into a message and an exit code, and the error display stores the exit code before it
 * decides whether to show a box.
 */
#include "shell/framework_core.h"

#include <algorithm>

#include "platform/os/clock.h"
#include "platform/os/message_box.h"
#include "shell/device_settings.h"

namespace {

// Recursive, so a thread that already holds it can call another accessor; with a plain mutex that
// second lock would deadlock.
std::recursive_mutex g_lock;

// Returned by reference so that callers can replace or clear the pointer itself, not just read it.
ShellState*& state_slot() {
  static ShellState* s = nullptr;
  return s;
}

// Destroys the record when the program ends.
struct StateOwner {
  ~StateOwner() {
    delete state_slot();
    // Cleared after the delete, so a late ShellGetState makes a new record instead of following a
    // dangling pointer.
    state_slot() = nullptr;
  }
} g_owner;

struct ErrorRow {
  HRESULT code;
  const char* message;
  int32_t exit_code;
};

// 0x80040902 has a second text for remote sessions, which this platform does not have.
constexpr ErrorRow kErrors[] = {
    {kShellErrNoDirect3D,
     "Could not initialize Direct3D. You may want to check that the latest version of DirectX is "
     "correctly installed on your system.  Also make sure that this program was compiled with "
     "header files that match the installed DirectX DLLs.",
     2},
    {kShellErrNoCompatibleDevice, "Could not find any compatible Direct3D devices.", 3},
    {kShellErrMediaNotFound,
     "Could not find required media. Ensure that the DirectX SDK is correctly installed.", 4},
    {kShellErrNonZeroRefCount,
     "The D3D device has a non-zero reference count, meaning some objects were not released.", 5},
    {kShellErrCreatingDevice, "Failed creating the Direct3D device.", 6},
    {kShellErrResettingDevice, "Failed resetting the Direct3D device.", 7},
    {kShellErrCreatingDeviceObjects, "Failed creating Direct3D device objects.", 8},
    {kShellErrResettingDeviceObjects, "Failed resetting Direct3D device objects.", 9},
    {kShellErrIncorrectVersion, "Incorrect version of Direct3D and/or D3DX.", 10},
};

const ErrorRow* error_row(HRESULT code) {
  for (const ErrorRow& r : kErrors)
    if (r.code == code) return &r;
  return nullptr;
}

}  // namespace

// ---- Timer ---------------------------------------------------------------------------------

double ShellTimer::now() const { return stopped_ ? stop_at_ : os::clock_seconds(); }

// Time restarts at 0 and the timer runs, even if it was stopped; the next elapsed_time() counts
// from here.
void ShellTimer::reset() {
  base_ = os::clock_seconds();
  stop_at_ = base_;
  last_elapsed_ = base_;
  stopped_ = false;
}

void ShellTimer::start() {
  if (!stopped_) return;
  double t = os::clock_seconds();
  // Both marks move forward by the length of the stop, which hides it from time() and
  // elapsed_time(). With base 10, stopped at 14 and started at 20, the base becomes 16 and time()
  // goes on from 4.
  base_ += t - stop_at_;
  last_elapsed_ += t - stop_at_;
  stopped_ = false;
}

void ShellTimer::stop() {
  // A second stop must not move stop_at_, or the span between the two stops would count as running
  // time.
  if (stopped_) return;
  stop_at_ = os::clock_seconds();
  stopped_ = true;
}

double ShellTimer::time() const { return now() - base_; }

double ShellTimer::absolute_time() const { return os::clock_seconds(); }

float ShellTimer::elapsed_time() {
  double t = now();
  // The first call after a stop still returns what ran before the stop; further calls return 0,
  // because now() stands still.
  float e = float(t - last_elapsed_);
  last_elapsed_ = t;
  return e < 0 ? 0.0f : e;
}

// ---- State ---------------------------------------------------------------------------------

ShellState::ShellState() { timer.reset(); }
// Defined here, where device_settings.h is included: the record's unique_ptr members need complete
// types to be destroyed, and the header only declares them.
ShellState::~ShellState() = default;

ShellState& ShellGetState() {
  if (!state_slot()) state_slot() = new ShellState();
  return *state_slot();
}

std::unique_lock<std::recursive_mutex> ShellLocked() {
  // With thread safety off the returned lock owns nothing, so callers need no case of their own.
  // Without a record the mutex is taken, which guards its creation. ShellChangeDevice sets the
  // switch from the device's multithreaded flag.
  if (state_slot() && !state_slot()->thread_safe)
    return std::unique_lock<std::recursive_mutex>(g_lock, std::defer_lock);
  return std::unique_lock<std::recursive_mutex>(g_lock);
}

void ShellResetState() {
  auto lock = ShellLocked();
  // References taken from ShellGetState before this point dangle afterwards.
  delete state_slot();
  state_slot() = new ShellState();
}

bool ShellIsWindowed() {
  auto lock = ShellLocked();
  const ShellState& s = ShellGetState();
  return s.current_settings && s.current_settings->pp.windowed;
}

// ---- Pauses --------------------------------------------------------------------------------

void ShellPause(bool pause_time, bool pause_rendering) {
  auto lock = ShellLocked();
  ShellState& s = ShellGetState();
  // Each call moves both counts: false is a resume, not "leave alone", so ShellPause(true, false)
  // also takes one rendering pause away. Two pauses need two resumes, and a resume at 0 stays at 0
  // instead of cancelling a later pause.
  s.time_pause_count = std::max(0, s.time_pause_count + (pause_time ? 1 : -1));
  s.rendering_pause_count = std::max(0, s.rendering_pause_count + (pause_rendering ? 1 : -1));
  if (s.time_pause_count > 0) {
    s.timer.stop();
  } else {
    s.timer.start();
  }
  s.time_paused = s.time_pause_count > 0;
  s.rendering_paused = s.rendering_pause_count > 0;
}

bool ShellIsRenderingPaused() {
  auto lock = ShellLocked();
  return ShellGetState().rendering_pause_count > 0;
}

bool ShellIsTimePaused() {
  auto lock = ShellLocked();
  return ShellGetState().time_pause_count > 0;
}

// ---- Errors --------------------------------------------------------------------------------

std::string ShellErrorMessage(HRESULT code) {
  const ErrorRow* r = error_row(code);
  return r ? r->message : "";
}

int32_t ShellErrorExitCode(HRESULT code) {
  const ErrorRow* r = error_row(code);
  return r ? r->exit_code : 1;
}

std::string ShellGetWindowTitle() {
  auto lock = ShellLocked();
  const std::string& t = ShellGetState().window_title;
  return t.empty() ? "DirectX Application" : t;
}

void ShellDisplayErrorMessage(HRESULT code) {
  std::string message = ShellErrorMessage(code);
  bool show;
  SDL_Window* owner;
  {
    // The lock covers only the copying of the fields, so other threads are not kept out while a
    // box is open. The exit code is stored even when no box is shown.
    auto lock = ShellLocked();
    ShellState& s = ShellGetState();
    s.exit_code = ShellErrorExitCode(code);
    show = s.show_error_boxes;
    owner = s.window;
  }
  if (!message.empty() && show)
    os::message_box(owner, message, ShellGetWindowTitle(), os::BoxIcon::Error);
}

int32_t ShellGetExitCode() {
  auto lock = ShellLocked();
  return ShellGetState().exit_code;
}

// The system's accessibility hot keys and the Windows keys have no counterpart under SDL: only
// the allowed-now flag remains.
void ShellAllowShortcutKeys(bool allow) {
  auto lock = ShellLocked();
  ShellGetState().shortcut_keys_allowed = allow;
}

// ---- Application callbacks and accessors -----------------------------------------------------

void ShellSetCallbackKeyboard(ShellKeyboardCallback callback, void* context) {
  auto lock = ShellLocked();
  ShellGetState().callbacks.keyboard = {callback, context};
}

void ShellSetCallbackMouse(ShellMouseCallback callback, bool include_mouse_move, void* context) {
  auto lock = ShellLocked();
  ShellState& s = ShellGetState();
  s.callbacks.mouse = {callback, context};
  s.notify_on_mouse_move = include_mouse_move;
}

void ShellSetCallbackMsgProc(ShellMsgProcCallback callback, void* context) {
  auto lock = ShellLocked();
  ShellGetState().callbacks.msg_proc = {callback, context};
}

void ShellSetCursorSettings(bool show_cursor_when_full_screen, bool clip_cursor_when_full_screen) {
  auto lock = ShellLocked();
  ShellState& s = ShellGetState();
  s.show_cursor_when_full_screen = show_cursor_when_full_screen;
  s.clip_cursor_when_full_screen = clip_cursor_when_full_screen;
}

SDL_Window* ShellGetWindow() {
  auto lock = ShellLocked();
  return ShellGetState().window;
}

ShellDeviceSettings ShellGetDeviceSettings() {
  auto lock = ShellLocked();
  const ShellState& s = ShellGetState();
  return s.current_settings ? *s.current_settings : ShellZeroDeviceSettings();
}

double ShellGetTime() {
  auto lock = ShellLocked();
  return ShellGetState().time;
}

float ShellGetElapsedTime() {
  auto lock = ShellLocked();
  return ShellGetState().elapsed_time;
}
