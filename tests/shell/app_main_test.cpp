// The application main's start-up and teardown, in this process.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "box_recorder.h"
#include "class/c_system.h"
#include "emu/gs/render_manager.h"
#include "emu/gs/texture_manager.h"
#include "emu/gs/vertex_manager.h"
#include "leak_check.h"
#include "made_image.h"
#include "platform/os/instance_lock.h"
#include "shell/app_device_callbacks.h"
#include "shell/app_main.h"
#include "shell/app_objects.h"
#include "shell/framework_core.h"
#include "shell/framework_main_loop.h"
#include "shell/input_device.h"

// The start-up opens an OpenGL window.
VDR3_SKIP_LEAK_CHECK_FOR_THIS_FILE();

namespace {

namespace fs = std::filesystem;

// Gives each test its own scratch directory as runtime directory and data location, and puts the
// process-wide environment, factories and shell state back afterwards.
class AppMainTest : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X characters, so this has to be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/vdr3_app_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    scratch_ = pattern;
    const char* old = std::getenv("XDG_RUNTIME_DIR");
    // Copied at once, because setenv may invalidate the pointer getenv returned. An unset variable
    // is kept as an empty string, and TearDown reads empty as "unset it again".
    old_runtime_ = old ? old : "";
    setenv("XDG_RUNTIME_DIR", scratch_.c_str(), 1);
    // The game's start-up that some cases reach reads its resident data, which it cannot do
    // without.
    std::string error;
    ASSERT_TRUE(test::write_made_image(scratch_ / "Image", &error)) << error;
    const char* data = std::getenv("VDR3_DATA");
    old_data_ = data ? data : "";
    setenv("VDR3_DATA", (scratch_ / "Image").c_str(), 1);
    ShellResetState();
    AppResetDeviceState();
    // Zero marks that the entry's setup has not run; the tests compare it with kAreaStartCode to
    // see how far a start got.
    AreaStartCode = 0;
  }
  void TearDown() override {
    // Tests overwrite entries of the shared factory table, so the defaults must return before
    // another test starts the application.
    AppGetFactories() = AppDefaultFactories();
    if (old_data_.empty())
      unsetenv("VDR3_DATA");
    else
      setenv("VDR3_DATA", old_data_.c_str(), 1);
    if (old_runtime_.empty())
      unsetenv("XDG_RUNTIME_DIR");
    else
      setenv("XDG_RUNTIME_DIR", old_runtime_.c_str(), 1);
    ShellResetState();
    // With an error code, remove_all reports a failed deletion through it and does not throw out
    // of TearDown.
    std::error_code ec;
    fs::remove_all(scratch_, ec);
  }
  fs::path scratch_;
  std::string old_runtime_;
  std::string old_data_;
};

TEST_F(AppMainTest, SecondInstanceReturnsZeroBeforeAnyWindow) {
  // Held in a variable to the end of the test: a dropped lock would let AppEntry go on as the
  // first instance.
  auto first = os::InstanceLock::acquire(kAppInstanceName);
  ASSERT_NE(first, nullptr);
  test::BoxRecorder boxes;
  // A second instance is not an error, so the result is 0 and no box appears. The checks after it
  // show that the return comes before window creation, shell initialisation and even the entry's
  // own setup.
  EXPECT_EQ(AppEntry(""), 0);
  EXPECT_FALSE(ShellGetState().window_creation_called);
  EXPECT_FALSE(ShellGetState().init_called);
  EXPECT_EQ(AreaStartCode, 0);
  EXPECT_EQ(boxes.count(), 0u);
}

