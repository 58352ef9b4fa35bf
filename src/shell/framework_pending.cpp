// Bodies of framework-core services whose owner is not built yet (see src/PENDING.md).
#include "shell/framework_core.h"

HRESULT ShellToggleFullScreen() { return E_NOTIMPL; }

void ShellCheckForWindowSizeChange() {}

void ShellCheckForWindowChangingMonitors() {}
