#pragma once
// The framework core: the window, the device and the main loop around the game, and the
// HRESULT vocabulary its callers share.
#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/gpu/device.h"

using HRESULT = int32_t;
inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_FAIL = HRESULT(0x80004005);
inline constexpr HRESULT E_OUTOFMEMORY = HRESULT(0x8007000E);
inline constexpr HRESULT E_NOTIMPL = HRESULT(0x80004001);
inline constexpr HRESULT E_ABORT = HRESULT(0x80004004);
inline constexpr HRESULT E_INVALIDARG = HRESULT(0x80070057);
inline constexpr HRESULT E_UNEXPECTED = HRESULT(0x8000FFFF);
inline constexpr HRESULT CO_E_NOTINITIALIZED = HRESULT(0x800401F0);
inline constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
inline constexpr bool FAILED(HRESULT hr) { return hr < 0; }

// The framework's own failures (ShellErrorCode); each has its message and exit code.
inline constexpr HRESULT kShellErrNoDirect3D = HRESULT(0x80040901);
inline constexpr HRESULT kShellErrNoCompatibleDevice = HRESULT(0x80040902);
inline constexpr HRESULT kShellErrMediaNotFound = HRESULT(0x80040903);
inline constexpr HRESULT kShellErrNonZeroRefCount = HRESULT(0x80040904);
inline constexpr HRESULT kShellErrCreatingDevice = HRESULT(0x80040905);
inline constexpr HRESULT kShellErrResettingDevice = HRESULT(0x80040906);
inline constexpr HRESULT kShellErrCreatingDeviceObjects = HRESULT(0x80040907);
inline constexpr HRESULT kShellErrResettingDeviceObjects = HRESULT(0x80040908);
inline constexpr HRESULT kShellErrIncorrectVersion = HRESULT(0x80040909);

// True when current device settings exist and say windowed.
bool ShellIsWindowed();
// Switches between windowed and full screen (full screen at the game's chosen size).
HRESULT ShellToggleFullScreen();

// ---- State record, pauses and errors ----------------------------------------------------------

struct SDL_Window;
union SDL_Event;
struct ShellDeviceSettings;
struct ShellEnumeration;
struct ShellMessage;

// The application's callbacks; each is registered with an opaque context passed back to it.
using ShellAcceptableCallback = bool (*)(const gpu::Gpu& gpu, const gpu::Caps& caps,
                                         gpu::Format adapter_format, gpu::Format back_buffer_format,
                                         bool windowed, void* context);
using ShellModifyCallback = bool (*)(ShellDeviceSettings* settings, const gpu::Caps& caps,
                                     const ShellEnumeration& enumeration, void* context);
// Device created and device reset.
using ShellDeviceCallback = HRESULT (*)(gpu::Device* device, const gpu::SurfaceDesc& back_buffer,
                                        void* context);
// Device lost and device destroyed.
using ShellDeviceEventCallback = void (*)(void* context);
using ShellFrameCallback = void (*)(gpu::Device* device, double time, float elapsed_time,
                                    void* context);
using ShellKeyboardCallback = void (*)(uint32_t virtual_key, bool down, bool alt_down,
                                       void* context);
using ShellMouseCallback = void (*)(bool left, bool right, bool middle, bool x1, bool x2,
                                    int32_t wheel_delta, int32_t x, int32_t y, void* context);
// Called first for every message; setting *no_further_processing returns its result at once.
using ShellMsgProcCallback = intptr_t (*)(const ShellMessage& message, bool* no_further_processing,
                                          void* context);

template <typename F>
struct ShellCallback {
  F fn = nullptr;
  void* context = nullptr;
};

struct ShellCallbacks {
  ShellCallback<ShellAcceptableCallback> acceptable;
  ShellCallback<ShellModifyCallback> modify;
  ShellCallback<ShellDeviceCallback> created, reset;
  ShellCallback<ShellDeviceEventCallback> lost, destroyed;
  ShellCallback<ShellFrameCallback> frame_move, frame_render;
  ShellCallback<ShellKeyboardCallback> keyboard;
  ShellCallback<ShellMouseCallback> mouse;
  ShellCallback<ShellMsgProcCallback> msg_proc;
};

// The kit's global timer: time stands still while stopped.
class ShellTimer {
 public:
  void reset();
  void start();
  void stop();
  bool stopped() const { return stopped_; }
  // Seconds since the last reset, not counting stopped spans.
  double time() const;
  // Seconds of the steady clock, whether stopped or not.
  double absolute_time() const;
  // Seconds since the previous call (0 while stopped).
  float elapsed_time();

 private:
  double now() const;
  double base_ = 0, stop_at_ = 0, last_elapsed_ = 0;
  bool stopped_ = false;
};

