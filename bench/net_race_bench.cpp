// A lock-step network race on loopback beside the same race run alone, as
// milliseconds a frame and bytes sent a frame.
//
// Each machine is a race runner process (racerun --host / --join) in a
// folder of its own that shows the sample tree; the race is 900 frames on
// course 2, every racer a player driven by its machine's pad script. The
// race alone is the runner's split-screen race of as many players (one
// view), driven by the same scripts. A frame's time is the host's wall time
// from its start to its end over the frames it printed (the pre-roll and the
// start-up included, the same for the race alone); the bytes are those each
// machine's socket sent (UDP payloads with the session's headers and
// keepalives), over its frames.
//
// BM_LockStepRace/N: N machines; BM_RaceAlone/N: one runner, N players.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "sample_tree_folder.h"
#include "support/files.h"
#include "support/runner_process.h"

namespace tarvex {
namespace {

namespace fs = std::filesystem;

constexpr int kNetBenchFrames = 900;

struct NetBenchRun {
  fs::path folder;
  pid_t pid = -1;
};

NetBenchRun NetBenchStart(const fs::path& folder, const std::vector<std::string>& args) {
  NetBenchRun run{folder};
  runner_process::LinkEntries(fs::current_path(), folder, [](const fs::directory_entry& e) {
    return e.is_directory() && e.path().filename().string().rfind("machine", 0) == 0;
  });
  run.pid = runner_process::Start(TARVEX_RACERUN_PATH, args, folder, folder / "out", folder / "err");
  return run;
}

// Lines of a run's output that are frames of the loop (pre-roll and race).
long NetBenchFrames(const NetBenchRun& run) {
  std::istringstream in(testing::ReadFileText(run.folder / "out"));
  long n = 0;
  for (std::string line; std::getline(in, line);) n += line.rfind("frame ", 0) == 0 || line.rfind("pre ", 0) == 0;
  return n;
}

double NetBenchBytes(const NetBenchRun& run) {
  const std::string err = testing::ReadFileText(run.folder / "err");
  const std::size_t at = err.find("racerun: ");
  const std::size_t bytes = err.find(" bytes sent to the network");
  if (at == std::string::npos || bytes == std::string::npos) return 0;
  return std::atof(err.c_str() + err.rfind("racerun: ", bytes) + 9);
}

std::string NetBenchScript(const fs::path& folder, int k) {
  static const char* turns[] = {"0x4000", "0x8000", "0x0000", "0x4080"};
  const fs::path path = folder / ("machine" + std::to_string(k) + ".pads");
  std::ofstream(path) << "60 899 0 0x1000\n" << 100 + 40 * k << " " << 160 + 40 * k << " 0 " << turns[k] << "\n";
  return path.string();
}

// The sample tree, written once; the working folder.
fs::path NetBenchTree() {
  static bench::SampleTreeFolder tree("net-race");
  static const fs::path folder = fs::current_path();
  return folder;
}

void BM_LockStepRace(benchmark::State& state) {
  const int peers = static_cast<int>(state.range(0));
  const fs::path base = NetBenchTree();
  double msPerFrame = 0, bytesPerFrame = 0;
  int round = 0;
  for (auto _ : state) {
    const int port = runner_process::FreeLoopbackPort();
    const std::string chars = std::string("3,1,4,0").substr(0, 2 * static_cast<std::size_t>(peers) - 1);
    std::vector<NetBenchRun> runs;
    const auto start = std::chrono::steady_clock::now();
    const fs::path folder = base / ("machine-" + std::to_string(peers) + "-" + std::to_string(round++));
    runs.push_back(NetBenchStart(folder / "0", {"--host", std::to_string(port), "--peers", std::to_string(peers),
                                                "--course", "2", "--chars", chars, "--frames",
                                                std::to_string(kNetBenchFrames), "--weather", "0", "--time", "0",
                                                "--pads", NetBenchScript(base, 0)}));
    for (int k = 1; k < peers; ++k) {
      runs.push_back(NetBenchStart(folder / std::to_string(k),
                                   {"--join", "127.0.0.1:" + std::to_string(port), "--frames",
                                    std::to_string(kNetBenchFrames), "--pads", NetBenchScript(base, k)}));
    }
    int w = 0;
    ::waitpid(runs[0].pid, &w, 0);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    for (std::size_t k = 1; k < runs.size(); ++k) ::waitpid(runs[k].pid, &w, 0);
    const long frames = NetBenchFrames(runs[0]);
    if (frames < kNetBenchFrames) {
      state.SkipWithError("the host did not run its race (see its folder's err)");
      break;
    }
    msPerFrame = 1000 * seconds / static_cast<double>(frames);
    double bytes = 0;
    for (const NetBenchRun& r : runs) bytes += NetBenchBytes(r) / static_cast<double>(NetBenchFrames(r));
    bytesPerFrame = bytes / peers;
    state.SetIterationTime(seconds);
  }
  state.counters["ms_per_frame"] = msPerFrame;
  state.counters["bytes_per_machine_per_frame"] = bytesPerFrame;
}
BENCHMARK(BM_LockStepRace)->Arg(2)->Arg(4)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_RaceAlone(benchmark::State& state) {
  const int players = static_cast<int>(state.range(0));
  const fs::path base = NetBenchTree();
  double msPerFrame = 0;
  int round = 0;
  for (auto _ : state) {
    const std::string chars = std::string("3,1,4,0").substr(0, 2 * static_cast<std::size_t>(players) - 1);
    const auto start = std::chrono::steady_clock::now();
    NetBenchRun run = NetBenchStart(base / ("machine-alone-" + std::to_string(players) + "-" + std::to_string(round++)),
                                    {"--course", "2", "--chars", chars, "--racers", std::to_string(players),
                                     "--players", std::to_string(players), "--mode", "1", "--views", "1",
                                     "--frames", std::to_string(kNetBenchFrames), "--weather", "0", "--time", "0",
                                     "--pads", NetBenchScript(base, 0)});
    int w = 0;
    ::waitpid(run.pid, &w, 0);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const long frames = NetBenchFrames(run);
    if (frames < kNetBenchFrames) {
      state.SkipWithError("the race did not run (see its folder's err)");
      break;
    }
    msPerFrame = 1000 * seconds / static_cast<double>(frames);
    state.SetIterationTime(seconds);
  }
  state.counters["ms_per_frame"] = msPerFrame;
}
BENCHMARK(BM_RaceAlone)->Arg(2)->Arg(4)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tarvex
