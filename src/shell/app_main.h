#pragma once
// The program's entry and its application main: one instance per user, then the whole system
// brought up in a fixed order, the framework's main loop, and the teardown in reverse.
#include <cstdint>
#include <filesystem>
#include <memory>

#include "emu/render/gs_renderer.h"
#include "emu/texture/texture_cache.h"
#include "emu/vertex/vertex_manager.h"
#include "shell/input_device.h"
#include "shell/sound_device.h"

// The game's initialisation reads it to choose its first area.
extern uint16_t AreaStartCode;
inline constexpr uint16_t kAreaStartCode = 0x209;

// The name of the one-instance lock.
inline constexpr const char* kAppInstanceName = "VALDERAN3 PC";
// The exit code of a start that could not make one of its objects.
inline constexpr int32_t kAppExitStartFailed = 1;

// The factories the application main makes its objects with; each returns null on failure.
// Tests put their own in to make one fail.
struct AppFactories {
  SoundDevice* (*sound)();
  std::unique_ptr<GsRenderer> (*render)(RenderTargetSet* targets);
  std::unique_ptr<TextureCache> (*texture)(TexRenderTargets* targets);
  std::unique_ptr<VertexManager> (*vertex)();
  InputDevice* (*input)();
};
AppFactories AppDefaultFactories();
AppFactories& AppGetFactories();

// The memory map as debug lines under the tag "MEM", with console addresses.
void AppPrintMemoryMap();

// The objects the application main makes, deleted in reverse order of their making.
class AppTargetSet;
struct AppObjects {
  AppObjects();
  ~AppObjects();
  std::unique_ptr<SoundDevice> sound;
  std::unique_ptr<AppTargetSet> targets;
  std::unique_ptr<GsRenderer> render;
  std::unique_ptr<TextureCache> texture;
  std::unique_ptr<VertexManager> vertex;
  std::unique_ptr<InputDevice> input;
};

// What the entry does before the application main: the start area code and the memory map.
void AppEntrySetup();

// The application main up to its main loop: the framework's callbacks and window, the sound
// device and the renderer managers, the device, the game's system initialisation and the input
// device, in that order. False when one of the objects could not be made (the player has been
// told which); what was made is in `objects` either way.
bool AppStart(AppObjects& objects);

// The application main's teardown after ShellShutdown: each object that exists is unregistered
// and deleted, then the sub-processor heap is freed.
void AppTearDown(AppObjects& objects);

// The application main: returns the framework's exit code. The command line is not used.
int32_t AppMain(const char* command_line);

// The program entry: 0 at once, before any window, while another instance runs; else 0 after the
// application main has ended, unless the start failed.
int32_t AppEntry(const char* command_line);
