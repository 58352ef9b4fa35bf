#include <condition_variable>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "diag/dbg_output.h"
#include "emu/kernel/console_local.h"
#include "emu/kernel/emu_kernel.h"
#include "platform/os/event.h"
#include "platform/os/thread.h"

namespace {
constexpr const char* kModule = "emu";
// Our own sites: an id that names nothing (unknown, freed, or of the other kind), per call.
constexpr int kLineStartThreadId = 2911;
constexpr int kLineSuspendThreadId = 2912;
constexpr int kLineResumeThreadId = 2913;
constexpr int kLineDeleteThreadId = 2914;
constexpr int kLineWaitHandleId = 2915;
constexpr int kLineSignalHandleId = 2916;
constexpr int kLineDeleteSelf = 2917;
constexpr int kLineEndSwallowed = 2918;
constexpr int kLineEndSwallowedReturn = 2923;
constexpr int kLineSignalDoneId = 2919;
constexpr int kLineSignalSemaId = 2943;
constexpr int kLineWaitSemaId = 2952;
constexpr int kLinePollSemaId = 2953;

struct KernelThread {
  EmuThreadEntry entry = nullptr;
  uint32_t stack_base = 0, stack_size = 0;
  int32_t resume = kEmuNoId, yielded = kEmuNoId;  // the events made with it
  ThreadParam* record = nullptr;
  std::unique_ptr<os::Thread> thread;
  // Under g_mutex:
  bool start_pending = true;  // waits for its creator's next wait
  bool suspended = false;
  std::shared_ptr<os::Event> waiting_on;  // the event it is parked on
};

struct KernelObject {
  std::shared_ptr<os::Event> event;      // a semaphore or a hand-over event
  std::shared_ptr<KernelThread> thread;  // or a thread
};

std::mutex g_mutex;
std::condition_variable g_resumed;  // a suspended thread was resumed or asked to end
std::unordered_map<int32_t, KernelObject> g_objects;
// Never reused, so a freed id stays refused; a game makes a few thousand in a long session.
int32_t g_next_id = 1;

thread_local KernelThread* tl_self = nullptr;  // null on a thread the kernel did not create
// Threads this thread created that have not been let go yet.
thread_local std::vector<std::shared_ptr<KernelThread>> tl_created;

int32_t add_locked(KernelObject object) {
  const int32_t id = g_next_id++;
  g_objects.emplace(id, std::move(object));
  return id;
}

std::shared_ptr<os::Event> find_event(int32_t id) {
  std::lock_guard<std::mutex> lock(g_mutex);
  auto it = g_objects.find(id);
  return it == g_objects.end() ? nullptr : it->second.event;
}

std::shared_ptr<KernelThread> find_thread(int32_t id) {
  std::lock_guard<std::mutex> lock(g_mutex);
  auto it = g_objects.find(id);
  return it == g_objects.end() ? nullptr : it->second.thread;
}

// A thread whose end was caught by a handler that did not rethrow it runs on as if revived:
// its next kernel call reports that and ends it after all.
void end_if_swallowed() {
  if (!os::Thread::exit_swallowed()) return;
  DbgReportOnce(kModule, kLineEndSwallowed);
  os::exit_current_thread();
}

// The caller gives up its turn: the threads it created may now enter their entries, unless
// suspended meanwhile.
void let_created_threads_go() {
  if (tl_created.empty()) return;
  std::lock_guard<std::mutex> lock(g_mutex);
  for (const std::shared_ptr<KernelThread>& t : tl_created) {
    t->start_pending = false;
    if (!t->suspended && t->thread) t->thread->resume();
  }
  tl_created.clear();
}

// After a wait released the calling thread: a thread suspended meanwhile stays parked until
// resumed, and one asked to end ends here, before it runs game code again.
void after_wait() {
  if (!tl_self) return;
  {
    std::unique_lock<std::mutex> lock(g_mutex);
    tl_self->waiting_on = nullptr;
    g_resumed.wait(lock, [] { return !tl_self->suspended || os::Thread::exit_requested(); });
  }
  if (os::Thread::exit_requested()) EmuExitThread();
}

// Every wait of a console thread: the caller's turn ends here.
void park_on(const std::shared_ptr<os::Event>& event) {
  let_created_threads_go();
  if (tl_self) {
    std::lock_guard<std::mutex> lock(g_mutex);
    tl_self->waiting_on = event;
  }
  if (os::Thread::exit_requested()) EmuExitThread();
  event->wait();
  after_wait();
}

void thread_start(void* arg) {
  auto* self = static_cast<KernelThread*>(arg);
  tl_self = self;
  EmuConsoleStackSetForThisThread(self->stack_base, self->stack_size);
  // The console starts a thread's entry with a null argument.
  self->entry(nullptr);
  if (os::Thread::exit_swallowed()) DbgReportOnce(kModule, kLineEndSwallowedReturn);
  let_created_threads_go();
}

}  // namespace

int32_t EmuCreateThread(ThreadParam* record) {
  end_if_swallowed();
  if (!record || !record->entry) return -1;
  auto t = std::make_shared<KernelThread>();
  t->entry = record->entry;
  t->stack_base = record->stack_base;
  t->stack_size = record->stack_size;
  t->record = record;
  t->thread = os::Thread::create(thread_start, t.get(), os::Thread::Start::Suspended);
  if (!t->thread) return -1;
  int32_t id;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    t->resume = add_locked({std::make_shared<os::Event>(os::Event::Reset::Auto), nullptr});
    // Its creator waits on `yielded` for the thread to hand control back, which a task does
    // after a frame's short work.
    t->yielded = add_locked(
        {std::make_shared<os::Event>(os::Event::Reset::Auto, false, os::Event::Expect::Soon),
         nullptr});
    id = add_locked({nullptr, t});
  }
  record->resume = t->resume;
  record->yielded = t->yielded;
  tl_created.push_back(std::move(t));
  return id;
}

