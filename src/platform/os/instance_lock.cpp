#include "platform/os/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "platform/os/user_folders.h"

namespace os {

std::string lock_file_name(std::string_view name) {
  std::string out;
  for (char c : name) {
    bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                c == ' ' || c == '.' || c == '-' || c == '_';
    out += keep ? c : '_';
  }
  if (out.empty() || out[0] == '.') out.insert(out.begin(), '_');
  return out + ".lock";
}

std::unique_ptr<InstanceLock> InstanceLock::acquire(std::string_view name,
                                                    const std::filesystem::path& folder) {
  std::filesystem::path file = folder / lock_file_name(name);
  int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return nullptr;
  int rc;
  do {
    rc = flock(fd, LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    ::close(fd);
    return nullptr;
  }
  return std::unique_ptr<InstanceLock>(new InstanceLock(fd, std::move(file)));
}

std::unique_ptr<InstanceLock> InstanceLock::acquire(std::string_view name) {
  return acquire(name, runtime_folder());
}

// Closing the descriptor releases the flock. The file is not removed: unlinking it would let a
// newcomer lock a fresh file while a waiter still holds the old one.
InstanceLock::~InstanceLock() { ::close(fd_); }

}  // namespace os
