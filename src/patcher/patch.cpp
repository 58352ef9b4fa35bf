#include "patcher/patch.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace patcher {
namespace {

constexpr size_t kEntryBytes = 8;  // 32-bit little-endian width, then height

class PosixFileIo final : public FileIo {
 public:
  int stat(const char* path, struct stat* st) override { return ::stat(path, st); }
  int open(const char* path, int flags, mode_t mode) override { return ::open(path, flags, mode); }
  ssize_t pread(int fd, void* buf, size_t n, off_t offset) override {
    return ::pread(fd, buf, n, offset);
  }
  ssize_t pwrite(int fd, const void* buf, size_t n, off_t offset) override {
    return ::pwrite(fd, buf, n, offset);
  }
  int fstat(int fd, struct stat* st) override { return ::fstat(fd, st); }
  int fsync(int fd) override { return ::fsync(fd); }
  int close(int fd) override { return ::close(fd); }
  int rename(const char* from, const char* to) override { return ::rename(from, to); }
  int unlink(const char* path) override { return ::unlink(path); }
};

uint32_t read_u32le(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void put_u32le(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
  p[2] = uint8_t(v >> 16);
  p[3] = uint8_t(v >> 24);
}

// A width/height pair the game or the patcher could have put there. The values are compared
// whole, so any set upper byte makes it unknown.
bool is_known_entry(const uint8_t* p) {
  uint32_t w = read_u32le(p);
  uint32_t h = read_u32le(p + 4);
  for (const Resolution& r : ResolutionTable) {
    if (r.width == w && r.height == h) return true;
  }
  for (const ResolutionChoice& c : kResolutionChoices) {
    if (c.size.width == w && c.size.height == h) return true;
  }
  return false;
}

std::string error_text(int e) { return std::strerror(e); }

// Reads exactly n bytes at offset; sets *error (errno text) and returns false otherwise.
bool read_exact(FileIo& io, int fd, uint8_t* buf, size_t n, uint64_t offset, std::string* error) {
  size_t done = 0;
  while (done < n) {
    ssize_t r = io.pread(fd, buf + done, n - done, off_t(offset + done));
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) {
      *error = error_text(errno);
      return false;
    }
    if (r == 0) {
      *error = "the file ended early";
      return false;
    }
    done += size_t(r);
  }
  return true;
}

bool write_exact(FileIo& io, int fd, const uint8_t* buf, size_t n, uint64_t offset,
                 std::string* error) {
  size_t done = 0;
  while (done < n) {
    ssize_t w = io.pwrite(fd, buf + done, n - done, off_t(offset + done));
    if (w < 0 && errno == EINTR) continue;
    if (w < 0) {
      *error = error_text(errno);
      return false;
    }
    if (w == 0) {
      *error = "nothing could be written";
      return false;
    }
    done += size_t(w);
  }
  return true;
}

// Entry 0 of our own program: the 8 bytes before the one occurrence of entries 1 to 6.
struct TailSearch {
  int count = 0;
  uint64_t offset = 0;  // of entry 0, when count is 1
};

// Searches the file piece by piece, so that memory stays bounded whatever the file's size; the
// pieces overlap by the tail's length less one byte, so that a tail across a border is found.
bool find_table_tail(FileIo& io, int fd, uint64_t size, TailSearch* found, std::string* error) {
  uint8_t tail[6 * kEntryBytes];
  for (size_t i = 1; i < 7; ++i) {
    put_u32le(tail + (i - 1) * kEntryBytes, ResolutionTable[i].width);
    put_u32le(tail + (i - 1) * kEntryBytes + 4, ResolutionTable[i].height);
  }
  constexpr size_t kKeep = sizeof tail - 1;
  // No larger than the file: a small one is not worth a whole piece of memory.
  std::vector<uint8_t> buf(kKeep + size_t(std::min<uint64_t>(kReadPieceBytes, size)));
  size_t held = 0;      // bytes of the previous piece kept at the buffer's start
  uint64_t start = 0;   // file offset of buf[0]
  uint64_t offset = 0;  // next byte to read
  while (offset < size) {
    size_t n = size_t(std::min<uint64_t>(kReadPieceBytes, size - offset));
    if (!read_exact(io, fd, buf.data() + held, n, offset, error)) return false;
    offset += n;
    auto end = buf.begin() + long(held + n);
    for (auto it = buf.begin();; ++it) {
      it = std::search(it, end, std::begin(tail), std::end(tail));
      if (it == end) break;
      if (++found->count == 1) found->offset = start + uint64_t(it - buf.begin());
    }
    size_t keep = std::min(kKeep, held + n);
    std::memmove(buf.data(), buf.data() + held + n - keep, keep);
    start += held + n - keep;
    held = keep;
  }
  return true;
}

// Whether an open file is a game program whose entry 0 we know where to find. On success
// *entry_offset and *original tell where entry 0 is and what it holds; otherwise *why says
// what is wrong (as the end of a sentence that starts with the file's name), and *io_error
// is set when the file could not be read at all.
struct Check {
  bool ok = false;
  bool io_error = false;
  std::string why;
  uint64_t size = 0;
  mode_t mode = 0;
  uint64_t entry_offset = 0;
  uint8_t original[kEntryBytes] = {};
};

Check check_program(FileIo& io, int fd, bool windows) {
  Check c;
  struct stat st;
  if (io.fstat(fd, &st) != 0) {
    c.io_error = true;
    c.why = error_text(errno);
    return c;
  }
  if (!S_ISREG(st.st_mode)) {
    c.why = " is not a regular file";
    return c;
  }
  c.size = uint64_t(st.st_size);
  c.mode = st.st_mode & 07777;
  std::string error;
  if (windows) {
    if (c.size != kWindowsProgramSize) {
      c.why = " is " + std::to_string(c.size) + " bytes long, not 9,945,088: it is not the game";
      return c;
    }
    c.entry_offset = kWindowsEntryOffset;
  } else {
    if (c.size > kOwnProgramMaxSize) {
      c.why = " is " + std::to_string(c.size) +
              " bytes long, more than any build of the game: it is not the game";
      return c;
    }
    TailSearch tail;
    if (!find_table_tail(io, fd, c.size, &tail, &error)) {
      c.io_error = true;
      c.why = error;
      return c;
    }
    if (tail.count == 0) {
      c.why = " holds no resolution table: it is not the game";
      return c;
    }
    if (tail.count > 1) {
      c.why = " holds the resolution table more than once: the entry to patch is unclear";
      return c;
    }
    if (tail.offset < kEntryBytes) {
      c.why = " holds no resolution before its resolution table: it is not the game";
      return c;
    }
    c.entry_offset = tail.offset - kEntryBytes;
  }
  if (!read_exact(io, fd, c.original, kEntryBytes, c.entry_offset, &error)) {
    c.io_error = true;
    c.why = error;
    return c;
  }
  if (!is_known_entry(c.original)) {
    c.why = windows ? " holds no resolution at offset 0x517444: it is not the game"
                    : " holds no resolution before its resolution table: it is not the game";
    return c;
  }
  c.ok = true;
  return c;
}

// An earlier backup is the original only if it still passes the check the target passed;
// replacing it would put the patched program in its place.
bool backup_is_sound(FileIo& io, const std::string& backup, bool windows) {
  int fd = io.open(backup.c_str(), O_RDONLY | O_CLOEXEC, 0);
  if (fd < 0) return false;
  bool ok = check_program(io, fd, windows).ok;
  io.close(fd);
  return ok;
}

// Copies the target to a temporary file and renames it to the backup once it is known to be
// whole and on disk, so that a failure never leaves a partial backup under the backup's name.
bool make_backup(FileIo& io, const std::filesystem::path& folder, int target_fd,
                 const Check& target, std::string* error) {
  const std::string temp = (folder / kBackupTempName).string();
  const std::string backup = (folder / kBackupName).string();
  int out = io.open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC,
                    target.mode & 0777);
  if (out < 0) {
    *error = "cannot create " + std::string(kBackupTempName) + " (" + error_text(errno) + ")";
    return false;
  }
  auto fail = [&](const std::string& why, bool close_out) {
    if (close_out) io.close(out);
    io.unlink(temp.c_str());
    *error = why;
    return false;
  };

