// quor_startup_bench: what a user feels between runs, beside the desktop JVM's Zero VM
// (java -zero) and FluidSynth's own player measured in the same run:
//   - vmrun Hello: wall and CPU time (user and system) of the whole run, and java -zero's;
//   - the shared libraries a started vmrun maps (read from /proc/PID/maps after it printed
//     its line), and a started java -zero's;
//   - the emulator (QT_QPA_PLATFORM=offscreen, the null sound sink): CPU time over 10 s, as
//     a share of one core, and its threads' wake-ups a second (voluntary and involuntary
//     context switches), at the manager menu (after the bundled application, which ends
//     itself), with a MIDlet that painted once and does nothing more, and with a MIDlet
//     playing a MIDI file (media/tests/resources/ramble.mid, made by abc2midi), with its
//     busiest threads; beside `fluidsynth -F` rendering the same file with the same
//     SoundFont, rate, gain and effects, its CPU time as a share of the file's length.
// The players mode (-players) measures MIDI players instead, on vmrun with the mix going to a
// WAV file (a sink that takes every sample, as a sound device does): players made ready per
// second, the time of each of 8 made ready side by side, and the CPU, wake-ups and resident
// memory of vmrun while those 8 wait prefetched, beside vmrun with none and beside
// `fluidsynth -F` of the same file (its wall time holds one load of the SoundFont).
// A benchmark, not a test: run it by hand.
//   quor_startup_bench [-players] [-vmrun FILE] [-emulator FILE] [runs]   (default 5:
//   medians of that many Hello runs); -vmrun and -emulator measure another build's programs
//   (say, main's).
//   QUOR_SOUNDFONT names the SoundFont (default /usr/share/sounds/sf2/default-GM.sf2).
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench_figures.h"
#include "first_paint_suite.h"
#include "midlet_suite.h"
#include "quiet_install_project.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr double kMeasureSeconds = 10;
constexpr double kSettleSeconds = 4;  // from the emulator's start to the measurement

struct Times {
  double wallMs = -1, cpuMs = -1;
};

double millis(const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; }

