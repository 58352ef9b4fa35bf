#include "platform/os/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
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

bool is_regular(int fd) {
  struct stat st;
  return fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

void set_io_fault_hook(IoFaultHook hook) { fault_hook() = std::move(hook); }

File::~File() { close(); }

bool File::open_read(const fs::path& path) {
  close();
  return take(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
}

bool File::open_write(const fs::path& path, bool truncate) {
  close();
  const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (truncate ? O_TRUNC : 0);
  return take(::open(path.c_str(), flags, 0644));
}

bool File::take(int fd) {
  if (fd < 0) {
    error_ = errno;
    return false;
  }
  if (!is_regular(fd)) {
    ::close(fd);
    error_ = EISDIR;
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
  std::sort(names.begin(), names.end());
  names.insert(names.begin(), {".", ".."});
  return names;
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

bool exists(const fs::path& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

bool is_directory(const fs::path& path) {
  std::error_code ec;
  return fs::is_directory(path, ec);
}

}  // namespace os
