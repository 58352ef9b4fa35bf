/*
 * Turns buffered events from the player's mapped devices into one pad record per frame.
 * InputDevice::Create builds the action format for a language, loads the player's bindings and
 * adds the devices. Poll then feeds each device's events through the tap latch into state_, and
 * InputBuildPadRecord folds that state into record_, which GetPadRecord copies out. state_ carries
 * over from poll to poll because events report changes, so a held button stays set until its
 * release or a ResetState. A configuration request is a flag in the same state, carried out at the
 * end of a Poll.
 */
#include "shell/input_device.h"

#include <cmath>
#include <cstring>
#include <new>

#include "diag/dbg_output.h"
#include "platform/input/binding_store.h"
#include "platform/os/user_folders.h"

InputDeviceBase* AppInputDevice = nullptr;

namespace {

// The general table, for every language but Japanese and Chinese.
constexpr InputActionTableRows kGeneralTable = {{
    {7, 0xFF014201, "轴·画面中里·外移动"},        // 0 DIAXIS_ANY_Y_1
    {8, 0xFF00C201, "轴·画面中左右移动"},         // 1 DIAXIS_ANY_X_1
    {9, 0xFF004203, "横轴·改变架势方向"},         // 2 DIAXIS_ANY_3
    {10, 0xFF004204, "纵轴·改变架势方向"},        // 3 DIAXIS_ANY_4
    {13, 0xFF004400, "调查／决定"},               // 4 DIBUTTON_ANY(0)
    {11, 0xFF004401, "吸收幻魂／取消"},           // 5 DIBUTTON_ANY(1)
    {12, 0xFF004402, "攻击"},                     // 6 DIBUTTON_ANY(2)
    {1, 0xFF004403, "使用战术壳"},                // 7 DIBUTTON_ANY(3)
    {14, 0xFF004404, "防御"},                     // 8 DIBUTTON_ANY(4)
    {16, 0xFF004405, "架势"},                     // 9 DIBUTTON_ANY(5)
    {15, 0xFF004406, "显示现在位置"},             // 10 DIBUTTON_ANY(6)
    {17, 0xFF004407, "180度转身"},                // 11 DIBUTTON_ANY(7)
    {20, 0xFF004408, "暂停游戏"},                 // 12 DIBUTTON_ANY(8)
    {19, 0xFF004409, "进入管理界面"},             // 13 DIBUTTON_ANY(9)
    {5, 0xFF00440A, "往前跑                 ."},  // 14 DIBUTTON_ANY(10)
    {6, 0xFF00440B, "Backstep·后退"},             // 15 DIBUTTON_ANY(11)
    {18, 0xFF00440C, "变身成Valderan"},           // 16 DIBUTTON_ANY(12)
    {3, 0xFF00440D, "往左转"},                    // 17 DIBUTTON_ANY(13)
    {4, 0xFF00440E, "往右转"},                    // 18 DIBUTTON_ANY(14)
    {5, 0x81000448, "往前跑                 ."},  // 19 DIKEYBOARD_NUMPAD8
    {5, 0x810004C8, "往前跑                 ."},  // 20 DIKEYBOARD_UP
    {5, 0x81000411, "往前跑                 ."},  // 21 DIKEYBOARD_W
    {6, 0x8100044C, "Backstep·后退"},             // 22 DIKEYBOARD_NUMPAD5
    {6, 0x810004D0, "Backstep·后退"},             // 23 DIKEYBOARD_DOWN
    {6, 0x8100041F, "Backstep·后退"},             // 24 DIKEYBOARD_S
    {4, 0x8100044D, "向右走"},                    // 25 DIKEYBOARD_NUMPAD6
    {4, 0x810004CD, "向右走"},                    // 26 DIKEYBOARD_RIGHT
    {4, 0x81000420, "向右走"},                    // 27 DIKEYBOARD_D
    {3, 0x8100044B, "向左走"},                    // 28 DIKEYBOARD_NUMPAD4
    {3, 0x810004CB, "向左走"},                    // 29 DIKEYBOARD_LEFT
    {3, 0x8100041E, "向左走"},                    // 30 DIKEYBOARD_A
    {21, 0x81000452, "更改视角"},                 // 31 DIKEYBOARD_NUMPAD0
    {21, 0x8100042A, "更改视角"},                 // 32 DIKEYBOARD_LSHIFT
    {21, 0x81000436, "更改视角"},                 // 33 DIKEYBOARD_RSHIFT
    {13, 0x81000416, "调查／决定"},               // 34 DIKEYBOARD_U
    {13, 0x8100041C, "调查／决定"},               // 35 DIKEYBOARD_RETURN
    {13, 0x8100049C, "调查／决定"},               // 36 DIKEYBOARD_NUMPADENTER
    {11, 0x81000425, "吸收幻魂／取消"},           // 37 DIKEYBOARD_K
    {11, 0x81000401, "吸收幻魂／取消"},           // 38 DIKEYBOARD_ESCAPE
    {11, 0x81000451, "吸收幻魂／取消"},           // 39 DIKEYBOARD_NUMPAD3
    {11, 0x8100040E, "吸收幻魂／取消"},           // 40 DIKEYBOARD_BACK
    {1, 0x81000426, "使用战术壳"},                // 41 DIKEYBOARD_L
    {1, 0x81000405, "使用战术壳"},                // 42 DIKEYBOARD_4
    {1, 0x81000450, "使用战术壳"},                // 43 DIKEYBOARD_NUMPAD2
    {12, 0x81000424, "攻击"},                     // 44 DIKEYBOARD_J
    {12, 0x81000403, "攻击"},                     // 45 DIKEYBOARD_2
    {12, 0x8200040C, "攻击"},                     // 46 DIMOUSE_BUTTON0
    {16, 0x8100049D, "架势"},                     // 47 DIKEYBOARD_RCONTROL
    {16, 0x8100041D, "架势"},                     // 48 DIKEYBOARD_LCONTROL
    {16, 0x81000406, "架势"},                     // 49 DIKEYBOARD_5
    {16, 0x8100044F, "架势"},                     // 50 DIKEYBOARD_NUMPAD1
    {17, 0x81000418, "180度转身"},                // 51 DIKEYBOARD_O
    {17, 0x81000408, "180度转身"},                // 52 DIKEYBOARD_7
    {17, 0x81000437, "180度转身"},                // 53 DIKEYBOARD_MULTIPLY
    {14, 0x81000417, "防御"},                     // 54 DIKEYBOARD_I
    {14, 0x81000409, "防御"},                     // 55 DIKEYBOARD_8
    {14, 0x8200040D, "防御"},                     // 56 DIMOUSE_BUTTON1
    {15, 0x81000432, "显示现在位置"},             // 57 DIKEYBOARD_M
    {15, 0x8100040A, "显示现在位置"},             // 58 DIKEYBOARD_9
    {15, 0x810004B5, "显示现在位置"},             // 59 DIKEYBOARD_DIVIDE
    {18, 0x81000431, "变身成Valderan"},           // 60 DIKEYBOARD_N
    {18, 0x81000407, "变身成Valderan"},           // 61 DIKEYBOARD_6
    {19, 0x8100043B, "进入管理界面"},             // 62 DIKEYBOARD_F1
    {19, 0x8100040B, "进入管理界面"},             // 63 DIKEYBOARD_0
    {19, 0x8100044E, "进入管理界面"},             // 64 DIKEYBOARD_ADD
    {19, 0x81000439, "进入管理界面"},             // 65 DIKEYBOARD_SPACE
    {20, 0x81000419, "暂停游戏"},                 // 66 DIKEYBOARD_P
    {20, 0x81000404, "暂停游戏"},                 // 67 DIKEYBOARD_3
    {20, 0x8100044A, "暂停游戏"},                 // 68 DIKEYBOARD_SUBTRACT
    {22, 0xFF004601, "方向键"},                   // 69 DIPOV_ANY_1
}};

constexpr const char* kConfirmName = "调查／决定";
constexpr const char* kCancelName = "吸收幻魂／取消";

// The Chinese table gives the confirm and cancel rows of the pad and of the keys the other
// group's meaning: the names of rows 4 and 5 swap, and so do the actions of the keys below.
InputActionTableRows make_chinese_table() {
  InputActionTableRows t = kGeneralTable;
  // Rows 4 and 5 trade names and keep their ids, while the key rows keep their names and trade
  // ids. Either way the confirm text ends up on kActOk: row 5 is 11 with the new name, and row 35
  // goes from 13 to 11 under its old one.
  t[4].name = kCancelName;
  t[5].name = kConfirmName;
  for (int row = 34; row <= 36; ++row) t[row].app_data = kActOk;
  for (int row = 37; row <= 40; ++row) t[row].app_data = kActNo;
  return t;
}

InputActionTableRows make_japanese_table() {
  // Starting from the Chinese table brings its confirm and cancel swap along; the lines below
  // change display names only, so both tables give the same actions for the same controls.
  InputActionTableRows t = make_chinese_table();
  for (int row : {14, 19, 20, 21}) t[row].name = "往前跑";
  for (int row : {16, 60, 61}) t[row].name = "变成Valderan";
  for (int row : {31, 32, 33}) t[row].name = "改变视角";
  t[69].name = "十字键";
  return t;
}

// dwSize and dwActionSize of DIACTIONFORMATA and DIACTIONA; 4 data bytes per action.
constexpr uint32_t kFormatSize = 328;
constexpr uint32_t kActionSize = 40;
constexpr input::Guid kActionMapGuid = {
    0xFDFB4372, 0xDEA5, 0x404E, {0x90, 0xD1, 0xC9, 0x6D, 0x7E, 0xDF, 0xB2, 0x2B}};
constexpr uint32_t kGenreFightingThirdPerson = 0x0A000000;  // DIVIRTUAL_FIGHTING_THIRDPERSON
constexpr uint32_t kBufferSize = 16;
// InputApplyEvent multiplies axis data by 0.01, so this range becomes -1.0 to 1.0 there. Changing
// the range means changing that factor too.
constexpr int32_t kAxisMin = -100, kAxisMax = 100;
constexpr uint32_t kDeadZone = 500;
constexpr int kEventsPerRead = 10;
constexpr size_t kListGrowth = 10;

// Maps -1..1 onto a byte with 128 as the centre: -1 gives 0, 0 gives 128 and 0.5 gives 192. Full
// deflection gives 256, which the clamp brings back to 255 instead of letting it wrap to 0.
uint8_t stick_byte(float axis) {
  const int v = int((axis + 1.0f) * 128.0f);
  return uint8_t(v < 0 ? 0 : (v > 255 ? 255 : v));
}

// Up and down (or left and right) steer one stick axis: one of them pushes it fully, both
// together leave it centred.
void steer(uint8_t& byte, bool toward_low, bool toward_high) {
  // With neither direction held no branch runs, and the byte keeps the analogue value the caller
  // stored in it.
  if (toward_low && toward_high) {
    byte = 128;
  } else if (toward_low) {
    byte = 0;
  } else if (toward_high) {
    byte = 255;
  }
}

}  // namespace

