#pragma once
// Message boxes and the debugger channel. A box is SDL's when a display is there; headless
// (VDR3_HEADLESS=1, or no display at all) it is written to standard error and never blocks.
#include <functional>
#include <string>

namespace os {

enum class BoxIcon { Error, Warning, Information };

// Result of a box: the only button is OK.
inline constexpr int kBoxOk = 1;

// owner_window is the SDL window the box belongs to, or null.
int message_box(void* owner_window, const std::string& text, const std::string& caption,
                BoxIcon icon);

// The box's text broken into lines of at most `columns` characters: at a space, else after a
// path separator, else within the word. The display's message box never wraps, so a long
// report would run past the screen's edges.
std::string wrap_box_text(const std::string& text, size_t columns);

// True when boxes must not be shown on a display.
bool headless();

// Tests observe boxes: every box (shown or written) calls the hook and counts.
using BoxHook = std::function<void(const std::string& text, const std::string& caption)>;
void set_message_box_hook(BoxHook hook);
int message_box_count();
void reset_message_box_count();

// Debugger output: standard error, unbuffered.
void debug_output(const char* text);

// From TracerPid in /proc/self/status.
bool debugger_attached();
// Stops in an attached debugger; does nothing otherwise.
void debug_break();

}  // namespace os
