#pragma once
// The movie manager: plays one movie file through a movie graph whose video renderer copies each
// decoded frame into one of two textures, which the frame render draws over the game picture.
// The player (sdk/movie_player.h) makes one manager per movie; the device callbacks pass the
// device events to it.
//
// Threads: the game thread calls the manager's operations, the graph's decoding thread the
// renderer's. The movie lock guards the two textures: their creation and release, the copy of a
// frame into one of them, and the frame render's use of the current one.
#include <cstdint>
#include <memory>
#include <vector>
#include <mutex>

#include "platform/gpu/device.h"
#include "platform/video/graph.h"
#include "sdk/movie_player.h"

namespace audio {
class Device;
}

namespace Movie {

class CMovieManager;

// The video renderer filter of the manager's graph: it forwards the media type and the frames to
// its manager.
class CTextureRenderer final : public video::VideoRenderer {
 public:
  explicit CTextureRenderer(CMovieManager* manager) : manager_(manager) {}
  video::HResult CheckMediaType(const video::MediaType* type) override;
  video::HResult SetMediaType(const video::MediaType* type) override;
  video::HResult DoRenderSample(video::MediaSample* sample) override;

 private:
  CMovieManager* manager_;
};

class CMovieManager final : public IMovieManager {
 public:
  explicit CMovieManager(gpu::Device* device);
  ~CMovieManager() override;
  CMovieManager(const CMovieManager&) = delete;
  CMovieManager& operator=(const CMovieManager&) = delete;

  gpu::HResult MovieSetDevice(gpu::Device* device) override;
  gpu::HResult MovieResetTextures() override;
  gpu::HResult MovieReleaseTextures() override;
  gpu::HResult MovieDeviceDestroyed() override;
  int32_t MovieOpenAndPlay(const std::filesystem::path& path) override;
  gpu::Texture* MovieGetTexture() override;
  int32_t MovieGetState() override;
  int32_t MovieSetVolume(int32_t volume) override;

  // The renderer's operations.
  video::HResult CheckMediaType(const video::MediaType* type);
  video::HResult SetMediaType(const video::MediaType* type);
  video::HResult DoRenderSample(video::MediaSample* sample);

  // What the connection set up (for tests).
  int32_t video_width() const { return width_; }
  int32_t video_height() const { return height_; }
  int32_t video_pitch() const { return pitch_; }
  gpu::Format texture_format() const { return format_; }
  gpu::Texture* texture(int index) const { return textures_[index].get(); }
  // The basic audio's volume, or 1 when the graph has none (for tests).
  int32_t graph_volume() const;

 private:
  gpu::HResult CreateTexture(int index);

  std::unique_ptr<video::Graph> graph_;
  video::Graph* control_ = nullptr;  // media control, position, event and basic audio
  std::unique_ptr<CTextureRenderer> renderer_;
  gpu::Device* device_ = nullptr;
  std::unique_ptr<gpu::Texture> textures_[2];
  int32_t width_ = 0, height_ = 0, pitch_ = 0;
  gpu::Format format_ = gpu::Format::Unknown;
  bool textures_created_ = false, frame_ready_ = false;
  // The last decoded frame, in the texture's row order, until the drawing thread shows it.
  std::vector<uint8_t> pending_;
  bool pending_ready_ = false, released_ = false;
  int current_ = 0;
};

}  // namespace Movie

// The lock of the movie textures, shared by every manager: made by the first manager and kept
// for the run; null before. The frame render holds it around MovieGetTexture and the draw.
std::recursive_mutex* MovieLock();

// A new manager for the device (null when memory runs out).
IMovieManager* CreateMovieManager(gpu::Device* device);

// The audio device whose mixer the movies' sound goes to; null plays them silent.
void MovieSetAudioDevice(audio::Device* device);

// Gives the player its manager factory (over the recorded device), the game's language code and
// the device callbacks' record of the current manager.
void MovieRegisterPlayerHost();
