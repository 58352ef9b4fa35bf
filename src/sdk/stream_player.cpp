/*
 * Plays streams by file number over at most two channels. ADXT_Create numbers handles in order of
 * creation, and that number picks the channel. ADXT_StartAfs turns a file number into an Ogg path
 * and a loop fraction, then has the registered host open and start it. Stop, pause and volume
 * calls take the same route through HostFor. The handle's status is set here and not read back
 * from the host, so polling works with no host registered. The host pointer and the handle set are
 * the state shared by all calls.
 */
#include "sdk/stream_player.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "diag/dbg_output.h"
#include "sdk/adxf.h"
#include "sdk/file_names.h"

namespace {

constexpr const char* kTag = "ADXT";
constexpr const char* kModule = "libadxt";
constexpr int kReportThirdHandle = 129;

// The looping information of the console's stream files; only the name, the total and the loop
// start are read.
struct LoopRow {
  uint32_t total_samples;
  uint32_t loop_start_sample;
  uint32_t loop_start_byte;
  uint32_t loop_end_sample;
  uint32_t loop_end_byte;
  const wchar_t* name;
};

// Searched from the top, so row order does not matter, and the names are unique. Every total is
// non-zero and every loop start lies below its total, which keeps the fraction in the range 0 to
// just under 1; a new row has to hold to both. A loop start of 0 is a real entry: that file loops
// from its beginning.
constexpr LoopRow kLoopTable[] = {
    {3024094, 0, 2048, 3024094, 3404156, L"bgm119.adx"},
    {3024094, 0, 2048, 3024094, 3404156, L"bgm118.adx"},
    {3024094, 0, 2048, 3024094, 3404156, L"bgm117.adx"},
    {3024094, 0, 2048, 3024094, 3404156, L"bgm116.adx"},
    {3024094, 0, 2048, 3024094, 3404156, L"bgm115.adx"},
    {986717, 44576, 51200, 978467, 1101860, L"bgm114.adx"},
    {587812, 53984, 61440, 573812, 646260, L"bgm113.adx"},
    {1793055, 81792, 92160, 1771560, 1993176, L"bgm112.adx"},
    {1844741, 133728, 151552, 1822740, 2051704, L"bgm111.adx"},
    {1844741, 133728, 151552, 1822740, 2051704, L"bgm110.adx"},
    {1853381, 95104, 108544, 1833362, 2064100, L"bgm10F.adx"},
    {1002859, 41408, 47104, 1000324, 1125916, L"bgm10E.adx"},
    {1135776, 26592, 30720, 1131981, 1274304, L"bgm10D.adx"},
    {938591, 321440, 362496, 934672, 1052400, L"bgm10C.adx"},
    {3024094, 0, 2048, 3024094, 3404156, L"bgm10B.adx"},
    {3024094, 0, 2048, 3024094, 3404156, L"bgm10A.adx"},
    {3024094, 0, 2048, 3024094, 3404156, L"bgm109.adx"},
    {3024094, 0, 2048, 3024094, 3404156, L"bgm108.adx"},
    {3024094, 0, 2048, 3024094, 3404156, L"bgm107.adx"},
    {1309274, 107616, 122880, 1293491, 1457004, L"bgm106.adx"},
    {1160180, 402240, 452608, 1137744, 1280068, L"bgm105.adx"},
    {986717, 44576, 51200, 978467, 1101860, L"bgm104.adx"},
    {3076882, 264288, 299008, 3009542, 3387448, L"bgm103.adx"},
    {4162326, 229344, 260096, 4144004, 4664120, L"bgm102.adx"},
    {6700846, 319968, 360448, 6676700, 7511776, L"bgm101.adx"},
    {2501094, 53152, 61440, 2388691, 2688936, L"bgm100.adx"},
    {4131265, 1419040, 1597440, 4131264, 4648692, L"bgm035.adx"},
    {2880001, 0, 2048, 2880000, 3242048, L"bgm033.adx"},
    {354700, 128, 2048, 354587, 400820, L"bgm032.adx"},
    {3364248, 248512, 280576, 3364247, 3785788, L"bgm031.adx"},
    {3720438, 190112, 215040, 3720437, 4186668, L"bgm030.adx"},
    {2862689, 321152, 362496, 2862688, 3221724, L"bgm02F.adx"},
    {3073065, 629152, 708608, 2827599, 3181880, L"bgm02C.adx"},
    {819672, 110816, 124928, 819671, 922400, L"bgm02A.adx"},
    {1194397, 322560, 364544, 1194396, 1345364, L"bgm029.adx"},
    {1181272, 92768, 104448, 1181271, 1329024, L"bgm028.adx"},
    {3475495, 780352, 878592, 3475494, 3910656, L"bgm027.adx"},
    {3620543, 165376, 186368, 3456512, 3888896, L"bgm026.adx"},
    {5587430, 967936, 1089536, 3639808, 4095392, L"bgm025.adx"},
    {3156717, 151488, 172032, 3156716, 3552936, L"bgm024.adx"},
    {2439905, 186240, 210944, 2439904, 2746316, L"bgm023.adx"},
    {5280925, 562464, 632832, 5280924, 5941104, L"bgm022.adx"},
    {2411139, 107136, 120832, 2411138, 2712868, L"bgm021.adx"},
    {3658155, 216864, 245760, 3658154, 4117236, L"bgm020.adx"},
    {3224651, 2112, 4096, 3224650, 3629476, L"bgm01F.adx"},
    {1880390, 462656, 522240, 1880389, 2117220, L"bgm01E.adx"},
    {2650236, 464192, 524288, 2650235, 2983592, L"bgm01D.adx"},
    {4312413, 554112, 624640, 4312412, 4852732, L"bgm01C.adx"},
    {3176335, 771552, 868352, 3176334, 3573752, L"bgm01B.adx"},
    {3142226, 406208, 458752, 3142225, 3536788, L"bgm01A.adx"},
    {3840572, 512608, 577536, 3840571, 4321500, L"bgm019.adx"},
    {3773803, 550848, 620544, 3773802, 4246392, L"bgm018.adx"},
    {2575578, 600416, 675840, 2575577, 2897904, L"bgm017.adx"},
    {3867742, 526720, 593920, 3867741, 4352572, L"bgm016.adx"},
    {4171701, 236352, 266240, 4171700, 4693520, L"bgm015.adx"},
    {3915397, 413504, 466944, 3915396, 4406604, L"bgm013.adx"},
    {2592637, 288704, 325632, 2592636, 2917560, L"bgm012.adx"},
    {1755458, 280896, 317440, 1755457, 1976356, L"bgm011.adx"},
    {5585388, 489984, 552960, 3081984, 3468960, L"bgm010.adx"},
    {2623180, 329280, 370688, 2623179, 2951348, L"bgm00F.adx"},
    {6913454, 1441696, 1622016, 6913453, 7777764, L"bgm00E.adx"},
    {7831581, 2363200, 2660352, 7831580, 8812284, L"bgm00D.adx"},
    {3060949, 263232, 296960, 3060948, 3444404, L"bgm00C.adx"},
    {4065181, 1212640, 1366016, 4065180, 4575128, L"bgm00b.adx"},
    {4771132, 753024, 847872, 4771131, 5368248, L"bgm00a.adx"},
    {3239867, 475072, 534528, 3239866, 3644928, L"bgm009.adx"},
    {4005165, 549152, 618496, 4005164, 4506532, L"bgm008.adx"},
    {1417872, 152032, 172032, 1196375, 1346928, L"bgm007.adx"},
    {3467202, 490368, 552960, 3467200, 3901896, L"bgm006.adx"},
    {3368684, 355872, 401408, 3368683, 3790844, L"bgm005.adx"},
    {4128772, 1416256, 1593344, 4128771, 4644956, L"bgm004.adx"},
    {4232258, 1373056, 1546240, 4232257, 4762876, L"bgm003.adx"},
    {3039199, 363360, 409600, 3039198, 3419920, L"bgm002.adx"},
    {4156006, 850496, 958464, 4156004, 4677192, L"bgm001.adx"},
    {3582897, 558880, 630784, 3582896, 4032820, L"bgm000.adx"},
};
// Pins the row count, so a row lost or pasted twice while editing stops the build.
static_assert(std::size(kLoopTable) == 75);

// Folds only A-Z and ignores the locale. The table itself mixes cases ("bgm00b.adx" beside
// "bgm00C.adx"), so both sides of a comparison are folded.
wchar_t FoldAtoZ(wchar_t c) { return (c >= L'A' && c <= L'Z') ? wchar_t(c - L'A' + L'a') : c; }

bool SameIgnoringAtoZ(const wchar_t* a, const wchar_t* b) {
  for (; *a && *b; ++a, ++b)
    if (FoldAtoZ(*a) != FoldAtoZ(*b)) return false;
  // At least one string has ended here. Equal characters mean both have, so a mere prefix fails:
  // "bgm00" against "bgm000.adx" compares a terminator with '0'.
  return *a == *b;
}

// The handles, freed at program exit.
struct HandleSet {
  std::set<AdxtHandle*> handles;
  // The next handle's channel number. It goes back to 0 only when the whole set is freed, since
  // handles are not released one by one.
  uint32_t created = 0;
  void free_all() {
    for (AdxtHandle* h : handles) delete h;
    handles.clear();
    created = 0;
  }
  ~HandleSet() { free_all(); }
};

// Built on first use, so a handle can be created even during another file's static initialisation.
// The set's destructor runs at exit, after which the handle pointers given out are dead.
HandleSet& handle_set() {
  static HandleSet set;
  return set;
}

// Borrowed, not owned. It is read again at each call, so a host has to be replaced or removed with
// null before it is destroyed.
AdxtStreamHost* g_host = nullptr;

// The host for a handle that has a stream channel; null for a null handle, a third one or no
// host.
AdxtStreamHost* HostFor(const AdxtHandle* h) {
  return (h && h->channel < kAdxtStreamChannels) ? g_host : nullptr;
}

// Unlike HostFor, this does not ask for a host. The callers use it to decide whether the handle's
// status may change, and HostFor to decide whether sound is touched.
bool Playable(const AdxtHandle* h) { return h && h->channel < kAdxtStreamChannels; }

// The Ogg file for a table entry's name: "stream\BGM" first, "stream\BGM_JPN" when that has no
// such file.
std::string StreamPath(const std::string& ogg_name) {
  const std::filesystem::path bgm = AdxfImagePath(("stream\\BGM\\" + ogg_name).c_str());
  std::error_code ec;
  // The error_code overload keeps a missing folder or an unreadable path from throwing; such a
  // result counts as no file and leads to the second folder.
  if (!bgm.empty() && std::filesystem::is_regular_file(bgm, ec)) return bgm.string();
  // Returned without an existence check, so the path may name no file. The host's open has to cope
  // with that.
  return AdxfImagePath(("stream\\BGM_JPN\\" + ogg_name).c_str()).string();
}

}  // namespace

