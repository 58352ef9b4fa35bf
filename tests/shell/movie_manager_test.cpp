// The movie manager over the movie graph, with AVI files encoded here: 64 x 48 raw video whose
// top rows are red and bottom rows blue, and a short tone.
#include "shell/movie_manager.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <thread>
#include <vector>

#include "class/c_system.h"
#include "platform/audio/device.h"
#include "platform/gpu/recording_device.h"
#include "platform/video/graph.h"
#include "sdk/movie_player.h"
#include "shell/app_device_callbacks.h"

#include "fixtures/test_avi.h"

namespace {

namespace fs = std::filesystem;

constexpr uint32_t kRed = 0xFFFF0000u, kBlue = 0xFF0000FFu;  // as X8R8G8B8 words

// Waits (bounded, not timed) until done() holds.
template <typename F>
bool Eventually(F done) {
  for (int i = 0; i < 2000; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return done();
}

uint32_t Pixel(gpu::Texture* t, int x, int y) {
  gpu::LockedRect r;
  EXPECT_EQ(t->lock_rect(0, &r, nullptr, 0), gpu::kOk);
  uint32_t v = 0;
  std::memcpy(&v, static_cast<uint8_t*>(r.bits) + y * r.pitch + x * 4, 4);
  t->unlock_rect(0);
  return v;
}

gpu::PresentParams Params() {
  gpu::PresentParams p;
  p.back_buffer_width = 640;
  p.back_buffer_height = 480;
  return p;
}

video::MediaType Rgb(int32_t w, int32_t h, video::Subtype sub = video::Subtype::Rgb32) {
  video::MediaType t;
  t.major = video::MajorType::Video;
  t.subtype = sub;
  t.format_type = video::FormatType::VideoInfo;
  t.video.width = w;
  t.video.height = h;
  t.video.bit_count = 32;
  return t;
}

class MovieManagerTest : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("movie_test_" + std::to_string(getpid()));
    fs::create_directories(dir_ / "movie");
    device_ = gpu::create_recording_device(Params());
    ASSERT_TRUE(device_);
  }
  void TearDown() override {
    MovieSetAudioDevice(nullptr);
    fs::remove_all(dir_);
  }
  fs::path dir_;
  std::unique_ptr<gpu::RecordingDevice> device_;
};

TEST_F(MovieManagerTest, TheTestMoviePlaysUprightIntoTheTextureAndStopsAtItsEnd) {
  const fs::path file = dir_ / "movie" / "OPENING.AVI";
  ASSERT_TRUE(test::WriteAvi(file, 64, 48, 6, true));
  Movie::CMovieManager m(device_.get());
  EXPECT_EQ(m.MovieGetState(), 2);  // no graph yet
  EXPECT_EQ(m.MovieGetTexture(), nullptr);
  ASSERT_EQ(m.MovieOpenAndPlay(file), 0);
  EXPECT_EQ(m.MovieGetState(), 0);  // six frames at 10 a second: still running
  gpu::Texture* t = nullptr;
  ASSERT_TRUE(Eventually([&] {
    std::lock_guard lock(*MovieLock());
    return (t = m.MovieGetTexture()) != nullptr;
  }));
  gpu::SurfaceDesc d;
  ASSERT_EQ(t->level_desc(0, &d), gpu::kOk);
  EXPECT_EQ(d.width, 64u);
  EXPECT_EQ(d.height, 48u);
  EXPECT_EQ(d.format, gpu::Format::X8R8G8B8);
  EXPECT_EQ(d.pool, gpu::Pool::Managed);
  {
    std::lock_guard lock(*MovieLock());
    t = m.MovieGetTexture();
    EXPECT_EQ(Pixel(t, 0, 0) & 0xFFFFFF, kRed & 0xFFFFFF);     // row 0: the picture's top
    EXPECT_EQ(Pixel(t, 63, 47) & 0xFFFFFF, kBlue & 0xFFFFFF);  // last row: its bottom
  }
  EXPECT_TRUE(Eventually([&] { return m.MovieGetState() == 2; }));
  EXPECT_EQ(m.MovieGetState(), 2);  // stays stopped
}

