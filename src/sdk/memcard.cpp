#include "sdk/memcard.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "diag/dbg_output.h"
#include "platform/os/file.h"
#include "platform/os/path_resolve.h"
#include "platform/os/user_folders.h"
#include "sdk/cfile.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kTag = "MEMCARD";
constexpr const char* kModule = "libmc";
constexpr int kReportFormat = 139;
constexpr int kReportOpenMode = 168;
constexpr int kReportCloseEmpty = 179;
constexpr int kReportReadEmpty = 193;
constexpr int kReportWriteEmpty = 206;
constexpr int kReportFlush = 218;
constexpr int kReportEntSpace = 226;
constexpr int kReportDirEmpty = 243;
constexpr int kReportPreviousFolder = 273;
constexpr int kReportMkdir = 298;
constexpr int kReportSeekEmpty = 310;
constexpr int kReportSeekMode = 314;

constexpr int32_t kCardType = 2;
constexpr int32_t kCardFreeUnits = 758;
constexpr int32_t kCardFormatted = 1;

// A file opened for writing is written to a copy beside it, which replaces it whole when the
// last descriptor on it is closed: a save killed or failing part-way leaves the previous file,
// and a file never committed does not exist under its name at all. Descriptors opened on the
// same file meanwhile, for reading or writing, use the copy.
constexpr const char* kShadowSuffix = ".mcnew";

// Bytes of a write that did not reach the disk.
struct FailedRange {
  uint32_t at;
  uint32_t size;
};

struct McShadow {
  os::Beneath original;
  os::Beneath copy;
  // The writes that failed and were not written again since: a retry that puts the same bytes
  // at the same place makes the copy whole again. The copy is the save the game meant only
  // when none is left.
  std::vector<FailedRange> failed_writes;
  bool failed = false;  // the closing flush or the keeping aside failed
  // When set, the file being replaced is kept under this name beside it at the commit.
  std::string keep_aside;
};

void note_failed_write(McShadow* shadow, uint32_t at, uint32_t size) {
  if (shadow) shadow->failed_writes.push_back({at, size});
}

void note_written(McShadow* shadow, uint32_t at, uint32_t size) {
  if (!shadow) return;
  std::erase_if(shadow->failed_writes, [&](const FailedRange& f) {
    return f.at >= at && uint64_t(f.at) + f.size <= uint64_t(at) + size;
  });
}

bool is_shadow_name(const std::string& name) {
  const size_t n = std::strlen(kShadowSuffix);
  return name.size() > n + 1 && name[0] == '.' &&
         name.compare(name.size() - n, n, kShadowSuffix) == 0;
}

os::Beneath shadow_of(const os::Beneath& place) {
  fs::path rel = place.relative;
  fs::path copy = rel.parent_path() / ("." + rel.filename().string() + kShadowSuffix);
  return os::Beneath{place.root, copy};
}

struct McState {
  fs::path root;
  // The current folder as a card path under the root ("" is the root itself).
  std::string current;
  std::unique_ptr<CFile> files[kMcFileSlots];
  // For a slot opened for writing: the copy its writes go to.
  std::shared_ptr<McShadow> shadows[kMcFileSlots];
  // For a slot whose copy could not be made: the result its transfers fail with.
  int32_t broken[kMcFileSlots] = {};
  // False when the save folder is not a folder the card can use: there is no card then.
  bool usable = false;
  int32_t ring = 0;
  int32_t last_command = 0;
  int32_t last_result = 0;
  // The listing in progress.
  std::vector<std::string> listing;
  size_t listing_next = 0;
};

McState& mc() {
  static McState state;
  return state;
}

bool card_present(int32_t port, int32_t slot) { return mc().usable && port == 0 && slot == 0; }

void finish(int32_t command, int32_t result) {
  mc().last_command = command;
  mc().last_result = result;
}

CFile* slot_file(int32_t fd) {
  if (fd < 0 || fd >= kMcFileSlots) return nullptr;
  return mc().files[fd].get();
}