void AdxtSetStreamHost(AdxtStreamHost* host) { g_host = host; }

// True with a fraction of 0 means "loop from the start", while false means "do not loop", so
// callers have to look at the result and not just the fraction.
bool AdxtLoopFraction(const char* name, float* fraction) {
  *fraction = 0.0f;
  if (name == nullptr) return false;
  // The table's names are plain ASCII, so a byte-wise widening compares them.
  std::wstring wide(name, name + std::strlen(name));
  // The division is done in double because both fields are integers and would otherwise give 0.
  // For "BGM104.ADX" the row is bgm104.adx, and 44576 / 986717 gives about 0.0452.
  for (const LoopRow& row : kLoopTable) {
    if (!SameIgnoringAtoZ(row.name, wide.c_str())) continue;
    *fraction = float(double(row.loop_start_sample) / double(row.total_samples));
    return true;
  }
  return false;
}

void ADXT_Init() { DbgPrintTaggedFiltered(kTag, "ADXT_Init\n"); }

// The returned pointer belongs to the handle set, so the caller must not delete it. The result is
// never null, even for a handle that gets no channel.
AdxtHandle* ADXT_Create(int32_t channel_count, void*, int32_t) {
  DbgPrintTaggedFiltered(kTag, "ADXT_Create");
  HandleSet& set = handle_set();
  auto* h = new AdxtHandle;
  h->channel_count = channel_count;
  // Post-increment: the first handle gets 0, the second 1. A third gets 2, which equals
  // kAdxtStreamChannels, so it is reported below but still stored and returned; Playable then
  // makes start, stop and pause ignore it.
  h->channel = set.created++;
  if (h->channel >= kAdxtStreamChannels) DbgReportOnce(kModule, kReportThirdHandle);
  DbgPrintTaggedFiltered(kTag, "____________________________________Add %p\n",
                         static_cast<void*>(h));
  set.handles.insert(h);
  return h;
}

