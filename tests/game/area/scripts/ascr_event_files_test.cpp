// The areas' trigger hooks ask for the area's event file: the masks the hook sets pick the parts
// of it to keep, so the file is asked for while some event of the area is still to come and not
// once every one of them was seen. The areas of every stage but stage 3 (whose areas have a
// table of their own).
#include <gtest/gtest.h>
#include <strings.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <vector>

#include "area_harness.h"
#include "game/flow/item_inventory.h"
#include "game/flow/progress.h"
#include "sdk/file_names.h"

namespace {

struct EventFile {
  uint16_t area;
  int32_t file;          // the event file's number, or 0 when it goes by its name
  const char* name;      // the name in the file-name table (the stage 0 and 1 areas)
  std::vector<uint32_t> seen;   // the flags of every event the area's file holds
  std::vector<uint32_t> ready;  // flags set in both loads: what lets a later event come at all
};

// A hook whose masks do not follow the events seen asks for its file in every load; for the
// areas with flags at 3072 and above the flag is one of the area's own, which the load clears.
const EventFile kAlwaysAsked[] = {
    {0x001, 0, "Event\\event001.lev", {508, 509}, {}},
    {0x10f, 0, "Event\\event10f.lev", {438}, {}},
    {0x805, 701, nullptr, {}, {}},
    {0x928, 326, nullptr, {}, {}},
    {0xc00, 237, nullptr, {372}, {}},
    {0xc01, 253, nullptr, {}, {}},
    {0xd02, 493, nullptr, {3076}, {}},
    {0xd09, 511, nullptr, {551}, {}},
    {0xd0a, 514, nullptr, {3072}, {}},
};

const EventFile kAreas[] = {
    // Stage 0.
    {0x076, 0, "Event\\event076.lev", {383}, {}},
    // Stage 1: 0x101's first event needs the hall entered, its second the chain's event seen;
    // 0x102's masks come from its rows of resources (the hall's events, the chain's, the
    // return's), 0x103's second battle needs the first fought.
    {0x101, 0, "Event\\event101.lev", {343, 339}, {256}},
    {0x102, 0, "Event\\event102.lev", {256, 313, 360, 361, 362, 365}, {}},
    {0x102, 0, "Event\\event102.lev", {360}, {256, 313, 343}},
    {0x102, 0, "Event\\event102.lev", {361, 362}, {256, 313, 339, 365}},
    {0x103, 0, "Event\\event103.lev", {334}, {257}},
    {0x110, 0, "Event\\event110.lev", {381, 380}, {}},
    {0x111, 0, "Event\\event111.lev", {378}, {}},
    // Stage 2.
    {0x200, 161, nullptr, {258}, {}},
    {0x201, 368, nullptr, {126, 259, 260, 269, 270}, {}},
    {0x203, 600, nullptr, {262, 263, 288, 448, 449}, {}},
    {0x205, 101, nullptr, {264, 265}, {}},
    {0x208, 606, nullptr, {266, 267, 268}, {}},
    {0x209, 998, nullptr, {269}, {}},
    // Stage 4.
    {0x400, 716, nullptr, {453}, {}},
    {0x401, 489, nullptr, {279, 305}, {}},
    {0x402, 718, nullptr, {463, 458}, {}},
    {0x403, 726, nullptr, {457, 462, 282}, {}},
    {0x405, 48, nullptr, {290}, {}},
    {0x406, 729, nullptr, {291, 304, 548}, {298}},
    {0x407, 683, nullptr, {475, 480, 467}, {}},
    {0x408, 196, nullptr, {294, 295, 296, 298}, {}},
    // Stage 5.
    {0x500, 655, nullptr, {292, 460}, {293}},
    {0x502, 666, nullptr, {283, 293}, {}},
    {0x503, 583, nullptr, {534}, {289}},
    {0x504, 625, nullptr, {306, 308, 301, 300, 310}, {289, 295, 307}},
    {0x505, 580, nullptr, {289}, {}},
    {0x507, 559, nullptr, {307, 311}, {1607, 310}},
    {0x50a, 618, nullptr, {512}, {}},
    {0x510, 458, nullptr, {302, 299, 469}, {}},
    // Stage 6.
    {0x601, 634, nullptr, {466, 476, 478}, {}},
    {0x603, 638, nullptr, {468}, {}},
    {0x604, 642, nullptr, {312, 315, 477, 481}, {}},
    // Stage 7.
    {0x700, 922, nullptr, {321, 492}, {}},
    {0x701, 861, nullptr, {472, 473, 474}, {}},
    {0x702, 863, nullptr, {479}, {}},
    {0x703, 865, nullptr, {322, 454, 537}, {}},
    {0x704, 869, nullptr, {461, 515}, {}},
    {0x706, 874, nullptr, {327, 485}, {455}},
    {0x707, 878, nullptr, {455}, {}},
    {0x708, 67, nullptr, {486}, {}},
    {0x70b, 532, nullptr, {331, 332, 333}, {}},
    {0x70c, 50, nullptr, {518, 543}, {}},
    {0x70d, 440, nullptr, {344}, {}},
    {0x710, 265, nullptr, {320}, {}},
    {0x711, 918, nullptr, {297, 472, 473, 474}, {344}},
    {0x713, 525, nullptr, {325, 326, 482}, {}},
    {0x714, 933, nullptr, {465}, {}},
    {0x715, 527, nullptr, {513}, {}},
    {0x716, 925, nullptr, {493, 514}, {529}},
    {0x717, 927, nullptr, {483}, {}},
    {0x718, 929, nullptr, {494, 495}, {}},
    {0x71b, 934, nullptr, {345}, {331}},
    // Stage 8.
    {0x800, 377, nullptr, {317}, {}},
    {0x801, 695, nullptr, {535}, {}},
    {0x804, 699, nullptr, {488, 489, 490, 491}, {}},
    {0x808, 412, nullptr, {316, 323, 318}, {}},
    {0x80b, 550, nullptr, {336, 337, 338, 558}, {}},
    {0x80c, 703, nullptr, {319, 324}, {}},
    // Stage 9.
    {0x904, 897, nullptr, {341, 521, 523, 557}, {351}},
    {0x906, 895, nullptr, {522}, {}},
    {0x907, 955, nullptr, {350, 358}, {}},
    {0x908, 899, nullptr, {363}, {}},
    {0x90b, 904, nullptr, {359}, {}},
    {0x90c, 892, nullptr, {545}, {}},
    {0x90d, 535, nullptr, {351}, {}},
    {0x910, 299, nullptr, {367}, {}},
    {0x911, 307, nullptr, {349, 353, 355, 356, 357}, {352, 354}},
    {0x912, 832, nullptr, {328, 520, 550}, {354}},
    {0x915, 847, nullptr, {556}, {}},
    {0x916, 845, nullptr, {342, 522, 536}, {352}},
    {0x919, 261, nullptr, {354}, {347}},
    {0x91a, 1227, nullptr, {352, 346, 347, 348}, {357}},
    // Stage A.
    {0xa00, 1232, nullptr, {329, 519}, {}},
    {0xa01, 417, nullptr, {525, 526, 530}, {}},
    {0xa03, 422, nullptr, {314}, {}},
    {0xa04, 500, nullptr, {524, 497}, {}},
    {0xa05, 502, nullptr, {335}, {}},
    {0xa06, 32, nullptr, {527, 532}, {}},
    {0xa07, 420, nullptr, {528, 533}, {}},
    // Stage C.
    {0xc02, 959, nullptr, {373, 374, 549}, {}},
    {0xc03, 141, nullptr, {376}, {}},
    // Stage D.
    {0xd01, 138, nullptr, {379, 375, 377}, {}},
    {0xd03, 495, nullptr, {542, 544}, {}},
    {0xd05, 507, nullptr, {776}, {}},
    {0xd0b, 961, nullptr, {364, 368}, {}},
};

// Area 0x050 holds its events for the one who carries the key: character 3, item 400.
constexpr uint8_t kKeyHolder = 3;
constexpr int32_t kKeyItem = 400;
const EventFile kKeyArea = {0x050, 0, "Event\\event510.lev", {302, 299, 469}, {}};

class AreaEventFiles : public areatest::AreaHarness {
 protected:
  void SetUp() override {
    AreaHarness::SetUp();
    std::copy(std::begin(progress().game_flags), std::end(progress().game_flags), flags_);
  }
  void TearDown() override {
    item_remove(kKeyHolder, kKeyItem);
    ProgressRecord& p = progress();
    std::copy(std::begin(flags_), std::end(flags_), p.game_flags);
    p.mask_a = p.mask_b = 0;
    AreaHarness::TearDown();
  }
  long asked(const EventFile& a) const {
    return std::count_if(queued_files.begin(), queued_files.end(), [&](int32_t id) {
      if (a.file) return id == a.file;
      const char* name = FileNameTableEntry(id);
      return name && strcasecmp(name, a.name) == 0;
    });
  }
  // Loads the area with its ready flags set, and its seen flags set or clear.
  long load_asking(const EventFile& a, bool seen) {
    for (uint32_t f : a.ready) flag(f, true);
    for (uint32_t f : a.seen) flag(f, seen);
    progress().mask_a = progress().mask_b = 0;
    enter(a.area);
    load();
    const long n = asked(a);
    for (uint32_t f : a.ready) flag(f, false);
    for (uint32_t f : a.seen) flag(f, false);
    return n;
  }