// The root-relative card path that a card path names; host_place checks where it leads.
std::optional<std::string> card_relative(const char* card_path) {
  // Before sceMcInit there is no card: nothing may land in the working folder.
  if (mc().root.empty()) return std::nullopt;
  std::string path = card_path ? card_path : "";
  std::string joined;
  if (!path.empty() && path[0] == '/') {
    joined = path.substr(1);
  } else {
    joined = mc().current.empty() ? path : mc().current + "/" + path;
  }
  return joined;
}

// Where a root-relative card path lies on disk, or nullopt when it would leave the root: a ".."
// above it, a path that starts at a host root or a drive, or one through a symbolic link below
// the root. The card holds no links: one that someone put into the save folder could send a save
// anywhere, so none is followed, not even one that points inside. The file and folder calls
// reach the place from the root without following links, so a link put there after this check
// is refused all the same.
std::optional<os::Beneath> host_place(const std::string& card_relative_path) {
  std::optional<fs::path> names =
      os::resolve_relative(mc().root, card_relative_path, os::Links::Refuse);
  if (!names) return std::nullopt;
  return os::Beneath{mc().root, *names};
}

std::optional<os::Beneath> card_place(const char* card_path) {
  std::optional<std::string> rel = card_relative(card_path);
  return rel ? host_place(*rel) : std::nullopt;
}

fs::path host_path(const os::Beneath& place) {
  return place.relative.empty() ? place.root : place.root / place.relative;
}

// The text a debug line shows for a card path: the host path, or the card path when refused.
std::string shown(const std::optional<os::Beneath>& place, const char* card_path) {
  return place ? host_path(*place).string() : std::string(card_path ? card_path : "");
}

// A folder that takes no write is reported as a full card: the player's remedy is the same
// (room for the save), where "card removed" would be false.
int32_t transfer_failure(int error) {
  const bool no_write =
      error == ENOSPC || error == EDQUOT || error == EROFS || error == EACCES || error == EPERM;
  return no_write ? kMcResultNoSpace : kMcResultFailed;
}

// The rename that put a save in place went through but the folder flush after it did not: the
// save is there (it loads), so it stands; only its surviving a crash of the machine is unsure.
void note_unflushed(const os::Beneath& place, int flush_error) {
  if (flush_error == 0) return;
  DbgPrintf(
      "save: the folder of %s was not flushed after the save was put in place (%s); the "
      "save stands\n",
      host_path(place).string().c_str(), std::strerror(flush_error));
}

// The copy a descriptor already open for writing uses for the file at place.
std::shared_ptr<McShadow> open_shadow(const os::Beneath& place) {
  for (const auto& shadow : mc().shadows) {
    if (shadow && shadow->original.relative == place.relative) return shadow;
  }
  return nullptr;
}

// A new copy of the file at place (empty when there is none), on disk. Sets *error on failure.
std::shared_ptr<McShadow> make_shadow(const os::Beneath& place, int* error) {
  auto shadow = std::make_shared<McShadow>(McShadow{place, shadow_of(place), {}, false, {}});
  os::File from;
  os::File to;
  bool has_original = from.open_read(place);
  if (!has_original && from.error() != ENOENT) {
    *error = from.error();
    return nullptr;
  }
  // A new file exists under its name only once its first save is committed: one whose save
  // failed is not left behind empty.
  if (!to.open_write(shadow->copy, true)) {
    *error = to.error();
    return nullptr;
  }
  std::vector<uint8_t> buf(64 * 1024);
  uint64_t size = has_original ? from.size() : 0;
  for (uint64_t at = 0; at < size;) {
    uint32_t n = uint32_t(std::min<uint64_t>(buf.size(), size - at));
    os::IoResult r = from.pread(buf.data(), n, uint32_t(at));
    os::IoResult w = r.ok() && r.bytes == n ? to.pwrite(buf.data(), n, uint32_t(at)) : r;
    if (!r.ok() || r.bytes != n || !w.ok() || w.bytes != n) {
      *error = !r.ok() ? r.error : (w.error ? w.error : EIO);
      to.close();
      os::remove_beneath(shadow->copy);
      return nullptr;
    }
    at += n;
  }
  return shadow;
}

