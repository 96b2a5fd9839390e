// Files written whole: a file is replaced by the new one or left as it was,
// through links, into devices, never into pipes, never over a file in the
// mode that promises it, and with no temporary left beside it whatever goes wrong.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/run/whole_file.h"
#include "tests/support/harness.h"

namespace fs = std::filesystem;
using platform::new_file;

namespace {

std::string text_of(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

mode_t mode_of(const std::string& file) {
  struct stat about {};
  return ::lstat(file.c_str(), &about) == 0 ? about.st_mode & 07777 : 0;
}

// A process number that no process has: one that has ended and been reaped.
pid_t ended_process() {
  pid_t pid = ::fork();
  if (pid == 0) ::_exit(0);
  ::waitpid(pid, nullptr, 0);
  return pid;
}

// Whether the null and full devices of a folder are devices of its own, so
// that a writer that took them for files could replace only those: so they
// are for root, who could replace the system's. Others, who cannot, have
// links to the system's.
bool own_devices() {
  return ::geteuid() == 0;
}

// A folder of the case's own: an old file, the settings kept in a dotfiles
// folder through a relative link, a dangling link, a read-only file, a loop
// of links, a FIFO, the null and full devices and an empty folder.
struct folder {
  std::string path = harness::temp_file("whole");
  folder() {
    fs::create_directories(path + "/conf");
    fs::create_directories(path + "/sub");
    if (own_devices()) {
      ::mknod(at("null").c_str(), S_IFCHR | 0666, ::makedev(1, 3));
      ::mknod(at("full").c_str(), S_IFCHR | 0666, ::makedev(1, 7));
    } else {
      fs::create_symlink("/dev/null", at("null"));
      fs::create_symlink("/dev/full", at("full"));
    }
    put("old", "old\n", 0640);
    put("real.conf", "real\n", 0600);
    fs::create_symlink("../real.conf", path + "/conf/gridfall.conf");
    fs::create_symlink("conf/gridfall.conf", path + "/twice");
    fs::create_symlink("made.png", path + "/dangling.png");
    put("ro", "read only\n", 0444);
    fs::create_symlink("loop2", path + "/loop1");
    fs::create_symlink("loop1", path + "/loop2");
    ::mkfifo((path + "/fifo").c_str(), 0644);
  }
  void put(const std::string& name, const std::string& text, mode_t mode) const {
    std::ofstream(path + "/" + name) << text;
    ::chmod((path + "/" + name).c_str(), mode);
  }
  std::string at(const std::string& name) const { return path + "/" + name; }
  std::string text(const std::string& name) const { return text_of(at(name)); }
  // Every name in the folder and in its folders.
  std::vector<std::string> names() const {
    std::vector<std::string> all;
    std::function<void(const std::string&)> list = [&](const std::string& in) {
      for (const auto& entry : fs::directory_iterator(path + "/" + in)) {
        std::string name = in + entry.path().filename().string();
        all.push_back(name);
        if (fs::is_directory(entry.symlink_status())) list(name + "/");
      }
    };
    list("");
    std::sort(all.begin(), all.end());
    return all;
  }
};

const std::vector<std::string> before = {
    "conf", "conf/gridfall.conf", "dangling.png", "fifo", "full", "loop1", "loop2", "null",
    "old",  "real.conf",          "ro",           "sub",  "twice"};

// Replaces `file` with 64 KiB on a disk that fills up: a file may be no
// larger than 4 KiB while it is written.
bool replace_on_a_full_disk(const std::string& file, std::string& why) {
  rlimit was{};
  if (::getrlimit(RLIMIT_FSIZE, &was) != 0) {
    why = "no file size limit to set";
    return true;
  }
  auto xfsz = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = was;
  small.rlim_cur = 4096;
  bool written = ::setrlimit(RLIMIT_FSIZE, &small) != 0 ||
                 platform::replace_file(file, std::string(64 * 1024, 'x'), why);
  ::setrlimit(RLIMIT_FSIZE, &was);
  std::signal(SIGXFSZ, xfsz);
  return written;
}

std::vector<std::string> with(std::vector<std::string> more) {
  more.insert(more.end(), before.begin(), before.end());
  std::sort(more.begin(), more.end());
  return more;
}

const std::string bytes = "new\n";

struct write_case {
  const char* what;
  bool never_over;
  std::string file; // in the folder
  new_file result;
  std::string why;                // the reason given, when it fails
  std::vector<std::string> names; // the folder's names afterwards
  std::function<void(const folder&)> check;
};

TEST(WholeFile, ReplacesOrLeavesAsItWasAndLeavesNoTemporary) {
  ::umask(022);
  auto untouched = [](const folder& f) {
    for (const char* device : {"null", "full"}) {
      struct stat about {};
      ASSERT_EQ(::stat(f.at(device).c_str(), &about), 0);
      EXPECT_TRUE(S_ISCHR(about.st_mode)) << device;
    }
    EXPECT_EQ(f.text("old"), "old\n");
    EXPECT_EQ(f.text("real.conf"), "real\n");
    EXPECT_EQ(f.text("ro"), "read only\n");
    EXPECT_EQ(fs::read_symlink(f.at("dangling.png")), "made.png");
  };
  const std::vector<write_case> cases = {
      {"an old file", false, "old", new_file::written, "", before,
       [](const folder& f) {
         EXPECT_EQ(f.text("old"), bytes);
         EXPECT_EQ(mode_of(f.at("old")), 0640u);
       }},
      {"a new file", false, "sub/new", new_file::written, "", with({"sub/new"}),
       [](const folder& f) {
         EXPECT_EQ(f.text("sub/new"), bytes);
         EXPECT_EQ(mode_of(f.at("sub/new")), 0644u);
       }},
      {"settings kept in another folder through a link", false, "conf/gridfall.conf",
       new_file::written, "", before,
       [](const folder& f) {
         EXPECT_EQ(fs::read_symlink(f.at("conf/gridfall.conf")), "../real.conf");
         EXPECT_EQ(f.text("real.conf"), bytes);
         EXPECT_EQ(mode_of(f.at("real.conf")), 0600u);
       }},
      {"a link to that link", false, "twice", new_file::written, "", before,
       [](const folder& f) {
         EXPECT_EQ(fs::read_symlink(f.at("twice")), "conf/gridfall.conf");
         EXPECT_EQ(f.text("real.conf"), bytes);
       }},
      {"a dangling link", false, "dangling.png", new_file::written, "", with({"made.png"}),
       [](const folder& f) {
         EXPECT_EQ(fs::read_symlink(f.at("dangling.png")), "made.png");
         EXPECT_EQ(f.text("made.png"), bytes);
       }},
      {"a read-only file, even to root", false, "ro", new_file::failed, "the file is read-only",
       before,
       [&](const folder& f) {
         untouched(f);
         EXPECT_EQ(mode_of(f.at("ro")), 0444u);
       }},
      {"a file of two names", false, "old", new_file::written, "", with({"old2"}),
       [](const folder& f) {
         EXPECT_EQ(f.text("old"), bytes);
         EXPECT_EQ(f.text("old2"), bytes);
         EXPECT_EQ(fs::hard_link_count(f.at("old")), 2u);
         EXPECT_EQ(mode_of(f.at("old")), 0640u);
       }},
      {"a named pipe", false, "fifo", new_file::failed, "it is a named pipe, not a file", before,
       untouched},
      {"the null device", false, "null", new_file::written, "", before, untouched},
      {"the full device", false, "full", new_file::failed, "No space left on device", before,
       untouched},
      {"a folder that is not there", false, "none/new", new_file::failed,
       "No such file or directory", before, untouched},
      {"a file as a folder", false, "old/new", new_file::failed, "Not a directory", before,
       untouched},
      {"a folder", false, "sub", new_file::failed, "Is a directory", before, untouched},
      {"a loop of links", false, "loop1", new_file::failed, "Too many levels of symbolic links",
       before, untouched},
      {"never over: a free name", true, "sub/shot.png", new_file::written, "",
       with({"sub/shot.png"}),
       [](const folder& f) {
         EXPECT_EQ(f.text("sub/shot.png"), bytes);
         EXPECT_EQ(mode_of(f.at("sub/shot.png")), 0644u);
       }},
      {"never over: a file", true, "old", new_file::taken, "", before, untouched},
      {"never over: a dangling link", true, "dangling.png", new_file::taken, "", before, untouched},
      {"never over: a device", true, "null", new_file::taken, "", before, untouched},
      {"never over: a folder that is not there", true, "none/shot.png", new_file::failed,
       "No such file or directory", before, untouched},
  };
  for (bool unnamed : {true, false}) {
    platform::unnamed_temporaries = unnamed;
    for (const auto& c : cases) {
      std::string what = std::string(c.what) + (unnamed ? "" : ", named temporaries");
      SCOPED_TRACE(what);
      folder f;
      std::string file = f.at(c.file);
      // As root, a file of another user's stays theirs.
      bool given = ::geteuid() == 0 && c.file == "old";
      if (given) {
        ASSERT_EQ(::chown(file.c_str(), 65534, 65534), 0);
      }
      if (c.names == with({"old2"})) fs::create_hard_link(file, f.at("old2"));
      std::string why, asked;
      // What is refused is refused when asked beforehand, for the same reason.
      bool may = c.never_over || platform::can_replace_file(file, asked);
      new_file result = new_file::failed;
      if (c.never_over) {
        result = platform::write_new_file(file, bytes, why);
      } else if (platform::replace_file(file, bytes, why)) {
        result = new_file::written;
      }
      EXPECT_EQ(result, c.result) << what << ": " << why;
      if (!may) {
        EXPECT_EQ(asked, why) << what;
      }
      if (result == new_file::written) {
        EXPECT_TRUE(may) << what << ": " << asked;
      }
      if (c.result == new_file::failed) {
        EXPECT_EQ(why, c.why) << what;
      }
      EXPECT_EQ(f.names(), c.names) << what;
      if (c.check) c.check(f);
      if (given) {
        struct stat about {};
        ASSERT_EQ(::stat(file.c_str(), &about), 0);
        EXPECT_EQ(about.st_uid, 65534u) << what;
        EXPECT_EQ(about.st_gid, 65534u) << what;
      }
    }
  }
  platform::unnamed_temporaries = true;
}

// Writers that find the same name free at once: one of them has it, and the
// others are told that it is taken, not that they wrote it.
TEST(WholeFile, OfWritersOfOneNewNameOneHasIt) {
  for (bool unnamed : {true, false}) {
    platform::unnamed_temporaries = unnamed;
    folder f;
    std::string file = f.at("sub/shot.png");
    constexpr int writers = 8;
    std::vector<new_file> results(writers, new_file::failed);
    std::vector<std::string> whys(writers);
    std::atomic<int> ready = 0;
    std::vector<std::thread> threads;
    for (int i = 0; i < writers; ++i) {
      threads.emplace_back([&, i] {
        ++ready;
        while (ready < writers) std::this_thread::yield();
        results[i] = platform::write_new_file(file, std::string(1000, char('a' + i)), whys[i]);
      });
    }
    for (auto& t : threads) t.join();
    int written = 0, taken = 0;
    for (int i = 0; i < writers; ++i) {
      written += results[i] == new_file::written;
      taken += results[i] == new_file::taken;
      if (results[i] == new_file::written) {
        EXPECT_EQ(f.text("sub/shot.png"), std::string(1000, char('a' + i)));
      }
    }
    EXPECT_EQ(written, 1) << (unnamed ? "" : "named temporaries");
    EXPECT_EQ(taken, writers - 1) << (unnamed ? "" : "named temporaries");
    EXPECT_EQ(f.names(), with({"sub/shot.png"}));
  }
  platform::unnamed_temporaries = true;
}

// A named pipe is no file to replace: it is refused at once, whether a
// reader is at its other end or not, and the reader gets nothing.
TEST(WholeFile, NeverWaitsOnAPipe) {
  for (bool read : {false, true}) {
    folder f;
    int reader = read ? ::open(f.at("fifo").c_str(), O_RDONLY | O_NONBLOCK) : -1;
    std::string why;
    EXPECT_FALSE(platform::replace_file(f.at("fifo"), bytes, why));
    EXPECT_EQ(why, "it is a named pipe, not a file");
    if (read) {
      char got[16] = {};
      EXPECT_EQ(::read(reader, got, sizeof got), 0);
      ::close(reader);
    }
    EXPECT_EQ(f.names(), before);
  }
}

// A write that fails partway or at its folder leaves the old file and no
// temporary; one killed before it could clean up leaves a temporary, which
// the next write of the same file removes.
TEST(WholeFile, AFailureLeavesTheOldFileAndNoTemporary) {
  for (bool unnamed : {true, false}) {
    platform::unnamed_temporaries = unnamed;
    std::string how = unnamed ? "" : ", named temporaries";
    {
      // A disk that fills up: a file may be no larger than 4 KiB.
      folder f;
      std::string why;
      bool written = replace_on_a_full_disk(f.at("old"), why);
      EXPECT_FALSE(written) << how;
      EXPECT_EQ(why, "File too large") << how;
      EXPECT_EQ(f.text("old"), "old\n") << how;
      EXPECT_EQ(f.names(), before) << how;
    }
    {
      // A file of two names on a disk that fills up: the room is taken
      // before a byte is written over, so both names keep the old bytes.
      folder f;
      fs::create_hard_link(f.at("old"), f.at("old2"));
      std::string why;
      bool written = replace_on_a_full_disk(f.at("old"), why);
      EXPECT_FALSE(written) << how;
      EXPECT_EQ(why, "File too large") << how;
      EXPECT_EQ(f.text("old2"), "old\n") << how;
      EXPECT_EQ(f.names(), with({"old2"})) << how;
    }
    {
      // A user that is not root and owns neither: a folder that it may not
      // write in, over a file that it may write (the fault is the folder's),
      // and a file that it may not write in a folder that it may (asked
      // beforehand as when written; only root can be a user that does not
      // own the file).
      bool root = ::geteuid() == 0;
      folder f;
      f.put("sub/open", "open\n", 0666);
      ASSERT_EQ(::chmod(f.at("sub").c_str(), 0555), 0);
      f.put("theirs", "theirs\n", 0644);
      ASSERT_EQ(::chmod(f.path.c_str(), 0777), 0);
      int answer[2];
      ASSERT_EQ(::pipe(answer), 0);
      pid_t child = ::fork();
      if (child == 0) {
        if (::geteuid() == 0 && ::setuid(65534) != 0) ::_exit(3);
        std::string said;
        for (const char* name : {"sub/open", "theirs"}) {
          if (!root && name == std::string("theirs")) continue;
          std::string why, folder, asked;
          bool may = platform::can_replace_file(f.at(name), asked);
          bool written = platform::replace_file(f.at(name), bytes, why, &folder);
          said +=
              (written ? "written" : why) + (may ? " may" : " " + asked) + " [" + folder + "]\n";
        }
        ::_exit(::write(answer[1], said.data(), said.size()) == static_cast<ssize_t>(said.size())
                    ? 0
                    : 4);
      }
      ::close(answer[1]);
      char said[512] = {};
      auto n = ::read(answer[0], said, sizeof said - 1);
      ::close(answer[0]);
      int status = 0;
      ::waitpid(child, &status, 0);
      ::chmod(f.at("sub").c_str(), 0755);
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << how;
      EXPECT_EQ(std::string(said, static_cast<std::size_t>(std::max<ssize_t>(n, 0))),
                "Permission denied Permission denied [" + f.at("sub") + "]\n" +
                    (root ? "Permission denied Permission denied []\n" : ""))
          << how;
      EXPECT_EQ(f.text("sub/open"), "open\n") << how;
      EXPECT_EQ(f.text("theirs"), "theirs\n") << how;
      EXPECT_EQ(f.names(), with({"sub/open", "theirs"})) << how;
    }
    {
      // Temporaries of writes killed before they could remove them: a
      // process that has ended made one of each kind (of this file, of
      // another, and a name that only looks like one); one that still runs
      // is writing the file now.
      folder f;
      std::string dead = std::to_string(ended_process());
      const std::vector<std::string> left = {".old." + dead + "-0.part",
                                             ".old." + dead + "-17.part"};
      const std::vector<std::string> kept = {
          ".old.1-3.part", ".other." + dead + "-0.part", ".old." + dead + "-x.part",
          ".old." + dead + "-0.part.png", ".old.1." + dead + "-0.part"};
      for (const auto& name : left) f.put(name, "part", 0600);
      for (const auto& name : kept) f.put(name, "part", 0600);
      std::string why;
      ASSERT_TRUE(platform::replace_file(f.at("old"), bytes, why)) << why << how;
      EXPECT_EQ(f.text("old"), bytes) << how;
      EXPECT_EQ(f.names(), with(kept)) << how;
    }
  }
  platform::unnamed_temporaries = true;
}

} // namespace
