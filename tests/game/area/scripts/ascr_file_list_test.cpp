// The scripts' file lists: numbered from the file-name table by name, in their order.
#include <gtest/gtest.h>

#include <string>

#include "diag/dbg_output.h"
#include "game/area/ascr_file_list.h"
#include "sdk/file_names.h"

namespace {

TEST(AreaFileLists, NamesTakeTheTablesNumbersAndAnUnknownOneIsLeftOutWithOneReport) {
  // A once-only report made by an earlier test would keep this one silent, so that memory is wiped
  // first.
  DbgReportOnceForgetAll();
  AreaFileList list(
      {"Area\\area103.ldt", "npc\\NPC20.ldt", "Area\\no_such_area.ldt", "Event\\event103.lev"});
  testing::internal::CaptureStderr();
  const int32_t* ids = list.ids();
  // The second call must not report the unknown name again.
  list.ids();
  const std::string err = testing::internal::GetCapturedStderr();
  ASSERT_NE(ids, nullptr);
  EXPECT_STREQ(FileNameTableEntry(ids[0]), "Area\\area103.ldt");
  // The list spells it npc\NPC20.ldt, so letter case does not count in the match.
  EXPECT_STREQ(FileNameTableEntry(ids[1]), "Npc\\npc20.ldt");
  // The fourth name moves up into the place of the unknown third, and -1 follows it.
  EXPECT_STREQ(FileNameTableEntry(ids[2]), "Event\\event103.lev");
  EXPECT_EQ(ids[3], -1);
  EXPECT_EQ(ids[4], -1);
  size_t reports = 0;
  for (size_t p = err.find("ascr_file_list"); p != std::string::npos;
       p = err.find("ascr_file_list", p + 1))
    ++reports;
  EXPECT_EQ(reports, 1u) << err;
}

}  // namespace
