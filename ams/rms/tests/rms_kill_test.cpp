// A record store survives its writer being killed at any change to a file: the writer
// runs a fixed workload (commits, truncations, both compaction modes) and is killed at
// the 1st, 2nd, ... change; afterwards the suite's files, once opened, are exactly those
// after the last commit it reported or after the one following, never anything else.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "ams/rms/rk_file.h"
#include "ams/rms/tests/rms_suite_files.h"
#include "ams/rms/tests/rms_workload.h"

extern char** environ;

using namespace rms_test;

namespace {

// Must equal the names in rms_workload.cpp, or suiteContents would look at files that the workload
// never writes.
const std::u16string kVendor = u"Kill", kSuite = u"Test";

// Reads the three files through the record-store layer rather than directly, so the comparison
// sees them as the layer presents them after opening. A file that cannot be opened gives an empty
// entry and so compares equal to an empty file.
std::vector<Bytes> suiteContents() {
  std::vector<Bytes> contents;
  for (std::uint8_t type = 0; type < 3; ++type) {
    RkFileHandleId file = openName(suiteName(kVendor, kSuite, type), RK_FILE_MODE_READ);
    Bytes bytes;
    if (file > 0) {
      std::int32_t size = RkFileSeek(file, 0, RK_FILE_SEEK_END);
      bytes.resize(static_cast<std::size_t>(size));
      RkFileSeek(file, 0, RK_FILE_SEEK_SET);
      EXPECT_EQ(RkFileRead(file, bytes.data(), size), size);
      RkFileClose(file);
    }
    contents.push_back(bytes);
  }
  return contents;
}

// runWorkload takes a plain function pointer, so its callback cannot capture the reference vector
// and reaches it through this pointer.
std::vector<std::vector<Bytes>>* states;

struct WriterRun {
  pid_t pid = 0;
  int outputFd = -1;
  int status = 0;
  std::string output;
};

// Starts the writer with its standard output on a pipe and returns without waiting. The caller
// must pass the result to finishWriter, which closes the pipe and reaps the process.
WriterRun startWriter(const std::string& folder, long killAt) {
  int pipeFds[2];
  EXPECT_EQ(pipe(pipeFds), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  std::string count = std::to_string(killAt);
  char* argv[] = {const_cast<char*>(QUOR_RMS_KILL_WRITER), const_cast<char*>(folder.c_str()), count.data(), nullptr};
  WriterRun run;
  EXPECT_EQ(posix_spawn(&run.pid, QUOR_RMS_KILL_WRITER, &actions, nullptr, argv, environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  // The parent's write end must be closed here: while it is open, finishWriter would never see the
  // end of the output, and writers spawned later would inherit it too.
  close(pipeFds[1]);
  run.outputFd = pipeFds[0];
  return run;
}

// Reads the writer's lines to the end and reaps it.
void finishWriter(WriterRun& run) {
  // The pipe is drained before waitpid, so a writer cannot block on a full pipe while the parent
  // waits for it. An interrupted read is retried; other errors end the loop.
  char buffer[256];
  for (ssize_t n; (n = read(run.outputFd, buffer, sizeof buffer)) != 0;) {
    if (n > 0) run.output.append(buffer, static_cast<std::size_t>(n));
    else if (errno != EINTR) break;
  }
  close(run.outputFd);
  while (waitpid(run.pid, &run.status, 0) < 0 && errno == EINTR) {
  }
}

WriterRun runWriter(const std::string& folder, long killAt) {
  WriterRun run = startWriter(folder, killAt);
  finishWriter(run);
  return run;
}

// Takes the number on the last complete line: "0\n1\n2\n" gives 2. A tail without a newline is
// ignored, "changes" lines are skipped, and -1 means that not even the initial state was reported.
std::int32_t lastReportedCommit(const std::string& output) {
  std::int32_t last = -1;
  std::size_t start = 0;
  for (std::size_t end; (end = output.find('\n', start)) != std::string::npos; start = end + 1) {
    std::string line = output.substr(start, end - start);
    if (line.rfind("changes", 0) != 0) last = std::stoi(line);
  }
  return last;
}

// A copy of a killed writer's folder with its journal, and the last commit it reported.
struct LeftJournal {
  std::string folder;
  std::filesystem::path journal;
  std::int32_t done;
};

// A kill can fall after a commit has taken effect but before its number is printed, so the
// following state is accepted too. With done -1 only reference[0] qualifies; with done
// kWorkloadCommits only the last state does.
bool oldOrNextState(const std::vector<std::vector<Bytes>>& reference, std::int32_t done) {
  std::vector<Bytes> found = suiteContents();
  return (done >= 0 && found == reference[static_cast<std::size_t>(done)]) ||
         (done < kWorkloadCommits && found == reference[static_cast<std::size_t>(done + 1)]);
}

// The journal a kill left, with one byte spoiled after the kill (at every offset of a
// few journals, spread over the others): the suite still opens as after the last
// reported commit or the one following.
void expectSpoiledJournalsRecover(const std::vector<LeftJournal>& left,
                                  const std::vector<std::vector<Bytes>>& reference) {
  ASSERT_GT(left.size(), 10u) << "kills inside commits leave journals";
  std::size_t cases = 0;
  for (std::size_t k = 0; k < left.size(); ++k) {
    std::ifstream in(left[k].journal, std::ios::binary);
    const Bytes journal((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Every eighth journal is spoiled at each byte, the others at about 24 places. A journal of
    // 480 bytes with k = 3 gets step 20 and offsets 3, 23, ... 463; starting at k % step varies
    // the offsets between journals.
    std::size_t step = k % 8 == 0 ? 1 : std::max<std::size_t>(1, journal.size() / 24);
    for (std::size_t at = k % step; at < journal.size(); at += step) {
      SCOPED_TRACE("journal " + std::to_string(k) + " of " + std::to_string(journal.size()) + " bytes spoiled at " +
                   std::to_string(at));
      // Each case works on a fresh copy, since opening the suite may change the files and the
      // journal.
      std::string folder = makeFolder();
      std::filesystem::copy(
          left[k].folder, folder,
          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
      Bytes spoiled = journal;
      // XOR with a nonzero value changes the byte whatever it held, so no case runs with an
      // unspoiled journal.
      spoiled[at] ^= 0x5a;
      std::ofstream(std::filesystem::path(folder) / left[k].journal.filename(), std::ios::binary)
          .write(reinterpret_cast<const char*>(spoiled.data()), static_cast<std::streamsize>(spoiled.size()));
      PsaiDefaultHeadlessGui().setProjectAppFolder(folder);
      RkFileInitialize();
      EXPECT_TRUE(oldOrNextState(reference, left[k].done)) << "after commit " << left[k].done;
      // The folder ends in "/app/": the first parent_path drops the trailing slash, the second
      // drops "app", so the whole private folder is removed.
      std::filesystem::remove_all(std::filesystem::path(folder).parent_path().parent_path());
      ++cases;
    }
  }
  EXPECT_GT(cases, 200u);
}

TEST(RmsKillDuringWrite, EveryKillPointLeavesTheOldOrTheNewState) {
  std::vector<std::vector<Bytes>> reference;
  states = &reference;
  useNewAppFolder();
  // The reference states come from an unkilled run in this process; entry 0 is the state before
  // the first commit, hence kWorkloadCommits + 1 entries.
  runWorkload([](std::int32_t) { states->push_back(suiteContents()); });
  ASSERT_EQ(reference.size(), static_cast<std::size_t>(kWorkloadCommits + 1));

  // The writer's count is raised before it is compared, so 0 never matches and the run ends
  // normally, reporting how many kill points there are.
  WriterRun full = runWriter(makeFolder(), 0);
  ASSERT_TRUE(WIFEXITED(full.status) && WEXITSTATUS(full.status) == 0) << full.output;
  std::size_t at = full.output.find("changes ");
  ASSERT_NE(at, std::string::npos);
  long changes = std::stol(full.output.substr(at + 8));
  ASSERT_GT(changes, 40);

  // The writers are mostly waiting for their file syncs: a few run side by side.
  constexpr long kParallelWriters = 4;
  std::map<std::int32_t, int> killsPerCommit;
  std::vector<LeftJournal> left;
  for (long first = 1; first <= changes; first += kParallelWriters) {
    std::vector<std::string> folders;
    std::vector<WriterRun> runs;
    // The second condition shortens the last group: with 42 changes it starts at 41 and runs only
    // 41 and 42.
    for (long killAt = first; killAt < first + kParallelWriters && killAt <= changes; ++killAt) {
      folders.push_back(makeFolder());
      runs.push_back(startWriter(folders.back(), killAt));
    }
    for (std::size_t i = 0; i < runs.size(); ++i) {
      SCOPED_TRACE("killed at change " + std::to_string(first + static_cast<long>(i)));
      finishWriter(runs[i]);
      // Every writer must die by SIGKILL. One that exits normally never reached its kill point,
      // which means the workload did not repeat the same changes.
      ASSERT_TRUE(WIFSIGNALED(runs[i].status) && WTERMSIG(runs[i].status) == SIGKILL) << runs[i].output;
      std::int32_t done = lastReportedCommit(runs[i].output);
      // The journal is copied before the suite is opened below, because opening may use it up. The
      // copy takes the whole folder, so the journal stays with the half-changed files it belongs
      // to.
      for (const auto& file : std::filesystem::directory_iterator(folders[i])) {
        if (file.path().string().ends_with("~j") && file.file_size() > 0) {
          std::string copy = makeFolder();
          std::filesystem::copy(
              folders[i], copy,
              std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
          left.push_back({copy, std::filesystem::path(copy) / file.path().filename(), done});
        }
      }
      PsaiDefaultHeadlessGui().setProjectAppFolder(folders[i]);
      RkFileInitialize();
      EXPECT_TRUE(oldOrNextState(reference, done)) << "after commit " << done;
      // A kill ahead of report k counts under k - 1, so kills ahead of reports 0 to
      // kWorkloadCommits give kWorkloadCommits + 1 keys, the first being -1.
      ++killsPerCommit[done];
      EXPECT_GT(RkFileGetAvailableSize(), 0) << "rms_filelist stays readable";
    }
  }
  EXPECT_EQ(killsPerCommit.size(), static_cast<std::size_t>(kWorkloadCommits + 1)) << "kills inside every commit";
  expectSpoiledJournalsRecover(left, reference);
}

}  // namespace