// Copies the file at place to `name` beside it: written to a copy first and renamed into place,
// so that the kept file is always whole and the file itself is never missing on the way. A file
// that is not there (or is empty) leaves any earlier kept file alone. False (*error set) when
// the copy could not be made.
bool keep_aside(const os::Beneath& place, const std::string& name, int* error) {
  os::File from;
  if (!from.open_read(place)) return from.error() == ENOENT;
  uint64_t size = from.size();
  if (size == 0) return true;
  os::Beneath target{place.root, place.relative.parent_path() / name};
  os::Beneath temp = shadow_of(target);
  os::File to;
  if (!to.open_write(temp, true)) {
    *error = to.error();
    return false;
  }
  std::vector<uint8_t> buf(64 * 1024);
  for (uint64_t at = 0; at < size;) {
    uint32_t n = uint32_t(std::min<uint64_t>(buf.size(), size - at));
    os::IoResult r = from.pread(buf.data(), n, uint32_t(at));
    os::IoResult w = r.ok() && r.bytes == n ? to.pwrite(buf.data(), n, uint32_t(at)) : r;
    if (!r.ok() || r.bytes != n || !w.ok() || w.bytes != n) {
      *error = !r.ok() ? r.error : (w.error ? w.error : EIO);
      to.close();
      os::remove_beneath(temp);
      return false;
    }
    at += n;
  }
  int e = to.sync();
  to.close();
  int flush_error = 0;
  if (e != 0 || !os::replace_beneath(temp, target, &flush_error)) {
    *error = e ? e : errno;
    os::remove_beneath(temp);
    return false;
  }
  note_unflushed(target, flush_error);
  return true;
}

// Empties a slot. The last descriptor on a copy puts it in the original's place, unless a write
// failed or the game never closed it (a crash on the card would have lost that save too); the
// copy is then dropped and the previous file stays. False when the copy could not be put in
// place; *error tells why.
bool release_slot(int32_t fd, bool commit, int* error) {
  McState& s = mc();
  std::shared_ptr<McShadow> shadow = std::move(s.shadows[fd]);
  s.broken[fd] = 0;
  bool ok = true;
  if (shadow && commit && s.files[fd]) {
    if (int e = s.files[fd]->Sync(); e != 0) {
      shadow->failed = true;
      *error = e;
    }
  }
  s.files[fd].reset();
  if (!shadow || shadow.use_count() > 1) return true;
  if (commit && !shadow->failed && !shadow->failed_writes.empty()) {
    shadow->failed = true;
    *error = EIO;
  }
  if (commit && !shadow->failed && !shadow->keep_aside.empty() &&
      !keep_aside(shadow->original, shadow->keep_aside, error)) {
    shadow->failed = true;
  }
  if (commit && !shadow->failed) {
    int flush_error = 0;
    if (!os::replace_beneath(shadow->copy, shadow->original, &flush_error)) {
      *error = errno;
      ok = false;
    }
    if (ok) note_unflushed(shadow->original, flush_error);
  } else {
    ok = !commit;
    if (!*error) *error = EIO;
  }
  if (!ok || !commit) os::remove_beneath(shadow->copy);
  return ok;
}

// Copies that a save killed before its close left, in the card's folders; none is followed
// through a link.
void remove_stale_shadows(const os::Beneath& folder, int depth) {
  std::optional<std::vector<std::string>> names = os::list_directory(folder);
  if (!names || depth > 8) return;
  for (const std::string& name : *names) {
    if (name == "." || name == "..") continue;
    os::Beneath entry{folder.root, folder.relative / name};
    if (os::is_directory(entry)) {
      remove_stale_shadows(entry, depth + 1);
    } else if (is_shadow_name(name)) {
      bool held = false;
      for (const auto& shadow : mc().shadows) {
        held = held || (shadow && shadow->copy.relative == entry.relative);
      }
      if (!held) os::remove_beneath(entry);
    }
  }
}