const InputActionTableRows& InputActionTable(uint8_t language_code) {
  // Both variants are built on the first call and live until the program ends, so the returned
  // reference stays valid and repeated calls copy nothing.
  static const InputActionTableRows chinese = make_chinese_table();
  static const InputActionTableRows japanese = make_japanese_table();
  if (language_code == 1) return japanese;
  if (language_code == 9 || language_code == 10) return chinese;
  return kGeneralTable;
}

input::ActionFormat InputMakeActionFormat(uint8_t language_code) {
  input::ActionFormat f;
  f.size = kFormatSize;
  f.action_size = kActionSize;
  // 70 actions at 4 bytes each make 280.
  f.data_size = kInputActionCount * 4;
  f.action_map_guid = kActionMapGuid;
  f.genre = kGenreFightingThirdPerson;
  f.buffer_size = kBufferSize;
  f.axis_min = kAxisMin;
  f.axis_max = kAxisMax;
  f.action_map = "Valderan3 PC";
  for (const InputAction& a : InputActionTable(language_code)) {
    f.actions.push_back({a.app_data, a.semantic, 0, a.name});
  }
  return f;
}

namespace {

// Ties a button action to its flag in InputActionState and to its debug line, whose one %d takes
// the pressed state. A row's index also serves as its bit number in InputTapLatch. Sticks, the hat
// and the configuration request have no row and are handled by the switch in InputApplyEvent.
struct ButtonFlag {
  uint32_t id;
  bool InputActionState::*flag;
  const char* line;
};
constexpr ButtonFlag kButtonFlags[] = {
    {kActTriangle, &InputActionState::triangle, "triangle %d\n"},
    {kActLeft, &InputActionState::left, "left %d\n"},
    {kActRight, &InputActionState::right, "right %d\n"},
    {kActUp, &InputActionState::up, "up %d\n"},
    {kActDown, &InputActionState::down, "down %d\n"},
    {kActOk, &InputActionState::ok, "ok %d\n"},
    {kActSquare, &InputActionState::square, "square %d\n"},
    {kActNo, &InputActionState::no, "no %d\n"},
    {kActL1, &InputActionState::l1, "L1 %d\n"},
    {kActL2, &InputActionState::l2, "L2 %d\n"},
    {kActR1, &InputActionState::r1, "R1 %d\n"},
    {kActR2, &InputActionState::r2, "R2 %d\n"},
    {kActR3, &InputActionState::r3, "R3 %d\n"},
    {kActStart, &InputActionState::start, "start %d\n"},
    {kActSelect, &InputActionState::select, "select %d\n"},
    {kActViewChange, &InputActionState::view_change, "CV %d\n"},
};

static_assert(std::size(kButtonFlags) <= 32, "the tap latch keeps one bit per button row");

// The row of a button action, or -1.
int button_row(uint32_t app_data) {
  for (size_t i = 0; i < std::size(kButtonFlags); ++i) {
    if (kButtonFlags[i].id == app_data) return int(i);
  }
  // Callers take -1 to mean that the action is not a plain button, so the latch leaves it alone.
  return -1;
}

}  // namespace

