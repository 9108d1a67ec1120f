// The host folder's files of the custom data benchmarks, written and read
// with plain Win32 calls: the securities' codes and data files, and the
// file work a call cannot avoid.
#pragma once

#include <windows.h>

#include <cstdio>
#include <string>

namespace cdb {

// The host folder, with its backslash; set by the program first.
inline std::string& host() {
  static std::string h;
  return h;
}

// The code of the i-th of n securities: half Shanghai, half Shenzhen.
inline std::string code_of(int i, int n) {
  char b[8];
  std::snprintf(b, sizeof b, "%06d", i < n / 2 ? 600000 + i : 1 + i);
  return b;
}

// The data file of the i-th of n securities in a data set folder.
inline std::string data_file(const char* set_folder, int i, int n) {
  return host() + "userdata\\SelfData\\" + set_folder + "\\" + (i < n / 2 ? "SH" : "SZ") + code_of(i, n) + ".dat";
}

inline void write_bytes(const std::string& path, const std::string& bytes) {
  HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  DWORD n = 0;
  WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr);
  CloseHandle(h);
}

// A settings file as a user keeps it: a few sections, none of them for the
// sets measured, so every key takes its default; file 5 is "floats.dat".
inline void write_settings() {
  write_bytes(host() + "VORNEX.ini",
              "[路径]\r\n;PATH=D:\\dzh\\\r\n[板块名]\r\n3=突破\r\n[自定义数据名]\r\n99=收盘价\r\n"
              "[文件名]\r\n5=floats.dat\r\n");
}

// The settings keys a numbered data set costs: the root and the set's name.
inline void read_keys(const char* ini, const char* set_key) {
  char buf[MAX_PATH];
  GetPrivateProfileStringA("路径", "PATH", host().c_str(), buf, sizeof buf, ini);
  GetPrivateProfileStringA("自定义数据名", set_key, "DATA", buf, sizeof buf, ini);
}

// Opens for update, reads `want` bytes at `from_end` bytes before the end
// (or from the start when it is 0) and closes.
inline void open_read_close(const std::string& path, DWORD want, LONG from_end, char* buf) {
  HANDLE h = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return;
  if (from_end) SetFilePointer(h, -from_end, nullptr, FILE_END);
  DWORD n = 0;
  ReadFile(h, buf, want, &n, nullptr);
  CloseHandle(h);
}

}  // namespace cdb
