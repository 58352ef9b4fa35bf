#pragma once
// The program's diagnostic channel: formatted text to the debugger output, tagged and indented
// lines, error boxes and the once-per-site error report.
#include <cstdint>
#include <set>
#include <string>

// Formats into 256 bytes (longer text is cut) and writes it to the debugger output.
void DbgPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// "%s[%s]%s" with (indent, tag, message). A tag ending in '<' opens a level before the line,
// one ending in '>' closes it after the line; the suffix is not printed.
void DbgPrintTagged(const char* tag, const char* format, ...) __attribute__((format(printf, 2, 3)));

// As DbgPrintTagged, but printed only for tags in the enabled set, which the program leaves
// empty; the indent level follows the suffixes whether printed or not.
void DbgPrintTaggedFiltered(const char* tag, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

// A box captioned "ERROR" with the error icon, owned by the game window.
void DbgErrorBox(const char* format, ...) __attribute__((format(printf, 1, 2)));

// "Error %s:%d " in a box captioned with the game's title. Returns the box's result.
int DbgReportError(const char* file, int line);
// The same box, then a stop in the debugger when one was attached at the first such report.
void DbgReportErrorAndBreak(const char* file, int line);

// The window that owns DbgErrorBox's boxes (an SDL window), or null.
void DbgSetOwnerWindow(void* window);

// Test access to the module state.
int DbgIndentLevel();
void DbgSetIndentLevel(int level);
std::set<std::string>& DbgEnabledTags();
// Forgets which sites have reported (DbgReportOnce), so each test starts as a fresh run does.
void DbgReportOnceForgetAll();

// "Error module:line" once per (module, line) pair for the program's run: every site names
// its own pair, so a site reports once; the pair is a value, so a site may pick it at run time.
void DbgReportOnce(const char* module, int line);
// True the first time (module, key) is asked for in a run (or since DbgReportOnceForgetAll): a
// report of its own that is given once.
bool DbgFirstTime(const char* module, int key);
