#include "shell/input_config_dialog.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "private_xvfb.h"
#include "shell/input_device.h"

// Last: Xlib's macros (None among them) would break the headers above.
#include <FL/x.H>

namespace {

using input::Control;
using input::ControlKind;

TEST(InputConfigModel, RowsShowTheNameAndTheBoundControl) {
  const input::ActionFormat f = InputMakeActionFormat(3);
  InputConfigModel m(f, input::default_bindings(f));
  EXPECT_EQ(m.row_text(35), "调查／决定\tKey Enter");
  EXPECT_EQ(m.row_text(14), "往前跑                 .\tNone");
  EXPECT_EQ(m.row_text(0), "轴·画面中里·外移动\tPad Axis 1");
  EXPECT_EQ(m.row_text(69), "方向键\tPad Hat 1");
  EXPECT_FALSE(m.changed());
}

TEST(InputConfigModel, ChangesKeepEachRowToItsKindOfControl) {
  const input::ActionFormat f = InputMakeActionFormat(3);
  InputConfigModel m(f, input::default_bindings(f));
  // Axis rows offer the four axes and nothing; button rows keys, mouse and pad buttons.
  EXPECT_EQ(m.choices(0).size(), 5u);
  EXPECT_EQ(m.choices(69).size(), 2u);
  EXPECT_GT(m.choices(35).size(), 100u);
  m.set_binding(0, {ControlKind::Key, input::dik::kA});  // refused
  EXPECT_EQ(m.bindings[0], (Control{ControlKind::PadAxis, 1}));
  m.set_binding(35, {ControlKind::MouseButton, 2});
  m.set_binding(0, Control{});  // unbinding is allowed
  EXPECT_TRUE(m.changed());
  EXPECT_EQ(m.row_text(35), "调查／决定\tMouse Button 2");
  m.restore_default(35);
  EXPECT_EQ(m.bindings[35], (Control{ControlKind::Key, input::dik::kReturn}));
  m.restore_all_defaults();
  EXPECT_FALSE(m.changed());

  // A pad row with no default still offers what a button row offers.
  ASSERT_EQ(m.bindings[14], Control{});
  EXPECT_EQ(m.choices(14), m.choices(35));
  m.set_binding(14, {ControlKind::PadButton, 10});
  EXPECT_EQ(m.bindings[14], (Control{ControlKind::PadButton, 10}));
}

TEST(InputConfigDialog, HeadlessRunFailsAtOnce) {
  const input::ActionFormat f = InputMakeActionFormat(3);
  input::Bindings b = input::default_bindings(f);
  testing::internal::CaptureStderr();
  EXPECT_EQ(InputConfigDialogRun(f, b, nullptr), InputConfigResult::Failed);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(b, input::default_bindings(f));
}

// On a private Xvfb of this program's own, up while its tests run.
test::XvfbEnvironment* const x_server = test::add_xvfb_environment("InputConfigDialog");

TEST(InputConfigDialog, OpensAndListsTheActions) {
  ASSERT_EQ(x_server->error(), "");
  // FLTK takes the connection the server was checked with, rather than making its own.
  if (!fl_display) fl_open_display(x_server->take_connection());
  ASSERT_NE(fl_display, nullptr);
  const input::ActionFormat f = InputMakeActionFormat(1);
  auto dialog = InputConfigDialog::open(f, input::default_bindings(f));
  const char* display = std::getenv("DISPLAY");
  ASSERT_TRUE(dialog) << "no connection to the private server " << (display ? display : "(none)")
                      << ": " << std::strerror(errno);
  EXPECT_TRUE(dialog->shown());
  ASSERT_EQ(dialog->listed_rows(), 70u);
  EXPECT_EQ(dialog->listed_text(21), "21\t往前跑\tKey W");
  EXPECT_EQ(dialog->listed_text(69), "69\t十字键\tPad Hat 1");
  dialog->select_row(36);
  EXPECT_GT(dialog->offered_controls(), 100u);
  dialog->select_row(2);
  EXPECT_EQ(dialog->offered_controls(), 5u);
}

}  // namespace
