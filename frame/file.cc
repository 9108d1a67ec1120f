#include "frame/file.h"

#include "frame/text.h"

#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

namespace vx {

bool File::open(const char* path, const char* mode) {
  close();
  f_ = Env::Default()->Open(path, mode);
  return f_ != nullptr;
}

size_t File::read(void* data, size_t n) { return f_ ? std::fread(data, 1, n, f_) : 0; }

bool File::write(const void* data, size_t n) {
  if (!f_) return false;
  return Env::Default()->Write(data, n, f_) == n;
}

bool File::seek(long offset, int whence) { return f_ && std::fseek(f_, offset, whence) == 0; }

long File::tell() { return f_ ? std::ftell(f_) : -1; }

long File::size() {
  if (!f_) return -1;
  long here = std::ftell(f_);
  if (here < 0 || std::fseek(f_, 0, SEEK_END) != 0) return -1;
  long end = std::ftell(f_);
  std::fseek(f_, here, SEEK_SET);
  return end;
}

bool File::unbuffered() { return f_ && std::setvbuf(f_, nullptr, _IONBF, 0) == 0; }

bool File::flush() { return f_ && std::fflush(f_) == 0; }

bool File::truncate(long size) {
  if (!f_ || size < 0) return false;
  std::fflush(f_);  // a failed flush leaves fewer bytes, cut all the same
#if defined(_WIN32)
  return _chsize(_fileno(f_), size) == 0;
#else
  return ftruncate(fileno(f_), size) == 0;
#endif
}

bool File::close() {
  if (!f_) return false;
  int rc = Env::Default()->Close(f_);
  f_ = nullptr;
  return rc == 0;
}

bool replace_file(const char* path, const void* data, size_t n) {
  char tmp[kPathCap];
  if (!TextBuf(tmp, sizeof tmp).add(path).add(".vxtmp").ok()) return false;
  Env* env = Env::Default();
  File out;
  if (!out.open(tmp, "wb")) return false;
  bool ok = out.write(data, n);
  ok = out.close() && ok;
  if (ok && env->Rename(tmp, path)) return true;
  env->Remove(tmp);
  return false;
}

bool read_file(const char* path, const char* mode, size_t max_bytes, std::string* out) {
  File in;
  out->clear();
  if (!in.open(path, mode)) return false;
  char buf[65536];
  while (out->size() < max_bytes) {
    size_t want = max_bytes - out->size();
    if (want > sizeof buf) want = sizeof buf;
    size_t got = in.read(buf, want);
    out->append(buf, got);
    if (got < want) break;
  }
  return true;
}

}  // namespace vx
