#include "shell/app_main.h"

#include <SDL.h>

#include <cstdlib>
#include <string>

#include "class/c_system.h"
#include "diag/dbg_output.h"
#include "emu/gs/render_manager.h"
#include "emu/gs/texture_manager.h"
#include "emu/memory/memory_map.h"
#include "emu/vif/vif1.h"
#include "game/resource/c_resource.h"
#include "platform/os/instance_lock.h"
#include "platform/os/message_box.h"
#include "sdk/movie_player.h"
#include "sdk/pad2.h"
#include "sdk/sif.h"
#include "shell/app_device_callbacks.h"
#include "shell/app_messages.h"
#include "shell/app_objects.h"
#include "shell/app_target_views.h"
#include "shell/app_timer.h"
#include "shell/frame_pacing.h"
#include "shell/framework_core.h"
#include "shell/framework_main_loop.h"
#include "shell/movie_manager.h"
#include "shell/pacing_stats.h"
#include "shell/stream_host.h"
#include "shell/system_hooks.h"

uint16_t AreaStartCode = 0;

namespace {

using Owned = AppObjects;

std::unique_ptr<TextureCache> make_texture_cache(TexRenderTargets* targets) {
  return CreateTextureManager(targets);
}

// A factory's null ends the start: the player is told what could not be made.
void report_start_failure(const char* what) {
  const std::string text = std::string("The game cannot start: ") + what + " could not be made.";
  os::message_box(ShellGetWindow(), text, ShellGetWindowTitle(), os::BoxIcon::Error);
}

void register_callbacks() {
  ShellSetCallbackDeviceCreated(AppOnCreateDevice, nullptr);
  ShellSetCallbackDeviceReset(AppOnResetDevice, nullptr);
  ShellSetCallbackDeviceLost(AppOnLostDevice, nullptr);
  ShellSetCallbackDeviceDestroyed(AppOnDestroyDevice, nullptr);
  ShellSetCallbackMsgProc(AppMsgProc, nullptr);
  ShellSetCallbackKeyboard(AppOnKeyboard, nullptr);
  ShellSetCallbackFrameRender(AppOnFrameRender, nullptr);
  ShellSetCallbackFrameMove(AppOnFrameMove, nullptr);
}

// The sound device, the renderer managers and the kept memory picture. False when one of the
// objects could not be made.
bool make_managers(Owned& o) {
  const AppFactories& make = AppGetFactories();
  o.sound.reset(make.sound ? make.sound() : nullptr);
  if (!o.sound) {
    report_start_failure("the sound device");
    return false;
  }
  // A device without sound still runs the game: every sound call then does nothing.
  o.sound->SoundStartNotifyThread(ShellGetWindow());
  AppSoundDevice = o.sound.get();
  SoundRegisterStreamHost(o.sound.get());
  ShellSoundManager* mixer = o.sound->manager();
  MovieSetAudioDevice(mixer ? mixer->device() : nullptr);

  AppDeviceState& device_state = AppGetDeviceState();
  o.targets = std::make_unique<AppTargetSet>(device_state);
  AppTargets = o.targets.get();

  o.render = make.render ? make.render(o.targets.get()) : nullptr;
  if (!o.render) {
    report_start_failure("the render manager");
    return false;
  }
  AppRenderManager = o.render.get();
  g_render_manager = o.render.get();
  device_state.render_manager = o.render.get();

  o.texture = make.texture ? make.texture(o.targets.get()) : nullptr;
  if (!o.texture) {
    report_start_failure("the texture manager");
    return false;
  }
  AppTextureManager = o.texture.get();
  g_texture_manager = o.texture.get();
  g_texture_cache = o.texture.get();
  device_state.texture_manager = o.texture.get();

  o.vertex = make.vertex ? make.vertex() : nullptr;
  if (!o.vertex) {
    report_start_failure("the vertex manager");
    return false;
  }
  AppVertexManager = o.vertex.get();
  g_vertex_manager = o.vertex.get();
  device_state.vertex_manager = o.vertex.get();

  // The picture render command 2 keeps in memory outlives a change of device.
  o.render->RenderKeepTexture(o.render->memory_picture_variable());
  MovieRegisterPlayerHost();
  return true;
}

bool make_input(Owned& o) {
  const AppFactories& make = AppGetFactories();
  o.input.reset(make.input ? make.input() : nullptr);
  if (!o.input) {
    report_start_failure("the input device");
    return false;
  }
  o.input->Create(ShellGetWindow(), g_System.language_code);
  AppInputDevice = o.input.get();
  Pad2SetSource(o.input.get());
  return true;
}

}  // namespace

