#pragma once
// Console library entry points whose work has no counterpart here: the streaming library's
// set-up and server calls (the archive and stream layers do the streaming), the movie library's
// buffer hand-over and a few system calls. Each returns at once with its fixed result.
#include <cstdint>

// A record of the streaming library's set-up calls; the replacements never read it.
struct EmuStreamRecord;
using EmuStreamCallback = void (*)(int32_t);

void EmuStreamNameStub(const EmuStreamRecord* partition);
int32_t EmuStreamSetupStub(const EmuStreamRecord* directory);
void EmuStreamParamStub(const EmuStreamRecord* params);
// The callback is kept nowhere and never called.
void EmuStreamCallbackStub(EmuStreamCallback callback, int32_t arg);
int32_t EmuStreamServerNoOp();
void EmuMovieBufferStub();
void EmuMovieReleaseStub();
void EmuBootNoOp();
void EmuFrameSyncNoOp();
int32_t EmuVblankStub();
