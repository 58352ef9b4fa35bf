#include "game/camera/camera_data.h"

#include <algorithm>
#include <vector>

#include "game/camera/camera_report.h"

namespace {

// Reads of the chunk while it still holds file offsets; every range is tested before its read.
struct Chunk {
  uint32_t base, size;

  bool holds(uint64_t offset, uint64_t bytes) const {
    return offset % 4 == 0 && offset <= size && bytes <= size - offset;
  }
  template <typename T>
  const T* at(uint32_t offset) const {
    return emu::to_ptr<const T>(base + offset);
  }
  uint32_t word(uint32_t offset) const { return *at<uint32_t>(offset); }
};

constexpr uint64_t kSectionBytes = sizeof(CameraSection);

// The sections' address is taken as a section's even where none is read, so one section must
// fit there whatever the count.
bool sections_fit(const Chunk& c, uint32_t sections, uint64_t count) {
  return c.holds(sections, std::max<uint64_t>(count, 1) * kSectionBytes);
}

// Bytes of a kind's own record (relocation rewrites its first word); 0 for kinds never read.
uint32_t kind_record_bytes(uint8_t kind) {
  switch (kind) {
    case kCamKindPath:
    case kCamKindGate:
    case kCamKindGatedPath:
      return sizeof(CameraPathData);
    case kCamKindPivot:
      return kCamPivotBytes;
    case kCamKindLift:
      return sizeof(CameraLiftData);
    case kCamKindRail:
      return kCamRailBytes;
    default:
      return 0;
  }
}

// The records that relocation and play write into (the head with its set table, each set with
// its entries, each kind's record) must not share bytes: a write into one would change another
// after the check, e.g. turn a rail's points offset into an address outside the chunk. One
// record named by several words is one record.
enum class RecordKind { kHead, kSet, kKindData };

struct Record {
  uint64_t begin, end;
  RecordKind kind;
};

bool records_disjoint(std::vector<Record>& records) {
  std::sort(records.begin(), records.end(), [](const Record& a, const Record& b) {
    return a.begin != b.begin ? a.begin < b.begin : a.kind < b.kind;
  });
  uint64_t end = 0;
  const Record* last = nullptr;
  for (const Record& r : records) {
    if (r.end == r.begin) continue;
    if (last && r.begin == last->begin && r.kind == last->kind) {
      end = std::max(end, r.end);
      continue;
    }
    if (r.begin < end) return false;
    end = r.end;
    last = &r;
  }
  return true;
}

// The kind's data and whatever its first word names.
bool entry_fits(const Chunk& c, const CameraDataEntry& e) {
  switch (e.kind) {
    case kCamKindPath:
    case kCamKindGate:
    case kCamKindGatedPath: {
      if (!c.holds(e.data, sizeof(CameraPathData))) return false;
      const CameraPathData* p = c.at<CameraPathData>(e.data);
      // Gates always read four sections; a gated path reads its two gate sections at least.
      uint64_t count = p->section_count;
      if (e.kind == kCamKindGate) count = 4;
      if (e.kind == kCamKindGatedPath) count = std::max<uint64_t>(count, 2);
      return sections_fit(c, p->sections, count);
    }
    case kCamKindPivot: {
      if (!c.holds(e.data, kCamPivotBytes)) return false;
      const CameraPivotData* p = c.at<CameraPivotData>(e.data);
      return sections_fit(c, p->sections, p->section_count);
    }
    case kCamKindLift:
      return c.holds(e.data, sizeof(CameraLiftData)) &&
             sections_fit(c, c.at<CameraLiftData>(e.data)->sections, 2);
    case kCamKindRail: {
      if (!c.holds(e.data, kCamRailBytes)) return false;
      const CameraRail* r = c.at<CameraRail>(e.data);
      const uint64_t n = std::min<uint64_t>(r->point_count, kCamRailCapacity);
      return n == 0 || c.holds(r->points, (n - 1) * kCamRailPointStride + 16);
    }
    default:
      return c.holds(e.data, 0);  // never read
  }
}

}  // namespace

bool cam_data_check(uint32_t data, uint32_t size) {
  if (data == 0 || data % 4 != 0 || !emu::mem_range_ok(data, size)) return false;
  const Chunk c{data, size};
  if (!c.holds(0, sizeof(CameraData))) return false;
  const uint32_t set_count = c.word(0);
  if (!c.holds(sizeof(CameraData), uint64_t(set_count) * 4)) return false;
  std::vector<Record> records{{0, sizeof(CameraData) + uint64_t(set_count) * 4, RecordKind::kHead}};
  for (uint32_t i = 0; i < set_count; ++i) {
    const uint32_t set = c.word(8 + 4 * i);
    if (!c.holds(set, sizeof(CameraDataSet))) return false;
    const uint32_t count = c.at<CameraDataSet>(set)->entry_count;
    const uint64_t entries_bytes = uint64_t(count) * sizeof(CameraDataEntry);
    if (!c.holds(set + uint64_t(sizeof(CameraDataSet)), entries_bytes)) return false;
    records.push_back({set, set + sizeof(CameraDataSet) + entries_bytes, RecordKind::kSet});
    for (uint32_t j = 0; j < count; ++j) {
      const CameraDataEntry& e = *c.at<CameraDataEntry>(set + 16 + 16 * j);
      if (!entry_fits(c, e)) return false;
      records.push_back(
          {e.data, e.data + uint64_t(kind_record_bytes(e.kind)), RecordKind::kKindData});
    }
  }
  return records_disjoint(records);
}

void cam_data_relocate(uint32_t data) {
  CameraData* head = emu::to_ptr<CameraData>(data);
  // A chunk without sets may end at its header, where no address may be converted.
  if (head->set_count == 0) {
    head->current_set = 0;
    return;
  }
  uint32_t* sets = emu::to_ptr<uint32_t>(data + sizeof(CameraData));
  // Sets and kinds' data that several words name are turned into addresses once.
  std::vector<uint32_t> done_sets, done_data;
  auto first_time = [](std::vector<uint32_t>& done, uint32_t offset) {
    if (std::find(done.begin(), done.end(), offset) != done.end()) return false;
    done.push_back(offset);
    return true;
  };
  for (uint32_t i = 0; i < head->set_count; ++i) {
    const bool new_set = first_time(done_sets, sets[i]);
    sets[i] += data;
    if (!new_set) continue;
    CameraDataSet* set = emu::to_ptr<CameraDataSet>(sets[i]);
    for (uint32_t j = 0; j < set->entry_count; ++j) {
      CameraDataEntry* e = cam_set_entry(set, j);
      // Only kinds whose first word is an offset count as converted: a kind above 5 naming the
      // same data first must not keep a path's sections unconverted.
      const bool convert = e->kind <= kCamKindRail && first_time(done_data, e->data);
      e->data += data;
      e->active = 1;
      if (convert) *emu::to_ptr<uint32_t>(e->data) += data;
    }
  }
  head->current_set = head->set_count > 0 ? sets[0] : 0;
}

CameraDataSet* cam_data_set(const CameraData* data, uint32_t n) {
  if (data == nullptr || n >= data->set_count) return nullptr;
  const uint32_t* sets = reinterpret_cast<const uint32_t*>(data + 1);
  return emu::to_ptr<CameraDataSet>(sets[n]);
}

CameraDataEntry* cam_set_entry(const CameraDataSet* set, uint32_t j) {
  return reinterpret_cast<CameraDataEntry*>(const_cast<CameraDataSet*>(set + 1)) + j;
}
