#include "platform/os/file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

namespace os {
namespace fs = std::filesystem;
namespace {

IoFaultHook& fault_hook() {
  static IoFaultHook hook;
  return hook;
}

// The bytes a call may move before a simulated fault, and the fault's error.
IoFault consult_hook(IoOp op, uint64_t offset, uint32_t bytes) {
  if (!fault_hook()) return {};
  IoFault f = fault_hook()(op, offset, bytes);
  if (f.allowed >= 0 && f.error == 0) f.error = EIO;
  return f;
}

// A simulated fault of a call that moves no bytes: true (errno set) when the hook fails it.
bool hook_refuses(IoOp op) {
  IoFault f = consult_hook(op, 0, 0);
  if (f.allowed < 0) return false;
  errno = f.error;
  return true;
}

// Closes a descriptor without losing the errno of the call that failed before.
void close_keeping_errno(int fd) {
  int e = errno;
  ::close(fd);
  errno = e;
}

bool is_link_at(int folder, const std::string& name) {
  struct stat st;
  return fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
}

// Opens name in folder without following it when it is a link. A link always fails with ELOOP,
// whatever the other flags (O_DIRECTORY) would make the kernel answer.
int open_no_link(int folder, const std::string& name, int flags, mode_t mode = 0) {
  int fd = ::openat(folder, name.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, mode);
  if (fd < 0) {
    int e = errno;
    errno = is_link_at(folder, name) ? ELOOP : e;
  }
  return fd;
}

// The names of a relative path; nullopt (EINVAL) for one that is rooted or steps back, since it
// could leave its root.
std::optional<std::vector<std::string>> names_of(const fs::path& relative) {
  if (relative.has_root_path()) {
    errno = EINVAL;
    return std::nullopt;
  }
  std::vector<std::string> names;
  for (const fs::path& part : relative) {
    std::string name = part.string();
    if (name.empty() || name == ".") continue;
    if (name == "..") {
      errno = EINVAL;
      return std::nullopt;
    }
    names.push_back(std::move(name));
  }
  return names;
}

// A descriptor of the folder `count` names down from root, each of them a folder and no link;
// -1 with errno set otherwise. Root itself is followed when it is a link.
int walk(const fs::path& root, const std::vector<std::string>& names, size_t count) {
  int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  for (size_t i = 0; i < count && fd >= 0; ++i) {
    int next = open_no_link(fd, names[i], O_RDONLY | O_DIRECTORY);
    close_keeping_errno(fd);
    fd = next;
  }
  return fd;
}

// A descriptor of the folder that holds place's last name, and that name.
int open_parent(const Beneath& place, std::string* last) {
  std::optional<std::vector<std::string>> names = names_of(place.relative);
  if (!names) return -1;
  if (names->empty()) {
    errno = EISDIR;
    return -1;
  }
  *last = names->back();
  return walk(place.root, *names, names->size() - 1);
}

int open_beneath(const Beneath& place, int flags, mode_t mode) {
  std::string name;
  int folder = open_parent(place, &name);
  if (folder < 0) return -1;
  int fd = open_no_link(folder, name, flags, mode);
  close_keeping_errno(folder);
  return fd;
}

int open_folder_beneath(const Beneath& place) {
  std::optional<std::vector<std::string>> names = names_of(place.relative);
  return names ? walk(place.root, *names, names->size()) : -1;
}

std::vector<std::string> with_dot_entries(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  names.insert(names.begin(), {".", ".."});
  return names;
}

}  // namespace

void set_io_fault_hook(IoFaultHook hook) { fault_hook() = std::move(hook); }

std::string open_error_text(int error) {
  if (error == kNotRegularFile) return "not a regular file (a named pipe, a device or a socket)";
  if (error == EISDIR) return "a folder, not a regular file";
  return std::strerror(error);
}

File::~File() { close(); }

// Every open is non-blocking: a named pipe would otherwise wait in open for a writer that never
// comes. take() refuses what is not a regular file and makes the descriptor blocking again.
bool File::open_read(const fs::path& path) {
  close();
  return take(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
}

bool File::open_write(const fs::path& path, bool truncate) {
  close();
  // O_TRUNC waits until the file is known to be regular: truncating a device is not ours to do.
  if (!take(::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0644))) return false;
  return !truncate || truncate_open();
}

bool File::open_read(const Beneath& place) {
  close();
  return take(open_beneath(place, O_RDONLY | O_NONBLOCK, 0));
}

bool File::open_write(const Beneath& place, bool truncate) {
  close();
  if (!take(open_beneath(place, O_WRONLY | O_CREAT | O_NONBLOCK, 0644))) return false;
  return !truncate || truncate_open();
}

bool File::truncate_open() {
  while (::ftruncate(fd_, 0) != 0) {
    if (errno == EINTR) continue;
    error_ = errno;
    close();
    return false;
  }
  return true;
}

bool File::take(int fd) {
  if (fd < 0) {
    // A non-blocking open fails so on a named pipe nobody reads, or on a socket.
    error_ = errno == ENXIO ? kNotRegularFile : errno;
    return false;
  }
  struct stat st;
  if (fstat(fd, &st) != 0) {
    error_ = errno;
    ::close(fd);
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    error_ = S_ISDIR(st.st_mode) ? EISDIR : kNotRegularFile;
    ::close(fd);
    return false;
  }
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    error_ = errno;
    ::close(fd);
    return false;
  }
  fd_ = fd;
  error_ = 0;
  return true;
}

void File::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

