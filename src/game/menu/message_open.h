#pragma once
// The window's opens and reads behind the services of menu_services.h.
#include <cstdint>

namespace moji {

// Opens message n of a group with the window's metrics (the splice first when a string is
// named); moji_msg_start's result, 0xFF when the group or the message is missing.
int32_t open_window(const uint8_t* group, uint32_t n, uint32_t open_flags, int32_t default_answer,
                    int32_t splice_string, uint16_t open_group, int32_t advance,
                    int32_t line_height);
// Group `groups - 1` of the secondary bank, which must have that many groups; 1 when opened.
int32_t open_secondary(uint32_t groups, uint32_t n, uint32_t open_flags, int32_t splice_string,
                       int32_t default_answer);
// Replaces whatever window runs with message n of group 0 of the main bank.
int32_t open_main_group0(uint32_t n, uint32_t open_flags, int32_t default_answer);
void close_window(int32_t clear);
int32_t choice_now();
int32_t choice_last();

}  // namespace moji