TEST_F(MovieManagerTest, MediaTypesTheRendererAcceptsAndRefuses) {
  Movie::CMovieManager m(device_.get());
  Movie::CTextureRenderer r(&m);
  const video::MediaType rgb24 = Rgb(64, 48, video::Subtype::Rgb24);
  video::MediaType audio = Rgb(64, 48);
  audio.major = video::MajorType::Audio;
  video::MediaType wave = Rgb(64, 48);
  wave.format_type = video::FormatType::WaveFormatEx;
  const video::MediaType rgb32 = Rgb(64, 48);
  struct Case {
    const video::MediaType* type;
    video::HResult expected;
  } cases[] = {{nullptr, video::kPointer},
               {&wave, video::kInvalidArg},
               {&rgb24, video::kFail},
               {&audio, video::kFail},
               {&rgb32, video::kOk}};
  for (const Case& c : cases) EXPECT_EQ(r.CheckMediaType(c.type), c.expected);

  const video::MediaType up = Rgb(640, -480);
  ASSERT_EQ(r.SetMediaType(&up), video::kOk);
  EXPECT_EQ(m.video_width(), 640);
  EXPECT_EQ(m.video_height(), 480);
  EXPECT_EQ(m.video_pitch(), 2560);
  // The textures are made on the drawing thread, when the first frame is shown.
  EXPECT_EQ(m.texture(0), nullptr);
  std::vector<uint8_t> frame(size_t(2560) * 480, 0);
  video::MediaSample sample(frame.data(), int32_t(frame.size()), 0);
  ASSERT_EQ(m.DoRenderSample(&sample), video::kOk);
  ASSERT_NE(m.MovieGetTexture(), nullptr);
  for (int i = 0; i < 2; ++i) {
    gpu::SurfaceDesc d;
    ASSERT_NE(m.texture(i), nullptr);
    m.texture(i)->level_desc(0, &d);
    EXPECT_EQ(d.height, 480u);
    EXPECT_EQ(d.format, gpu::Format::X8R8G8B8);
  }
}

// A bottom-up 32-bit frame of one colour per half.
std::vector<uint8_t> Frame(int w, int h, uint32_t top, uint32_t bottom) {
  std::vector<uint8_t> bytes(size_t(w) * h * 4);
  for (int r = 0; r < h; ++r)  // row r of the sample is picture row h - 1 - r
    for (int x = 0; x < w; ++x) {
      const uint32_t c = (h - 1 - r) < h / 2 ? top : bottom;
      std::memcpy(&bytes[(size_t(r) * w + x) * 4], &c, 4);
    }
  return bytes;
}

TEST_F(MovieManagerTest, FramesAreDroppedWhileLostAndFillTheTexturesAgainAfterReset) {
  Movie::CMovieManager m(device_.get());
  const video::MediaType t = Rgb(8, 4);
  ASSERT_EQ(m.SetMediaType(&t), video::kOk);
  auto first = Frame(8, 4, kRed, kBlue);
  video::MediaSample s1(first.data(), int32_t(first.size()), 0);
  ASSERT_EQ(m.DoRenderSample(&s1), video::kOk);
  ASSERT_NE(m.MovieGetTexture(), nullptr);
  EXPECT_EQ(m.MovieGetTexture(), m.texture(1));  // written into the other texture, then shown
  EXPECT_EQ(Pixel(m.MovieGetTexture(), 0, 0), kRed);

  EXPECT_EQ(m.OnDeviceLost(), gpu::kOk);
  EXPECT_EQ(m.MovieGetTexture(), nullptr);
  EXPECT_EQ(m.DoRenderSample(&s1), video::kOk);  // dropped
  EXPECT_EQ(m.texture(0), nullptr);

  EXPECT_EQ(m.OnDeviceReset(), gpu::kOk);
  ASSERT_NE(m.texture(0), nullptr);
  ASSERT_NE(m.texture(1), nullptr);
  auto second = Frame(8, 4, kBlue, kRed);
  video::MediaSample s2(second.data(), int32_t(second.size()), 0);
  ASSERT_EQ(m.DoRenderSample(&s2), video::kOk);
  EXPECT_EQ(m.MovieGetTexture(), m.texture(1));
  EXPECT_EQ(Pixel(m.MovieGetTexture(), 0, 0), kBlue);
  EXPECT_EQ(Pixel(m.MovieGetTexture(), 0, 3), kRed);

  // A sample shorter than the picture is dropped, not read past its end.
  video::MediaSample short_sample(second.data(), 16, 0);
  EXPECT_EQ(m.DoRenderSample(&short_sample), video::kOk);
  EXPECT_EQ(m.MovieGetTexture(), m.texture(1));
}

