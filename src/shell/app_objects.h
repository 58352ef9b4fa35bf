#pragma once
// The objects the application main owns and the frame callbacks use: the sound device, the three
// renderer managers and the render-target view they share, and the console game's calls that the
// frame callbacks make. Null until the application main has made them.
#include <cstdint>

#include "emu/gs/vertex_manager.h"
#include "emu/render/gs_renderer.h"
#include "emu/texture/texture_cache.h"
#include "shell/app_target_views.h"
#include "shell/sound_device.h"

// The sound device as frame pacing reads it (stream positions).
extern SoundDeviceInterface* AppSoundDevice;
extern GsRenderer* AppRenderManager;
extern TextureCache* AppTextureManager;
extern VertexManager* AppVertexManager;
extern AppTargetSet* AppTargets;

// The console game's frame as the frame callbacks run it; the application main points these at
// the system object's functions, tests at their own. A null call is not made.
struct AppGameCalls {
  void (*frame)() = nullptr;            // one game frame
  void (*frame_end)() = nullptr;        // the end of every host frame
  void (*ot_send)(uint32_t) = nullptr;  // draws one ordering table
};
AppGameCalls& AppGetGameCalls();
