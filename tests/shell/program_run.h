#pragma once
// Runs the built program as a child with an environment of the test's choosing, waits for it
// within a time limit (killing it past that) and keeps what it printed.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace program_run {

struct Result {
  bool started = false;
  bool timed_out = false;
  bool signalled = false;
  int signal = 0;  // the signal that ended it, when signalled
  int exit_code = -1;
  double seconds = 0;
  std::string out, err;
};

inline std::string read_all(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A child started and not yet waited for.
struct Child {
  pid_t pid = -1;
  std::chrono::steady_clock::time_point start;
  std::filesystem::path out, err;
};

// The parent's environment with `set` applied; an empty value removes the variable.
// What the child prints goes to <scratch>/<name>.out and .err while it runs.
inline Child start(const std::string& program, const std::map<std::string, std::string>& set,
                   const std::filesystem::path& scratch, const std::string& name) {
  std::map<std::string, std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string kv = *e;
    const size_t eq = kv.find('=');
    if (eq != std::string::npos) env[kv.substr(0, eq)] = kv.substr(eq + 1);
  }
  for (const auto& [k, v] : set) {
    if (v.empty())
      env.erase(k);
    else
      env[k] = v;
  }
  std::vector<std::string> strings;
  for (const auto& [k, v] : env) strings.push_back(k + "=" + v);
  std::vector<char*> envp;
  for (std::string& s : strings) envp.push_back(s.data());
  envp.push_back(nullptr);

  Child c;
  c.out = scratch / (name + ".out");
  c.err = scratch / (name + ".err");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, c.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, c.err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::string arg0 = program;
  char* argv[] = {arg0.data(), nullptr};
  c.start = std::chrono::steady_clock::now();
  const int rc = posix_spawn(&c.pid, program.c_str(), &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) c.pid = -1;
  return c;
}

// Waits for the child until limit_seconds after its start, killing it past that.
inline Result finish(const Child& c, double limit_seconds) {
  Result r;
  if (c.pid < 0) return r;
  r.started = true;
  int status = 0;
  for (;;) {
    const pid_t w = waitpid(c.pid, &status, WNOHANG);
    if (w == c.pid) break;
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - c.start).count();
    if (elapsed > limit_seconds) {
      r.timed_out = true;
      kill(c.pid, SIGKILL);
      waitpid(c.pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - c.start).count();
  if (WIFSIGNALED(status)) {
    r.signalled = true;
    r.signal = WTERMSIG(status);
  }
  if (WIFEXITED(status)) r.exit_code = WEXITSTATUS(status);
  r.out = read_all(c.out);
  r.err = read_all(c.err);
  return r;
}

inline Result run(const std::string& program, const std::map<std::string, std::string>& set,
                  const std::filesystem::path& scratch, const std::string& name,
                  double limit_seconds) {
  return finish(start(program, set, scratch, name), limit_seconds);
}

}  // namespace program_run
