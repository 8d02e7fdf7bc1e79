// Running the race runner (or another program) as a user does, for the
// runner's tests and the network benchmark: a process started in a folder
// of its own with its output in files, a free loopback port for a network
// race, a folder that shows another's files, and a temporary folder.
#pragma once

#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace tarvex::runner_process {

using Environment = std::vector<std::pair<std::string, std::string>>;

// Starts `program` with `args` in `folder`, its standard output and error
// written to `out` and `err`, with `env` added to its environment. The
// child's pid, or -1 when it could not be forked; a child that cannot set
// itself up or start the program exits with status 127.
inline pid_t Start(const std::string& program, const std::vector<std::string>& args,
                   const std::filesystem::path& folder, const std::filesystem::path& out,
                   const std::filesystem::path& err, const Environment& env = {}) {
  std::vector<std::string> strings = {program};
  strings.insert(strings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : strings) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    for (const auto& [name, value] : env) ::setenv(name.c_str(), value.c_str(), 1);
    if (o < 0 || e < 0 || ::dup2(o, 1) < 0 || ::dup2(e, 2) < 0 || ::chdir(folder.c_str()) != 0) ::_exit(127);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  return pid;
}

// A UDP port nobody listens on at the moment on the loopback; 0 when none
// could be had.
inline int FreeLoopbackPort() {
  const int s = ::socket(AF_INET, SOCK_DGRAM, 0);
  if (s < 0) return 0;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof a;
  int port = 0;
  if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &size) == 0) {
    port = ntohs(a.sin_port);
  }
  ::close(s);
  return port;
}

// Makes `to` and shows in it, as links, every entry of `from` but those
// `skip` names: a machine of its own over a shared sample tree.
inline void LinkEntries(const std::filesystem::path& from, const std::filesystem::path& to,
                        const std::function<bool(const std::filesystem::directory_entry&)>& skip) {
  std::filesystem::create_directories(to);
  for (const std::filesystem::directory_entry& e : std::filesystem::directory_iterator(from)) {
    if (skip(e)) continue;
    std::error_code ignored;
    std::filesystem::create_symlink(e.path(), to / e.path().filename(), ignored);
  }
}

}  // namespace tarvex::runner_process