// A save folder that is a file, or one that cannot be listed, holds no saves: the player is told
// in words where the program looked, and the game goes on as without a card.
bool save_folder_usable(const fs::path& root) {
  std::string why;
  if (!os::is_directory(root)) {
    why = os::exists(root) ? "is not a folder" : "does not exist and cannot be made";
  } else if (::access(root.c_str(), R_OK | X_OK) != 0) {
    why = std::string("cannot be read (") + std::strerror(errno) + ")";
  } else {
    return true;
  }
  DbgErrorBox(
      "The save folder %s %s; the game goes on without saving (VDR3_SAVE names the folder "
      "that holds the saves)",
      root.string().c_str(), why.c_str());
  return false;
}

}  // namespace

int32_t sceMcInit() {
  DbgPrintTaggedFiltered(kTag, "sceMcInit\n");
  McState& s = mc();
  s.root = os::save_folder();
  s.current.clear();
  // The save folder may be the user-data fallback, which does not exist on a first run.
  os::create_directories(s.root);
  s.usable = save_folder_usable(s.root);
  if (s.usable) remove_stale_shadows(os::Beneath{s.root, {}}, 0);
  return 0;
}

int32_t McGetCardInfo(int32_t port, int32_t slot, int32_t* type, int32_t* free_units,
                      int32_t* format) {
  if (!card_present(port, slot)) {
    finish(kMcCmdGetInfo, kMcResultNoCard);
    return 0;
  }
  if (type) *type = kCardType;
  if (free_units) *free_units = kCardFreeUnits;
  if (format) *format = kCardFormatted;
  finish(kMcCmdGetInfo, kMcResultOk);
  return 0;
}

int32_t McGetLastResult(int32_t, int32_t* command, int32_t* result) {
  if (command) *command = mc().last_command;
  if (result) *result = mc().last_result;
  return 1;
}

std::optional<fs::path> McMapPath(const char* card_path) {
  std::optional<os::Beneath> place = card_place(card_path);
  if (!place) return std::nullopt;
  return host_path(*place);
}

int32_t sceMcOpen(int32_t port, int32_t slot, const char* name, int32_t mode) {
  if (!card_present(port, slot)) {
    finish(kMcCmdOpen, kMcResultNoCard);
    return 0;
  }
  std::optional<os::Beneath> place = card_place(name);
  DbgPrintTaggedFiltered(kTag, "sceMcOpen %s\n", shown(place, name).c_str());
  int32_t file_mode;
  if (mode == kMcOpenRead) {
    file_mode = CFile::kModeRead;
  } else if (mode == kMcOpenWrite || mode == kMcOpenCreate) {
    file_mode = CFile::kModeWrite;
  } else {
    DbgReportOnce(kModule, kReportOpenMode);
    mc().last_command = kMcCmdOpen;
    return 0;
  }
  if (!place) {
    finish(kMcCmdOpen, kMcResultNoEntry);
    return 0;
  }
  auto file = std::make_unique<CFile>();
  std::shared_ptr<McShadow> shadow = open_shadow(*place);
  bool writing = file_mode == CFile::kModeWrite;
  int error = 0;
  if (writing && !shadow) shadow = make_shadow(*place, &error);
  // As on the card, an open that fails still yields a descriptor; its transfers then fail. A
  // link met on the way is a path the card cannot use, as one that leaves the save folder.
  if (shadow) {
    file->OpenHandleBeneath(shadow->copy, file_mode, false);
  } else if (!writing) {
    file->OpenHandleBeneath(*place, file_mode, false);
    error = file->LastError();
  }
  if (error == ELOOP) {
    finish(kMcCmdOpen, kMcResultNoEntry);
    return 0;
  }
  McState& s = mc();
  int32_t fd = s.ring;
  // A slot taken again closes the file it held, which would otherwise stay open unreachable;
  // a save in it that was never closed is dropped.
  int ignored = 0;
  release_slot(fd, false, &ignored);
  s.files[fd] = std::move(file);
  if (writing) s.shadows[fd] = std::move(shadow);
  // The copy could not be made: the descriptor's transfers fail, as on a card that takes none.
  if (writing && !s.shadows[fd]) {
    s.broken[fd] = transfer_failure(error);
    DbgPrintf("save: %s cannot be written (%s)\n", shown(place, name).c_str(),
              std::strerror(error ? error : EIO));
  }
  s.ring = (fd + 1) % kMcFileSlots;
  finish(kMcCmdOpen, fd);
  return 0;
}

