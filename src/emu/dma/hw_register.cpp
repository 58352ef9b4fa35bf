/*
 * Routes each console register access to the handler for its kind, using the kind as index into a
 * constant table of write and read functions. A channel write ends in EmuDmaWriteChcr, so the
 * transfer has run by the time the write returns. The other kinds keep no state: their writes at
 * most give debug output.
 */
#include "emu/dma/hw_register.h"

#include "diag/dbg_output.h"

namespace {
constexpr const char* kModule = "emu";
}  // namespace

namespace {

struct RegisterOps {
  void (*write)(const EmuHwRegister&, uint32_t);
  uint32_t (*read)(const EmuHwRegister&);
};

void write_channel(const EmuHwRegister& reg, uint32_t value) {
  EmuDmaWriteRegister(reg.channel, value);
}
uint32_t read_channel(const EmuHwRegister& reg) { return EmuDmaReadChcr(reg.channel); }
void write_misc(const EmuHwRegister& reg, uint32_t value) { EmuMiscRegisterWrite(reg.misc, value); }
void write_null(const EmuHwRegister&, uint32_t) {}
uint32_t read_zero(const EmuHwRegister&) { return 0; }

// In EmuRegisterKind order.
constexpr RegisterOps kRegisterOps[] = {
    {write_channel, read_channel},
    {write_misc, read_zero},
    {write_null, read_zero},
};

}  // namespace

// The kind indexes the table with no range check, so a new EmuRegisterKind needs its row at the
// same position in kRegisterOps.
void EmuHwRegisterWrite(const EmuHwRegister& reg, uint32_t value) {
  kRegisterOps[size_t(reg.kind)].write(reg, value);
}

uint32_t EmuHwRegisterRead(const EmuHwRegister& reg) {
  return kRegisterOps[size_t(reg.kind)].read(reg);
}

void EmuDmaWriteRegister(EmuDmaChannel* channel, uint32_t value) {
  EmuDmaWriteChcr(channel, value);
}

void EmuMiscRegisterWrite(EmuMiscRegister reg, uint32_t value) {
  // The value is never stored: nothing reads these registers back.
  switch (reg) {
    case EmuMiscRegister::DSqwc:
      DbgPrintf("D_SQWC\n");
      break;
    case EmuMiscRegister::IpuCtrl:
      DbgPrintf("IPU_CTRL\n");
      break;
    case EmuMiscRegister::IpuCmd:
      // The width is a minimum: 0x2A prints as 002A, while 0x12345 prints all five digits.
      DbgPrintf("IPU_CMD = %04X\n", value);
      break;
    case EmuMiscRegister::Quiet:
      break;
    case EmuMiscRegister::ChannelArray:
      DbgReportOnce(kModule, 2532);
      break;
    case EmuMiscRegister::Other:
      DbgReportOnce(kModule, 2544);
      break;
  }
}