pid_t spawn(const std::vector<std::string>& command, bool quiet) {
  pid_t pid = fork();
  if (pid == 0) {
    if (quiet) {
      FILE* null = std::fopen("/dev/null", "w");
      if (null) dup2(fileno(null), 1), dup2(fileno(null), 2);
    }
    std::vector<char*> argv;
    for (const std::string& part : command) argv.push_back(const_cast<char*>(part.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  return pid;
}

Times timed(const std::vector<std::string>& command) {
  Times times;
  auto start = Clock::now();
  pid_t pid = spawn(command, true);
  if (pid < 0) return times;
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  times.wallMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  times.cpuMs = millis(usage.ru_utime) + millis(usage.ru_stime);
  return times;
}

// The shared-library files the process maps.
std::size_t librariesMapped(pid_t pid) {
  std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
  std::set<std::string> files;
  std::string line;
  while (std::getline(maps, line)) {
    std::size_t slash = line.find('/');
    if (slash == std::string::npos) continue;
    std::string file = line.substr(slash);
    std::string name = file.substr(file.rfind('/') + 1);
    if (name.find(".so") != std::string::npos) files.insert(file);
  }
  return files.size();
}

// Starts the command with its standard output on a pipe, whose reading end goes to *out.
pid_t spawnReading(const std::vector<std::string>& command, int* out) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return -1;
  pid_t pid = fork();
  if (pid == 0) {
    dup2(pipeEnds[1], 1);
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    std::vector<char*> argv;
    for (const std::string& part : command) argv.push_back(const_cast<char*>(part.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  close(pipeEnds[1]);
  *out = pipeEnds[0];
  return pid;
}

// The next line the process writes; false at its end.
bool readLine(int fd, std::string& line) {
  line.clear();
  char c;
  while (read(fd, &c, 1) == 1) {
    if (c == '\n') return true;
    line += c;
  }
  return !line.empty();
}

// Kills the process if it still runs after `seconds`; the watch ends with this object, so
// that it never kills a later process that was given the same id.
class Watchdog {
 public:
  Watchdog(pid_t pid, double seconds)
      : thread_([this, pid, seconds] {
          std::unique_lock<std::mutex> lock(mutex_);
          if (!ended_.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return done_; })) kill(pid, SIGKILL);
        }) {}
  ~Watchdog() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    ended_.notify_all();
    thread_.join();
  }

 private:
  std::mutex mutex_;
  std::condition_variable ended_;
  bool done_ = false;
  std::thread thread_;
};

// Starts the command, waits until its first line of output (20 s at most), counts what it
// maps, and kills it.
std::size_t librariesOnceStarted(const std::vector<std::string>& command) {
  int out = -1;
  pid_t pid = spawnReading(command, &out);
  if (pid < 0) return 0;
  std::size_t count = 0;
  {
    Watchdog watchdog(pid, 20);
    std::string line;
    readLine(out, line);
    count = librariesMapped(pid);
    kill(pid, SIGKILL);
  }
  waitpid(pid, nullptr, 0);
  close(out);
  return count;
}

// The text of /proc/PID/stat or /proc/PID/task/TID/stat after the command's name, and
// the name; empty when the task is gone.
std::string statFields(const fs::path& stat, std::string* name = nullptr) {
  std::ifstream in(stat);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::size_t open = text.find('('), close = text.rfind(')');
  if (open == std::string::npos || close == std::string::npos || close < open) return {};
  if (name) *name = text.substr(open + 1, close - open - 1);
  return text.substr(close + 2);
}

// User and system time in a stat file's fields, in ms; -1 when they cannot be read.
double cpuMsOf(const std::string& fields) {
  std::istringstream in(fields);
  std::string field;
  unsigned long long user = 0, system = 0;
  int i = 3;
  for (; i <= 15 && in >> field; ++i) {
    if (i == 14) user = std::stoull(field);
    if (i == 15) system = std::stoull(field);
  }
  if (i <= 15) return -1;
  return (user + system) * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double processCpuMs(pid_t pid) { return cpuMsOf(statFields("/proc/" + std::to_string(pid) + "/stat")); }

// Each thread's name and CPU time (ms), by thread id.
std::map<std::string, std::pair<std::string, double>> threadCpuMs(pid_t pid) {
  std::map<std::string, std::pair<std::string, double>> threads;
  std::error_code error;
  for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
    std::string name;
    double ms = cpuMsOf(statFields(task.path() / "stat", &name));
    if (ms >= 0) threads[task.path().filename().string()] = {name, ms};
  }
  return threads;
}

// The context switches, voluntary and not, of all the process's threads: its wake-ups.
long contextSwitches(pid_t pid) {
  long total = 0;
  std::error_code error;
  for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
    std::ifstream status(task.path() / "status");
    std::string line;
    while (std::getline(status, line))
      if (line.rfind("voluntary_ctxt_switches:", 0) == 0 || line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
        total += std::atol(line.c_str() + line.find(':') + 1);
  }
  return total;
}

struct Usage {
  double percent = -1, wakeupsPerSecond = -1;
  std::string busiest;  // the threads that used most, "name share %" each
};

// The threads that used the most CPU between two readings, as shares of a core.
std::string busiestThreads(const std::map<std::string, std::pair<std::string, double>>& before,
                           const std::map<std::string, std::pair<std::string, double>>& after, double wallMs) {
  std::vector<std::pair<double, std::string>> used;
  for (const auto& [tid, thread] : after) {
    auto was = before.find(tid);
    double ms = thread.second - (was == before.end() ? 0 : was->second.second);
    if (ms > 0) used.push_back({ms, thread.first});
  }
  std::sort(used.rbegin(), used.rend());
  std::string text;
  for (std::size_t i = 0; i < used.size() && i < 4; ++i) {
    char part[80];
    std::snprintf(part, sizeof part, "%s%s %.2f %%", i ? ", " : "", used[i].second.c_str(), 100.0 * used[i].first / wallMs);
    text += part;
  }
  return text;
}

// A running process's CPU share of one core and its wake-ups a second over
// kMeasureSeconds, from `settle` seconds on.
Usage usageOf(pid_t pid, double settle) {
  Usage usage;
  std::this_thread::sleep_for(std::chrono::duration<double>(settle));
  double before = processCpuMs(pid);
  long switchesBefore = contextSwitches(pid);
  auto threadsBefore = threadCpuMs(pid);
  auto start = Clock::now();
  std::this_thread::sleep_for(std::chrono::duration<double>(kMeasureSeconds));
  double after = processCpuMs(pid);
  long switchesAfter = contextSwitches(pid);
  auto threadsAfter = threadCpuMs(pid);
  double wall = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  if (before < 0 || after < 0) return usage;
  usage.percent = 100.0 * (after - before) / wall;
  usage.wakeupsPerSecond = (switchesAfter - switchesBefore) * 1000.0 / wall;
  usage.busiest = busiestThreads(threadsBefore, threadsAfter, wall);
  return usage;
}

// The emulator's CPU share of one core and its wake-ups a second over kMeasureSeconds,
// kSettleSeconds after its start.
Usage emulatorUsage(const std::string& emulator, const std::vector<std::string>& arguments) {
  std::vector<std::string> command{emulator};
  command.insert(command.end(), arguments.begin(), arguments.end());
  pid_t pid = spawn(command, true);
  if (pid < 0) return {};
  Usage usage = usageOf(pid, kSettleSeconds);
  kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  return usage;
}

// `fluidsynth -F` rendering the file to raw 16-bit stereo at the library's rate, with its
// settings (no reverb or chorus, gain 0.5): its wall time (the SoundFont's load and the
// rendering) and its CPU time as a share of the rendered length.
struct FluidSynthRun {
  double wallMs = -1, percent = -1;
};
FluidSynthRun fluidSynthRun(const std::string& soundFont, const std::string& midi, const fs::path& scratch) {
  fs::path raw = scratch / "fluidsynth.raw";
  fs::create_directories(scratch);
  Times t = timed({"fluidsynth", "-ni", "-q", "-F", raw.string(), "-T", "raw", "-O", "s16", "-r", "32000", "-R", "0",
                   "-C", "0", "-g", "0.5", soundFont, midi});
  std::error_code error;
  double seconds = static_cast<double>(fs::file_size(raw, error)) / (32000 * 4);
  fs::remove(raw, error);
  if (error || t.cpuMs < 0 || seconds <= 0) return {};
  return {t.wallMs, t.cpuMs / 10.0 / seconds};
}

// The process's resident memory in KB (VmRSS), -1 when it cannot be read.
long residentKb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return -1;
}

// What vmrun's MidiPlayers reports and costs with `kept` prefetched players: its lines up to
// "idle", then its CPU and wake-ups while they wait, and its resident memory.
struct PlayerFigures {
  std::vector<std::string> lines;
  Usage idle;
  long residentKb = -1;
};
PlayerFigures playerFigures(const std::string& vmrun, int kept) {
  PlayerFigures figures;
  int out = -1;
  pid_t pid = spawnReading({vmrun, "-jar", QUOR_MIDI_PLAYERS_JAR, "-heapsize", "4m", "MidiPlayers",
                            std::to_string(kept), std::to_string(static_cast<int>(kMeasureSeconds) + 30)},
                           &out);
  if (pid < 0) return figures;
  {
    Watchdog watchdog(pid, kMeasureSeconds + 120);
    std::string line;
    while (readLine(out, line) && line != "idle") figures.lines.push_back(line);
    if (line == "idle") {
      figures.idle = usageOf(pid, 2);
      figures.residentKb = residentKb(pid);
    }
    kill(pid, SIGKILL);
  }
  waitpid(pid, nullptr, 0);
  close(out);
  return figures;
}

// The players mode: MIDI players made ready per second, the time of each of 8 kept side by
// side, and what 8 prefetched players cost while they wait, beside vmrun with none and
// `fluidsynth -F` of the same file.
int benchPlayers(const std::string& vmrun, const std::string& soundFont) {
  std::string loadBefore = BenchLoadAverage();
  fs::path scratch = fs::temp_directory_path() / ("quor_startup_bench_" + std::to_string(getpid()));
  fs::create_directories(scratch);
  setenv("QUOR_SOUND_SINK", ("wav:" + (scratch / "mix.wav").string()).c_str(), 1);
  PlayerFigures none = playerFigures(vmrun, 0), eight = playerFigures(vmrun, 8);
  FluidSynthRun fluidsynth = fluidSynthRun(soundFont, QUOR_BENCH_MIDI, scratch);
  fs::remove_all(scratch);
  std::printf("MIDI players of ramble.mid on %s, the mix into a WAV file (load before %s, after %s; SoundFont %s)\n",
              vmrun.c_str(), loadBefore.c_str(), BenchLoadAverage().c_str(), soundFont.c_str());
  for (const std::string& line : eight.lines) std::printf("  %s\n", line.c_str());
  std::printf("%-44s %12s %12s %12s\n", "vmrun waiting", "of a core", "wake-ups/s", "resident");
  std::printf("%-44s %10.2f %% %12.0f %9ld KB\n", "with no player", none.idle.percent, none.idle.wakeupsPerSecond,
              none.residentKb);
  std::printf("%-44s %10.2f %% %12.0f %9ld KB\n", "with 8 prefetched MIDI players", eight.idle.percent,
              eight.idle.wakeupsPerSecond, eight.residentKb);
  std::printf("busiest threads with 8: %s\n", eight.idle.busiest.c_str());
  std::printf("%-44s %9.0f ms wall, %.2f %% of its length\n", "fluidsynth -F of the same file", fluidsynth.wallMs,
              fluidsynth.percent);
  std::printf("(churn: made ready and closed one after another; kept: ms each, ms resolution; aims: later players\n"
              " under 10 ms, 8 waiting players no dearer than none)\n");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("QUOR_SOUND_SINK", "null", 0);
  int runs = 5;
  std::string vmrun = QUOR_VMRUN, emulator = QUOR_EMULATOR;
  bool players = false;
  for (int i = 1; i < argc; ++i) {
    std::string option = argv[i];
    if (option == "-players") players = true;
    else if (option == "-vmrun" && i + 1 < argc) vmrun = argv[++i];
    else if (option == "-emulator" && i + 1 < argc) emulator = argv[++i];
    else if (option[0] != '-') runs = std::max(1, std::atoi(argv[i]));
    else {
      std::fprintf(stderr, "usage: quor_startup_bench [-players] [-vmrun FILE] [-emulator FILE] [runs]\n");
      return 2;
    }
  }
  const char* chosenFont = std::getenv("QUOR_SOUNDFONT");
  std::string soundFont = chosenFont ? chosenFont : "/usr/share/sounds/sf2/default-GM.sf2";
  setenv("QUOR_SOUNDFONT", soundFont.c_str(), 1);
  if (players) return benchPlayers(vmrun, soundFont);
  std::string loadBefore = BenchLoadAverage();
  const std::vector<std::string> vm{vmrun, "-classpath", QUOR_BENCH_CLASSES};
  const std::vector<std::string> zero{QUOR_JAVA, "-zero", "-XX:+UseSerialGC", "-cp", QUOR_BENCH_CLASSES};
  auto with = [](std::vector<std::string> command, const char* program) {
    command.push_back(program);
    return command;
  };

  std::vector<double> vmWall, vmCpu, zeroWall, zeroCpu;
  for (int i = 0; i < runs; ++i) {
    Times v = timed(with(vm, "Hello")), z = timed(with(zero, "Hello"));
    vmWall.push_back(v.wallMs), vmCpu.push_back(v.cpuMs), zeroWall.push_back(z.wallMs), zeroCpu.push_back(z.cpuMs);
  }
  std::size_t vmLibraries = librariesOnceStarted(with(vm, "HelloAndWait"));
  std::size_t zeroLibraries = librariesOnceStarted(with(zero, "HelloAndWait"));
  fs::path scratch = fs::temp_directory_path() / ("quor_startup_bench_" + std::to_string(getpid()));
  std::string jad = WriteFirstPaintSuite(scratch / "suite", QUOR_FIRST_PAINT_JAR);
  std::string midiJad = WriteMidletSuite(scratch / "midi", QUOR_MIDI_LOOP_JAR, "MidiLoop", "MidiLoopMidlet");
  fs::path projects = scratch / "projects";
  std::string project = WriteProjectThatInstallsWithoutAsking(projects);
  Usage menu = emulatorUsage(emulator, {"-direct"});
  // The MIDlets run in a project that installs them without the domain question.
  setenv("QUOR_PROJECT_ROOT", projects.c_str(), 1);
  Usage midlet, midi;
  if (!project.empty()) {
    midlet = emulatorUsage(emulator, {project, "-direct", jad});
    midi = emulatorUsage(emulator, {project, "-direct", midiJad});
  }
  unsetenv("QUOR_PROJECT_ROOT");
  double fluidsynth = fluidSynthRun(soundFont, QUOR_BENCH_MIDI, scratch).percent;
  fs::remove_all(scratch);

  std::printf("start-up and idle, medians of %d runs (load before %s, after %s)\n", runs, loadBefore.c_str(),
              BenchLoadAverage().c_str());
  std::printf("%-44s %12s %12s\n", "", "vmrun", "java -zero");
  std::printf("%-44s %9.0f ms %9.0f ms\n", "Hello: wall time", BenchMedian(vmWall), BenchMedian(zeroWall));
  std::printf("%-44s %9.0f ms %9.0f ms\n", "Hello: CPU time (user and system)", BenchMedian(vmCpu), BenchMedian(zeroCpu));
  std::printf("%-44s %12zu %12zu\n", "shared libraries mapped once started", vmLibraries, zeroLibraries);
  std::printf("\n%-44s %12s %12s\n", "emulator", "of a core", "wake-ups/s");
  std::printf("%-44s %10.2f %% %12.0f\n", "idle at the menu", menu.percent, menu.wakeupsPerSecond);
  std::printf("%-44s %10.2f %% %12.0f\n", "idle with an idle MIDlet", midlet.percent, midlet.wakeupsPerSecond);
  std::printf("%-44s %10.2f %% %12.0f\n", "playing a MIDI file", midi.percent, midi.wakeupsPerSecond);
  std::printf("%-44s %10.2f %%\n", "fluidsynth -F of the same file", fluidsynth);
  std::printf("busiest threads playing: %s\n", midi.busiest.c_str());
  std::printf("(over %.0f s each, %.0f s after the emulator's start; SoundFont %s; aims: Hello at or below 25 ms of\n"
              " CPU and 30 ms wall, at most 30 libraries, idle at or below 0.3 %%, MIDI at or below 3 %%)\n",
              kMeasureSeconds, kSettleSeconds, soundFont.c_str());
  return 0;
}