void InputApplyEvent(InputActionState& s, const input::ActionEvent& event) {
  const bool pressed = event.data == input::kButtonDown;
  // The data word is read as signed before scaling: 0xFFFFFFCE is -50 and becomes -0.5.
  const float axis = float(int32_t(event.data)) * 0.01f;
  if (const int row = button_row(event.app_data); row >= 0) {
    // Any data other than kButtonDown counts as a release.
    s.*kButtonFlags[row].flag = pressed;
    DbgPrintf(kButtonFlags[row].line, int(pressed));
    return;
  }
  switch (event.app_data) {
    case kActConfigure:
      // Only a press acts here. The release does not take the request back; it stands until
      // ResetState clears it.
      if (pressed) s.configure = true;
      break;
    case kActLeftStickY:
      s.left_stick_y = axis;
      break;
    case kActLeftStickX:
      s.left_stick_x = axis;
      break;
    case kActRightStickX:
      s.right_stick_x = axis;
      DbgPrintf("pad0 %d %f\n", int(pressed), double(axis));
      break;
    case kActRightStickY:
      s.right_stick_y = axis;
      DbgPrintf("1 %d %f\n", int(pressed), double(axis));
      break;
    case kActPov:
      // Data of 0xFFFFFFFF turns into -1, the same value as the initial state, which
      // InputBuildPadRecord treats as no direction.
      s.pov = int32_t(event.data);
      DbgPrintf("pov %d\n", s.pov);
      break;
    default:
      break;
  }
}

