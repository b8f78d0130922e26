// The tool's -o, run as a program: an output never harms what it replaces.
// A regular file is replaced whole or not at all, keeping its mode and
// owner; a symbolic link is followed; a device or a FIFO is written
// through; a directory is refused; no temporary file outlives a run, be it
// ended by a write error or by a signal.
#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "scratch.h"
#include "tool_run.h"

namespace {

using qjt_test::kStream;
using qjt_test::kTool;
using qjt_test::Qjt;
using qjt_test::Result;
using qjt_test::Shell;
using qjt_test::Write;

// The temporary files left beside "path".
std::vector<std::string> Leftovers(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::string folder = path.substr(0, slash);
  const std::string prefix = path.substr(slash + 1) + ".qjt-";
  std::vector<std::string> found;
  if (DIR* dir = opendir(folder.c_str())) {
    while (const dirent* entry = readdir(dir)) {
      if (std::string(entry->d_name).rfind(prefix, 0) == 0) found.push_back(entry->d_name);
    }
    closedir(dir);
  }
  return found;
}

// A stream whose encoding is longer than "bytes".
std::string LongStream(std::size_t bytes) {
  return Write("long.jsonl",
               "{\"call\":\"StartTransaction\"}\n{\"call\":\"AddObject\",\"uid\":[1000,1]}\n"
               "{\"call\":\"SetAttributeString\",\"attribute\":1000,\"value\":\"" +
                   std::string(bytes, 'x') +
                   "\"}\n{\"call\":\"EndObjectUpdate\"}\n{\"call\":\"EndTransaction\"}\n");
}

TEST(ToolOutput, ANewFileGetsTheModeOfANewFile) {
  const std::string target = qjt_test::ScratchPath("mode.msg");
  std::remove(target.c_str());
  ASSERT_EQ(Qjt("encode " + kStream + " -o " + target).status, 0);
  struct stat made {};
  ASSERT_EQ(stat(target.c_str(), &made), 0);
  const mode_t mask = umask(0);
  umask(mask);
  EXPECT_EQ(made.st_mode & 0777, 0666 & ~mask);
}

TEST(ToolOutput, AReplacedFileKeepsItsModeAndOwner) {
  const std::string target = Write("private.msg", "before");
  ASSERT_EQ(chmod(target.c_str(), 0600), 0);
  // Only root can give the file to someone else; the tool, run as root
  // too, must give the new file the same owner back.
  const bool root = geteuid() == 0;
  if (root) {
    ASSERT_EQ(chown(target.c_str(), 4321, 4322), 0);
  }
  const Result run = Qjt("encode " + kStream + " -o " + target);
  ASSERT_EQ(run.status, 0) << run.err;
  struct stat after {};
  ASSERT_EQ(stat(target.c_str(), &after), 0);
  EXPECT_EQ(after.st_mode & 07777, 0600u);
  if (root) {
    EXPECT_EQ(after.st_uid, 4321u);
    EXPECT_EQ(after.st_gid, 4322u);
  }
  EXPECT_EQ(qjt_test::ReadFile(target).rfind("C{", 0), std::string::npos);  // scrambled
  EXPECT_NE(qjt_test::ReadFile(target), "before");
}

TEST(ToolOutput, ASymbolicLinkIsFollowedAndStays) {
  // A relative link is read from its own folder, not the tool's.
  const std::string target = Write("target.plain", "before");
  const std::string folder = qjt_test::ScratchPath("links");
  mkdir(folder.c_str(), 0777);
  const std::string name = target.substr(target.rfind('/') + 1);
  struct Row {
    const char* link;
    std::string to;
    std::string reaches;  // the file the output lands in
  };
  const std::string missing = qjt_test::ScratchPath("missing.plain");
  std::remove(missing.c_str());
  const Row rows[] = {
      {"relative", "../" + name, target},
      {"absolute", target, target},
      {"dangling", missing, missing},  // the file it names is made
      {"chained", "relative", target},
  };
  const std::string expected = Qjt("encode --plain " + kStream).out;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.link);
    const std::string link = folder + "/" + row.link;
    std::remove(link.c_str());
    ASSERT_EQ(symlink(row.to.c_str(), link.c_str()), 0);
    const Result run = Qjt("encode --plain " + kStream + " -o " + link);
    ASSERT_EQ(run.status, 0) << run.err;
    struct stat self {};
    ASSERT_EQ(lstat(link.c_str(), &self), 0);
    EXPECT_TRUE(S_ISLNK(self.st_mode));
    EXPECT_EQ(qjt_test::ReadFile(row.reaches), expected);
    EXPECT_TRUE(Leftovers(link).empty());
    EXPECT_TRUE(Leftovers(row.reaches).empty());
  }
}

