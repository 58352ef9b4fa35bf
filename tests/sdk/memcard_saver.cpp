// Starts savers for the card test, which kills them at random moments. Each byte read from the
// standard input forks a saver: it sets up the card, finds the file named by the argument
// whole, writes its process id and a byte on the standard output in one write, and saves to
// the file over and over, each save one more than it found. When the saver is gone its wait
// status follows on the standard output. A saver that finds the file torn exits with 3.
// Forking from this small single-threaded program spares each saver the start of a program.
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>

#include "memcard_saves.h"

namespace {

[[noreturn]] void run_saver(const char* name) {
  sceMcInit();
  std::optional<std::filesystem::path> file = McMapPath(name);
  if (!file) _exit(2);
  std::ifstream in(*file, std::ios::binary);
  const int64_t held = test::mc_whole_save(std::string(std::istreambuf_iterator<char>(in), {}));
  if (held < 0) _exit(3);
  char ready[sizeof(pid_t) + 1];
  const pid_t self = getpid();
  std::memcpy(ready, &self, sizeof self);
  ready[sizeof self] = 's';
  if (write(STDOUT_FILENO, ready, sizeof ready) != ssize_t(sizeof ready)) _exit(2);
  for (uint32_t v = uint32_t(held) + 1;; ++v) test::mc_save(name, v);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  char request = 0;
  while (read(STDIN_FILENO, &request, 1) == 1) {
    const pid_t saver = fork();
    if (saver < 0) return 2;
    if (saver == 0) run_saver(argv[1]);
    int status = 0;
    if (waitpid(saver, &status, 0) != saver) return 2;
    if (write(STDOUT_FILENO, &status, sizeof status) != ssize_t(sizeof status)) return 2;
  }
  return 0;
}