void InputTapLatch::begin_poll(InputActionState& s) {
  // Carries out the releases held back by the previous poll. This has to happen before the new
  // events are applied, or it would wipe out a fresh press of the same button.
  for (size_t row = 0; row < std::size(kButtonFlags); ++row) {
    if (deferred & (1u << row)) s.*kButtonFlags[row].flag = false;
  }
  // Both masks describe a single poll, so a press from an earlier one no longer delays its
  // release.
  pressed = deferred = 0;
}

void InputTapLatch::apply(InputActionState& s, const input::ActionEvent& event) {
  // The event is applied plainly first; a release has therefore already cleared the flag when the
  // code below decides whether to set it again.
  InputApplyEvent(s, event);
  const int row = button_row(event.app_data);
  if (row < 0) return;
  const uint32_t bit = 1u << row;
  if (event.data == input::kButtonDown) {
    pressed |= bit;
    // A new press cancels the waiting release. Press, release, press within one poll leaves the
    // button held, and the next begin_poll does not clear it.
    deferred &= ~bit;
  } else if (pressed & bit) {
    // Press and release came in the same poll, so the flag goes back to true for this frame and
    // the next begin_poll clears it. A release whose press came in an earlier poll skips this
    // branch and takes effect at once.
    s.*kButtonFlags[row].flag = true;
    deferred |= bit;
  }
}