  std::vector<uint8_t> buf(1 << 16);
  uint64_t offset = 0;
  std::string why;
  while (offset < target.size) {
    size_t n = size_t(std::min<uint64_t>(buf.size(), target.size - offset));
    if (!read_exact(io, target_fd, buf.data(), n, offset, &why)) {
      return fail("reading the program failed (" + why + ")", true);
    }
    if (!write_exact(io, out, buf.data(), n, offset, &why)) {
      return fail("writing the copy failed (" + why + ")", true);
    }
    offset += n;
  }
  struct stat st;
  if (io.fstat(out, &st) != 0)
    return fail("checking the copy failed (" + error_text(errno) + ")", true);
  if (uint64_t(st.st_size) != target.size) {
    return fail("the copy is " + std::to_string(st.st_size) + " bytes long, not " +
                    std::to_string(target.size),
                true);
  }
  if (io.fsync(out) != 0) return fail("flushing the copy failed (" + error_text(errno) + ")", true);
  if (io.close(out) != 0) return fail("closing the copy failed (" + error_text(errno) + ")", false);
  if (io.rename(temp.c_str(), backup.c_str()) != 0) {
    return fail("renaming the copy failed (" + error_text(errno) + ")", false);
  }
  // The new name must be on disk before the program is changed, or a crash could leave a
  // patched program and no backup.
  int dir = io.open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (dir >= 0) {
    int rc = io.fsync(dir);
    int e = errno;
    io.close(dir);
    if (rc != 0 && e != EINVAL) {
      *error = "flushing the folder failed (" + error_text(e) + ")";
      return false;
    }
  }
  return true;
}

PatchOutcome outcome(PatchResult result, std::string message) {
  return PatchOutcome{result, std::move(message)};
}