 private:
  uint32_t flags_[kGameFlagWords] = {};
};

TEST_F(AreaEventFiles, TheEventFileIsAskedForUntilEveryEventOfTheAreaWasSeen) {
  for (const EventFile& a : kAreas) {
    for (bool seen : {false, true}) {
      SCOPED_TRACE(testing::Message() << std::hex << a.area << (seen ? " all seen" : " none seen"));
      EXPECT_EQ(load_asking(a, seen), seen ? 0 : 1);
    }
  }
}

TEST_F(AreaEventFiles, SomeAreasAskForTheirEventFileWhateverWasSeen) {
  for (const EventFile& a : kAlwaysAsked) {
    for (bool seen : {false, true}) {
      SCOPED_TRACE(testing::Message() << std::hex << a.area << (seen ? " flags set" : " clear"));
      EXPECT_EQ(load_asking(a, seen), 1);
    }
  }
}

TEST_F(AreaEventFiles, Area050AsksForItsEventFileOnlyWhileTheKeyIsCarried) {
  item_remove(kKeyHolder, kKeyItem);
  EXPECT_EQ(load_asking(kKeyArea, false), 0) << "no key";
  item_add(kKeyHolder, kKeyItem, 1);
  EXPECT_EQ(load_asking(kKeyArea, false), 1) << "key, none seen";
  EXPECT_EQ(load_asking(kKeyArea, true), 0) << "key, all seen";
}

}  // namespace
