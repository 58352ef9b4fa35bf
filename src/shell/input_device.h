#pragma once
// The input device: the player's keyboard, mouse and game controllers through the action map
// "Valderan3 PC", read once per frame into the console pad's record that the pad library hands
// to the game.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/input/action_map.h"
#include "platform/input/input_system.h"
#include "sdk/pad2.h"
#include "shell/framework_core.h"
#include "shell/input_config_dialog.h"

struct SDL_Window;

// Action ids (the app-data of each action).
enum InputActionId : uint32_t {
  kActTriangle = 1,
  kActConfigure = 2,
  kActLeft = 3,
  kActRight = 4,
  kActUp = 5,
  kActDown = 6,
  kActLeftStickY = 7,
  kActLeftStickX = 8,
  kActRightStickX = 9,
  kActRightStickY = 10,
  kActOk = 11,
  kActSquare = 12,
  kActNo = 13,
  kActL1 = 14,
  kActL2 = 15,
  kActR1 = 16,
  kActR2 = 17,
  kActR3 = 18,
  kActStart = 19,
  kActSelect = 20,
  kActViewChange = 21,
  kActPov = 22,
};

// One DIACTION of the tables.
struct InputAction {
  uint32_t app_data;
  uint32_t semantic;
  const char* name;  // UTF-8
};
inline constexpr int kInputActionCount = 70;
using InputActionTableRows = std::array<InputAction, kInputActionCount>;

// The table of a language code: 1 Japanese, 9 and 10 Chinese, every other code the general one.
const InputActionTableRows& InputActionTable(uint8_t language_code);

// The action format of a language code, filled as the device fills it.
input::ActionFormat InputMakeActionFormat(uint8_t language_code);

struct InputActionState {
  float left_stick_y = 0, left_stick_x = 0, right_stick_x = 0, right_stick_y = 0;
  bool configure = false;
  bool right = false, left = false, up = false, down = false;
  bool ok = false, no = false, square = false, triangle = false, r1 = false, r2 = false, l1 = false,
       l2 = false, start = false, select = false, r3 = false;
  bool view_change = false;
  int32_t pov = -1;
};

// Builds the record from the action state as one frame's poll does.
InputPadRecord InputBuildPadRecord(const InputActionState& state, bool active);
// Applies one buffered event by its action id; prints the action's debug line.
void InputApplyEvent(InputActionState& state, const input::ActionEvent& event);

// A button pressed and released between two polls would be lost to a frame that reads only
// the final state, and a slow frame outlasts a quick tap: such a release waits for the next
// poll, so one frame sees the press and the next the release. Presses that span a poll are
// untouched, and the last event of a frame still wins for everything else.
struct InputTapLatch {
  uint32_t pressed = 0;   // button rows pressed during this poll
  uint32_t deferred = 0;  // button rows whose release the next poll applies
  void begin_poll(InputActionState& state);
  void apply(InputActionState& state, const input::ActionEvent& event);
};

// The per-device record that comes with every device; nothing reads it.
struct InputDeviceRecord {
  uint8_t bytes[24] = {};
};

// The action-mapping device manager.
struct InputDeviceManager {
  using AddDeviceCallback = HRESULT (*)(input::Device& device,
                                        std::unique_ptr<InputDeviceRecord>& record, void* param);
  struct Entry {
    std::shared_ptr<input::Device> device;
    std::unique_ptr<InputDeviceRecord> record;
  };

  SDL_Window* window = nullptr;
  const char* user_name = nullptr;
  std::unique_ptr<input::System> input;  // null when it could not be created
  input::ActionFormat format;
  input::Bindings bindings;
  std::vector<Entry> devices;
  size_t capacity = 0;
  size_t count = 0;
  AddDeviceCallback add_device = nullptr;
  void* add_device_param = nullptr;
};

// Copies the format and takes the player's bindings of it from the settings file; with
// re-enumeration every device is released and the devices the map binds are added again,
// otherwise the devices keep their place and get the map again.
HRESULT InputManagerSetActionFormat(InputDeviceManager& manager, const input::ActionFormat& format,
                                    bool reenumerate);
HRESULT InputManagerAddDevice(InputDeviceManager& manager, std::shared_ptr<input::Device> device);
// The add-device callback: dead zone 500 and a zeroed per-device record.
HRESULT InputOnDeviceAdded(input::Device& device, std::unique_ptr<InputDeviceRecord>& record,
                           void* param);

// What the device needs of the program around it; tests give their own.
struct InputDeviceHost {
  std::function<bool()> is_windowed = ShellIsWindowed;
  std::function<HRESULT()> toggle_full_screen = ShellToggleFullScreen;
  std::function<InputConfigResult(const input::ActionFormat&, input::Bindings&, SDL_Window*)>
      configure = InputConfigDialogRun;
  // Events come from SDL's queue; tests inject them and pass false.
  bool watch_sdl_events = true;
};

// The pad library reads the device through Pad2Source; the application registers it there.
class InputDeviceBase : public Pad2Source {
 public:
  // The language code chooses the action table (InputActionTable).
  virtual HRESULT Create(SDL_Window* window, uint8_t language_code) = 0;
  virtual HRESULT Poll() = 0;
  virtual void ResetState() = 0;
  virtual void SetActive(bool active) = 0;
  virtual void RequestConfiguration() = 0;
};

class InputDevice : public InputDeviceBase {
 public:
  InputDevice() = default;
  explicit InputDevice(InputDeviceHost host) : host_(std::move(host)) {}
  ~InputDevice() override;

  HRESULT Create(SDL_Window* window, uint8_t language_code) override;
  HRESULT Poll() override;
  // Copies the 16-byte record to out; 0.
  int GetPadRecord(uint8_t* out) override;
  void ResetState() override;
  void SetActive(bool active) override;
  void RequestConfiguration() override;

  const InputPadRecord& pad_record() const { return record_; }
  const InputActionState& action_state() const { return state_; }
  const input::ActionFormat& action_format() const { return format_; }
  InputDeviceManager* manager() { return manager_.get(); }
  bool active() const { return active_; }

 private:
  HRESULT Configure();

  InputDeviceHost host_;
  SDL_Window* window_ = nullptr;
  std::unique_ptr<InputDeviceManager> manager_;
  input::ActionFormat format_;
  InputActionState state_;
  InputTapLatch taps_;
  bool active_ = false;
  bool polled_ = false;
  // Centred from the start: a record of zeros would read as both sticks pushed up and left.
  InputPadRecord record_ = {0, 128, 128, 128, 128, {}};
};

// Null when out of memory.
InputDevice* CreateInputDevice();

// The application's input device (owned by the application main), null until it exists.
extern InputDeviceBase* AppInputDevice;

// For the game's options menu: asks the input device, when there is one, for the dialog.
void InputRequestConfiguration();
