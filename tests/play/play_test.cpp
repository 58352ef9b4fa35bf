// The built program played as a player plays it: its own process on a private X server, keys
// pressed through the server, the real clock, and its sound as SDL's disk driver writes it.
// Each step waits for what a player would wait for, with bounds that hold on a loaded two-core
// machine, and checks it by the picture on the screen and the level of the sound.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "demo_sound.h"
#include "demo_title.h"
#include "made_image.h"
#include "private_xvfb.h"
#include "program_run.h"
#include "x_player.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

using play::Screen;

// The sound device mixes 16-bit stereo at 44,100 frames a second, and the disk driver writes
// what it mixes as it plays.
constexpr uint32_t kRate = 44100;

class Recording {
 public:
  explicit Recording(fs::path path) : path_(std::move(path)) {}
  // Frames written so far.
  size_t frames() const {
    std::error_code e;
    const auto bytes = fs::file_size(path_, e);
    return e ? 0 : size_t(bytes / 4);
  }
  // The left channel of frames [from, to).
  std::vector<double> left(size_t from, size_t to) const {
    std::vector<double> out;
    std::ifstream in(path_, std::ios::binary);
    in.seekg(std::streamoff(from * 4));
    std::vector<int16_t> pcm((to - from) * 2);
    in.read(reinterpret_cast<char*>(pcm.data()), std::streamsize(pcm.size() * 2));
    const size_t got = size_t(in.gcount()) / 4;
    for (size_t i = 0; i < got; ++i) out.push_back(pcm[2 * i]);
    return out;
  }
  // The level in dBFS (-200 for silence).
  double level(size_t from, size_t to) const {
    const std::vector<double> s = left(from, to);
    double sum = 0;
    for (double v : s) sum += v * v;
    const double rms = s.empty() ? 0 : std::sqrt(sum / s.size());
    return rms <= 0 ? -200 : 20 * std::log10(rms / 32768);
  }
  // The power at frequency f (Goertzel's recurrence), per frame.
  double power_at(size_t from, size_t to, double f) const {
    const std::vector<double> s = left(from, to);
    const double k = 2 * std::cos(2 * M_PI * f / kRate);
    double s1 = 0, s2 = 0;
    for (double v : s) {
      const double s0 = v + k * s1 - s2;
      s2 = s1;
      s1 = s0;
    }
    return s.empty() ? 0 : (s1 * s1 + s2 * s2 - k * s1 * s2) / double(s.size());
  }

 private:
  fs::path path_;
};

// What the screen shows, judged against what the made folder draws: the console's 512 x 448
// screen stretched over the window, which fills the private server's screen.
bool near(const Screen::Rgb& p, int r, int g, int b, int by = 30) {
  return std::abs(p.r - r) <= by && std::abs(p.g - g) <= by && std::abs(p.b - b) <= by;
}

// The made title background (console colours, 0x80 for full) over the upper half of the
// screen, pixel for pixel.
bool title_shown(const Screen& s) {
  static const std::vector<uint8_t> made = demo_image::title_background_rgb();
  const uint32_t w = demo_image::kTitleWidth, h = demo_image::kTitleHeight;
  size_t same = 0, all = 0;
  for (uint32_t y = 8; y < h / 2; y += 7)
    for (uint32_t x = 8; x < w - 8; x += 7, ++all) {
      const uint8_t* m = &made[(size_t(y) * w + x) * 3];
      same += near(s.at(x * s.width / w, y * s.height / h), 2 * m[0], 2 * m[1], 2 * m[2]);
    }
  return same * 10 > all * 8;
}

// Pixels of a title piece's palette colour (a console colour, 0x80 for full) in the lower half.
size_t piece_pixels(const Screen& s, uint32_t palette, uint8_t index) {
  const std::array<uint8_t, 4> c = demo_image::piece_colour(palette, index);
  auto full = [](uint8_t v) { return std::min(255, 2 * v); };
  size_t n = 0;
  for (uint32_t y = s.height / 2; y < s.height; y += 2)
    for (uint32_t x = 0; x < s.width; x += 2)
      n += near(s.at(x, y), full(c[0]), full(c[1]), full(c[2]), 20);
  return n;
}