TEST(ToolOutput, ADeviceIsWrittenThroughAndStaysADevice) {
  // As root the test makes its own null device, so that a tool that
  // replaced it would not take the machine's /dev/null with it; as anyone
  // else /dev/null itself, which the tool then could not replace anyway.
  std::string null = qjt_test::ScratchPath("null");
  std::remove(null.c_str());
  if (mknod(null.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) null = "/dev/null";
  // Through the stream and through a file the library writes itself.
  for (const std::string& run :
       {"encode " + kStream, "trace " + kStream, "dictionary " + qjt_test::kDictionary}) {
    SCOPED_TRACE(run);
    const Result written = Qjt(run + " -o " + null);
    EXPECT_EQ(written.status, 0) << written.err;
    struct stat after {};
    ASSERT_EQ(stat(null.c_str(), &after), 0);
    EXPECT_TRUE(S_ISCHR(after.st_mode));
    EXPECT_EQ(after.st_rdev, makedev(1, 3));
    // A full device is a write error, seen whoever wrote.
    const Result full = Qjt(run + " -o /dev/full");
    EXPECT_EQ(full.status, 2);
    EXPECT_EQ(full.err, "qjt: /dev/full: cannot write: No space left on device\n");
    struct stat device {};
    ASSERT_EQ(stat("/dev/full", &device), 0);
    EXPECT_TRUE(S_ISCHR(device.st_mode));
  }
}

TEST(ToolOutput, AFifoIsWrittenThroughToItsReader) {
  const std::string fifo = qjt_test::ScratchPath("fifo");
  const std::string got = qjt_test::ScratchPath("fifo.out");
  std::remove(fifo.c_str());
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const Result run = Shell("cat " + fifo + " >" + got + " & " + kTool + " encode --plain " + kStream +
                           " -o " + fifo + "; status=$?; wait; exit $status");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(qjt_test::ReadFile(got), Qjt("encode --plain " + kStream).out);
  struct stat after {};
  ASSERT_EQ(stat(fifo.c_str(), &after), 0);
  EXPECT_TRUE(S_ISFIFO(after.st_mode));
}

TEST(ToolOutput, ADirectoryIsRefusedBeforeAnythingIsWritten) {
  const std::string folder = qjt_test::ScratchPath("folder");
  mkdir(folder.c_str(), 0777);
  const std::string link = qjt_test::ScratchPath("folder-link");
  std::remove(link.c_str());
  ASSERT_EQ(symlink(folder.c_str(), link.c_str()), 0);
  for (const std::string& path : {folder, link}) {
    for (const std::string& run : {"encode " + kStream, "trace " + kStream}) {
      SCOPED_TRACE(run + " -o " + path);
      const Result refused = Qjt(run + " -o " + path);
      EXPECT_EQ(refused.status, 2);
      EXPECT_EQ(refused.err, "qjt: " + path + ": is a directory; -o names a file\n");
      EXPECT_TRUE(Leftovers(path).empty());
      EXPECT_TRUE(Leftovers(folder + "/").empty());
      struct stat after {};
      ASSERT_EQ(stat(folder.c_str(), &after), 0);
      EXPECT_TRUE(S_ISDIR(after.st_mode));
    }
  }
}

TEST(ToolOutput, AWriteErrorLeavesTheOldFileAndNoTemporary) {
  // A file size limit makes writes fail as a full disk does (with the
  // signal it sends ignored, the write reports the error).
  const std::string target = Write("limited.msg", "before");
  const std::string stream = LongStream(5000);
  // Written by the tool (encode) and by the library (the trace).
  for (const std::string subcommand : {"encode ", "trace "}) {
    SCOPED_TRACE(subcommand);
    const Result run =
        Shell("trap '' XFSZ; ulimit -f 2; " + kTool + " " + subcommand + stream + " -o " + target);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "qjt: " + target + ": cannot write: File too large\n");
    EXPECT_EQ(qjt_test::ReadFile(target), "before");
    EXPECT_TRUE(Leftovers(target).empty());
  }
}

TEST(ToolOutput, ASignalRemovesThePendingTemporary) {
  const std::string target = Write("signalled.msg", "before");
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    // The tool reads its stream from a pipe that stays open, so it waits
    // with its temporary file made until the signal comes.
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      dup2(pipeEnds[0], 0);
      close(pipeEnds[0]);
      close(pipeEnds[1]);
      execl(kTool.c_str(), kTool.c_str(), "encode", "-", "-o", target.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(pipeEnds[0]);
    const std::string head = "{\"call\":\"StartTransaction\"}\n";
    ASSERT_EQ(write(pipeEnds[1], head.data(), head.size()), static_cast<ssize_t>(head.size()));
    for (int wait = 0; wait < 500 && Leftovers(target).empty(); ++wait) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(Leftovers(target).size(), 1u);
    kill(child, signal);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    close(pipeEnds[1]);
    EXPECT_TRUE(WIFSIGNALED(status));
    if (WIFSIGNALED(status)) {
      EXPECT_EQ(WTERMSIG(status), signal);
    }
    EXPECT_TRUE(Leftovers(target).empty());
    EXPECT_EQ(qjt_test::ReadFile(target), "before");
  }
}

}  // namespace
