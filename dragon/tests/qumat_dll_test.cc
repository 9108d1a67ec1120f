// SORTING through QUMAT.dll's export table, against a loopback HTTP server
// that serves canned pages of the dragon-tiger interface. Each test loads
// the library afresh (the process-wide values live from load to unload),
// with QUMAT.ini in the host folder naming the server.
#include <windows.h>

#include <gtest/gtest.h>

#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "dragon/dates.h"
#include "dragon/tests/debug_monitor.h"
#include "dragon/tests/loopback_server.h"
#include "host/call.h"
#include "host/testing/test_folder.h"
#include "host/plugin.h"

namespace {

using qt::LoopbackServer;
using qt::Reply;
using th::Call;
using th::kUntouched;

const char kSorting[] = "_SORTING@4";

// A record of n fields in the interface's UTF-8: field 1 the code, field 6
// and field 44 given, the others filler (some Chinese among them).
std::string record(const std::string& code, const std::string& f6, const std::string& f44,
                   int n = 44) {
  std::string r;
  for (int i = 1; i <= n; ++i) {
    if (i > 1) r += "|";
    if (i == 1) r += code;
    else if (i == 2) r += u8"浦发银行";
    else if (i == 6) r += f6;
    else if (i == 44) r += f44;
    else r += "f" + std::to_string(i);
  }
  return r;
}

std::string page_body(const std::vector<std::string>& records, int total_pages) {
  std::string s = u8"{\"Message\":\"\",\"Status\":0,\"Data\":[{\"TableName\":\"RptLhbggdrtjMap\","
                  u8"\"TotalPage\":" +
                  std::to_string(total_pages) +
                  u8",\"ConsumeMSecond\":12,\"SplitSymbol\":\"|\",\"FieldName\":\"SCode,SName,"
                  u8"JGJMMoney,DP\",\"Data\":[\"";
  for (size_t i = 0; i < records.size(); ++i) s += (i ? "\",\"" : "") + records[i];
  return s + "\"]}]}";
}

std::string target_for(const std::string& date, int page) {
  return "//EM_DataCenter_V3/api/LHBGGDRTJ/GetLHBGGDRTJ?tkn=qorvlantu&mkt=0&dateNum=&startDateTime=" +
         date + "&endDateTime=" + date + "&sortRule=1&sortColumn=&pageNum=" + std::to_string(page) +
         "&pageSize=200&cfg=lhbggdrtj";
}

std::string query_value(const std::string& target, const std::string& key) {
  size_t at = target.find("&" + key + "=");
  if (at == std::string::npos) at = target.find("?" + key + "=");
  if (at == std::string::npos) return "";
  size_t from = at + key.size() + 2, to = target.find('&', from);
  return target.substr(from, to == std::string::npos ? std::string::npos : to - from);
}

// The interface as a table: date -> the records of each page. Dates not in
// the table answer with 0 pages.
struct Interface {
  std::map<std::string, std::vector<std::vector<std::string>>> days;
  std::map<std::string, Reply> special;  // a fixed reply for every request of a date
  Reply operator()(const std::string& target) const {
    std::string date = query_value(target, "startDateTime");
    auto s = special.find(date);
    if (s != special.end()) return s->second;
    int p = atoi(query_value(target, "pageNum").c_str());
    Reply r;
    auto it = days.find(date);
    if (it == days.end()) {
      r.body = page_body({}, 0);
    } else {
      int total = static_cast<int>(it->second.size());
      r.body = page_body(p >= 1 && p <= total ? it->second[p - 1] : std::vector<std::string>{}, total);
    }
    return r;
  }
};

// The trading date on the exchange's clock (UTC + 8 hours), in whatever
// zone the test runs.
std::string trading_date_now() { return qm::ComputeTradingDate(qm::exchange_moment(std::time(nullptr))); }

class QumatDll : public th::HostTest {
 protected:
  std::unique_ptr<LoopbackServer> server;
  std::unique_ptr<th::Plugin> dll;
  std::string date;  // the trading date the library computed at load

