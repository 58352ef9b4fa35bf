#include "patcher/wrap.h"

namespace patcher {
namespace {

// One paragraph (no line breaks in it), greedily: each word goes on the current line when the
// line still fits with it, else it starts the next one.
void wrap_paragraph(std::string_view p, int max_width,
                    const std::function<int(std::string_view)>& width_of, std::string* out) {
  size_t line_start = 0;  // where the current line begins in p
  size_t line_end = 0;    // end of its last word; 0 while it has none
  size_t pos = 0;
  while (true) {
    size_t word = p.find_first_not_of(' ', pos);
    if (word == std::string_view::npos) break;
    size_t word_end = p.find(' ', word);
    if (word_end == std::string_view::npos) word_end = p.size();
    if (line_end != 0 && width_of(p.substr(line_start, word_end - line_start)) > max_width) {
      out->append(p.substr(line_start, line_end - line_start));
      out->push_back('\n');
      line_start = word;
    }
    line_end = word_end;
    pos = word_end;
  }
  // Blanks after the last word stay while the line fits with them; they show nothing.
  if (width_of(p.substr(line_start)) <= max_width) line_end = p.size();
  out->append(p.substr(line_start, line_end - line_start));
}

}  // namespace

std::string wrap_words(std::string_view text, int max_width,
                       const std::function<int(std::string_view)>& width_of) {
  std::string out;
  out.reserve(text.size());
  size_t start = 0;
  while (true) {
    size_t end = text.find('\n', start);
    wrap_paragraph(text.substr(start, end == std::string_view::npos ? end : end - start), max_width,
                   width_of, &out);
    if (end == std::string_view::npos) break;
    out.push_back('\n');
    start = end + 1;
  }
  return out;
}

}  // namespace patcher