IoResult File::pread(void* buffer, uint32_t bytes, uint32_t offset) const {
  IoResult r;
  if (fd_ < 0) {
    r.error = EBADF;
    return r;
  }
  IoFault fault = consult_hook(IoOp::Read, offset, bytes);
  uint32_t limit = bytes;
  if (fault.allowed >= 0 && uint64_t(fault.allowed) < bytes) limit = uint32_t(fault.allowed);
  auto* p = static_cast<uint8_t*>(buffer);
  while (r.bytes < limit) {
    ssize_t n = ::pread(fd_, p + r.bytes, limit - r.bytes, off_t(uint64_t(offset) + r.bytes));
    if (n < 0) {
      if (errno == EINTR) continue;
      r.error = errno;
      return r;
    }
    if (n == 0) return r;  // the file's end
    r.bytes += uint32_t(n);
  }
  if (limit < bytes) r.error = fault.error;
  return r;
}

IoResult File::pwrite(const void* buffer, uint32_t bytes, uint32_t offset) {
  IoResult r;
  if (fd_ < 0) {
    r.error = EBADF;
    return r;
  }
  IoFault fault = consult_hook(IoOp::Write, offset, bytes);
  uint32_t limit = bytes;
  if (fault.allowed >= 0 && uint64_t(fault.allowed) < bytes) limit = uint32_t(fault.allowed);
  const auto* p = static_cast<const uint8_t*>(buffer);
  while (r.bytes < limit) {
    ssize_t n = ::pwrite(fd_, p + r.bytes, limit - r.bytes, off_t(uint64_t(offset) + r.bytes));
    if (n < 0) {
      if (errno == EINTR) continue;
      r.error = errno;
      return r;
    }
    if (n == 0) {
      r.error = EIO;
      return r;
    }
    r.bytes += uint32_t(n);
  }
  if (limit < bytes) r.error = fault.error;
  return r;
}

uint64_t File::size() const {
  struct stat st;
  if (fd_ < 0 || fstat(fd_, &st) != 0) return 0;
  return uint64_t(st.st_size);
}

int File::sync() {
  if (fd_ < 0) return EBADF;
  IoFault fault = consult_hook(IoOp::Sync, 0, 0);
  if (fault.allowed >= 0) return fault.error;
  while (::fsync(fd_) != 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

std::optional<std::vector<std::string>> list_directory(const fs::path& folder) {
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return std::nullopt;
  std::vector<std::string> names;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) return std::nullopt;
    names.push_back(it->path().filename().string());
  }
  return with_dot_entries(std::move(names));
}

std::optional<std::vector<std::string>> list_directory(const Beneath& folder) {
  int fd = open_folder_beneath(folder);
  if (fd < 0) return std::nullopt;
  DIR* dir = fdopendir(fd);
  if (!dir) {
    ::close(fd);
    return std::nullopt;
  }
  std::vector<std::string> names;
  for (;;) {
    errno = 0;
    const dirent* e = readdir(dir);
    if (!e) break;
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    bool link = e->d_type == DT_LNK || (e->d_type == DT_UNKNOWN && is_link_at(fd, name));
    if (!link) names.push_back(std::move(name));
  }
  bool failed = errno != 0;
  closedir(dir);
  if (failed) return std::nullopt;
  return with_dot_entries(std::move(names));
}

bool create_directory(const fs::path& folder) {
  std::error_code ec;
  fs::create_directory(folder, ec);
  return os::is_directory(folder);
}

bool create_directories(const fs::path& folder) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  return os::is_directory(folder);
}

bool create_directory(const Beneath& folder) {
  std::string name;
  int parent = open_parent(folder, &name);
  if (parent < 0) return false;
  ::mkdirat(parent, name.c_str(), 0777);
  struct stat st;
  bool made = fstatat(parent, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
  ::close(parent);
  return made;
}

bool replace_beneath(const Beneath& from, const Beneath& to, int* flush_error) {
  if (flush_error) *flush_error = 0;
  std::string from_name, to_name;
  int folder = open_parent(from, &from_name);
  if (folder < 0) return false;
  int to_folder = open_parent(to, &to_name);
  if (to_folder < 0) {
    close_keeping_errno(folder);
    return false;
  }
  struct stat a, b;
  bool ok = fstat(folder, &a) == 0 && fstat(to_folder, &b) == 0 && a.st_dev == b.st_dev &&
            a.st_ino == b.st_ino;
  if (!ok) errno = EXDEV;
  // A link in the target's place is replaced, not followed: rename never follows it.
  ok = ok && !is_link_at(folder, from_name) && !hook_refuses(IoOp::Rename) &&
       ::renameat(folder, from_name.c_str(), folder, to_name.c_str()) == 0;
  if (ok && (hook_refuses(IoOp::SyncFolder) || ::fsync(folder) != 0)) {
    if (flush_error)
      *flush_error = errno ? errno : EIO;
    else
      ok = false;
  }
  close_keeping_errno(to_folder);
  close_keeping_errno(folder);
  return ok;
}

bool remove_beneath(const Beneath& place) {
  std::string name;
  int folder = open_parent(place, &name);
  if (folder < 0) return false;
  bool ok = ::unlinkat(folder, name.c_str(), 0) == 0 || errno == ENOENT;
  close_keeping_errno(folder);
  return ok;
}

bool exists(const fs::path& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

bool is_directory(const fs::path& path) {
  std::error_code ec;
  return fs::is_directory(path, ec);
}

bool is_directory(const Beneath& path) {
  int fd = open_folder_beneath(path);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

}  // namespace os
