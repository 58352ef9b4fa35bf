/*
 * Plays numbered movies as AVI files through a manager that the host makes. One static handle and
 * one current manager serve all callers, so the player argument is ignored throughout. A start
 * turns the number into a file name, searches the data folder and then the labelled disc, replaces
 * the manager and opens the file; status polls then read that manager's state until destroy
 * deletes it. The host must be set before a start, which otherwise ends with no manager.
 */
#include "sdk/movie_player.h"

#include <algorithm>
#include <optional>
#include <system_error>

#include "diag/dbg_output.h"
#include "platform/os/path_resolve.h"
#include "platform/os/user_folders.h"
#include "platform/os/volumes.h"
#include "sdk/file_names.h"

namespace {

constexpr const char* kTag = "MOVIE";
constexpr const char* kDiscLabel = "VDR3PC_1";
constexpr int32_t kWorkBytes = 256;
// In hundredths of a decibel, so -100 dB.
constexpr int32_t kMuted = -10'000;

// The movies that switch to an English variant, and those drawn over the full height.
constexpr int32_t kEnglishVariant[] = {1211, 1223, 1224, 1233, 1234, 1251};
constexpr int32_t kFullHeight[] = {1211, 1258, 1259, 1260, 1261, 1262,
                                   1263, 1264, 1265, 1270, 1271};

class SystemVolumes final : public SfdVolumes {
 public:
  std::vector<std::filesystem::path> Drives() override { return os::mounted_roots(); }
  std::string Label(const std::filesystem::path& root) override { return os::volume_label(root); }
};

SystemVolumes g_system_volumes;
// Never null, because SfdSetVolumes swaps null for the system's view; FindMovie relies on that.
SfdVolumes* g_volumes = &g_system_volumes;
SfdMovieHost g_host;

SfdPlayer g_player;
// Owned here: made by the host's create_manager and deleted through DeleteManager.
IMovieManager* g_manager = nullptr;
// Kept apart from the manager so that a mute set before a start still reaches the manager made
// later.
int32_t g_volume = 0;
bool g_full_height = false;
// Meaningful only while g_disc_root_set is true; it outlives both handle and manager.
std::filesystem::path g_disc_root;
bool g_disc_root_set = false;

bool Contains(const int32_t* first, const int32_t* last, int32_t n) {
  return std::find(first, last, n) != last;
}

// The name resolved under root when it names a file there.
std::optional<std::filesystem::path> FileUnder(const std::filesystem::path& root,
                                               const std::string& name) {
  auto path = os::resolve_path(root, name);
  // With the error code, a file-system error counts as no file instead of throwing.
  std::error_code ec;
  if (path && std::filesystem::is_regular_file(*path, ec)) return path;
  return std::nullopt;
}

// The data folder wins over a disc. The remembered root has its label read again on each search,
// since the volume there may have changed; if that fails, all drives are scanned, and only a root
// that holds the file is remembered.
std::optional<std::filesystem::path> FindMovie(const std::string& name) {
  if (auto path = FileUnder(os::data_folder(), name)) return path;
  if (g_disc_root_set && g_volumes->Label(g_disc_root) == kDiscLabel)
    if (auto path = FileUnder(g_disc_root, name)) return path;
  std::optional<std::filesystem::path> found;
  for (const auto& root : g_volumes->Drives()) {
    if (g_volumes->Label(root) != kDiscLabel) continue;
    if (auto path = FileUnder(root, name)) {
      // Every qualifying drive is remembered in turn, so the last one stays.
      g_disc_root = root;
      g_disc_root_set = true;
      found = path;
    }
  }
  return found;
}

// g_manager is already null when the host is told, so a callback that asks SfdMovieManager gets
// null too.
void DeleteManager() {
  if (!g_manager) return;
  delete g_manager;
  g_manager = nullptr;
  if (g_host.manager_changed) g_host.manager_changed(nullptr);
}

}  // namespace

void SfdSetMovieHost(const SfdMovieHost& host) { g_host = host; }
void SfdSetVolumes(SfdVolumes* volumes) { g_volumes = volumes ? volumes : &g_system_volumes; }

void InitSfdFx() { DbgPrintTaggedFiltered(kTag, "InitSfdFx\n"); }
void mwPlyFinishSfdFx() { DbgPrintTaggedFiltered(kTag, "mwPlyFinishSfdFx\n"); }

int32_t CalcWorkCprmSfd(const void*) {
  DbgPrintTaggedFiltered(kTag, "CalcWorkCprmSfd\n");
  return kWorkBytes;
}

