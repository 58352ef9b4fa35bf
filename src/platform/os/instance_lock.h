#pragma once
// One instance per user: an exclusive flock on a file in the user's runtime folder stands for the
// named mutex. The lock goes with its holder, also when the holder crashes.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace os {

// The lock file's name for a lock name: letters, digits, space, '.', '-' and '_' kept, any
// other byte (a '/' above all) made '_', a leading '.' made '_'; ".lock" appended.
// "VALDERAN3 PC" gives "VALDERAN3 PC.lock".
std::string lock_file_name(std::string_view name);

class InstanceLock {
 public:
  // Null when another holder has the lock (error EWOULDBLOCK), or when the lock file cannot be
  // opened or locked (error: the errno of the failure). Every call opens the file anew, so a
  // second lock in the same process fails while the first is held.
  static std::unique_ptr<InstanceLock> acquire(std::string_view name,
                                               const std::filesystem::path& folder,
                                               int* error = nullptr);
  // The same in runtime_folder(), which is made (for this user only) when it is missing.
  static std::unique_ptr<InstanceLock> acquire(std::string_view name, int* error = nullptr);

  ~InstanceLock();  // releases the lock; the file stays, for the next holder
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  const std::filesystem::path& file() const { return file_; }

 private:
  InstanceLock(int fd, std::filesystem::path file) : fd_(fd), file_(std::move(file)) {}
  int fd_;
  std::filesystem::path file_;
};

}  // namespace os
