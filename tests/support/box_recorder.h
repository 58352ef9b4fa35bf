/*
 * Collects boxes through a hook held from construction to destruction, for a test to count or
 * compare afterwards.
 */
#pragma once
// Records the message boxes shown while it lives.
#include <string>
#include <vector>

#include "platform/os/message_box.h"

namespace test {

struct Box {
  std::string text;
  std::string caption;
};

class BoxRecorder {
 public:
  BoxRecorder() {
    os::set_message_box_hook([this](const std::string& text, const std::string& caption) {
      boxes_.push_back({text, caption});
    });
  }
  ~BoxRecorder() { os::set_message_box_hook(nullptr); }
  // The hook holds this object's address, and a copy's destructor would remove the hook while the
  // original still records.
  BoxRecorder(const BoxRecorder&) = delete;
  BoxRecorder& operator=(const BoxRecorder&) = delete;

  const std::vector<Box>& boxes() const { return boxes_; }
  size_t count() const { return boxes_.size(); }
  // Boxes whose text is exactly "Error <file>:<line> ".
  size_t reports(const std::string& file, int line) const {
    // For "a.cpp" and 12 this is "Error a.cpp:12 ", and the trailing space must match too.
    std::string want = "Error " + file + ":" + std::to_string(line) + " ";
    size_t n = 0;
    for (const Box& b : boxes_) n += b.text == want;
    return n;
  }
  void clear() { boxes_.clear(); }

 private:
  std::vector<Box> boxes_;
};

}  // namespace test
