#pragma once
// DirectInput 8's action mapping over SDL2. The system stands for the DirectInput object: it
// knows the keyboard, the mouse and every game controller, hands out the devices an action map
// binds, and turns SDL's events into buffered action events on those devices. Devices are
// non-exclusive foreground devices: while the window has no focus they cannot be acquired and
// gather nothing. Events reach the system through SDL's event watch or, in tests, handle_event.
#include <SDL_events.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/input/action_map.h"

struct SDL_Window;
struct _SDL_GameController;

namespace input {

enum class DeviceKind : uint8_t { Keyboard, Mouse, Pad };

class System;

// One device (IDirectInputDevice8): its action map, its buffer and its acquisition.
class Device {
 public:
  Device(System* system, DeviceKind kind, int32_t instance_id, std::string name);
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;

  DeviceKind kind() const { return kind_; }
  const std::string& name() const { return name_; }
  int32_t instance_id() const { return instance_id_; }  // the SDL joystick id of a pad, else -1

  // BuildActionMap and SetActionMap in one: every row whose control this device has is bound
  // to it. Returns the number of rows bound. Unacquires the device.
  int set_action_map(const ActionFormat& format, const Bindings& bindings);
  int bound_rows() const;
  // DIPROP_DEADZONE in 0-10000 of an axis's travel.
  void set_dead_zone(uint32_t dead_zone);

  // False while the window has no focus or the device is gone.
  bool acquire();
  void unacquire();
  bool acquired() const;
  // True when acquired; the events are already buffered.
  bool poll();
  // GetDeviceData: moves up to max buffered events, oldest first, into out and returns how
  // many; -1 when the device is not acquired. A full buffer drops its oldest event, so the
  // latest state of every action is never lost.
  int get_device_data(ActionEvent* out, int max);

  // The events a control's change gives (used by the system; values as SDL reports them: a
  // button 0 or 1, an axis -32768..32767, a hat in hundredths of a degree or -1).
  void on_control(Control control, int32_t value);
  void detach();
  bool attached() const;

 private:
  friend class System;
  // The focus went: acquisition and buffer go with it (the system holds its lock).
  void lose_acquisition();

  struct Binding {
    Control control;
    uint32_t app_data;
    ControlClass row_class;
  };
  uint32_t axis_value(int32_t raw) const;
  void queue(uint32_t app_data, uint32_t data);

  System* system_;
  DeviceKind kind_;
  int32_t instance_id_;
  std::string name_;
  std::vector<Binding> bindings_;
  uint32_t buffer_size_ = 0;
  int32_t axis_min_ = -1000, axis_max_ = 1000;
  uint32_t dead_zone_ = 0;
  bool acquired_ = false;
  bool attached_ = true;
  std::deque<ActionEvent> buffer_;
  // Last value given per control, so only changes make events.
  std::vector<std::pair<Control, uint32_t>> last_;
};

class System {
 public:
  // DirectInput8Create: starts SDL's game-controller subsystem and opens the controllers that
  // are attached. Null when SDL cannot start it. With watch_events every SDL event is seen as
  // it is queued, so nobody has to forward them; tests pass false and call handle_event.
  static std::unique_ptr<System> create(SDL_Window* window, bool watch_events);
  ~System();
  System(const System&) = delete;
  System& operator=(const System&) = delete;

  // EnumDevicesBySemantics for attached devices: every device that binds at least one row,
  // the keyboard first, then the mouse, then the pads. Controllers attached since the last
  // enumeration are opened first.
  std::vector<std::shared_ptr<Device>> enum_devices(const ActionFormat& format,
                                                    const Bindings& bindings);
  const std::vector<std::shared_ptr<Device>>& devices() const { return devices_; }

  void handle_event(const SDL_Event& event);

  // A pad known by its SDL joystick id; tests attach pads that SDL never opened.
  std::shared_ptr<Device> attach_pad(int32_t instance_id, const std::string& name);
  void detach_pad(int32_t instance_id);

  bool focused() const;
  void set_focused(bool focused);

  std::mutex& mutex() { return mutex_; }
  uint32_t next_sequence() { return ++sequence_; }

 private:
  System(SDL_Window* window, bool watch_events);
  static int event_watch(void* self, SDL_Event* event);
  void open_controllers();
  void handle_locked(const SDL_Event& event);
  Device* pad(int32_t instance_id);
  struct PadState {
    int32_t instance_id;
    bool up = false, down = false, left = false, right = false;
    bool trigger[2] = {false, false};
  };
  PadState* pad_state(int32_t instance_id);

  SDL_Window* window_;
  bool watching_;
  bool focused_;
  std::mutex mutex_;
  uint32_t sequence_ = 0;
  std::vector<std::shared_ptr<Device>> devices_;
  std::vector<_SDL_GameController*> controllers_;
  std::vector<PadState> pad_states_;
};

// The hat reading of four d-pad buttons: hundredths of a degree clockwise from up, or -1 when
// none (or only opposite ones) are held.
int32_t pov_from_dpad(bool up, bool down, bool left, bool right);

}  // namespace input
