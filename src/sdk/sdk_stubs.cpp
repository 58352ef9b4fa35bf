/*
 * Does no work and keeps no state: arguments are ignored, and the calls that return a value give 0
 * every time.
 */
#include "sdk/sdk_stubs.h"

void EmuStreamNameStub(const EmuStreamRecord*) {}
int32_t EmuStreamSetupStub(const EmuStreamRecord*) { return 0; }
void EmuStreamParamStub(const EmuStreamRecord*) {}
void EmuStreamCallbackStub(EmuStreamCallback, int32_t) {}
int32_t EmuStreamServerNoOp() { return 0; }
void EmuMovieBufferStub() {}
void EmuMovieReleaseStub() {}
void EmuBootNoOp() {}
void EmuFrameSyncNoOp() {}
int32_t EmuVblankStub() { return 0; }
