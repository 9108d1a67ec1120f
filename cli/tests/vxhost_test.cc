// vxhost.exe as users run it, with its output redirected to files: UTF-8
// (or GBK) text with the paths converted, bad bar files and options refused
// before any export runs, Chinese column names as arguments, the imports
// end to end, and the host folder it lays out or is pointed at.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "host/testing/test_folder.h"
#include "host/testing/text_has.h"
#include "host/plugin.h"
#include "vx_version.h"

namespace {

// What one run of vxhost.exe left behind. The tests here expect exit codes 0 to 4, so the starting
// 99 survives only when the process could not be started or its code not read, and no check can
// take that for a real result.
struct Outcome {
  DWORD exit_code = 99;
  // Kept as raw bytes, without any conversion, because the encoding and the line ends are
  // themselves under test. Chinese text is therefore compared through utf8(), or directly where
  // GBK was asked for.
  std::string out, err;  // the bytes written
};

// Wraps an argument in quotes so that spaces survive the command line, and an empty argument still
// arrives as "". Nothing inside is escaped: an argument must hold no quote of its own and must not
// end in a backslash, which would swallow the closing quote.
std::string quoted(const std::string& a) { return "\"" + a + "\""; }

// Runs vxhost.exe (beside this test) with its output in files.
Outcome vxhost(const std::vector<std::string>& args, const std::string& exe = "vxhost.exe") {
  Outcome r;
  // The TRUE makes the two file handles inheritable. Together with the TRUE for handle inheritance
  // in CreateProcessA, it lets the child write to them; either one alone leaves the child without
  // usable output handles.
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  // Both names are reused by each run, and CREATE_ALWAYS empties the files first. The results must
  // be read into the Outcome before the next run, and a test must not keep data of its own under
  // these names.
  std::string out_path = th::host_path("out.txt"), err_path = th::host_path("err.txt");
  HANDLE out = CreateFileA(out_path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &sa, CREATE_ALWAYS, 0, nullptr);
  HANDLE err = CreateFileA(err_path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &sa, CREATE_ALWAYS, 0, nullptr);
  // With no application name given to CreateProcessA, the first quoted token of this line selects
  // the program, so the full path of the executable has to come first.
  std::string line = quoted(th::host_path(exe));
  for (const std::string& a : args) line += " " + quoted(a);
  STARTUPINFOA si{};
  si.cb = sizeof si;
  // Without this flag Windows ignores the three handles below. With it all three are taken from
  // the structure, which is why standard input is passed on as well although the tests feed
  // nothing through it.
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  si.hStdOutput = out;
  si.hStdError = err;
  PROCESS_INFORMATION pi{};
  // The call wants a writable buffer for the command line, hence &line[0]. The null environment
  // means the child inherits this test's own, which is how the language test hands VXHOST_LANG
  // over.
  if (CreateProcessA(nullptr, &line[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi)) {
    // The exit code is final only once the process has ended; asked for earlier, it would read as
    // STILL_ACTIVE. There is no time limit, so a child that hangs also hangs the test.
    WaitForSingleObject(pi.hProcess, INFINITE);
    GetExitCodeProcess(pi.hProcess, &r.exit_code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
  }
  // Closed before the files are read back: an open write handle makes any reader fail that does
  // not share writing. A failed read would turn into an empty string below and look like a run
  // that printed nothing.
  CloseHandle(out);
  CloseHandle(err);
  r.out = th::read_file("out.txt").value_or("");
  r.err = th::read_file("err.txt").value_or("");
  return r;
}

// The text in code page `from` re-encoded in code page `to`.
std::string recode(const std::string& text, UINT from, UINT to) {
  // The first call only measures, the second converts. The length is passed explicitly, so no
  // terminating zero is counted and zeros inside the text survive. Empty text makes the call
  // return 0, and the result is an empty string.
  int wn = MultiByteToWideChar(from, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring w(wn, L'\0');
  MultiByteToWideChar(from, 0, text.data(), static_cast<int>(text.size()), &w[0], wn);
  // From wide characters to the target page, again measured first. The two null pointers at the
  // end are required when the target is UTF-8. For example 板块文件 goes from 8 GBK bytes through 4
  // wide characters to 12 UTF-8 bytes.
  int n = WideCharToMultiByte(to, 0, w.data(), wn, nullptr, 0, nullptr, nullptr);
  std::string out(n, '\0');
  WideCharToMultiByte(to, 0, w.data(), wn, &out[0], n, nullptr, nullptr);
  return out;
}

// The Chinese literals of these tests are GBK bytes, ready to be used as paths and arguments, so
// an expected text goes through here once before it is compared with the default output. Applying
// it to text that is already UTF-8 would garble it.
std::string utf8(const std::string& gbk) { return recode(gbk, 936, CP_UTF8); }
// The other direction, for text that is stored as UTF-8 but must be passed as a command line
// argument, such as the commands taken from the guide.
std::string gbk(const std::string& utf8) { return recode(utf8, CP_UTF8, 936); }

// vxhost in English, for the checks of its English texts.
Outcome vxhost_en(std::vector<std::string> args) {
  // The language goes in front of the command word. The vector is taken by value, so a case table
  // can run the same args first through vxhost() in Chinese and then here in English.
  args.insert(args.begin(), {"--lang", "en"});
  return vxhost(args);
}

using th::has;

// Reads a file of the source tree, in binary so that its line ends stay as stored. A file that
// cannot be opened gives an empty string and no error, so callers have to check that they found
// what they wanted.
std::string source_file(const std::string& rel) {
  std::ifstream in(std::string(VX_SOURCE_DIR) + "/" + rel, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The line of the output that holds piece, with its line end.
std::string line_of(const std::string& text, const std::string& piece) {
  // Only the first occurrence counts. Example: "cd" in "a\nbcd\r\n" is found at 3, the line end
  // before it is at 1, so start is 2, the next line end is at 6, and 5 characters "bcd\r\n" come
  // back. The kept \r lets a check such as " 2.5\r" prove that a value ends its line.
  size_t at = text.find(piece);
  if (at == std::string::npos) return "";
  size_t start = text.rfind('\n', at);
  start = start == std::string::npos ? 0 : start + 1;
  return text.substr(start, text.find('\n', at) - start + 1);
}

const char kBars[] =
    "date,open,high,low,close,volume,amount\n"
    "2024-01-02,10,10.5,9.5,10,1000,10000\n"
    "2024-01-03,10,10.5,9.5,10.2,1000,10000\n"
    "2024-01-04,10,10.5,9.5,10.4,1000,10000\n";

// Adds nothing to th::HostTest; it only gives these tests a suite name of their own.
class Vxhost : public th::HostTest {};

TEST_F(Vxhost, RedirectedOutputIsUtf8OrGbkPathsIncluded) {
  th::write_file("list.txt", "600000\n000001\n");
  Outcome r = vxhost({"import", "block", "1", "list.txt"});
  ASSERT_EQ(r.exit_code, 0u) << r.err;
  std::string path = th::host_path("userdata\\block\\自选股1.BLK");  // GBK
  EXPECT_TRUE(has(r.out, utf8(path))) << r.out;
  // Redirected output keeps Windows line ends. Other tests lean on this when they look for a value
  // followed by \r.
  EXPECT_TRUE(has(r.out, "\r\n"));

  r = vxhost({"dump", "userdata\\block\\自选股1.BLK"});
  ASSERT_EQ(r.exit_code, 0u) << r.err;
  EXPECT_TRUE(has(r.out, utf8("板块文件"))) << r.out;
  r = vxhost({"--encoding", "gbk", "dump", "userdata\\block\\自选股1.BLK"});
  EXPECT_TRUE(has(r.out, "板块文件")) << r.out;
  // The opposite check is needed as well: output that carried the text in both encodings would
  // pass the line above.
  EXPECT_FALSE(has(r.out, utf8("板块文件")));

  // Errors too, on standard error.
  r = vxhost({"dump", "缺少.BLK"});
  EXPECT_EQ(r.exit_code, 2u);
  EXPECT_TRUE(has(r.err, utf8("缺少.BLK"))) << r.err;
  r = vxhost({"--encoding", "big5", "list"});
  EXPECT_EQ(r.exit_code, 2u);
}

TEST_F(Vxhost, BadBarFilesAndOptionsAreRefusedBeforeAnyExportRuns) {
  th::write_file("bars_600000.csv", kBars);
  th::write_file("bad.csv", std::string(kBars) + "2024-02-30,10,10.5,9.5,10.4,1000,10000\n");
  th::write_file("unsorted.csv", "date,open,high,low,close\n2024-01-03,1,1,1,1\n2024-01-02,1,1,1,1\n");
  // The one file that savedata with data set 12 and code 600000 writes. It serves as the witness
  // that no export ran.
  const std::string data = "userdata\\SelfData\\DATA12\\SH600000.dat";
  struct Case {
    std::vector<std::string> args;
    std::string says;
  } cases[] = {
      {{"savedata", "--bars", "bad.csv", "close", "12"}, "bad.csv:5: '2024-02-30' is no such day"},
      {{"savedata", "--bars", "unsorted.csv", "close", "12"}, "unsorted.csv:3: the time 2024-01-02 comes before line 2"},
      {{"savedata", "--bars", "bars_600000.csv", "--period", "0", "close", "12"}, "--period 0 is out of range"},
      {{"savedata", "--bars", "bars_600000.csv", "--period", "11", "close", "12"}, "--period 11 is out of range"},
      {{"savedata", "--bars", "bars_600000.csv", "--tail", "-1", "close", "12"}, "--tail -1 is out of range"},
      {{"savedata", "--bars", "bars_600000.csv", "--start", "3", "close", "12"}, "--start 3 lies outside the 3 bars"},
      {{"savedata", "--bars", "bars_600000.csv", "close", "12", "--plot"}, "--plot needs a file name"},
      {{"savedata", "--bars", "bars_600000.csv", "--plot", "--tail", "1", "close", "12"}, "--plot needs a file name"},
      {{"savedata", "--bars", "bars_600000.csv", "--plot", "no\\such\\x.svg", "close", "12"}, "its folder does not exist"},
      {{"savedata", "--bars", "bars_600000.csv", "nosuch", "12"}, "no column 'nosuch'"},
      {{"savedata", "--bars", "bars_600000.csv", "close", "volume"}, "argument 2 must be a number"},
      {{"savedata", "--bars", "missing.csv", "close", "12"}, "missing.csv: the file does not exist"},
      {{"savedta", "--bars", "bars_600000.csv", "close", "12"}, "did you mean 'savedata'?"},
      // A chart is an SVG file: a name without .svg is refused, not taken
      // as a file name with the next word as an argument.
      {{"savedata", "--bars", "bars_600000.csv", "--plot", "p.png", "close", "12"}, "--plot p.png: the chart's file name must end in .svg"},
      {{"savedata", "--bars", "bars_600000.csv", "--plot", "close", "12"}, "--plot close: the chart's file name must end in .svg"},
  };
  // Each case has a single mistake in otherwise usable arguments, so the message must name that
  // mistake. Exit code 2 stands for a mistake found in the options or the bar file; a call that
  // the export itself turns down ends with 1, as in ARefusalExitsOneAndSaysWhy.
  for (const Case& c : cases) {
    Outcome r = vxhost_en(c.args);
    EXPECT_EQ(r.exit_code, 2u) << c.says;
    EXPECT_TRUE(has(r.err, c.says)) << c.says << " -> " << r.err;
    // Looked for after each run and not once at the end, so that a file written by mistake is
    // blamed on the case that wrote it.
    EXPECT_FALSE(th::exists(data)) << c.says;
  }
  // The word after --plot must not have been used as a chart name either, neither p.png nor the
  // column name close.
  EXPECT_FALSE(th::exists("p.png"));
  EXPECT_FALSE(th::exists("close"));
  // --sort makes the unsorted file usable.
  Outcome r = vxhost({"savedata", "--bars", "unsorted.csv", "--code", "600000", "--sort", "close", "12"});
  EXPECT_EQ(r.exit_code, 0u) << r.err;
  // This also proves that the path in data is the right one. Were it wrong, the checks in the loop
  // that nothing exists there would pass whatever the exports did.
  EXPECT_TRUE(th::exists(data));
}

TEST_F(Vxhost, AChineseColumnOfAUtf8FileIsAnArgument) {
  // The file is UTF-8 while the column name on the command line is a GBK literal, so the run
  // succeeds only if both are brought to one encoding before they are compared.
  th::write_file("bars_600000.csv", utf8("日期,开盘,最高,最低,收盘,指标,备注\n"
                                  "2024-01-02,10,10.5,9.5,10,1.5,停牌\n"
                                  "2024-01-03,10,10.5,9.5,10.2,2.5,x\n"));
  Outcome r = vxhost({"saveS", "--bars", "bars_600000.csv", "指标", "20"});
  ASSERT_EQ(r.exit_code, 0u) << r.err;
  EXPECT_TRUE(has(r.out, utf8("saveS(指标, 20)"))) << r.out;
  std::optional<std::string> file = th::read_file("userdata\\SelfData\\DATA20\\SH600000.dat");
  ASSERT_TRUE(file.has_value());
  float want[] = {1.5f, 2.5f};
  // A data file is a plain row of 8-byte records, here 2 x 8 = 16, with the float value in the
  // last 4 bytes of each. The values therefore lie at offsets 4 and 12. Comparing bytes is exact
  // here, as 1.5 and 2.5 have exact float forms.
  ASSERT_EQ(file->size(), 16u);
  for (int i = 0; i < 2; ++i) EXPECT_EQ(std::memcmp(file->data() + 8 * i + 4, &want[i], 4), 0);
  r = vxhost_en({"saveS", "--bars", "bars_600000.csv", "备注", "20"});
  EXPECT_EQ(r.exit_code, 2u);
  EXPECT_TRUE(has(r.err, "bars_600000.csv:2: column " + utf8("备注"))) << r.err;
}

TEST_F(Vxhost, ImportsRoundTripWithDumpCsvAndRefuseBadLinesWithNothingWritten) {
  th::write_file("series.csv", "date,value\n2024-01-02,1.25\n2024-01-03,2.5\n2024-01-04,-3\n");
  Outcome r = vxhost({"import", "data", "12", "series.csv", "--code", "600000"});
  ASSERT_EQ(r.exit_code, 0u) << r.err;
  const std::string data = "userdata\\SelfData\\DATA12\\SH600000.dat";
  std::string before = th::read_file(data).value_or("");
  // Three records of 8 bytes. The content is kept in before, the reference for the round trip and
  // for the refused import that follow.
  ASSERT_EQ(before.size(), 24u);
  // readdata shows the series on the bars.
  th::write_file("bars_600000.csv", kBars);
  r = vxhost({"readdata", "--bars", "bars_600000.csv", "close", "12"});
  // The imported value 2.5 must be the last thing on the line of its own date. The close of that
  // bar is 10.2, so the two cannot be mixed up.
  EXPECT_TRUE(has(line_of(r.out, "2024-01-03"), " 2.5\r")) << r.out;

  // The dump is written back to a file byte for byte and imported again, so the CSV form must
  // carry everything the data file holds.
  r = vxhost({"dump", data, "--csv"});
  ASSERT_EQ(r.exit_code, 0u);
  th::write_file("dumped.csv", r.out);
  // The data file has to go first. If it stayed, an import that wrote nothing would still pass the
  // comparison with before.
  th::remove_path(data);
  ASSERT_EQ(vxhost({"import", "data", "12", "dumped.csv", "--code", "600000"}).exit_code, 0u);
  EXPECT_EQ(th::read_file(data).value_or(""), before);

  th::write_file("bad.csv", "date,value\n2024-01-05,1\n2024-01-06,x\n");
  r = vxhost_en({"import", "data", "12", "bad.csv", "--code", "600000"});
  // Exit code 3 marks an import whose content was turned down, as against 2 for a mistake in the
  // command itself.
  EXPECT_EQ(r.exit_code, 3u);
  EXPECT_TRUE(has(r.err, "bad.csv:3: the value 'x'")) << r.err;
  EXPECT_EQ(th::read_file(data).value_or(""), before);

  th::write_file("list.txt", "SH600000\n00700\n000001\n");
  ASSERT_EQ(vxhost({"import", "block", "1", "list.txt"}).exit_code, 0u);
  const std::string block = "userdata\\block\\自选股1.BLK";
  before = th::read_file(block).value_or("");
  // A block file has 4 bytes in front and then 12 bytes for each security: 4 + 3 x 12 = 40. The
  // list mixes a code with prefix, a five-digit code and a plain six-digit one, so the round trip
  // covers all three.
  ASSERT_EQ(before.size(), 40u);
  r = vxhost({"dump", block, "--csv"});
  th::write_file("dumped.csv", r.out);
  th::remove_path(block);
  ASSERT_EQ(vxhost({"import", "block", "1", "dumped.csv"}).exit_code, 0u);
  EXPECT_EQ(th::read_file(block).value_or(""), before);
  // Again a good line before a bad one: SH60003 has one digit too few, and 600036 above it must
  // not reach the block.
  th::write_file("bad.txt", "600036\nSH60003\n");
  r = vxhost({"import", "block", "1", "bad.txt"});
  EXPECT_EQ(r.exit_code, 3u);
  EXPECT_TRUE(has(r.err, "bad.txt:2:")) << r.err;
  EXPECT_EQ(th::read_file(block).value_or(""), before);

  // Usage mistakes.
  EXPECT_EQ(vxhost({"import", "data", "12", "series.csv"}).exit_code, 2u);  // no --code
  // The three mistakes from here on are a data set that is no number, a prefix that contradicts
  // the code (600000 belongs to SH), and a block name with a backslash in it, which would act as a
  // path separator.
  EXPECT_EQ(vxhost({"import", "data", "x", "series.csv", "--code", "600000"}).exit_code, 2u);
  EXPECT_EQ(vxhost({"import", "data", "12", "series.csv", "--code", "SZ600000"}).exit_code, 2u);
  EXPECT_EQ(vxhost({"import", "block", "a\\b", "list.txt"}).exit_code, 2u);
}

TEST_F(Vxhost, TheHostFolderIsLaidOutAndHostDirPointsTheLibrariesElsewhere) {
  th::write_file("bars_600000.csv", kBars);
  Outcome r = vxhost({"msg", "--bars", "bars_600000.csv"});
  ASSERT_EQ(r.exit_code, 0u) << r.err;
  // The msg call asks for no data file, so these folders come from the layout of the host folder
  // and not from an export that saves something.
  EXPECT_TRUE(th::exists("userdata\\SelfData"));
  EXPECT_TRUE(th::exists("userdata\\block"));

  // Another host folder (a copy of an installation): the libraries see it,
  // its VORNEX.ini and its files; vxhost's own folder is not touched.
  th::make_dirs("其他主程序");
  // The entry gives data set 12 a name, and the file is then expected under SelfData\导入 instead of
  // SelfData\DATA12. That shows the libraries read the VORNEX.ini of the folder pointed at.
  th::write_file("其他主程序\\VORNEX.ini", "[自定义数据名]\n12=导入\n");
  // The first run created this folder. It is removed so that finding it again after the next run
  // would show that vxhost's own folder had been touched.
  th::remove_path("userdata");
  // The bar file was not put into the other folder, so its relative name must not be looked up
  // there. This run gives --host-dir as a full path, the later one gives a relative name.
  r = vxhost({"--host-dir", th::host_path("其他主程序"), "savedata", "--bars", "bars_600000.csv", "close", "12"});
  ASSERT_EQ(r.exit_code, 0u) << r.err;
  EXPECT_TRUE(th::exists("其他主程序\\userdata\\SelfData\\导入\\SH600000.dat"));
  EXPECT_TRUE(th::exists("其他主程序\\userdata\\block"));
  EXPECT_FALSE(th::exists("userdata"));
  // savedata refuses period 9, which produces a logged reason. That reason must appear on standard
  // error and in the log of the other folder, and no log may appear in vxhost's own folder.
  r = vxhost({"--host-dir", "其他主程序", "savedata", "--bars", "bars_600000.csv", "--period", "9", "close", "12"});
  EXPECT_EQ(r.exit_code, 1u);
  EXPECT_TRUE(has(r.err, utf8("savedata 周期不支持存盘"))) << r.err;
  EXPECT_TRUE(th::exists("其他主程序\\VORNEX.log"));
  EXPECT_FALSE(th::exists("VORNEX.log"));
  // No copy of vxhost is left behind.
  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFileA(th::host_path("其他主程序\\*.exe").c_str(), &fd);
  EXPECT_EQ(h, INVALID_HANDLE_VALUE);
  // The handle is open only if a copy was found, that is, when the check above has already failed;
  // it is closed so that the folder can still be cleared.
  if (h != INVALID_HANDLE_VALUE) FindClose(h);
  r = vxhost({"--host-dir", "no-such-folder", "list"});
  EXPECT_EQ(r.exit_code, 2u);
  EXPECT_TRUE(has(r.err, utf8("不存在"))) << r.err;
  r = vxhost({"--host-dir", "bars_600000.csv", "list"});
  EXPECT_EQ(r.exit_code, 2u);
  EXPECT_TRUE(has(r.err, utf8("bars_600000.csv 是一个文件，不是文件夹"))) << r.err;
}

TEST_F(Vxhost, SpeaksChineseUnlessEnglishIsAskedFor) {
  // One command with the text expected in each language. The English text is plain ASCII and
  // compared as it stands, the Chinese one after conversion to UTF-8.
  struct Case {
    std::vector<std::string> args;
    const char* chinese;
    const char* english;
  } cases[] = {
      {{"--help"}, "用法：vxhost 函数名 --bars 文件.csv", "usage: vxhost EXPORT --bars FILE.csv"},
      {{"list"}, "全部函数：公式里的写法", "The exports: the call as a formula writes it"},
      {{"tline", "--bars", "x.csv"}, "没有叫“tline”的函数；是不是“Tline”？", "unknown export 'tline'; did you mean 'Tline'?"},
      {{"Tline", "--bars", "x.csv", "--tail"}, "--tail 后面要写一个整数", "--tail needs a whole number"},
      {{"dump", "notes.txt"}, "从文件名看不出 notes.txt 是哪种文件", "cannot tell the kind of notes.txt from its name"},
  };
  for (const Case& c : cases) {
    Outcome zh = vxhost(c.args), en = vxhost_en(c.args);
    // Help and lists go to standard output, complaints to standard error. Joining both lets one
    // table cover the two kinds.
    EXPECT_TRUE(has(zh.out + zh.err, utf8(c.chinese))) << c.chinese << " -> " << zh.out << zh.err;
    EXPECT_TRUE(has(en.out + en.err, c.english)) << c.english << " -> " << en.out << en.err;
    // The language may change the words only: a script must get the same exit code either way.
    EXPECT_EQ(zh.exit_code, en.exit_code) << c.english;
  }
  // VXHOST_LANG=en asks for English too; --lang wins over it.
  SetEnvironmentVariableA("VXHOST_LANG", "en");
  // Both runs happen while the variable is set: the first shows that it is obeyed, the second that
  // an explicit --lang zh overrides it.
  Outcome env = vxhost({"list"}), zh = vxhost({"--lang", "zh", "list"});
  // A null value deletes the variable. This has to come before any other run, because each child
  // inherits this process's environment and the later tests expect Chinese by default.
  SetEnvironmentVariableA("VXHOST_LANG", nullptr);
  EXPECT_TRUE(has(env.out, "The exports")) << env.out;
  EXPECT_TRUE(has(zh.out, utf8("全部函数"))) << zh.out;
  // The language goes with a run from another host folder; a bad one is refused.
  th::make_dirs("副本");
  Outcome there = vxhost_en({"--host-dir", "副本", "tline", "--bars", "x.csv"});
  EXPECT_TRUE(has(there.err, "did you mean 'Tline'?")) << there.err;
  Outcome bad = vxhost({"--lang", "fr", "list"});
  EXPECT_EQ(bad.exit_code, 2u);
  EXPECT_TRUE(has(bad.err, "--lang fr")) << bad.err;
}

TEST_F(Vxhost, CodesAreCheckedBeforeAnyExportWrites) {
  th::write_file("bars_600000.csv", kBars);
  const std::string block = "userdata\\block\\自选股40.BLK";
  // The two bad forms are a prefix that contradicts the code, since 600519 is listed as SH, and an
  // empty code, which reaches the program as "".
  for (const char* code : {"SZ600519", ""}) {
    Outcome r = vxhost_en({"save2blk", "--bars", "bars_600000.csv", "--code", code, "--no-bars", "1", "40"});
    EXPECT_EQ(r.exit_code, 2u) << code;
    EXPECT_TRUE(has(r.err, "--code: ")) << code << " -> " << r.err;
    EXPECT_FALSE(th::exists(block)) << code;
  }
  // A prefix the market rule gives is taken off: the block gets SH600519,
  // the data file is SH600000.dat.
  Outcome r = vxhost({"save2blk", "--bars", "bars_600000.csv", "--code", "SH600519", "--no-bars", "1", "40"});
  ASSERT_EQ(r.exit_code, 0u) << r.err;
  // The first record starts after the 4 leading bytes: eight characters of code and then a zero.
  // The length 9 is given explicitly because a string built from the literal alone would stop at
  // the zero.
  EXPECT_EQ(th::read_file(block).value_or("").substr(4, 9), std::string("SH600519\0", 9));
  // A prefix in small letters must lead to the same file name as one in capitals, and no second
  // file may appear under the other spelling.
  r = vxhost({"savedata", "--bars", "bars_600000.csv", "--code", "sh600000", "--no-bars", "close", "12"});
  ASSERT_EQ(r.exit_code, 0u) << r.err;
  EXPECT_TRUE(th::exists("userdata\\SelfData\\DATA12\\SH600000.dat"));
  EXPECT_FALSE(th::exists("userdata\\SelfData\\DATA12\\B$sh600000.dat"));
}

// The security of a call comes from the data: a code column (akshare's
// 股票代码, tushare's ts_code), else --code, else the file's name; never a
// default one.
TEST_F(Vxhost, TheCodeComesFromTheDataAndNeverFromADefault) {
  // The code appears only in the 股票代码 column and not in the file name, so the SZ000001.dat
  // expected below can come from nowhere else.
  const std::string ak = utf8("日期,股票代码,开盘,收盘,最高,最低\n"
                              "2024-01-02,000001,9.39,9.21,9.42,9.21\n"
                              "2024-01-03,000001,9.19,9.20,9.22,9.15\n");
  th::write_file("ak.csv", ak);
  // Two securities in one file, newest row first. The case with --sort shows that putting the rows
  // in order does not make such a file acceptable.
  th::write_file("ts.csv", "ts_code,trade_date,open,high,low,close\n"
                           "000001.SZ,20240103,9.19,9.22,9.15,9.20\n"
                           "600000.SH,20240102,7.0,7.1,6.9,7.0\n");
  // Neither a code column nor a code in the name, so the program has nothing to go by and must
  // ask.
  th::write_file("bars.csv", kBars);
  // The file a silent fallback to 600000 would write. It is looked for after each refused call and
  // once more at the end.
  const std::string wrong = "userdata\\SelfData\\DATA23\\SH600000.dat";
  Outcome r = vxhost({"saveS", "--bars", "ak.csv", "--no-bars", "close", "23"});
  ASSERT_EQ(r.exit_code, 0u) << r.err;
  EXPECT_TRUE(has(r.out, utf8("代码 000001"))) << r.out;
  EXPECT_TRUE(th::exists("userdata\\SelfData\\DATA23\\SZ000001.dat"));
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> says;
  } refused[] = {
      {{"saveS", "--bars", "ak.csv", "--code", "600519", "--no-bars", "close", "23"},
       {"--code 600519 disagrees with ak.csv: line 2", "holds 000001"}},
      {{"saveS", "--bars", "ts.csv", "--no-bars", "close", "23"},
       {"ts.csv: the code column ts_code holds 2 securities", "000001.SZ (from line 2)", "600000.SH (from line 3)"}},
      {{"saveS", "--bars", "ts.csv", "--sort", "--no-bars", "close", "23"}, {"holds 2 securities"}},
      {{"saveS", "--bars", "bars.csv", "--no-bars", "close", "23"}, {"which security? bars.csv", "--code CODE"}},
  };
  for (const Case& c : refused) {
    r = vxhost_en(c.args);
    EXPECT_EQ(r.exit_code, 2u) << c.says[0];
    for (const std::string& piece : c.says) EXPECT_TRUE(has(r.err, piece)) << piece << " -> " << r.err;
    EXPECT_FALSE(th::exists(wrong)) << c.says[0];
  }
  // The same in Chinese, with the codes named.
  r = vxhost({"saveS", "--bars", "ak.csv", "--code", "600519", "--no-bars", "close", "23"});
  EXPECT_TRUE(has(r.err, utf8("--code 600519 和文件不符")) && has(r.err, utf8("股票代码 列是 000001"))) << r.err;
  // A code that agrees with the column, in another form, is the same security.
  r = vxhost({"saveS", "--bars", "ak.csv", "--code", "SZ000001", "--no-bars", "close", "23"});
  // The column says 000001 and the option SZ000001, so the comparison has to be made between
  // securities and not between the two texts.
  EXPECT_EQ(r.exit_code, 0u) << r.err;
  // The code in the file's name, with a note saying so.
  th::write_file("day_600519.csv", kBars);
  r = vxhost_en({"saveS", "--bars", "day_600519.csv", "--no-bars", "close", "23"});
  ASSERT_EQ(r.exit_code, 0u) << r.err;
  EXPECT_TRUE(has(r.err, "the code 600519 comes from the file name")) << r.err;
  EXPECT_TRUE(th::exists("userdata\\SelfData\\DATA23\\SH600519.dat"));
  EXPECT_FALSE(th::exists(wrong));
}

// Without --period the bars' times tell the period, and the summary names
// it; a --period the times contradict gets a note.
TEST_F(Vxhost, ThePeriodFollowsTheBars) {
  std::string minutes = "date,open,high,low,close\n";
  // Six bars from 09:30 to 09:55 with closes 1 to 6. The last minute is 30 + 5 x 5 = 55, so the
  // hour never has to change.
  for (int m = 0; m < 6; ++m) minutes += "2024-01-02 09:" + std::to_string(30 + 5 * m) + ",1,1,1," + std::to_string(m + 1) + "\n";
  th::write_file("min_600000.csv", minutes);
  // Fridays, with the one of 2024-01-26 left out. The last step is 14 days instead of 7, and the
  // bars must still be taken for weeks.
  th::write_file("week_600000.csv", "date,open,high,low,close\n2024-01-05,1,1,1,1\n2024-01-12,1,1,1,1\n"
                                    "2024-01-19,1,1,1,1\n2024-02-02,1,1,1,1\n");
  // Steps of three seconds, which is shorter than a minute and so is taken for ticks.
  th::write_file("tick_600000.csv", "time,open,high,low,close\n2024-03-01 09:30:00,1,1,1,1\n"
                                    "2024-03-01 09:30:03,1,1,1,1\n2024-03-01 09:30:06,1,1,1,1\n");
  // A step of seven minutes fits no period. Without --period the program must refuse and not pick
  // the nearest one.
  th::write_file("odd_600000.csv", "date,open,high,low,close\n2024-01-02 09:30,1,1,1,1\n2024-01-02 09:37,1,1,1,1\n");
  struct Case {
    const char* bars;
    const char* says;
  } cases[] = {
      {"min_600000.csv", "period 4 (5-minute, from the bars' times), 6 bars"},
      {"week_600000.csv", "period 9 (week, from the bars' times)"},
      {"tick_600000.csv", "period 2 (ticks, from the bars' times)"},
  };
  for (const Case& c : cases) {
    Outcome r = vxhost_en({"msg", "--bars", c.bars, "--no-bars"});
    EXPECT_EQ(r.exit_code, 0u) << c.bars << ": " << r.err;
    EXPECT_TRUE(has(r.out, c.says)) << c.says << " -> " << r.out;
  }
  Outcome r = vxhost_en({"msg", "--bars", "odd_600000.csv"});
  EXPECT_EQ(r.exit_code, 2u);
  EXPECT_TRUE(has(r.err, "odd_600000.csv: the bars' times show no period")) << r.err;
  // readdata on minute bars lays the latest records on the latest bars.
  th::write_file("series.csv", "date,value\n2024-01-01,5\n2024-01-02,6\n");
  ASSERT_EQ(vxhost({"import", "data", "12", "series.csv", "--code", "600000"}).exit_code, 0u);
  r = vxhost({"readdata", "--bars", "min_600000.csv", "close", "12"});
  ASSERT_EQ(r.exit_code, 0u) << r.err;
  // The records have dates before or on the day of the bars, yet they are laid on from the end:
  // the latest, 6, goes to the last bar at 09:55, and the one before it, 5, to 09:50.
  EXPECT_TRUE(has(line_of(r.out, "09:55"), " 6\r")) << r.out;
  EXPECT_TRUE(has(line_of(r.out, "09:50"), " 5\r")) << r.out;
  // A --period that contradicts the times runs as asked, with a note.
  r = vxhost_en({"readdata", "--bars", "min_600000.csv", "--period", "8", "close", "12"});
  EXPECT_TRUE(has(r.err, "note: --period 8 (day) does not match the bars' times, which look like period 4 (5-minute)"))
      << r.err;
  EXPECT_TRUE(has(r.out, "period 8 (day), 6 bars")) << r.out;
  // The counterpart: a --period that agrees with the times must bring no such note.
  r = vxhost_en({"msg", "--bars", "min_600000.csv", "--period", "4"});
  EXPECT_FALSE(has(r.err, "does not match")) << r.err;
}

// Empty cells: NaN, NA, N/A and - are empty like an empty cell; a series
// may be empty before --start, and --skip-empty leaves out the rows that
// have nothing.
TEST_F(Vxhost, EmptyCellsInEveryForm) {
  th::write_file("pd_600000.csv", "date,open,high,low,close,ma5\n"
                                  "2024-01-02,1,1,1,1,\n2024-01-03,1,1,1,2,NaN\n2024-01-04,1,1,1,3,nan\n"
                                  "2024-01-05,1,1,1,4,2.5\n2024-01-08,1,1,1,5,3.5\n");
  Outcome r = vxhost_en({"saveS", "--bars", "pd_600000.csv", "--no-bars", "ma5", "21"});
  EXPECT_EQ(r.exit_code, 2u);
  EXPECT_TRUE(has(r.err, "pd_600000.csv:2: column ma5: the cell is empty; the column has values from bar 3 on")
              && has(r.err, "--start 3")) << r.err;
  r = vxhost({"saveS", "--bars", "pd_600000.csv", "--start", "3", "--no-bars", "ma5", "21"});
  ASSERT_EQ(r.exit_code, 0u) << r.err;
  // Only bars 3 and 4 are saved: 2 x 8 = 16 bytes. Anything larger would mean that empty cells had
  // been stored as values.
  EXPECT_EQ(th::read_file("userdata\\SelfData\\DATA21\\SH600000.dat").value_or("").size(), 16u);

  // A suspended day: prices written as - or left empty.
  th::write_file("halt_600000.csv", "date,open,high,low,close\n2024-01-02,1,1,1,1\n2024-01-03,-,-,-,-\n"
                                    "2024-01-04,N/A,NA,,\n2024-01-05,1,1,1,2\n");
  r = vxhost_en({"msg", "--bars", "halt_600000.csv"});
  EXPECT_EQ(r.exit_code, 2u);
  EXPECT_TRUE(has(r.err, "halt_600000.csv:3: column open: the cell is empty") && has(r.err, "--skip-empty")) << r.err;
  r = vxhost_en({"msg", "--bars", "halt_600000.csv", "--skip-empty"});
  ASSERT_EQ(r.exit_code, 0u) << r.err;
  EXPECT_TRUE(has(r.err, "note: 2 rows with empty prices (suspended days) left out (--skip-empty), the first at line 3"))
      << r.err;
  EXPECT_TRUE(has(r.out, ", 2 bars")) << r.out;

  // A value written NaN, NA or - is an empty cell for an import as well.
  th::write_file("values.csv", "date,value\n2024-01-02,NaN\n2024-01-03,-\n2024-01-04,NA\n2024-01-05,1.5\n");
  r = vxhost_en({"import", "data", "12", "values.csv", "--code", "600000"});
  // The same kind of empty cell ends with 3 here and with 2 for the bar file above, since this is
  // the content of an import.
  EXPECT_EQ(r.exit_code, 3u);
  EXPECT_TRUE(has(r.err, "values.csv:2: the value 'NaN' is an empty cell (--skip-empty")) << r.err;
  r = vxhost_en({"import", "data", "12", "values.csv", "--code", "600000", "--skip-empty"});
  ASSERT_EQ(r.exit_code, 0u) << r.err;
  EXPECT_TRUE(has(r.err, "note: 3 rows with an empty value left out")) << r.err;
}

TEST_F(Vxhost, ARefusalExitsOneAndSaysWhy) {
  th::write_file("bars_600000.csv", kBars);
  // Nothing logged: what the call lacked.
  Outcome r = vxhost({"Tline", "--bars", "bars_600000.csv", "high"});
  // The return value is reported on standard output and the reason on standard error, so output
  // redirected to a file keeps the result without the explanation.
  EXPECT_EQ(r.exit_code, 1u);
  EXPECT_TRUE(has(r.out, utf8("返回 -1"))) << r.out;
  EXPECT_TRUE(has(r.err, utf8("它至少要 2 个参数，这次给了 1 个：Tline(P, W[, R, L])"))) << r.err;
  r = vxhost_en({"Tline", "--bars", "bars_600000.csv", "high"});
  EXPECT_TRUE(has(r.err, "Tline refused the call (return -1, exit 1). It wrote nothing to the log. "
                         "It needs at least 2 arguments and was given 1")) << r.err;
  r = vxhost({"Tline", "--bars", "bars_600000.csv", "--period", "2", "high", "5"});
  EXPECT_EQ(r.exit_code, 1u);
  EXPECT_TRUE(has(r.err, utf8("它不接受分笔（周期 2）。"))) << r.err;
  // The export's own rule for the call, in the chosen language only.
  std::string nine = "date,open,high,low,close\n";
  // Builds nine bars, 2024-01-02 to 2024-01-10, one short of the 2W = 10 that W = 5 needs. The
  // zero in front is for days below 10 only.
  for (int d = 2; d <= 10; ++d) nine += "2024-01-" + std::string(d < 10 ? "0" : "") + std::to_string(d) + ",1,2,1,1\n";
  th::write_file("nine_600000.csv", nine);
  // An alert file of the host with no alert kinds and no alerts.
  CreateDirectoryA(th::host_path("userdata\\self").c_str(), nullptr);
  // With this file in place almtime gets as far as finding no alert for the security, which is the
  // answer its case below expects.
  th::write_file("userdata\\self\\ALERT.DAT", std::string("\x01\x06\x12\x20", 4) + std::string(8, '\0'));
  // One refused call with the reason in each language. Note the TlineAll case: it is called with
  // 3, yet the reason speaks of W = 5 and 10 bars, so the limit is worked out from the W in use
  // and not from the argument as typed.
  struct Case {
    std::vector<std::string> args;
    std::string zh, en;
  } cases[] = {
      {{"Tline", "--bars", "nine_600000.csv", "high", "5"}, "它需要至少 2W = 10 根K线（W = 5），这次 9 根。",
       "It needs at least 2W = 10 bars (W = 5); this call has 9."},
      {{"TlineAll", "--bars", "nine_600000.csv", "high", "3"}, "2W = 10", "2W = 10 bars (W = 5)"},
      {{"Tline", "--bars", "nine_600000.csv", "1", "2"}, "参数 1 要是序列", "Argument 1 must be a series"},
      {{"readdata", "--bars", "nine_600000.csv", "close", "31"},
       "它要读的数据文件 " + th::host_path("userdata\\SelfData\\DATA31\\SH600000.dat") + " 不存在",
       "The data file it reads, " + th::host_path("userdata\\SelfData\\DATA31\\SH600000.dat") + ", does not exist"},
      {{"readfile", "--bars", "nine_600000.csv", "7"}, "它要读的编号数据文件", "The numbered data file it reads"},
      {{"almtime", "--bars", "nine_600000.csv", "--period", "1"}, "预警文件里没有这只股票落在这些分时K线上的预警",
       "The alert file holds no alert of this security on these minute bars"},
  };
  for (const Case& c : cases) {
    Outcome zh = vxhost(c.args), en = vxhost_en(c.args);
    EXPECT_EQ(zh.exit_code, 1u) << c.en;
    EXPECT_TRUE(has(zh.err, utf8(c.zh))) << c.zh << " -> " << zh.err;
    EXPECT_TRUE(has(en.err, c.en)) << c.en << " -> " << en.err;
    // English only: no Chinese in the refusal's lines.
    std::string refusal = line_of(en.err, "refused the call");
    // Any byte of a Chinese character in UTF-8 is 0x80 or above. The loop variable must be
    // unsigned: as a signed char such a byte would be negative and pass.
    for (unsigned char ch : refusal) EXPECT_LT(ch, 0x80) << refusal;
  }
  // A logged reason is shown (the host-dir test shows one), and a call
  // that goes through exits 0.
  r = vxhost({"msg", "--bars", "bars_600000.csv", "--code", "600000"});
  EXPECT_EQ(r.exit_code, 0u) << r.err;
  // Not even a note is allowed on standard error. The code is therefore given with --code, since
  // taking it from the file name prints a note.
  EXPECT_EQ(r.err, "");
}

TEST_F(Vxhost, ChartsShowTheTailAndReaddataOnlyWhereItHasData) {
  th::write_file("bars_600000.csv", std::string(kBars) + "2024-01-05,10,10.5,9.5,10.3,1000,10000\n"
                                                  "2024-01-08,10,10.5,9.5,10.1,1000,10000\n");
  // The values equal the closes and 2024-01-04 is left out. The line therefore fits the candles'
  // own scale, and the one missing day splits it.
  th::write_file("series.csv", "date,value\n2024-01-02,10\n2024-01-03,10.2\n2024-01-05,10.3\n2024-01-08,10.1\n");
  ASSERT_EQ(vxhost({"import", "data", "12", "series.csv", "--code", "600000"}).exit_code, 0u);
  // Five bars cut down to the last four. Marks in the chart are numbered from the first bar drawn,
  // so 2024-01-03 becomes data-bar 0 and 2024-01-05 becomes 2.
  Outcome r = vxhost({"readdata", "--bars", "bars_600000.csv", "--tail", "4", "--plot", "c.svg", "close", "12"});
  ASSERT_EQ(r.exit_code, 0u) << r.err;
  std::string svg = th::read_file("c.svg").value_or("");
  // Counts the candles by their class, starting each search one character after the last hit so
  // that the loop moves on.
  size_t candles = 0;
  for (size_t at = svg.find("class=\"candle\""); at != std::string::npos; at = svg.find("class=\"candle\"", at + 1))
    ++candles;
  EXPECT_EQ(candles, 4u);
  // Bars 2024-01-03 (a value), 01-04 (none), 01-05 and 01-08: a dot, then a line.
  EXPECT_TRUE(has(svg, "<circle class=\"result-point\" data-bar=\"0\" data-scale=\"price\"")) << svg;
  EXPECT_TRUE(has(svg, "<polyline class=\"result-line\" data-from=\"2\" data-scale=\"price\"")) << svg;
  EXPECT_FALSE(has(svg, "data-scale=\"right\""));
  EXPECT_TRUE(has(svg, utf8("返回 0"))) << svg;
}

TEST_F(Vxhost, ListHelpAndUnknownNames) {
  Outcome r = vxhost({"list"});
  ASSERT_EQ(r.exit_code, 0u);
  EXPECT_TRUE(has(r.out, "Tline(P, W[, R, L])"));
  EXPECT_TRUE(has(r.out, utf8("savedata(值, 数据集号[, 跳过值])")));
  EXPECT_TRUE(has(r.out, "SORTING"));
  r = vxhost_en({"tline", "--bars", "x.csv"});
  EXPECT_EQ(r.exit_code, 2u);
  EXPECT_TRUE(has(r.err, "did you mean 'Tline'?")) << r.err;
  r = vxhost({"--help"});
  ASSERT_EQ(r.exit_code, 0u);
  for (const char* option : {"--bars", "--sort", "--period", "--code", "--index", "--start", "--tail", "--no-bars",
                             "--plot", "--kind", "--csv", "--merge", "--replace", "--host-dir", "--encoding"})
    EXPECT_TRUE(has(r.out, option)) << option;
  // A run without any argument is a usage mistake, unlike --help, which ends with 0.
  EXPECT_EQ(vxhost({}).exit_code, 2u);
}

// The files users have, in Chinese (the default).
TEST_F(Vxhost, FilesThatAreNoTextAreRefusedWithAdvice) {
  // The length is given because the bytes include zeros, at which a string built from the literal
  // alone would end.
  const std::string zip = std::string("PK\x03\x04\x14\x00\x06\x00", 8);
  // Two of the cases begin with the same zip bytes. Only the names that follow tell an Excel
  // workbook from an ordinary archive, so the advice cannot rest on the first bytes alone.
  struct Case {
    std::string bytes;
    std::string says;
  } cases[] = {
      {zip + "[Content_Types].xml xl/workbook.xml", "行情.csv：这是 Excel 文件，不是 CSV"},
      {std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1\0\0", 10), "这是 Excel 文件"},
      {zip + "bars_600000.csv", "这是 zip 压缩包"},
      {std::string("date\0value\0", 11), "这不是文本文件"},
  };
  for (const Case& c : cases) {
    th::write_file("行情.csv", c.bytes);
    Outcome r = vxhost({"savedata", "--bars", "行情.csv", "close", "12"});
    EXPECT_EQ(r.exit_code, 2u) << c.says;
    EXPECT_TRUE(has(r.err, utf8(c.says))) << r.err;
    // The same bytes go through the second way in: bar files and import files are read for
    // different commands and must both recognise them, with the same words and exit code.
    r = vxhost({"import", "data", "12", "行情.csv", "--code", "600000"});
    EXPECT_EQ(r.exit_code, 2u) << c.says;
    EXPECT_TRUE(has(r.err, utf8(c.says))) << r.err;
  }
  EXPECT_FALSE(th::exists("userdata\\SelfData\\DATA12\\SH600000.dat"));
}

TEST_F(Vxhost, AUtf16ListAndAnImportThatWouldLoseDataThenKeepsIt) {
  // "Unicode 文本" from a broker: UTF-16 with its mark, tabs, 600519.SH.
  std::wstring list = L"\xFEFF证券代码\t证券名称\r\n600519.SH\t贵州茅台\r\n000858.SZ\t五粮液\r\n";
  // A wchar_t has 2 bytes on Windows, so the string's memory already is UTF-16 text, low byte
  // first, and its size in bytes is twice its length.
  th::write_file("自选.txt", std::string(reinterpret_cast<const char*>(list.data()), list.size() * 2));
  Outcome r = vxhost({"import", "block", "1", "自选.txt"});
  ASSERT_EQ(r.exit_code, 0u) << r.err;
  std::string block = th::read_file("userdata\\block\\自选股1.BLK").value_or("");
  // 4 + 2 x 12 = 28: two securities, so the heading line was not taken for a code. The suffixes
  // .SH and .SZ have become prefixes in the records.
  ASSERT_EQ(block.size(), 28u);
  EXPECT_EQ(block.substr(4, 8), "SH600519");
  EXPECT_EQ(block.substr(16, 8), "SZ000858");

  std::string csv = "date,value\n";
  // One row more than the 4000 that readdata reads. A year has 12 x 28 = 336 rows, and stopping at
  // day 28 keeps each date valid in February too. For i = 4000: year 11, remainder 304, so month
  // 11 and day 25, giving 20011125.
  for (int i = 0; i < 4001; ++i)  // days 1 to 28 of every month from 1990 on
    csv += std::to_string(19900000 + 10000 * (i / 336) + 100 * (i % 336 / 28 + 1) + i % 28 + 1) + ",1\n";
  th::write_file("多.csv", csv);
  const std::string data = "userdata\\SelfData\\DATA12\\SH600000.dat";
  r = vxhost({"import", "data", "12", "多.csv", "--code", "600000"});
  EXPECT_EQ(r.exit_code, 3u);
  EXPECT_TRUE(has(r.err, utf8("readdata 只读前 4000 条")) && has(r.err, "--last 4000")) << r.err;
  EXPECT_FALSE(th::exists(data));
  r = vxhost({"import", "data", "12", "多.csv", "--code", "600000", "--last", "4000"});
  ASSERT_EQ(r.exit_code, 0u) << r.err;
  EXPECT_TRUE(has(r.out, utf8("readdata 将读回 4000 条"))) << r.out;
  // 4000 records of 8 bytes; the one row too many has been left out.
  EXPECT_EQ(th::read_file(data).value_or("").size(), 32000u);

  // English on asking, the same text.
  r = vxhost_en({"import", "data", "12", "多.csv", "--code", "600000"});
  EXPECT_EQ(r.exit_code, 3u);
  EXPECT_TRUE(has(r.err, "readdata reads the first 4000 only")) << r.err;
}

// An import never leaves a data file with fewer records without --replace,
// and --replace keeps the previous file, to put back.
TEST_F(Vxhost, AnImportNeverDropsHistoryWithoutAWord) {
  th::write_file("history.csv", "date,value\n2024-01-02,1\n2024-01-03,2\n2024-01-04,3\n2024-01-05,4\n2024-01-08,5\n");
  th::write_file("today.csv", "date,value\n2024-01-09,6\n");
  // The place where --replace keeps the previous file: the same name with .bak added. It must not
  // exist before the first successful --replace.
  const std::string data = "userdata\\SelfData\\DATA12\\SH600000.dat", kept = data + ".bak";
  ASSERT_EQ(vxhost({"import", "data", "12", "history.csv", "--code", "600000"}).exit_code, 0u);
  const std::string history = th::read_file(data).value_or("");
  ASSERT_EQ(history.size(), 40u);

  Outcome r = vxhost_en({"import", "data", "12", "today.csv", "--code", "600000"});
  EXPECT_EQ(r.exit_code, 3u);
  EXPECT_TRUE(has(r.err, "holds 5 records (2024-01-02 to 2024-01-08)") && has(r.err, "--merge") &&
              has(r.err, "--replace") && has(r.err, "Nothing written")) << r.err;
  r = vxhost({"import", "data", "12", "today.csv", "--code", "600000"});
  EXPECT_TRUE(has(r.err, utf8("已有 5 条记录（2024-01-02 到 2024-01-08）"))) << r.err;
  // Checked after both refused runs, the English and the Chinese one, so neither may have changed
  // a byte.
  EXPECT_EQ(th::read_file(data).value_or(""), history);
  // --merge and --last that would drop old days is refused too.
  r = vxhost_en({"import", "data", "12", "today.csv", "--code", "600000", "--merge", "--last", "3"});
  EXPECT_EQ(r.exit_code, 3u);
  // The merge alone would give 5 + 1 = 6 records, but --last 3 cuts them to 3, fewer than the 5 on
  // disk. What counts is the number left at the end, not the presence of --merge.
  EXPECT_TRUE(has(r.err, "the import leaves 3 records") && has(r.err, "holds 5")) << r.err;
  EXPECT_EQ(th::read_file(data).value_or(""), history);
  EXPECT_FALSE(th::exists(kept));

  // --replace: the previous file is kept beside it, and the way back said.
  r = vxhost_en({"import", "data", "12", "today.csv", "--code", "600000", "--replace"});
  ASSERT_EQ(r.exit_code, 0u) << r.err;
  EXPECT_EQ(th::read_file(data).value_or("").size(), 8u);
  EXPECT_EQ(th::read_file(kept).value_or(""), history);
  // The command must be ready to paste: both full paths in quotes, the kept file first and the
  // data file second. The paths are converted because the output is UTF-8.
  EXPECT_TRUE(has(r.out, "the previous file (5 records) is kept as ") &&
              has(r.out, "to put it back: copy /y \"" + utf8(th::host_path(kept)) + "\" \"" + utf8(th::host_path(data)) + "\""))
      << r.out;
  // One generation: the next --replace keeps what this one wrote.
  const std::string one = th::read_file(data).value_or("");
  ASSERT_EQ(vxhost({"import", "data", "12", "history.csv", "--code", "600000", "--replace"}).exit_code, 0u);
  EXPECT_EQ(th::read_file(kept).value_or(""), one);
  // readdata never reads the kept file: the data set holds the new rows.
  EXPECT_EQ(th::read_file(data).value_or(""), history);
  // --merge appends today's value to the history.
  r = vxhost({"import", "data", "12", "today.csv", "--code", "600000", "--merge"});
  ASSERT_EQ(r.exit_code, 0u) << r.err;
  // Six records: the five of the history, put back by the last --replace, and the one for
  // 2024-01-09.
  EXPECT_EQ(th::read_file(data).value_or("").size(), 48u);
}

// The conventions of a command line: the nearest known command or option
// suggested, a missing file said to be missing, the index named, --version.
TEST_F(Vxhost, MistakesGetTheNearestKnownWordAndVersionsAreShown) {
  th::write_file("bars_600000.csv", kBars);
  // x.csv and the missing files are never written. The cases with a mistyped command or option
  // therefore also show that the spelling is reported before the input file is looked for.
  struct Case {
    std::vector<std::string> args;
    std::string says;
  } cases[] = {
      {{"improt", "data", "12", "x.csv", "--code", "600000"}, "did you mean vxhost import?"},
      {{"Tline", "--bars", "bars_600000.csv", "--tial", "3", "high", "5"}, "unknown option --tial; did you mean --tail?"},
      {{"import", "data", "12", "x.csv", "--code", "600000", "--marge"}, "did you mean --merge?"},
      {{"Tline", "--bars", "missing_600000.csv", "high", "5"}, "missing_600000.csv: the file does not exist"},
      {{"import", "data", "12", "missing.csv", "--code", "600000"}, "missing.csv: the file does not exist"},
      {{"msg", "--bars", "bars_600000.csv", "--code", "SH000001"}, "not SH000001; for an index, give --index"},
      {{"Tline", "high", "5"}, "no bar file (--bars FILE.csv)"},
  };
  for (const Case& c : cases) {
    Outcome r = vxhost_en(c.args);
    EXPECT_EQ(r.exit_code, 2u) << c.says;
    EXPECT_TRUE(has(r.err, c.says)) << c.says << " -> " << r.err;
  }
  // Here --code is missing too, and the unknown command must still be what the message is about.
  Outcome r = vxhost({"improt", "data", "12", "x.csv"});
  EXPECT_TRUE(has(r.err, utf8("是不是 vxhost import？"))) << r.err;
  r = vxhost({"msg", "--bars", "missing_600000.csv"});
  EXPECT_TRUE(has(r.err, utf8("missing_600000.csv：文件不存在"))) << r.err;
  // The index itself goes through with --index.
  r = vxhost({"msg", "--bars", "bars_600000.csv", "--code", "SH000001", "--index"});
  EXPECT_EQ(r.exit_code, 0u) << r.err;

  r = vxhost({"--version"});
  ASSERT_EQ(r.exit_code, 0u) << r.err;
  // The expected text uses the version constant this test was built with, so an executable or
  // library left over from another build fails here. The libraries report it with a fourth part,
  // .0.
  EXPECT_TRUE(has(r.out, utf8("vxhost 版本 ") + VX_VERSION_TEXT)) << r.out;
  EXPECT_TRUE(has(r.out, std::string("VORNEX.dll ") + utf8("版本 ") + VX_VERSION_TEXT + ".0")) << r.out;
  EXPECT_TRUE(has(r.out, std::string("QUMAT.dll ") + utf8("版本 ") + VX_VERSION_TEXT + ".0")) << r.out;
  r = vxhost_en({"--version"});
  EXPECT_TRUE(has(r.out, std::string("VORNEX.dll version ") + VX_VERSION_TEXT)) << r.out;
}

// Watch lists as charting programs, Excel and data libraries write codes,
// and one column of a frame as the values of a data set.
TEST_F(Vxhost, WatchListFormsAndAColumnOfAFrame) {
  // Five spellings: a market digit in front (1 for SH, 0 for SZ), a formula as Excel writes it to
  // keep zeros, a prefix with a dot, and the suffix .XSHE for SZ. Each has to end up as prefix and
  // six digits, in the order of the list.
  th::write_file("list.txt", "1600519\n0000001\n=\"600036\"\nsh.601318\n000858.XSHE\n");
  Outcome r = vxhost({"import", "block", "3", "list.txt"});
  ASSERT_EQ(r.exit_code, 0u) << r.err;
  std::string block = th::read_file("userdata\\block\\自选股3.BLK").value_or("");
  // 4 bytes in front and five records of 12, so no line was dropped or read twice.
  ASSERT_EQ(block.size(), 4u + 5 * 12);
  const char* want[] = {"SH600519", "SZ000001", "SH600036", "SH601318", "SZ000858"};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(block.substr(4 + 12 * i, 8), want[i]) << i;
  // A spreadsheet turns 000001 into the number 1. The program must not guess the code back but
  // refuse the line and explain where the zeros went.
  th::write_file("zeros.csv", "code\n600519\n1\n");
  r = vxhost_en({"import", "block", "3", "zeros.csv"});
  EXPECT_EQ(r.exit_code, 3u);
  EXPECT_TRUE(has(r.err, "zeros.csv:3: '1' is not a security code") && has(r.err, "leading zeros")) << r.err;
  th::write_file("bars.csv", kBars);
  r = vxhost_en({"msg", "--bars", "bars.csv", "--code", "1"});
  EXPECT_TRUE(has(r.err, "leading zeros")) << r.err;

  // A frame's column by its Chinese or English name.
  th::write_file("frame.csv", utf8("日期,股票代码,开盘,收盘,close\n2024-01-02,000001,9.39,9.21,1\n2024-01-03,000001,9.19,9.20,2\n"));
  // The frame has several columns of numbers, so the import must ask for one with --column and not
  // choose by itself.
  r = vxhost_en({"import", "data", "12", "frame.csv", "--code", "000001"});
  EXPECT_EQ(r.exit_code, 3u);
  EXPECT_TRUE(has(r.err, "--column NAME")) << r.err;
  r = vxhost({"import", "data", "12", "frame.csv", "--code", "000001", "--column", "收盘"});
  ASSERT_EQ(r.exit_code, 0u) << r.err;
  std::string data = th::read_file("userdata\\SelfData\\DATA12\\SZ000001.dat").value_or("");
  ASSERT_EQ(data.size(), 16u);
  float v;
  // Offset 12 is the value of the second record: 8 bytes for the first and 4 in front of the
  // float. Copying avoids reading a float through a pointer that may not be aligned for it.
  std::memcpy(&v, data.data() + 12, 4);
  EXPECT_EQ(v, 9.20f);
  // CLOSE in capitals must find the column headed close, so the case of a name does not matter.
  r = vxhost({"import", "data", "12", "frame.csv", "--code", "000001", "--column", "CLOSE", "--replace"});
  ASSERT_EQ(r.exit_code, 0u) << r.err;
  r = vxhost_en({"import", "data", "12", "frame.csv", "--code", "000001", "--column", "换手率", "--merge"});
  EXPECT_EQ(r.exit_code, 3u);
  EXPECT_TRUE(has(r.err, "frame.csv:1: the header names no column " + utf8("换手率"))) << r.err;
}

// A file marked read-only stays as it was, mark included: imports and
// exports refuse it before they write anything, and say which file.
TEST_F(Vxhost, AReadOnlyFileIsLeftAsItWas) {
  th::write_file("series.csv", "date,value\n2024-01-02,1\n2024-01-03,2\n");
  th::write_file("list.txt", "600000\n");
  th::write_file("bars_600000.csv", kBars);
  const std::string data = "userdata\\SelfData\\DATA12\\SH600000.dat", block = "userdata\\block\\自选股1.BLK";
  // Both files are first written the normal way. Their bytes are then kept for comparison before
  // the read-only mark is set.
  ASSERT_EQ(vxhost({"import", "data", "12", "series.csv", "--code", "600000"}).exit_code, 0u);
  ASSERT_EQ(vxhost({"import", "block", "1", "list.txt"}).exit_code, 0u);
  const std::string data_before = th::read_file(data).value_or(""), block_before = th::read_file(block).value_or("");
  for (const std::string& f : {data, block})
    ASSERT_TRUE(SetFileAttributesA(th::host_path(f).c_str(), FILE_ATTRIBUTE_READONLY)) << f;
  th::write_file("other.txt", "000001\n");
  // The expected exit code is part of the case because the commands differ: an import that cannot
  // write ends with 4, an export that returns a refusal with 1, and save2blk with 0, as it reports
  // the file but completes the call.
  struct Case {
    std::vector<std::string> args;
    DWORD exit_code;
    std::string says;
  } cases[] = {
      {{"import", "data", "12", "series.csv", "--code", "600000", "--replace"}, 4, "is marked read-only"},
      {{"import", "data", "12", "series.csv", "--code", "600000", "--merge"}, 4, "is marked read-only"},
      {{"import", "block", "1", "other.txt"}, 4, "is marked read-only"},
      {{"savedata", "--bars", "bars_600000.csv", "--no-bars", "close", "12"}, 1, utf8(th::host_path(data))},
      {{"saveS", "--bars", "bars_600000.csv", "--no-bars", "close", "12"}, 1, utf8(th::host_path(data))},
      // save2blk logs the failed open and goes on with 0 in its slot.
      {{"save2blk", "--bars", "bars_600000.csv", "--code", "000001", "--no-bars", "1", "1"}, 0,
       utf8(th::host_path(block))},
  };
  for (const Case& c : cases) {
    Outcome r = vxhost_en(c.args);
    EXPECT_EQ(r.exit_code, c.exit_code) << c.args[0] << " " << c.args[1];
    EXPECT_TRUE(has(r.out + r.err, c.says)) << c.says << " -> " << r.out << r.err;
  }
  EXPECT_EQ(th::read_file(data).value_or(""), data_before);
  EXPECT_EQ(th::read_file(block).value_or(""), block_before);
  // No kept copy may appear either: the --replace case must notice the mark before it starts to
  // set the old file aside.
  EXPECT_FALSE(th::exists(data + ".bak"));
  for (const std::string& f : {data, block}) {
    DWORD attr = GetFileAttributesA(th::host_path(f).c_str());
    // For a file that is gone the call returns INVALID_FILE_ATTRIBUTES, which has all bits set.
    // Testing the read-only bit alone would then succeed, so that value is ruled out first.
    EXPECT_TRUE(attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_READONLY)) << f;
    // The mark is taken off again because Windows does not delete a read-only file, which would
    // get in the way of clearing the folder.
    SetFileAttributesA(th::host_path(f).c_str(), FILE_ATTRIBUTE_NORMAL);
  }
}

TEST_F(Vxhost, ImportHelpForEachCommand) {
  // Help wins wherever it stands: the third case has a complete command in front of -h, and x.csv
  // does not exist, yet the run prints help and ends with 0.
  struct Case {
    std::vector<std::string> args;
    std::string says;
  } cases[] = {
      {{"import", "--help"}, "vxhost import block 板块号|板块名 文件"},
      {{"import", "data", "--help"}, "--daily mean"},
      {{"import", "data", "12", "x.csv", "-h"}, "--skip-empty"},
      {{"import", "block", "--help"}, "--replace"},
  };
  for (const Case& c : cases) {
    Outcome r = vxhost(c.args);
    EXPECT_EQ(r.exit_code, 0u) << c.says;
    EXPECT_TRUE(has(r.out, utf8(c.says))) << r.out;
  }
  // Without --help the bare command is a mistake: the usage goes to standard error and the exit
  // code is 2.
  Outcome r = vxhost({"import"});
  EXPECT_EQ(r.exit_code, 2u);
  EXPECT_TRUE(has(r.err, utf8("用法：vxhost import data"))) << r.err;
}

// Every command of the guide's section on users' own data, run as written
// (in order, on the samples, from a folder laid out like the release).
TEST_F(Vxhost, TheGuidesExamplesRunAsWritten) {
  // The guide is stored as UTF-8, so the heading is converted before it is searched for. An
  // unreadable guide comes back empty and stops the test at the next check.
  std::string guide = source_file("docs/guide.md");
  size_t from = guide.find(utf8("### 用自己的数据"));
  ASSERT_NE(from, std::string::npos);
  // The section ends at the next line that starts with #, whatever its level. If there is none,
  // the subtraction below gives a huge count and substr takes the rest of the guide.
  size_t to = guide.find("\n#", from + 1);
  std::istringstream section(guide.substr(from, to - from));
  std::vector<std::vector<std::string>> commands;
  for (std::string line; std::getline(section, line);) {
    // A command is a line indented by four spaces that starts with "vxhost ": 4 + 7 = 11
    // characters, which is what substr(11) cuts off below. Other text of the section is passed
    // over.
    if (line.rfind("    vxhost ", 0) != 0) continue;
    std::istringstream words(gbk(line.substr(11)));
    std::vector<std::string> args;
    // Words are split at white space only, which also drops a \r at the end of the line. A guide
    // example with a quoted argument containing spaces would come apart here.
    for (std::string w; words >> w;) {
      // Each sample a command names is copied into the test folder under the same relative path.
      // The 8 characters removed are samples\, put back with the slash the source tree is read
      // with.
      if (w.rfind("samples\\", 0) == 0) th::write_file(w, source_file("samples/" + w.substr(8)));
      args.push_back(w);
    }
    commands.push_back(args);
  }
  // Keeps the test from passing on nothing: if the layout of the guide changed so that no command
  // was recognised, the loop below would have nothing to run.
  ASSERT_GE(commands.size(), 6u);
  // The order matters, since a later command may use what an earlier one wrote. The failure text
  // names two words, so each command in the guide must have at least two after vxhost.
  for (const std::vector<std::string>& args : commands) {
    Outcome r = vxhost(args);
    EXPECT_EQ(r.exit_code, 0u) << args[0] << " " << args[1] << ": " << r.err;
  }
  // What the section says the pandas import prints.
  Outcome r = vxhost({"import", "data", "12", "samples\\pandas_ma5_600519.csv", "--code", "600519", "--skip-empty",
                      "--merge"});
  EXPECT_TRUE(has(r.out, utf8("readdata 将读回 4 条：2024-01-08 到 2024-01-11"))) << r.out;
}

}  // namespace
