#include "platform/os/message_box.h"

#include <SDL.h>
#include <pthread.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>

namespace os {
namespace {

std::mutex g_hook_mutex;
BoxHook g_hook;
std::atomic<int> g_box_count{0};

bool env_is(const char* name, const char* value) {
  const char* v = std::getenv(name);
  return v && std::strcmp(v, value) == 0;
}

bool have_display() {
  if (env_is("SDL_VIDEODRIVER", "offscreen") || env_is("SDL_VIDEODRIVER", "dummy")) return false;
  const char* x = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (w && *w);
}

// SDL shows an X11 box in a forked copy of the whole program and waits for the copy to end. The
// copy holds everything the program held (its X connection among them, which keeps the program's
// window on the screen), so it must not outlive the program: ended while a box shows, the program
// takes the copy with it. Nor may the
// copy run the program's exit handlers (they free GL objects no thread of the copy can touch, and
// would abort it): when the copy loses its X connection, Xlib's exit() ends it at once.
thread_local bool tl_showing_box = false;
std::atomic<pid_t> g_box_parent{0};

void end_box_copy_now() { std::_Exit(1); }

void box_copy_started() {
  if (!tl_showing_box) return;  // a fork of someone else's
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  // The program may have ended between the fork and the line above.
  if (getppid() != g_box_parent.load()) std::_Exit(1);
  std::atexit(end_box_copy_now);
}

void watch_box_copies() {
  static std::once_flag once;
  std::call_once(once, [] { pthread_atfork(nullptr, nullptr, box_copy_started); });
}

// Columns that fit the desktop in the box's font (about 7 pixels a character), within a frame.
size_t box_columns() {
  constexpr size_t kReadable = 80, kNarrowest = 24, kPixelsPerColumn = 7, kFrame = 80;
  SDL_DisplayMode mode;
  if (SDL_GetDesktopDisplayMode(0, &mode) != 0 || mode.w <= int(kFrame)) return kReadable;
  const size_t fit = (size_t(mode.w) - kFrame) / kPixelsPerColumn;
  return fit < kNarrowest ? kNarrowest : fit < kReadable ? fit : kReadable;
}

void wrap_line(const std::string& line, size_t columns, std::string* out) {
  size_t start = 0;
  while (line.size() - start > columns) {
    size_t cut = line.rfind(' ', start + columns);
    if (cut != std::string::npos && cut > start) {
      out->append(line, start, cut - start).push_back('\n');
      start = cut + 1;
      continue;
    }
    cut = line.find_last_of("\\/", start + columns - 1);
    const size_t end = cut != std::string::npos && cut >= start ? cut + 1 : start + columns;
    out->append(line, start, end - start).push_back('\n');
    start = end;
  }
  out->append(line, start, std::string::npos);
}

}  // namespace

std::string wrap_box_text(const std::string& text, size_t columns) {
  if (columns == 0) return text;
  std::string out;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find('\n', start);
    wrap_line(text.substr(start, end == std::string::npos ? std::string::npos : end - start),
              columns, &out);
    if (end == std::string::npos) return out;
    out.push_back('\n');
    start = end + 1;
  }
}

bool headless() { return env_is("VDR3_HEADLESS", "1") || !have_display(); }

int message_box(void* owner_window, const std::string& text, const std::string& caption,
                BoxIcon icon) {
  g_box_count.fetch_add(1);
  {
    std::lock_guard<std::mutex> lock(g_hook_mutex);
    if (g_hook) g_hook(text, caption);
  }
  if (headless()) {
    std::fprintf(stderr, "[box: %s] %s\n", caption.c_str(), text.c_str());
    return kBoxOk;
  }
  Uint32 flags = icon == BoxIcon::Error     ? SDL_MESSAGEBOX_ERROR
                 : icon == BoxIcon::Warning ? SDL_MESSAGEBOX_WARNING
                                            : SDL_MESSAGEBOX_INFORMATION;
  const std::string shown = wrap_box_text(text, box_columns());
  watch_box_copies();
  g_box_parent.store(getpid());
  tl_showing_box = true;
  const int shown_rc = SDL_ShowSimpleMessageBox(flags, caption.c_str(), shown.c_str(),
                                                static_cast<SDL_Window*>(owner_window));
  tl_showing_box = false;
  if (shown_rc != 0) {
    std::fprintf(stderr, "[box: %s] %s\n", caption.c_str(), text.c_str());
  }
  return kBoxOk;
}

void set_message_box_hook(BoxHook hook) {
  std::lock_guard<std::mutex> lock(g_hook_mutex);
  g_hook = std::move(hook);
}

int message_box_count() { return g_box_count.load(); }
void reset_message_box_count() { g_box_count.store(0); }

void debug_output(const char* text) {
  std::fputs(text, stderr);
  std::fflush(stderr);
}

bool debugger_attached() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("TracerPid:", 0) == 0) return std::atoi(line.c_str() + 10) != 0;
  }
  return false;
}

void debug_break() {
  if (debugger_attached()) std::raise(SIGTRAP);
}

}  // namespace os
