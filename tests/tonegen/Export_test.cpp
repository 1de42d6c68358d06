#include <grp.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "ReplaceFile.h"
#include "ToneGenFixture.h"

namespace {

namespace fs = std::filesystem;
using A = ToneGenTestAccess;

// In large reads: the crash test reads 12 MB forty times, also in slow builds.
std::vector<uint8_t> ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::vector<uint8_t> bytes;
  std::array<char, 1 << 16> chunk;
  while (in.read(chunk.data(), chunk.size()) || in.gcount() > 0)
    bytes.insert(bytes.end(), chunk.data(), chunk.data() + in.gcount());
  return bytes;
}

void WriteFile(const fs::path& p, const std::vector<uint8_t>& bytes) {
  std::ofstream(p, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> Block(const TToneGen& t) {
  return std::vector<uint8_t>(t.GetDataBuffer(), t.GetDataBuffer() + A::WaveImageSize(t));
}

// What stood in a file before an export: 100 KB that no image resembles.
const std::vector<uint8_t>& OldBytes() {
  static const std::vector<uint8_t> bytes = [] {
    std::vector<uint8_t> b(100000);
    for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<uint8_t>(i * 7 + 3);
    return b;
  }();
  return bytes;
}

constexpr uid_t Nobody = 65534;

// The entries a case sets up in its folder before it exports.
struct Scene {
  fs::path dir;
  std::vector<fs::path> mounts;  // taken down by the fixture
  std::string skip;              // why the case cannot be set up here

  void Old(const std::string& name, fs::perms mode = fs::perms(0644)) const {
    WriteFile(dir / name, OldBytes());
    fs::permissions(dir / name, mode);
  }
  void Link(const std::string& name, const std::string& target) const { fs::create_symlink(target, dir / name); }
  void Folder(const std::string& name) const { fs::create_directory(dir / name); }
  void Pipe(const std::string& name) const { ASSERT_EQ(::mkfifo((dir / name).c_str(), 0644), 0); }
  void Socket(const std::string& name) const {
    const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(s, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = (dir / name).string();
    ASSERT_LT(path.size(), sizeof(address.sun_path));
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    EXPECT_EQ(::bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
    ::close(s);
  }
  // Hands entries (the folder itself for "") to the user nobody, so that an
  // unprivileged export may use them. Only root can; others own them already.
  void GiveAway(std::initializer_list<const char*> names) const {
    if (::geteuid() != 0) return;
    for (const char* name : names) ASSERT_EQ(::lchown((dir / name).c_str(), Nobody, Nobody), 0) << name;
  }
  // A tmpfs of 128 KB: room for the old file, not for the image.
  void SmallFileSystem(const std::string& name) {
    Folder(name);
    if (::mount("tonegen-export", (dir / name).c_str(), "tmpfs", 0, "size=128k") != 0) {
      skip = std::string("no tmpfs can be mounted here: ") + std::strerror(errno);
      return;
    }
    mounts.push_back(dir / name);
  }
};

class Export : public ToneGenTest {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tonegen-export-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    scene.dir = dir;
  }
  void TearDown() override {
    tonegen::UseUnnamedTemporaryFiles(true);
    for (const fs::path& mount : scene.mounts) ::umount2(mount.c_str(), MNT_DETACH);
    OpenFolders();
    std::error_code ec;
    fs::remove_all(dir, ec);
    ToneGenTest::TearDown();
  }
  bool Empty() const { return fs::is_empty(dir); }
  // Lets the test's own user into every folder a case closed.
  void OpenFolders() const {
    std::error_code ec;
    fs::permissions(dir, fs::perms::owner_all, ec);
    for (const auto& entry : fs::recursive_directory_iterator(dir, ec))
      if (entry.is_directory(ec) && !entry.is_symlink(ec)) fs::permissions(entry.path(), fs::perms::owner_all, ec);
  }
  fs::path dir;
  Scene scene;
};

// Every entry under Dir by its relative name: "old" or "new" (the old bytes or
// the image), "other N bytes", "folder", "pipe", "socket", or "-> " and the
// link's text with Dir written as <dir>.
std::map<std::string, std::string> Listing(const fs::path& dir, const std::vector<uint8_t>& image) {
  std::map<std::string, std::string> entries;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    const fs::file_status status = entry.symlink_status();
    std::string what;
    if (fs::is_symlink(status)) {
      what = "-> " + fs::read_symlink(entry.path()).string();
      if (const size_t at = what.find(dir.string()); at != std::string::npos)
        what.replace(at, dir.string().size(), "<dir>");
    } else if (fs::is_directory(status)) {
      what = "folder";
    } else if (fs::is_fifo(status)) {
      what = "pipe";
    } else if (fs::is_socket(status)) {
      what = "socket";
    } else {
      const std::vector<uint8_t> bytes = ReadFile(entry.path());
      what = bytes == OldBytes() ? "old" : bytes == image ? "new" : "other " + std::to_string(bytes.size()) + " bytes";
    }
    entries[entry.path().lexically_relative(dir).string()] = what;
  }
  return entries;
}

// How an export run in a child process ended.
enum class Outcome { True, False, Hung, ChildFailed };

std::ostream& operator<<(std::ostream& os, Outcome o) {
  static const char* const names[] = {"true", "false", "hung", "child failed"};
  return os << names[static_cast<int>(o)];
}

struct ChildSetting {
  bool unprivileged = false;  // as the user nobody, when run by root
  rlim_t fileSizeLimit = RLIM_INFINITY;
  std::string workingFolder;  // empty: the parent's
};

// Exports in a child process, so that an export that blocks is killed after a
// generous wait and shows as Hung instead of stopping the suite, and so that
// another user or a file size limit stays in the child.
Outcome ExportInChild(const TToneGen& t, const std::string& name, const ChildSetting& setting) {
  const pid_t pid = ::fork();
  if (pid < 0) return Outcome::ChildFailed;
  if (pid == 0) {
    if (setting.unprivileged && ::geteuid() == 0 &&
        (::setgroups(0, nullptr) != 0 || ::setgid(Nobody) != 0 || ::setuid(Nobody) != 0))
      ::_exit(3);
    if (setting.fileSizeLimit != RLIM_INFINITY) {
      ::signal(SIGXFSZ, SIG_IGN);  // a write past the limit then fails with EFBIG
      const rlimit limit{setting.fileSizeLimit, setting.fileSizeLimit};
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(3);
    }
    if (!setting.workingFolder.empty() && ::chdir(setting.workingFolder.c_str()) != 0) ::_exit(3);
    ::_exit(t.ExportFile(name) ? 0 : 1);
  }
  int status = 0;
  for (int polls = 0; polls < 2000; ++polls) {  // 10 s
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done != 0) {
      if (done != pid || !WIFEXITED(status) || WEXITSTATUS(status) > 1) return Outcome::ChildFailed;
      return WEXITSTATUS(status) == 0 ? Outcome::True : Outcome::False;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, &status, 0);
  return Outcome::Hung;
}

TEST_F(Export, BeforeAnyBuildReturnsFalseAndCreatesNothing) {
  TToneGen t;
  EXPECT_FALSE(t.ExportFile((dir / "tone.wav").string()));
  EXPECT_TRUE(Empty());
}

TEST_F(Export, WritesTheWholeBlockAndReplacesAnOlderFile) {
  const fs::path file = dir / "tone.wav";
  // Longer than the 1399 bytes written next, so a file not cut to length would show old bytes at
  // its end.
  std::ofstream(file) << std::string(50000, 'x');
  TToneGen t;
  t.SetDuration(15);
  t.SetQuality(tgLoQ);
  ASSERT_TRUE(t.Prepare());
  EXPECT_TRUE(t.ExportFile(file.string()));
  const std::vector<uint8_t> written = ReadFile(file);
  EXPECT_EQ(written.size(), 1323u + 76);
  EXPECT_EQ(written, Block(t));
}

TEST_F(Export, WritesTheImageAsLastBuiltNotTheCurrentProperties) {
  TToneGen t;
  ASSERT_TRUE(t.Prepare());
  const std::vector<uint8_t> built = Block(t);
  t.SetFrequency(1000);
  t.SetDuration(2000);
  const fs::path file = dir / "old.wav";
  EXPECT_TRUE(t.ExportFile(file.string()));
  EXPECT_EQ(ReadFile(file), built);
  // Still the first image: neither the setters nor the export allocated another.
  EXPECT_EQ(CountingImageMemory::allocations, 1);
}

TEST_F(Export, NamesThatCannotBeCreatedReturnFalseAndCreateNothing) {
  TToneGen t;
  ASSERT_TRUE(t.Prepare());
  EXPECT_FALSE(t.ExportFile(""));
  EXPECT_FALSE(t.ExportFile((dir / "missing" / "tone.wav").string()));
  EXPECT_FALSE(t.ExportFile(dir.string()));  // a folder
  // Passed on as a C string, this name would end at the zero byte and create "a", which the check
  // below would find.
  EXPECT_FALSE(t.ExportFile((dir / "a").string() + std::string(1, '\0') + "b"));
  EXPECT_TRUE(Empty());
  EXPECT_FALSE(t.ExportFile("/proc/tonegen-export.wav"));  // a place nobody may create in
  EXPECT_FALSE(fs::exists("/proc/tonegen-export.wav"));
}

TEST_F(Export, AReadOnlyFolderReturnsFalseAndCreatesNothing) {
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind root; /proc covers it";
  TToneGen t;
  ASSERT_TRUE(t.Prepare());
  fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_FALSE(t.ExportFile((dir / "tone.wav").string()));
  fs::permissions(dir, fs::perms::owner_all);
  EXPECT_TRUE(Empty());
}

TEST_F(Export, AFailedWriteReturnsFalse) {
  TToneGen t;
  ASSERT_TRUE(t.Prepare());
  // Root gets a node of the same device in the test's folder, so that an
  // export that replaced its target could not replace the system's one.
  fs::path full = "/dev/full";
  if (::geteuid() == 0 && ::mknod((dir / "full").c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0) full = dir / "full";
  EXPECT_FALSE(t.ExportFile(full.string()));
  EXPECT_TRUE(fs::is_character_file(full));
}

// One target of an export, set up in the fixture's folder.
struct TargetRow {
  const char* name;
  void (*setup)(Scene&);
  const char* target;  // under the folder
  Outcome result;
  std::map<std::string, std::string> after;  // the whole folder afterwards (see Listing)
  bool unprivileged = false;                 // exported as nobody when run by root
  rlim_t fileSizeLimit = RLIM_INFINITY;      // a write past it fails
  bool fromInside = false;                   // exported by the bare name from inside the folder
};

// How the temporary file is made: unnamed (O_TMPFILE) where the file system
// has it, named where it does not.
enum class Temporary { Unnamed, Named };

std::string SchemeName(Temporary scheme) { return scheme == Temporary::Named ? "Named" : "Unnamed"; }
void PrintTo(Temporary scheme, std::ostream* os) { *os << SchemeName(scheme); }
std::string SchemeSuffix(Temporary scheme) { return scheme == Temporary::Named ? "_Named" : ""; }

// Every row with either kind of temporary file.
template <typename Row>
std::string RowAndScheme(const ::testing::TestParamInfo<std::tuple<Row, Temporary>>& info) {
  return std::string(std::get<0>(info.param).name) + SchemeSuffix(std::get<1>(info.param));
}

class ExportTarget : public Export, public ::testing::WithParamInterface<std::tuple<TargetRow, Temporary>> {};

// The target ends as the whole new image or exactly as it was, and the folder
// holds nothing else: no temporary file outlives a failure.
TEST_P(ExportTarget, EndsWholeOrAsItWas) {
  const auto& [row, scheme] = GetParam();
  tonegen::UseUnnamedTemporaryFiles(scheme == Temporary::Unnamed);
  row.setup(scene);
  if (HasFatalFailure()) return;
  if (!scene.skip.empty()) GTEST_SKIP() << scene.skip;
  TToneGen t;
  t.SetDuration(1000);  // 192076 bytes: more than the small file system holds
  ASSERT_TRUE(t.Prepare());
  const ChildSetting setting{row.unprivileged, row.fileSizeLimit, row.fromInside ? dir.string() : ""};
  EXPECT_EQ(ExportInChild(t, row.fromInside ? row.target : (dir / row.target).string(), setting), row.result);
  OpenFolders();
  EXPECT_EQ(Listing(dir, Block(t)), row.after);
}

const TargetRow Targets[] = {TargetRow{.name = "NewName",
                                .setup = [](Scene&) {},
                                .target = "tone.wav",
                                .result = Outcome::True,
                                .after = {{"tone.wav", "new"}}},
                      TargetRow{.name = "ExistingFile",
                                .setup = [](Scene& s) { s.Old("tone.wav"); },
                                .target = "tone.wav",
                                .result = Outcome::True,
                                .after = {{"tone.wav", "new"}}},
                      TargetRow{.name = "BareNameInTheWorkingFolder",
                                .setup = [](Scene& s) { s.Old("tone.wav"); },
                                .target = "tone.wav",
                                .result = Outcome::True,
                                .after = {{"tone.wav", "new"}},
                                .fromInside = true},
                      TargetRow{.name = "WriteFailsPartWay",
                                .setup = [](Scene& s) { s.Old("tone.wav"); },
                                .target = "tone.wav",
                                .result = Outcome::False,
                                .after = {{"tone.wav", "old"}},
                                .fileSizeLimit = 65536},
                      TargetRow{.name = "FullFileSystem",
                                .setup =
                                    [](Scene& s) {
                                      s.SmallFileSystem("small");
                                      if (s.skip.empty()) s.Old("small/tone.wav");
                                    },
                                .target = "small/tone.wav",
                                .result = Outcome::False,
                                .after = {{"small", "folder"}, {"small/tone.wav", "old"}}},
                      TargetRow{.name = "Pipe",
                                .setup = [](Scene& s) { s.Pipe("tone.wav"); },
                                .target = "tone.wav",
                                .result = Outcome::False,
                                .after = {{"tone.wav", "pipe"}}},
                      TargetRow{.name = "Socket",
                                .setup = [](Scene& s) { s.Socket("tone.wav"); },
                                .target = "tone.wav",
                                .result = Outcome::False,
                                .after = {{"tone.wav", "socket"}}},
                      TargetRow{.name = "LinkToAPipe",
                                .setup =
                                    [](Scene& s) {
                                      s.Pipe("pipe");
                                      s.Link("tone.wav", "pipe");
                                    },
                                .target = "tone.wav",
                                .result = Outcome::False,
                                .after = {{"pipe", "pipe"}, {"tone.wav", "-> pipe"}}},
                      TargetRow{.name = "LinkToAFile",
                                .setup =
                                    [](Scene& s) {
                                      s.Old("real.wav");
                                      s.Link("tone.wav", "real.wav");
                                    },
                                .target = "tone.wav",
                                .result = Outcome::True,
                                .after = {{"real.wav", "new"}, {"tone.wav", "-> real.wav"}}},
                      // The relative link is read from its own folder, not from the first link's.
                      TargetRow{.name = "LinkChainAcrossFolders",
                                .setup =
                                    [](Scene& s) {
                                      s.Folder("sub");
                                      s.Old("sub/real.wav");
                                      s.Old("real.wav");
                                      s.Link("sub/link", "real.wav");
                                      s.Link("tone.wav", (s.dir / "sub/link").string());
                                    },
                                .target = "tone.wav",
                                .result = Outcome::True,
                                .after = {{"real.wav", "old"},
                                          {"sub", "folder"},
                                          {"sub/link", "-> real.wav"},
                                          {"sub/real.wav", "new"},
                                          {"tone.wav", "-> <dir>/sub/link"}}},
                      TargetRow{.name = "DanglingLink",
                                .setup =
                                    [](Scene& s) {
                                      s.Folder("sub");
                                      s.Link("tone.wav", "sub/new.wav");
                                    },
                                .target = "tone.wav",
                                .result = Outcome::True,
                                .after = {{"sub", "folder"}, {"sub/new.wav", "new"}, {"tone.wav", "-> sub/new.wav"}}},
                      TargetRow{.name = "LinkLoop",
                                .setup =
                                    [](Scene& s) {
                                      s.Link("a", "b");
                                      s.Link("b", "a");
                                    },
                                .target = "a",
                                .result = Outcome::False,
                                .after = {{"a", "-> b"}, {"b", "-> a"}}},
                      TargetRow{.name = "ReadOnlyFile",
                                .setup = [](Scene& s) { s.Old("tone.wav", fs::perms(0444)); },
                                .target = "tone.wav",
                                .result = Outcome::False,
                                .after = {{"tone.wav", "old"}}},
                      TargetRow{.name = "LinkToAReadOnlyFile",
                                .setup =
                                    [](Scene& s) {
                                      s.Old("real.wav", fs::perms(0444));
                                      s.Link("tone.wav", "real.wav");
                                    },
                                .target = "tone.wav",
                                .result = Outcome::False,
                                .after = {{"real.wav", "old"}, {"tone.wav", "-> real.wav"}}},
                      // A file the user may write, in a folder where he may not create one.
                      TargetRow{.name = "ReadOnlyFolderWithAFile",
                                .setup =
                                    [](Scene& s) {
                                      s.Folder("ro");
                                      s.Old("ro/tone.wav");
                                      s.GiveAway({"", "ro", "ro/tone.wav"});
                                      fs::permissions(s.dir / "ro", fs::perms(0555));
                                    },
                                .target = "ro/tone.wav",
                                .result = Outcome::False,
                                .after = {{"ro", "folder"}, {"ro/tone.wav", "old"}},
                                .unprivileged = true},
                      TargetRow{.name = "ReadOnlyFolderNewName",
                                .setup =
                                    [](Scene& s) {
                                      s.Folder("ro");
                                      s.GiveAway({"", "ro"});
                                      fs::permissions(s.dir / "ro", fs::perms(0555));
                                    },
                                .target = "ro/tone.wav",
                                .result = Outcome::False,
                                .after = {{"ro", "folder"}},
                                .unprivileged = true},
                      TargetRow{.name = "FolderThatMayBeWrittenButNotListed",
                                .setup =
                                    [](Scene& s) {
                                      s.Folder("drop");
                                      s.Old("drop/tone.wav");
                                      s.GiveAway({"", "drop", "drop/tone.wav"});
                                      fs::permissions(s.dir / "drop", fs::perms(0300));
                                    },
                                .target = "drop/tone.wav",
                                .result = Outcome::True,
                                .after = {{"drop", "folder"}, {"drop/tone.wav", "new"}},
                                .unprivileged = true},
                      // The user may rename in his folder, but not write the file of another.
                      TargetRow{.name = "SomeoneElsesFileInTheUsersFolder",
                                .setup =
                                    [](Scene& s) {
                                      if (::geteuid() != 0) s.skip = "only root can give a file another owner";
                                      s.Old("tone.wav");
                                      s.GiveAway({""});
                                    },
                                .target = "tone.wav",
                                .result = Outcome::False,
                                .after = {{"tone.wav", "old"}},
                                .unprivileged = true},
                      TargetRow{.name = "TheUsersOwnFile",
                                .setup =
                                    [](Scene& s) {
                                      s.Old("tone.wav");
                                      s.GiveAway({"", "tone.wav"});
                                    },
                                .target = "tone.wav",
                                .result = Outcome::True,
                                .after = {{"tone.wav", "new"}},
                                .unprivileged = true}};

INSTANTIATE_TEST_SUITE_P(Targets, ExportTarget,
                         ::testing::Combine(::testing::ValuesIn(Targets),
                                            ::testing::Values(Temporary::Unnamed, Temporary::Named)),
                         RowAndScheme<TargetRow>);

struct ModeRow {
  const char* name;
  mode_t umask;
  int oldMode;  // -1: no file before
  mode_t expected;
};

class ExportMode : public Export, public ::testing::WithParamInterface<std::tuple<ModeRow, Temporary>> {};

// A new file gets the mode any new file gets; a replaced one keeps its mode
// and, where root exports, its owner, though it is another file now.
TEST_P(ExportMode, ModeAndOwner) {
  const auto& [row, scheme] = GetParam();
  tonegen::UseUnnamedTemporaryFiles(scheme == Temporary::Unnamed);
  const fs::path file = dir / "tone.wav";
  struct stat before {};
  if (row.oldMode >= 0) {
    scene.Old("tone.wav", fs::perms(row.oldMode));
    scene.GiveAway({"tone.wav"});
    ASSERT_EQ(::stat(file.c_str(), &before), 0);
  }
  TToneGen t;
  ASSERT_TRUE(t.Prepare());
  const mode_t callerMask = ::umask(row.umask);
  const bool exported = t.ExportFile(file.string());
  ::umask(callerMask);
  ASSERT_TRUE(exported);
  EXPECT_EQ(ReadFile(file), Block(t));
  struct stat after {};
  ASSERT_EQ(::stat(file.c_str(), &after), 0);
  EXPECT_EQ(after.st_mode & 07777, row.expected) << std::oct << (after.st_mode & 07777);
  if (row.oldMode < 0) {
    EXPECT_EQ(after.st_uid, ::geteuid());
    return;
  }
  EXPECT_NE(after.st_ino, before.st_ino) << "written in place";
  EXPECT_EQ(after.st_uid, before.st_uid);
  EXPECT_EQ(after.st_gid, before.st_gid);
}

const ModeRow Modes[] = {ModeRow{"NewFileUnderUmask022", 022, -1, 0644},
                         ModeRow{"NewFileUnderUmask077", 077, -1, 0600},
                         ModeRow{"ExistingFileKeepsItsMode", 022, 0604, 0604},
                         ModeRow{"ExistingFileKeepsWhatTheUmaskWouldTake", 077, 0666, 0666}};

INSTANTIATE_TEST_SUITE_P(Modes, ExportMode,
                         ::testing::Combine(::testing::ValuesIn(Modes),
                                            ::testing::Values(Temporary::Unnamed, Temporary::Named)),
                         RowAndScheme<ModeRow>);

class KilledExport : public Export, public ::testing::WithParamInterface<Temporary> {};

// A process killed at any moment of an export onto an existing file leaves
// the old file or the whole new one, never an empty or partial one. An
// unnamed temporary file leaves nothing else either, but for a kill that
// falls between its link to a hidden name and the rename over the target:
// the whole image under that name. A named one lies hidden beside the target
// wherever the kill came.
TEST_P(KilledExport, LeavesTheOldFileOrTheWholeNewOne) {
  using namespace std::chrono;
  tonegen::UseUnnamedTemporaryFiles(GetParam() == Temporary::Unnamed);
  TToneGen t;
  t.SetDuration(32767);
  t.SetStereo(true);  // 16 bits and 96000 Hz are the defaults: the largest image
  ASSERT_TRUE(t.Prepare());
  const std::vector<uint8_t> image = Block(t);
  ASSERT_EQ(image.size(), 12582604u);
  // One export timed, to spread the kills over what an export takes here.
  const auto start = steady_clock::now();
  ASSERT_TRUE(t.ExportFile((dir / "reference.wav").string()));
  const int64_t once = duration_cast<microseconds>(steady_clock::now() - start).count();
  ASSERT_EQ(ReadFile(dir / "reference.wav"), image);
  fs::remove(dir / "reference.wav");

  const fs::path file = dir / "tone.wav";
  std::mt19937 random(1101);
  std::uniform_int_distribution<int64_t> delay(0, 3 * once);
  int old = 0, whole = 0, leftWhole = 0, leftPartial = 0;
  for (int round = 0; round < 40; ++round) {
    WriteFile(file, OldBytes());
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::alarm(30);  // never outlives a parent that died
      for (;;) t.ExportFile(file.string());
    }
    std::this_thread::sleep_for(microseconds(delay(random)));
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    const std::vector<uint8_t> bytes = ReadFile(file);
    if (bytes == OldBytes())
      ++old;
    else if (bytes == image)
      ++whole;
    else
      ADD_FAILURE() << "round " << round << ": " << bytes.size() << " bytes, neither the old file nor the new";
    for (const auto& entry : fs::directory_iterator(dir)) {
      if (entry.path() == file) continue;
      EXPECT_EQ(entry.path().filename().string().front(), '.') << entry.path();
      ++(ReadFile(entry.path()) == image ? leftWhole : leftPartial);
      fs::remove(entry.path());
    }
  }
  EXPECT_GT(whole, 0) << "no kill came after a whole export";
  if (GetParam() == Temporary::Unnamed) {
    EXPECT_EQ(leftPartial, 0) << "a temporary file had a name while it was written";
    // The link takes some 60 us of an export's 40 ms here; 5 kills in 1000
    // landed between it and the rename.
    EXPECT_LE(leftWhole, 3) << "kills between link and rename";
  } else {
    EXPECT_GT(leftPartial, 0) << "no kill came while the named file was written";
  }
  RecordProperty("old", old);
  RecordProperty("whole", whole);
  RecordProperty("left_whole", leftWhole);
  RecordProperty("left_partial", leftPartial);
  RecordProperty("export_us", static_cast<int>(once));
}

INSTANTIATE_TEST_SUITE_P(Temporaries, KilledExport, ::testing::Values(Temporary::Unnamed, Temporary::Named),
                         [](const auto& info) { return SchemeName(info.param); });

}  // namespace
