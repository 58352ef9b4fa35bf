// One program frame in area 0x209 of the made folder, in CPU time: the game's in-area frame
// (script, camera, player, objects, effects, HUD, stage scene) and the drawing of the frame
// before it through the graphics emulation to the OpenGL device (offscreen). The program starts
// as `main` starts it, headless, and reaches the area the way a player does: START at the
// prompt, Enter on New Game. The player stands idle while the frames are timed.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <SDL.h>

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <string>

#include "demo_image.h"
#include "game/flow/boot.h"
#include "game/menu/title_task.h"
#include "game/record/game_record.h"
#include "game/stage/area_state.h"
#include "game/state/game_state.h"
#include "platform/input/controls.h"
#include "shell/app_main.h"
#include "shell/app_timer.h"
#include "shell/framework_core.h"
#include "shell/framework_main_loop.h"

namespace {

namespace fs = std::filesystem;

// A clock that moves only by the frame loop's own waits: every frame is drawn and presented.
int64_t g_now_ns = 0;
AppClock fake_clock() {
  return {[] { return g_now_ns; }, [] { return int64_t(1000000000); },
          [](uint32_t ms) { g_now_ns += int64_t(ms) * 1000000; }};
}

void send(SDL_Event& e) {
  e.window.windowID = SDL_GetWindowID(ShellGetWindow());
  SDL_PushEvent(&e);
  for (SDL_Event got; SDL_PollEvent(&got);)
    if (auto m = ShellTranslateEvent(got)) ShellWndProc(*m);
}

void key(bool down, uint8_t dik) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.keysym.scancode = input::scancode_from_dik(dik);
  send(e);
}

// A key held for one frame, then `wait` frames.
void tap(uint8_t dik, int wait) {
  key(true, dik);
  ShellRender3DEnvironment();
  key(false, dik);
  for (int i = 0; i < wait; ++i) ShellRender3DEnvironment();
}

bool in_area() { return game_record().state == kGameStateInArea && g_AreaState.area == 0x209; }

// The program started on a made folder and taken into the area; false when it did not get there.
bool start_in_area() {
  static int state = 0;
  if (state) return state > 0;
  state = -1;
  char pattern[] = "/tmp/vdr3_bench_XXXXXX";
  if (!mkdtemp(pattern)) return false;
  const fs::path folder = pattern;
  std::string error;
  if (!demo_image::write(folder / "Image", &error)) return false;
  setenv("VDR3_HEADLESS", "1", 1);
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  setenv("VDR3_DATA", (folder / "Image").c_str(), 1);
  setenv("VDR3_CONFIG", (folder / "registry.ini").c_str(), 1);
  setenv("VDR3_SAVE", (folder / "save").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
  AppSetClock(fake_clock());
  AppEntrySetup();
  static AppObjects* objects = new AppObjects;  // lives as long as the program
  if (!AppStart(*objects)) return false;
  SDL_Event focus{};
  focus.type = SDL_WINDOWEVENT;
  focus.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
  send(focus);
  // The boot and the title's movie up to the prompt, START, then Enter on New Game once the
  // menu takes input.
  auto title_at = [](uint8_t st, uint8_t step) {
    if (!g_TitleChunks.address || g_Boot.step != kBootTitle) return false;
    const auto* t = reinterpret_cast<const TitleRecord*>(
        reinterpret_cast<const uint8_t*>(g_TitleChunks.address) - offsetof(TitleRecord, chunk_addr));
    return t->state == st && t->step == step;
  };
  for (int i = 0; i < 3000 && !title_at(1, 2); ++i) ShellRender3DEnvironment();
  tap(input::dik::kSpace, 0);
  for (int i = 0; i < 120 && !title_at(1, 5); ++i) ShellRender3DEnvironment();
  tap(input::dik::kReturn, 0);
  for (int i = 0; i < 1200 && !in_area(); ++i) ShellRender3DEnvironment();
  // The area's fade-in and the player's landing.
  for (int i = 0; i < 60; ++i) ShellRender3DEnvironment();
  state = in_area() ? 1 : -1;
  return state > 0;
}

void BM_DemoAreaFrame(benchmark::State& state) {
  if (!start_in_area()) {
    state.SkipWithError("the program did not reach area 0x209");
    return;
  }
  for (auto _ : state) ShellRender3DEnvironment();
  state.counters["frames/s"] =
      benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DemoAreaFrame)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);

}  // namespace
