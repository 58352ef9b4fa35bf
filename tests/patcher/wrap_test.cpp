/*
 * Checks patcher::wrap_words with a table of texts, widths and exact expected results, passing
 * chars as the measure of a line. The same results then go through split and words to confirm two
 * general rules: no word is lost or changed, and a line of two or more words fits the width.
 */
#include "patcher/wrap.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

// Counted in characters: what the test asserts about lines holds for any measure that grows
// with the text, and characters make the expected breaks readable.
int chars(std::string_view s) { return int(s.size()); }

// Starts with one empty part, so a text with n separators gives n + 1 parts and blank lines
// between paragraphs are kept.
std::vector<std::string> split(const std::string& s, char sep) {
  std::vector<std::string> parts(1);
  for (char c : s) {
    if (c == sep) {
      parts.emplace_back();
    } else {
      parts.back() += c;
    }
  }
  return parts;
}

// Treats blanks and newlines alike and drops empty pieces, so a text and its wrapped form give the
// same list. The blank added at the end flushes the last word.
std::vector<std::string> words(const std::string& s) {
  std::vector<std::string> out;
  std::string word;
  for (char c : s + ' ') {
    if (c == ' ' || c == '\n') {
      if (!word.empty()) out.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  return out;
}

}  // namespace

TEST(PatcherWrap, BreaksAtSpacesKeepingEveryWordWhole) {
  struct Case {
    const char* what;
    std::string text;
    int width;
    std::string want;
  };
  // In the greedy case "Cannot read" takes 11 of 12 columns and the next word would make 17, so
  // the line breaks there. Blanks at a break are dropped, even at the very end, where "abc def   "
  // must not gain an empty second line.
  const Case cases[] = {
      {"short enough: unchanged, trailing blanks and all",
       "File Not Found !" + std::string(14, ' '), 30, "File Not Found !" + std::string(14, ' ')},
      {"empty", "", 10, ""},
      {"a line exactly as wide as allowed", "abc defg", 8, "abc defg"},
      {"greedy breaks", "Cannot read vdr3: the file ended early.", 12,
       "Cannot read\nvdr3: the\nfile ended\nearly."},
      {"the spaces at a break all go", "one   two", 5, "one\ntwo"},
      {"spaces inside a line stay", "a  b c d", 6, "a  b c\nd"},
      {"a word wider than the line stands alone", "see 0x517444: bytes", 6,
       "see\n0x517444:\nbytes"},
      {"a long first word", "abcdefghij k", 4, "abcdefghij\nk"},
      {"breaks already there are kept, paragraphs wrap on their own",
       "Resolution Patcher\n\nWrites the one you choose.", 12,
       "Resolution\nPatcher\n\nWrites the\none you\nchoose."},
      {"trailing blanks that do not fit go with the break", "abc def   ", 7, "abc def"},
      {"leading blanks stay", "  abc def", 6, "  abc\ndef"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string got = patcher::wrap_words(c.text, c.width, chars);
    EXPECT_EQ(got, c.want);
    EXPECT_EQ(words(got), words(c.text));
    for (const std::string& line : split(got, '\n')) {
      // A line with a single word is exempt, because a word wider than the limit stays whole:
      // "abcdefghij" is allowed at width 4.
      if (words(line).size() > 1) {
        EXPECT_LE(chars(line), c.width) << line;
      }
    }
  }
}