  void serve(const Interface& api) {
    server.reset(new LoopbackServer(api));
    ASSERT_TRUE(server->running());
    configure("127.0.0.1:" + std::to_string(server->port()));
  }
  void configure(const std::string& host, const std::string& extra = "") {
    th::write_file("QUMAT.ini", "[接口]\r\ndata_interface_host=" + host + "\r\n" + extra);
  }
  // Loads the library; the date is taken from the same clock around the
  // load (tried again in the rare case the load straddles 17:00 or midnight).
  void load() {
    for (int tries = 0; tries < 3; ++tries) {
      dll.reset();
      std::string before = trading_date_now();
      dll.reset(new th::Plugin(th::qumat_path()));
      std::string after = trading_date_now();
      ASSERT_TRUE(dll->loaded());
      if (before == after) {
        date = before;
        return;
      }
    }
    FAIL() << "the clock kept changing the trading date";
  }
  float sorting(const std::string& code, float mode, int* ret = nullptr) {
    Call c(th::daily_bars(th::utc(2024, 5, 6), {1, 2, 3}));
    c.code(code).number(mode);
    int r = dll->call(kSorting, c.record());
    if (ret) *ret = r;
    EXPECT_EQ(c.result()[0], kUntouched);
    EXPECT_EQ(c.result()[1], kUntouched);
    return c.result()[2];
  }
  std::vector<std::string> lines() { return server->requests(); }
  void TearDown() override {
    dll.reset();
    server.reset();
  }
};

TEST_F(QumatDll, FirstCallAsksForEveryPageInOrderAndLaterCallsAskNothing) {
  load();
  Interface api;
  api.days[date] = {{record("600000", "12345678", u8"成功率41.18%")},
                    {record("000001", "5000", u8"无")},
                    {record("300750", "-12355", u8"买入后3日成功率66.67%，上榜5次")}};
  serve(api);
  int ret = -1;
  EXPECT_EQ(sorting("300750", 1, &ret), 1.0f);
  EXPECT_EQ(ret, 0);
  // The request lines exactly: the probe, then pages 1, 2 and 3 of the date
  // computed from the clock at load.
  std::vector<std::string> want;
  for (int p : {1, 1, 2, 3}) want.push_back("GET " + target_for(date, p) + " HTTP/1.1");
  EXPECT_EQ(lines(), want);

  EXPECT_FLOAT_EQ(sorting("600000", 2), 1234.57f);
  EXPECT_FLOAT_EQ(sorting("300750", 3), 66.67f);
  EXPECT_FLOAT_EQ(sorting("300750", 2), -1.24f);
  EXPECT_EQ(sorting("999999", 1), 0.0f);
  EXPECT_EQ(lines().size(), 4u);
}

TEST_F(QumatDll, ModesAndNumbersFromAServedList) {
  load();
  Interface api;
  api.days[date] = {{
      record("600000", "12345678", u8"近1年成功率41.18%"),
      record("600000", "99990000", u8"成功率99%"),  // a duplicate: the first answers
      record("000001", "5000", u8"成功率无"),         // no "%" after it: two words
      record("000001", "70000", u8"成功率33.5%"),     // mode 3 passes over to this one
      record("300001", "abc", u8"成功率10%"),          // field 6 not a number
      record("600519", "10000", u8"成功率50%", 43),    // 43 fields: skipped
      record("601318", "10000", "", 44) + "",          // 44th empty: 43 fields, skipped
      record("abc123", "10000", u8"成功率1%"),
      record("SH600036", "10000", u8"成功率1%"),
  }};
  serve(api);
  struct Case {
    const char* code;
    float mode;
    float want;
  } cases[] = {
      {"600000", 1, 1},      {"600000", 2, 1234.57f}, {"600000", 3, 41.18f}, {"600000", 2.9f, 1234.57f},
      {"600000", -0.5f, 0},  {"600000", 0, 0},        {"600000", 4, 0},      {"600000", -1, 0},
      {"000001", 2, 0.5f},   {"000001", 3, 33.5f},    {"300001", 1, 1},      {"300001", 2, 0},
      {"600519", 1, 0},      {"601318", 1, 0},        {"ABC123", 1, 0},      {"abc123", 1, 1},
      {"600036", 1, 0},      {"sh600036", 1, 0},      {"SH600036", 1, 1},    {"60000", 1, 0},
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(sorting(c.code, c.mode), c.want) << c.code << " " << c.mode;

  // No argument 1, and a series whose first valid value selects the mode.
  Call none(th::daily_bars(th::utc(2024, 5, 6), {1, 2}));
  none.code("600000").no_arg1();
  EXPECT_EQ(dll->call(kSorting, none.record()), 0);
  EXPECT_EQ(none.result()[1], 0.0f);
  Call series(th::daily_bars(th::utc(2024, 5, 6), {1, 2, 3}));
  series.code("600000").series({1, 3, 1}, 1);
  EXPECT_EQ(dll->call(kSorting, series.record()), 0);
  EXPECT_FLOAT_EQ(series.result()[2], 41.18f);
  EXPECT_EQ(series.result()[0], kUntouched);
  EXPECT_EQ(lines().size(), 2u);
}

TEST_F(QumatDll, ThreadsCallingAtOnceLoadTheListOnce) {
  load();
  Interface api;
  api.days[date] = {{record("600000", "12345678", u8"成功率41.18%"), record("000001", "5000", u8"无")}};
  // A slow interface: every thread calls while the load runs.
  server.reset(new LoopbackServer([api](const std::string& target) {
    Sleep(300);
    return api(target);
  }));
  ASSERT_TRUE(server->running());
  configure("127.0.0.1:" + std::to_string(server->port()));
  struct Case {
    const char* code;
    float mode, want;
  } cases[] = {{"600000", 2, 1234.57f}, {"000001", 1, 1}, {"000001", 3, 0}, {"600000", 3, 41.18f},
               {"999999", 1, 0},        {"600000", 1, 1}, {"000001", 2, 0.5f}, {"600001", 2, 0}};
  float got[8] = {};
  int ret[8] = {};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&, t] {
      Call c(th::daily_bars(th::utc(2024, 5, 6), {1, 2, 3}));
      c.code(cases[t].code).number(cases[t].mode);
      ret[t] = dll->call(kSorting, c.record());
      got[t] = c.result()[2];
    });
  for (std::thread& t : threads) t.join();
  for (int t = 0; t < 8; ++t) {
    EXPECT_EQ(ret[t], 0);
    EXPECT_FLOAT_EQ(got[t], cases[t].want) << cases[t].code << " " << cases[t].mode;
  }
  std::vector<std::string> once = {target_for(date, 1), target_for(date, 1)};
  EXPECT_EQ(server->targets(), once);
}

