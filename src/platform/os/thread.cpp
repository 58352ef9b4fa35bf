/*
 * Runs an entry function on a host thread that can be held back before the entry starts and can
 * end itself by exception. The host thread is made at once, even for a suspended start; run then
 * waits under mutex_ until resume or the destructor lets it go on. exit_current_thread throws
 * ThreadExit, which unwinds the entry back to run.
 */
#include "platform/os/thread.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <system_error>

namespace os {
namespace {

// Thrown by exit_current_thread; deliberately not a std::exception, so that handlers for
// ordinary errors let it pass.
struct ThreadExit {};

thread_local Thread* tl_current = nullptr;

}  // namespace

std::unique_ptr<Thread> Thread::create(Entry entry, void* arg, Start start) {
  std::unique_ptr<Thread> t(new Thread(entry, arg, start == Start::Suspended));
  try {
    t->thread_ = std::thread(&Thread::run, t.get());
  } catch (const std::system_error&) {
    t->released_ = true;
    return nullptr;
  }
  return t;
}

Thread::Thread(Entry entry, void* arg, bool suspended)
    : entry_(entry), arg_(arg), suspended_(suspended) {}

Thread::~Thread() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Decided under the mutex: either run has already set started_ and the join below waits for
    // the entry, or released_ wins and the entry never runs, even with Start::Running.
    if (!started_) released_ = true;
  }
  cv_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void Thread::run() {
  tl_current = this;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    cv_.wait(lock, [this] { return !suspended_ || released_; });
    if (released_) {
      ended_ = true;
      return;
    }
    started_ = true;
  }
  try {
    if (entry_) entry_(arg_);
    // A ThreadExit that gets here skips this check, so exiting_ means a handler swallowed it.
    if (exiting_)
      std::fprintf(stderr,
                   "thread: the entry returned after its end was caught and not rethrown\n");
  } catch (const ThreadExit&) {
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ended_ = true;
  }
  cv_.notify_all();
}

void Thread::resume() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    suspended_ = false;
  }
  cv_.notify_all();
}

bool Thread::suspend() {
  std::lock_guard<std::mutex> lock(mutex_);
  // A resumed thread that has not yet passed its wait in run can still be held.
  if (started_) return false;
  suspended_ = true;
  return true;
}

void Thread::join() {
  // A thread cannot wait for itself; after one join, thread_ is no longer joinable and later calls
  // return at once.
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

bool Thread::started() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return started_;
}

bool Thread::ended() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return ended_;
}

bool Thread::exit_requested() { return tl_current && tl_current->exit_requested_.load(); }

bool Thread::exit_swallowed() {
  // While the end unwinds, or inside a handler that may yet rethrow it, the end is on its way.
  return tl_current && tl_current->exiting_ && std::uncaught_exceptions() == 0 &&
         !std::current_exception();
}

void exit_current_thread() {
  if (!tl_current) {
    std::fprintf(stderr, "exit_current_thread: not called on a Thread\n");
    std::abort();
  }
  tl_current->exiting_ = true;
  throw ThreadExit{};
}

}  // namespace os
