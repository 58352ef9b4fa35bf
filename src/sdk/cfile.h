#pragma once
// The port's file object: one open file with a stream position for reads that are started and
// collected later (the archive layer's sector reads), and a file pointer for plain reads and
// writes (the memory card, whole-file loads).
#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/os/file.h"

inline constexpr int32_t kCFileOk = 0;
inline constexpr int32_t kCFileFail = int32_t(0x80004005);  // E_FAIL

// Seek methods.
inline constexpr int32_t kCFileBegin = 0;
inline constexpr int32_t kCFileCurrent = 1;
inline constexpr int32_t kCFileEnd = 2;
// What Seek returns when the target lies before the start of the file.
inline constexpr uint32_t kCFileBadSeek = 0xFFFFFFFFu;

class CFile {
 public:
  // Open modes.
  static constexpr int32_t kModeRead = 0;
  static constexpr int32_t kModeWrite = 1;  // open or create, contents kept

  CFile() = default;
  virtual ~CFile() = default;
  CFile(const CFile&) = delete;
  CFile& operator=(const CFile&) = delete;

  // Opens a host path as it stands. kCFileOk or kCFileFail; any other mode opens nothing.
  virtual int32_t OpenHandle(const std::filesystem::path& path, int32_t mode, bool overlapped);
  // The same for a place reached without following a symbolic link below its root; LastError()
  // is ELOOP when a link was refused.
  int32_t OpenHandleBeneath(const os::Beneath& place, int32_t mode, bool overlapped);
  // Reads at the file pointer and advances it by what was read. True unless an error stopped
  // the transfer (a short read at the file's end is not one).
  virtual bool Read(void* buffer, uint32_t bytes, uint32_t* count_read);
  // Starts a read of bytes at the stream position; the next WaitRead, Seek or ReadOverlapped
  // collects it. Collects a read still pending first.
  virtual bool ReadOverlapped(void* buffer, uint32_t bytes);
  // Collects a pending read. Always 0.
  virtual int32_t WaitRead();

  // A game path ("Area\area100.ldt") is looked up under the data folder; a host-absolute path
  // that the program built itself is opened as it stands. When neither opens and report is 1,
  // the failure is shown.
  int32_t Open(const char* path, int32_t mode, int32_t report, bool overlapped);
  // Collects a pending read, sets the stream position to offset, then moves the file pointer.
  // Returns the new file pointer, or kCFileBadSeek when the target is before the start.
  uint32_t Seek(int32_t offset, int32_t method);
  // Size in bytes, low 32 bits.
  uint32_t Size() const;
  // Size in bytes, whole.
  uint64_t FullSize() const { return file_.size(); }
  void Close();

  // Writes at the file pointer and advances it by what was written. True when all was written.
  bool Write(const void* buffer, uint32_t bytes, uint32_t* count_written);
  // Pushes written data to the disk. An errno value, 0 on success.
  int Sync();

  bool IsOpen() const { return file_.is_open(); }
  // Where the next Read or Write starts.
  uint32_t FilePointer() const { return file_pointer_; }
  // errno of the last failed open, read, write or sync (0 when none failed).
  int LastError() const { return last_error_; }
  // Set once a started read of this file has failed; stays set until the file is opened again.
  bool ReadFailed() const { return read_failed_; }
  uint32_t StreamPosition() const { return offset_; }
  void SetRequestSectors(int32_t sectors) { request_sectors_ = sectors; }
  int32_t RequestSectors() const { return request_sectors_; }

 private:
  void CollectPending();
  // What both opens do once the file was opened, or failed to open, with mode.
  int32_t FinishOpen(int32_t mode, bool opened, bool overlapped);
  // The rest of the failed open's message after the file's name.
  std::string OpenFailureText(bool resolved) const;

  os::File file_;
  int32_t request_sectors_ = 0;
  uint32_t offset_ = 0;  // the stream position of started reads
  uint32_t file_pointer_ = 0;
  bool pending_ = false;
  bool overlapped_ = false;
  // The read started last, done at once and collected later.
  uint8_t* pending_buffer_ = nullptr;
  uint32_t pending_bytes_ = 0;
  os::IoResult pending_result_;
  bool read_failed_ = false;
  int last_error_ = 0;
};
