// Disk syncs of the record-store layer: none at all by default (the journal alone keeps
// a killed writer's files whole), and one folder sync per commit that changed a file
// when power cuts are to be survived; the files come out the same either way.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ams/rms/rk_file.h"
#include "ams/rms/tests/rms_test_folder.h"
#include "ams/rms/tests/rms_workload.h"
#include "vm/platform/Psai.h"

// The syncs are counted where they leave for the host.
extern "C" {
int __real_fsync(int fd);
int __real_fdatasync(int fd);
int __real_syncfs(int fd);
}

namespace {

int fileSyncs = 0;
int folderSyncs = 0;

}  // namespace

extern "C" {
int __wrap_fsync(int fd) {
  ++fileSyncs;
  return __real_fsync(fd);
}
int __wrap_fdatasync(int fd) {
  ++fileSyncs;
  return __real_fdatasync(fd);
}
int __wrap_syncfs(int fd) {
  ++folderSyncs;
  return __real_syncfs(fd);
}
}

using namespace rms_test;

namespace {

std::vector<std::vector<Bytes>>* states;
std::string folder;

std::vector<Bytes> folderContents() {
  std::vector<Bytes> contents;
  for (const char* type : {"00", "01", "02"}) contents.push_back(readFile(folder + "0004Kill0004Test" + type));
  return contents;
}

std::vector<std::vector<Bytes>> runWorkloadWithSync(bool sync) {
  std::vector<std::vector<Bytes>> recorded;
  states = &recorded;
  folder = useNewAppFolder();
  RkFileSetSyncEachCommit(sync);
  fileSyncs = folderSyncs = 0;
  runWorkload([](std::int32_t) { states->push_back(folderContents()); });
  RkFileSetSyncEachCommit(false);
  EXPECT_FALSE(std::filesystem::exists(folder + "0004Kill0004Test~j"));
  return recorded;
}

TEST(RmsCommitSync, NoSyncByDefaultAndOneFolderSyncPerCommitWhenAsked) {
  std::vector<std::vector<Bytes>> unsynced = runWorkloadWithSync(false);
  EXPECT_EQ(fileSyncs, 0);
  EXPECT_EQ(folderSyncs, 0);
  ASSERT_EQ(unsynced.size(), static_cast<std::size_t>(kWorkloadCommits + 1));

  std::vector<std::vector<Bytes>> synced = runWorkloadWithSync(true);
  EXPECT_EQ(fileSyncs, 0);
  EXPECT_EQ(folderSyncs, kWorkloadCommits) << "every commit of the workload changes a file";
  EXPECT_EQ(synced, unsynced);
}

TEST(RmsCommitSync, ACommitThatChangedNothingDoesNotSync) {
  useNewAppFolder();
  RkFileSetSyncEachCommit(true);
  folderSyncs = 0;
  RkFileBeginCommit(u"Kill", 4, u"Test", 4);
  RkFileEndCommit(u"Kill", 4, u"Test", 4);
  RkFileSetSyncEachCommit(false);
  EXPECT_EQ(folderSyncs, 0);
}

}  // namespace
