/*
 * Turns a body's bytes into code page 936 text, passing through UTF-16 on either route. DecodeUtf8
 * first tries decode_with_ado, which loads the bytes into a COM stream and reads them back as text
 * in the named charset. When that reports failure, decode_with_codepages takes over, ignoring the
 * charset argument and reading the bytes as UTF-8. Both routes finish in narrow, so the caller
 * gets the same code page whichever one ran, and nothing is kept between calls.
 */
#include "dragon/win/decode.h"

#include <windows.h>
#include <objbase.h>
#include <oleauto.h>

namespace qm {

// The ADO stream object's dual interface (_Stream), methods in the order of
// its table; only the ones used are called. Declared outside the unnamed
// namespace: with no implementation in sight the optimiser would otherwise
// treat calls through it as unreachable.
struct AdoStream : public IDispatch {
  virtual HRESULT STDMETHODCALLTYPE get_Size(long*) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_EOS(VARIANT_BOOL*) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Position(long*) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Position(long) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Type(int*) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Type(int) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_LineSeparator(int*) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_LineSeparator(int) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_State(int*) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Mode(int*) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Mode(int) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Charset(BSTR*) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Charset(BSTR) = 0;
  virtual HRESULT STDMETHODCALLTYPE Read(long, VARIANT*) = 0;
  virtual HRESULT STDMETHODCALLTYPE Open(VARIANT, int, int, BSTR, BSTR) = 0;
  virtual HRESULT STDMETHODCALLTYPE Close() = 0;
  virtual HRESULT STDMETHODCALLTYPE SkipLine() = 0;
  virtual HRESULT STDMETHODCALLTYPE Write(VARIANT) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetEOS() = 0;
  virtual HRESULT STDMETHODCALLTYPE CopyTo(AdoStream*, long) = 0;
  virtual HRESULT STDMETHODCALLTYPE Flush() = 0;
  virtual HRESULT STDMETHODCALLTYPE SaveToFile(BSTR, int) = 0;
  virtual HRESULT STDMETHODCALLTYPE LoadFromFile(BSTR) = 0;
  virtual HRESULT STDMETHODCALLTYPE ReadText(long, BSTR*) = 0;
  virtual HRESULT STDMETHODCALLTYPE WriteText(BSTR, int) = 0;
  virtual HRESULT STDMETHODCALLTYPE Cancel() = 0;
};

namespace {

constexpr UINT kHostCodePage = 936;

// {00000565-0000-0010-8000-00AA006D2EA4}, _Stream
const IID kIidStream = {0x00000565, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x6D, 0x2E, 0xA4}};

constexpr int kTypeBinary = 1;
constexpr int kTypeText = 2;
constexpr int kModeReadWrite = 3;
constexpr long kReadAll = -1;

// The first conversion call only measures and the second fills exactly m bytes. The length is
// passed explicitly, so no terminator is counted and embedded nulls survive: two Chinese
// characters give n = 2 and m = 4. With n = 0 it returns before touching w, which may then be
// null.
std::string narrow(const wchar_t* w, int n) {
  std::string out;
  if (n <= 0) return out;
  int m = WideCharToMultiByte(kHostCodePage, 0, w, n, nullptr, 0, nullptr, nullptr);
  if (m <= 0) return out;
  out.resize(m);
  WideCharToMultiByte(kHostCodePage, 0, w, n, &out[0], m, nullptr, nullptr);
  return out;
}

// Balances COM on this thread for the length of one decoding.
class ComScope {
 public:
  ComScope() {
    HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // S_OK and S_FALSE both want an uninitialise; a thread already in the
    // other apartment model can still use the object.
    usable_ = SUCCEEDED(hr) || hr == RPC_E_CHANGED_MODE;
    owned_ = SUCCEEDED(hr);
  }
  ~ComScope() {
    // After RPC_E_CHANGED_MODE this object added no COM reference, so uninitialising would take
    // away one held by whoever set up the thread.
    if (owned_) CoUninitialize();
  }
  bool usable() const { return usable_; }

 private:
  bool usable_ = false;
  bool owned_ = false;
};

}  // namespace