int32_t EmuStartThread(int32_t thread, void*) {
  // Creation already started it.
  if (!find_thread(thread)) DbgReportOnce(kModule, kLineStartThreadId);
  return -1;
}

int32_t EmuThreadYield(ThreadParam* record) {
  end_if_swallowed();
  if (!record) return 0;
  std::shared_ptr<os::Event> yielded = find_event(record->yielded);
  std::shared_ptr<os::Event> resume = find_event(record->resume);
  if (!yielded || !resume) {
    DbgReportOnce(kModule, 2905);
    if (yielded) yielded->set();
    if (resume) park_on(resume);
    return 0;
  }
  yielded->set();
  park_on(resume);
  return 0;
}

void EmuThreadSignalDone(ThreadParam* record) {
  end_if_swallowed();
  if (!record) return;
  if (std::shared_ptr<os::Event> yielded = find_event(record->yielded)) {
    yielded->set();
  } else {
    DbgReportOnce(kModule, kLineSignalDoneId);
  }
}

void EmuExitThread() {
  let_created_threads_go();
  os::exit_current_thread();
}

void EmuWaitHandle(int32_t event) {
  end_if_swallowed();
  std::shared_ptr<os::Event> e = find_event(event);
  if (!e) {
    DbgReportOnce(kModule, kLineWaitHandleId);
    return;
  }
  park_on(e);
}

int32_t EmuSignalHandle(int32_t event) {
  end_if_swallowed();
  std::shared_ptr<os::Event> e = find_event(event);
  if (!e) {
    DbgReportOnce(kModule, kLineSignalHandleId);
    return -1;
  }
  e->set();
  return 0;
}

int32_t EmuSuspendThread(int32_t thread) {
  end_if_swallowed();
  std::shared_ptr<KernelThread> t = find_thread(thread);
  if (!t) {
    DbgReportOnce(kModule, kLineSuspendThreadId);
    return -1;
  }
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    t->suspended = true;
  }
  // A thread that suspends itself stops here until resumed.
  if (t.get() == tl_self) {
    let_created_threads_go();
    after_wait();
  }
  return 0;
}

int32_t EmuResumeThread(int32_t thread) {
  end_if_swallowed();
  std::shared_ptr<KernelThread> t = find_thread(thread);
  if (!t) {
    DbgReportOnce(kModule, kLineResumeThreadId);
    return -1;
  }
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    t->suspended = false;
    if (!t->start_pending && t->thread) t->thread->resume();
  }
  g_resumed.notify_all();
  return 0;
}

int32_t EmuDeleteThread(int32_t thread) {
  end_if_swallowed();
  std::shared_ptr<KernelThread> t;
  std::shared_ptr<os::Event> parked_on;
  std::unique_ptr<os::Thread> host;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = g_objects.find(thread);
    if (it != g_objects.end()) t = it->second.thread;
    if (!t) {
      DbgReportOnce(kModule, kLineDeleteThreadId);
      return -1;
    }
    if (t.get() == tl_self) {
      DbgReportOnce(kModule, kLineDeleteSelf);
      return -1;
    }
    g_objects.erase(it);
    g_objects.erase(t->resume);
    g_objects.erase(t->yielded);
    t->start_pending = false;
    t->thread->request_exit();
    parked_on = t->waiting_on;
    host = std::move(t->thread);
  }
  // A thread parked in a wait wakes into its end; one that never entered its entry never does.
  if (parked_on) parked_on->set();
  g_resumed.notify_all();
  host.reset();
  ThreadParam* record = t->record;
  if (record->resume == t->resume) record->resume = kEmuNoId;
  if (record->yielded == t->yielded) record->yielded = kEmuNoId;
  return 0;
}

int32_t EmuCreateSema(const EmuSemaParam*) {
  std::lock_guard<std::mutex> lock(g_mutex);
  return add_locked({std::make_shared<os::Event>(os::Event::Reset::Auto), nullptr});
}

int32_t EmuSignalSema(int32_t sema) {
  end_if_swallowed();
  if (sema == kEmuNoId) {
    DbgReportOnce(kModule, 2942);
    return 0;
  }
  std::shared_ptr<os::Event> e = find_event(sema);
  if (!e) {
    DbgReportOnce(kModule, kLineSignalSemaId);
    return -1;
  }
  e->set();
  return 0;
}

int32_t EmuWaitSema(int32_t sema) {
  end_if_swallowed();
  if (sema == kEmuNoId) {
    DbgReportOnce(kModule, 2951);
    return 0;
  }
  std::shared_ptr<os::Event> e = find_event(sema);
  if (!e) {
    DbgReportOnce(kModule, kLineWaitSemaId);
    return -1;
  }
  park_on(e);
  return 0;
}

int32_t EmuPollSema(int32_t sema) {
  end_if_swallowed();
  std::shared_ptr<os::Event> e = find_event(sema);
  if (!e) {
    DbgReportOnce(kModule, kLinePollSemaId);
    return -1;
  }
  return e->wait_for(std::chrono::milliseconds(0)) ? sema : -1;
}

int32_t EmuDeleteSema(int32_t) {
  // The id stays: a thread may still be waiting on it.
  DbgReportOnce(kModule, 2985);
  return 0;
}

int32_t EmuSignalSemaFromHandler(int32_t) {
  DbgReportOnce(kModule, 2965);
  return 0;
}

void EmuStartAsyncStub(void*, int32_t) { DbgReportOnce(kModule, 2987); }

int32_t EmuBootStepAfterModules(EmuInterruptHandler) { return 0; }

void EmuHandlerExitStub() { DbgReportOnce(kModule, 2964); }
