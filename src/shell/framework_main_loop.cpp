/*
 * Carries an application from setup to shutdown: it makes the adapter object, the window and the
 * device, runs frames until something ends the loop, and tears all of it down. The stages build on
 * one another, and a stage called early runs the missing earlier ones with defaults, unless one of
 * those was already tried and failed. Progress flags, callbacks and timing live in the shared
 * state record, which the stages check and update. A loop pass handles one window event or runs
 * one frame: device recovery, frame move, frame render, then present.
 */
#include "shell/framework_main_loop.h"

#include <SDL.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/os/clock.h"
#include "shell/framework_device.h"
#include "shell/pacing_stats.h"

// Nonzero leaves the rendered frame unpresented. The frame is still counted, and the picture last
// shown stays on the screen.
uint8_t SkipPresent = 0;

namespace {

// Whether a frame was shown since the device was made (the screenshot needs one).
bool& presented() {
  static bool p = false;
  return p;
}

// The main loop's refusals keep an earlier, more telling exit code.
HRESULT refuse(HRESULT hr) {
  ShellState& s = ShellGetState();
  // 0 and 11 are the codes that give way to 1; another nonzero code stays as it was.
  if (s.exit_code == 0 || s.exit_code == 11) s.exit_code = 1;
  return hr;
}

// Averages over the time since the last update, which is a little more than a second: 90 frames in
// 1.5 seconds give 60.00 fps. Until a second has passed, the old figure and text stay.
void update_frame_stats() {
  ShellState& s = ShellGetState();
  ++s.frames_since_stats;
  const double now = s.timer.absolute_time();
  if (now - s.last_stats_update <= 1.0) return;
  s.frames_per_second = float(s.frames_since_stats / (now - s.last_stats_update));
  char text[256];
  std::snprintf(text, sizeof text, "%.2f fps (%ux%u), %s", double(s.frames_per_second),
                s.back_buffer_desc.width, s.back_buffer_desc.height, s.static_stats.c_str());
  s.frame_stats = text;
  s.last_stats_update = now;
  s.frames_since_stats = 0;
}

// An unset variable and one that does not start with a number both give 0, which the main loop
// takes as no limit.
uint64_t env_count(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::strtoull(v, nullptr, 10) : 0;
}

bool is_close(const SDL_Event& e) { return e.type == SDL_QUIT; }

}  // namespace

static ShellCallbacks& callbacks() { return ShellGetState().callbacks; }

void ShellSetCallbackDeviceCreated(ShellDeviceCallback cb, void* ctx) {
  callbacks().created = {cb, ctx};
}
void ShellSetCallbackDeviceReset(ShellDeviceCallback cb, void* ctx) {
  callbacks().reset = {cb, ctx};
}
void ShellSetCallbackDeviceLost(ShellDeviceEventCallback cb, void* ctx) {
  callbacks().lost = {cb, ctx};
}
void ShellSetCallbackDeviceDestroyed(ShellDeviceEventCallback cb, void* ctx) {
  callbacks().destroyed = {cb, ctx};
}
void ShellSetCallbackFrameMove(ShellFrameCallback cb, void* ctx) {
  callbacks().frame_move = {cb, ctx};
}
void ShellSetCallbackFrameRender(ShellFrameCallback cb, void* ctx) {
  callbacks().frame_render = {cb, ctx};
}

gpu::Device* ShellGetDevice() { return ShellGetState().device.get(); }
// Gives the low 32 bits of the counter, so the number starts again at 0 after 4294967295.
uint64_t ShellGetFrameNumber() { return uint32_t(ShellGetState().frame_number); }

HRESULT ShellInit(bool handle_default_hot_keys, bool show_error_boxes) {
  ShellState& s = ShellGetState();
  // Set before anything can fail, so that ShellCreateWindow can tell a failed init from one that
  // was not tried and does not repeat it.
  s.init_called = true;
  s.handle_default_hot_keys = handle_default_hot_keys;
  s.show_error_boxes = show_error_boxes;
  // An adapter object already in the state is kept, so a second init does not replace it under a
  // live device.
  if (!s.gpu) s.gpu = ShellMakeGpu();
  if (!s.gpu) {
    ShellDisplayErrorMessage(kShellErrNoDirect3D);
    return kShellErrNoDirect3D;
  }
  s.timer.reset();
  s.initialized = true;
  return S_OK;
}