// A texture that runs a hook when its writer unlocks it, that is, right after a frame copy.
class UnlockWatchedTexture final : public gpu::Texture {
 public:
  UnlockWatchedTexture(std::unique_ptr<gpu::Texture> inner, std::function<void()>* on_unlock)
      : inner_(std::move(inner)), on_unlock_(on_unlock) {}
  uint32_t level_count() const override { return inner_->level_count(); }
  gpu::HResult level_desc(uint32_t level, gpu::SurfaceDesc* out) const override {
    return inner_->level_desc(level, out);
  }
  gpu::Surface* surface_level(uint32_t level) override { return inner_->surface_level(level); }
  gpu::HResult lock_rect(uint32_t level, gpu::LockedRect* out, const gpu::Rect* rect,
                         uint32_t flags) override {
    return inner_->lock_rect(level, out, rect, flags);
  }
  gpu::HResult unlock_rect(uint32_t level) override {
    if (*on_unlock_) (*on_unlock_)();
    return inner_->unlock_rect(level);
  }

 private:
  std::unique_ptr<gpu::Texture> inner_;
  std::function<void()>* on_unlock_;
};

class UnlockWatchingDevice final : public gpu::RecordingDevice {
 public:
  UnlockWatchingDevice() : RecordingDevice(Params(), gpu::recording_caps()) { reset(Params()); }
  std::unique_ptr<gpu::Texture> create_texture(uint32_t width, uint32_t height, uint32_t levels,
                                               uint32_t usage, gpu::Format format,
                                               gpu::Pool pool) override {
    auto t = RecordingDevice::create_texture(width, height, levels, usage, format, pool);
    if (!t) return t;
    return std::make_unique<UnlockWatchedTexture>(std::move(t), &on_unlock);
  }
  std::function<void()> on_unlock;
};

// The frame copy, made when the drawing thread asks for the texture, writes the texture that is
// not shown, holding the movie lock all the while: the frame render can neither draw a
// half-written picture nor have the texture freed under the copy. Only after the copy does the
// shown texture change.
TEST_F(MovieManagerTest, AFrameIsCopiedUnderTheLockIntoTheTextureNotShown) {
  UnlockWatchingDevice device;
  Movie::CMovieManager m(&device);
  const video::MediaType t = Rgb(8, 4);
  ASSERT_EQ(m.SetMediaType(&t), video::kOk);
  auto first = Frame(8, 4, kRed, kBlue);
  video::MediaSample s1(first.data(), int32_t(first.size()), 0);
  ASSERT_EQ(m.DoRenderSample(&s1), video::kOk);
  gpu::Texture* shown = m.MovieGetTexture();
  ASSERT_NE(shown, nullptr);

  int copies = 0;
  bool lock_free_during_copy = true;
  gpu::Texture* shown_during_copy = nullptr;
  device.on_unlock = [&] {
    ++copies;
    shown_during_copy = m.MovieGetTexture();
    std::thread render([&] {
      lock_free_during_copy = MovieLock()->try_lock();
      if (lock_free_during_copy) MovieLock()->unlock();
    });
    render.join();
  };
  auto second = Frame(8, 4, kBlue, kRed);
  video::MediaSample s2(second.data(), int32_t(second.size()), 0);
  ASSERT_EQ(m.DoRenderSample(&s2), video::kOk);
  EXPECT_EQ(copies, 0);  // the decoding thread only keeps the frame
  gpu::Texture* after = m.MovieGetTexture();
  device.on_unlock = nullptr;
  EXPECT_EQ(copies, 1);
  EXPECT_FALSE(lock_free_during_copy);
  EXPECT_EQ(shown_during_copy, shown);
  EXPECT_NE(after, shown);
  EXPECT_EQ(m.MovieGetTexture(), after);
  EXPECT_EQ(Pixel(m.MovieGetTexture(), 0, 0), kBlue);
}

TEST_F(MovieManagerTest, AManagerNeverConnectedIsNotResetIntoTextures) {
  Movie::CMovieManager m(device_.get());
  EXPECT_EQ(m.OnDeviceReset(), gpu::kOk);
  EXPECT_EQ(m.texture(0), nullptr);
}

TEST_F(MovieManagerTest, AMissingFileFailsAtTheSourceStepAndReadsStopped) {
  Movie::CMovieManager m(device_.get());
  EXPECT_EQ(m.MovieOpenAndPlay(dir_ / "none.avi"), video::kFileNotFound);
  EXPECT_EQ(m.MovieGetState(), 2);
  // A file that is no AVI fails at the same step.
  std::FILE* f = std::fopen((dir_ / "junk.avi").c_str(), "wb");
  std::fputs("not a movie at all", f);
  std::fclose(f);
  Movie::CMovieManager n(device_.get());
  EXPECT_EQ(n.MovieOpenAndPlay(dir_ / "junk.avi"), video::kUnknownFileType);
  EXPECT_EQ(n.MovieGetState(), 2);
}

