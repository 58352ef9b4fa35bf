#pragma once
// The program as `main` starts it on the made folder, stepped frame by frame, and the picture
// checks the demo tests share.
#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>
#include "demo_image.h"
#include "game/flow/boot.h"
#include "game/menu/menu_services.h"
#include "game/menu/options_menu.h"
#include "game/menu/title_task.h"
#include "leak_check.h"
#include "made_image.h"
#include "platform/gpu/device.h"
#include "platform/gpu/texture_tools.h"
#include "platform/input/controls.h"
#include "program_run.h"
#include "shell/app_main.h"
#include "shell/app_timer.h"
#include "shell/framework_core.h"
#include "shell/framework_main_loop.h"

namespace demo_test {

namespace fs = std::filesystem;

// The GS screen the game draws on.
constexpr double kScreenW = 512, kScreenH = 448;
constexpr double kLogoX = 128, kLogoY = 184;

// A clock that moves only by the frame render's waits: no frame is ever late, so every game
// frame is drawn and presented.
inline int64_t g_now_ns = 0;
inline AppClock fake_clock() {
  return {[] { return g_now_ns; }, [] { return int64_t(1000000000); },
          [](uint32_t ms) { g_now_ns += int64_t(ms) * 1000000; }};
}

struct Rgb {
  int r, g, b;
};

// What the game had built when a frame ended: the frame after it presents that.
struct Built {
  uint8_t step, sub_step;
  uint32_t frame;
};

// The program as `main` starts it, on a made folder, stepped one frame at a time. One start per
// test program: ctest runs every case in a process of its own.
class DemoProgram : public testing::Test {
 protected:
  static constexpr const char* kFolderBase = "VDR3_DEMO_FOLDER_BASE";
  void SetUp() override {
    static bool started = false;
    ASSERT_FALSE(started) << "the program starts once per process; run one case at a time";
    started = true;
    test::skip_leak_check_for_run();  // the OpenGL context keeps blocks past its unloading
    // A run in a child process (a death test) makes its folder inside its parent's, which the
    // parent removes.
    const char* base = std::getenv(kFolderBase);
    std::string pattern = std::string(base ? base : "/tmp") + "/vdr3_demo_XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    std::string error;
    ASSERT_TRUE(test::write_made_image(folder_ / "Image", &error)) << error;
    setenv("VDR3_DATA", (folder_ / "Image").c_str(), 1);
    setenv("VDR3_CONFIG", (folder_ / "registry.ini").c_str(), 1);
    setenv("VDR3_SAVE", (folder_ / "save").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", folder_.c_str(), 1);
    before_start();
    AppSetClock(fake_clock());
    AppEntrySetup();
    objects_ = new AppObjects;
    ASSERT_TRUE(AppStart(*objects_));
    // The frames go to the device as ever, which leaves the pixels out until a test asks for
    // them (draw_frames).
    gpu::set_rasterising(false);
    // As the program does, the run ends without tearing down the game: its tasks stay parked on
    // their emulated threads, whose records would wait for them for ever. Registered after the
    // start, this runs before those records are destroyed.
    static fs::path folder;
    folder = folder_;
    std::atexit([] {
      std::error_code ec;
      fs::remove_all(folder, ec);
      std::fflush(nullptr);
      std::_Exit(testing::UnitTest::GetInstance()->Failed() ? 1 : 0);
    });
    focus();
    logo_ = demo_image::logo_texels();
    picture_ = demo_image::picture_pixels();
  }
  // What a test sets up before the program starts.
  virtual void before_start() {}
  // A test that reads pictures has every frame drawn, as the program draws them; called before
  // its first frame. Left undrawn, a frame costs a fraction: the software rasteriser is most of
  // a long run's time (draw_from_here draws only the last stretch).
  void draw_frames() {
    ASSERT_TRUE(built_.empty()) << "frames are drawn from the first one on";
    gpu::set_rasterising(true);
  }
  // A picture holds more than its own frame: the area's afterimage pass blends a share of the
  // last shown picture into each new one (7/32 of it as the area starts), so frames drawn again
  // after an undrawn stretch start from a stale last picture. In a still scene its trace shrinks
  // by that share a frame, to within a level in a handful of frames; kPictureLead gives room. A
  // one-level trace can stay for good: each pixel takes the last picture's from up to a pixel
  // below and right of it (the copy's texture coordinates start a texel in, then stretch), and
  // the blend works in whole levels, so a channel can settle on either of two neighbouring
  // levels and keeps the one its past led it to. After a walk many channels differ so, which is
  // why a test whose pictures follow a walk draws every frame.
  static constexpr int kPictureLead = 20;
  // The frames from here on are drawn, those before are not: for a test whose first picture
  // comes after kPictureLead frames or more of a still scene.
  void draw_from_here() {
    gpu::set_rasterising(true);
  }
  // One frame of the main loop; returns what the game built in it.
  Built frame() {
    ShellRender3DEnvironment();
    drawn_run_ = gpu::rasterising() ? drawn_run_ + 1 : 0;
    built_.push_back({g_Boot.step, g_Boot.sub_step, g_Boot.frame});
    return built_.back();
  }
  // Frames until the game has built one that `done` accepts (at most `limit` frames).
  void until(const std::function<bool(const Built&)>& done, int limit = 1000) {
    for (int i = 0; i < limit; ++i)
      if (done(frame())) return;
    FAIL() << "the boot never got there";
  }
  // Runs one more frame, which presents the last built one, and reads the window's picture.
  gpu::Picture shown() {
    EXPECT_TRUE(gpu::rasterising()) << "a test that reads pictures calls draw_frames() first";
    frame();
    EXPECT_TRUE(drawn_run_ == int(built_.size()) || drawn_run_ > kPictureLead)
        << "a picture drawn after an undrawn stretch needs the kPictureLead frames before it";
    const fs::path shot = folder_ / "shot.png";
    EXPECT_TRUE(ShellWriteScreenshot(shot.c_str()));
    return gpu::read_png(shot);
  }

  // Events as SDL reports them: the input layer sees them as they are queued, the window
  // procedure as the main loop hands them over.
  static void send(SDL_Event& e) {
    e.window.windowID = SDL_GetWindowID(ShellGetWindow());  // the same field in every event
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    for (SDL_Event got; SDL_PollEvent(&got);)
      if (auto m = ShellTranslateEvent(got)) ShellWndProc(*m);
  }
  // The window has the focus, as a player's window has before any key reaches it.
  static void focus() {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    send(e);
  }
  static void key(bool down, uint8_t dik = input::dik::kReturn) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = input::scancode_from_dik(dik);
    send(e);
  }
  // A press the game sees in the next frame; released in the frame after.
  void press_in_next_frame(uint8_t dik = input::dik::kReturn) {
    key(true, dik);
    frame();
    key(false, dik);
  }