TEST_F(QumatDll, WalksBackOverDaysWithoutAListAndAsksByTheDayFound) {
  load();
  std::string earlier = qm::day_before(date);
  Interface api;
  api.days[earlier] = {{record("600000", "10000", u8"成功率1%")}, {record("600001", "20000", u8"成功率2%")}};
  serve(api);
  EXPECT_EQ(sorting("600001", 2), 2.0f);
  std::vector<std::string> want = {target_for(date, 1), target_for(earlier, 1), target_for(earlier, 1),
                                   target_for(earlier, 2)};
  EXPECT_EQ(server->targets(), want);
  EXPECT_EQ(sorting("600000", 1), 1.0f);
  EXPECT_EQ(lines().size(), 4u);
}

TEST_F(QumatDll, TheWalkStopsAfterTenDaysAndTheNextCallStartsAgain) {
  load();
  Interface api;  // no day has a list
  serve(api);
  EXPECT_EQ(sorting("600000", 1), 0.0f);
  std::vector<std::string> t = server->targets();
  ASSERT_EQ(t.size(), 10u);
  std::string d = date;
  for (int i = 0; i < 10; ++i, d = qm::day_before(d)) EXPECT_EQ(t[i], target_for(d, 1)) << i;
  // Nothing was found, so the date is where it was: the next call asks the
  // same ten days again.
  EXPECT_EQ(sorting("600000", 1), 0.0f);
  t = server->targets();
  ASSERT_EQ(t.size(), 20u);
  EXPECT_EQ(t[10], target_for(date, 1));
}

TEST_F(QumatDll, FailedStatusAndOversizedBodiesReadAsNoPages) {
  load();
  std::string d1 = qm::day_before(date), d2 = qm::day_before(d1);
  Interface api;
  // A good body under a failed status, then a body past 16 MiB that starts
  // like a good one.
  api.special[date] = Reply{500, page_body({record("600000", "10000", u8"成功率9%")}, 1)};
  std::string big = page_body({record("600000", "20000", u8"成功率9%")}, 1);
  big.resize(16u * 1024u * 1024u + 1, ' ');
  api.special[d1] = Reply{200, big};
  api.days[d2] = {{record("600000", "30000", u8"成功率9%")}};
  serve(api);
  EXPECT_EQ(sorting("600000", 2), 3.0f);
  std::vector<std::string> want = {target_for(date, 1), target_for(d1, 1), target_for(d2, 1),
                                   target_for(d2, 1)};
  EXPECT_EQ(server->targets(), want);
}

TEST_F(QumatDll, AClosedPortIsAnsweredPromptlyAndLeftAloneAfterwards) {
  load();
  configure("127.0.0.1:" + std::to_string(qt::closed_port()));
  DWORD t0 = GetTickCount();
  EXPECT_EQ(sorting("600000", 1), 0.0f);
  EXPECT_EQ(sorting("600000", 2), 0.0f);
  EXPECT_LT(GetTickCount() - t0, 3000u);
}

TEST_F(QumatDll, AServerThatNeverAnswersTimesOutOnceThenIsLeftAlone) {
  load();
  Interface api;
  api.special[date] = Reply{200, "", true};
  serve(api);
  DWORD t0 = GetTickCount();
  EXPECT_EQ(sorting("600000", 1), 0.0f);
  DWORD took = GetTickCount() - t0;
  EXPECT_LT(took, 16000u);
  EXPECT_EQ(lines().size(), 1u);
  // Within the minute that follows, calls answer 0 without a request.
  t0 = GetTickCount();
  for (int i = 0; i < 5; ++i) EXPECT_EQ(sorting("600000", 1), 0.0f);
  EXPECT_LT(GetTickCount() - t0, 1000u);
  EXPECT_EQ(lines().size(), 1u);
}

