// QUMAT.dll: start-up and clean-up of the process-wide values, the
// settings, and the SORTING export.
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>

#include "dragon/body.h"
#include "dragon/dates.h"
#include "dragon/load.h"
#include "dragon/settings.h"
#include "dragon/sorting.h"
#include "dragon/win/decode.h"
#include "dragon/win/http.h"
#include "frame/callinfo.h"
#include "frame/host_folder.h"
#include "frame/text.h"

namespace qm {
namespace {

Qumat* g_qumat = nullptr;

// The host folder of this process, with its backslash; empty when the
// executable's path does not fit.
std::string host_folder() {
  char exe[MAX_PATH + 1], folder[vx::kPathCap];
  DWORD n = GetModuleFileNameA(nullptr, exe, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return std::string();
  return vx::host_folder_of(exe, folder) ? folder : std::string();
}

// The path of QUMAT.ini beside the host program; empty when it does not fit.
std::string settings_path() {
  std::string ini = host_folder();
  if (ini.empty()) return ini;
  ini += kSettingsFile;
  return ini.size() < MAX_PATH ? ini : std::string();
}

// True when the file at path was saved as UTF-8 (a missing or unreadable
// file was not).
bool file_in_utf8(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  std::string text;
  char buf[4096];
  size_t n;
  while (text.size() < (1u << 20) && (n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
  std::fclose(f);
  return saved_as_utf8(text);
}

// A setting of QUMAT.ini read afresh; false when it is missing (without a
// default) or too long to be read whole.
bool read_setting(const std::string& ini, const char* key, const char* fallback, std::string* out) {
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
    std::string ini = settings_path();
    if (ini.empty()) return nullptr;
    if (file_in_utf8(ini)) {
      // The library has no log: the note goes to the system's debug output
      // (DebugView and debuggers show it), once until the file is mended,
      // not at every call that finds it so.
      if (!said_utf8_.exchange(true)) OutputDebugStringA(utf8_settings_note(ini).c_str());
      return nullptr;
    }
    said_utf8_ = false;
    std::string setting, host, token;
    int port = 0;
    if (!read_setting(ini, kHostKey, nullptr, &setting) || !parse_host_setting(setting, &host, &port))
      return nullptr;
    if (!read_setting(ini, kTokenKey, kDefaultToken, &token)) return nullptr;
    return std::unique_ptr<PageSource>(new HttpSource(host, port, token));
  }

 private:
  std::atomic<bool> said_utf8_{false};
};

void start_up() {
  // COM is left alone here: initialising it under the loader lock can hang
  // the host. The decoder initialises it on the calling thread when needed.
  std::string folder = host_folder();
  if (!folder.empty()) SetCurrentDirectoryA(folder.c_str());
  g_qumat = new Qumat;
  // The list comes out on the exchange's clock: the machine's zone plays no part.
  g_qumat->trading_date = ComputeTradingDate(exchange_moment(std::time(nullptr)));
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
  return qm::answer_sorting(ci, qm::g_qumat, &platform);
}
