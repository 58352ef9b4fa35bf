/*
 * Turns SDL events into buffered action events per device. handle_event takes focus changes and
 * pad removals itself and passes the rest, under the system's mutex, to handle_locked, which finds
 * the device and calls on_control. That scales the value, drops it if nothing changed and queues
 * one event for each row bound to the control, until get_device_data drains them. The System's one
 * mutex also guards the devices' maps and buffers, so a Device method that locks needs its System
 * alive. Callers enumerate first, which sets the map, then acquire, then read.
 */
#include "platform/input/input_system.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace input {
namespace {

// A trigger counts as a pressed button beyond half its travel.
constexpr int32_t kTriggerPressed = 16384;

}  // namespace

// Opposite buttons cancel out, and v and h plus one index the table: up with right gives v = -1, h
// = 1, so kTable[0][2] = 4500. The early return keeps the middle entry from being read.
int32_t pov_from_dpad(bool up, bool down, bool left, bool right) {
  const int v = up == down ? 0 : (up ? -1 : 1);       // -1 up, 1 down
  const int h = left == right ? 0 : (left ? -1 : 1);  // -1 left, 1 right
  if (v == 0 && h == 0) return -1;
  static constexpr int32_t kTable[3][3] = {
      {31500, 0, 4500},       // up-left, up, up-right
      {27000, -1, 9000},      // left, -, right
      {22500, 18000, 13500},  // down-left, down, down-right
  };
  return kTable[v + 1][h + 1];
}

// ---------------------------------------------------------------------------------------------
// Device

Device::Device(System* system, DeviceKind kind, int32_t instance_id, std::string name)
    : system_(system), kind_(kind), instance_id_(instance_id), name_(std::move(name)) {}

static bool device_has(DeviceKind kind, Control c) {
  switch (c.kind) {
    case ControlKind::Key:
      return kind == DeviceKind::Keyboard;
    case ControlKind::MouseButton:
      return kind == DeviceKind::Mouse;
    case ControlKind::PadButton:
    case ControlKind::PadAxis:
    case ControlKind::PadPov:
      return kind == DeviceKind::Pad;
    case ControlKind::None:
      break;
  }
  return false;
}

// Replaces the whole map and ends the acquisition, so the caller must acquire again afterwards.
// last_ is kept: a control held across the change gives no event until its value changes.
int Device::set_action_map(const ActionFormat& format, const Bindings& bindings) {
  std::lock_guard lock(system_->mutex());
  acquired_ = false;
  buffer_.clear();
  bindings_.clear();
  buffer_size_ = format.buffer_size;
  axis_min_ = format.axis_min;
  axis_max_ = format.axis_max;
  const Bindings defaults = default_bindings(format);
  for (size_t i = 0; i < format.actions.size(); ++i) {
    // Rows beyond the end of bindings fall back to their defaults, so an empty list means the
    // default map.
    const Control c = i < bindings.size() ? bindings[i] : defaults[i];
    // A row keeps the class its semantic gives, default or none: an axis row never reads a key.
    const ControlClass row_class = semantic_class(format.actions[i].semantic);
    // A row bound to None stops here too, since device_has is false for it on every device.
    if (!device_has(kind_, c) || c.control_class() != row_class) continue;
    bindings_.push_back({c, format.actions[i].app_data, row_class});
  }
  return int(bindings_.size());
}

int Device::bound_rows() const {
  std::lock_guard lock(system_->mutex());
  return int(bindings_.size());
}

void Device::set_dead_zone(uint32_t dead_zone) {
  std::lock_guard lock(system_->mutex());
  // The cap keeps dz at 1.0 or less in axis_value. At exactly 10000 every reading counts as
  // centred, so the division by 1.0 - dz is never reached with zero.
  dead_zone_ = std::min<uint32_t>(dead_zone, 10000);
}

// Regaining the focus does not restore an acquisition; the owner has to call this again after each
// loss.
bool Device::acquire() {
  std::lock_guard lock(system_->mutex());
  if (!attached_ || !system_->focused()) return false;
  acquired_ = true;
  return true;
}

