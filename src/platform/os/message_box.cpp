#include "platform/os/message_box.h"

#include <SDL.h>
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

}  // namespace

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
  if (SDL_ShowSimpleMessageBox(flags, caption.c_str(), text.c_str(),
                               static_cast<SDL_Window*>(owner_window)) != 0) {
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