int32_t sceMcClose(int32_t fd) {
  DbgPrintTaggedFiltered(kTag, "sceMcClose\n");
  if (!slot_file(fd)) {
    DbgReportOnce(kModule, kReportCloseEmpty);
    finish(kMcCmdClose, kMcResultNoEntry);
    return 0;
  }
  int error = 0;
  finish(kMcCmdClose, release_slot(fd, true, &error) ? kMcResultOk : transfer_failure(error));
  return 0;
}

int32_t McCloseDiscard(int32_t fd) {
  DbgPrintTaggedFiltered(kTag, "McCloseDiscard\n");
  if (!slot_file(fd)) {
    finish(kMcCmdClose, kMcResultNoEntry);
    return 0;
  }
  int error = 0;
  release_slot(fd, false, &error);
  finish(kMcCmdClose, kMcResultOk);
  return 0;
}

int32_t McKeepAside(int32_t fd, const char* name) {
  McShadow* shadow = fd >= 0 && fd < kMcFileSlots ? mc().shadows[fd].get() : nullptr;
  std::string n = name ? name : "";
  bool plain = !n.empty() && n.find('/') == std::string::npos &&
               n.find('\\') == std::string::npos && n != "." && n != "..";
  if (!shadow || !plain) return kMcResultNoEntry;
  shadow->keep_aside = n;
  return kMcResultOk;
}

int32_t sceMcRead(int32_t fd, void* buffer, int32_t size) {
  DbgPrintTaggedFiltered(kTag, "sceMcRead size = %d\n", size);
  CFile* file = slot_file(fd);
  if (!file) {
    DbgReportOnce(kModule, kReportReadEmpty);
    finish(kMcCmdRead, kMcResultNoEntry);
    return 0;
  }
  if (size < 0 || (size > 0 && !buffer)) {
    finish(kMcCmdRead, kMcResultFailed);
    return 0;
  }
  uint32_t moved = 0;
  // As the card does, a read stopped by the file's end gives the count it moved; only a
  // failing transfer is an error.
  bool ok = file->Read(buffer, uint32_t(size), &moved);
  finish(kMcCmdRead, ok ? int32_t(moved) : kMcResultFailed);
  return 0;
}

int32_t sceMcWrite(int32_t fd, const void* buffer, int32_t size) {
  DbgPrintTaggedFiltered(kTag, "sceMcWrite size = %d\n", size);
  CFile* file = slot_file(fd);
  if (!file) {
    DbgReportOnce(kModule, kReportWriteEmpty);
    finish(kMcCmdWrite, kMcResultNoEntry);
    return 0;
  }
  if (size < 0 || (size > 0 && !buffer)) {
    finish(kMcCmdWrite, kMcResultFailed);
    return 0;
  }
  if (mc().broken[fd] != 0) {
    finish(kMcCmdWrite, mc().broken[fd]);
    return 0;
  }
  uint32_t moved = 0;
  McShadow* shadow = mc().shadows[fd].get();
  const uint32_t at = file->FilePointer();
  if (!file->Write(buffer, uint32_t(size), &moved) || moved != uint32_t(size)) {
    note_failed_write(shadow, at, uint32_t(size));
    finish(kMcCmdWrite, transfer_failure(file->LastError()));
    return 0;
  }
  // A save is reported done only once it is on the disk.
  if (int error = file->Sync(); error != 0) {
    note_failed_write(shadow, at, uint32_t(size));
    finish(kMcCmdWrite, transfer_failure(error));
    return 0;
  }
  note_written(shadow, at, uint32_t(size));
  finish(kMcCmdWrite, size);
  return 0;
}

