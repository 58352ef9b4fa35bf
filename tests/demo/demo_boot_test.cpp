// The boot's two screens on the synthetic folder, through the whole path: the made files, the
// loader and resource dispatch, the GS memory and texture cache, the OpenGL device and the
// presented picture, compared with the pictures the folder was made from.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "build_paths.h"
#include "demo_image.h"
#include "made_image.h"
#include "game/flow/boot.h"
#include "game/menu/menu_services.h"
#include "leak_check.h"
#include "platform/gpu/texture_tools.h"
#include "platform/input/controls.h"
#include "program_run.h"
#include "shell/app_main.h"
#include "shell/app_timer.h"
#include "shell/framework_core.h"
#include "shell/framework_main_loop.h"

#include "demo_program.h"

namespace {

using namespace demo_test;

class DemoBoot : public DemoProgram {};

bool logo_hold(const Built& b, uint32_t frame) {
  return b.step == kBootLogo && b.sub_step == 2 && b.frame == frame;
}
bool picture_hold(const Built& b, uint32_t frame) {
  return b.step == kBootPicture && b.sub_step == 2 && b.frame == frame;
}

TEST_F(DemoBoot, TheResidentDataInstallsTheMadeMessageBank) {
  const auto* text = reinterpret_cast<const uint8_t*>(moji_message_text(0, 0));
  ASSERT_NE(text, nullptr);
  const fixture::Bytes& want = demo_image::kDemoMessage;
  EXPECT_EQ(fixture::Bytes(text, text + want.size()), want);
  EXPECT_EQ(text[want.size()], 0xff);
}

TEST_F(DemoBoot, LogoFadesInHoldsAndGivesWayToThePicture) {
  draw_frames();
  const Placed logo{&logo_, demo_image::kLogoWidth, demo_image::kLogoHeight, 4, kLogoX, kLogoY, true};
  const Placed picture{&picture_, demo_image::kPictureWidth, demo_image::kPictureHeight, 3, 0, 0, false};
  // The frame that starts the logo's fade-in; the fill over it starts at 23 / 24 and loses one
  // 24th a frame, so 11 frames on the logo shows at half its brightness.
  until([](const Built& b) { return b.step == kBootLogo && b.sub_step == 1; });
  const size_t fade_start = built_.size();
  for (int i = 0; i < 11; ++i) frame();
  gpu::Picture half = shown();
  expect_shows(half, logo, 0.5);
  EXPECT_EQ(lit_outside(half, logo), 0);

  // 24 frames of fade and 60 of the hold (the frame that starts the fade counts as the first).
  until([](const Built& b) { return logo_hold(b, 60); });
  EXPECT_EQ(built_.size() - fade_start, 24u + 60u - 1u);
  gpu::Picture hold = shown();
  expect_shows(hold, logo, 1.0);
  EXPECT_EQ(lit_outside(hold, logo), 0);

  // The logo holds 120 frames, fades out in 24; the picture then fades in over 24.
  until([](const Built& b) { return b.step == kBootPicture && b.sub_step == 1; });
  EXPECT_EQ(built_.size() - fade_start, 24u + 120u + 24u);
  until([](const Built& b) { return picture_hold(b, 65); });
  expect_shows(shown(), picture, 1.0);

  // 130 frames of the picture, 24 of fade-out, and the title task has the slot.
  until([](const Built& b) { return b.step == kBootTitle; });
  EXPECT_EQ(built_.size() - fade_start, 24u + 120u + 24u + 24u + 130u + 24u - 1u);
}

TEST_F(DemoBoot, AButtonEndsTheLogoAtOnceAndThePictureAfterFrame20) {
  draw_frames();
  const Placed logo{&logo_, demo_image::kLogoWidth, demo_image::kLogoHeight, 4, kLogoX, kLogoY, true};
  const Placed picture{&picture_, demo_image::kPictureWidth, demo_image::kPictureHeight, 3, 0, 0, false};
  // A press seen in hold frame 31 starts the fade-out in that frame: 11 frames on, half dark.
  until([](const Built& b) { return logo_hold(b, 30); });
  press_in_next_frame();
  for (int i = 0; i < 11; ++i) frame();
  expect_shows(shown(), logo, 0.5);
  until([](const Built& b) { return b.step == kBootPicture; }, 30);

  // A press seen in hold frame 20 changes nothing: 11 frames on, the picture is as bright.
  until([](const Built& b) { return picture_hold(b, 19); });
  press_in_next_frame();
  for (int i = 0; i < 11; ++i) frame();
  expect_shows(shown(), picture, 1.0);
  EXPECT_EQ(built_.back().sub_step, 2);
  // One seen in frame 41 ends it.
  until([](const Built& b) { return picture_hold(b, 40); });
  press_in_next_frame();
  for (int i = 0; i < 11; ++i) frame();
  expect_shows(shown(), picture, 0.5);
  until([](const Built& b) { return b.step == kBootTitle; }, 30);
}

// The run the README gives leaves a shot of the picture.
TEST(DemoRun, TheReadmeRunLeavesAShotOfThePicture) {
  char pattern[] = "/tmp/vdr3_demo_run_XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const fs::path scratch = pattern;
  std::string error;
  ASSERT_TRUE(test::write_made_image(scratch / "Image", &error)) << error;
  fs::create_directories(scratch / "save");
  const fs::path shot = scratch / "shot.png";
  program_run::Result r = program_run::run(
      build_paths::kGameProgram,
      {{"VDR3_HEADLESS", "1"},
       {"SDL_VIDEODRIVER", "offscreen"},
       {"SDL_AUDIODRIVER", "dummy"},
       {"XDG_RUNTIME_DIR", scratch.string()},
       {"VDR3_DATA", (scratch / "Image").string()},
       {"VDR3_CONFIG", (scratch / "registry.ini").string()},
       {"VDR3_SAVE", (scratch / "save").string()},
       {"VDR3_FRAMES", "250"},
       {"VDR3_SCREENSHOT", shot.string()},
       {"ASAN_OPTIONS", "detect_leaks=0"}},
      scratch, "run", 240);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  const gpu::Picture p = gpu::read_png(shot);
  ASSERT_GT(p.width, 0u) << r.err;
  // Late frames are skipped, never lost, so frame 250 lies in the picture's hold.
  const std::vector<uint8_t> pixels = demo_image::picture_pixels();
  expect_shows(p, {&pixels, demo_image::kPictureWidth, demo_image::kPictureHeight, 3, 0, 0, false}, 1.0);
  std::error_code ec;
  fs::remove_all(scratch, ec);
}

}  // namespace
