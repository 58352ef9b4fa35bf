#include "game/menu/menu_services.h"

// No window ever opens: an open is taken and closed at once, as a question cancelled.
int32_t moji_msg_open(int32_t, uint32_t, uint32_t, int32_t) { return 1; }
int32_t moji_msg_open_bank2(int32_t, uint32_t, int32_t, int32_t) { return 1; }
void moji_msg_close(int32_t) {}
int32_t moji_msg_active() { return 0; }
int32_t moji_msg_choice_now() { return kChoiceCancelled; }
int32_t moji_msg_choice() { return kChoiceCancelled; }
uint32_t moji_msg_flags() { return kMsgWasQuestion; }
void moji_quiet() {}
void moji_print(const char*, int32_t, int32_t, int32_t, uint32_t, int32_t, ...) {}
void moji_print_prop_alt(const char*, int32_t, int32_t, int32_t, uint32_t, int32_t, ...) {}
