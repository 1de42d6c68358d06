#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ToneGenFixture.h"

namespace {

namespace fs = std::filesystem;
using A = ToneGenTestAccess;

std::vector<uint8_t> ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::vector<uint8_t> Block(const TToneGen& t) {
  return std::vector<uint8_t>(t.GetDataBuffer(), t.GetDataBuffer() + A::WaveImageSize(t));
}

class Export : public ToneGenTest {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tonegen-export-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    fs::permissions(dir, fs::perms::owner_all, ec);
    fs::remove_all(dir, ec);
    ToneGenTest::TearDown();
  }
  bool Empty() const { return fs::is_empty(dir); }
  fs::path dir;
};

TEST_F(Export, BeforeAnyBuildReturnsFalseAndCreatesNothing) {
  TToneGen t;
  EXPECT_FALSE(t.ExportFile((dir / "tone.wav").string()));
  EXPECT_TRUE(Empty());
}

TEST_F(Export, WritesTheWholeBlockAndReplacesAnOlderFile) {
  const fs::path file = dir / "tone.wav";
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
  EXPECT_EQ(CountingImageMemory::allocations, 1);
}

TEST_F(Export, NamesThatCannotBeCreatedReturnFalseAndCreateNothing) {
  TToneGen t;
  ASSERT_TRUE(t.Prepare());
  EXPECT_FALSE(t.ExportFile(""));
  EXPECT_FALSE(t.ExportFile((dir / "missing" / "tone.wav").string()));
  EXPECT_FALSE(t.ExportFile(dir.string()));  // a folder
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

}  // namespace
