// The settings snapshot: what is kept and what is read again, loads that
// hold still while the file changes under them, folders of the [路径]
// section, telling a UTF-8 file, and (under Windows) the same answers as
// the system's profile-string reader.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "frame/paths.h"
#include "frame/settings.h"
#include "frame/settings_encoding.h"
#include "frame/testing/fake_env.h"
#include "frame/testing/files.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace vx {
namespace {

const char kIni[] = "D:\\host\\VORNEX.ini";
constexpr int64_t kNow = 1700000000;

Env::FileInfo written(int64_t when, uint64_t size = 100) {
  Env::FileInfo i;
  i.exists = true;
  i.size = size;
  i.write_time = when * 10000000;
  return i;
}

class Snapshot : public ::testing::Test {
 protected:
  void SetUp() override {
    env.now = kNow;
    env.attributes[kIni] = written(kNow - 10);
    env.ini["路径"]["DATA_PATH"] = "E:\\a\\";
  }
  std::string data_path() {
    char buf[kPathCap];
    data_file_path(buf, 5);
    return buf;
  }
  FakeEnv env;
};

TEST_F(Snapshot, KeptWhileTheAttributesHoldReadAgainWhenOneChanges) {
  EXPECT_EQ(data_path(), "E:\\a\\5.dat");
  int reads = env.profile_reads;
  env.ini["路径"]["DATA_PATH"] = "E:\\b\\";  // behind the attributes' back
  EXPECT_EQ(data_path(), "E:\\a\\5.dat");
  EXPECT_EQ(env.profile_reads, reads);

  struct Change {
    const char* what;
    Env::FileInfo info;
    const char* root;
  } changes[] = {
      {"size", written(kNow - 10, 101), "E:\\c\\"},
      {"time, by one step", written(kNow - 10, 101), "E:\\d\\"},
      {"removed", Env::FileInfo{}, "D:\\host\\"},
      {"created again", written(kNow - 9), "E:\\e\\"},
      {"a folder of that name", [] { Env::FileInfo f = written(kNow - 9); f.is_dir = true; return f; }(),
       "D:\\host\\"},
  };
  changes[1].info.write_time += 1;
  for (const Change& c : changes) {
    env.ini["路径"]["DATA_PATH"] = c.root[0] == 'E' ? c.root : "E:\\unread\\";
    env.attributes[kIni] = c.info;
    EXPECT_EQ(data_path(), std::string(c.root) + "5.dat") << c.what;
    int before = env.profile_reads;
    EXPECT_EQ(data_path(), std::string(c.root) + "5.dat") << c.what << ", again";
    EXPECT_EQ(env.profile_reads, before) << c.what;
  }
}

// A snapshot taken less than 2 s after the file's last write may miss a
// write in the same tick of a coarse clock: it is never kept on the
// attributes alone.
TEST_F(Snapshot, TakenTooSoonAfterAWriteIsReadAgain) {
  env.attributes[kIni] = written(kNow - 1);
  EXPECT_EQ(data_path(), "E:\\a\\5.dat");
  env.ini["路径"]["DATA_PATH"] = "E:\\b\\";
  EXPECT_EQ(data_path(), "E:\\b\\5.dat");
  env.now = kNow + 1;  // the load now happens 2 s after the write
  env.ini["路径"]["DATA_PATH"] = "E:\\c\\";
  EXPECT_EQ(data_path(), "E:\\c\\5.dat");
  env.ini["路径"]["DATA_PATH"] = "E:\\d\\";
  EXPECT_EQ(data_path(), "E:\\c\\5.dat");
}

// Soon after a write, the file's bytes read again confirm the snapshot
// instead of a new load; a confirmation 2 s after the write makes it
// trusted on the attributes alone.
TEST_F(Snapshot, SoonAfterAWriteTheSameBytesConfirmIt) {
  std::string root = "fs_snapshot_confirm";
  std::filesystem::remove_all(root);
  std::filesystem::create_directories(root + "/host");
  env.fs_root = root;
  const std::string file = env.real_path(kIni);
  ASSERT_TRUE(testing::write_bytes(file, "[x]\r\nbytes=1\r\n"));
  env.attributes[kIni] = written(kNow - 1);

  EXPECT_EQ(data_path(), "E:\\a\\5.dat");
  int reads = env.profile_reads;
  env.ini["路径"]["DATA_PATH"] = "E:\\b\\";  // what a reload would find
  EXPECT_EQ(data_path(), "E:\\a\\5.dat");
  EXPECT_EQ(env.profile_reads, reads);
  ASSERT_TRUE(testing::write_bytes(file, "[x]\r\nbytes=2\r\n"));  // same size
  EXPECT_EQ(data_path(), "E:\\b\\5.dat");

  env.now = kNow + 1;
  EXPECT_EQ(data_path(), "E:\\b\\5.dat");  // confirmed: now trusted
  env.ini["路径"]["DATA_PATH"] = "E:\\c\\";
  ASSERT_TRUE(testing::write_bytes(file, "[x]\r\nbytes=3\r\n"));
  EXPECT_EQ(data_path(), "E:\\b\\5.dat");
  env.attributes[kIni] = written(kNow);
  EXPECT_EQ(data_path(), "E:\\c\\5.dat");
  std::filesystem::remove_all(root);
}

// A write while the file is being loaded: the whole load is repeated, so
// the root and the name come from one version.
class ChangingEnv : public FakeEnv {
 public:
  int change_at = -1;
  size_t ProfileString(const char* file, const char* section, const char* key, const char* def,
                       char* out, size_t cap, bool* fits) override {
    size_t n = FakeEnv::ProfileString(file, section, key, def, out, cap, fits);
    if (profile_reads == change_at) {
      ini["路径"]["DATA_PATH"] = "E:\\b\\";
      ini["文件名"]["5"] = "b.dat";
      attributes[kIni] = written(kNow - 5);
    }
    return n;
  }
};

TEST(SnapshotLoad, AWriteDuringTheLoadIsNeverMixedIn) {
  for (int at = 1; at <= 2; ++at) {
    ChangingEnv env;
    env.now = kNow;
    env.attributes[kIni] = written(kNow - 10);
    env.ini["路径"]["DATA_PATH"] = "E:\\a\\";
    env.ini["文件名"]["5"] = "a.dat";
    env.change_at = at;
    char buf[kPathCap];
    ASSERT_TRUE(data_file_path(buf, 5));
    EXPECT_STREQ(buf, "E:\\b\\b.dat") << "changed at read " << at;
  }
}

// Lookups as the reader looks, over the fake's reader.
TEST_F(Snapshot, NamesAndDefaultsAsTheReaderTakesThem) {
  env.ini["Paths"]["Block"] = "v";
  env.ini["Paths"]["\x81\x41"] = "gbk";  // a GBK character whose second byte is 'A'
  struct Case {
    const char* section;
    const char* key;
    const char* def;
    size_t cap;
    bool ok;
    const char* out;
  } cases[] = {
      {"Paths", "Block", "d", 10, true, "v"},
      {"PATHS", "block", "d", 10, true, "v"},        // ASCII letters in either case
      {"  paths\t", " BLOCK ", "d", 10, true, "v"},  // blanks around the names
      {"Paths", "\x81\x41", "d", 10, true, "gbk"},
      {"Paths", "\x81\x61", "d", 10, true, "d"},  // another character, not another case
      {"Paths", "none", "def  ", 10, true, "def"},  // a default loses its trailing blanks
      {"Paths", "none", "12345678", 10, true, "12345678"},
      {"Paths", "none", "123456789", 10, false, ""},  // cap - 1 bytes may have been cut
      {"Paths", "Block", "d", 2, false, ""},
      {"Paths", "Block", "d", 3, true, "v"},
      {"Paths", "", "d", 10, true, "d"},
      {"Other", "Block", "d", 10, true, "d"},
  };
  for (const Case& c : cases) {
    char out[16] = "junk";
    EXPECT_EQ(read_setting(c.section, c.key, c.def, out, c.cap), c.ok) << c.section << "/" << c.key;
    EXPECT_STREQ(out, c.out) << c.section << "/" << c.key;
  }
}

TEST_F(Snapshot, FoldersGetTheirBackslash) {
  std::string root = "fs_snapshot_folders";
  std::filesystem::remove_all(root);
  std::filesystem::create_directories(root + "/dir");
  ASSERT_TRUE(testing::write_bytes(root + "/file", "x"));
  env.fs_root = root;
  env.attributes.clear();  // the file always just written: every call reads it
  struct Case {
    std::string value;
    bool ok;
    std::string out;
  } cases[] = {
      {"Z:\\mt4", true, "Z:\\mt4\\"},
      {"Z:\\mt4\\", true, "Z:\\mt4\\"},
      {"Z:/mt4/", true, "Z:/mt4/"},
      {"", true, ""},  // not set
      {"Z:\\\x81\x5c", true, "Z:\\\x81\x5c\\"},  // 0x5C ending a GBK character
      {"Z:\\a\x81", false, ""},                  // half a character
      {"D:\\dir", true, "D:\\dir\\"},
      {"D:\\file", false, ""},  // a file is no folder
      {"Z:\\" + std::string(95, 'm'), true, "Z:\\" + std::string(95, 'm') + "\\"},
      {"Z:\\" + std::string(96, 'm'), false, ""},  // 99 bytes as read: refused
  };
  for (const Case& c : cases) {
    env.ini["路径"]["MT4_PATH"] = c.value;
    char out[100] = "junk";
    EXPECT_EQ(read_folder_setting(ini::kMt4Path, "", out, sizeof out), c.ok) << c.value;
    EXPECT_EQ(out, c.out) << c.value;
  }
  std::filesystem::remove_all(root);
}

TEST(SettingsEncoding, Utf8FilesAreTold) {
  struct Case {
    const char* what;
    std::string head;
    bool utf8;
  } cases[] = {
      {"byte-order mark", "\xEF\xBB\xBF[x]\r\n", true},
      {"mark alone", "\xEF\xBB\xBF", true},
      {"UTF-8 路径", "; note\r\n[\xE8\xB7\xAF\xE5\xBE\x84]\r\nPATH=x\r\n", true},
      {"UTF-8 板块名 with blanks", "[a]\n  [ \xE6\x9D\xBF\xE5\x9D\x97\xE5\x90\x8D ]\n", true},
      {"UTF-8 投资账户, last line",
       "[\xE6\x8A\x95\xE8\xB5\x84\xE8\xB4\xA6\xE6\x88\xB7]", true},
      {"GBK names", "[路径]\r\n[板块名]\r\n[自定义数据名]\r\n[文件名]\r\n[投资账户]\r\n", false},
      {"UTF-8 text as a value only", "[x]\r\nk=[\xE8\xB7\xAF\xE5\xBE\x84]\r\n", false},
      {"UTF-8 name inside a longer one", "[\xE8\xB7\xAF\xE5\xBE\x84\xE8\xB7\xAF]\r\n", false},
      {"empty", "", false},
  };
  for (const Case& c : cases) EXPECT_EQ(settings_look_utf8(c.head), c.utf8) << c.what;
}

TEST_F(Snapshot, AUtf8FileIsLoggedOncePerLoad) {
  std::string root = "fs_snapshot_utf8";
  std::filesystem::remove_all(root);
  std::filesystem::create_directories(root + "/host");
  env.fs_root = root;
  ASSERT_TRUE(testing::write_bytes(env.real_path(kIni), "\xEF\xBB\xBF[x]\r\n"));
  std::remove("VORNEX.log");
  auto lines = [] {
    std::string log = testing::log_file_text();
    int n = 0;
    for (size_t at = 0; (at = log.find("现为 UTF-8: D:\\host\\VORNEX.ini", at)) != std::string::npos; ++at)
      ++n;
    return n;
  };
  data_path();
  data_path();
  EXPECT_EQ(lines(), 1);
  env.attributes[kIni] = written(kNow - 8);
  data_path();
  data_path();
  EXPECT_EQ(lines(), 2);
  std::filesystem::remove_all(root);
}

#ifdef _WIN32
// The real reader against the snapshot, on a file with what users leave in
// one: quotes, blanks, keys without values, duplicates in any case, long
// values, GBK names whose second byte is a letter.
TEST(SettingsReader, SameAnswersAsTheSystemsReader) {
  forget_settings();
  char exe[MAX_PATH];
  ASSERT_GT(GetModuleFileNameA(nullptr, exe, sizeof exe), 0u);
  std::string ini = exe;
  ini = ini.substr(0, ini.rfind('\\') + 1) + "VORNEX.ini";
  const std::string long_value(300, 'L');
  ASSERT_TRUE(testing::write_bytes(
      ini, "; comment\r\n"
           "[路径]\r\n"
           "  PATH = \"q v\" \r\n"
           "noval\r\n"
           "empty=\r\n"
           "Dup=1\r\n"
           "dup=2\r\n"
           "quoted='a'\r\n"
           "half=\"b\r\n"
           "BLOCK_PATH=D:\\blocks\\\r\n"
           "[PATHS]\r\na=1\r\n"
           "[paths]\r\nb=2\r\n"
           "[板块名]\r\n3=自选股三\r\n强势=Strong\r\n\x81\x41=upper\r\n\x81\x61=lower\r\n"
           "[投资账户]\r\nlong=" + long_value + "\r\n"
           "1=账户一.inv\r\n"
           "[路径]\r\nlate=unreachable\r\n"));
  struct Query {
    const char* section;
    const char* key;
    const char* def;
    size_t cap;
  } queries[] = {
      {"路径", "PATH", "d", 260},   {"路径", "path", "d", 260},    {" 路径 ", "PATH ", "d", 260},
      {"路径", "noval", "d", 260},  {"路径", "empty", "d", 260},   {"路径", "DUP", "d", 260},
      {"路径", "quoted", "d", 260}, {"路径", "half", "d", 260},    {"路径", "BLOCK_PATH", "", 260},
      {"路径", "BLOCK_PATH", "", 11}, {"路径", "BLOCK_PATH", "", 12}, {"路径", "late", "d", 260},
      {"paths", "a", "d", 260},     {"PATHS", "b", "d", 260},      {"板块名", "3", "d", 260},
      {"板块名", "强势", "d", 260}, {"板块名", "\x81\x41", "d", 260}, {"板块名", "\x81\x61", "d", 260},
      {"板块名", "4", "自选股4  ", 260}, {"投资账户", "long", "d", 260}, {"投资账户", "long", "d", 302},
      {"投资账户", "long", "d", 301}, {"投资账户", "1", "d", 260},  {"无", "x", "d", 260},
      {"路径", "", "d", 260},
  };
  for (const Query& q : queries) {
    std::string want(q.cap, '\0');
    DWORD n = GetPrivateProfileStringA(q.section, q.key, q.def, &want[0], static_cast<DWORD>(q.cap),
                                       ini.c_str());
    bool want_ok = n + 1 < q.cap;
    want.resize(want_ok ? n : 0);
    std::string got(q.cap, '\0');
    bool ok = read_setting(q.section, q.key, q.def, &got[0], q.cap);
    got.resize(std::strlen(got.c_str()));
    EXPECT_EQ(ok, want_ok) << q.section << "/" << q.key << " cap " << q.cap;
    EXPECT_EQ(got, want) << q.section << "/" << q.key << " cap " << q.cap;
  }
  std::remove(ini.c_str());
}
#endif

}  // namespace
}  // namespace vx
