// Opening by name: the same answer as open(2) for every path (links in
// plain directories, "..", chains, loops, missing names), except a link in
// a sticky world-writable directory owned by neither the process's user
// nor the directory's owner, which is refused before anything is touched.
#include "platform/guarded_open.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

namespace qmr::platform {
namespace {

namespace fs = std::filesystem;

class Tree {
 public:
  Tree() {
    char pattern[] = "/tmp/guarded-open-XXXXXX";
    root_ = ::mkdtemp(pattern);
  }
  ~Tree() {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  Tree(const Tree&) = delete;
  Tree& operator=(const Tree&) = delete;
  std::string operator/(const std::string& name) const { return root_ + "/" + name; }
  void Directory(const std::string& name, mode_t mode) {
    ASSERT_EQ(::mkdir((*this / name).c_str(), 0700), 0);
    ASSERT_EQ(::chmod((*this / name).c_str(), mode), 0);
  }
  void File(const std::string& name, const std::string& bytes = "old") {
    const int fd = ::open((*this / name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(fd);
  }
  void Link(const std::string& name, const std::string& target, uid_t owner = ::geteuid()) {
    ASSERT_EQ(::symlink(target.c_str(), (*this / name).c_str()), 0);
    ASSERT_EQ(::lchown((*this / name).c_str(), owner, static_cast<gid_t>(-1)), 0);
  }
  void Own(const std::string& name, uid_t owner) {
    ASSERT_EQ(::lchown((*this / name).c_str(), owner, static_cast<gid_t>(-1)), 0);
  }

 private:
  std::string root_;
};

// How an open ended: the file's identity, or the error.
std::string Outcome(int fd) {
  if (fd < 0) return std::string("error ") + std::to_string(errno);
  struct stat info {};
  ::fstat(fd, &info);
  ::close(fd);
  return "file " + std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino);
}

TEST(GuardedOpen, EveryPathWithoutASharedDirectoryOpensAsTheSystemOpensIt) {
  Tree tree;
  tree.Directory("a", 0755);
  tree.Directory("a/b", 0755);
  tree.File("a/b/f");
  tree.File("plain");
  tree.Link("rel", "a/b/f");
  tree.Link("a/up", "../plain");
  tree.Link("abs", tree / "a/b");
  tree.Link("chain", "rel");
  tree.Link("loop1", "loop2");
  tree.Link("loop2", "loop1");
  tree.Link("dangling", "a/new");
  tree.Link("todir", "a");
  const std::string paths[] = {
      "plain", "rel", "a/up", "abs/f", "abs/../b/f", "chain", "./a/./b//f", "todir/b/f", "todir/up",
      "loop1", "loop1/x", "missing", "missing/f", "plain/f", "a/b/f/", "a", "a/", "todir", "abs/",
      "a/b/..", "/", "",
  };
  for (const std::string& name : paths) {
    const std::string path = name.empty() ? "" : tree / name;
    for (int flags : {O_RDONLY, O_RDWR, O_RDONLY | O_NOFOLLOW}) {
      SCOPED_TRACE(path + " flags " + std::to_string(flags));
      const std::string expected = Outcome(::open(path.c_str(), flags | O_CLOEXEC));
      EXPECT_EQ(Outcome(OpenByName(path.c_str(), flags | O_CLOEXEC, 0)), expected);
    }
  }
  // Relative to the current directory, as a run in its directory names it.
  const std::string before = fs::current_path();
  ASSERT_EQ(::chdir((tree / "a").c_str()), 0);
  for (const char* name : {"b/f", "up", "../rel", "b/../up"}) {
    SCOPED_TRACE(name);
    const std::string expected = Outcome(::open(name, O_RDONLY | O_CLOEXEC));
    EXPECT_EQ(Outcome(OpenByName(name, O_RDONLY | O_CLOEXEC, 0)), expected);
  }
  ASSERT_EQ(::chdir(before.c_str()), 0);

  // The links of /proc name open files, not paths: /dev/stdout on a pipe
  // is that pipe.
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  const std::string pipeLink = "/proc/self/fd/" + std::to_string(ends[1]);
  const int throughProc = OpenByName(pipeLink.c_str(), O_WRONLY | O_CLOEXEC, 0);
  EXPECT_EQ(Outcome(throughProc), Outcome(::dup(ends[1])));
  const std::string fdDirectory = "/dev/fd/" + std::to_string(ends[1]);
  EXPECT_EQ(Outcome(OpenByName(fdDirectory.c_str(), O_WRONLY | O_CLOEXEC, 0)), Outcome(::dup(ends[1])));
  ::close(ends[0]);
  ::close(ends[1]);

  // A dangling link is created through, as the system does, when the open
  // may create.
  const int created = OpenByName((tree / "dangling").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  EXPECT_GE(created, 0);
  if (created >= 0) ::close(created);
  EXPECT_TRUE(fs::exists(tree / "a/new"));
  // O_EXCL never follows.
  EXPECT_EQ(Outcome(OpenByName((tree / "rel").c_str(), O_RDWR | O_CREAT | O_EXCL, 0600)),
            "error " + std::to_string(EEXIST));
}

TEST(GuardedOpen, ALinkPlantedInASharedDirectoryIsFollowedOnlyForItsOwnerOrTheDirectorysOwner) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root: the links must belong to another user (lchown)";
  constexpr uid_t kOther = 65534;
  constexpr uid_t kThird = 65533;
  const std::string refused = "error " + std::to_string(EACCES);
  const struct {
    const char* label;
    mode_t mode;          // of the directory holding the link
    uid_t directoryOwner;
    uid_t linkOwner;
    bool followed;
  } cases[] = {
      {"sticky, everyone writes, another user's link", 01777, 0, kOther, false},
      {"sticky, everyone writes, the process's own link", 01777, 0, 0, true},
      {"sticky, everyone writes, the directory owner's link", 01777, kOther, kOther, true},
      {"sticky, everyone writes, a third user's link", 01777, kOther, kThird, false},
      {"not sticky", 0777, 0, kOther, true},
      {"sticky, only the group writes", 01775, 0, kOther, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Tree tree;
    tree.File("victim", "root's own");
    tree.Directory("d", 0755);
    tree.File("d/inner", "root's own");
    tree.Directory("shared", c.mode);
    tree.Own("shared", c.directoryOwner);
    tree.Link("shared/file", tree / "victim", c.linkOwner);
    tree.Link("shared/dir", tree / "d", c.linkOwner);
    tree.Link("shared/dangling", tree / "created", c.linkOwner);

    const int writes = OpenByName((tree / "shared/file").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    // Without O_CREAT the system's own rules for creating in a sticky
    // directory have no say: the judgement is this one's alone.
    const int opens = OpenByName((tree / "shared/file").c_str(), O_RDWR | O_CLOEXEC, 0);
    const int through = OpenByName((tree / "shared/dir/inner").c_str(), O_RDWR | O_CLOEXEC, 0);
    const int creates = OpenByName((tree / "shared/dangling").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0666);
    const std::string expectedFile = c.followed ? Outcome(::open((tree / "victim").c_str(), O_RDONLY)) : refused;
    const std::string expectedInner =
        c.followed ? Outcome(::open((tree / "d/inner").c_str(), O_RDONLY)) : refused;
    EXPECT_EQ(Outcome(writes), expectedFile);
    EXPECT_EQ(Outcome(opens), expectedFile);
    EXPECT_EQ(Outcome(through), expectedInner) << "a link on the way, not the last name";
    EXPECT_EQ(creates >= 0, c.followed);
    if (creates >= 0) ::close(creates);
    EXPECT_EQ(fs::exists(tree / "created"), c.followed) << "a refused open created the link's target";
    // The link itself is never replaced by a file, followed or not.
    EXPECT_TRUE(fs::is_symlink(tree / "shared/file"));
  }
}

}  // namespace
}  // namespace qmr::platform