InputPadRecord InputBuildPadRecord(const InputActionState& s, bool active) {
  InputPadRecord r = {0, 128, 128, 128, 128, {}};
  // An inactive device reports no buttons and centred sticks, whatever the state holds.
  if (!active) return r;
  struct Bit {
    bool InputActionState::*flag;
    uint16_t bit;
  };
  // up, down, left, right and view_change are missing on purpose: they have no fixed button, and
  // the code at the end of the function decides where the directions go.
  static constexpr Bit kBits[] = {
      {&InputActionState::ok, pad_bits::kOk},
      {&InputActionState::no, pad_bits::kNo},
      {&InputActionState::square, pad_bits::kSquare},
      {&InputActionState::triangle, pad_bits::kTriangle},
      {&InputActionState::r1, pad_bits::kR1},
      {&InputActionState::r2, pad_bits::kR2},
      {&InputActionState::l1, pad_bits::kL1},
      {&InputActionState::l2, pad_bits::kL2},
      {&InputActionState::r3, pad_bits::kR3},
      {&InputActionState::start, pad_bits::kStart},
      {&InputActionState::select, pad_bits::kSelect},
  };
  for (const Bit& b : kBits) {
    if (s.*b.flag) r.buttons |= b.bit;
  }
  // The hat's eight directions are the console's directional buttons; readings between them
  // set nothing.
  static constexpr struct {
    // Hundredths of a degree clockwise from up. A diagonal carries the bits of both neighbours:
    // 13500 gives 0x60, which is 0x20 for 9000 together with 0x40 for 18000.
    int32_t pov;
    uint16_t bits;
  } kPov[] = {{0, 0x10},     {4500, 0x30},  {9000, 0x20},  {13500, 0x60},
              {18000, 0x40}, {22500, 0xC0}, {27000, 0x80}, {31500, 0x90}};
  if (s.pov >= 0) {
    for (const auto& p : kPov) {
      if (p.pov == s.pov) r.buttons |= p.bits;
    }
  }
  // The analogue values go in first, since steer below overwrites a stick byte only when a
  // direction is held.
  r.right_x = stick_byte(s.right_stick_x);
  r.right_y = stick_byte(s.right_stick_y);
  r.left_x = stick_byte(s.left_stick_x);
  r.left_y = stick_byte(s.left_stick_y);
  // Directions normally push the left stick. With view_change held they become directional
  // buttons, and with r1 held as well they push the right stick; r1 still sets its own button bit.
  // Low values are up and left, hence the argument order.
  if (!s.view_change) {
    steer(r.left_y, s.up, s.down);
    steer(r.left_x, s.left, s.right);
  } else if (s.r1) {
    steer(r.right_y, s.up, s.down);
    steer(r.right_x, s.left, s.right);
  } else {
    if (s.up) r.buttons |= pad_bits::kUp;
    if (s.down) r.buttons |= pad_bits::kDown;
    if (s.right) r.buttons |= pad_bits::kRight;
    if (s.left) r.buttons |= pad_bits::kLeft;
  }
  return r;
}

