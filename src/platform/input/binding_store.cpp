/*
 * Keeps a player's controls as text in a settings file, one value per action row. Loading starts
 * from the default table and overlays each stored value that passes the checks, so a bad value
 * costs only its own row. Saving creates the map's key first and then writes the rows in order.
 * Both sides build their names with the same two helpers, which is how saved rows are found again.
 */
#include "platform/input/binding_store.h"

#include <cstdio>

#include "platform/os/message_box.h"
#include "platform/os/settings_file.h"

namespace input {
namespace {

constexpr os::SettingsRoot kRoot = os::SettingsRoot::CurrentUser;

void report(const std::string& text) { os::debug_output(("input: " + text + "\n").c_str()); }

}  // namespace

// The map's name is part of the key, so a renamed map no longer finds its saved bindings.
std::string bindings_key(const ActionFormat& format) {
  return "Software\\vdr3\\Input\\" + format.action_map;
}

// Two digits are a minimum, not a limit: row 7 gives "Action 07", row 100 gives "Action 100".
std::string bindings_value_name(size_t row) {
  char name[16];
  std::snprintf(name, sizeof name, "Action %02zu", row);
  return name;
}

Bindings load_bindings(const ActionFormat& format, const std::filesystem::path& settings_file) {
  Bindings out = default_bindings(format);
  const os::SettingsFile file(settings_file);
  const std::string key = bindings_key(format);
  if (!file.key_exists(kRoot, key)) return out;
  for (size_t row = 0; row < out.size(); ++row) {
    const std::string name = bindings_value_name(row);
    const auto value = file.query_value(kRoot, key, name);
    if (!value) continue;
    const std::string where =
        "\"" + name + "\" in [" + std::string(os::settings_root_name(kRoot)) + "\\" + key + "]";
    if (value->type != os::SettingsType::String) {
      report(where + " is not a string; the row keeps its default binding");
      continue;
    }
    const auto control = control_from_name(value->text);
    if (!control) {
      report(where + " names no control (\"" + value->text +
             "\"); the row keeps its default binding");
      continue;
    }
    // The row's kind comes from its semantic: a row without a default takes a control too.
    if (control->kind != ControlKind::None &&
        control->control_class() != semantic_class(format.actions[row].semantic)) {
      report(where + " binds \"" + value->text +
             "\", which is the wrong kind of control for this action; the row keeps its "
             "default binding");
      continue;
    }
    // A stored "None" gets here too, so an action the player unbound stays unbound instead of
    // regaining its default.
    out[row] = *control;
  }
  return out;
}

bool save_bindings(const ActionFormat& format, const Bindings& bindings,
                   const std::filesystem::path& settings_file) {
  os::SettingsFile file(settings_file);
  const std::string key = bindings_key(format);
  if (file.create_key(kRoot, key) != os::SettingsStatus::Ok) {
    report("the bindings could not be written to " + settings_file.string());
    return false;
  }
  // Stops at the shorter of the two tables, so surplus bindings are not written.
  for (size_t row = 0; row < bindings.size() && row < format.actions.size(); ++row) {
    const auto status = file.set_value(kRoot, key, bindings_value_name(row),
                                       os::SettingsValue::of_text(control_name(bindings[row])));
    if (status != os::SettingsStatus::Ok) {
      report("the bindings could not be written to " + settings_file.string());
      return false;
    }
  }
  return true;
}

}  // namespace input
