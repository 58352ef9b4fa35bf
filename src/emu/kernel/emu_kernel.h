#pragma once
// The console kernel and the console's DMA and GS library calls as the game makes them: console
// threads are host threads that hand control to each other through events, semaphores are
// auto-reset events, and the transfer calls write the emulated DMA channel registers.
#include <cstdint>

#include "emu/dma/dma_channel.h"
#include "emu/gs/gs_registers.h"
#include "platform/os/event.h"
#include "platform/os/thread.h"

using EmuThreadEntry = void (*)(void*);

// The console thread-parameter record as the game fills it, plus the two hand-over events.
// Nothing 32-bit points at it, so the entry is a host function.
struct ThreadParam {
  int32_t status = 0;
  EmuThreadEntry entry = nullptr;
  uint32_t stack_base = 0;  // console address; the host thread has a stack of its own
  uint32_t stack_size = 0;
  uint32_t gp_value = 0;
  uint32_t init_priority = 0;
  uint32_t console_only[4] = {};
  os::Event* resume = nullptr;   // the thread waits on it while it is not running
  os::Event* yielded = nullptr;  // the thread signals it when it gives control back or ends
};

// The console semaphore parameters; the emulation ignores them.
struct EmuSemaParam {
  int32_t count = 0;
  int32_t max_count = 0;
  int32_t init_count = 0;
  int32_t wait_threads = 0;
  uint32_t attr = 0;
  uint32_t option = 0;
};

// Threads.
// Makes the record's two events and starts a thread at the record's entry with a null argument;
// it runs at once. Null when no thread can be made.
os::Thread* EmuCreateThread(ThreadParam* record);
int32_t EmuStartThread(os::Thread* thread, void* arg);
// Gives control back: signal yielded, wait on resume. A thread asked to end wakes into its end.
int32_t EmuThreadYield(ThreadParam* record);
void EmuThreadSignalDone(ThreadParam* record);
[[noreturn]] void EmuExitThread();
void EmuWaitHandle(os::Event* event);
int32_t EmuSignalHandle(os::Event* event);
// Keeps a thread that has not entered its entry yet from doing so; one that already runs
// cannot be stopped on this host and runs on.
int32_t EmuSuspendThread(os::Thread* thread);

// Semaphores: an id is an auto-reset event.
os::Event* EmuCreateSema(const EmuSemaParam* param);
int32_t EmuSignalSema(os::Event* sema);
int32_t EmuWaitSema(os::Event* sema);
int32_t EmuDeleteSema(os::Event* sema);
int32_t EmuSignalSemaFromHandler(os::Event* sema);
void EmuStartAsyncStub(void* request, int32_t arg);

// Interrupt handlers: none is ever run.
using EmuInterruptHandler = int32_t (*)(int32_t);
int32_t EmuBootStepAfterModules(EmuInterruptHandler handler);
void EmuHandlerExitStub();

// DMA library.
void EmuDmaSendChain(EmuDmaChannel* channel, uint32_t tag_address);
void EmuDmaSendNormal(EmuDmaChannel* channel, uint32_t address, uint32_t qwc);
int32_t EmuDmaSync(EmuDmaChannel* channel, int32_t mode);
void sceDmaRecvI(EmuDmaChannel* channel, uint32_t address, int32_t size);
uint32_t EmuDmaCopyChcr(const EmuDmaChannel* channel);

// GS library.
// A 6-quadword image upload set-up: GIF tag, BITBLTBUF, TRXPOS, TRXREG, TRXDIR, IMAGE tag.
struct EmuLoadImage {
  uint32_t w[24];
  uint32_t image_nloop() const { return GifTag{w[20]}.nloop(); }
};
static_assert(sizeof(EmuLoadImage) == 96);

// Six A+D quadwords that clear a rectangle with a sprite.
struct EmuClearPacket {
  uint32_t w[24];
};
static_assert(sizeof(EmuClearPacket) == 96);

int32_t EmuSetLoadImage(EmuLoadImage* record, uint32_t base, uint32_t width, uint32_t psm,
                        uint32_t x, uint32_t y, uint32_t w, uint32_t h);
// record and data are in console memory.
int32_t EmuExecLoadImage(const EmuLoadImage* record, uint32_t data);
int32_t EmuGifSendPacket(uint32_t packet);
int32_t EmuSetClearPacket(EmuClearPacket* record, int32_t ztest, int32_t x, int32_t y, int32_t w,
                          int32_t h, uint32_t r, uint32_t g, uint32_t b, uint32_t a, uint32_t z);

int32_t EmuSetDoubleBuffer(void* db, int32_t a, int32_t b, int32_t c, int32_t d);
int32_t EmuSyncPath(int32_t mode, int32_t timeout);
int32_t EmuWaitVSync(int32_t mode);
int32_t EmuSetVideoMode(int32_t interlace, int32_t mode, int32_t field);
void EmuGsBootStep1();
void EmuGsBootStep2();
void EmuGsBootStep3();
void EmuFlushCache(int32_t mode);
void EmuWriteBackDataCache();
void EmuWriteBackRange(const void* address, int32_t size);
void EmuRegisterBarrierNoOp();
void EmuRegisterSyncNoOp();

void EmuGsPacketInitStub();
void EmuGsPacketResetStub();
void EmuGsPacketAddStub();
int32_t EmuGsPacketCloseStub();
int32_t EmuGsPacketSizeStub();

// Sub-processor boot and host files.
int32_t EmuIopBootStep1();
int32_t EmuIopBootStep2();
int32_t EmuIopBootStep3();
int32_t EmuIopBootStep4();
int32_t EmuQueryStub20();
int32_t EmuPadBootStub();
int32_t EmuFileOpen(const char* name, int32_t mode);
int32_t EmuFileSeek(int32_t fd, int32_t offset, int32_t whence);
int32_t EmuFileClose(int32_t fd);
int32_t EmuFileRead(int32_t fd, void* buffer, int32_t size);