void Device::unacquire() {
  std::lock_guard lock(system_->mutex());
  acquired_ = false;
  buffer_.clear();
}

bool Device::acquired() const {
  std::lock_guard lock(system_->mutex());
  return acquired_;
}

bool Device::poll() { return acquired(); }

// Returns 0 when acquired with nothing buffered, which is distinct from -1. Events beyond max stay
// queued for the next call.
int Device::get_device_data(ActionEvent* out, int max) {
  std::lock_guard lock(system_->mutex());
  if (!acquired_) return -1;
  int n = 0;
  while (n < max && !buffer_.empty()) {
    out[n++] = buffer_.front();
    buffer_.pop_front();
  }
  return n;
}

// Takes no lock, because detach_pad calls it with the mutex already held. A caller may still own
// the Device afterwards, but acquire() then fails for good.
void Device::detach() {
  attached_ = false;
  acquired_ = false;
  buffer_.clear();
}

bool Device::attached() const { return attached_; }

// Unlike unacquire(), this also forgets last_. A key released after the focus returns then
// compares equal to its rest value and gives no stray release.
void Device::lose_acquisition() {
  acquired_ = false;
  buffer_.clear();
  // What was held when the focus went is not known to be held any more.
  last_.clear();
}

// Maps a raw reading to the format's range. With a dead zone of 2000 and a range of -1000..1000,
// raw 16384 gives f = 0.5, rescaled to (0.5 - 0.2) / 0.8 = 0.375, hence 375. The clamp is for
// -32768, which would land just below -1.
uint32_t Device::axis_value(int32_t raw) const {
  double f = std::clamp(raw / 32767.0, -1.0, 1.0);
  const double dz = dead_zone_ / 10000.0;
  const double mag = std::fabs(f);
  // DirectInput's dead zone: inside it the axis is centred, outside the travel is rescaled so
  // the value still reaches the ends.
  f = mag <= dz ? 0.0 : std::copysign((mag - dz) / (1.0 - dz), f);
  const double span = double(axis_max_) - double(axis_min_);
  // Negative results travel as their two's complement bits, so a reader casts the data back to
  // int32_t.
  return uint32_t(int32_t(std::lround(axis_min_ + (f + 1.0) * 0.5 * span)));
}

// Needs the system's mutex held, as the buffer and the sequence counter are shared. The counter
// spans all devices, so events read from different devices can be put in order.
void Device::queue(uint32_t app_data, uint32_t data) {
  if (!acquired_) return;
  if (buffer_size_ == 0) return;
  if (buffer_.size() >= buffer_size_) buffer_.pop_front();
  buffer_.push_back({app_data, data, system_->next_sequence()});
}

// last_ is updated even while the device is not acquired, since only queue() checks that: a key
// pressed before acquire() gives no press, yet its release afterwards is queued.
void Device::on_control(Control control, int32_t value) {
  if (!attached_) return;
  uint32_t data = 0;
  switch (control.control_class()) {
    case ControlClass::Button:
      data = value ? kButtonDown : 0;
      break;
    case ControlClass::Axis:
      data = axis_value(value);
      break;
    case ControlClass::Pov:
      data = value < 0 ? kPovCentred : uint32_t(value);
      break;
    case ControlClass::None:
      return;
  }
  auto it = std::find_if(last_.begin(), last_.end(),
                         [&](const auto& entry) { return entry.first == control; });
  if (it == last_.end()) {
    // The first reading of an axis at rest or a hat at rest is no change.
    const uint32_t rest = control.control_class() == ControlClass::Axis  ? axis_value(0)
                          : control.control_class() == ControlClass::Pov ? kPovCentred
                                                                         : 0;
    it = last_.insert(last_.end(), {control, rest});
  }
  // Compares scaled data, not raw values, so stick jitter inside the dead zone gives no events.
  if (it->second == data) return;
  it->second = data;
  for (const Binding& b : bindings_) {
    if (b.control == control) queue(b.app_data, data);
  }
}

