#include "shell/movie_manager.h"

#include <cstring>
#include <new>

#include "class/c_system.h"
#include "shell/app_device_callbacks.h"

namespace {

std::recursive_mutex* g_lock = nullptr;  // made once, kept for the run
audio::Device* g_audio = nullptr;

// The manager's failure texts go here and are not shown.
void MovieMessage(const char* /*format*/, int32_t /*hr*/) {}

}  // namespace

std::recursive_mutex* MovieLock() { return g_lock; }

void MovieSetAudioDevice(audio::Device* device) { g_audio = device; }

IMovieManager* CreateMovieManager(gpu::Device* device) {
  return new (std::nothrow) Movie::CMovieManager(device);
}

void MovieRegisterPlayerHost() {
  SfdMovieHost host;
  host.create_manager = [] { return CreateMovieManager(AppGetDeviceState().device); };
  host.language_code = [] { return SystemObjectLanguageCode(); };
  host.manager_changed = [](IMovieManager* m) { AppGetDeviceState().movie_manager = m; };
  SfdSetMovieHost(host);
}

namespace Movie {

video::HResult CTextureRenderer::CheckMediaType(const video::MediaType* type) {
  return manager_->CheckMediaType(type);
}
video::HResult CTextureRenderer::SetMediaType(const video::MediaType* type) {
  return manager_->SetMediaType(type);
}
video::HResult CTextureRenderer::DoRenderSample(video::MediaSample* sample) {
  return manager_->DoRenderSample(sample);
}

CMovieManager::CMovieManager(gpu::Device* device) : device_(device) {
  if (!g_lock) g_lock = new std::recursive_mutex;
}

CMovieManager::~CMovieManager() {
  if (control_) control_->Stop();
  // The graph goes first: its decoding thread ends with it and renders nothing more.
  control_ = nullptr;
  graph_.reset();
  {
    std::lock_guard lock(*g_lock);
    textures_[0].reset();
    textures_[1].reset();
  }
  renderer_.reset();
}

gpu::HResult CMovieManager::MovieSetDevice(gpu::Device* device) {
  device_ = device;
  return gpu::kOk;
}

gpu::HResult CMovieManager::MovieResetTextures() {
  if (textures_created_) {
    std::lock_guard lock(*g_lock);
    released_ = false;
    current_ = 0;
    CreateTexture(0);
    CreateTexture(1);
  }
  return gpu::kOk;
}

gpu::HResult CMovieManager::MovieReleaseTextures() {
  std::lock_guard lock(*g_lock);
  released_ = true;
  pending_ready_ = false;
  textures_[0].reset();
  textures_[1].reset();
  return gpu::kOk;
}

gpu::HResult CMovieManager::MovieDeviceDestroyed() { return gpu::kOk; }

int32_t CMovieManager::MovieOpenAndPlay(const std::filesystem::path& path) {
  if (graph_) return video::kFail;  // one movie per manager
  graph_ = video::Graph::Create(g_audio);
  if (!graph_) return video::kFail;
  renderer_.reset(new (std::nothrow) CTextureRenderer(this));
  if (!renderer_) {
    MovieMessage("Could not create texture renderer object!  hr=0x%x", video::kOutOfMemory);
    return video::kOutOfMemory;
  }
  video::HResult hr = graph_->AddRenderer(renderer_.get(), "TEXTURERENDERER");
  if (video::failed(hr)) {
    MovieMessage("Could not add renderer filter to graph!  hr=0x%x", hr);
    return hr;
  }
  video::SourceFilter* source = nullptr;
  hr = graph_->AddSourceFilter(path, "SOURCE", &source);
  if (video::failed(hr)) {
    MovieMessage("Could not add source filter to graph!  hr=0x%x", hr);
    return hr;
  }
  video::Pin* pin = nullptr;
  hr = source->FindPin("Output", &pin);
  if (video::failed(hr)) {
    MovieMessage("Could not find output pin!  hr=0x%x", hr);
    return hr;
  }
  hr = graph_->Render(pin);
  if (video::failed(hr)) {
    MovieMessage("Could not render source output pin!  hr=0x%x", hr);
    return hr;
  }
  control_ = graph_.get();
  hr = control_->Run();
  if (video::failed(hr)) {
    MovieMessage("Could not run the DirectShow graph!  hr=0x%x", hr);
    return hr;
  }
  return video::kOk;
}

// The drawing thread asks for the texture: the textures are made and the waiting frame is copied
// into the one not shown here, never on the graph's threads, which hold no drawing context.
gpu::Texture* CMovieManager::MovieGetTexture() {
  std::lock_guard lock(*g_lock);
  if (pending_ready_ && !released_) {
    pending_ready_ = false;
    if (!textures_[0] || !textures_[1]) {
      if (gpu::failed(CreateTexture(0)) || gpu::failed(CreateTexture(1))) return nullptr;
    }
    const int next = current_ ^ 1;
    gpu::LockedRect rect;
    const size_t row_bytes = size_t(width_) * 4;
    if (!gpu::failed(textures_[next]->lock_rect(0, &rect, nullptr, 0))) {
      if (rect.pitch >= int32_t(row_bytes)) {  // a texture of 16-bit pixels takes no 32-bit rows
        for (int32_t r = 0; r < height_; ++r)
          std::memcpy(static_cast<uint8_t*>(rect.bits) + size_t(r) * size_t(rect.pitch),
                      &pending_[size_t(r) * row_bytes], row_bytes);
        if (!gpu::failed(textures_[next]->unlock_rect(0))) {
          current_ = next;
          frame_ready_ = true;
        }
      } else {
        textures_[next]->unlock_rect(0);
      }
    }
  }
  return frame_ready_ ? textures_[current_].get() : nullptr;
}

int32_t CMovieManager::MovieGetState() {
  if (!control_) return 2;
  int32_t code = 0;
  intptr_t p1 = 0, p2 = 0;
  if (control_->GetEvent(&code, &p1, &p2, 0) == video::kOk) {
    if (code == video::kEventComplete) control_->Stop();
    control_->FreeEventParams(code, p1, p2);
  }
  video::FilterState state = video::FilterState::Running;
  const video::HResult hr = control_->GetState(1, &state);
  if (hr != video::kOk) return 0;  // not settled within the wait
  switch (state) {
    case video::FilterState::Running:
      return 0;
    case video::FilterState::Paused:
      return 1;
    case video::FilterState::Stopped:
      return 2;
  }
  return 2;
}

int32_t CMovieManager::MovieSetVolume(int32_t volume) {
  if (control_) control_->put_Volume(volume);
  return 0;
}

int32_t CMovieManager::graph_volume() const {
  int32_t v = 1;
  if (control_) control_->get_Volume(&v);
  return v;
}

video::HResult CMovieManager::CheckMediaType(const video::MediaType* type) {
  if (!type) return video::kPointer;
  if (type->format_type != video::FormatType::VideoInfo) return video::kInvalidArg;
  if (type->major == video::MajorType::Video && type->subtype == video::Subtype::Rgb32)
    return video::kOk;
  return video::kFail;
}

video::HResult CMovieManager::SetMediaType(const video::MediaType* type) {
  if (!type) return video::kPointer;
  const video::VideoInfoHeader& v = type->video;
  width_ = v.width;
  height_ = v.height < 0 ? -v.height : v.height;
  pitch_ = (width_ * 4 + 3) & ~3;
  std::lock_guard lock(*g_lock);
  current_ = 0;
  // The textures are made when the first frame is shown (MovieGetTexture), on the drawing
  // thread; the device has no 16-bit colour format, so they are always 32-bit.
  textures_created_ = true;
  released_ = false;
  format_ = gpu::Format::X8R8G8B8;
  pending_.assign(size_t(width_) * 4 * size_t(height_), 0);
  pending_ready_ = false;
  return video::kOk;
}

// Called under the movie lock.
gpu::HResult CMovieManager::CreateTexture(int index) {
  textures_[index].reset();
  if (!device_ || width_ <= 0 || height_ <= 0) return gpu::kInvalidCall;
  textures_[index] = device_->create_texture(uint32_t(width_), uint32_t(height_), 1, 0,
                                             gpu::Format::X8R8G8B8, gpu::Pool::Managed);
  if (!textures_[index]) {
    MovieMessage("Could not create the D3DX texture!  hr=0x%x", gpu::kOutOfVideoMemory);
    return gpu::kOutOfVideoMemory;
  }
  gpu::SurfaceDesc desc;
  const gpu::HResult hr = textures_[index]->level_desc(0, &desc);
  if (gpu::failed(hr)) {
    MovieMessage("Could not get level Description of D3DX texture! hr = 0x%x", hr);
    return hr;
  }
  format_ = desc.format;
  return gpu::kOk;
}

// The frame is copied into the texture not on show, under the lock, and only then shown: the
// frame render never draws a half-written texture, and a device loss cannot free the texture
// while it is being written.
video::HResult CMovieManager::DoRenderSample(video::MediaSample* sample) {
  if (!sample) return video::kPointer;
  std::lock_guard lock(*g_lock);
  if (!textures_created_ || released_) return video::kOk;  // released: the frame is dropped
  uint8_t* src = nullptr;
  if (video::failed(sample->GetPointer(&src)) || !src) return video::kPointer;
  if (sample->GetActualDataLength() < int64_t(pitch_) * height_) return video::kOk;  // short
  const size_t row_bytes = size_t(width_) * 4;
  // Bottom-up rows: source row r is picture row height - 1 - r.
  for (int32_t r = 0; r < height_; ++r) {
    std::memcpy(&pending_[size_t(height_ - 1 - r) * row_bytes], src, row_bytes);
    src += pitch_;
  }
  pending_ready_ = true;
  return video::kOk;
}

}  // namespace Movie
