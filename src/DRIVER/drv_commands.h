#pragma once
// The driver's command handlers, by command number (code bits 16-31; the argument is bits 0-15).
#include <cstdint>
#include <cstring>

namespace drv {

inline constexpr const char* kSource = "DRIVER\\mxsnd_i";
inline constexpr int kLineAssert = 958;

// Runs a command from the queue; its result becomes the driver's result word.
void run_queued(uint32_t code, const uint8_t* block);
// Runs a direct command: the console address of its answer, 0 when it gives none.
// has_block: the caller sent a block (a null one reads as zeros).
uint32_t run_direct(uint32_t code, const uint8_t* block, bool has_block);

inline uint32_t word(const uint8_t* block, uint32_t n) {
  uint32_t v;
  std::memcpy(&v, block + 4 * n, 4);
  return v;
}

}  // namespace drv

// Command 0xfe: empties both queue banks, or marks the reset for the end of the running one.
void drv_queue_reset();
