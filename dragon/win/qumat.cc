// QUMAT.dll: start-up and clean-up of the process-wide values, the
// settings, and the SORTING export.
#include <windows.h>

#include <memory>
#include <string>

#include "dragon/body.h"
#include "dragon/dates.h"
#include "dragon/load.h"
#include "dragon/sorting.h"
#include "dragon/win/decode.h"
#include "dragon/win/http.h"
#include "frame/callinfo.h"

namespace qm {
namespace {

Qumat* g_qumat = nullptr;

const char kSettingsFile[] = "QUMAT.ini";
const char kSection[] = "接口";
const char kHostKey[] = "data_interface_host";
const char kTokenKey[] = "access_token";
const char kDefaultToken[] = "qorvlantu";

// The folder of the host program's executable, with its backslash; empty
// when the path does not fit.
std::string host_folder() {
  char buf[MAX_PATH + 1];
  DWORD n = GetModuleFileNameA(nullptr, buf, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return std::string();
  std::string path(buf, n);
  size_t cut = path.find_last_of('\\');
  return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

// A setting of QUMAT.ini read afresh; false when it is missing (without a
// default) or too long to be read whole.
bool read_setting(const char* key, const char* fallback, std::string* out) {
  std::string folder = host_folder();
  if (folder.empty()) return false;
  std::string ini = folder + kSettingsFile;
  if (ini.size() >= MAX_PATH) return false;
  char buf[1024];
  DWORD n = GetPrivateProfileStringA(kSection, key, fallback ? fallback : "", buf, sizeof buf,
                                     ini.c_str());
  if (n >= sizeof buf - 1) return false;  // cut short: not the value as written
  out->assign(buf, n);
  return !out->empty();
}

class HttpSource : public PageSource {
 public:
  HttpSource(const std::string& host, int port, std::string token)
      : client_(host, port), token_(std::move(token)) {}
  FetchResult FetchPage(const std::string& date, int page) override {
    HttpAnswer a = client_.get(request_target(token_, date, page));
    FetchResult r;
    r.answered = a.answered;
    if (a.ok) r.text = DecodeUtf8(a.body, "UTF-8");
    return r;
  }

 private:
  HttpClient client_;
  std::string token_;
};

class WinPlatform : public Platform {
 public:
  uint64_t now_ms() override { return GetTickCount64(); }
  std::unique_ptr<PageSource> open_source() override {
    std::string setting, host, token;
    int port = 0;
    if (!read_setting(kHostKey, nullptr, &setting) || !parse_host_setting(setting, &host, &port))
      return nullptr;
    if (!read_setting(kTokenKey, kDefaultToken, &token)) return nullptr;
    return std::unique_ptr<PageSource>(new HttpSource(host, port, token));
  }
};

void start_up() {
  // COM is left alone here: initialising it under the loader lock can hang
  // the host. The decoder initialises it on the calling thread when needed.
  std::string folder = host_folder();
  if (!folder.empty()) SetCurrentDirectoryA(folder.c_str());
  g_qumat = new Qumat;
  SYSTEMTIME st;
  GetLocalTime(&st);
  LocalMoment now;
  now.date = Date{st.wYear, st.wMonth, st.wDay};
  now.hour = st.wHour;
  now.minute = st.wMinute;
  now.second = st.wSecond;
  g_qumat->trading_date = ComputeTradingDate(now);
}

void clean_up() {
  delete g_qumat;
  g_qumat = nullptr;
}

}  // namespace
}  // namespace qm

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    DisableThreadLibraryCalls(instance);
    qm::start_up();
  } else if (reason == DLL_PROCESS_DETACH) {
    qm::clean_up();
  }
  return TRUE;
}

VX_EXPORT SORTING(tagCALCINFO* ci) {
  if (!qm::g_qumat) return 0;
  static qm::WinPlatform platform;
  return qm::SortingImpl(ci, qm::g_qumat, &platform);
}
