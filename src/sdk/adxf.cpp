#include "sdk/adxf.h"

#include <algorithm>
#include <optional>

#include "diag/dbg_output.h"
#include "platform/os/path_resolve.h"
#include "platform/os/user_folders.h"
#include "sdk/file_names.h"

namespace {

constexpr const char* kTag = "ADXF";
constexpr const char* kModule = "libadxf";
constexpr int kReportBadFileNumber = 160;
constexpr int kReportOpenByName = 194;
constexpr int kReportCloseUnknown = 251;
constexpr int kReportSeekOrigin = 444;
constexpr int kReportStatNoFile = 533;

// The handles still open; the exit walk closes them.
struct OpenHandleSet {
  std::set<AdxfHandle*> handles;
  ~OpenHandleSet() { close_all(); }
  void close_all() {
    for (AdxfHandle* h : handles) {
      h->file.reset();
      delete h;
    }
    handles.clear();
  }
};

OpenHandleSet& open_set() {
  static OpenHandleSet set;
  return set;
}

// Every handle that ADXF_OpenAfs returns has a file object, also when its file did not open.
bool has_file(const AdxfHandle* h) { return h && h->file; }

}  // namespace

void ADXF_Init() { DbgPrintTaggedFiltered(kTag, "Init\n"); }

int32_t AdxfOpenArchiveStub(int32_t, const char*, void*, void*) { return 0; }

int32_t AdxfArchiveStatus(int32_t) { return kAdxfArchiveLoaded; }

AdxfHandle* ADXF_OpenAfs(int32_t, int32_t file_number) {
  const char* name = FileNameTableEntry(file_number);
  DbgPrintTaggedFiltered(kTag, "OpenAfs (id = %d) %s\n", file_number, name ? name : "");
  auto* h = new AdxfHandle;
  h->file = std::make_unique<CFile>();
  if (name) {
    h->file->Open(name, CFile::kModeRead, 1, true);
  } else {
    DbgReportOnce(kModule, kReportBadFileNumber);
  }
  open_set().handles.insert(h);
  return h;
}

AdxfHandle* ADXF_Open(const char* path, void*) {
  DbgReportOnce(kModule, kReportOpenByName);
  DbgPrintTaggedFiltered(kTag, "Open %s\n", path ? path : "");
  return nullptr;
}

int32_t ADXF_ReadNw(AdxfHandle* handle, int32_t count, void* buffer) {
  DbgPrintTaggedFiltered(kTag, "ReadNw %d\n", count);
  if (!has_file(handle)) return 0;
  // A file that did not open has 0 sectors: its read still starts, so that the next status poll
  // ends it with nothing moved, as a read past the end of a file would; callers wait for that end.
  if (handle->file->IsOpen()) {
    uint64_t bytes = count > 0 ? uint64_t(count) * kAdxfSectorSize : 0;
    handle->file->ReadOverlapped(buffer, uint32_t(std::min<uint64_t>(bytes, UINT32_MAX)));
  }
  handle->status = kAdxfStatReading;
  return 0;
}

int32_t ADXF_GetStat(AdxfHandle* handle) {
  DbgPrintTaggedFiltered(kTag, "GetStat\n");
  if (!has_file(handle)) {
    DbgReportOnce(kModule, kReportStatNoFile);
    return kAdxfStatStop;
  }
  if (handle->status == kAdxfStatReading) {
    handle->file->WaitRead();
    handle->status = kAdxfStatReadEnd;
  }
  return handle->status;
}

int32_t ADXF_StopNw(AdxfHandle* handle) {
  DbgPrintTaggedFiltered(kTag, "StopNw\n");
  if (!handle) return 0;
  if (handle->file) handle->file->WaitRead();
  handle->status = kAdxfStatStop;
  return 0;
}

int32_t ADXF_Seek(AdxfHandle* handle, int32_t sector, int32_t origin) {
  if (origin != 0) DbgReportOnce(kModule, kReportSeekOrigin);
  if (handle && handle->file)
    handle->file->Seek(int32_t(uint32_t(sector) * kAdxfSectorSize), kCFileBegin);
  return sector;
}

int32_t ADXF_GetFsizeSct(AdxfHandle* handle) {
  // From the whole size: the low 32 bits of a file of 4 GiB or more could make it look empty or
  // small. Sectors past what the count holds are never read.
  const uint64_t bytes = (handle && handle->file) ? handle->file->FullSize() : 0;
  const int32_t sectors = int32_t(
      std::min<uint64_t>((bytes + (kAdxfSectorSize - 1)) / kAdxfSectorSize, uint64_t(INT32_MAX)));
  DbgPrintTaggedFiltered(kTag, "GetFsizeSct %d\n", sectors);
  return sectors;
}

void ADXF_SetReqRdSct(AdxfHandle* handle, int32_t count) {
  DbgPrintTaggedFiltered(kTag, "SetReqRdSct %d\n", count);
  if (handle && handle->file) handle->file->SetRequestSectors(count);
}

// A handle that is not in the set was closed already (or never opened here): it is left
// alone, so a second close cannot free it twice.
void ADXF_Close(AdxfHandle* handle) {
  auto& handles = open_set().handles;
  auto it = handles.find(handle);
  if (it == handles.end()) {
    DbgReportOnce(kModule, kReportCloseUnknown);
    return;
  }
  handles.erase(it);
  handle->file.reset();
  handle->status = kAdxfStatStop;
  delete handle;
}

bool AdxfReadFailed(const AdxfHandle* handle) {
  return handle && handle->file && handle->file->ReadFailed();
}

const std::filesystem::path& AdxfAppFolder() {
  static const std::filesystem::path folder = os::program_folder();
  return folder;
}

std::filesystem::path AdxfImagePath(const char* relative) {
  std::optional<std::filesystem::path> p =
      os::resolve_path(os::data_folder(), relative ? relative : "");
  return p ? *p : std::filesystem::path();
}

const std::set<AdxfHandle*>& AdxfOpenHandles() { return open_set().handles; }

void AdxfCloseOpenHandles() { open_set().close_all(); }
