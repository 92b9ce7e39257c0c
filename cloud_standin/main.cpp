// ridoda-cloud-standin: serves the cloud endpoints on loopback until SIGTERM or SIGINT.
#include "cloud_standin/standin_server.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

namespace {

constexpr int kDefaultPort = 8765;

void usage() {
  std::cout << "Usage: ridoda-cloud-standin [--port N] [--port-file FILE] [--state FILE]\n"
               "  --port N          port on 127.0.0.1 (0 takes a free one; default "
            << kDefaultPort
            << ")\n"
               "  --port-file FILE  write the chosen port to FILE\n"
               "  --state FILE      keep sessions in FILE (default "
               "$XDG_STATE_HOME/ridoda-cloud-standin/state.json)\n";
}

// An empty variable counts as an unset one. Without XDG_STATE_HOME the path goes under HOME, and
// without HOME under the working directory: HOME=/home/a gives
// /home/a/.local/state/ridoda-cloud-standin/state.json.
std::string default_state_file() {
  const char* state_home = std::getenv("XDG_STATE_HOME");
  std::filesystem::path base;
  if (state_home && *state_home) {
    base = state_home;
  } else {
    const char* home = std::getenv("HOME");
    base = std::filesystem::path(home && *home ? home : ".") / ".local" / "state";
  }
  return (base / "ridoda-cloud-standin" / "state.json").string();
}

bool write_port_file(const std::string& path, int port) {
  // Readers poll for a non-empty file, so it appears whole through a rename.
  const std::string temp = path + ".tmp";
  {
    std::ofstream out(temp, std::ios::trunc);
    if (!out) return false;
    out << port << '\n';
    // Flushed by hand so that a failed write is seen before the rename; the end of the block then
    // closes the file.
    if (!out.flush()) return false;
  }
  return std::rename(temp.c_str(), path.c_str()) == 0;
}

}  // namespace

// Returns 2 for a bad command line, 1 when serving or writing the port file fails, and 0 after a
// signal or --help.
int main(int argc, char** argv) {
  int port = kDefaultPort;
  std::string port_file;
  std::string state_file;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // An option that needs a value but comes last matches none of the value branches and ends in
    // the error branch as incomplete.
    const bool has_value = i + 1 < argc;
    if (arg == "--help" || arg == "-h") {
      usage();
      return 0;
    } else if (arg == "--port" && has_value) {
      char* end = nullptr;
      const long value = std::strtol(argv[++i], &end, 10);
      // The whole word must be a number: "80x" leaves `end` at the x and is refused.
      if (!end || *end != '\0' || value < 0 || value > 65535) {
        std::cerr << "ridoda-cloud-standin: invalid port " << argv[i] << '\n';
        return 2;
      }
      port = static_cast<int>(value);
    } else if (arg == "--port-file" && has_value) {
      port_file = argv[++i];
    } else if (arg == "--state" && has_value) {
      state_file = argv[++i];
    } else {
      std::cerr << "ridoda-cloud-standin: unknown or incomplete option " << arg << '\n';
      usage();
      return 2;
    }
  }

  // Signals are taken by sigwait below, never by a handler on a server thread.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);

  cloud_standin::StandinSettings settings = cloud_standin::StandinSettings::from_environment();
  // Set after the environment settings are read, so the option or the default path replaces a
  // state file named there.
  settings.state_file = state_file.empty() ? default_state_file() : state_file;
  try {
    cloud_standin::CloudStandin standin(settings);
    standin.start("127.0.0.1", port);
    // Written only after the start, since with --port 0 the number is not known earlier.
    if (!port_file.empty() && !write_port_file(port_file, standin.port())) {
      std::cerr << "ridoda-cloud-standin: cannot write " << port_file << '\n';
      return 1;
    }
    std::cout << "ridoda-cloud-standin listening on " << standin.base_url() << std::endl;
    std::cout << "state file: " << settings.state_file << std::endl;

    int received = 0;
    sigwait(&signals, &received);
    standin.stop();
    std::cout << "ridoda-cloud-standin stopped" << std::endl;
  } catch (const std::exception& error) {
    std::cerr << "ridoda-cloud-standin: " << error.what() << '\n';
    return 1;
  }
  return 0;
}
