#include "sdk/cfile.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "diag/dbg_output.h"
#include "platform/os/path_resolve.h"
#include "platform/os/user_folders.h"

namespace {

constexpr const char* kModule = "cfile";
constexpr int kReportOpenFailed = 63;
constexpr int kReportReadFailed = 88;

}  // namespace

int32_t CFile::OpenHandle(const std::filesystem::path& path, int32_t mode, bool overlapped) {
  bool opened = false;
  if (mode == kModeRead) opened = file_.open_read(path);
  if (mode == kModeWrite) opened = file_.open_write(path);
  return FinishOpen(mode, opened, overlapped);
}

int32_t CFile::OpenHandleBeneath(const os::Beneath& place, int32_t mode, bool overlapped) {
  bool opened = false;
  if (mode == kModeRead) opened = file_.open_read(place);
  if (mode == kModeWrite) opened = file_.open_write(place);
  return FinishOpen(mode, opened, overlapped);
}

int32_t CFile::FinishOpen(int32_t mode, bool opened, bool overlapped) {
  overlapped_ = overlapped;
  if (mode != kModeRead && mode != kModeWrite) {
    file_.close();
    last_error_ = EINVAL;
    return kCFileFail;
  }
  if (!opened) {
    last_error_ = file_.error();
    return kCFileFail;
  }
  file_pointer_ = 0;
  read_failed_ = false;
  return kCFileOk;
}

int32_t CFile::Open(const char* path, int32_t mode, int32_t report, bool overlapped) {
  offset_ = 0;
  pending_ = false;
  pending_buffer_ = nullptr;
  pending_bytes_ = 0;
  pending_result_ = {};
  const char* text = path ? path : "";
  DbgPrintf("Open %s\n", text);
  std::optional<std::filesystem::path> under_data = os::resolve_path(os::data_folder(), text);
  if (under_data && OpenHandle(*under_data, mode, overlapped) == kCFileOk) return kCFileOk;
  // Paths the program builds itself (under the data folder already) arrive whole.
  if (text[0] == '/' && OpenHandle(text, mode, overlapped) == kCFileOk) return kCFileOk;
  if (report == 1) {
    // A named pipe, a device or a folder where a data file should be is a broken data folder,
    // not a missing file: the game does not go on without what it holds.
    const bool no_file =
        under_data && (last_error_ == os::kNotRegularFile || last_error_ == EISDIR);
    DbgPrintTaggedFiltered("ADXF", "cannot open file %s\n", text);
    DbgErrorBox("cannot open file %s%s%s", text, OpenFailureText(under_data.has_value()).c_str(),
                no_file ? "; the game cannot go on" : "");
    DbgReportOnce(kModule, kReportOpenFailed);
    if (no_file) std::_Exit(EXIT_FAILURE);
  }
  return kCFileFail;
}

// Where the file was looked for and why it did not open, so that a player whose data lies
// elsewhere learns where to point the program.
std::string CFile::OpenFailureText(bool resolved) const {
  const std::filesystem::path folder = os::data_folder();
  if (!os::is_directory(folder))
    return ": there is no data folder " + folder.string() +
           " (VDR3_DATA names the folder that holds the game's data)";
  const std::string why = resolved ? os::open_error_text(last_error_) : "no such file";
  return " in the data folder " + folder.string() + ": " + why +
         " (VDR3_DATA names the folder that holds the game's data)";
}

bool CFile::Read(void* buffer, uint32_t bytes, uint32_t* count_read) {
  os::IoResult r = file_.pread(buffer, bytes, file_pointer_);
  file_pointer_ += r.bytes;
  if (count_read) *count_read = r.bytes;
  if (!r.ok()) last_error_ = r.error;
  return r.ok();
}

bool CFile::Write(const void* buffer, uint32_t bytes, uint32_t* count_written) {
  os::IoResult r = file_.pwrite(buffer, bytes, file_pointer_);
  file_pointer_ += r.bytes;
  if (count_written) *count_written = r.bytes;
  if (!r.ok()) last_error_ = r.error;
  return r.ok();
}

int CFile::Sync() {
  int error = file_.sync();
  if (error != 0) last_error_ = error;
  return error;
}

bool CFile::ReadOverlapped(void* buffer, uint32_t bytes) {
  if (overlapped_) CollectPending();
  pending_buffer_ = static_cast<uint8_t*>(buffer);
  pending_bytes_ = bytes;
  pending_result_ = file_.pread(buffer, bytes, offset_);
  pending_ = true;
  return pending_result_.ok();
}

int32_t CFile::WaitRead() {
  CollectPending();
  return 0;
}

// A failed read would otherwise leave the position behind while the caller counts the sectors
// as consumed, so the next read would deliver them again: the part not transferred reads as
// zeros, the position moves on by what was asked (up to the file's end), and the failure stays
// visible through ReadFailed.
void CFile::CollectPending() {
  if (!overlapped_ || !pending_) return;
  pending_ = false;
  const os::IoResult& r = pending_result_;
  if (r.ok()) {
    offset_ += r.bytes;
    return;
  }
  DbgReportOnce(kModule, kReportReadFailed);
  last_error_ = r.error;
  read_failed_ = true;
  if (pending_buffer_ && r.bytes < pending_bytes_)
    std::memset(pending_buffer_ + r.bytes, 0, pending_bytes_ - r.bytes);
  uint64_t size = file_.size();
  uint64_t left = size > offset_ ? size - offset_ : 0;
  offset_ += uint32_t(std::max<uint64_t>(r.bytes, std::min<uint64_t>(pending_bytes_, left)));
}

uint32_t CFile::Seek(int32_t offset, int32_t method) {
  if (overlapped_) {
    CollectPending();
    offset_ = uint32_t(offset);
  }
  int64_t base = 0;
  if (method == kCFileCurrent) base = file_pointer_;
  if (method == kCFileEnd) base = int64_t(file_.size());
  int64_t target = base + offset;
  if (target < 0 || target > int64_t(UINT32_MAX)) return kCFileBadSeek;
  file_pointer_ = uint32_t(target);
  return file_pointer_;
}

uint32_t CFile::Size() const { return uint32_t(file_.size()); }

void CFile::Close() {
  file_.close();
  pending_ = false;
}
