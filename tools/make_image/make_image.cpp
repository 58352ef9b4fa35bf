// Writes the synthetic "Image" folder: vdr3_make_image <folder>.
#include <cstdio>
#include <string>

#include "demo_image.h"

// Passes the folder to demo_image::write and exits with 0 on success, 1 when writing fails, 2 on
// wrong usage.
int main(int argc, char** argv) {
  // argc counts the program name too, so one folder gives 2.
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  std::string error;
  if (!demo_image::write(argv[1], &error)) {
    std::fprintf(stderr, "vdr3_make_image: %s\n", error.c_str());
    return 1;
  }
  std::printf("vdr3_make_image: wrote %zu files under %s\n", demo_image::files().size(), argv[1]);
  return 0;
}
