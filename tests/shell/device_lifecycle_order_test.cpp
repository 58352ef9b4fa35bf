// The device events the managers hear, in order, over a run of the framework on a recording
// adapter object: start-up, full screen and back, a forced re-creation and the exit.
#include <gtest/gtest.h>

#include "recording_shell.h"

namespace {

using namespace recording_shell;
using Log = std::vector<std::string>;

// The four logs differ in order and length, and the comparisons below are order-sensitive.
// Textures precede the render manager on reset but follow it on loss, and the vertex manager
// appears in creation and destruction alone.
const Log kCreated = {"render created", "texture created", "vertex created", "movie created"};
const Log kReset = {"texture reset", "render reset", "movie reset"};
const Log kLost = {"render lost", "texture lost", "movie lost"};
const Log kDestroyed = {"render destroyed", "vertex destroyed", "texture destroyed",
                        "movie destroyed"};

Log operator+(Log a, const Log& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class DeviceLifecycle : public RecordingShell {};

TEST_F(DeviceLifecycle, ManagersHearTheEventsOfEveryPathInOrder) {
  open();
  EXPECT_EQ(take_log(), kCreated + kReset);
  gpu::Device* first = ShellGetDevice();

  // Full screen and back: lost then reset each way, never a new device.
  FullScreenSize = {1280, 720};
  ASSERT_EQ(ShellToggleFullScreen(), S_OK);
  EXPECT_EQ(take_log(), kLost + kReset);
  ASSERT_EQ(ShellToggleFullScreen(), S_OK);
  EXPECT_EQ(take_log(), kLost + kReset);
  EXPECT_EQ(ShellGetDevice(), first);
  EXPECT_EQ(gpu_->calls(), (std::vector<std::string>{"CreateDevice 0 800x600 windowed"}));
  // The recording device saw the two resets with the two sizes.
  std::vector<std::string> resets;
  for (const std::string& call : device()->calls())
    if (call.rfind("Reset", 0) == 0) resets.push_back(call);
  // The toggle asked for 1280x720, yet the reset carries 1280x768, so the size is matched to
  // another before it reaches the device. The way back returns to the 800x600 the device was
  // created with.
  EXPECT_EQ(resets, (std::vector<std::string>{"Reset 1280x768", "Reset 800x600"}));

  // The settings passed are those already in use, so the new device comes from the forcing
  // argument and not from a difference between settings.
  ASSERT_EQ(ShellChangeDevice(ShellGetDeviceSettings(), true, false), S_OK);
  EXPECT_EQ(take_log(), kLost + kDestroyed + kCreated + kReset);
  EXPECT_EQ(gpu_->calls().size(), 2u);
  EXPECT_EQ(AppGetDeviceState().device, ShellGetDevice());

  ShellShutdown(0);
  EXPECT_EQ(take_log(), kLost + kDestroyed);
  EXPECT_EQ(ShellGetDevice(), nullptr);
  EXPECT_EQ(window(), nullptr);
  EXPECT_EQ(ShellGetBackBufferDesc().width, 0u);
}

TEST_F(DeviceLifecycle, ALostDeviceWaitsWithoutFrameMovesAndIsResetWhenItCanBe) {
  open();
  take_log();
  gpu_->faults().present = gpu::kDeviceLost;
  ShellRender3DEnvironment();  // presenting finds the device lost
  EXPECT_TRUE(ShellGetState().device_lost);
  EXPECT_EQ(frames_.moves, 1);

  gpu_->faults().present = gpu::kOk;
  gpu_->faults().cooperative_level = gpu::kDeviceLost;  // cannot be reset yet
  for (int i = 0; i < 2; ++i) ShellRender3DEnvironment();
  EXPECT_EQ(frames_.moves, 1);
  EXPECT_EQ(frames_.renders, 1);
  // Each of the two passes waits 100 and then 50 and does no frame work, so both counters keep the
  // 1 from the first pass. The wait is silent too: the lost events come later, together with the
  // reset.
  EXPECT_EQ(sleeps(), (std::vector<uint32_t>{100, 50, 100, 50}));
  EXPECT_TRUE(take_log().empty());

  gpu_->faults().cooperative_level = gpu::kDeviceNotReset;
  // One pass resets the device and then goes on to move and render, which takes both counts from 1
  // to 2. A pass that has to create a new device stops before the frame move instead.
  ShellRender3DEnvironment();
  EXPECT_EQ(take_log(), kLost + kReset);
  EXPECT_FALSE(ShellGetState().device_lost);
  EXPECT_EQ(frames_.moves, 2);
  EXPECT_EQ(frames_.renders, 2);
  EXPECT_EQ(device()->present_count(), 1u);  // the present that found it lost showed nothing
  EXPECT_EQ(gpu_->calls().size(), 1u);
}

TEST_F(DeviceLifecycle, AResetThatFailsMakesANewDevice) {
  open();
  take_log();
  ShellGetState().device_lost = true;
  gpu_->faults().cooperative_level = gpu::kDeviceNotReset;
  gpu_->faults().reset = gpu::kFail;
  ShellRender3DEnvironment();
  // The failed reset adds no events of its own: the managers hear the loss once, then the
  // destruction, and the reset events wait for the new device.
  EXPECT_EQ(take_log(), kLost + kDestroyed + kCreated + kReset);
  EXPECT_EQ(gpu_->calls().size(), 2u);
  EXPECT_EQ(frames_.moves, 0);  // the pass that changed the device ends there

  gpu_->faults() = {};
  ShellRender3DEnvironment();
  EXPECT_FALSE(ShellGetState().device_lost);
  EXPECT_EQ(frames_.renders, 1);
  EXPECT_EQ(device()->present_count(), 1u);
}

TEST_F(DeviceLifecycle, AToggleWhoseResetFailsMakesANewDeviceAndRenderingGoesOn) {
  open();
  take_log();
  gpu_->faults().reset = gpu::kFail;
  FullScreenSize = {1280, 720};
  ASSERT_EQ(ShellToggleFullScreen(), S_OK);
  gpu_->faults() = {};
  EXPECT_EQ(take_log(), kLost + kDestroyed + kCreated + kReset);
  EXPECT_EQ(gpu_->calls().back(), "CreateDevice 0 1280x768 full screen");
  EXPECT_FALSE(ShellIsRenderingPaused());
  EXPECT_FALSE(ShellGetState().ignore_size_change);
  ShellRender3DEnvironment();
  EXPECT_EQ(frames_.renders, 1);
}

TEST_F(DeviceLifecycle, AWindowedDeviceFollowsADesktopThatChangedItsFormat) {
  std::vector<gpu::DisplayMode>& modes = gpu_->adapters()[0].modes;
  // Added before open() so that the framework knows combinations in this format by the time the
  // desktop switches to it; a windowed device needs one in the desktop's format.
  for (const gpu::DisplayMode& m : test_modes(gpu::Format::A8R8G8B8)) modes.push_back(m);
  open();
  take_log();
  ASSERT_EQ(ShellGetDeviceSettings().adapter_format, gpu::Format::X8R8G8B8);
  gpu_->adapters()[0].desktop.format = gpu::Format::A8R8G8B8;
  ShellGetState().device_lost = true;
  gpu_->faults().cooperative_level = gpu::kDeviceNotReset;
  ShellRender3DEnvironment();
  EXPECT_EQ(ShellGetDeviceSettings().adapter_format, gpu::Format::A8R8G8B8);
  EXPECT_TRUE(ShellIsWindowed());
  // A new format is handled by a reset of the same device, but the pass still ends before the
  // frame move, unlike a plain recovery, which goes on to move and render.
  EXPECT_EQ(take_log(), kLost + kReset);
  EXPECT_EQ(frames_.moves, 0);
}

bool g_veto = false;
// The application's own changes are made before the answer is given, so a veto arrives when the
// proposed settings are already altered. The vetoed toggle shows that they do not reach the device
// in use.
bool modify_with_veto(ShellDeviceSettings* s, const gpu::Caps& caps, const ShellEnumeration& e,
                      void* context) {
  AppModifyDeviceSettings(s, caps, e, context);
  return !g_veto;
}

TEST_F(DeviceLifecycle, AVetoedChangeChangesNothing) {
  g_veto = false;
  ASSERT_EQ(ShellInit(true, true), S_OK);
  ASSERT_EQ(ShellCreateWindow("vdr3"), S_OK);
  ASSERT_EQ(ShellCreateDevice(0, true, 800, 600, AppIsDeviceAcceptable, modify_with_veto, nullptr),
            S_OK);
  take_log();
  gpu::Device* before = ShellGetDevice();
  g_veto = true;
  EXPECT_EQ(ShellToggleFullScreen(), E_ABORT);
  EXPECT_TRUE(ShellIsWindowed());
  EXPECT_FALSE(window_full_screen());
  EXPECT_EQ(ShellGetDevice(), before);
  EXPECT_EQ(back_buffer().width, 800u);
  EXPECT_TRUE(take_log().empty());
  EXPECT_EQ(ShellGetExitCode(), 0);
  EXPECT_FALSE(ShellIsRenderingPaused());
}

TEST_F(DeviceLifecycle, AVetoOfTheFirstDeviceReportsNoCompatibleDevice) {
  // The veto falls before the adapter object is asked for a device, so its call list stays empty.
  // The caller gets E_ABORT, while the exit code is 3.
  g_veto = true;
  ASSERT_EQ(ShellInit(true, true), S_OK);
  ASSERT_EQ(ShellCreateWindow("vdr3"), S_OK);
  EXPECT_EQ(ShellCreateDevice(0, true, 800, 600, AppIsDeviceAcceptable, modify_with_veto, nullptr),
            E_ABORT);
  EXPECT_EQ(ShellGetExitCode(), 3);
  EXPECT_EQ(ShellGetDevice(), nullptr);
  EXPECT_TRUE(gpu_->calls().empty());
  g_veto = false;
}

HRESULT g_created_result = S_OK, g_reset_result = S_OK;
// The managers hear the event before the chosen result is returned, so a failing callback still
// leaves its entries in the log.
HRESULT created(gpu::Device* d, const gpu::SurfaceDesc& bb, void* context) {
  AppOnCreateDevice(d, bb, context);
  return g_created_result;
}
HRESULT reset(gpu::Device* d, const gpu::SurfaceDesc& bb, void* context) {
  AppOnResetDevice(d, bb, context);
  return g_reset_result;
}

TEST_F(DeviceLifecycle, FailedCreationsGiveTheFrameworkCodes) {
  struct Case {
    const char* name;
    HRESULT created, reset, create_device;
    HRESULT code;
    int32_t exit_code;
    Log log;  // what the managers heard, up to the release of the failed device
  };
  // A callback's plain E_FAIL turns into the framework's code for that stage, while
  // kShellErrMediaNotFound comes through as it is with exit code 4. A failed created callback is
  // followed by no destroyed events; a failed reset callback is.
  const Case cases[] = {
      {"device", S_OK, S_OK, gpu::kOutOfVideoMemory, kShellErrCreatingDevice, 6, {}},
      {"created", E_FAIL, S_OK, gpu::kOk, kShellErrCreatingDeviceObjects, 8, kCreated},
      {"created, media", kShellErrMediaNotFound, S_OK, gpu::kOk, kShellErrMediaNotFound, 4,
       kCreated},
      {"reset", S_OK, E_FAIL, gpu::kOk, kShellErrResettingDeviceObjects, 9,
       kCreated + kReset + kDestroyed},
      {"reset, media", S_OK, kShellErrMediaNotFound, gpu::kOk, kShellErrMediaNotFound, 4,
       kCreated + kReset + kDestroyed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // gtest runs the fixture's pair once per test, so each case calls SetUp and TearDown itself to
    // start from a fresh framework.
    SetUp();
    ShellSetCallbackDeviceCreated(created, nullptr);
    ShellSetCallbackDeviceReset(reset, nullptr);
    g_created_result = c.created;
    g_reset_result = c.reset;
    gpu_->create_result = c.create_device;
    ASSERT_EQ(ShellInit(true, true), S_OK);
    ASSERT_EQ(ShellCreateWindow("vdr3"), S_OK);
    EXPECT_EQ(ShellCreateDevice(0, true, 800, 600, AppIsDeviceAcceptable, AppModifyDeviceSettings,
                                nullptr),
              c.code);
    EXPECT_EQ(ShellGetExitCode(), c.exit_code);
    EXPECT_EQ(ShellGetDevice(), nullptr);
    EXPECT_FALSE(ShellGetState().device_created);
    EXPECT_FALSE(ShellIsRenderingPaused());
    EXPECT_EQ(take_log(), c.log);
    EXPECT_EQ(ShellMainLoop(), E_FAIL);  // refuses to run without a device
    TearDown();
  }
  g_created_result = g_reset_result = S_OK;
}

TEST_F(DeviceLifecycle, AResetWhoseCallbackFailsShutsTheFrameworkDown) {
  ShellSetCallbackDeviceReset(reset, nullptr);
  // The callback has to succeed while open() creates the first device; the failure is switched on
  // afterwards so that it hits the toggle.
  g_reset_result = S_OK;
  open();
  take_log();
  g_reset_result = E_FAIL;
  EXPECT_EQ(ShellToggleFullScreen(), kShellErrResettingDeviceObjects);
  g_reset_result = S_OK;
  // A failed reset callback is answered with the lost event; the shutdown owes the destroyed one.
  EXPECT_EQ(take_log(), kLost + kReset + kLost + kDestroyed);
  EXPECT_EQ(ShellGetDevice(), nullptr);
  EXPECT_EQ(window(), nullptr);
  EXPECT_EQ(ShellGetExitCode(), 0);  // the shutdown's own code replaces the error's
}

}  // namespace