// The partition is only logged; the file number alone picks the stream. As an example, an entry
// ending in "\BGM104.ADX" is cut to "BGM104.ADX", found in the loop table, cut to "BGM104" and
// looked for as "BGM104.ogg".
void ADXT_StartAfs(AdxtHandle* handle, int32_t partition, int32_t file_number) {
  if (!Playable(handle)) return;
  const char* entry = FileNameTableEntry(file_number);
  DbgPrintTaggedFiltered(kTag, "ADXT_StartAfs pid:%x fid:%x \"%s\"\n", unsigned(partition),
                         unsigned(file_number), entry ? entry : "");
  // A number outside the table names no file: the channel stays as it is, as for a missing one.
  if (entry != nullptr) {
    std::string name = entry;
    // Either slash may separate folders. The table holds bare file names, so a folder left in
    // front would make each lookup fail.
    if (const auto slash = name.find_last_of("\\/"); slash != std::string::npos)
      name.erase(0, slash + 1);
    float fraction = 0.0f;
    // Has to come before the extension is cut off below, because the table's names include ".adx".
    const bool loop = AdxtLoopFraction(name.c_str(), &fraction);
    // Only the fraction is replaced. Whether the stream loops at all still depends on its name
    // being in the table.
    if (file_number == kAdxtLoopOverrideFile) {
      DbgPrintf("loop point = %f\n", double(fraction));
      fraction = kAdxtLoopOverrideFraction;
    }
    if (const auto dot = name.rfind('.'); dot != std::string::npos) name.erase(dot);
    const std::string path = StreamPath(name + ".ogg");
    DbgPrintTaggedFiltered(kTag, "%s\n", path.c_str());
    if (AdxtStreamHost* host = HostFor(handle)) {
      // Open before restart: opening loads the stream without starting it, and restarting then
      // plays it from its start at full volume, whatever volume the channel had before.
      host->StreamOpen(handle->channel, path.c_str(), loop, fraction);
      host->StreamRestart(handle->channel);
    }
  }
  // Also reached when the number names no file or no host is registered, so a caller polling the
  // status sees a started stream in those cases too.
  handle->status = kAdxtStatPlaying;
  handle->starting = true;
  // Last, so that the time spent opening the file falls before the clock's new start.
  if (g_host) g_host->ResetFrameClock();
}