// The menu: the entry under the cursor in its own ink (the bar under it pulses).
bool menu_shown(const Screen& s) { return piece_pixels(s, 1, 1) > 40; }

// The hero's blue coat, away from the HUD's panel in the top left corner.
size_t hero_pixels(const Screen& s) {
  size_t n = 0;
  for (uint32_t y = 0; y < s.height; y += 2)
    for (uint32_t x = 0; x < s.width; x += 2) {
      if (x < s.width * 4 / 10 && y < s.height / 5) continue;
      const Screen::Rgb p = s.at(x, y);
      n += p.b > 90 && p.b > p.r + 50 && p.b > p.g + 30;
    }
  return n;
}

// The share of the screen (sampled) that differs between two pictures: the view moved.
double changed(const Screen& a, const Screen& b) {
  if (a.width != b.width || a.height != b.height || a.rgb.empty()) return 0;
  size_t n = 0, all = 0;
  for (uint32_t y = 0; y < a.height; y += 8)
    for (uint32_t x = 0; x < a.width; x += 8, ++all) {
      const Screen::Rgb p = a.at(x, y), q = b.at(x, y);
      n += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > 60;
    }
  return double(n) / double(all);
}

// The area: its floor across the lower part of the screen, where the title's menu is black.
bool area_shown(const Screen& s) {
  size_t lit = 0, all = 0;
  for (uint32_t y = s.height * 7 / 10; y < s.height * 95 / 100; y += 4)
    for (uint32_t x = s.width / 10; x < s.width * 9 / 10; x += 4, ++all) {
      const Screen::Rgb p = s.at(x, y);
      lit += p.r + p.g + p.b > 90;
    }
  return lit * 10 > all * 7 && !title_shown(s) && !menu_shown(s);
}

// The pause menu's entries: their frames' dark blue fill across the middle of the screen.
size_t pause_frames(const Screen& s) {
  size_t n = 0;
  for (uint32_t y = s.height * 4 / 10; y < s.height * 8 / 10; y += 2)
    for (uint32_t x = s.width / 4; x < s.width * 3 / 4; x += 2) {
      const Screen::Rgb p = s.at(x, y);
      n += p.b > 40 && p.b < 140 && p.b > p.r + 25 && p.b > p.g + 15;
    }
  return n;
}

// The game over's red words across the middle of the screen, where the area shows its floor.
bool game_over_shown(const Screen& s) {
  size_t n = 0;
  for (uint32_t y = s.height * 35 / 100; y < s.height * 65 / 100; y += 2)
    for (uint32_t x = s.width * 25 / 100; x < s.width * 75 / 100; x += 2) {
      const Screen::Rgb p = s.at(x, y);
      n += p.r > 140 && p.r > p.g + 80 && p.r > p.b + 80;
    }
  return n > 400;
}

void save_ppm(const Screen& s, const fs::path& path) {
  std::ofstream out(path, std::ios::binary);
  out << "P6\n" << s.width << " " << s.height << "\n255\n";
  out.write(reinterpret_cast<const char*>(s.rgb.data()), std::streamsize(s.rgb.size()));
}

class Play : public testing::Test {
 protected:
  void SetUp() override {
    const char* program = std::getenv("VDR3_PROGRAM");
    ASSERT_NE(program, nullptr) << "VDR3_PROGRAM names no program to play";
    scratch_ = fs::temp_directory_path() / ("vdr3_play_" + std::to_string(getpid()));
    fs::remove_all(scratch_);
    fs::create_directories(scratch_ / "save");
    fs::create_directories(scratch_ / "runtime");
    chmod((scratch_ / "runtime").c_str(), 0700);
    std::string error;
    ASSERT_TRUE(test::write_made_image(scratch_ / "Image", &error)) << error;
    ASSERT_EQ(server_.start(), "");
    x_ = std::make_unique<play::XPlayer>(server_.take_connection());
    child_ = program_run::start(program,
                                {{"SDL_VIDEODRIVER", ""},
                                 {"VDR3_HEADLESS", ""},
                                 {"SDL_AUDIODRIVER", "disk"},
                                 {"SDL_DISKAUDIOFILE", (scratch_ / "audio.raw").string()},
                                 {"VDR3_DATA", (scratch_ / "Image").string()},
                                 {"VDR3_SAVE", (scratch_ / "save").string()},
                                 {"VDR3_CONFIG", (scratch_ / "registry.ini").string()},
                                 {"XDG_RUNTIME_DIR", (scratch_ / "runtime").string()}},
                                scratch_, "vdr3");
    ASSERT_GT(child_.pid, 0) << "cannot start " << program;
  }

