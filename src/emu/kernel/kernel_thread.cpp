#include "emu/kernel/emu_kernel.h"
#include "diag/dbg_output.h"

namespace {
constexpr const char* kModule = "emu";

void thread_start(void* arg) {
  auto* record = static_cast<ThreadParam*>(arg);
  // The console starts a thread's entry with a null argument.
  record->entry(nullptr);
}
}  // namespace

os::Thread* EmuCreateThread(ThreadParam* record) {
  if (!record || !record->entry) return nullptr;
  record->resume = new os::Event(os::Event::Reset::Auto);
  record->yielded = new os::Event(os::Event::Reset::Auto);
  record->resume->reset();
  record->yielded->reset();
  // The thread reads the record only to find its entry; the record outlives it (the caller's).
  return os::Thread::create(thread_start, record).release();
}

int32_t EmuStartThread(os::Thread*, void*) { return 0; }

int32_t EmuThreadYield(ThreadParam* record) {
  if (!record) return 0;
  if (!record->resume || !record->yielded) DbgReportOnce(kModule, 2905);
  EmuSignalHandle(record->yielded);
  EmuWaitHandle(record->resume);
  // A slot that was restarted while this thread slept ends it here, before it runs game code.
  if (os::Thread::exit_requested()) EmuExitThread();
  return 0;
}

void EmuThreadSignalDone(ThreadParam* record) {
  if (record) EmuSignalHandle(record->yielded);
}

void EmuExitThread() { os::exit_current_thread(); }

void EmuWaitHandle(os::Event* event) {
  if (event) event->wait();
}

int32_t EmuSignalHandle(os::Event* event) {
  if (event) event->set();
  return 0;
}

int32_t EmuSuspendThread(os::Thread* thread) {
  if (thread) thread->suspend();
  return 0;
}

os::Event* EmuCreateSema(const EmuSemaParam*) { return new os::Event(os::Event::Reset::Auto); }

int32_t EmuSignalSema(os::Event* sema) {
  if (!sema) {
    DbgReportOnce(kModule, 2942);
    return 0;
  }
  sema->set();
  return 0;
}

int32_t EmuWaitSema(os::Event* sema) {
  if (!sema) {
    DbgReportOnce(kModule, 2951);
    return 0;
  }
  sema->wait();
  return 0;
}

int32_t EmuDeleteSema(os::Event*) {
  // The event stays: a thread may still be waiting on it.
  DbgReportOnce(kModule, 2985);
  return 0;
}

int32_t EmuSignalSemaFromHandler(os::Event*) {
  DbgReportOnce(kModule, 2965);
  return 0;
}

void EmuStartAsyncStub(void*, int32_t) { DbgReportOnce(kModule, 2987); }

int32_t EmuBootStepAfterModules(EmuInterruptHandler) { return 0; }

void EmuHandlerExitStub() { DbgReportOnce(kModule, 2964); }
