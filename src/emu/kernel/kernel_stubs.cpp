// Kernel, GS and host-file calls that have nothing to do here: the emulation needs no double
// buffer, video mode, cache or barrier, and the game's data never comes through host files.
#include "diag/dbg_output.h"
#include "emu/kernel/emu_kernel.h"

namespace {
constexpr const char* kModule = "emu";
}

int32_t EmuSetDoubleBuffer(void*, int32_t, int32_t, int32_t, int32_t) { return 0; }
int32_t EmuSyncPath(int32_t, int32_t) { return 0; }
int32_t EmuWaitVSync(int32_t) { return 0; }
int32_t EmuSetVideoMode(int32_t, int32_t, int32_t) { return 0; }
void EmuGsBootStep1() {}
void EmuGsBootStep2() {}
void EmuGsBootStep3() {}
void EmuFlushCache(int32_t) {}
void EmuWriteBackDataCache() {}
void EmuWriteBackRange(const void*, int32_t) {}
void EmuRegisterBarrierNoOp() {}
void EmuRegisterSyncNoOp() {}

void EmuGsPacketInitStub() { DbgReportOnce(kModule, 3005); }
void EmuGsPacketResetStub() { DbgReportOnce(kModule, 3006); }
void EmuGsPacketAddStub() { DbgReportOnce(kModule, 3007); }
int32_t EmuGsPacketCloseStub() {
  DbgReportOnce(kModule, 3008);
  return 0;
}
int32_t EmuGsPacketSizeStub() {
  DbgReportOnce(kModule, 3009);
  return 0;
}

int32_t EmuIopBootStep1() { return 0; }
int32_t EmuIopBootStep2() { return 0; }
int32_t EmuIopBootStep3() { return 0; }
int32_t EmuIopBootStep4() { return 0; }
int32_t EmuQueryStub20() { return 20; }
// 0 rather than the 1 the game's own pad boot needs, so that boot is skipped.
int32_t EmuPadBootStub() { return 0; }
int32_t EmuFileOpen(const char*, int32_t) { return 0; }
int32_t EmuFileSeek(int32_t, int32_t, int32_t) { return 0; }
int32_t EmuFileClose(int32_t) { return 0; }
int32_t EmuFileRead(int32_t, void*, int32_t) { return 0; }
