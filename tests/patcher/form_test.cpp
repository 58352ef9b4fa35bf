// The form on a real X display: a private Xvfb of the test program's own.
// gtest first: Xlib's macros (None among them) would break its headers.
#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/fl_ask.H>
#include <FL/x.H>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "patcher/Unit1.h"
#include "private_xvfb.h"

namespace fs = std::filesystem;

namespace {

// The patch tests share this program and need no display: no server for a run of theirs alone.
test::XvfbEnvironment* const x_server = test::add_xvfb_environment("PatcherForm");

struct Shown {
  std::string text;
  bool error;
};

class PatcherForm : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(x_server->error(), "");
    // FLTK takes the connection the server was checked with, rather than making its own.
    if (!fl_display) fl_open_display(x_server->take_connection());
    ASSERT_NE(fl_display, nullptr);
    form_ = std::make_unique<patcher::TForm1>();
    form_->show_message = [this](const std::string& text, bool error) {
      shown_.push_back({text, error});
    };
  }

  // Shows the form and waits until the server has mapped it. The bound is generous: on a loaded
  // machine the private server can take seconds to map a window, and a form that was never
  // mapped must be told apart from one that closed.
  void show() {
    form_->show();
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!(form_->shown() && form_->visible()) && std::chrono::steady_clock::now() < until) {
      Fl::wait(0.05);
    }
    XSync(fl_display, False);
    Fl::check();
    ASSERT_TRUE(form_->shown() && form_->visible()) << "the server did not map the form";
  }

  int item_index(const char* text) {
    for (int i = 0; i < form_->ComboBox1->size(); ++i) {
      const char* t = form_->ComboBox1->text(i);
      if (t && std::string(t) == text) return i;
    }
    return -1;
  }

  std::unique_ptr<patcher::TForm1> form_;
  std::vector<Shown> shown_;
};

TEST_F(PatcherForm, ShowsAt312By257WithItsControlsInPlace) {
  show();
  ASSERT_TRUE(form_->shown());
  XWindowAttributes a;
  ASSERT_NE(XGetWindowAttributes(fl_display, fl_xid(form_.get()), &a), 0);
  EXPECT_EQ(a.width, 312);
  EXPECT_EQ(a.height, 257);
  EXPECT_STREQ(form_->label(), "Resolution Patcher");

  struct Place {
    const char* name;
    Fl_Widget* w;
    int x, y, width, height;
    const char* label;
  };
  patcher::TForm1& f = *form_;
  const Place places[] = {
      {"Image1", f.Image1, 6, 6, 303, 119, nullptr},
      {"Label1", f.Label1, 42, 131, 31, 13, "Game:"},
      {"Edit1", f.Edit1, 76, 127, 231, 21, nullptr},
      {"Label3", f.Label3, 26, 157, 47, 13, "FileName:"},
      {"Edit2", f.Edit2, 76, 153, 231, 21, nullptr},
      {"Label4", f.Label4, 34, 182, 39, 13, "FileSize:"},
      {"Edit3", f.Edit3, 76, 179, 231, 21, nullptr},
      {"Label2", f.Label2, 20, 208, 53, 13, "Resolution:"},
      {"ComboBox1", f.ComboBox1, 76, 205, 231, 21, nullptr},
      {"Button1", f.Button1, 76, 229, 75, 25, "&Patch"},
      {"Button2", f.Button2, 156, 229, 75, 25, "&About"},
      {"Button3", f.Button3, 232, 229, 75, 25, "&Exit"},
  };
  for (const Place& p : places) {
    SCOPED_TRACE(p.name);
    ASSERT_NE(p.w, nullptr);
    EXPECT_EQ(p.w->window(), form_.get());
    EXPECT_TRUE(p.w->visible_r());
    EXPECT_EQ(p.w->x(), p.x);
    EXPECT_EQ(p.w->y(), p.y);
    EXPECT_EQ(p.w->w(), p.width);
    EXPECT_EQ(p.w->h(), p.height);
    if (p.label) {
      EXPECT_STREQ(p.w->label(), p.label);
    }
  }

  struct Text {
    Fl_Output* edit;
    const char* value;
  };
  for (const Text& t :
       {Text{f.Edit1, "Valderan 3"}, Text{f.Edit2, "vdr3.exe"}, Text{f.Edit3, "9,945,088 Bytes"}}) {
    EXPECT_STREQ(t.edit->value(), t.value);
    EXPECT_TRUE(t.edit->readonly()) << t.value;
  }
}

