#pragma once
// The middleware's archive-file streaming interface over plain files: a file number opens the
// file that the file-name table names under the data folder, whole 2048-byte sectors are read
// into the caller's buffer at a position the stream keeps, and a status poll collects the read.
// The disc archive and its directory are never opened.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <set>

#include "sdk/cfile.h"

inline constexpr uint32_t kAdxfSectorSize = 2048;

// Status values.
inline constexpr uint8_t kAdxfStatStop = 1;
inline constexpr uint8_t kAdxfStatReading = 2;
inline constexpr uint8_t kAdxfStatReadEnd = 3;

// State of the archive directory load (always loaded here).
inline constexpr int32_t kAdxfArchiveLoaded = 3;

// One open archive stream.
struct AdxfHandle {
  uint8_t status = kAdxfStatStop;
  std::unique_ptr<CFile> file;
};

void ADXF_Init();
// Stands for loading an archive's directory into a partition; does nothing and returns 0.
int32_t AdxfOpenArchiveStub(int32_t partition, const char* archive_path, void* directory,
                            void* buffer);
// kAdxfArchiveLoaded at once.
int32_t AdxfArchiveStatus(int32_t partition);

// Always a handle, also when the file does not open (it then has 0 sectors and reads nothing).
// The partition is not used.
AdxfHandle* ADXF_OpenAfs(int32_t partition, int32_t file_number);
// Opening by name is not supported: reports and returns null.
AdxfHandle* ADXF_Open(const char* path, void* attributes);
// Starts a read of count sectors into buffer at the stream position. Returns 0.
int32_t ADXF_ReadNw(AdxfHandle* handle, int32_t count, void* buffer);
// Collects a read in progress (status 2 becomes 3) and returns the status.
int32_t ADXF_GetStat(AdxfHandle* handle);
// Collects a read in progress and stops the stream. Returns 0.
int32_t ADXF_StopNw(AdxfHandle* handle);
// Sets the stream position to sector from the file's start (any other origin is reported and
// treated as the start). Returns the sector.
int32_t ADXF_Seek(AdxfHandle* handle, int32_t sector, int32_t origin);
// (bytes + 2047) / 2048.
int32_t ADXF_GetFsizeSct(AdxfHandle* handle);
// Kept in the file; reads are not affected.
void ADXF_SetReqRdSct(AdxfHandle* handle, int32_t count);
void ADXF_Close(AdxfHandle* handle);

// True once a read of this handle has failed: the sectors concerned came back as zeros.
bool AdxfReadFailed(const AdxfHandle* handle);

// The program's folder, computed once.
const std::filesystem::path& AdxfAppFolder();
// relative resolved under the data folder; empty for a path that would leave it.
std::filesystem::path AdxfImagePath(const char* relative);

// The handles opened and not yet closed.
const std::set<AdxfHandle*>& AdxfOpenHandles();
// Closes every open handle, as the program's exit does.
void AdxfCloseOpenHandles();