// ---------------------------------------------------------------------------------------------
// System

std::unique_ptr<System> System::create(SDL_Window* window, bool watch_events) {
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return nullptr;
  return std::unique_ptr<System>(new System(window, watch_events));
}

System::System(SDL_Window* window, bool watch_events)
    : window_(window), watching_(watch_events), focused_(true) {
  // Without a window there is no focus to ask about, and the system starts out focused.
  if (window_) focused_ = (SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS) != 0;
  // handle_locked reaches the keyboard as devices_[0] and the mouse as devices_[1], so these two
  // must stay first and in this order.
  devices_.push_back(std::make_shared<Device>(this, DeviceKind::Keyboard, -1, "Keyboard"));
  devices_.push_back(std::make_shared<Device>(this, DeviceKind::Mouse, -1, "Mouse"));
  if (watching_) {
    open_controllers();
    SDL_AddEventWatch(&System::event_watch, this);
  }
}

System::~System() {
  // The watch goes first, so that SDL no longer calls into the object while the rest is taken
  // down.
  if (watching_) SDL_DelEventWatch(&System::event_watch, this);
  for (SDL_GameController* c : controllers_) SDL_GameControllerClose(c);
  for (auto& d : devices_) d->detach();
  SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

// SDL may call this on whichever thread queues the event, hence the mutex. It ignores the return
// value of a watch.
int System::event_watch(void* self, SDL_Event* event) {
  static_cast<System*>(self)->handle_event(*event);
  return 0;
}

// Must be called without the mutex held: attach_pad locks it, and std::mutex is not recursive.
void System::open_controllers() {
  std::erase_if(controllers_, [](SDL_GameController* c) {
    if (SDL_GameControllerGetAttached(c)) return false;
    SDL_GameControllerClose(c);
    return true;
  });
  const int count = SDL_NumJoysticks();
  for (int i = 0; i < count; ++i) {
    if (!SDL_IsGameController(i)) continue;
    const int32_t id = SDL_JoystickGetDeviceInstanceID(i);
    // The index i can shift as controllers come and go; the instance id stays with one connection,
    // so it tells which are already open.
    if (pad(id)) continue;
    SDL_GameController* c = SDL_GameControllerOpen(i);
    if (!c) continue;
    controllers_.push_back(c);
    const char* name = SDL_GameControllerName(c);
    attach_pad(id, name ? name : "Game controller");
  }
}

std::vector<std::shared_ptr<Device>> System::enum_devices(const ActionFormat& format,
                                                          const Bindings& bindings) {
  if (watching_) open_controllers();
  std::vector<std::shared_ptr<Device>> found;
  std::vector<std::shared_ptr<Device>> all;
  {
    std::lock_guard lock(mutex_);
    for (auto& d : devices_) {
      if (d->attached()) all.push_back(d);
    }
  }
  // Works on a copy outside the lock because set_action_map takes the same mutex. Devices that
  // bind no row still lose their old map and acquisition.
  for (auto& d : all) {
    if (d->set_action_map(format, bindings) > 0) found.push_back(d);
  }
  return found;
}

std::shared_ptr<Device> System::attach_pad(int32_t instance_id, const std::string& name) {
  std::lock_guard lock(mutex_);
  auto d = std::make_shared<Device>(this, DeviceKind::Pad, instance_id, name);
  devices_.push_back(d);
  // Device and state are added together, since handle_locked ignores a pad that lacks either.
  pad_states_.push_back({instance_id});
  return d;
}

void System::detach_pad(int32_t instance_id) {
  std::lock_guard lock(mutex_);
  for (auto it = devices_.begin(); it != devices_.end();) {
    if ((*it)->kind() == DeviceKind::Pad && (*it)->instance_id() == instance_id) {
      (*it)->detach();
      it = devices_.erase(it);
    } else {
      ++it;
    }
  }
  std::erase_if(pad_states_, [&](const PadState& p) { return p.instance_id == instance_id; });
  // The SDL controller is closed at the next enumeration, not inside SDL's event watch.
}

bool System::focused() const { return focused_; }

void System::set_focused(bool focused) {
  std::lock_guard lock(mutex_);
  focused_ = focused;
  if (!focused) {
    // A foreground device loses its acquisition with the focus, and with it its buffer.
    for (auto& d : devices_) d->lose_acquisition();
  }
}

Device* System::pad(int32_t instance_id) {
  for (auto& d : devices_) {
    if (d->kind() == DeviceKind::Pad && d->instance_id() == instance_id) return d.get();
  }
  return nullptr;
}

System::PadState* System::pad_state(int32_t instance_id) {
  for (PadState& p : pad_states_) {
    if (p.instance_id == instance_id) return &p;
  }
  return nullptr;
}

void System::handle_event(const SDL_Event& event) {
  // Focus changes and removals are handled before the lock below, because set_focused and
  // detach_pad take it themselves.
  if (event.type == SDL_WINDOWEVENT) {
    if (window_ && event.window.windowID != SDL_GetWindowID(window_)) return;
    if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) set_focused(true);
    if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) set_focused(false);
    return;
  }
  if (event.type == SDL_CONTROLLERDEVICEREMOVED) {
    detach_pad(event.cdevice.which);
    return;
  }
  std::lock_guard lock(mutex_);
  handle_locked(event);
}