  fs::path folder_;
  // The game's objects live as long as the program, as the game's own do; held beyond the
  // fixture (which the test's end destroys), so that no leak check finds them unreachable.
  static inline AppObjects* objects_ = nullptr;
  std::vector<uint8_t> logo_, picture_;
  std::vector<Built> built_;
  // The frames drawn in a row up to the last (all of them after draw_frames).
  int drawn_run_ = 0;
};

inline Rgb at(const gpu::Picture& p, uint32_t x, uint32_t y) {
  const uint32_t c = p.pixels[size_t(y) * p.width + x];
  return {int((c >> 16) & 0xff), int((c >> 8) & 0xff), int(c & 0xff)};
}

// A source image (RGB or RGBA bytes) placed at (x0, y0) of the GS screen, scaled with it to the
// window.
struct Placed {
  const std::vector<uint8_t>* texels;
  uint32_t width, height, bytes_per_texel;
  double x0, y0;
  bool doubled;  // drawn at twice its value
};

inline int shown_value(const Placed& img, uint8_t texel) {
  return img.doubled ? std::min(255, 2 * texel) : texel;
}

// A source value as the screen shows it. The logo is a textured sprite of vertex colour 0x80,
// which the GS path draws at twice the texel (its pixel programs multiply by four a colour that
// holds 0x80 as one half); the background picture is drawn at its own brightness.

// The window's pixels inside the placed image against its texels times `ratio`: a pixel may lie
// anywhere between the texels around its centre (the sampling may filter), within 6 levels.
// Pixels on the image's border are left out. Returns the share of pixels that miss.
inline double mismatch(const gpu::Picture& shot, const Placed& img, double ratio,
                       std::string* first) {
  const double sx = shot.width / kScreenW, sy = shot.height / kScreenH;
  const int px0 = int(img.x0 * sx) + 1, px1 = int((img.x0 + img.width) * sx) - 1;
  const int py0 = int(img.y0 * sy) + 1, py1 = int((img.y0 + img.height) * sy) - 1;
  int missed = 0, total = 0;
  for (int py = py0; py < py1; ++py) {
    for (int px = px0; px < px1; ++px) {
      const double u = (px + 0.5) / sx - img.x0, v = (py + 0.5) / sy - img.y0;
      int lo[3] = {255, 255, 255}, hi[3] = {0, 0, 0};
      for (double du : {-0.5, 0.5}) {
        for (double dv : {-0.5, 0.5}) {
          const uint32_t tx = uint32_t(std::clamp(u + du, 0.0, img.width - 1.0));
          const uint32_t ty = uint32_t(std::clamp(v + dv, 0.0, img.height - 1.0));
          const uint8_t* t = &(*img.texels)[(size_t(ty) * img.width + tx) * img.bytes_per_texel];
          for (int c = 0; c < 3; ++c) {
            const double value = shown_value(img, t[c]) * ratio;
            lo[c] = std::min(lo[c], int(value));
            hi[c] = std::max(hi[c], int(value + 0.999));
          }
        }
      }
      const Rgb p = at(shot, uint32_t(px), uint32_t(py));
      const int got[3] = {p.r, p.g, p.b};
      bool ok = true;
      for (int c = 0; c < 3; ++c) ok = ok && got[c] >= lo[c] - 6 && got[c] <= hi[c] + 6;
      ++total;
      if (ok) continue;
      if (missed++ == 0 && first)
        *first = "pixel (" + std::to_string(px) + ", " + std::to_string(py) + ") is " +
                 std::to_string(p.r) + " " + std::to_string(p.g) + " " + std::to_string(p.b) +
                 ", expected " + std::to_string(lo[0]) + "-" + std::to_string(hi[0]) + " " +
                 std::to_string(lo[1]) + "-" + std::to_string(hi[1]) + " " + std::to_string(lo[2]) +
                 "-" + std::to_string(hi[2]);
    }
  }
  return total ? double(missed) / total : 1.0;
}

// Pixels outside the placed image (two pixels of margin) that are not black.
inline int lit_outside(const gpu::Picture& shot, const Placed& img) {
  const double sx = shot.width / kScreenW, sy = shot.height / kScreenH;
  const int px0 = int(img.x0 * sx) - 2, px1 = int((img.x0 + img.width) * sx) + 2;
  const int py0 = int(img.y0 * sy) - 2, py1 = int((img.y0 + img.height) * sy) + 2;
  int lit = 0;
  for (uint32_t y = 0; y < shot.height; ++y) {
    for (uint32_t x = 0; x < shot.width; ++x) {
      if (int(x) >= px0 && int(x) < px1 && int(y) >= py0 && int(y) < py1) continue;
      const Rgb p = at(shot, x, y);
      lit += std::max({p.r, p.g, p.b}) > 4;
    }
  }
  return lit;
}

// The share of pixels the screen shows as the placed image at `ratio` of its brightness must be
// nearly all; the message names the first miss.
inline void expect_shows(const gpu::Picture& shot, const Placed& img, double ratio) {
  ASSERT_GT(shot.width, 0u);
  std::string first;
  EXPECT_LT(mismatch(shot, img, ratio, &first), 0.01) << "at ratio " << ratio << ": " << first;
}

inline constexpr uint8_t kStartKey = input::dik::kSpace;  // bound to the pad's START button

// The program on its way through the title task.
class DemoTitle : public DemoProgram {
 protected:
  // The title task's record, which the task keeps in its own frame; null before the task runs.
  static const TitleRecord* title() {
    if (!g_TitleChunks.address) return nullptr;
    return reinterpret_cast<const TitleRecord*>(
        reinterpret_cast<const uint8_t*>(g_TitleChunks.address) -
        offsetof(TitleRecord, chunk_addr));
  }
  void until_title(uint8_t state, uint8_t step, int limit) {
    for (int i = 0; i < limit; ++i) {
      const TitleRecord* t = title();
      if (t && g_Boot.step == kBootTitle && t->state == state && t->step == step) return;
      frame();
    }
    FAIL() << "the title never reached state " << int(state) << " step " << int(step);
  }
  // The logo movie plays by the wall clock, so the frames it takes grow as the frames get
  // cheaper (an idle machine, an optimised tree): a wait across it has this generous bound and
  // ends as soon as the prompt is up.
  static constexpr int kAcrossTheLogoMovie = 200000;
  // From the start: the boot, the logo movie and the prompt, START, and the menu in its input
  // step.
  void open_menu() {
    until_title(1, 2, kAcrossTheLogoMovie);
    press_in_next_frame(kStartKey);
    until_title(1, 5, 60);
  }
};

// The program on its way into the options menu from the title.
class DemoOptions : public DemoTitle {
 protected:
  static const OptionsRecord& options() { return g_OptionsRecord; }
  // From the title's menu: down to OPTIONS (LOAD GAME is skipped), confirm, and the menu's
  // main page once its fade-in is over.
  void open_options() {
    open_menu();
    press_in_next_frame(input::dik::kDown);
    ASSERT_EQ(title()->cursor, 2);
    press_in_next_frame();
    until_main_page(300);
    ASSERT_EQ(title()->step, 9);
  }
  void until_main_page(int limit) {
    for (int i = 0; i < limit; ++i) {
      if (options().state == 4 && options().page == kOptPageMain) return;
      frame();
    }
    FAIL() << "the options menu never took input";
  }
  // A press, and the frames until the menu takes input again (a row move animates).
  void press(uint8_t dik) {
    press_in_next_frame(dik);
    until_main_page(60);
  }
};

}  // namespace demo_test
