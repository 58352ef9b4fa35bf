#pragma once
// The console kernel and the console's DMA and GS library calls as the game makes them: console
// threads are host threads that hand control to each other through events, semaphores are
// auto-reset events, and the transfer calls write the emulated DMA channel registers.
#include <cstdint>

#include "emu/dma/dma_channel.h"
#include "emu/gs/gs_registers.h"

using EmuThreadEntry = void (*)(void*);

// Thread and semaphore ids are small positive numbers, as the console kernel's, so the game's
// records keep them in 32-bit fields; the kernel's table turns them into host objects. 0 is no
// id; a call that makes one returns a negative value when it cannot. An id that names nothing
// (unknown, freed, or of the other kind) is refused with a report, and a call that returns a
// value returns -1 then.
inline constexpr int32_t kEmuNoId = 0;

// The console thread-parameter record as the game fills it, plus the ids of the two hand-over
// events. Nothing 32-bit points at it, so the entry is a host function.
struct ThreadParam {
  int32_t status = 0;
  EmuThreadEntry entry = nullptr;
  uint32_t stack_base = 0;  // console address: the thread's console stack (see console_local.h)
  uint32_t stack_size = 0;
  uint32_t gp_value = 0;
  uint32_t init_priority = 0;
  uint32_t console_only[4] = {};
  int32_t resume = kEmuNoId;   // the thread waits on it while it is not running
  int32_t yielded = kEmuNoId;  // the thread signals it when it gives control back or ends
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

// Threads. Exactly one console thread runs at a time: a created thread does not enter its entry
// until its creator next waits, yields or ends, so a thread suspended before that never runs
// until resumed; and a suspended thread that a wait would release stays parked until resumed.
// Makes the record's two events and a thread at the record's entry (null argument). Its id, or
// -1 when no thread can be made.
int32_t EmuCreateThread(ThreadParam* record);
int32_t EmuStartThread(int32_t thread, void* arg);
// Gives control back: signal yielded, wait on resume. A thread asked to end wakes into its end.
int32_t EmuThreadYield(ThreadParam* record);
void EmuThreadSignalDone(ThreadParam* record);
[[noreturn]] void EmuExitThread();
void EmuWaitHandle(int32_t event);
int32_t EmuSignalHandle(int32_t event);
int32_t EmuSuspendThread(int32_t thread);
int32_t EmuResumeThread(int32_t thread);
// Ends a thread that is not running (one parked in a kernel wait wakes into its end; one that
// never started never does), waits until it has ended, and frees its id and the ids of its
// record's two events. Not for the calling thread itself.
int32_t EmuDeleteThread(int32_t thread);

// Semaphores: an id names an auto-reset event; signals do not accumulate.
int32_t EmuCreateSema(const EmuSemaParam* param);
int32_t EmuSignalSema(int32_t sema);
int32_t EmuWaitSema(int32_t sema);
// Takes the signal when there is one without waiting: the id then, else -1.
int32_t EmuPollSema(int32_t sema);
int32_t EmuDeleteSema(int32_t sema);
int32_t EmuSignalSemaFromHandler(int32_t sema);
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
// record and data must be in console memory (a local record: ConsoleLocal, console_local.h);
// anything else is refused with a report.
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
