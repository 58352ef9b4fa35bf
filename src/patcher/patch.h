#pragma once
// Writes a chosen resolution into entry 0 of the game program's resolution table, on disk.
// No window here: the form calls patch_resolution and shows the outcome's message.
#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace patcher {

struct Resolution {
  uint32_t width;
  uint32_t height;
};

// The game's own table as it ships; entry 0 is the one the patcher rewrites.
inline constexpr Resolution ResolutionTable[7] = {
    {640, 480}, {800, 450}, {800, 600}, {1024, 768}, {1280, 720}, {1280, 1024}, {1600, 1200},
};

struct ResolutionChoice {
  const char* text;
  Resolution size;
  bool offered;  // in the form's drop-down list
};

// In the order the texts are compared.
inline constexpr ResolutionChoice kResolutionChoices[15] = {
    {"960x600", {960, 600}, true},      {"1280x720", {1280, 720}, true},
    {"1280x768", {1280, 768}, false},   {"1280x800", {1280, 800}, true},
    {"1280x1024", {1280, 1024}, false}, {"1360x768", {1360, 768}, true},
    {"1440x900", {1440, 900}, true},    {"1680x1050", {1680, 1050}, true},
    {"1920x480", {1920, 480}, true},    {"1920x1080", {1920, 1080}, true},
    {"1920x1200", {1920, 1200}, true},  {"2400x600", {2400, 600}, true},
    {"2560x1600", {2560, 1600}, true},  {"3072x768", {3072, 768}, true},
    {"3840x1024", {3840, 1024}, true},
};

// The shipped Windows program: entry 0 at a fixed place in a file of a fixed size.
inline constexpr const char* kWindowsProgram = "vdr3.exe";
inline constexpr uint64_t kWindowsProgramSize = 9945088;
inline constexpr uint64_t kWindowsEntryOffset = 0x517444;
// Our own program: entry 0 is found by the rest of the table, wherever the linker put it.
inline constexpr const char* kOwnProgram = "vdr3";
// Far above any build of our program, sanitised debug builds included: a bigger file is refused
// without being read.
inline constexpr uint64_t kOwnProgramMaxSize = 512ull << 20;
// Our program is searched for its table in pieces of this size.
inline constexpr size_t kReadPieceBytes = 1u << 20;
inline constexpr const char* kBackupName = "vdr3.bak";
inline constexpr const char* kBackupTempName = "vdr3.bak.tmp";

inline constexpr const char* kFileNotFoundText = "File Not Found !              ";
inline constexpr const char* kSelectText = "Please Select A Resolution..";
inline constexpr const char* kResolutionSetText = "Resolution Set To: ";

enum class PatchResult {
  kPatched,
  kFileNotFound,
  kNothingSelected,
  kNoMatch,        // a text that is none of the choices: the file is left alone
  kIoFailed,       // the program cannot be opened or read: nothing changed
  kRefused,        // not a game program we know: nothing changed
  kBackupFailed,   // nothing written
  kWriteFailed,    // the original entry is back in place
  kRestoreFailed,  // the entry may be half-written; the backup holds the original
};

struct PatchOutcome {
  PatchResult result;
  std::string message;  // what the user is told; empty when there is nothing to say
  bool is_error() const {
    return result != PatchResult::kPatched && result != PatchResult::kNothingSelected &&
           result != PatchResult::kFileNotFound && result != PatchResult::kNoMatch;
  }
};

// The file calls the patcher makes, so that tests can make any one of them fail.
class FileIo {
 public:
  virtual ~FileIo() = default;
  virtual int stat(const char* path, struct stat* st) = 0;
  virtual int open(const char* path, int flags, mode_t mode) = 0;
  virtual ssize_t pread(int fd, void* buf, size_t n, off_t offset) = 0;
  virtual ssize_t pwrite(int fd, const void* buf, size_t n, off_t offset) = 0;
  virtual int fstat(int fd, struct stat* st) = 0;
  virtual int fsync(int fd) = 0;
  virtual int close(int fd) = 0;
  virtual int rename(const char* from, const char* to) = 0;
  virtual int unlink(const char* path) = 0;
};

// Plain POSIX calls.
FileIo& posix_file_io();

// Removes the backup copy that a killed patch left half-made beside the program (kBackupTempName,
// a regular file only). The patcher's start calls it, and every patch does before it begins.
void remove_stale_backup_copy(const std::filesystem::path& folder, FileIo& io = posix_file_io());

// The game program a patch in `folder` would take: the Windows program when it is there, else
// ours; `found` false when neither is.
struct ProgramFile {
  bool found = false;
  bool windows = true;
  std::string name = kWindowsProgram;
  uint64_t size = 0;
  mode_t mode = 0;
};
ProgramFile find_program(const std::filesystem::path& folder, FileIo& io = posix_file_io());

// The size as the form shows it: "9,945,088 Bytes".
std::string size_text(uint64_t bytes);

// Patches the game program in `folder` with the resolution named by `text` (the drop-down's
// text; empty when nothing is selected).
PatchOutcome patch_resolution(const std::filesystem::path& folder, const std::string& text,
                              FileIo& io = posix_file_io());

}  // namespace patcher
