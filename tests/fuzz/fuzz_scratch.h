#pragma once
// A scratch folder of a fuzz target's own for the files each input becomes: memory-backed where
// there is one (an input is written, and on a disk the writes and syncs, not the parser, would
// set the pace), removed when the target ends.
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace fuzz {

// Empty when no folder could be made.
inline std::filesystem::path scratch_folder(const char* target) {
  static std::filesystem::path made;
  for (const char* base : {"/dev/shm", "/tmp"}) {
    std::string pattern = std::string(base) + "/vdr3-" + target + "-fuzz.XXXXXX";
    if (mkdtemp(pattern.data())) {
      made = pattern;
      std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(made, ec);
      });
      return made;
    }
  }
  return {};
}

}  // namespace fuzz