int32_t sceMcSeek(int32_t fd, int32_t offset, int32_t mode) {
  DbgPrintTaggedFiltered(kTag, "sceMcSeek %d\n", offset);
  CFile* file = slot_file(fd);
  if (!file) {
    DbgReportOnce(kModule, kReportSeekEmpty);
    finish(kMcCmdSeek, kMcResultNoEntry);
    return 0;
  }
  if (mode != 0) DbgReportOnce(kModule, kReportSeekMode);
  bool ok = file->Seek(offset, kCFileBegin) != kCFileBadSeek;
  finish(kMcCmdSeek, ok ? offset : kMcResultFailed);
  return 0;
}

int32_t sceMcGetDir(int32_t port, int32_t slot, const char* name, uint32_t mode, int32_t max,
                    McDirEntry* table) {
  DbgPrintTaggedFiltered(kTag, "sceMcGetDir %s\n", name ? name : "");
  if (!card_present(port, slot)) {
    finish(kMcCmdGetDir, kMcResultNoCard);
    return 0;
  }
  McState& s = mc();
  if (mode == 0) {
    s.listing.clear();
    s.listing_next = 0;
    // The current folder may have been replaced by a link since the card changed to it.
    std::optional<os::Beneath> folder = host_place(s.current);
    if (!folder) {
      finish(kMcCmdGetDir, kMcResultNoEntry);
      return 0;
    }
    std::optional<std::vector<std::string>> names = os::list_directory(*folder);
    if (names) {
      // The copies of files being written are no entries of the card.
      std::erase_if(*names, is_shadow_name);
      s.listing = std::move(*names);
    } else {
      DbgReportOnce(kModule, kReportDirEmpty);
    }
  }
  int32_t written = 0;
  while (table && written < max && s.listing_next < s.listing.size()) {
    const std::string& entry = s.listing[s.listing_next++];
    char* out = table[written].name;
    size_t n = std::min(entry.size(), sizeof table[written].name);
    std::memcpy(out, entry.data(), n);
    std::memset(out + n, 0, sizeof table[written].name - n);
    ++written;
  }
  finish(kMcCmdGetDir, written);
  return 0;
}

int32_t sceMcChdir(int32_t port, int32_t slot, const char* path, char* previous) {
  if (!card_present(port, slot)) {
    finish(kMcCmdChdir, kMcResultNoCard);
    return 0;
  }
  std::optional<std::string> rel = card_relative(path);
  std::optional<os::Beneath> place = rel ? host_place(*rel) : std::nullopt;
  DbgPrintTaggedFiltered(kTag, "sceMcChdir %s\n", shown(place, path).c_str());
  if (previous) DbgReportOnce(kModule, kReportPreviousFolder);
  if (!place || !os::is_directory(*place)) {
    finish(kMcCmdChdir, kMcResultNoEntry);
    return 0;
  }
  mc().current = *rel;
  finish(kMcCmdChdir, kMcResultOk);
  return 0;
}

int32_t sceMcMkdir(int32_t port, int32_t slot, const char* path) {
  if (!card_present(port, slot)) {
    finish(kMcCmdMkdir, kMcResultNoCard);
    return 0;
  }
  std::optional<os::Beneath> place = card_place(path);
  DbgPrintTaggedFiltered(kTag, "sceMcMkdir %s\n", shown(place, path).c_str());
  if (place && os::create_directory(*place)) {
    finish(kMcCmdMkdir, kMcResultOk);
    return 0;
  }
  DbgReportOnce(kModule, kReportMkdir);
  finish(kMcCmdMkdir, kMcResultNoEntry);
  return 0;
}

int32_t sceMcFormat(int32_t, int32_t) {
  DbgReportOnce(kModule, kReportFormat);
  DbgPrintTaggedFiltered(kTag, "sceMcFormat\n");
  return 0;
}

int32_t sceMcFlush(int32_t) {
  DbgPrintTaggedFiltered(kTag, "sceMcFlush\n");
  DbgReportOnce(kModule, kReportFlush);
  return 0;
}

int32_t sceMcGetEntSpace(int32_t, int32_t, const char*) {
  DbgPrintTaggedFiltered(kTag, "sceMcGetEntSpace\n");
  DbgReportOnce(kModule, kReportEntSpace);
  return 0;
}

int32_t McRingIndex() { return mc().ring; }