// Each call hands back the same handle and drops an earlier mute. The slots hold a plain function
// type, so a caller must cast each one back to its real signature before calling it.
SfdPlayer* PlyCreateSofdec(const void*, void*) {
  DbgPrintTaggedFiltered(kTag, "PlyCreateSofdec\n");
  g_volume = 0;
  g_player.slots.fill(nullptr);
  g_player.slots[kSfdSlotDestroy] = reinterpret_cast<SfdOperation>(&SfdPlayerDestroy);
  g_player.slots[kSfdSlotStatus] = reinterpret_cast<SfdOperation>(&SfdPlayerGetStatus);
  g_player.slots[kSfdSlotVolume] = reinterpret_cast<SfdOperation>(&SfdPlayerSetVolume);
  return &g_player;
}

void SfdPlayerDestroy(SfdPlayer*) {
  DbgPrintTaggedFiltered(kTag, "Destroy\n");
  DeleteManager();
}

int32_t SfdPlayerGetStatus(SfdPlayer*) {
  if (!g_manager) return kSfdStatusEnded;
  // Paused (1) and stopped (2) both read as ended.
  return g_manager->MovieGetState() == 0 ? kSfdStatusPlaying : kSfdStatusEnded;
}

void SfdPlayerSetVolume(SfdPlayer*, int32_t volume) {
  DbgPrintf("\nvol = %d\n", volume);
  // The game only calls this to mute movies while its sound is off.
  g_volume = kMuted;
  if (g_manager) {
    DbgPrintTaggedFiltered(kTag, "vol = %d\n", volume);
    g_manager->MovieSetVolume(kMuted);
  }
}

void mwPlyStartAfs(SfdPlayer*, int32_t, int32_t number) {
  DbgPrintTaggedFiltered(kTag, "mwPlyStartAfs %x\n", number);
  g_full_height = Contains(std::begin(kFullHeight), std::end(kFullHeight), number);
  const char* entry = FileNameTableEntry(number);
  DbgPrintf("mwPlyStartAfs %s\n", entry ? entry : "(null)");
  std::optional<std::filesystem::path> path;
  if (entry) {
    std::string name = entry;
    const size_t dot = name.rfind('.');
    const size_t slash = name.find_last_of("\\/");
    // A dot counts as an extension only after the last separator: "a.b\\c.x" loses ".x", while
    // "a.b\\c" stays whole.
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) name.erase(dot);
    // Without a language callback the code is 1, which never takes the English variant.
    const uint8_t language = g_host.language_code ? g_host.language_code() : 1;
    if (language != 1 && Contains(std::begin(kEnglishVariant), std::end(kEnglishVariant), number))
      name += "_ENG";
    name += ".AVI";
    path = FindMovie(name);
  }
  // The old movie goes even when the new one was not found, so the status then reads ended.
  DeleteManager();
  if (!path || !g_host.create_manager) return;
  g_manager = g_host.create_manager();
  if (!g_manager) return;
  if (g_host.manager_changed) g_host.manager_changed(g_manager);
  // A movie the graph cannot play reads as ended at once; the report says which file it was.
  if (g_manager->MovieOpenAndPlay(*path) != 0)
    DbgErrorBox("movie %s cannot be played; it is left out", path->string().c_str());
  // Also carries over a mute made before this manager existed.
  g_manager->MovieSetVolume(g_volume);
}

void SfdExecServer() {}

void SfdUnimplemented116(SfdPlayer*, void*) { DbgReportOnce("libsfd", 116); }
int32_t SfdUnimplemented120(SfdPlayer*) {
  DbgReportOnce("libsfd", 120);
  return 0;
}
int32_t SfdUnimplemented164() {
  DbgReportOnce("libsfd", 164);
  return 0;
}
void SfdUnimplemented168() { DbgReportOnce("libsfd", 168); }
void SfdUnimplemented172() { DbgReportOnce("libsfd", 172); }
void* SfdOpenUnimplemented() {
  DbgReportOnce("libsfd", 654);
  return nullptr;
}

IMovieManager* SfdMovieManager() { return g_manager; }
void SfdDeleteMovieManager() { DeleteManager(); }
bool SfdMovieFullHeight() { return g_full_height; }
int32_t SfdMovieVolume() { return g_volume; }

// The manager goes first, while the host can still be told; the host and the volumes view stay
// set.
void SfdResetForTests() {
  DeleteManager();
  g_volume = 0;
  g_full_height = false;
  g_disc_root.clear();
  g_disc_root_set = false;
  g_player.slots.fill(nullptr);
}