// ---------------------------------------------------------------------------------------------
// Manager

HRESULT InputOnDeviceAdded(input::Device& device, std::unique_ptr<InputDeviceRecord>& record,
                           void*) {
  device.set_dead_zone(kDeadZone);
  // The nothrow form turns a failed allocation into a null record and so into E_FAIL, instead of
  // an exception passing through the manager.
  record.reset(new (std::nothrow) InputDeviceRecord());
  return record ? S_OK : E_FAIL;
}

HRESULT InputManagerAddDevice(InputDeviceManager& m, std::shared_ptr<input::Device> device) {
  // The device is released before it gets its map, the same order as in
  // InputManagerSetActionFormat.
  device->unacquire();
  if (m.count >= m.capacity) {
    // capacity and count shadow the vector's own reserve and size and must move with it. The
    // eleventh device, for instance, raises capacity from 10 to 20.
    m.capacity += kListGrowth;
    m.devices.reserve(m.capacity);
  }
  device->set_action_map(m.format, m.bindings);
  InputDeviceManager::Entry entry{device, nullptr};
  if (m.add_device) {
    const HRESULT hr = m.add_device(*device, entry.record, m.add_device_param);
    // A refusal by the callback returns before the entry is stored, so the device is not listed
    // and count stays right.
    if (FAILED(hr)) return hr;
  }
  m.devices.push_back(std::move(entry));
  ++m.count;
  return S_OK;
}