TEST_F(QumatDll, NoInterfaceConfiguredMeansNoRequestUntilOneIs) {
  load();
  Interface api;
  api.days[date] = {{record("600000", "10000", u8"成功率1%")}};
  server.reset(new LoopbackServer(api));
  th::write_file("QUMAT.ini", "[接口]\r\naccess_token=x\r\n");
  EXPECT_EQ(sorting("600000", 1), 0.0f);
  th::remove_path("QUMAT.ini");
  EXPECT_EQ(sorting("600000", 1), 0.0f);
  EXPECT_TRUE(lines().empty());
  // The settings are read afresh: once the host is there, the next call loads.
  configure("127.0.0.1:" + std::to_string(server->port()));
  EXPECT_EQ(sorting("600000", 1), 1.0f);
  EXPECT_EQ(lines().size(), 2u);
}

TEST_F(QumatDll, TheTokenComesFromTheSettings) {
  load();
  Interface api;
  api.days[date] = {{record("600000", "10000", u8"成功率1%")}};
  server.reset(new LoopbackServer(api));
  configure("127.0.0.1:" + std::to_string(server->port()), "access_token=abc123\r\n");
  EXPECT_EQ(sorting("600000", 1), 1.0f);
  ASSERT_FALSE(lines().empty());
  EXPECT_EQ(query_value(server->targets()[0], "tkn"), "abc123");
}

// The debug-output texts received within a short wait for n of them.
std::vector<std::string> debug_texts(qt::DebugMonitor& monitor, size_t n) {
  for (int i = 0; i < 40 && monitor.texts().size() < n; ++i) Sleep(25);
  Sleep(100);  // and nothing more after them
  return monitor.texts();
}

TEST_F(QumatDll, ASettingsFileSavedAsUtf8IsReportedOnceAndReadAsAbsent) {
  qt::DebugMonitor monitor;
  ASSERT_TRUE(monitor.running());
  struct Case {
    const char* what;
    std::string head;  // before the section line
    std::string section;  // the section line
  } cases[] = {
      {"UTF-8 with its byte-order mark", "\xEF\xBB\xBF", u8"[接口]"},
      {"UTF-8 without it", "", u8"[接口]"},
  };
  size_t said = 0;
  for (const Case& k : cases) {
    load();
    Interface api;
    api.days[date] = {{record("600000", "10000", u8"成功率1%")}};
    server.reset(new LoopbackServer(api));
    std::string host_line = "\r\ndata_interface_host=127.0.0.1:" + std::to_string(server->port()) + "\r\n";
    th::write_file("QUMAT.ini", k.head + k.section + host_line);
    // Read as absent: no request, the answer 0; said once, not at every call.
    EXPECT_EQ(sorting("600000", 1), 0.0f) << k.what;
    EXPECT_EQ(sorting("600000", 1), 0.0f) << k.what;
    EXPECT_TRUE(lines().empty()) << k.what;
    std::vector<std::string> texts = debug_texts(monitor, ++said);
    ASSERT_EQ(texts.size(), said) << k.what;
    EXPECT_EQ(texts.back(), "QUMAT: " + th::host_path("QUMAT.ini") +
                                " 是 UTF-8 编码，读不出其中的设置，现按没有设置处理（SORTING "
                                "不下载龙虎榜，都回答 0）。请用记事本把它另存为 ANSI（GBK）编码。")
        << k.what;
    // Saved again as GBK, the next call loads.
    th::write_file("QUMAT.ini", "[接口]" + host_line);
    EXPECT_EQ(sorting("600000", 1), 1.0f) << k.what;
    EXPECT_EQ(lines().size(), 2u) << k.what;
  }
  EXPECT_EQ(debug_texts(monitor, said + 1).size(), said);
}

TEST_F(QumatDll, NoBarsWritesNothingAndAFreshLoadAsksAgain) {
  load();
  Interface api;
  api.days[date] = {{record("600000", "10000", u8"成功率1%")}};
  serve(api);
  std::vector<float> guard(4, kUntouched);
  Call c;
  c.bars({});
  c.code("600000").number(1);
  tagCALCINFO* ci = c.record();
  ci->result = guard.data() + 2;  // count 0: no slot may be written
  EXPECT_EQ(dll->call(kSorting, ci), 0);
  for (float v : guard) EXPECT_EQ(v, kUntouched);
  EXPECT_EQ(lines().size(), 2u);  // the list was loaded all the same
  EXPECT_EQ(sorting("600000", 1), 1.0f);
  EXPECT_EQ(lines().size(), 2u);
  // Unloading frees the list; the next load of the library fetches it again.
  load();
  EXPECT_EQ(sorting("600000", 1), 1.0f);
  EXPECT_EQ(lines().size(), 4u);
}

}  // namespace