// Position and client size of the windowed window, and whether it was maximised.
struct ShellWindowPlacement {
  int32_t x = 0, y = 0, width = 0, height = 0;
  bool maximized = false;
};

// Waits on the calling thread.
void ShellSleep(uint32_t milliseconds);

// The one state record of the framework (ShellState). Fields of modules not built yet are added
// with them.
struct ShellState {
  SDL_Window* window = nullptr;  // focus, full-screen device and windowed device window
  std::unique_ptr<ShellDeviceSettings> current_settings;
  bool minimized = false, maximized = false, minimized_while_full_screen = false;
  bool ignore_size_change = false;
  double time = 0;
  float elapsed_time = 0;
  bool allow_shortcut_keys_when_full_screen = false, allow_shortcut_keys_when_windowed = true;
  bool shortcut_keys_allowed = false;
  bool handle_default_hot_keys = false, show_error_boxes = true;
  bool clip_cursor_when_full_screen = false, show_cursor_when_full_screen = false;
  bool automatic_adapter_change = true;
  int32_t exit_code = 0;
  bool initialized = false, window_created = false, device_created = false;
  bool init_called = false, window_creation_called = false, device_creation_called = false;
  bool device_objects_created = false, device_objects_reset = false;
  bool inside_device_callback = false, inside_main_loop = false, active = true;
  bool time_paused = false, rendering_paused = false;
  int32_t rendering_pause_count = 0, time_pause_count = 0;
  bool device_lost = false, inside_size_move = false;
  std::string window_title;
  ShellTimer timer;
  // The switch Alt+Enter runs; tests watch it through their own.
  HRESULT (*toggle_full_screen)() = ShellToggleFullScreen;
  bool thread_safe = true;
  ShellCallbacks callbacks;
  std::array<bool, 256> key_state{};    // by virtual-key code, true while down
  std::array<bool, 5> mouse_buttons{};  // left, middle, right, X1, X2
  bool notify_on_mouse_move = false;

  // ---- Device: the adapter object, the device and what the framework keeps of them ----
  std::unique_ptr<gpu::Gpu> gpu;        // made by ShellInit, released by ShellShutdown
  std::unique_ptr<gpu::Device> device;  // null while there is no device
  std::unique_ptr<ShellEnumeration> enumeration;
  gpu::SurfaceDesc back_buffer_desc{};  // refreshed after every creation and reset
  gpu::Caps caps{};                     // read after every device change
  int32_t adapter_monitor = -1;         // SDL display of the current adapter
  uint32_t full_screen_width_at_mode_change = 0, full_screen_height_at_mode_change = 0;
  uint32_t windowed_width_at_mode_change = 0, windowed_height_at_mode_change = 0;
  uint32_t windowed_style_at_mode_change = 0;  // SDL window flags of the windowed window
  ShellWindowPlacement windowed_placement;
  double last_stats_update = 0;  // seconds of the timer's absolute time
  uint32_t frames_since_stats = 0;
  float frames_per_second = 0;
  int32_t frame_number = 0;
  std::string static_stats, frame_stats, device_stats;  // kept up to date, shown nowhere
  // The framework's waits (lost device, paused rendering); tests count them instead.
  void (*sleep)(uint32_t milliseconds) = ShellSleep;

  // The window procedure's own state.
  SDL_Window* closed_window = nullptr;  // hidden by WM_CLOSE, freed once no device presents to it
  bool quit_posted = false;             // WM_DESTROY's quit: the main loop ends on it
  ShellState();
  ~ShellState();
};

// The record, made on first use. Fields are reached through ShellLocked while thread safety is
// on; the framework's own single-threaded paths read it directly.
ShellState& ShellGetState();
std::unique_lock<std::recursive_mutex> ShellLocked();
// Puts the record back to its start values (for tests).
void ShellResetState();

// Counts a pause up (true) or down (false) per side; counts stay at 0 or above.
void ShellPause(bool pause_time, bool pause_rendering);
bool ShellIsRenderingPaused();
bool ShellIsTimePaused();

// The message of a framework error code, empty for codes without one.
std::string ShellErrorMessage(HRESULT code);
// The exit code a framework error stores: 2-10 for 0x80040901-0x80040909, 1 for any other.
int32_t ShellErrorExitCode(HRESULT code);
// Stores the exit code and shows the message (when it has one and error boxes are on).
void ShellDisplayErrorMessage(HRESULT code);
int32_t ShellGetExitCode();
// The caption of the framework's boxes: the window title, "DirectX Application" when empty.
std::string ShellGetWindowTitle();
void ShellAllowShortcutKeys(bool allow);

