#include "diag/dbg_output.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string_view>
#include <utility>

#include "platform/os/message_box.h"

namespace {

constexpr size_t kPrintBuffer = 256;
constexpr size_t kTaggedBuffer = 2048;
constexpr int kMaxIndent = 32;
constexpr const char* kGameTitle = "Valderan 3";

int g_indent_level = 0;
void* g_owner_window = nullptr;

std::set<std::string>& enabled_tags() {
  static std::set<std::string> tags;
  return tags;
}

// Strips a trailing '<' or '>' into `tag` and returns it (0 when none).
char split_tag(const char* in, char (&tag)[kPrintBuffer]) {
  std::snprintf(tag, sizeof tag, "%s", in ? in : "");
  size_t n = std::strlen(tag);
  if (n == 0) return 0;
  char last = tag[n - 1];
  if (last != '<' && last != '>') return 0;
  tag[n - 1] = 0;
  return last;
}

void print_tagged_line(const char* tag, const char* format, va_list args) {
  char message[kTaggedBuffer];
  std::vsnprintf(message, sizeof message, format, args);
  char indent[kMaxIndent + 1];
  int n = std::clamp(g_indent_level, 0, kMaxIndent);
  std::memset(indent, '\t', size_t(n));
  indent[n] = 0;
  char line[kTaggedBuffer];
  // A line longer than the buffer is cut, as every print here is.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-truncation"
  std::snprintf(line, sizeof line, "%s[%s]%s", indent, tag, message);
#pragma GCC diagnostic pop
  os::debug_output(line);
}

}  // namespace

void DbgPrintf(const char* format, ...) {
  char text[kPrintBuffer];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  os::debug_output(text);
}

void DbgPrintTagged(const char* tag_in, const char* format, ...) {
  char tag[kPrintBuffer];
  char suffix = split_tag(tag_in, tag);
  if (suffix == '<') ++g_indent_level;
  va_list args;
  va_start(args, format);
  print_tagged_line(tag, format, args);
  va_end(args);
  if (suffix == '>') --g_indent_level;
}

void DbgPrintTaggedFiltered(const char* tag_in, const char* format, ...) {
  char tag[kPrintBuffer];
  char suffix = split_tag(tag_in, tag);
  if (suffix == '<') ++g_indent_level;
  if (enabled_tags().count(tag) != 0) {
    va_list args;
    va_start(args, format);
    print_tagged_line(tag, format, args);
    va_end(args);
  }
  if (suffix == '>') --g_indent_level;
}

void DbgErrorBox(const char* format, ...) {
  // Boxes name files and folders, whose paths may be long.
  char text[4 * kPrintBuffer];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  os::message_box(g_owner_window, text, "ERROR", os::BoxIcon::Error);
}

int DbgReportError(const char* file, int line) {
  char text[kPrintBuffer];
  std::snprintf(text, sizeof text, "Error %s:%d ", file ? file : "", line);
  return os::message_box(nullptr, text, kGameTitle, os::BoxIcon::Error);
}

namespace {

// A reported site. Ordered by line first, so that a lookup compares module names only where the
// lines match, and found by a view of the name, so that a site hit over and over (a bad
// element in a loop of thousands) costs no allocation.
struct ReportedSite {
  std::string module;
  int line;
};
struct SiteKey {
  std::string_view module;
  int line;
};
struct SiteOrder {
  using is_transparent = void;
  template <class A, class B>
  bool operator()(const A& a, const B& b) const {
    if (a.line != b.line) return a.line < b.line;
    return std::string_view(a.module) < std::string_view(b.module);
  }
};

std::mutex g_reported_lock;
std::set<ReportedSite, SiteOrder> g_reported;

}  // namespace

bool DbgFirstTime(const char* module, int key) {
  std::lock_guard<std::mutex> hold(g_reported_lock);
  const SiteKey site{module ? module : "", key};
  if (g_reported.find(site) != g_reported.end()) return false;
  g_reported.insert(ReportedSite{std::string(site.module), key});
  return true;
}

void DbgReportOnce(const char* module, int line) {
  if (DbgFirstTime(module, line)) DbgReportError(module, line);
}

void DbgReportOnceForgetAll() {
  std::lock_guard<std::mutex> hold(g_reported_lock);
  g_reported.clear();
}

void DbgReportErrorAndBreak(const char* file, int line) {
  DbgReportError(file, line);
  // The debugger is looked for once a run: reading the process status at every report cost
  // more than everything else a run of bad packets does. One attached later finds the box.
  static const bool attached = os::debugger_attached();
  if (attached) os::debug_break();
}

void DbgSetOwnerWindow(void* window) { g_owner_window = window; }

int DbgIndentLevel() { return g_indent_level; }
void DbgSetIndentLevel(int level) { g_indent_level = level; }
std::set<std::string>& DbgEnabledTags() { return enabled_tags(); }