// Clears the starting flag as well as the status, which ADXT_Pause does not, so a stop also ends a
// start that is still pending.
void ADXT_Stop(AdxtHandle* handle) {
  if (!Playable(handle)) return;
  DbgPrintTaggedFiltered(kTag, "ADXT_Stop\n");
  if (AdxtStreamHost* host = HostFor(handle)) host->StreamStop(handle->channel);
  handle->status = kAdxtStatStop;
  handle->starting = false;
}

// Reads the stored status without asking the host; a null handle counts as stopped.
int32_t AdxtGetStat(AdxtHandle* handle) { return handle ? handle->status : kAdxtStatStop; }

// The value goes to the host unclamped and is not kept in the handle. With no host or no channel
// it is dropped, and registering a host later does not bring it back.
void AdxtSetVolume(AdxtHandle* handle, int32_t volume) {
  if (AdxtStreamHost* host = HostFor(handle)) host->StreamSetVolume(handle->channel, volume);
}

void ADXT_Pause(AdxtHandle* handle, int32_t on) {
  if (!Playable(handle)) return;
  if (on == 1) {
    DbgPrintTaggedFiltered(kTag, "ADXT_Pause\n");
    if (AdxtStreamHost* host = HostFor(handle)) host->StreamPause(handle->channel);
    // A paused handle reports the same status as a stopped one, so the status alone cannot tell
    // them apart.
    handle->status = kAdxtStatStop;
    return;
  }
  DbgPrintTaggedFiltered(kTag, "ADXT_Restart\n");
  if (AdxtStreamHost* host = HostFor(handle)) host->StreamResume(handle->channel);
  handle->status = kAdxtStatPlaying;
  if (g_host) g_host->ResetFrameClock();
}

void ADXT_SetReloadSct(AdxtHandle*, int32_t) {
  DbgPrintTaggedFiltered(kTag, "ADXT_SetReloadSct\n");
}

// The count is fixed and the handle is not looked at, so null is accepted, as in the two queries
// below.
int32_t ADXT_GetNumSctIbuf(AdxtHandle*) {
  DbgPrintTaggedFiltered(kTag, "ADXT_GetNumSctIbuf\n");
  return 0;
}

int32_t ADXT_IsIbufSafety(AdxtHandle*) {
  DbgPrintTaggedFiltered(kTag, "ADXT_IsIbufSafety");
  return 1;
}

int32_t ADXT_IsReadyPlayStart(AdxtHandle*) {
  DbgPrintTaggedFiltered(kTag, "ADXT_IsReadyPlayStart\n");
  return 1;
}

void AdxtNoOp(int32_t) {}
void AdxtUnimplemented321(AdxtHandle*) { DbgReportOnce(kModule, 321); }
void AdxtUnimplemented518(AdxtHandle*, int32_t) { DbgReportOnce(kModule, 518); }
// A zero flag passes silently; only a non-zero one is reported.
void AdxtUnimplemented1492(int32_t flag) {
  if (flag != 0) DbgReportOnce(kModule, 1492);
}

int32_t AdxtUnimplemented(int32_t line) {
  DbgReportOnce(kModule, line);
  return 0;
}

// A live reference, not a copy: creating a handle or resetting changes what the caller sees.
const std::set<AdxtHandle*>& AdxtOpenHandles() { return handle_set().handles; }

// Handle pointers obtained earlier are dead after this. The registered host stays in place.
void AdxtResetForTests() { handle_set().free_all(); }
