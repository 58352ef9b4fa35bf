#include "game/menu/menu_services.h"
namespace {
// Stands in for the options record, whose menu is not built: only its settings image.
OptionSettings g_option_settings;
}  // namespace

OptionSettings* options_settings_ptr() { return &g_option_settings; }