// The application's keyboard, mouse and message callbacks; the mouse callback hears mouse moves
// only when asked to.
void ShellSetCallbackKeyboard(ShellKeyboardCallback callback, void* context);
void ShellSetCallbackMouse(ShellMouseCallback callback, bool include_mouse_move, void* context);
void ShellSetCallbackMsgProc(ShellMsgProcCallback callback, void* context);
// Stores the two flags; the window procedure and device changes apply them.
void ShellSetCursorSettings(bool show_cursor_when_full_screen, bool clip_cursor_when_full_screen);

// The game window, null before its creation and after WM_CLOSE.
SDL_Window* ShellGetWindow();
// A copy of the current device settings, all zero when there are none.
ShellDeviceSettings ShellGetDeviceSettings();
// The current frame's time and the time since the previous frame, in seconds.
double ShellGetTime();
float ShellGetElapsedTime();

// ---- Window procedure --------------------------------------------------------------------------

// The window messages the framework handles, as the SDL window delivers them (or, for the loops
// and notifications SDL does not report, as the port posts them).
enum class ShellMsg : uint8_t {
  KeyDown,
  KeyUp,
  SysKeyDown,  // a key pressed while Alt is held, and F10
  SysKeyUp,
  MouseButtonDown,  // wparam: the buttons held (mk flags), x and y in the client area
  MouseButtonUp,
  MouseWheel,  // also wheel_delta
  MouseMove,
  Size,         // wparam: kSizeRestored, kSizeMinimized or kSizeMaximized
  ActivateApp,  // wparam 1 active, 0 inactive
  Paint,
  Close,
  Destroy,
  GetMinMaxInfo,
  NcHitTest,
  SysCommand,      // wparam: the sc command
  MenuChar,        // an Alt+key that names no menu item
  PowerBroadcast,  // wparam: kPowerQuerySuspend, kPowerResumeSuspend, ...
  EnterMenuLoop,
  ExitMenuLoop,
  CaptureChanged,
  EnterSizeMove,
  ExitSizeMove,
  Move,           // the window moved, perhaps onto another monitor
  DisplayChange,  // a display was added, removed or turned
};
inline constexpr uint32_t kSizeRestored = 0, kSizeMinimized = 1, kSizeMaximized = 2;
inline constexpr uint32_t kPowerQuerySuspend = 0x0000, kPowerResumeSuspend = 0x0007;
// NcHitTest: the point is in the client area. MenuChar: close the menu without a beep.
inline constexpr intptr_t kHitClient = 1, kMenuCharClose = intptr_t(1) << 16;
// A wheel notch.
inline constexpr int32_t kWheelDelta = 120;

// Mouse-button flags of mouse messages.
namespace mk {
inline constexpr uint32_t kLButton = 0x01, kRButton = 0x02, kMButton = 0x10, kXButton1 = 0x20,
                          kXButton2 = 0x40;
}

// System commands (the low four bits are the system's own and not part of the command).
namespace sc {
inline constexpr uint32_t kSize = 0xF000, kMove = 0xF010, kMinimize = 0xF020, kMaximize = 0xF030,
                          kClose = 0xF060, kKeyMenu = 0xF100, kMonitorPower = 0xF170;
}

// Virtual-key codes the framework and the application read.
namespace vk {
inline constexpr uint32_t kBack = 0x08, kTab = 0x09, kReturn = 0x0D, kPause = 0x13, kEscape = 0x1B,
                          kSpace = 0x20, kLeft = 0x25, kUp = 0x26, kRight = 0x27, kDown = 0x28,
                          kF1 = 0x70, kF2 = 0x71, kF3 = 0x72, kF8 = 0x77, kF10 = 0x79, kF12 = 0x7B;
}

struct ShellMessage {
  ShellMsg msg = ShellMsg::KeyDown;
  uint32_t wparam = 0;        // keys: virtual-key code
  bool alt = false;           // keys: Alt was down
  int32_t client_height = 1;  // Size: the client area's height (0: a minimise seen as a restore)
  int32_t x = 0, y = 0;       // mouse messages: client coordinates
  int32_t wheel_delta = 0;    // MouseWheel: kWheelDelta per notch away from the user
};

// The virtual-key code of an SDL key, 0 for keys without one.
uint32_t ShellVirtualKey(int32_t sdl_keycode);
// The framework message an SDL event stands for, if any.
std::optional<ShellMessage> ShellTranslateEvent(const SDL_Event& event);
// The window procedure: nullopt lets default processing go on, else the message's result.
std::optional<intptr_t> ShellWndProc(const ShellMessage& m);

// Confines the cursor to the window in full screen (showing it) and releases it when windowed.
void ShellSetupCursor();
// Frees the window WM_CLOSE hid once the device no longer presents into it; the shutdown calls
// it after releasing the device.
void ShellDestroyClosedWindow();

// Device checks the window procedure runs after size and move changes.
void ShellCheckForWindowSizeChange();
void ShellCheckForWindowChangingMonitors();
