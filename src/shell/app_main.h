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

// The application main: returns the framework's exit code. The command line is not used.
int32_t AppMain(const char* command_line);

// The program entry: 0 at once, before any window, while another instance runs; else 0 after the
// application main has ended, unless the start failed.
int32_t AppEntry(const char* command_line);
