// Bodies of framework-core services whose owner is not built yet (see src/PENDING.md).
#include "shell/framework_core.h"

// No device settings exist yet, so nothing is windowed.
bool ShellIsWindowed() { return false; }

HRESULT ShellToggleFullScreen() { return E_NOTIMPL; }
