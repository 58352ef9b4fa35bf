/*
 * Drives emulated hardware registers through their write and read calls and checks what comes
 * back, what is printed to stderr and which reports are raised. A channel register keeps its
 * value, while the misc and null registers tested read back zero.
 */
#include "emu/dma/hw_register.h"

#include <gtest/gtest.h>

#include <string>

#include "box_recorder.h"

namespace {

TEST(HwRegister, ChannelRegisterStoresChcrAndReadsItBack) {
  EmuDmaChannel* ch0 = EmuGetDmaChannel(0);
  EmuHwRegister reg{EmuRegisterKind::DmaChannel, EmuMiscRegister::Other, ch0};
  testing::internal::CaptureStderr();
  // 0x104 is the start bit, 0x100, plus mode 1 in bits 2-3.
  EmuHwRegisterWrite(reg, 0x104);
  std::string out = testing::internal::GetCapturedStderr();
  EXPECT_EQ(EmuHwRegisterRead(reg), 0x104u);
  // Channel 0 is not served: the write still reaches the channel, which says so.
  EXPECT_NE(out.find("DMA Error ch = 0"), std::string::npos);
}

TEST(HwRegister, MiscWritesPrintOrReportAndReadZero) {
  struct Case {
    EmuMiscRegister reg;
    const char* printed;
  } cases[] = {
      {EmuMiscRegister::DSqwc, "D_SQWC\n"},
      {EmuMiscRegister::IpuCtrl, "IPU_CTRL\n"},
      {EmuMiscRegister::IpuCmd, "IPU_CMD = 00AB\n"},
      {EmuMiscRegister::Quiet, ""},
  };
  test::BoxRecorder boxes;
  for (const Case& c : cases) {
    EmuHwRegister reg{EmuRegisterKind::Misc, c.reg, nullptr};
    // Capture restarts for each case, so the exact comparison sees one write's output only.
    testing::internal::CaptureStderr();
    EmuHwRegisterWrite(reg, 0xab);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.printed);
    EXPECT_EQ(EmuHwRegisterRead(reg), 0u);
  }
  EXPECT_EQ(boxes.count(), 0u);
}

TEST(HwRegister, UnknownMiscRegistersReportOncePerSite) {
  test::BoxRecorder boxes;
  // The second pass repeats both writes; each site must still count one report, and neither may
  // silence the other.
  for (int i = 0; i < 2; ++i) {
    EmuHwRegisterWrite({EmuRegisterKind::Misc, EmuMiscRegister::ChannelArray, nullptr}, 1);
    EmuHwRegisterWrite({EmuRegisterKind::Misc, EmuMiscRegister::Other, nullptr}, 1);
  }
  EXPECT_EQ(boxes.reports("emu", 2532), 1u);
  EXPECT_EQ(boxes.reports("emu", 2544), 1u);
}

TEST(HwRegister, NullRegisterSwallowsWrites) {
  // Value-initialised, so the channel pointer is null and a write must not follow it.
  EmuHwRegister reg{};
  test::BoxRecorder boxes;
  EmuHwRegisterWrite(reg, 0xffffffff);
  EXPECT_EQ(EmuHwRegisterRead(reg), 0u);
  EXPECT_EQ(boxes.count(), 0u);
}

}  // namespace
