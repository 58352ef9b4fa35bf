#include "program_startup.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "game/state/game_state.h"
#include "leak_check.h"
#include "made_image.h"
#include "shell/app_main.h"

namespace test {
namespace {

ProgramStartup g_startup;
// The game's objects live as long as the program, as the game's own do: the program ends without
// tearing them down. Kept here, so that a leak check run while the program lives (libFuzzer's
// after an input) finds them reachable.
AppObjects* g_objects = nullptr;

// The program ends without tearing the game down, as its own main does: tasks that have run stay
// parked on their emulated threads, whose records would wait for them for ever. Registered last,
// this runs first at exit, once the tests have reported.
void end_program() {
  if (!g_startup.folder.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(g_startup.folder, ec);
  }
  std::fflush(nullptr);
  std::_Exit(testing::UnitTest::GetInstance()->Passed() ? 0 : 1);
}

// The program's files go to the folder, never to the user's settings or save data.
bool make_folder() {
  char pattern[] = "/tmp/vdr3_startup_XXXXXX";
  if (!mkdtemp(pattern)) return false;
  g_startup.folder = pattern;
  g_startup.image = g_startup.folder / "Image";
  std::string error;
  if (!write_made_image(g_startup.image, &error)) {
    std::fprintf(stderr, "program_startup: %s\n", error.c_str());
    return false;
  }
  setenv("VDR3_DATA", g_startup.image.c_str(), 1);
  setenv("VDR3_CONFIG", (g_startup.folder / "registry.ini").c_str(), 1);
  setenv("VDR3_SAVE", (g_startup.folder / "save").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", g_startup.folder.c_str(), 1);
  return true;
}

void start() {
  if (!make_folder()) return;
  AppEntrySetup();
  g_objects = new AppObjects;
  g_startup.started = AppStart(*g_objects);
  if (!g_startup.started) return;
  // The title task hands the root task to the game; its first pass initialises the game.
  game_main_start();
  game_state_pass();
}

void run() {
  skip_leak_check_for_run();
  start();
  std::atexit(end_program);
}

}  // namespace

const ProgramStartup& program_startup() {
  static const bool once = (run(), true);
  (void)once;
  return g_startup;
}

}  // namespace test
