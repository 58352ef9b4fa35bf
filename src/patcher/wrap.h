#pragma once
// Line breaking for the message boxes, which size themselves to their text and so run off a
// small screen when a message is one long line.
#include <functional>
#include <string>
#include <string_view>

namespace patcher {

// Breaks `text` at spaces into lines that width_of finds no wider than max_width. Only the
// breaks change: the spaces where a line is broken become one line break, and every other
// character (words, the spaces between them, line breaks already there) stays as it is.
// A word wider than max_width gets a line of its own, whole.
std::string wrap_words(std::string_view text, int max_width,
                       const std::function<int(std::string_view)>& width_of);

}  // namespace patcher
