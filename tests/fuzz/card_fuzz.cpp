// The memory card's paths and listings over a private save folder: the input is a list of
// calls [op, argument, length, text...] made in order; the folder is emptied before each input.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "fuzz/fuzz_scratch.h"
#include "sdk/memcard.h"

namespace fs = std::filesystem;

namespace {

// Set once at start-up; every input deletes whatever lies in it, so it must hold nothing worth
// keeping.
fs::path g_root;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_root = fuzz::scratch_folder("card");
  if (g_root.empty()) std::abort();
  setenv("VDR3_SAVE", g_root.c_str(), 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(g_root, ec)) fs::remove_all(e.path(), ec);
  sceMcInit();
  // Holds whatever the last open reported, a failure code included, so calls before or after a
  // failed open run on a bad descriptor.
  int32_t fd = -1;
  char buffer[256];
  McDirEntry table[8];
  // A call needs its three header bytes; the 4096 limit bounds where the last call may start.
  for (size_t at = 0; at + 3 <= size && at < 4096;) {
    const uint8_t op = data[at], arg = data[at + 1];
    // Cut to the bytes left: at 4 of 10 bytes, a length of 200 gives 3.
    const size_t len = std::min<size_t>(data[at + 2], size - at - 3);
    const std::string text(reinterpret_cast<const char*>(data + at + 3), len);
    at += 3 + len;
    int32_t cmd = 0, result = 0;
    switch (op % 9) {
      case 0:
        sceMcMkdir(0, 0, text.c_str());
        break;
      case 1: {
        char previous[1024] = {};
        sceMcChdir(0, 0, text.c_str(), (arg & 1) ? previous : nullptr);
        break;
      }
      case 2: {
        const int32_t mode = (arg & 3) | ((arg & 0x10) ? kMcOpenCreate : 0);
        sceMcOpen(0, 0, text.c_str(), mode);
        McGetLastResult(0, &cmd, &result);
        fd = result;
        break;
      }
      case 3:
        // The fill gives bytes past the text a known value; arg is at most 255, so the write stays
        // inside the buffer.
        std::memset(buffer, arg, sizeof(buffer));
        std::memcpy(buffer, text.data(), std::min(text.size(), sizeof(buffer)));
        sceMcWrite(fd, buffer, arg);
        break;
      case 4:
        sceMcRead(fd, buffer, std::min<int32_t>(arg, sizeof(buffer)));
        break;
      case 5:
        sceMcClose(fd);
        break;
      case 6:
        sceMcSeek(fd, arg, 0);
        break;
      case 7:
        // Bit 0 and the other bits are separate arguments: 0x15 passes 1 and 10, capped to the
        // table's 8 entries.
        sceMcGetDir(0, 0, text.c_str(), arg & 1, std::min<int32_t>(arg >> 1, 8), table);
        McGetLastResult(0, &cmd, &result);
        if (result > 8) __builtin_trap();
        break;
      case 8:
        (void)McMapPath(text.c_str());
        break;
    }
  }
  // Closes by slot number, since reopening overwrites fd and would leave earlier files open for
  // the next input.
  for (int32_t i = 0; i < kMcFileSlots; ++i) sceMcClose(i);
  return 0;
}
