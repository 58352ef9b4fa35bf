/*
 * Damages one file for a test by reading it whole into memory, changing the bytes there and
 * writing them back to the same path; removal skips all that.
 */
#pragma once
// A made file spoilt in place: cut to its first third, emptied, overwritten with noise, or
// removed.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace demo_test {

enum class Damage { Cut, Empty, Noise, Remove };
inline void spoil(const std::filesystem::path& file, Damage damage) {
  if (damage == Damage::Remove) {
    std::filesystem::remove(file);
    return;
  }
  std::vector<char> bytes;
  {
    // The inner scope closes the reader before the same path is truncated for writing.
    std::ifstream in(file, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  switch (damage) {
    case Damage::Cut:
      // Rounds down: 100 bytes leave 33, and fewer than 3 leave none.
      bytes.resize(bytes.size() / 3);
      break;
    case Damage::Empty:
      bytes.clear();
      break;
    case Damage::Noise: {
      // A fixed nonzero seed gives the same noise each run; from zero the xorshift would stay
      // zero. The file keeps its length.
      uint32_t x = 0x9e3779b9u;
      for (char& b : bytes) {
        x ^= x << 13, x ^= x >> 17, x ^= x << 5;
        b = char(x);
      }
      break;
    }
    case Damage::Remove:
      break;
  }
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
}

}  // namespace demo_test