// Writes one entry whole and makes sure it reached the disk. Closes fd in every case.
bool write_entry(FileIo& io, int fd, uint64_t offset, const uint8_t* entry, std::string* error) {
  if (!write_exact(io, fd, entry, kEntryBytes, offset, error)) {
    io.close(fd);
    return false;
  }
  if (io.fsync(fd) != 0) {
    *error = "flushing failed (" + error_text(errno) + ")";
    io.close(fd);
    return false;
  }
  if (io.close(fd) != 0) {
    *error = "closing failed (" + error_text(errno) + ")";
    return false;
  }
  return true;
}

}  // namespace

FileIo& posix_file_io() {
  static PosixFileIo io;
  return io;
}

void remove_stale_backup_copy(const std::filesystem::path& folder, FileIo& io) {
  const std::string stale_temp = (folder / kBackupTempName).string();
  struct stat st;
  if (io.stat(stale_temp.c_str(), &st) == 0 && S_ISREG(st.st_mode)) io.unlink(stale_temp.c_str());
}

ProgramFile find_program(const std::filesystem::path& folder, FileIo& io) {
  ProgramFile f;
  struct stat st;
  for (const char* name : {kWindowsProgram, kOwnProgram}) {
    if (io.stat((folder / name).string().c_str(), &st) != 0) continue;
    f.found = true;
    f.windows = name == kWindowsProgram;
    f.name = name;
    f.size = uint64_t(st.st_size);
    f.mode = st.st_mode;
    return f;
  }
  return f;
}

std::string size_text(uint64_t bytes) {
  std::string digits = std::to_string(bytes);
  for (int i = int(digits.size()) - 3; i > 0; i -= 3) digits.insert(size_t(i), ",");
  return digits + " Bytes";
}

PatchOutcome patch_resolution(const std::filesystem::path& folder, const std::string& text,
                              FileIo& io) {
  const ProgramFile program = find_program(folder, io);
  if (!program.found) return outcome(PatchResult::kFileNotFound, kFileNotFoundText);
  const bool windows = program.windows;
  const std::string name = program.name;
  const std::string path = (folder / name).string();

  // make_backup would replace a stale copy, but a run that stops before the backup would leave it
  // lying beside the program.
  remove_stale_backup_copy(folder, io);

  auto cannot_open = [&](int e) {
    return outcome(PatchResult::kIoFailed,
                   "Cannot open " + name + " for reading and writing: " + error_text(e) + ".");
  };
  // A file nobody may write is read-only, whoever runs the patcher: root's open would ignore
  // the mode and patch it anyway. It is refused as the failed open of any other user is.
  if (S_ISREG(program.mode) && (program.mode & 0222) == 0) return cannot_open(EACCES);
  int fd = io.open(path.c_str(), O_RDWR | O_CLOEXEC, 0);
  if (fd < 0) return cannot_open(errno);
  if (text.empty()) {
    io.close(fd);
    return outcome(PatchResult::kNothingSelected, kSelectText);
  }
  const ResolutionChoice* choice = nullptr;
  for (const ResolutionChoice& c : kResolutionChoices) {
    if (text == c.text) {
      choice = &c;
      break;
    }
  }
  if (!choice) {
    io.close(fd);
    return outcome(PatchResult::kNoMatch, "");
  }

  Check target = check_program(io, fd, windows);
  if (!target.ok) {
    io.close(fd);
    if (target.io_error) {
      return outcome(PatchResult::kIoFailed, "Cannot read " + name + ": " + target.why + ".");
    }
    return outcome(PatchResult::kRefused, name + target.why + ". Nothing was changed.");
  }

  std::string error;
  if (!backup_is_sound(io, (folder / kBackupName).string(), windows) &&
      !make_backup(io, folder, fd, target, &error)) {
    io.close(fd);
    return outcome(PatchResult::kBackupFailed, "Cannot make the backup " +
                                                   std::string(kBackupName) + ": " + error +
                                                   ". Nothing was written.");
  }

  uint8_t entry[kEntryBytes];
  put_u32le(entry, choice->size.width);
  put_u32le(entry + 4, choice->size.height);
  if (write_entry(io, fd, target.entry_offset, entry, &error)) {
    return outcome(PatchResult::kPatched, kResolutionSetText + text);
  }

  // The entry may be half-written: put the bytes back that were there.
  std::string restore_error;
  int again = io.open(path.c_str(), O_RDWR | O_CLOEXEC, 0);
  bool restored = false;
  if (again < 0) {
    restore_error = error_text(errno);
  } else {
    restored = write_entry(io, again, target.entry_offset, target.original, &restore_error);
  }
  if (restored) {
    return outcome(PatchResult::kWriteFailed, "Writing " + name + " failed: " + error +
                                                  ". The original resolution was restored.");
  }
  return outcome(PatchResult::kRestoreFailed,
                 "Writing " + name + " failed: " + error +
                     ", and restoring the original resolution failed: " + restore_error + ". " +
                     std::string(kBackupName) + " holds the original program.");
}

}  // namespace patcher