  void TearDown() override {
    if (child_.pid > 0 && !ended_) {
      kill(child_.pid, SIGKILL);
      waitpid(child_.pid, nullptr, 0);
    }
    x_.reset();
    server_.stop();
    if (HasFailure())
      std::printf("the pictures and the program's output are kept in %s\n", scratch_.c_str());
    else
      fs::remove_all(scratch_);
  }

  bool running() { return !ended_ && waitpid(child_.pid, nullptr, WNOHANG) == 0; }

  // Waits up to `limit` for the screen to pass `test`, looking twice a second; the last
  // picture is kept under `name`.
  bool wait_for(const char* name, std::chrono::seconds limit,
                const std::function<bool(const Screen&)>& test) {
    const auto until = std::chrono::steady_clock::now() + limit;
    Screen s;
    do {
      s = x_->shot();
      if (test(s)) break;
      if (!running()) break;
      std::this_thread::sleep_for(500ms);
    } while (std::chrono::steady_clock::now() < until);
    save_ppm(s, scratch_ / (std::string(name) + ".ppm"));
    const bool seen = test(s);
    const auto now = std::chrono::steady_clock::now();
    std::printf("%-12s %s after %5.1f s (at %5.1f s of the run)\n", name,
                seen ? "seen" : "NOT seen",
                std::chrono::duration<double>(now - (until - limit)).count(),
                std::chrono::duration<double>(now - child_.start).count());
    std::fflush(stdout);
    return seen;
  }

  // Top-level windows beside the game's own: message boxes.
  std::vector<std::string> boxes() {
    std::vector<std::string> out;
    const unsigned long game = x_->game_window();
    for (const auto& w : x_->windows())
      if (w.id != game)
        out.push_back(w.name + " (" + std::to_string(w.width) + " x " + std::to_string(w.height) +
                      ")");
    return out;
  }

  fs::path scratch_;
  test::PrivateXvfb server_;
  std::unique_ptr<play::XPlayer> x_;
  program_run::Child child_;
  bool ended_ = false;
};