static HRESULT enumerate(InputDeviceManager& m) {
  // Devices are released before their entries go, because another holder of the shared pointer
  // could keep one alive.
  for (auto& e : m.devices) e.device->unacquire();
  m.devices.clear();
  m.count = 0;
  if (!m.input) return S_OK;
  for (auto& device : m.input->enum_devices(m.format, m.bindings)) {
    const HRESULT hr = InputManagerAddDevice(m, device);
    // The first failure ends the enumeration; devices added before it stay in the list.
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

HRESULT InputManagerSetActionFormat(InputDeviceManager& m, const input::ActionFormat& format,
                                    bool reenumerate) {
  m.format = format;
  // The bindings must be loaded before either path below, as both hand m.bindings to the devices.
  m.bindings = input::load_bindings(format, os::settings_file_path());
  if (reenumerate) return enumerate(m);
  for (auto& e : m.devices) {
    e.device->unacquire();
    e.device->set_action_map(m.format, m.bindings);
  }
  return S_OK;
}

// ConfigureDevices with our dialog: after an edit the player's map is saved for the user and
// every device is enumerated again with it.
static HRESULT configure(InputDeviceManager& m, const InputDeviceHost& host) {
  for (auto& e : m.devices) e.device->unacquire();
  if (!m.input || !host.configure) return E_FAIL;
  // The dialog works on a copy, so a cancelled or failed run leaves the active bindings as they
  // were.
  input::Bindings edited = m.bindings;
  switch (host.configure(m.format, edited, m.window)) {
    case InputConfigResult::Failed:
      return E_FAIL;
    case InputConfigResult::Cancelled:
      // Nothing has to be restored here, although the devices were released above: Poll acquires
      // each one again every frame.
      return S_OK;
    case InputConfigResult::Edited:
      break;
  }
  // A map that cannot be saved still holds for this run.
  input::save_bindings(m.format, edited, os::settings_file_path());
  // Has to precede enumerate, which reads m.bindings for the device search and for each device's
  // map.
  m.bindings = std::move(edited);
  return enumerate(m);
}

// ---------------------------------------------------------------------------------------------
// Device

InputDevice::~InputDevice() {
  // The manager is null when Create was never called. It is destroyed after this body, and its
  // device entries go before its input system because they are declared later.
  if (manager_) {
    for (auto& e : manager_->devices) e.device->unacquire();
  }
}

HRESULT InputDevice::Create(SDL_Window* window, uint8_t language_code) {
  window_ = window;
  format_ = InputMakeActionFormat(language_code);
  manager_.reset(new (std::nothrow) InputDeviceManager());
  if (!manager_) return E_OUTOFMEMORY;
  manager_->window = window;
  manager_->capacity = kListGrowth;
  manager_->devices.reserve(manager_->capacity);
  // The callback must be in place before InputManagerSetActionFormat, which already adds devices
  // and calls it for each.
  manager_->add_device = InputOnDeviceAdded;
  manager_->input = input::System::create(window, host_.watch_sdl_events);
  if (!manager_->input) return E_FAIL;
  // The result is not passed on, so Create succeeds even when no device could be added; Poll then
  // goes through whatever list there is.
  InputManagerSetActionFormat(*manager_, format_, true);
  active_ = true;
  return S_OK;
}

HRESULT InputDevice::Poll() {
  // The first call starts from a clean state, dropping anything set earlier, including a
  // configuration request.
  if (!polled_) {
    polled_ = true;
    ResetState();
  }
  if (!manager_) return S_OK;
  // Runs once per poll, ahead of all devices, so the latch treats their events as one sequence.
  taps_.begin_poll(state_);
  input::ActionEvent events[kEventsPerRead];
  for (auto& e : manager_->devices) {
    // A device that cannot be acquired (no focus, unplugged) is skipped this frame.
    if (!e.device->acquire() || !e.device->poll()) continue;
    const int n = e.device->get_device_data(events, kEventsPerRead);
    for (int i = 0; i < n; ++i) taps_.apply(state_, events[i]);
  }
  // Built even if no device could be read, in which case held buttons persist. While inactive,
  // events still update the state and only the record is neutral.
  record_ = InputBuildPadRecord(state_, active_);
  // Comes last because Configure resets the state; this frame's record is already complete. The
  // call returns when the host's dialog does, and its result becomes that of Poll.
  if (state_.configure) return Configure();
  return S_OK;
}

HRESULT InputDevice::Configure() {
  // Without this reset the flag would still be set at the next Poll and the dialog would open
  // again.
  ResetState();  // also clears the request
  // The dialog is a window of its own: full screen gives way to windowed, and stays so.
  if (host_.is_windowed && !host_.is_windowed() && host_.toggle_full_screen) {
    host_.toggle_full_screen();
  }
  for (auto& e : manager_->devices) e.record.reset();
  return configure(*manager_, host_);
}

int InputDevice::GetPadRecord(uint8_t* out) {
  // Hands out the result of the latest Poll, or the centred initial record before the first; out
  // needs room for the whole record.
  std::memcpy(out, &record_, sizeof record_);
  return 0;
}

// The configuration request goes with the rest: a request from before a focus change is not
// carried out after it.
void InputDevice::ResetState() {
  // record_ is left alone, so GetPadRecord keeps returning the previous frame until Poll rebuilds
  // it.
  state_ = InputActionState{};
  taps_ = InputTapLatch{};
}

// Takes effect in the record with the next Poll.
void InputDevice::SetActive(bool active) { active_ = active; }

// Only sets the flag, so the caller is not held up by the dialog.
void InputDevice::RequestConfiguration() { state_.configure = true; }

// The caller owns the object, which still needs Create; AppInputDevice is not set here.
InputDevice* CreateInputDevice() { return new (std::nothrow) InputDevice(); }

void InputRequestConfiguration() {
  if (AppInputDevice) AppInputDevice->RequestConfiguration();
}
