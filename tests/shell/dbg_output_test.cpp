/*
 * Checks the debug output: tagged lines and their indent on stderr, the filter by enabled tags,
 * and the report boxes. The indent level and the set of enabled tags are shared by the whole
 * process, so tests set the level first and put back what they changed. Text is compared by
 * capturing stderr, and boxes are collected by a BoxRecorder that must exist before the report is
 * made.
 */
#include "shell/dbg_output.h"

#include <gtest/gtest.h>

#include <string>

#include "box_recorder.h"
#include "shell/misc.h"

namespace {

// Takes a plain function pointer, so only lambdas without captures fit; a test that needs its loop
// variable captures stderr itself.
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
    // The tag is not enabled, so nothing is printed, yet the level must still end where it began
    // or a hidden pair would shift later lines.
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
  // All three lines have one tab: "<" raises the level before its line is printed, and ">" lowers
  // it after. The tag is shown without its suffix.
  EXPECT_EQ(out, "\t[MAIN]a\n\t[MAIN]b\n\t[MAIN]c\n");
  EXPECT_EQ(DbgIndentLevel(), 0);
}

TEST(DbgOutput, IndentIsClampedToZeroAndThirtyTwoTabs) {
  struct Case {
    int level;
    // The clamp applies to the tabs printed: level 40 gives 32 and level -5 gives none. The text
    // has no newline and the output adds none.
    size_t tabs;
  } cases[] = {{-5, 0}, {0, 0}, {3, 3}, {32, 32}, {40, 32}};
  for (const Case& c : cases) {
    DbgSetIndentLevel(c.level);
    testing::internal::CaptureStderr();
    DbgPrintTagged("VOICE", "x");
    std::string out = testing::internal::GetCapturedStderr();
    EXPECT_EQ(out, std::string(c.tabs, '\t') + "[VOICE]x") << c.level;
  }
  DbgSetIndentLevel(0);
}

TEST(DbgOutput, EnabledTagIsPrintedByTheFilteredPrint) {
  DbgSetIndentLevel(0);
  DbgEnabledTags().insert("MEMCARD");
  std::string out = capture([] { DbgPrintTaggedFiltered("MEMCARD", "shown\n"); });
  // Left enabled, the tag would change what later filtered prints show.
  DbgEnabledTags().clear();
  EXPECT_EQ(out, "[MEMCARD]shown\n");
}

TEST(DbgOutput, PrintfCutsLongTextWithoutOverrun) {
  std::string out = capture([] { DbgPrintf("%s", std::string(1000, 'x').c_str()); });
  // Of 1000 characters the first 255 come out and the rest are dropped.
  EXPECT_EQ(out, std::string(255, 'x'));
}

// Each function holds one use of the macro, so calling it twice hits the same site twice. The
// first two give the same file name and differ just in the line.
void report_site_a() { DBG_REPORT_ONCE("class\\c_task", 12); }
void report_site_b() { DBG_REPORT_ONCE("class\\c_task", 34); }
void breaking_site() { DBG_REPORT_BREAK("class\\c_system", 1747); }

TEST(DbgOutput, ReportSiteReportsOnceAndOtherSitesStillReport) {
  test::BoxRecorder boxes;
  report_site_a();
  report_site_a();
  EXPECT_EQ(boxes.reports("class\\c_task", 12), 1u);
  report_site_b();
  EXPECT_EQ(boxes.reports("class\\c_task", 34), 1u);
  EXPECT_EQ(boxes.boxes().front().caption, "Valderan 3");
}

TEST(DbgOutput, BreakingSiteReportsOnEveryHitAndCarriesOn) {
  test::BoxRecorder boxes;
  for (int i = 0; i < 3; ++i) breaking_site();
  // Three hits give three reports, and the loop reaching its end shows that the call returns.
  EXPECT_EQ(boxes.reports("class\\c_system", 1747), 3u);
}

TEST(DbgOutput, ErrorBoxHasErrorCaption) {
  test::BoxRecorder boxes;
  DbgErrorBox("bad %d", 7);
  ASSERT_EQ(boxes.count(), 1u);
  EXPECT_EQ(boxes.boxes()[0].text, "bad 7");
  EXPECT_EQ(boxes.boxes()[0].caption, "ERROR");
}

TEST(MiscBitsPerPixel, KnownModesAndOnceReportForOthers) {
  struct Case {
    uint32_t psm;
    uint32_t bits;
  } cases[] = {{0, 32},  {48, 32}, {1, 24},  {49, 24}, {2, 16},  {10, 16}, {50, 16},
               {58, 16}, {19, 8},  {27, 8},  {20, 4},  {36, 4},  {44, 4}};
  test::BoxRecorder boxes;
  for (const Case& c : cases) EXPECT_EQ(MiscBitsPerPixel(c.psm), c.bits) << c.psm;
  EXPECT_EQ(boxes.count(), 0u);
  // An unknown mode gives 0 bits. The report is once for the site and not once per value: 3, 3
  // again and 63 make one box between them.
  EXPECT_EQ(MiscBitsPerPixel(3), 0u);
  EXPECT_EQ(MiscBitsPerPixel(3), 0u);
  EXPECT_EQ(MiscBitsPerPixel(63), 0u);
  EXPECT_EQ(boxes.reports("misc", 88), 1u);
}

}  // namespace
