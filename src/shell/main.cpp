// Program entry. The game ignores its command line.
#include "shell/app_main.h"

int main() { return AppEntry(""); }