TEST_F(PatcherForm, ListOffersThirteenResolutionsWithNoneSelected) {
  const std::vector<std::string> want = {
      "960x600",   "1280x720",  "1280x800", "1360x768",  "1440x900", "1680x1050", "1920x480",
      "1920x1080", "1920x1200", "2400x600", "2560x1600", "3072x768", "3840x1024"};
  std::vector<std::string> items;
  for (int i = 0; i < form_->ComboBox1->size(); ++i) {
    if (const char* t = form_->ComboBox1->text(i)) items.push_back(t);
  }
  EXPECT_EQ(items, want);
  EXPECT_EQ(form_->ComboBox1->value(), -1);
  EXPECT_EQ(form_->ComboBox1->text(), nullptr);
}

TEST_F(PatcherForm, PatchWorksOnTheProgramInTheCurrentFolder) {
  show();
  fs::path old = fs::current_path();
  std::string tmpl = (fs::temp_directory_path() / "respatch-form-XXXXXX").string();
  fs::path dir = mkdtemp(tmpl.data());
  fs::current_path(dir);

  form_->Button1->do_callback();  // no program here yet
  {
    int fd = ::open("vdr3.exe", O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, 9945088), 0);
    const uint8_t entry[8] = {0x80, 0x02, 0, 0, 0xe0, 0x01, 0, 0};  // 640x480
    ASSERT_EQ(pwrite(fd, entry, 8, 0x517444), 8);
    close(fd);
  }
  form_->Button1->do_callback();  // nothing selected
  form_->ComboBox1->value(item_index("1920x1080"));
  form_->Button1->do_callback();
  bool backed_up = fs::exists("vdr3.bak");

  fs::current_path(old);
  fs::remove_all(dir);

  ASSERT_EQ(shown_.size(), 3u);
  EXPECT_EQ(shown_[0].text, "File Not Found !              ");
  EXPECT_EQ(shown_[1].text, "Please Select A Resolution..");
  EXPECT_EQ(shown_[2].text, "Resolution Set To: 1920x1080");
  EXPECT_FALSE(shown_[2].error);
  EXPECT_TRUE(backed_up);
}

// The form names the program a patch would take, with its size, and the shipped program's name
// and size while there is none.
TEST_F(PatcherForm, FileNameAndSizeAreThoseOfTheProgramThatWouldBePatched) {
  std::string tmpl = (fs::temp_directory_path() / "respatch-form-XXXXXX").string();
  const fs::path dir = mkdtemp(tmpl.data());
  auto make = [&](const char* name, uintmax_t size) {
    std::ofstream(dir / name).close();
    fs::resize_file(dir / name, size);
  };
  form_->folder = dir;
  form_->ShowProgramFile();
  EXPECT_STREQ(form_->Edit2->value(), "vdr3.exe");
  EXPECT_STREQ(form_->Edit3->value(), "9,945,088 Bytes");
  make("vdr3", 1234567);
  form_->ShowProgramFile();
  EXPECT_STREQ(form_->Edit2->value(), "vdr3");
  EXPECT_STREQ(form_->Edit3->value(), "1,234,567 Bytes");
  make("vdr3.exe", 999);
  form_->ShowProgramFile();
  EXPECT_STREQ(form_->Edit2->value(), "vdr3.exe");
  EXPECT_STREQ(form_->Edit3->value(), "999 Bytes");
  fs::remove_all(dir);
}

TEST_F(PatcherForm, MnemonicsPressTheButtons) {
  show();
  form_->ComboBox1->value(-1);
  fs::path old = fs::current_path();
  std::string tmpl = (fs::temp_directory_path() / "respatch-form-XXXXXX").string();
  fs::path dir = mkdtemp(tmpl.data());
  fs::current_path(dir);

  auto press = [&](char key) {
    char text[2] = {key, 0};
    Fl::e_keysym = key;
    Fl::e_text = text;
    Fl::e_length = 1;
    Fl::e_state = FL_ALT;
    Fl::handle(FL_KEYBOARD, form_.get());
  };
  press('p');
  press('a');
  size_t before_exit = shown_.size();
  press('e');

  fs::current_path(old);
  fs::remove_all(dir);

  ASSERT_EQ(before_exit, 2u);
  EXPECT_EQ(shown_[0].text, "File Not Found !              ");
  EXPECT_NE(shown_[1].text.find("Resolution Patcher"), std::string::npos);
  EXPECT_FALSE(form_->visible());
}

