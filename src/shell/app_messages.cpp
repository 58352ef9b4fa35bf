#include "shell/app_messages.h"

#include "shell/input_device.h"

intptr_t AppMsgProc(const ShellMessage& m, bool*, void*) {
  if (!AppInputDevice) return 0;
  if (m.msg == ShellMsg::ActivateApp) {
    // Keys held when the focus left would otherwise stay pressed: no events arrive meanwhile.
    AppInputDevice->ResetState();
    AppInputDevice->SetActive(m.wparam == 1);
  } else if (m.msg == ShellMsg::KeyDown && m.wparam == vk::kF2) {
    AppInputDevice->RequestConfiguration();
  }
  return 0;
}

void AppOnKeyboard(uint32_t, bool, bool, void*) {}
