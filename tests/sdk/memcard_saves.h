#pragma once
// Saves whose bytes tell whether a file holds one of them whole, for the tests that interrupt
// saves, and the save itself as the game makes it through the card calls.
#include <cstddef>
#include <cstdint>
#include <string>

#include "sdk/memcard.h"

namespace test {

inline constexpr size_t kMcSaveBytes = 256;

// Save number v: its first four bytes hold v and every other byte v % 251, so a file made of
// parts of two saves, or cut short, shows.
inline std::string mc_save_bytes(uint32_t v) {
  std::string s(kMcSaveBytes, char(v % 251));
  for (size_t i = 0; i < 4; ++i) s[i] = char(v >> (8 * i));
  return s;
}

// The number of the save that bytes hold whole, or -1.
inline int64_t mc_whole_save(const std::string& bytes) {
  if (bytes.size() != kMcSaveBytes) return -1;
  uint32_t v = 0;
  for (size_t i = 0; i < 4; ++i) v |= uint32_t(uint8_t(bytes[i])) << (8 * i);
  return bytes == mc_save_bytes(v) ? int64_t(v) : -1;
}

// Save v to the card path name: open, the data in two writes, close. True when every call
// reported success.
inline bool mc_save(const char* name, uint32_t v) {
  const std::string bytes = mc_save_bytes(v);
  constexpr int32_t kHalf = int32_t(kMcSaveBytes / 2);
  int32_t result = 0;
  sceMcOpen(0, 0, name, kMcOpenCreate);
  McGetLastResult(0, nullptr, &result);
  const int32_t fd = result;
  if (fd < 0) return false;
  sceMcWrite(fd, bytes.data(), kHalf);
  McGetLastResult(0, nullptr, &result);
  bool ok = result == kHalf;
  sceMcWrite(fd, bytes.data() + kHalf, kHalf);
  McGetLastResult(0, nullptr, &result);
  ok = ok && result == kHalf;
  sceMcClose(fd);
  McGetLastResult(0, nullptr, &result);
  return ok && result == kMcResultOk;
}

}  // namespace test