// What a real message box looked like once it was up; the box is closed right after.
struct BoxSeen {
  bool shown = false;
  int width = 0;
  int children_right = 0;  // right edge of the widest-reaching control, the button among them
  std::string text;        // the message as the box shows it
};

// Runs inside the box's own event loop: waits until the box is up, notes it and closes it.
void look_at_box(void* data) {
  BoxSeen& s = *static_cast<BoxSeen*>(data);
  Fl_Window* box = fl_message_icon()->window();
  if (!box->shown() || !box->visible()) {
    Fl::repeat_timeout(0.05, look_at_box, data);
    return;
  }
  s.shown = true;
  s.width = box->w();
  for (int i = 0; i < box->children(); ++i) {
    Fl_Widget* c = box->child(i);
    if (!c->visible()) continue;
    s.children_right = std::max(s.children_right, c->x() + c->w());
    // The message is the one labelled control that is neither the icon nor a button.
    if (c != fl_message_icon() && c->label() && !dynamic_cast<Fl_Button*>(c)) {
      s.text = c->label();
    }
  }
  box->hide();
}

BoxSeen show_real_box(const std::function<void(const std::string&, bool)>& show,
                      const std::string& text, bool error) {
  BoxSeen seen;
  Fl::add_timeout(0.05, look_at_box, &seen);
  show(text, error);
  Fl::remove_timeout(look_at_box, &seen);
  return seen;
}

TEST_F(PatcherForm, LongMessagesAreWrappedToFitASmallScreen) {
  // A program file holding the table twice gets the longest of the refusals.
  fs::path old = fs::current_path();
  std::string tmpl = (fs::temp_directory_path() / "respatch-form-XXXXXX").string();
  fs::path dir = mkdtemp(tmpl.data());
  {
    const uint32_t table[14] = {640, 480,  800, 450,  800,  600,  1024,
                                768, 1280, 720, 1280, 1024, 1600, 1200};
    std::ofstream out(dir / "vdr3", std::ios::binary);
    for (int t = 0; t < 2; ++t) out.write(reinterpret_cast<const char*>(table), sizeof table);
  }
  form_->ComboBox1->value(item_index("1920x1080"));
  fs::current_path(dir);
  form_->Button1->do_callback();
  fs::current_path(old);
  fs::remove_all(dir);
  ASSERT_EQ(shown_.size(), 1u);
  ASSERT_TRUE(shown_[0].error);
  ASSERT_GT(shown_[0].text.size(), 90u) << shown_[0].text;

  struct Case {
    const char* what;
    std::string text;
    bool error;
  };
  const Case cases[] = {
      {"refusal", shown_[0].text, true},
      {"about", patcher::kAboutText, false},
      {"failure report",
       "Writing vdr3.exe failed: No space left on device, and restoring the original resolution "
       "failed: No space left on device. vdr3.bak holds the original program.",
       true},
      {"short", "Resolution Set To: 1920x1080", false},
  };
  // The form's own way of showing a message, not the test's stand-in.
  patcher::TForm1 real;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BoxSeen seen = show_real_box(real.show_message, c.text, c.error);
    ASSERT_TRUE(seen.shown);
    EXPECT_LE(seen.width, 640);
    EXPECT_LE(seen.children_right, seen.width);
    // Only line breaks were added: the words and the spaces between them are the text's own.
    std::string joined = seen.text;
    std::string original = c.text;
    std::replace(joined.begin(), joined.end(), '\n', ' ');
    std::replace(original.begin(), original.end(), '\n', ' ');
    EXPECT_EQ(joined, original);
  }
}

TEST_F(PatcherForm, EscapeDoesNotCloseTheDialog) {
  show();
  Fl::e_keysym = FL_Escape;
  Fl::e_text = const_cast<char*>("\033");
  Fl::e_length = 1;
  Fl::e_state = 0;
  Fl::handle(FL_KEYBOARD, form_.get());
  Fl::check();
  EXPECT_TRUE(form_->visible());
}

}  // namespace
