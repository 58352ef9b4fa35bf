// Game paths resolved under a data folder without regard to case, and the file-name table:
// byte 0 picks the mode (0-2 a path, following links or not; 3 a file number in bytes 1-2).
// No result may name a place outside the folder.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/os/path_resolve.h"
#include "sdk/file_names.h"

namespace fs = std::filesystem;

namespace {

fs::path g_root;

void remove_folder() { fs::remove_all(g_root); }

bool inside(const fs::path& p) {
  const std::string s = p.lexically_normal().string(), r = g_root.string();
  return s == r || s.starts_with(r + "/");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char name[] = "/tmp/vdr3-path-fuzz.XXXXXX";
  if (!mkdtemp(name)) std::abort();
  g_root = name;
  fs::create_directories(g_root / "Image" / "AREA");
  fs::create_directories(g_root / "image" / "Twin");
  std::ofstream(g_root / "Image" / "AREA" / "Area100.LDT") << "x";
  fs::create_directory_symlink("/tmp", g_root / "Image" / "link");
  std::atexit(remove_folder);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t mode = data[0] & 3;
  std::string path(reinterpret_cast<const char*>(data + 1), size - 1);
  if (mode == 3) {
    if (size < 3) return 0;
    const char* entry = FileNameTableEntry(int32_t(data[1] | data[2] << 8) - 8);
    if (!entry) return 0;
    path = entry;
  }
  const os::Links links = mode == 1 ? os::Links::Refuse : os::Links::Follow;
  auto r = os::resolve_path(g_root, path, links);
  if (r && !inside(*r)) __builtin_trap();
  auto rel = os::resolve_relative(g_root, path, links);
  if (rel && (rel->is_absolute() || (!rel->empty() && *rel->begin() == ".."))) __builtin_trap();
  return 0;
}