TEST_F(Play, FromTheTitleIntoTheFirstAreaAndOutAsAPlayerHasIt) {
  Recording sound(scratch_ / "audio.raw");
  ASSERT_TRUE(wait_for("window", 60s, [&](const Screen&) { return x_->game_window() != 0; }))
      << "no window appeared";

  // The boot screens and the logo movie, then the title with its music.
  ASSERT_TRUE(wait_for("title", 120s, [](const Screen& s) {
    return title_shown(s) && piece_pixels(s, 0, 1) > 40;
  })) << "the title's start prompt never showed";
  std::this_thread::sleep_for(1s);
  const size_t now = sound.frames();
  ASSERT_GT(now, size_t(kRate)) << "the program writes no sound";
  EXPECT_GT(sound.level(now - kRate, now), -40.0) << "the title music is silent";

  // START once the prompt is up; the menu opens on NEW GAME.
  x_->press("space", 0.3);
  ASSERT_TRUE(wait_for("menu", 10s, menu_shown)) << "START opened no menu";

  // NEW GAME: the first area, with no message box on the way, the hero in the picture.
  // A press that comes while the menu still opens is not taken: a player presses again while
  // the menu stays up.
  std::vector<std::string> shown;
  for (int attempt = 0; attempt < 3; ++attempt) {
    x_->press("Return", 0.3);
    if (wait_for("new_game", 10s, [&](const Screen& s) {
          for (const std::string& b : boxes()) shown.push_back(b);
          return !menu_shown(s);
        }))
      break;
  }
  const bool area = wait_for("area", 120s, [&](const Screen& s) {
    for (const std::string& b : boxes()) shown.push_back(b);
    return area_shown(s);
  });
  for (const std::string& b : boxes()) shown.push_back(b);
  EXPECT_TRUE(shown.empty()) << "a message box showed on the way into the area: " << shown.front();
  ASSERT_TRUE(area) << "the area never showed";
  EXPECT_TRUE(wait_for("hero", 10s, [](const Screen& s) { return hero_pixels(s) > 100; }))
      << "the hero is not in the picture";

  // Standing, then walking forward until the steps sound at the footstep bank's tones. The
  // program runs its frames slower than the clock under the sanitizers on a busy machine, so
  // the walk lasts as long as the steps take to come.
  const auto step_power = [&](size_t from, size_t to) {
    double p = 0;
    for (const demo_image::BankTone& t : demo_image::kFootstepTones)
      p += sound.power_at(from, to, t.hz * std::pow(2.0, 1.0 / 12.0));
    return p / double(std::max<size_t>(1, to - from));
  };
  const size_t stand = sound.frames();
  std::this_thread::sleep_for(2s);
  const size_t walk = sound.frames();
  const double standing = step_power(stand, walk);
  x_->down("Up");
  size_t stop = walk;
  bool stepped = false;
  for (const auto until = std::chrono::steady_clock::now() + 30s;
       !stepped && std::chrono::steady_clock::now() < until && running();) {
    std::this_thread::sleep_for(500ms);
    stop = sound.frames();
    stepped = stop > walk + kRate && step_power(walk, stop) > 10 * standing + 1e-3;
  }
  x_->up("Up");
  std::printf("steps %s after %.1f s of walking\n", stepped ? "heard" : "NOT heard",
              double(stop - walk) / kRate);
  EXPECT_TRUE(stepped) << "walking makes no sound of steps";
  EXPECT_GT(sound.level(walk, stop), -40.0) << "the area is silent while the player walks";

  // Around the room: the hero stays in the picture whatever way he walks. Each way is walked
  // until the view has moved.
  for (const char* way : {"Left", "Down", "Right"}) {
    const Screen before = x_->shot();
    x_->down(way);
    const bool moved =
        wait_for(way, 30s, [&](const Screen& s) { return changed(before, s) > 0.15; });
    x_->up(way);
    EXPECT_TRUE(moved) << "walking " << way << " moves nothing in the picture";
    EXPECT_TRUE(wait_for(way, 5s, [](const Screen& s) { return hero_pixels(s) > 20; }))
        << "walking " << way << " takes the hero out of the picture";
  }

  // P pauses: the menu's framed entries show; P again closes them. A player holds a key a
  // little longer on a slow machine, and presses again when the first press was not taken.
  const auto press_until = [&](const char* name, const std::function<bool(const Screen&)>& test) {
    for (int attempt = 0; attempt < 2; ++attempt) {
      x_->press("p", 0.3);
      if (wait_for(name, 10s, test)) return true;
    }
    return false;
  };
  EXPECT_TRUE(press_until("paused", [](const Screen& s) { return pause_frames(s) > 600; }))
      << "P shows no pause menu";
  EXPECT_TRUE(press_until("resumed", [](const Screen& s) { return pause_frames(s) < 200; }))
      << "P again leaves the pause menu up";

  // The game over. The hero spends his special gauge first (N): a gauge left over brings him
  // back once more when he falls, which makes the soldier's work some 4,300 of the game's frames
  // instead of 2,600. He stands where he is, so the view stays on the floor (the red of the
  // walls is near the words' red). The program's frame rate, not the clock, sets how long that
  // is, and the sanitized build on a busy two-core machine runs the area at a fifth of its speed
  // or less: hence the long limit.
  x_->press("n", 0.3);
  const bool over = wait_for("game_over", 600s, game_over_shown);
  EXPECT_TRUE(over) << "no game over showed";
  EXPECT_TRUE(wait_for("title_again", 180s, title_shown)) << "the game over led nowhere";
  EXPECT_TRUE(boxes().empty()) << "a message box showed in the area";

  // The window's close ends the program at once and cleanly.
  x_->close(x_->game_window());
  const double so_far =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - child_.start).count();
  const program_run::Result r = program_run::finish(child_, so_far + 60.0);
  ended_ = true;
  EXPECT_FALSE(r.timed_out) << "the program did not end when its window was closed";
  EXPECT_EQ(r.exit_code, 0) << r.err.substr(r.err.size() > 2000 ? r.err.size() - 2000 : 0);
}

}  // namespace
