// The built program in a real window on a private X server: a report box it shows is answered
// as a player answers it, and the program goes on; a program ended while its box shows leaves
// nothing of itself behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <thread>

#include "box_screen.h"
#include "build_paths.h"
#include "made_image.h"
#include "private_xvfb.h"
#include "program_run.h"

namespace {

namespace fs = std::filesystem;
using box_screen::Window;

test::XvfbEnvironment* const g_xvfb = test::add_xvfb_environment("BoxWindow");

// A sanitized start takes a few seconds on a loaded machine; the limits leave it ample room.
constexpr double kShowSeconds = 60;
constexpr double kGoneSeconds = 10;
// Every box the program shows from its data reports carries this caption; the module's own
// once-only error report follows it in a box of its own, under the game's name.
constexpr const char* kReportCaption = "ERROR";
constexpr const char* kErrorCaption = "Valderan 3";

bool wait_until(const std::function<bool()>& done, double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return true;
}

bool running(pid_t pid) { return waitpid(pid, nullptr, WNOHANG) == 0; }

class BoxWindow : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(g_xvfb->error(), "");
    char pattern[] = "/tmp/vdr3_box_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    scratch_ = pattern;
    fs::create_directories(scratch_ / "run");
    fs::create_directories(scratch_ / "save");
    std::string error;
    ASSERT_TRUE(test::write_made_image(scratch_ / "Image", &error)) << error;
    // A file the boot reads and the game can do without: its absence is reported in a box.
    ASSERT_TRUE(fs::remove(scratch_ / "Image" / "Etc" / "pelurin_j.ldt"));
  }
  void TearDown() override {
    for (program_run::Child& c : children_)
      if (running(c.pid)) {
        kill(c.pid, SIGKILL);
        waitpid(c.pid, nullptr, 0);
      }
    std::error_code ec;
    fs::remove_all(scratch_, ec);
  }

  program_run::Child& start(const std::string& name) {
    const std::map<std::string, std::string> env = {
        {"VDR3_HEADLESS", ""},
        {"SDL_VIDEODRIVER", ""},
        {"SDL_AUDIODRIVER", "dummy"},
        {"XDG_RUNTIME_DIR", (scratch_ / "run").string()},
        {"VDR3_DATA", (scratch_ / "Image").string()},
        {"VDR3_CONFIG", (scratch_ / "registry.ini").string()},
        {"VDR3_SAVE", (scratch_ / "save").string()},
        {"ASAN_OPTIONS", "detect_leaks=0"},
    };
    children_.push_back(program_run::start(build_paths::kGameProgram, env, scratch_, name));
    return children_.back();
  }

  std::optional<Window> shown(const std::function<bool(const Window&)>& which) {
    for (const Window& w : screen_.windows())
      if (which(w)) return w;
    return std::nullopt;
  }
  static bool is_box(const Window& w) {
    return w.name == kReportCaption || w.name == kErrorCaption;
  }
  std::optional<Window> box() { return shown(is_box); }
  std::optional<Window> box(const char* caption) {
    return shown([&](const Window& w) { return w.name == caption; });
  }
  // The game's window: the largest shown that is no box.
  std::optional<Window> game() {
    std::optional<Window> best;
    for (const Window& w : screen_.windows())
      if (!is_box(w) && (!best || w.width * w.height > best->width * best->height)) best = w;
    return best;
  }
  std::string output(const program_run::Child& c) {
    std::string shown;
    for (const Window& w : screen_.windows())
      shown += " \"" + w.name + "\" " + std::to_string(w.width) + "x" + std::to_string(w.height);
    return "windows:" + shown + "\n" + program_run::read_all(c.err).substr(0, 4000);
  }

  fs::path scratch_;
  std::vector<program_run::Child> children_;
  box_screen::Screen screen_;
};

struct Answer {
  const char* name;
  std::function<void(box_screen::Screen&, const Window&)> give;
};

TEST_F(BoxWindow, AnsweredTheProgramGoesOnDrawing) {
  const Answer answers[] = {
      {"Return", [](box_screen::Screen& s, const Window& w) { s.press_in(w, "Return"); }},
      // The box's one button sits centred near its bottom edge.
      {"a click on OK", [](box_screen::Screen& s,
                           const Window& w) { s.click(w.x + w.width / 2, w.y + w.height - 27); }},
  };
  for (const Answer& answer : answers) {
    SCOPED_TRACE(answer.name);
    program_run::Child& c = start("answered");
    // The missing file's report, then the reading module's error report: each waits for its
    // answer, and the game draws on only once both are answered.
    for (const char* caption : {kReportCaption, kErrorCaption}) {
      SCOPED_TRACE(caption);
      wait_until([&] { return box(caption).has_value() || !running(c.pid); }, kShowSeconds);
      ASSERT_TRUE(box(caption).has_value()) << "no box; the program said:\n" << output(c);
      answer.give(screen_, *box(caption));
      EXPECT_TRUE(wait_until([&] { return !box(caption).has_value(); }, kGoneSeconds))
          << "the box stayed on the screen";
    }
    ASSERT_TRUE(running(c.pid)) << "the program ended; it said:\n" << output(c);
    // Drawing: its window shows a picture, and the picture moves on (the title's opening movie).
    ASSERT_TRUE(game().has_value());
    const box_screen::Screen::Picture first = screen_.picture(*game());
    EXPECT_TRUE(wait_until(
        [&] {
          const box_screen::Screen::Picture now = screen_.picture(*game());
          return now.lit > 0 && now.hash != first.hash;
        },
        kShowSeconds))
        << "the window stopped drawing; the program said:\n"
        << output(c);
    EXPECT_TRUE(running(c.pid)) << "the program ended; it said:\n" << output(c);
    kill(c.pid, SIGKILL);
    waitpid(c.pid, nullptr, 0);
    wait_until([&] { return screen_.windows().empty(); }, kGoneSeconds);
  }
}

// A desktop's close while the box waits: the program ends, and neither its box nor its window
// stays on the screen.
TEST_F(BoxWindow, EndedWhileItsBoxShowsLeavesNothingBehind) {
  program_run::Child& c = start("ended");
  wait_until([&] { return box().has_value() || !running(c.pid); }, kShowSeconds);
  ASSERT_TRUE(box().has_value()) << "no box; the program said:\n" << output(c);
  kill(c.pid, SIGTERM);
  const program_run::Result ended = program_run::finish(c, kGoneSeconds);
  EXPECT_TRUE(ended.signalled && ended.signal == SIGTERM);
  EXPECT_TRUE(wait_until([&] { return screen_.windows().empty(); }, kGoneSeconds))
      << screen_.windows().size() << " windows stayed on the screen";
}

}  // namespace
