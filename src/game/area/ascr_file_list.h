#pragma once
// The data files a script hands the loader (a next area's files, an event file, a costume's
// data), kept by name in the order the area needs them and numbered from the file-name table
// when first used.
#include <array>
#include <cstddef>
#include <cstdint>

// The file's number in the table; a name the table lacks is reported once and gives -1.
int32_t ascr_file_number(const char* name);

template <size_t N>
class AreaFileList {
 public:
  constexpr AreaFileList(const char* const (&names)[N]) {
    for (size_t i = 0; i < N; ++i) names_[i] = names[i];
  }
  // The numbers ended by -1; a name the table lacks is left out.
  const int32_t* ids() {
    if (!numbered_) {
      size_t n = 0;
      for (const char* name : names_)
        if (const int32_t id = ascr_file_number(name); id >= 0) numbers_[n++] = id;
      for (; n <= N; ++n) numbers_[n] = -1;
      numbered_ = true;
    }
    return numbers_.data();
  }

 private:
  std::array<const char*, N> names_{};
  std::array<int32_t, N + 1> numbers_{};
  bool numbered_ = false;
};
template <size_t N>
AreaFileList(const char* const (&)[N]) -> AreaFileList<N>;
