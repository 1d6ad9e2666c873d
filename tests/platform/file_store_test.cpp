// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/file_store.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/float_text.h"
#include "temp_dir.h"

namespace {

using platform::FileStore;
using platform::testing::TempDir;

// Binary mode keeps line ends exactly as given. The stream closes at the end of the statement, so
// the file is complete when the caller opens a store on it.
void Write(const std::filesystem::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary) << text;
}

// rfind with position 0 can match only at the start of the name, which makes it a prefix test.
// Whatever follows the dash is left open.
bool AnyCorruptCopy(const std::filesystem::path& dir) {
  for (const auto& e : std::filesystem::directory_iterator(dir))
    if (e.path().filename().string().rfind("store.json.corrupt-", 0) == 0) return true;
  return false;
}

TEST(FileStore, SavedValuesComeBackInTheNextRunAndUnsavedOnesDoNot) {
  TempDir dir;
  const auto file = dir / FileStore::kFileName;
  {
    FileStore store(file);
    store.SetInt("games", 7);
    // Quotes and a line break have to be escaped in the document and the Cyrillic letters have to
    // survive as they are; the exact comparison below covers all three.
    store.SetString("name", "Капитан \"Nemo\"\n");
    store.SetInt("gone", 1);
    store.DeleteKey("gone");
    ASSERT_TRUE(store.Save());
    // This is set after the last Save, so it also shows that destroying a store does not write
    // what is pending.
    store.SetInt("unsaved", 3);
  }
  FileStore again(file);
  EXPECT_EQ(again.GetInt("games"), 7);
  EXPECT_EQ(again.GetString("name"), "Капитан \"Nemo\"\n");
  EXPECT_FALSE(again.HasKey("gone"));
  EXPECT_FALSE(again.HasKey("unsaved"));
  // A value of the other kind reads as the fallback, as in every store.
  EXPECT_EQ(again.GetInt("name", -1), -1);
  EXPECT_EQ(again.GetString("games", "x"), "x");
}

TEST(FileStore, ADamagedDocumentIsSetAsideAndTheStoreStartsEmpty) {
  // Each of these is refused whole: not JSON, not an object, a value of no stored kind, a
  // number out of the range of the integers kept.
  for (const std::string text : {"{\"a\": 1", "[1, 2]", "{\"a\": [1]}", "{\"a\": 1.5}",
                                 "{\"a\": 99999999999}", "{\"a\": true}"}) {
    SCOPED_TRACE(text);
    TempDir dir;
    const auto file = dir / FileStore::kFileName;
    Write(file, text);
    FileStore store(file);
    EXPECT_FALSE(store.HasKey("a"));
    EXPECT_TRUE(AnyCorruptCopy(dir.path()));
    // The key is the one the damaged text used, which shows that the refused document leaves the
    // store fully usable.
    store.SetInt("a", 2);
    ASSERT_TRUE(store.Save());
    EXPECT_EQ(FileStore(file).GetInt("a"), 2);
  }
}

TEST(FileStore, ASaveThatCannotBeWrittenFailsAndKeepsTheOldDocument) {
  TempDir dir;
  const auto file = dir / FileStore::kFileName;
  {
    FileStore store(file);
    store.SetInt("a", 1);
    ASSERT_TRUE(store.Save());
  }
  // This store loads a = 1 and changes it to 2 in memory only. The fresh stores opened below see
  // what is on disk, so the two can be told apart.
  FileStore store(file);
  store.SetInt("a", 2);
  // The temporary file's name taken by a folder: the write cannot happen.
  std::filesystem::create_directory(file.string() + ".new");
  // With something inside it, the folder cannot be cleared by a plain remove.
  std::filesystem::create_directory(file.string() + ".new/x");
  EXPECT_FALSE(store.Save());
  EXPECT_EQ(FileStore(file).GetInt("a"), 1);
  std::filesystem::remove_all(file.string() + ".new");
  // Nothing is set again before this retry, so a failed Save has to keep the pending value for the
  // next one.
  EXPECT_TRUE(store.Save());
  EXPECT_EQ(FileStore(file).GetInt("a"), 2);
}

TEST(FloatText, ReadsAndWritesAsTheStandardFormsDo) {
  struct Case {
    std::string text;
    bool ok;
    float value;
    std::size_t used;
  };
  // The last column is the number of characters consumed: in "-0.5px" reading stops at the p,
  // after 4. A leading space or plus sign is refused, as std::from_chars does.
  for (const Case& c : std::vector<Case>{{"96", true, 96.f, 2},
                                         {"-0.5px", true, -0.5f, 4},
                                         {"1e3", true, 1000.f, 3},
                                         {" 1", false, 0, 0},
                                         {"+1", false, 0, 0},
                                         {"px", false, 0, 0},
                                         {"", false, 0, 0}}) {
    SCOPED_TRACE(c.text);
    float value = 0;
    const auto r = platform::ReadFloat(c.text.data(), c.text.data() + c.text.size(), value);
    EXPECT_EQ(r.ec == std::errc{}, c.ok);
    // Value and length are compared only for texts that parse; the zeros in the failing rows
    // merely fill the columns.
    if (c.ok) {
      EXPECT_EQ(value, c.value);
      EXPECT_EQ(static_cast<std::size_t>(r.ptr - c.text.data()), c.used);
    }
  }
  // The comparison is exact on purpose: the text may be short, but it must lead back to the very
  // same float.
  for (float f : {0.1f, 1.f / 3, 1e-7f, 123456.789f, -2.5f})
    EXPECT_EQ(std::strtof(platform::ShortestFloatText(f).c_str(), nullptr), f);
  // Printed with more digits, 0.1f shows as 0.100000001; the shortest text that still reads back
  // to it is enough.
  EXPECT_EQ(platform::ShortestFloatText(0.1f), "0.1");
}

}  // namespace
