#pragma once
// The boot sequence (the root task) and the screen fade's per-frame entry points.

// The root task: logos, the opening movie, the title. Sleeps one frame at a time.
void boot_loop(void*);

// Sets up the screen-fade packets with no fade running.
void fade_init();
// After the tasks: a running or held fade puts its fill into the 2D overlay list.
void fade_draw();
