// respatch's check of its target program over files held in memory: byte 0 picks the program's
// name (bit 0: the Windows one, whose input bytes lie around its entry's place) and the
// resolution; the rest is the program's bytes.
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "patcher/patch.h"

namespace {

// Runs patcher::patch_resolution against files that exist only in memory. The fuzz entry builds
// one program file from the input, places it in a MemIo under its leaf name and hands that to the
// patcher, whose file calls then land in the map. Descriptors lead to names and names to MemFiles,
// so reads, writes and renames all share that map. A MemFile holds one run of bytes within a
// larger logical size, which keeps a big, mostly zero program cheap.
struct MemFile {
  uint64_t size = 0;
  uint64_t base = 0;  // where bytes start; everything else reads as zero
  std::vector<uint8_t> bytes;
};

class MemIo : public patcher::FileIo {
 public:
  std::map<std::string, MemFile> files;
  // Descriptor n stands for entry n - 3. Entries are never removed, and close does nothing, so a
  // descriptor resolves for as long as its name is in files; after a rename the old name finds
  // nothing.
  std::vector<std::string> open_names;

  // Folders are dropped, so two paths with the same last part are the same file.
  static std::string leaf(const char* path) {
    const char* s = std::strrchr(path, '/');
    return s ? s + 1 : path;
  }
  int stat(const char* path, struct stat* st) override {
    std::memset(st, 0, sizeof(*st));
    auto it = files.find(leaf(path));
    if (it == files.end()) {
      if (leaf(path) == "folder" || leaf(path).empty()) {
        st->st_mode = S_IFDIR | 0755;
        return 0;
      }
      errno = ENOENT;
      return -1;
    }
    st->st_mode = S_IFREG | 0644;
    st->st_size = off_t(it->second.size);
    return 0;
  }
  int open(const char* path, int flags, mode_t) override {
    const std::string name = leaf(path);
    if (!files.count(name)) {
      if (!(flags & O_CREAT)) {
        errno = ENOENT;
        return -1;
      }
      files[name] = {};
    }
    if (flags & O_TRUNC) files[name] = {};
    open_names.push_back(name);
    // The name is already pushed, so the first open returns 1 + 2 = 3, which file() maps back to
    // index 0.
    return int(open_names.size()) + 2;
  }
  MemFile* file(int fd) {
    if (fd < 3 || size_t(fd - 3) >= open_names.size()) return nullptr;
    auto it = files.find(open_names[size_t(fd - 3)]);
    return it == files.end() ? nullptr : &it->second;
  }
  ssize_t pread(int fd, void* buf, size_t n, off_t offset) override {
    MemFile* f = file(fd);
    if (!f || offset < 0) return -1;
    const uint64_t at = uint64_t(offset);
    if (at >= f->size) return 0;
    n = size_t(std::min<uint64_t>(n, f->size - at));
    // Whole pieces at a time: the Windows program is read through once per input, 10 MB.
    auto* out = static_cast<uint8_t*>(buf);
    std::memset(out, 0, n);
    // Only the overlap with the held bytes is copied: with base 100 and 10 bytes held, a read of
    // 20 at 95 copies 100 to 109 to out + 5.
    const uint64_t from = std::max(at, f->base);
    const uint64_t to = std::min<uint64_t>(at + n, f->base + f->bytes.size());
    if (from < to) std::memcpy(out + (from - at), f->bytes.data() + (from - f->base), to - from);
    return ssize_t(n);
  }
  ssize_t pwrite(int fd, const void* buf, size_t n, off_t offset) override {
    MemFile* f = file(fd);
    if (!f || offset < 0 || uint64_t(offset) + n > (64u << 20)) return -1;
    const uint64_t at = uint64_t(offset), end = at + n;
    // The size grows before the shortcut for zeros, so skipped zeros still count towards the
    // file's length.
    f->size = std::max(f->size, end);
    if (n == 0) return 0;
    // A piece of zeros outside the bytes held needs no room: the copy of the Windows program
    // keeps its bytes around the entry, not 10 MB of zeros per input.
    static const uint8_t kZeros[1 << 16] = {};
    const bool zeros = n <= sizeof kZeros && std::memcmp(buf, kZeros, n) == 0;
    const uint64_t held_end = f->base + f->bytes.size();
    // Zeros that overlap held bytes must be stored, or the old values would still be read.
    if (zeros && (f->bytes.empty() || end <= f->base || at >= held_end)) return ssize_t(n);
    if (f->bytes.empty()) {
      f->base = at;
    } else if (at < f->base || end > held_end) {
      const uint64_t base = std::min(f->base, at);
      // Writing 4 bytes at 90 to a file holding 100 to 109 gives base 90 and 20 bytes; the gap, 94
      // to 99, stays zero.
      std::vector<uint8_t> wider(size_t(std::max(held_end, end) - base));
      std::memcpy(wider.data() + (f->base - base), f->bytes.data(), f->bytes.size());
      f->bytes = std::move(wider);
      f->base = base;
    }
    if (f->bytes.size() < end - f->base) f->bytes.resize(size_t(end - f->base));
    std::memcpy(f->bytes.data() + (at - f->base), buf, n);
    return ssize_t(n);
  }
  int fstat(int fd, struct stat* st) override {
    MemFile* f = file(fd);
    if (!f) return -1;
    std::memset(st, 0, sizeof(*st));
    st->st_mode = S_IFREG | 0644;
    st->st_size = off_t(f->size);
    return 0;
  }
  int fsync(int) override { return 0; }
  int close(int) override { return 0; }
  int rename(const char* from, const char* to) override {
    auto it = files.find(leaf(from));
    if (it == files.end()) return -1;
    MemFile f = std::move(it->second);
    files.erase(it);
    files[leaf(to)] = std::move(f);
    return 0;
  }
  int unlink(const char* path) override { return files.erase(leaf(path)) ? 0 : -1; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t op = data[0];
  MemIo io;
  MemFile program;
  program.bytes.assign(data + 1, data + size);
  std::string name = patcher::kOwnProgram;
  if (op & 1) {
    name = patcher::kWindowsProgram;
    program.size = patcher::kWindowsProgramSize;
    // Half the input goes before the entry: 101 bytes put 50 ahead of it. The min stops the
    // unsigned subtraction wrapping.
    program.base = patcher::kWindowsEntryOffset -
                   std::min<uint64_t>(program.bytes.size() / 2, patcher::kWindowsEntryOffset);
  } else {
    program.size = program.bytes.size();
  }
  io.files[name] = std::move(program);
  const std::string text = (op >> 1) < 15 ? patcher::kResolutionChoices[op >> 1].text : "";
  (void)patcher::patch_resolution("/fuzz/folder", text, io);
  return 0;
}
