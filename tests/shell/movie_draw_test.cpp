// The frame render draws a playing movie's frame over the picture, under the movie lock.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "pacing_fakes.h"
#include "sdk/movie_player.h"
#include "shell/app_device_callbacks.h"
#include "shell/movie_manager.h"

namespace pacing {
namespace {

namespace fs = std::filesystem;

// The host's create_manager lambda captures nothing, so the tests and the StillMovie it makes
// share these two globals: SetUp stores the texture that MovieGetTexture hands out, and
// MovieGetTexture leaves its lock finding for the test to read after run_frame.
gpu::Texture* g_movie_texture = nullptr;
// Holds the finding of the latest MovieGetTexture call only.
bool g_lock_held_when_asked = false;

class StillMovie final : public IMovieManager {
 public:
  gpu::HResult MovieSetDevice(gpu::Device*) override { return 0; }
  gpu::HResult MovieResetTextures() override { return 0; }
  gpu::HResult MovieReleaseTextures() override { return 0; }
  gpu::HResult MovieDeviceDestroyed() override { return 0; }
  int32_t MovieOpenAndPlay(const fs::path&) override { return 0; }
  gpu::Texture* MovieGetTexture() override {
    // Another thread could take the lock only if this one did not hold it.
    std::recursive_mutex* lock = MovieLock();
    bool free_elsewhere = false;
    // The mutex is recursive, so try_lock on this thread would succeed even while it holds the
    // lock; only a second thread can tell the difference.
    std::thread probe([&] {
      free_elsewhere = lock->try_lock();
      if (free_elsewhere) lock->unlock();
    });
    // The join must come before the read below, and before the locals the probe captured by
    // reference go away.
    probe.join();
    g_lock_held_when_asked = !free_elsewhere;
    return g_movie_texture;
  }
  // 0 reads as still running, so the movie does not end by itself during a test.
  int32_t MovieGetState() override { return 0; }
  int32_t MovieSetVolume(int32_t) override { return 0; }
  gpu::HResult OnDeviceCreated(gpu::Device*) override { return 0; }
  gpu::HResult OnDeviceReset() override { return 0; }
  gpu::HResult OnDeviceLost() override { return 0; }
  gpu::HResult OnDeviceDestroyed() override { return 0; }
};

class MovieDrawTest : public PacingTest {
 protected:
  void SetUp() override {
    PacingTest::SetUp();
    // mkdtemp writes the final name over the X's, so this has to be a writable array.
    char pattern[] = "/tmp/vdr3_movie_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    data_ = pattern;
    fs::create_directories(data_ / "movie");
    // Empty files will do, since StillMovie's MovieOpenAndPlay never reads its path.
    for (const char* f : {"logo_jpn.AVI", "SYUKYAKU.AVI"}) std::ofstream(data_ / "movie" / f);
    setenv("VDR3_DATA", data_.c_str(), 1);
    // The movie lock exists once a real manager has been made.
    delete CreateMovieManager(&device_);
    SfdSetMovieHost({.create_manager = [] { return static_cast<IMovieManager*>(new StillMovie); },
                     .language_code = [] { return uint8_t(1); },
                     .manager_changed = nullptr});

    targets_ = std::make_unique<AppTargetSet>(AppGetDeviceState());
    renderer_ = CreateRenderManager(targets_.get());
    ASSERT_NE(renderer_, nullptr);
    ASSERT_GE(renderer_->OnDeviceCreated(&device_), 0);
    ASSERT_GE(renderer_->OnDeviceReset(), 0);
    AppRenderManager = renderer_.get();
    texture_ = device_.create_texture(64, 32, 1, 0, gpu::Format::A8R8G8B8, gpu::Pool::Managed);
    g_movie_texture = texture_.get();
    ASSERT_NE(g_movie_texture, nullptr);
    // StillMovie uses the lock without a null check, so it must have outlived the manager deleted
    // above.
    ASSERT_NE(MovieLock(), nullptr);
  }
  void TearDown() override {
    // Users go before what they use: the manager first, then the global renderer pointer before
    // the renderer, and the global texture pointer before the texture.
    SfdDeleteMovieManager();
    SfdSetMovieHost({});
    AppRenderManager = nullptr;
    renderer_->OnDeviceDestroyed();
    renderer_.reset();
    g_movie_texture = nullptr;
    texture_.reset();
    unsetenv("VDR3_DATA");
    // With an error code, remove_all does not throw if the clean-up fails.
    std::error_code ec;
    fs::remove_all(data_, ec);
    PacingTest::TearDown();
  }

  // The top and bottom edges of the screen quads drawn with the movie's texture.
  std::vector<std::pair<float, float>> movie_quads() {
    std::vector<std::pair<float, float>> out;
    for (const gpu::RecordedDraw& d : device_.draws()) {
      // Passing over other sizes also keeps the memcpy within the recorded bytes.
      if (d.vertices.size() != 4 * sizeof(RenderQuadVertex)) continue;
      RenderQuadVertex v[4];
      std::memcpy(v, d.vertices.data(), sizeof v);
      // Taking the extremes of all four corners makes the result independent of vertex order.
      float top = v[0].y, bottom = v[0].y;
      for (const RenderQuadVertex& q : v) {
        top = std::min(top, q.y);
        bottom = std::max(bottom, q.y);
      }
      out.push_back({top, bottom});
    }
    return out;
  }

  fs::path data_;
  std::unique_ptr<AppTargetSet> targets_;
  std::unique_ptr<GsRenderer> renderer_;
  std::unique_ptr<gpu::Texture> texture_;
};

TEST_F(MovieDrawTest, MovieFrameIsLetterboxedOrFullHeightUnderTheLock) {
  struct Case {
    int32_t movie;
    float top, bottom;  // of the 800 x 600 back buffer; the bottom edge moves in half a pixel
  };
  // 1251 fills a centred band 480 high: 60 + 480 = 540, less 0.5 gives 539.5. 1258 fills the
  // height: 600 - 0.5 = 599.5.
  const Case cases[] = {{1251, 60, 539.5f}, {1258, 0, 599.5f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.movie);
    mwPlyStartAfs(nullptr, 0, c.movie);
    ASSERT_NE(SfdMovieManager(), nullptr);
    device_.clear_log();
    // Reset for each case, so a frame that never asks for the texture fails the check below.
    g_lock_held_when_asked = false;
    run_frame();
    const auto quads = movie_quads();
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_FLOAT_EQ(quads[0].first, c.top);
    EXPECT_FLOAT_EQ(quads[0].second, c.bottom);
    EXPECT_TRUE(g_lock_held_when_asked);
  }
}

TEST_F(MovieDrawTest, SkippedFrameDrawsNoMovie) {
  mwPlyStartAfs(nullptr, 0, 1258);
  frame_cost_ms() = 100;  // every frame late from the second on
  run_frame();
  run_frame();
  // The skip is decided one frame ahead: SkipDraw is 1 after the second frame, and the third
  // carries it out with SkipRender at 1.
  ASSERT_EQ(SkipDraw, 1);
  // Drops the draws of the first two frames, so only the skipped one is examined.
  device_.clear_log();
  run_frame();  // renders the skipped frame
  ASSERT_EQ(SkipRender, 1);
  EXPECT_TRUE(movie_quads().empty());
}

}  // namespace
}  // namespace pacing
