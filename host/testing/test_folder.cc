/*
 * Prepares and inspects the folder a test runs in. Paths go through host_path(), which puts the
 * executable's folder in front, except that clear_log() names the log relative to the current
 * folder. reset_host_dir() and remove_path() share remove_tree(), and log_entries() cuts the raw
 * log into its entries.
 */
#include "host/testing/test_folder.h"

#include <windows.h>

#include <cstdio>

#include "frame/testing/files.h"
#include "host/host_layout.h"
#include "host/plugin.h"

namespace th {
namespace {

bool ends_with(const std::string& s, const char* suffix) {
  size_t n = strlen(suffix);
  if (s.size() < n) return false;
  return _stricmp(s.c_str() + s.size() - n, suffix) == 0;
}

// Deletes a file, or a folder with its contents first, since RemoveDirectoryA takes only an empty
// folder. A path that does not exist is left without complaint.
void remove_tree(const std::string& path) {
  DWORD attr = GetFileAttributesA(path.c_str());
  if (attr == INVALID_FILE_ATTRIBUTES) return;
  // DeleteFileA refuses a read-only file, so the flag has to go first.
  if (attr & FILE_ATTRIBUTE_READONLY)
    SetFileAttributesA(path.c_str(), attr & ~FILE_ATTRIBUTE_READONLY);
  if (!(attr & FILE_ATTRIBUTE_DIRECTORY)) {
    DeleteFileA(path.c_str());
    return;
  }
  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFileA((path + "\\*").c_str(), &fd);
  if (h != INVALID_HANDLE_VALUE) {
    do {
      std::string n = fd.cFileName;
      if (n == "." || n == "..") continue;
      remove_tree(path + "\\" + n);
    } while (FindNextFileA(h, &fd));
    FindClose(h);
  }
  RemoveDirectoryA(path.c_str());
}

}  // namespace

void reset_host_dir() {
  std::string dir = exe_folder();
  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFileA((dir + "*").c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return;
  // The names are gathered before anything is deleted, so the search does not run over a folder
  // that is changing under it.
  std::vector<std::string> doomed;
  do {
    std::string n = fd.cFileName;
    if (n == "." || n == ".." || ends_with(n, ".exe") || ends_with(n, ".dll") ||
        ends_with(n, ".def")) continue;
    doomed.push_back(dir + n);
  } while (FindNextFileA(h, &fd));
  FindClose(h);
  for (const auto& p : doomed) remove_tree(p);
}

std::string host_path(const std::string& rel) { return exe_folder() + rel; }

void make_dirs(const std::string& rel) { make_folders(host_path(rel)); }

// Finds the last backslash that is a character of its own. In GBK the second byte of a character
// may be 0x5C, the code of a backslash, so a byte from 0x81 up skips its partner too. "a\b\c.txt"
// gives "a\b", and a bare file name gives "".
static std::string parent_of(const std::string& rel) {
  size_t cut = std::string::npos;
  for (size_t i = 0; i < rel.size(); ++i) {
    if (static_cast<unsigned char>(rel[i]) >= 0x81) {
      ++i;
      continue;
    }
    if (rel[i] == '\\') cut = i;
  }
  return cut == std::string::npos ? "" : rel.substr(0, cut);
}

void write_file(const std::string& rel, const std::string& bytes) {
  std::string parent = parent_of(rel);
  if (!parent.empty()) make_dirs(parent);
  FILE* f = std::fopen(host_path(rel).c_str(), "wb");
  // A failed ASSERT leaves only this function; the calling test runs on, already marked as failed.
  ASSERT_NE(f, nullptr) << "cannot write " << rel;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

std::optional<std::string> read_file(const std::string& rel) {
  return vx::testing::read_bytes(host_path(rel));
}

bool exists(const std::string& rel) {
  return GetFileAttributesA(host_path(rel).c_str()) != INVALID_FILE_ATTRIBUTES;
}

void remove_path(const std::string& rel) { remove_tree(host_path(rel)); }

void write_ini(const std::string& text) { write_file("VORNEX.ini", text); }

std::string log_raw() { return vx::testing::log_file_text(); }

std::vector<std::string> log_entries() {
  // Entries start with "\r\n" + "yy-mm-dd hh:mm:ss" + " ->".
  std::string raw = log_raw();
  std::vector<std::string> out;
  size_t pos = 0;
  while ((pos = raw.find("\r\n", pos)) != std::string::npos) {
    size_t stamp = pos + 2;
    // The stamp takes 17 characters and " ->" 3 more, so the text starts 20 after the line break.
    if (raw.size() >= stamp + 20 && raw[stamp + 2] == '-' && raw[stamp + 5] == '-' &&
        raw[stamp + 8] == ' ' && raw.compare(stamp + 17, 3, " ->") == 0) {
      size_t text = stamp + 20;
      if (text < raw.size() && raw[text] == ' ') ++text;
      size_t next = text;
      // A line break ends the entry only when another stamp follows it, so a text of several lines
      // stays one entry.
      while (true) {
        next = raw.find("\r\n", next);
        if (next == std::string::npos) break;
        size_t s = next + 2;
        if (raw.size() >= s + 20 && raw[s + 2] == '-' && raw[s + 5] == '-' && raw[s + 8] == ' ' &&
            raw.compare(s + 17, 3, " ->") == 0)
          break;
        next += 2;
      }
      out.push_back(raw.substr(text, (next == std::string::npos ? raw.size() : next) - text));
      // Stays on the line break itself, because the outer search needs it to find the next entry.
      pos = next == std::string::npos ? raw.size() : next;
    } else {
      pos += 2;
    }
  }
  return out;
}

void clear_log() { DeleteFileA("VORNEX.log"); }

}  // namespace th
