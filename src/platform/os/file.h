#pragma once
// Files and folders as the port needs them: whole-file handles with positioned reads and writes
// at 32-bit offsets, size, flush to disk, folder listings and folder creation.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace os {

// What a transfer moved and, when it stopped early for a reason other than the file's end, why
// (an errno value; 0 when nothing went wrong).
struct IoResult {
  uint32_t bytes = 0;
  int error = 0;
  bool ok() const { return error == 0; }
};

// A place below a folder that must stay inside it whatever links someone has put there (the save
// folder): it is reached one name at a time from root without following a symbolic link on the
// way or at its end. Root itself may be a link. A refused link fails with ELOOP.
struct Beneath {
  std::filesystem::path root;
  std::filesystem::path relative;  // names only, no ".."; empty for root itself
};

// The error of an open that found something other than a regular file or a folder (a named pipe,
// a device, a socket); a folder gives EISDIR. Outside errno's range.
inline constexpr int kNotRegularFile = 100000;
// What an open's error means, for a message: "a folder, not a regular file", strerror's text...
std::string open_error_text(int error);

class File {
 public:
  File() = default;
  ~File();
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  // An existing regular file, for reading. False (and error() set) otherwise; a named pipe or a
  // device is refused without waiting on it (kNotRegularFile).
  bool open_read(const std::filesystem::path& path);
  // Opens or creates a regular file for writing; its contents stay unless truncate is asked.
  bool open_write(const std::filesystem::path& path, bool truncate = false);
  bool open_read(const Beneath& place);
  bool open_write(const Beneath& place, bool truncate = false);
  bool is_open() const { return fd_ >= 0; }
  void close();
  // errno of the last failed open, 0 after a successful one.
  int error() const { return error_; }

  // Moves up to bytes at offset; fewer only at the file's end (reads) or on an error.
  IoResult pread(void* buffer, uint32_t bytes, uint32_t offset) const;
  IoResult pwrite(const void* buffer, uint32_t bytes, uint32_t offset);
  // Size in bytes; 0 when not open.
  uint64_t size() const;
  // Pushes written data to the disk; an errno value, 0 on success.
  int sync();

 private:
  // Keeps a descriptor just opened when it names a regular file; else records the error.
  bool take(int fd);
  // Empties the file just opened for writing; false (closed, error() set) when it cannot.
  bool truncate_open();

  int fd_ = -1;
  int error_ = 0;
};

// Test seam: a hook consulted before every transfer, flush, rename and folder flush. A fault lets
// `allowed` bytes through and then fails the call with `error` (a rename or a folder flush moves
// no bytes: any fault fails it); allowed < 0 lets the call run untouched.
enum class IoOp { Read, Write, Sync, Rename, SyncFolder };
struct IoFault {
  int64_t allowed = -1;
  int error = 0;
};
using IoFaultHook = std::function<IoFault(IoOp op, uint64_t offset, uint32_t bytes)>;
void set_io_fault_hook(IoFaultHook hook);

// The names in a folder: "." and ".." first, then the entries in byte order of their names.
// nullopt when the folder cannot be listed.
std::optional<std::vector<std::string>> list_directory(const std::filesystem::path& folder);
// The same for a folder beneath a root; entries that are symbolic links are left out.
std::optional<std::vector<std::string>> list_directory(const Beneath& folder);

// Creates one folder. True when the folder exists afterwards, made now or already there.
bool create_directory(const std::filesystem::path& folder);
// Creates a folder and the folders above it that are missing; true when it exists afterwards.
bool create_directories(const std::filesystem::path& folder);
// Creates one folder beneath a root; false also when a link stands where it should be.
bool create_directory(const Beneath& folder);

// Renames a file over another in the same folder beneath a root, then flushes the folder so
// that the rename survives a crash: the target is the old file or the new one, never a mix.
// False (errno set) when either name is reached through a link or the rename fails. A folder
// flush that fails after the rename fails the call too, unless `flush_error` is given: the call
// then reports the rename done and leaves the flush's errno there (0 when it went through).
bool replace_beneath(const Beneath& from, const Beneath& to, int* flush_error = nullptr);
// Removes a file (not a folder) beneath a root; true when it is gone afterwards.
bool remove_beneath(const Beneath& place);

bool exists(const std::filesystem::path& path);
bool is_directory(const std::filesystem::path& path);
// A folder reached beneath root without a link.
bool is_directory(const Beneath& path);

}  // namespace os
