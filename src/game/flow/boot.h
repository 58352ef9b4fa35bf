#pragma once
// The boot sequence (the root task).

// The root task: logos, the opening movie, the title. Sleeps one frame at a time.
void boot_loop(void*);