// Unregisters each object from everything that reaches it, then deletes it; only what exists.
void AppTearDown(AppObjects& o) {
  if (o.input) {
    Pad2SetSource(nullptr);
    AppInputDevice = nullptr;
    o.input.reset();
  }
  AppDeviceState& device_state = AppGetDeviceState();
  if (o.vertex) {
    g_vertex_manager = nullptr;
    AppVertexManager = nullptr;
    device_state.vertex_manager = nullptr;
    o.vertex.reset();
  }
  if (o.texture) {
    g_texture_cache = nullptr;
    g_texture_manager = nullptr;
    AppTextureManager = nullptr;
    device_state.texture_manager = nullptr;
    o.texture.reset();
  }
  if (o.render) {
    g_render_manager = nullptr;
    AppRenderManager = nullptr;
    device_state.render_manager = nullptr;
    o.render.reset();
  }
  AppTargets = nullptr;
  o.targets.reset();
  // The movie's sound plays through the sound device's mixer: the movie goes first.
  SfdDeleteMovieManager();
  if (o.sound) {
    MovieSetAudioDevice(nullptr);
    SoundRegisterStreamHost(nullptr);
    AppSoundDevice = nullptr;
    o.sound.reset();
  }
  AppGetGameCalls() = {};
  SifFreeIopHeapAll();
}

namespace {

void print_pacing_line() {
  const char* frames = std::getenv("VDR3_FRAMES");
  if (!frames || !*frames) return;
  std::printf("%s\n",
              PacingLine(PacingSummarize(ShellGetFrameNumber(), PacingIntervals())).c_str());
  std::fflush(stdout);
}

}  // namespace

AppFactories AppDefaultFactories() {
  return {SoundCreateDevice, CreateRenderManager, make_texture_cache, VtxCreateManager,
          CreateInputDevice};
}

AppFactories& AppGetFactories() {
  static AppFactories f = AppDefaultFactories();
  return f;
}

void AppPrintMemoryMap() {
  auto as_pointer = [](uint32_t console_address) {
    return reinterpret_cast<void*>(uintptr_t(console_address));
  };
  DbgPrintTagged("MEM", "MEM BASE = %x\n", emu::kMainBase);
  DbgPrintTagged("MEM", "MEM FREE WORK BASE = %x\n", emu::kMainBase);
  DbgPrintTagged("MEM", "MEM_PACKET_0 = %p\n", as_pointer(g_SysBlocks.packet_area));
  DbgPrintTagged("MEM", "SCRATCH PAD = %p\n", as_pointer(emu::kScratchBase));
  DbgPrintTagged("MEM", "VRAM_ADR_STENCIL = %x\n", 0x200u);
  DbgPrintTagged("MEM", "VRAM_ADR_STENCIL = %x\n", 0x20u);
  DbgPrintTagged("MEM", "VRAM_ADR_ZBUFF = %x\n", 0xb00u);
}

AppObjects::AppObjects() = default;
AppObjects::~AppObjects() = default;

void AppEntrySetup() {
  AreaStartCode = kAreaStartCode;
  AppPrintMemoryMap();
}

bool AppStart(AppObjects& owned) {
  // Sleeps already have millisecond resolution here: nothing to set for the timer.
  register_callbacks();
  ShellSetCursorSettings(false, true);
  ShellInit(true, true);
  ShellCreateWindow("vdr3");
  AppTimer(kAppTimerStart);
  // No input method composes text over the game.
  SDL_StopTextInput();

  bool started = make_managers(owned);
  if (started) {
    ShellCreateDevice(0, true, 800, 600, AppIsDeviceAcceptable, AppModifyDeviceSettings, nullptr);
    AppGetGameCalls() = {.frame = sys_frame, .frame_end = sys_frame_end, .ot_send = sys_ot_send};
    // The resource manager's areas are static memory of the game: carved before it starts.
    started = res_init();
    if (!started) report_start_failure("the resource areas");
  }
  if (started) {
    // The micro programs' call symbols, which every model chain copies, before anything loads.
    EmuInitMicroProgramTags();
    AppInstallSystemHooks();
    sys_init();
    started = make_input(owned);
  }
  return started;
}

int32_t AppMain(const char* /*command_line*/) {
  AppObjects owned;
  const bool started = AppStart(owned);
  if (started) ShellMainLoop();

  ShellShutdown(started ? 0 : kAppExitStartFailed);
  if (started) print_pacing_line();
  AppTearDown(owned);
  return ShellGetExitCode();
}

int32_t AppEntry(const char* command_line) {
  // A second instance ends at once and shows nothing.
  std::unique_ptr<os::InstanceLock> lock = os::InstanceLock::acquire(kAppInstanceName);
  if (!lock) return 0;
  AppEntrySetup();
  const int32_t exit_code = AppMain(command_line);
  return exit_code == kAppExitStartFailed ? exit_code : 0;
}
