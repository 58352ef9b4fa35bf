#include "shell/framework_main_loop.h"

#include <SDL.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

uint8_t SkipPresent = 0;

namespace {

struct Environment {
  std::unique_ptr<gpu::Gpu> gpu;
  std::unique_ptr<gpu::Device> device;
  uint64_t frame_number = 0;
  bool presented = false;
};

Environment& env() {
  static Environment e;
  return e;
}

// The main loop's refusals keep an earlier, more telling exit code.
HRESULT refuse(HRESULT hr) {
  ShellState& s = ShellGetState();
  if (s.exit_code == 0 || s.exit_code == 11) s.exit_code = 1;
  return hr;
}

void cleanup_3d_environment() {
  ShellState& s = ShellGetState();
  Environment& e = env();
  s.inside_device_callback = true;
  if (s.device_objects_reset && s.callbacks.lost.fn) s.callbacks.lost.fn(s.callbacks.lost.context);
  s.device_objects_reset = false;
  if (s.device_objects_created && s.callbacks.destroyed.fn)
    s.callbacks.destroyed.fn(s.callbacks.destroyed.context);
  s.device_objects_created = false;
  s.inside_device_callback = false;
  e.device.reset();
  s.device_created = false;
  s.current_settings.reset();
}

HRESULT create_3d_environment(const ShellDeviceSettings& settings) {
  ShellState& s = ShellGetState();
  Environment& e = env();
  gpu::PresentParams pp = settings.pp;
  pp.window = s.window;
  if (s.window) {
    // The window was made at its default size; the windowed back buffer decides its client area.
    if (pp.windowed && pp.back_buffer_width && pp.back_buffer_height)
      SDL_SetWindowSize(s.window, int(pp.back_buffer_width), int(pp.back_buffer_height));
    SDL_ShowWindow(s.window);
  }
  e.device = e.gpu->create_device(settings.adapter_ordinal, settings.device_type, pp);
  if (!e.device) {
    ShellDisplayErrorMessage(kShellErrCreatingDevice);
    return kShellErrCreatingDevice;
  }
  s.current_settings = std::make_unique<ShellDeviceSettings>(settings);
  s.current_settings->pp = e.device->present_params();
  s.device_created = true;
  e.frame_number = 0;
  e.presented = false;
  ShellAllowShortcutKeys(pp.windowed ? s.allow_shortcut_keys_when_windowed
                                     : s.allow_shortcut_keys_when_full_screen);

  const gpu::SurfaceDesc back_buffer = e.device->get_back_buffer(0)->desc();
  HRESULT hr = S_OK;
  s.inside_device_callback = true;
  if (s.callbacks.created.fn)
    hr = s.callbacks.created.fn(e.device.get(), back_buffer, s.callbacks.created.context);
  s.inside_device_callback = false;
  if (FAILED(hr)) {
    cleanup_3d_environment();
    ShellDisplayErrorMessage(kShellErrCreatingDeviceObjects);
    return kShellErrCreatingDeviceObjects;
  }
  s.device_objects_created = true;
  s.inside_device_callback = true;
  if (s.callbacks.reset.fn)
    hr = s.callbacks.reset.fn(e.device.get(), back_buffer, s.callbacks.reset.context);
  s.inside_device_callback = false;
  if (FAILED(hr)) {
    cleanup_3d_environment();
    ShellDisplayErrorMessage(kShellErrResettingDeviceObjects);
    return kShellErrResettingDeviceObjects;
  }
  s.device_objects_reset = true;
  return S_OK;
}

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

gpu::Device* ShellGetDevice() { return env().device.get(); }
uint64_t ShellGetFrameNumber() { return env().frame_number; }

HRESULT ShellInit(bool handle_default_hot_keys, bool show_error_boxes) {
  ShellState& s = ShellGetState();
  s.init_called = true;
  s.handle_default_hot_keys = handle_default_hot_keys;
  s.show_error_boxes = show_error_boxes;
  Environment& e = env();
  if (!e.gpu) e.gpu = gpu::create_gpu();
  if (!e.gpu) {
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
    if (s.init_called) return E_FAIL;
    if (HRESULT hr = ShellInit(true, true); FAILED(hr)) return hr;
  }
  if (s.window) return S_OK;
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
  s.device_creation_called = true;
  if (!s.window_created) {
    if (s.window_creation_called) return E_FAIL;
    if (HRESULT hr = ShellCreateWindow("Direct3D Window"); FAILED(hr)) return hr;
  }
  const gpu::Gpu& g = *env().gpu;
  AcceptableCallback accept;
  if (acceptable)
    accept = [&](const gpu::Caps& caps, gpu::Format af, gpu::Format bbf, bool w) {
      return acceptable(g, caps, af, bbf, w, context);
    };
  const ShellEnumeration enumeration = ShellBuildEnumeration(g, accept);

  ShellDeviceSettings in = ShellZeroDeviceSettings();
  in.adapter_ordinal = adapter_ordinal;
  in.pp.windowed = windowed;
  in.pp.back_buffer_width = width;
  in.pp.back_buffer_height = height;
  ShellMatchOptions match;
  match.adapter_ordinal = MatchType::PreserveInput;
  match.windowed = MatchType::PreserveInput;
  match.resolution = MatchType::ClosestToInput;
  ShellDeviceSettings settings;
  HRESULT hr = ShellFindValidDeviceSettings(enumeration, ShellReadDesktopModes(g, enumeration),
                                            &settings, in, match);
  if (FAILED(hr)) {
    ShellDisplayErrorMessage(hr);
    return hr;
  }
  if (modify) {
    gpu::Caps caps;
    if (g.device_caps(settings.adapter_ordinal, settings.device_type, &caps) != gpu::kOk)
      return kShellErrNoCompatibleDevice;
    s.inside_device_callback = true;
    const bool keep = modify(&settings, caps, enumeration, context);
    s.inside_device_callback = false;
    if (!keep) return E_ABORT;
  }
  return create_3d_environment(settings);
}

void ShellRender3DEnvironment() {
  ShellState& s = ShellGetState();
  Environment& e = env();
  if (!e.device) return;
  // GL devices are never lost, so the wait is only ever the paused one.
  if (s.device_lost || ShellIsRenderingPaused()) SDL_Delay(100);
  s.time = s.timer.time();
  s.elapsed_time = s.timer.elapsed_time();
  if (s.callbacks.frame_move.fn)
    s.callbacks.frame_move.fn(e.device.get(), s.time, s.elapsed_time,
                              s.callbacks.frame_move.context);
  if (!e.device) return;
  if (!ShellIsRenderingPaused()) {
    if (s.callbacks.frame_render.fn)
      s.callbacks.frame_render.fn(e.device.get(), s.time, s.elapsed_time,
                                  s.callbacks.frame_render.context);
    if (!e.device) return;
    if (!SkipPresent && e.device->present() == gpu::kOk) e.presented = true;
  }
  ++e.frame_number;
}

HRESULT ShellMainLoop() {
  ShellState& s = ShellGetState();
  if (s.inside_device_callback || s.inside_main_loop) return refuse(E_FAIL);
  s.inside_main_loop = true;
  HRESULT result = S_OK;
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

  Environment& e = env();
  const uint64_t frame_limit = env_count("VDR3_FRAMES");
  const uint64_t first_frame = e.frame_number;
  for (bool quit = false; !quit && !s.quit_posted;) {
    SDL_Event event;
    if (SDL_PollEvent(&event)) {
      if (is_close(event))
        quit = true;
      else if (auto m = ShellTranslateEvent(event))
        ShellWndProc(*m);
      continue;
    }
    ShellRender3DEnvironment();
    // A shutdown from inside a callback takes the device away.
    if (!e.device || (frame_limit && e.frame_number - first_frame >= frame_limit)) quit = true;
  }
  if (const char* path = std::getenv("VDR3_SCREENSHOT"); path && *path) {
    if (!ShellWriteScreenshot(path))
      std::fprintf(stderr, "vdr3: no screenshot written to %s\n", path);
  }
  s.inside_main_loop = false;
  return S_OK;
}

bool ShellWriteScreenshot(const char* path) {
  Environment& e = env();
  if (!e.device || !e.presented) return false;
  // Back buffer 1 holds the last presented frame; 0 may hold a skipped one.
  gpu::Surface* shown = e.device->get_back_buffer(1);
  if (!shown) return false;
  const gpu::SurfaceDesc d = shown->desc();
  auto mem =
      e.device->create_offscreen_plain_surface(d.width, d.height, d.format, gpu::Pool::SystemMem);
  if (!mem || e.device->get_render_target_data(shown, mem.get()) != gpu::kOk) return false;
  gpu::LockedRect lr;
  if (mem->lock_rect(&lr, nullptr, 0) != gpu::kOk) return false;
  // D3DCOLOR pixels: B, G, R, A in memory; the alpha of a back buffer is not part of the picture.
  std::vector<uint8_t> rgb(size_t(d.width) * d.height * 3);
  for (uint32_t y = 0; y < d.height; ++y) {
    const uint8_t* src = static_cast<const uint8_t*>(lr.bits) + size_t(y) * lr.pitch;
    uint8_t* dst = &rgb[size_t(y) * d.width * 3];
    for (uint32_t x = 0; x < d.width; ++x, src += 4, dst += 3) {
      dst[0] = src[2];
      dst[1] = src[1];
      dst[2] = src[0];
    }
  }
  mem->unlock_rect();
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = d.width;
  image.height = d.height;
  image.format = PNG_FORMAT_RGB;
  const bool ok = png_image_write_to_file(&image, path, 0, rgb.data(), 0, nullptr) != 0;
  png_image_free(&image);
  return ok;
}

void ShellShutdown(int32_t exit_code) {
  ShellState& s = ShellGetState();
  s.exit_code = exit_code;
  // The device's GL objects go while its window still exists.
  cleanup_3d_environment();
  ShellDestroyClosedWindow();
  if (s.window) {
    SDL_DestroyWindow(s.window);
    s.window = nullptr;
    s.window_created = false;
  }
  ShellAllowShortcutKeys(true);
  Environment& e = env();
  e.gpu.reset();
  s.initialized = false;
}
