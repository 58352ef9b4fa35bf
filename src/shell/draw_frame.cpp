// The frame render's body: clear the targets, draw the previous game frame's ordering table
// through the graphics emulation, then a playing movie over it.
#include <mutex>

#include "class/c_system.h"
#include "class/c_system_gs.h"
#include "game/player/player_data.h"
#include "sdk/movie_player.h"
#include "shell/app_device_callbacks.h"
#include "shell/app_objects.h"
#include "shell/frame_pacing.h"
#include "shell/movie_manager.h"

namespace {

// Depth clears to 0.0: the GS depth test GEQUAL passes the nearer, larger values. The stencil is
// cleared only where the depth surface has one: a device refuses the whole clear otherwise, and
// the frame would keep the last one's colours and depths.
void clear_all(gpu::Device* device, gpu::Surface* depth) {
  uint32_t flags = gpu::clear::kTarget;
  if (depth) flags |= gpu::clear::kZBuffer;
  if (depth && gpu::format_stencil_bits(depth->desc().format) != 0) flags |= gpu::clear::kStencil;
  device->clear(0, nullptr, flags, 0, 0.0f, 0);
}

void clear_targets(gpu::Device* device, gpu::Surface* back_buffer, gpu::Surface* depth) {
  const AppRenderTargets& targets = AppGetDeviceState().targets;
  device->set_depth_stencil_surface(nullptr);
  if (RenderTargetRecord* half = targets.cell(0, 1); half && half->surface) {
    device->set_render_target(0, half->surface);
    device->set_depth_stencil_surface(targets.offscreen_depth());
    clear_all(device, targets.offscreen_depth());
  }
  if (back_buffer) device->set_render_target(0, back_buffer);
  device->set_depth_stencil_surface(depth);
  clear_all(device, depth);
}

// The movie frame over the whole back buffer, or letterboxed to the picture's 384 of 480 lines.
void draw_movie(GsRenderer* renderer, gpu::Surface* back_buffer) {
  IMovieManager* movie = SfdMovieManager();
  std::recursive_mutex* lock = MovieLock();
  if (!movie || !lock || !back_buffer) return;
  std::lock_guard<std::recursive_mutex> hold(*lock);
  gpu::Texture* texture = movie->MovieGetTexture();
  if (!texture) return;
  const gpu::SurfaceDesc d = back_buffer->desc();
  renderer->RenderApplyQuadState();
  if (SfdMovieFullHeight()) {
    renderer->RenderDrawTexturedQuad(0, 0, float(d.width), float(d.height), texture);
  } else {
    const uint32_t y = d.height * 96 / 960;
    const uint32_t h = d.height * 384 / 480;
    renderer->RenderDrawTexturedQuad(0, float(y), float(d.width), float(h), texture);
  }
}

// The screen shake moves the shown picture: the third display offset pair (the shake's), in GS
// pixels of the 512 x 448 picture, becomes the window's offset of the frame. The first two pairs
// place the picture on the console's video signal, which a window has no use for.
void show_shaken(gpu::Device* device, gpu::Surface* back_buffer) {
  // The picture is a frame of two fields.
  constexpr int32_t kPictureWidth = int32_t(sysgs::kScreenWidth),
                    kPictureHeight = 2 * int32_t(sysgs::kScreenHeight);
  int32_t dx = 0, dy = 0;
  if (back_buffer) {
    const gpu::SurfaceDesc d = back_buffer->desc();
    dx = g_System.display_offset[2][0] * int32_t(d.width) / kPictureWidth;
    dy = g_System.display_offset[2][1] * int32_t(d.height) / kPictureHeight;
  }
  device->set_shown_offset(dx, dy);
}

}  // namespace

void AppDrawFrame(gpu::Device* device) {
  gpu::Surface* back_buffer = device->get_render_target(0);
  gpu::Surface* depth = device->get_depth_stencil_surface();
  // The previous frame stays at hand for the renderer's copies until the frame ends.
  [[maybe_unused]] gpu::Surface* previous = device->get_back_buffer(1);

  if (!SkipRender) clear_targets(device, back_buffer, depth);

  GsRenderer* renderer = AppRenderManager;
  if (renderer) renderer->RenderBeginFrame();
  if (AppTextureManager) AppTextureManager->TexBeginFrame();
  if (AppTargets) AppTargets->BeginFrame(device, g_System.buffer_index);

  // A skipped frame's packets are walked (the GS state they set carries over) but not drawn.
  if (renderer) {
    renderer->set_frame_skipped(SkipRender != 0);
    // While the player's model data is being replaced, the packets that point into it draw no
    // micro-program geometry.
    renderer->set_model_reload(ModelReloadFlag != 0);
  }
  if (const AppGameCalls& game = AppGetGameCalls(); game.ot_send) game.ot_send(SendBufferIndex);

  bool saved = false;
  if (!SkipRender && renderer) {
    if (back_buffer) device->set_render_target(0, back_buffer);
    renderer->RenderSaveDeviceState();
    renderer->RenderApplyQuadState();
    saved = true;
    draw_movie(renderer, back_buffer);
  }

  if (renderer) renderer->RenderEndFrame();
  show_shaken(device, back_buffer);
  if (back_buffer) device->set_render_target(0, back_buffer);
  device->set_depth_stencil_surface(depth);
  device->end_scene();
  // Only a state saved this frame is put back: a skipped frame saved none.
  if (saved) renderer->RenderRestoreDeviceState();
}