void System::handle_locked(const SDL_Event& event) {
  // Input without focus is dropped before it can touch last_ or the pad states.
  if (!focused_) return;
  switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      if (event.key.repeat) return;
      const uint8_t dik = dik_from_scancode(event.key.keysym.scancode);
      if (dik == 0) return;
      devices_[0]->on_control({ControlKind::Key, dik}, event.type == SDL_KEYDOWN);
      return;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      // Skips the mouse events SDL synthesises from touches.
      if (event.button.which == SDL_TOUCH_MOUSEID) return;
      const int b = mouse_button_from_sdl(event.button.button);
      if (b < 0) return;
      devices_[1]->on_control({ControlKind::MouseButton, uint8_t(b)},
                              event.type == SDL_MOUSEBUTTONDOWN);
      return;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      Device* d = pad(event.cbutton.which);
      PadState* s = pad_state(event.cbutton.which);
      if (!d || !s) return;
      const bool down = event.type == SDL_CONTROLLERBUTTONDOWN;
      bool* dpad = nullptr;
      switch (event.cbutton.button) {
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
          dpad = &s->up;
          break;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
          dpad = &s->down;
          break;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
          dpad = &s->left;
          break;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
          dpad = &s->right;
          break;
        default:
          break;
      }
      if (dpad) {
        *dpad = down;
        // The hat is rebuilt from all four buttons at each change: up gives 0, adding right 4500,
        // then releasing up 9000.
        d->on_control({ControlKind::PadPov, 0}, pov_from_dpad(s->up, s->down, s->left, s->right));
        return;
      }
      const int b = pad_button_from_sdl(SDL_GameControllerButton(event.cbutton.button));
      if (b >= 0) d->on_control({ControlKind::PadButton, uint8_t(b)}, down);
      return;
    }
    case SDL_CONTROLLERAXISMOTION: {
      Device* d = pad(event.caxis.which);
      PadState* s = pad_state(event.caxis.which);
      if (!d || !s) return;
      const auto axis = SDL_GameControllerAxis(event.caxis.axis);
      if (axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT || axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT) {
        const int t = axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT ? 0 : 1;
        // Each motion event is reported, but on_control lets only a crossing through: 16384 is
        // still released, 16385 is pressed.
        s->trigger[t] = event.caxis.value > kTriggerPressed;
        d->on_control({ControlKind::PadButton, uint8_t(6 + t)}, s->trigger[t]);
        return;
      }
      const int a = pad_axis_from_sdl(axis);
      if (a >= 0) d->on_control({ControlKind::PadAxis, uint8_t(a)}, event.caxis.value);
      return;
    }
    default:
      return;
  }
}

}  // namespace input