// The movie's sound in a pulled mixer: heard at volume 0, silent at -10,000.
int32_t PeakOfMovieSound(const fs::path& file, int32_t volume) {
  std::unique_ptr<audio::Device> mixer;
  if (audio::failed(audio::create_device(audio::Output::Pull, &mixer))) return -1;
  MovieSetAudioDevice(mixer.get());
  auto device = gpu::create_recording_device(Params());
  Movie::CMovieManager m(device.get());
  if (m.MovieOpenAndPlay(file) != 0) return -1;
  m.MovieSetVolume(volume);
  int32_t peak = 0;
  std::vector<int16_t> out(2 * 1024);
  for (int i = 0; i < 40; ++i) {  // 0.9 s of output while the decoding thread writes ahead
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    mixer->render(out.data(), 1024);
    for (int16_t s : out) peak = std::max<int32_t>(peak, std::abs(int32_t(s)));
  }
  MovieSetAudioDevice(nullptr);
  return peak;
}

TEST_F(MovieManagerTest, TheSoundPlaysInTheMixerAtTheMovieVolume) {
  const fs::path file = dir_ / "tone.avi";
  ASSERT_TRUE(test::WriteAvi(file, 64, 48, 3, true));
  EXPECT_GT(PeakOfMovieSound(file, 0), 4000);
  EXPECT_EQ(PeakOfMovieSound(file, -10'000), 0);
}

// A sound stream claiming a rate beyond any real one (a damaged header) is left out: the
// resampler would build its filters for that ratio for seconds, or run out of memory. With no
// picture renderer in the graph, a movie whose sound is left out too has nothing to render.
TEST_F(MovieManagerTest, ASoundAtARateBeyondAnyRealOneIsLeftOut) {
  struct Case {
    int rate;
    video::HResult rendered;
  } cases[] = {{22'050, video::kPartialRender},
               {384'000, video::kPartialRender},
               {384'001, video::kCannotRender},
               {536'892'962, video::kCannotRender}};
  std::unique_ptr<audio::Device> mixer;
  ASSERT_FALSE(audio::failed(audio::create_device(audio::Output::Pull, &mixer)));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rate);
    const fs::path file = dir_ / "sound.avi";
    ASSERT_TRUE(test::WriteAvi(file, 64, 48, 3, true, c.rate));
    std::unique_ptr<video::Graph> graph = video::Graph::Create(mixer.get());
    ASSERT_TRUE(graph);
    video::SourceFilter* source = nullptr;
    ASSERT_FALSE(video::failed(graph->AddSourceFilter(file, "SOURCE", &source)));
    video::Pin* pin = nullptr;
    ASSERT_EQ(source->FindPin("Output", &pin), video::kOk);
    EXPECT_EQ(graph->Render(pin), c.rendered);
  }
}

// Through the player, as the game drives it: status 2 while the movie runs, then 3.
TEST_F(MovieManagerTest, ThePlayerReportsPlayingThenEnded) {
  ASSERT_TRUE(test::WriteAvi(dir_ / "movie" / "OPENING.AVI", 64, 48, 4,
                             false));  // a silent movie plays too
  setenv("VDR3_DATA", dir_.c_str(), 1);
  AppResetDeviceState();
  AppGetDeviceState().device = device_.get();
  MovieRegisterPlayerHost();
  SfdPlayer* player = PlyCreateSofdec(nullptr, nullptr);
  mwPlyStartAfs(player, 0, 1239);
  ASSERT_NE(SfdMovieManager(), nullptr);
  EXPECT_EQ(AppGetDeviceState().movie_manager, SfdMovieManager());
  EXPECT_EQ(SfdPlayerGetStatus(player), 2);
  EXPECT_TRUE(Eventually([&] { return SfdPlayerGetStatus(player) == 3; }));
  SfdPlayerDestroy(player);
  EXPECT_EQ(SfdMovieManager(), nullptr);
  EXPECT_EQ(AppGetDeviceState().movie_manager, nullptr);
  unsetenv("VDR3_DATA");
  SfdSetMovieHost({});
  AppResetDeviceState();
}

}  // namespace
