// Files on Windows: a whole file put in the place of one that another
// program holds open, names beyond ASCII, read-only files, and which names
// are one file. Built for Windows only, and run under Wine.
#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "platform/run/file_roles.h"
#include "platform/run/whole_file.h"
#include "platform/windows/text.h"
#include "tests/support/harness.h"

namespace {

std::string read_all(const std::string& file) {
  std::ifstream in(std::filesystem::path(platform::wide(file)), std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void write(const std::string& file, const std::string& text) {
  std::ofstream(std::filesystem::path(platform::wide(file)), std::ios::binary) << text;
}

// The names in the folder of `file` besides its own: the temporaries that a
// write left behind.
int others_beside(const std::string& file) {
  auto path = std::filesystem::path(platform::wide(file));
  int others = 0;
  for (const auto& entry : std::filesystem::directory_iterator(path.parent_path())) {
    if (entry.path().filename().wstring().find(path.filename().wstring()) != std::wstring::npos &&
        entry.path() != path)
      ++others;
  }
  return others;
}

// Every name in the folder of `file`, its own among them.
int entries_beside(const std::string& file) {
  auto folder = std::filesystem::path(platform::wide(file)).parent_path();
  auto entries = std::filesystem::directory_iterator(folder);
  return static_cast<int>(std::distance(begin(entries), end(entries)));
}

HANDLE hold(const std::string& file, DWORD share) {
  return ::CreateFileW(platform::wide(file).c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

} // namespace

TEST(WindowsFiles, AFileThatAnotherProgramHoldsIsKeptWholeAndReplacedOnceLetGo) {
  // In a folder of its own, so that whatever a write leaves beside it shows.
  const auto folder = harness::temp_file("held");
  std::filesystem::create_directory(folder);
  const auto file = folder + "\\held.conf";
  write(file, "old\n");
  platform::in_use_patience = std::chrono::milliseconds(0);
  // An editor's way: it lets others read and write, but not delete or rename.
  HANDLE held = hold(file, FILE_SHARE_READ | FILE_SHARE_WRITE);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  std::string why;
  EXPECT_FALSE(platform::replace_file(file, "new\n", why));
  EXPECT_EQ(why, "another program has the file open");
  ::CloseHandle(held);
  EXPECT_EQ(read_all(file), "old\n");
  EXPECT_EQ(entries_beside(file), 1) << "a temporary was left";
  EXPECT_TRUE(platform::replace_file(file, "new\n", why)) << why;
  EXPECT_EQ(read_all(file), "new\n");
}

TEST(WindowsFiles, AReaderThatSharesDeletionKeepsTheOldFileAndTheNameGetsTheNew) {
  const auto file = harness::temp_file("shared.conf");
  write(file, "old\n");
  HANDLE reader = hold(file, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  std::string why;
  EXPECT_TRUE(platform::replace_file(file, "new\n", why)) << why;
  char got[8] = {};
  DWORD size = 0;
  ASSERT_TRUE(::ReadFile(reader, got, sizeof got, &size, nullptr));
  EXPECT_EQ(std::string(got, size), "old\n");
  ::CloseHandle(reader);
  EXPECT_EQ(read_all(file), "new\n");
  EXPECT_EQ(others_beside(file), 0);
}

TEST(WindowsFiles, NamesBeyondAsciiAreTheirOwnInUtf16) {
  // The folder's name is ASCII; the file's is put to it in UTF-8.
  const auto file = harness::temp_file("") + "Gr\xC3\xBC\xC3\x9F"
                                             "e \xE6\x97\xA5.conf";
  std::string why;
  ASSERT_TRUE(platform::replace_file(file, "one\n", why)) << why;
  // Its name in the folder is the UTF-16 one that the UTF-8 one stands for.
  auto path = std::filesystem::path(platform::wide(file));
  bool found = false;
  for (const auto& entry : std::filesystem::directory_iterator(path.parent_path()))
    found = found || entry.path().filename().wstring().ends_with(L"Gr\u00FC\u00DFe \u65E5.conf");
  EXPECT_TRUE(found);
  EXPECT_EQ(read_all(file), "one\n");
  EXPECT_EQ(platform::write_new_file(file, "two\n", why), platform::new_file::taken);
  EXPECT_EQ(read_all(file), "one\n");
}

TEST(WindowsFiles, ReadOnlyFilesAndFoldersAreRefusedAndKept) {
  const auto file = harness::temp_file("read-only.conf");
  write(file, "old\n");
  ::SetFileAttributesW(platform::wide(file).c_str(), FILE_ATTRIBUTE_READONLY);
  std::string why;
  EXPECT_FALSE(platform::replace_file(file, "new\n", why));
  EXPECT_EQ(why, "the file is read-only");
  EXPECT_EQ(read_all(file), "old\n");
  ::SetFileAttributesW(platform::wide(file).c_str(), FILE_ATTRIBUTE_NORMAL);
  auto folder = std::filesystem::path(platform::wide(file)).parent_path().u8string();
  EXPECT_FALSE(platform::replace_file(std::string(folder.begin(), folder.end()), "new\n", why));
  EXPECT_EQ(why, "is a folder");
}

TEST(WindowsFiles, TwoNamesAreOneFileOnlyWhenTheyLeadToOne) {
  const auto a = harness::temp_file("a.keys"), b = harness::temp_file("b.keys");
  write(a, "seed 1\n");
  write(b, "seed 2\n");
  std::string upper = a;
  for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const struct {
    std::string first, second;
    bool same;
  } cases[] = {
      {a, b, false},         {a, a, true}, {a, upper, true}, {a + ".new", a + ".new", true},
      {"NUL", "NUL", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(platform::same_file(c.first, c.second), c.same) << c.first << " " << c.second;
}