HRESULT ShellCreateWindow(const char* title) {
  ShellState& s = ShellGetState();
  if (s.inside_device_callback) return E_FAIL;
  s.window_creation_called = true;
  if (!s.initialized) {
    // Init was called but is not in effect, so the caller has to deal with it; the default init
    // below is for programs that skipped the step.
    if (s.init_called) return E_FAIL;
    if (HRESULT hr = ShellInit(true, true); FAILED(hr)) return hr;
  }
  // A repeated call succeeds and keeps the existing window with its old title.
  if (s.window) return S_OK;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return E_FAIL;
  s.window_title = title ? title : "";
  // Hidden until the device has sized it, so it never shows at the wrong size.
  s.window =
      SDL_CreateWindow(s.window_title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                       640, 480, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (!s.window) return E_FAIL;
  s.window_created = true;
  ShellWndProc({.msg = ShellMsg::GetMinMaxInfo});
  return S_OK;
}

HRESULT ShellCreateDevice(uint32_t adapter_ordinal, bool windowed, uint32_t width, uint32_t height,
                          ShellAcceptableCallback acceptable, ShellModifyCallback modify,
                          void* context) {
  ShellState& s = ShellGetState();
  if (s.inside_device_callback) return E_FAIL;
  // Stored before ShellChangeDevice runs below, because the modify callback may change or veto the
  // settings there.
  s.callbacks.acceptable = {acceptable, context};
  s.callbacks.modify = {modify, context};
  s.device_creation_called = true;
  if (!s.window_created) {
    if (s.window_creation_called) return E_FAIL;
    if (HRESULT hr = ShellCreateWindow("Direct3D Window"); FAILED(hr)) return hr;
  }
  // Forced, so the match below works from the adapters as they are now and not from an earlier
  // list.
  ShellGetEnumeration(true);

  ShellDeviceSettings in = ShellZeroDeviceSettings();
  in.adapter_ordinal = adapter_ordinal;
  in.pp.windowed = windowed;
  in.pp.back_buffer_width = width;
  in.pp.back_buffer_height = height;
  ShellMatchOptions match;
  // The adapter and the windowed choice are kept as asked, while the size may move to the nearest
  // one available.
  match.adapter_ordinal = MatchType::PreserveInput;
  match.windowed = MatchType::PreserveInput;
  match.resolution = MatchType::ClosestToInput;
  ShellDeviceSettings settings;
  HRESULT hr = ShellFindValidDeviceSettings(&settings, in, match);
  if (FAILED(hr)) {
    ShellDisplayErrorMessage(hr);
    return hr;
  }
  // The new device has shown nothing yet, so screenshots are refused until its first successful
  // present.
  presented() = false;
  return ShellChangeDevice(settings, false, true);
}

void ShellRender3DEnvironment() {
  ShellState& s = ShellGetState();
  if (!s.device) return;
  // An inactive window takes no wait: the windowed game runs on behind other windows.
  if (s.device_lost || ShellIsRenderingPaused()) s.sleep(100);
  // While rendering is paused, recovery waits, and the frame goes on to frame move with the device
  // still lost.
  if (s.device_lost && !ShellIsRenderingPaused() && !ShellRecoverLostDevice()) return;

  // Read once, after any recovery, so that frame move and frame render see the same time.
  s.time = s.timer.time();
  s.elapsed_time = s.timer.elapsed_time();
  update_frame_stats();

  // Frame move runs also while rendering is paused, so the game's input and timing go on.
  if (s.callbacks.frame_move.fn)
    s.callbacks.frame_move.fn(s.device.get(), s.time, s.elapsed_time,
                              s.callbacks.frame_move.context);
  if (!s.device) return;  // shut down from inside
  // Asked afresh, since frame move may have paused or resumed rendering.
  if (!ShellIsRenderingPaused()) {
    if (s.callbacks.frame_render.fn)
      s.callbacks.frame_render.fn(s.device.get(), s.time, s.elapsed_time,
                                  s.callbacks.frame_render.context);
    if (!s.device) return;
    if (!SkipPresent) ShellPresent(s.device.get());
  }
  // Paused and unpresented frames count too; a frame that ended early in recovery does not.
  ++s.frame_number;
}

// An internal driver error is treated like a lost device, so the next unpaused frame goes through
// recovery.
void ShellPresent(gpu::Device* device) {
  const gpu::HResult r = device->present();
  // Other failures are ignored: the next frame presents again.
  if (r == gpu::kDeviceLost || r == gpu::kDriverInternalError) ShellGetState().device_lost = true;
  if (r == gpu::kOk) {
    presented() = true;
    PacingNotePresent(os::clock_seconds());
  }
}

HRESULT ShellMainLoop() {
  ShellState& s = ShellGetState();
  if (s.inside_device_callback || s.inside_main_loop) return refuse(E_FAIL);
  // Refuses a nested loop started from a callback; every return below this point has to clear it.
  s.inside_main_loop = true;
  HRESULT result = S_OK;
  // A program that never asked for a device gets a 640 by 480 window on adapter 0. If creation was
  // tried and left no device, the loop refuses to start.
  if (!s.device_created) {
    if (s.device_creation_called)
      result = E_FAIL;
    else
      result = ShellCreateDevice(0, true, 640, 480, nullptr, nullptr, nullptr);
  }
  if (SUCCEEDED(result) && !(s.initialized && s.window_created && s.device_created))
    result = E_FAIL;
  if (FAILED(result)) {
    s.inside_main_loop = false;
    return refuse(result);
  }

  const uint64_t frame_limit = env_count("VDR3_FRAMES");
  // The limit counts this loop's frames: starting at frame 40 with a limit of 100, the loop ends
  // at frame 140.
  const uint64_t first_frame = ShellGetFrameNumber();
  for (bool quit = false; !quit && !s.quit_posted;) {
    SDL_Event event;
    if (SDL_PollEvent(&event)) {
      if (is_close(event))
        quit = true;
      else if (auto m = ShellTranslateEvent(event))
        ShellWndProc(*m);
      // Goes back for the next event, so the queue is emptied before a frame is run.
      continue;
    }
    ShellRender3DEnvironment();
    // A shutdown from inside a callback takes the device away.
    if (!s.device || (frame_limit && ShellGetFrameNumber() - first_frame >= frame_limit))
      quit = true;
  }
  if (const char* path = std::getenv("VDR3_SCREENSHOT"); path && *path) {
    if (!ShellWriteScreenshot(path))
      std::fprintf(stderr, "vdr3: no screenshot written to %s\n", path);
  }
  s.inside_main_loop = false;
  return S_OK;
}

bool ShellWriteScreenshot(const char* path) {
  gpu::Device* device = ShellGetDevice();
  if (!device || !presented()) return false;
  // Back buffer 1 holds the last presented frame; 0 may hold a skipped one.
  gpu::Surface* shown = device->get_back_buffer(1);
  if (!shown) return false;
  const gpu::SurfaceDesc d = shown->desc();
  auto mem =
      device->create_offscreen_plain_surface(d.width, d.height, d.format, gpu::Pool::SystemMem);
  // The pixels are read through a copy in system memory, which has the back buffer's size and
  // format.
  if (!mem || device->get_render_target_data(shown, mem.get()) != gpu::kOk) return false;
  gpu::LockedRect lr;
  if (mem->lock_rect(&lr, nullptr, 0) != gpu::kOk) return false;
  // D3DCOLOR pixels: B, G, R, A in memory; the alpha of a back buffer is not part of the picture.
  // What the window shows: the frame moved by the shown offset, black where the move uncovers it.
  int32_t dx = 0, dy = 0;
  device->shown_offset(&dx, &dy);
  // Starts out black, so pixels skipped below need no writing.
  std::vector<uint8_t> rgb(size_t(d.width) * d.height * 3, 0);
  for (uint32_t y = 0; y < d.height; ++y) {
    // Maps a shown pixel back to its source. With an offset of 10, row 4 would come from row -6
    // and stays black, while row 10 takes row 0.
    const int64_t from_y = int64_t(y) - dy;
    if (from_y < 0 || from_y >= int64_t(d.height)) continue;
    // Source rows are pitch bytes apart, which may be more than width times 4; the output rows are
    // packed.
    const uint8_t* row = static_cast<const uint8_t*>(lr.bits) + size_t(from_y) * lr.pitch;
    uint8_t* dst = &rgb[size_t(y) * d.width * 3];
    for (uint32_t x = 0; x < d.width; ++x, dst += 3) {
      const int64_t from_x = int64_t(x) - dx;
      if (from_x < 0 || from_x >= int64_t(d.width)) continue;
      const uint8_t* src = row + size_t(from_x) * 4;
      dst[0] = src[2];
      dst[1] = src[1];
      dst[2] = src[0];
    }
  }
  mem->unlock_rect();
  png_image image;
  // libpng's simplified interface requires a cleared structure with its version set before use.
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = d.width;
  image.height = d.height;
  image.format = PNG_FORMAT_RGB;
  // A row stride of 0 tells libpng that the rows are packed without padding.
  const bool ok = png_image_write_to_file(&image, path, 0, rgb.data(), 0, nullptr) != 0;
  png_image_free(&image);
  return ok;
}

void ShellShutdown(int32_t exit_code) {
  ShellState& s = ShellGetState();
  s.exit_code = exit_code;
  // The device's GL objects go while its window still exists.
  ShellCleanup3DEnvironment(true);
  ShellDestroyClosedWindow();
  if (s.window) {
    SDL_DestroyWindow(s.window);
    s.window = nullptr;
    s.window_created = false;
  }
  ShellAllowShortcutKeys(true);
  // The enumeration goes before the adapter object it was built from, and both go after the
  // device.
  s.enumeration.reset();
  s.gpu.reset();
  s.initialized = false;
}
