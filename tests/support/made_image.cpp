#include "made_image.h"

#include <system_error>

#include "build_paths.h"
#include "demo_image.h"

namespace test {
namespace fs = std::filesystem;

namespace {

// The run's folder counts only once its maker has finished (it writes "Image" first and the
// mark beside it last), and only when it is newer than this program: a test program relinks when
// the made folder's code changes, so an older folder may hold what that code no longer makes.
bool copy_run_image(const fs::path& to) {
  const fs::path from(build_paths::kMadeImage);
  std::error_code ec;
  const auto made = fs::last_write_time(from / "complete", ec);
  if (ec) return false;
  const auto linked = fs::last_write_time("/proc/self/exe", ec);
  if (ec || made < linked) return false;
  fs::create_directories(to, ec);
  if (!ec) fs::copy(from / "Image", to, fs::copy_options::recursive, ec);
  if (!ec) return true;
  fs::remove_all(to, ec);
  return false;
}

}  // namespace

bool write_made_image(const fs::path& to, std::string* error) {
  return copy_run_image(to) || demo_image::write(to, error);
}

}  // namespace test
