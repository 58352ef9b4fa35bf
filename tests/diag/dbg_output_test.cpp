/*
 * Checks the tagged debug prints, the indent level they share and the report boxes. Print tests
 * capture stderr and compare exact text; report tests create a BoxRecorder first, then count its
 * boxes by module name and line. The indent level and the enabled tags outlive a test, so each
 * test that changes them puts them back.
 */
#include "diag/dbg_output.h"

#include <gtest/gtest.h>

#include <string>

#include "box_recorder.h"

namespace {

// Takes a plain function pointer, so only lambdas without captures can be passed.
std::string capture(void (*fn)()) {
  testing::internal::CaptureStderr();
  fn();
  return testing::internal::GetCapturedStderr();
}

TEST(DbgOutput, OpenAndCloseTagsRestoreTheIndentWhetherPrintedOrNot) {
  DbgSetIndentLevel(0);
  DbgPrintTagged("ADXT<", "open\n");
  EXPECT_EQ(DbgIndentLevel(), 1);
  DbgPrintTagged("ADXT>", "close\n");
  EXPECT_EQ(DbgIndentLevel(), 0);

  std::string out = capture([] {
    DbgPrintTaggedFiltered("ADXT<", "hidden\n");
    DbgPrintTaggedFiltered("ADXT>", "hidden\n");
  });
  EXPECT_EQ(out, "");
  EXPECT_EQ(DbgIndentLevel(), 0);
}

TEST(DbgOutput, TaggedLineIndentsAfterOpeningAndStripsSuffix) {
  DbgSetIndentLevel(0);
  std::string out = capture([] {
    DbgPrintTagged("MAIN<", "a\n");
    DbgPrintTagged("MAIN", "b\n");
    DbgPrintTagged("MAIN>", "c\n");
  });
  // The level rises before the opening line prints and falls after the closing one, so all three
  // lines get one tab.
  EXPECT_EQ(out, "\t[MAIN]a\n\t[MAIN]b\n\t[MAIN]c\n");
  EXPECT_EQ(DbgIndentLevel(), 0);
}

TEST(DbgOutput, IndentIsClampedToZeroAndThirtyTwoTabs) {
  struct Case {
    int level;
    size_t tabs;
  } cases[] = {{-5, 0}, {0, 0}, {3, 3}, {32, 32}, {40, 32}};
  for (const Case& c : cases) {
    DbgSetIndentLevel(c.level);
    testing::internal::CaptureStderr();
    DbgPrintTagged("VOICE", "x");
    std::string out = testing::internal::GetCapturedStderr();
    EXPECT_EQ(out, std::string(c.tabs, '\t') + "[VOICE]x") << c.level;
  }
  // The last case set level 40, which would indent the lines of later tests.
  DbgSetIndentLevel(0);
}

TEST(DbgOutput, EnabledTagIsPrintedByTheFilteredPrint) {
  DbgSetIndentLevel(0);
  DbgEnabledTags().insert("MEMCARD");
  std::string out = capture([] { DbgPrintTaggedFiltered("MEMCARD", "shown\n"); });
  // Cleared before the check, so a failure cannot leave the tag enabled for other tests.
  DbgEnabledTags().clear();
  EXPECT_EQ(out, "[MEMCARD]shown\n");
}

TEST(DbgOutput, PrintfCutsLongTextWithoutOverrun) {
  std::string out = capture([] { DbgPrintf("%s", std::string(1000, 'x').c_str()); });
  // 255 characters are what 256 bytes hold beside the terminator.
  EXPECT_EQ(out, std::string(255, 'x'));
}

void report_site_a() { DbgReportOnce("class\\c_task", 12); }
void report_site_b() { DbgReportOnce("class\\c_task", 34); }
void breaking_site() { DbgReportErrorAndBreak("class\\c_system", 1747); }

TEST(DbgOutput, ReportSiteReportsOnceAndOtherSitesStillReport) {
  test::BoxRecorder boxes;
  report_site_a();
  report_site_a();
  EXPECT_EQ(boxes.reports("class\\c_task", 12), 1u);
  report_site_b();
  EXPECT_EQ(boxes.reports("class\\c_task", 34), 1u);
  EXPECT_EQ(boxes.boxes().front().caption, "Valderan 3");
}

TEST(DbgOutput, ReportSiteIsItsModuleNameAndLineNotWhereTheNameLives) {
  test::BoxRecorder boxes;
  // Two modules on one line are two sites; a name built at run time is the same site as the
  // literal it spells.
  std::string built = "emu\\vif_";
  built += "once";
  DbgReportOnce("emu\\vif_once", 77);
  DbgReportOnce(built.c_str(), 77);
  DbgReportOnce("emu\\dma_once", 77);
  DbgReportOnce("emu\\dma_once", 78);
  // Both calls spell this name through different pointers; comparing pointers would give two
  // reports.
  EXPECT_EQ(boxes.reports("emu\\vif_once", 77), 1u);
  EXPECT_EQ(boxes.reports("emu\\dma_once", 77), 1u);
  EXPECT_EQ(boxes.reports("emu\\dma_once", 78), 1u);
}

TEST(DbgOutput, BreakingSiteReportsOnEveryHitAndCarriesOn) {
  test::BoxRecorder boxes;
  // Three hits must give three boxes, and getting past the loop shows that the break returns.
  for (int i = 0; i < 3; ++i) breaking_site();
  EXPECT_EQ(boxes.reports("class\\c_system", 1747), 3u);
}

TEST(DbgOutput, ErrorBoxHasErrorCaption) {
  test::BoxRecorder boxes;
  DbgErrorBox("bad %d", 7);
  // Stops here if no box came, as the next lines index the first one.
  ASSERT_EQ(boxes.count(), 1u);
  EXPECT_EQ(boxes.boxes()[0].text, "bad 7");
  EXPECT_EQ(boxes.boxes()[0].caption, "ERROR");
}

}  // namespace