// Each factory made to fail in turn: one box naming what failed, a non-zero exit, and nothing
// left registered or alive.
TEST_F(AppMainTest, AFactoryReturningNullEndsTheStartWithOneMessage) {
  // Each case pairs the words the message must contain with a function that breaks one factory.
  // The lambdas capture nothing and so convert to a plain function pointer.
  struct Case {
    const char* what;
    void (*break_it)(AppFactories&);
  };
  // The cast gives the inner lambda a pointer as its return type; a bare nullptr would make it
  // return std::nullptr_t.
  const Case cases[] = {
      {"the sound device", [](AppFactories& f) { f.sound = [] { return (SoundDevice*)nullptr; }; }},
      {"the render manager",
       [](AppFactories& f) {
         f.render = [](RenderTargetSet*) { return std::unique_ptr<GsRenderer>(); };
       }},
      {"the texture manager",
       [](AppFactories& f) {
         f.texture = [](TexRenderTargets*) { return std::unique_ptr<TextureCache>(); };
       }},
      {"the vertex manager",
       [](AppFactories& f) { f.vertex = [] { return std::unique_ptr<VertexManager>(); }; }},
      // Last: the device and the game's start-up come before it.
      {"the input device", [](AppFactories& f) { f.input = [] { return (InputDevice*)nullptr; }; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ShellResetState();
    AppResetDeviceState();
    // Defaults first, then the break: without this the factory broken by the previous case would
    // still fail and hide the one under test.
    AppGetFactories() = AppDefaultFactories();
    c.break_it(AppGetFactories());
    test::BoxRecorder boxes;
    EXPECT_EQ(AppEntry(""), kAppExitStartFailed);
    EXPECT_EQ(AreaStartCode, kAreaStartCode);
    // The game's start-up may report missing data; the start's own failure is one box.
    std::vector<std::string> failures;
    for (const test::Box& b : boxes.boxes())
      if (b.text.starts_with("The game cannot start")) failures.push_back(b.text);
    // Stops the test here if the count is wrong, since failures[0] below needs an element.
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find(c.what), std::string::npos) << failures[0];
    // A start that fails late has already made earlier objects, with the input device coming last
    // of all, so these checks show that what was built before the failure is taken down again.
    EXPECT_EQ(ShellGetWindow(), nullptr);
    EXPECT_EQ(ShellGetDevice(), nullptr);
    EXPECT_EQ(g_render_manager, nullptr);
    EXPECT_EQ(g_texture_manager, nullptr);
    EXPECT_EQ(g_vertex_manager, nullptr);
    EXPECT_EQ(AppSoundDevice, nullptr);
    EXPECT_EQ(AppInputDevice, nullptr);
    EXPECT_EQ(AppGetDeviceState().render_manager, nullptr);
    // The lock went with the run: a next start may take it.
    EXPECT_NE(os::InstanceLock::acquire(kAppInstanceName), nullptr);
  }
}

TEST_F(AppMainTest, TheEntrysMapNamesTheFramePacketArea) {
  testing::internal::CaptureStderr();
  AppEntrySetup();
  const std::string text = testing::internal::GetCapturedStderr();
  // Checked before the text, because a zero address would make the expected line meaningless.
  ASSERT_NE(g_SysBlocks.packet_area, 0u);
  char line[64];
  // The expected line is printed with the same %p as the platform uses, since its form is up to
  // the C library. The address is widened to pointer size before the cast.
  std::snprintf(line, sizeof line, "MEM_PACKET_0 = %p\n",
                reinterpret_cast<void*>(uintptr_t(g_SysBlocks.packet_area)));
  EXPECT_NE(text.find(line), std::string::npos) << text;
  EXPECT_EQ(AreaStartCode, kAreaStartCode);
}

TEST_F(AppMainTest, MemoryMapNamesConsoleAddresses) {
  testing::internal::CaptureStderr();
  AppPrintMemoryMap();
  const std::string text = testing::internal::GetCapturedStderr();
  // The newline is part of each string and matters: without it "VRAM_ADR_STENCIL = 20" would also
  // match the start of "VRAM_ADR_STENCIL = 200".
  const char* lines[] = {
      "MEM BASE = 0\n",           "MEM FREE WORK BASE = 0\n", "SCRATCH PAD = 0x70000000\n",
      "VRAM_ADR_STENCIL = 200\n", "VRAM_ADR_STENCIL = 20\n",  "VRAM_ADR_ZBUFF = b00\n"};
  size_t at = 0;
  for (const char* l : lines) {
    // Each search starts where the last line was found, so the test fixes the order of the lines
    // as well as their presence. Other lines may stand between them.
    const size_t found = text.find(l, at);
    ASSERT_NE(found, std::string::npos) << l << " in\n" << text;
    at = found;
  }
}

}  // namespace