bool decode_with_ado(const std::string& bytes, const char* charset, std::string* out) {
  if (bytes.size() > 0x7FFFFFFFu) return false;
  // Lives until the function returns, after stream->Release(), so the object is gone before COM
  // may be uninitialised.
  ComScope com;
  if (!com.usable()) return false;
  CLSID clsid;
  if (FAILED(CLSIDFromProgID(L"adodb.stream", &clsid))) return false;
  AdoStream* stream = nullptr;
  if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, kIidStream,
                              reinterpret_cast<void**>(&stream))) ||
      !stream)
    return false;

  bool done = false;
  // VT_ERROR with DISP_E_PARAMNOTFOUND is Automation's way of passing an omitted optional
  // argument; Open receives it as its source.
  VARIANT missing;
  VariantInit(&missing);
  missing.vt = VT_ERROR;
  missing.scode = DISP_E_PARAMNOTFOUND;
  VARIANT data;
  VariantInit(&data);
  BSTR cs = nullptr, text = nullptr;
  // A length of -1 counts the terminator, so "UTF-8" gives wn = 6. SysAllocString then stops at
  // that null and makes a BSTR of 5 characters.
  int wn = MultiByteToWideChar(CP_ACP, 0, charset, -1, nullptr, 0);
  if (wn > 0) {
    std::wstring wcs(wn, L'\0');
    MultiByteToWideChar(CP_ACP, 0, charset, -1, &wcs[0], wn);
    cs = SysAllocString(wcs.c_str());
  }
  SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(bytes.size()));
  if (array && cs) {
    void* p = nullptr;
    if (SUCCEEDED(SafeArrayAccessData(array, &p))) {
      if (!bytes.empty()) memcpy(p, bytes.data(), bytes.size());
      // The lock has to go before the variant takes the array, because VariantClear cannot destroy
      // an array that is still locked.
      SafeArrayUnaccessData(array);
      data.vt = VT_ARRAY | VT_UI1;
      data.parray = array;
      array = nullptr;  // the variant owns it now
      bool opened = false;
      // The order matters. The bytes go in while the stream is binary, then the position returns
      // to 0, where ADO allows the type to change to text and from where ReadText covers
      // everything written.
      if (SUCCEEDED(stream->put_Type(kTypeBinary)) && SUCCEEDED(stream->put_Mode(kModeReadWrite)) &&
          SUCCEEDED(stream->Open(missing, 0, -1, nullptr, nullptr))) {
        opened = true;
        if (SUCCEEDED(stream->Write(data)) && SUCCEEDED(stream->put_Position(0)) &&
            SUCCEEDED(stream->put_Type(kTypeText)) && SUCCEEDED(stream->put_Charset(cs)) &&
            SUCCEEDED(stream->ReadText(kReadAll, &text))) {
          *out = narrow(text, text ? static_cast<int>(SysStringLen(text)) : 0);
          // Success means the stream's calls succeeded, not that there is text: an empty result
          // also counts, and DecodeUtf8 then does not try the second route.
          done = true;
        }
      }
      if (opened) stream->Close();
    }
  }
  // Still set only if the variant never took it over, so this and VariantClear below cannot free
  // the same array.
  if (array) SafeArrayDestroy(array);
  if (text) SysFreeString(text);
  if (cs) SysFreeString(cs);
  VariantClear(&data);
  stream->Release();
  return done;
}

std::string decode_with_codepages(const std::string& bytes) {
  const char* p = bytes.data();
  int n = static_cast<int>(bytes.size() > 0x7FFFFFFFu ? 0x7FFFFFFF : bytes.size());
  // A byte-order mark is not text (the stream object drops it too).
  if (n >= 3 && static_cast<unsigned char>(p[0]) == 0xEF && static_cast<unsigned char>(p[1]) == 0xBB &&
      static_cast<unsigned char>(p[2]) == 0xBF) {
    // The bytes EF BB BF 41 leave n = 1 with p at 41. A mark on its own leaves n = 0 and returns
    // empty below, as MultiByteToWideChar rejects a zero length.
    p += 3;
    n -= 3;
  }
  if (n <= 0) return std::string();
  int wn = MultiByteToWideChar(CP_UTF8, 0, p, n, nullptr, 0);
  if (wn <= 0) return std::string();
  std::wstring w(wn, L'\0');
  MultiByteToWideChar(CP_UTF8, 0, p, n, &w[0], wn);
  return narrow(w.data(), wn);
}

std::string DecodeUtf8(const std::string& bytes, const char* charset) {
  // Empty input is answered here, before any COM work.
  if (bytes.empty()) return std::string();
  std::string text;
  if (decode_with_ado(bytes, charset, &text)) return text;
  return decode_with_codepages(bytes);
}

}  // namespace qm
