#include "platform/os/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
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
                                                    const std::filesystem::path& folder,
                                                    int* error) {
  int ignored;
  int& e = error ? *error : ignored;
  std::filesystem::path file = folder / lock_file_name(name);
  // Non-blocking: a named pipe in the file's place must not hold the start.
  int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0600);
  if (fd < 0) {
    e = errno;
    return nullptr;
  }
  int rc;
  do {
    rc = flock(fd, LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    e = errno;
    ::close(fd);
    return nullptr;
  }
  e = 0;
  return std::unique_ptr<InstanceLock>(new InstanceLock(fd, std::move(file)));
}

std::unique_ptr<InstanceLock> InstanceLock::acquire(std::string_view name, int* error) {
  const std::filesystem::path folder = runtime_folder();
  std::error_code ec;
  if (!std::filesystem::is_directory(folder, ec)) {
    const mode_t old_mask = ::umask(077);
    std::filesystem::create_directories(folder, ec);
    ::umask(old_mask);
  }
  return acquire(name, folder, error);
}

// Closing the descriptor releases the flock. The file is not removed: unlinking it would let a
// newcomer lock a fresh file while a waiter still holds the old one.
InstanceLock::~InstanceLock() { ::close(fd_); }

}  // namespace os
