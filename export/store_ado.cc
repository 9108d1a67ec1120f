// The quote store over ADO and the Jet 4.0 provider, by late binding through
// IDispatch. COM is the host's: nothing here initialises it, so a thread
// without COM fails to create the objects and the caller reports a failed
// connection.
#include <windows.h>

#include <oleauto.h>

#include <cstdio>
#include <string>
#include <vector>

#include "export/stores.h"

namespace vx {

namespace {

// Runs the store's statements by looking up COM members by name, so no ADO type library is needed.
// AdoStore keeps one Connection from connect() to its destructor; run() builds a fresh Command on
// it per statement, hands the values over as an array of string variants, and passes a returned
// Recordset back as an owned Disp. Var and Disp release what they hold, which is what makes the
// early returns leak-free. A failed statement or commit leaves its HRESULT text in error_, which a
// later success does not clear.
const wchar_t kConnection[] = L"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=Stock.mdb";
const long kAdCmdText = 1;
const DWORD kContext = CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER;

// A variant cleared when it goes out of scope.
struct Var {
  VARIANT v;
  Var() { VariantInit(&v); }
  ~Var() { VariantClear(&v); }
  Var(const Var&) = delete;
  Var& operator=(const Var&) = delete;
};

// Overwrites v without clearing it, so v must hold nothing that needs freeing. The explicit length
// lets the text carry embedded zeros.
void set_bstr(VARIANT* v, const std::wstring& s) {
  VariantInit(v);
  v->vt = VT_BSTR;
  v->bstrVal = SysAllocStringLen(s.data(), static_cast<UINT>(s.size()));
}

void set_i4(VARIANT* v, long n) {
  VariantInit(v);
  v->vt = VT_I4;
  v->lVal = n;
}

// DISP_E_PARAMNOTFOUND is the automation convention for an optional argument left out.
void set_missing(VARIANT* v) {
  VariantInit(v);
  v->vt = VT_ERROR;
  v->scode = DISP_E_PARAMNOTFOUND;
}

// An IDispatch reference, released when it goes out of scope.
class Disp {
 public:
  Disp() = default;
  explicit Disp(IDispatch* p) : p_(p) {}
  ~Disp() { reset(); }
  Disp(const Disp&) = delete;
  Disp& operator=(const Disp&) = delete;
  // Takes over the caller's reference without AddRef; a pointer that is owned elsewhere needs its
  // own AddRef first, as run() does for the Recordset.
  void reset(IDispatch* p = nullptr) {
    if (p_) p_->Release();
    p_ = p;
  }
  IDispatch* get() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }

  HRESULT create(const wchar_t* prog_id) {
    CLSID clsid;
    HRESULT hr = CLSIDFromProgID(prog_id, &clsid);
    if (FAILED(hr)) return hr;
    IDispatch* p = nullptr;
    hr = CoCreateInstance(clsid, nullptr, kContext, IID_IDispatch, reinterpret_cast<void**>(&p));
    if (SUCCEEDED(hr)) reset(p);
    return hr;
  }

  // Calls a member by name; args in the order of the member's declaration.
  HRESULT invoke(const wchar_t* name, WORD flags, std::vector<VARIANT*> args, VARIANT* result) {
    if (!p_) return E_POINTER;
    DISPID id;
    LPOLESTR n = const_cast<LPOLESTR>(name);
    HRESULT hr = p_->GetIDsOfNames(IID_NULL, &n, 1, LOCALE_USER_DEFAULT, &id);
    if (FAILED(hr)) return hr;
    std::vector<VARIANT> reversed;
    // IDispatch expects the arguments last to first. These are shallow copies: the caller's
    // variants keep ownership, so the copies must not be cleared.
    for (auto it = args.rbegin(); it != args.rend(); ++it) reversed.push_back(**it);
    DISPPARAMS dp = {};
    DISPID put = DISPID_PROPERTYPUT;
    dp.rgvarg = reversed.empty() ? nullptr : reversed.data();
    dp.cArgs = static_cast<UINT>(reversed.size());
    // A property put has to name its value argument DISPID_PROPERTYPUT.
    if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
      dp.rgdispidNamedArgs = &put;
      dp.cNamedArgs = 1;
    }
    EXCEPINFO ex = {};
    UINT bad = 0;
    hr = p_->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &dp, result, &ex, &bad);
    SysFreeString(ex.bstrSource);
    SysFreeString(ex.bstrDescription);
    SysFreeString(ex.bstrHelpFile);
    // The exception's own code tells more than the generic DISP_E_EXCEPTION, and it is what
    // error() ends up reporting.
    if (hr == DISP_E_EXCEPTION && ex.scode) hr = ex.scode;
    return hr;
  }

  HRESULT call(const wchar_t* name, std::vector<VARIANT*> args = {}) {
    Var r;
    return invoke(name, DISPATCH_METHOD, args, &r.v);
  }

 private:
  IDispatch* p_ = nullptr;
};

std::string hresult_text(HRESULT hr) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "HRESULT 0x%08lX", static_cast<unsigned long>(hr));
  return buf;
}

class AdoStore : public QuoteStore {
 public:
  ~AdoStore() override {
    // conn_ is empty when connect() could not create it. State 0 means closed, and Close on a
    // closed connection is an error.
    if (conn_) {
      Var state;
      if (SUCCEEDED(conn_.invoke(L"State", DISPATCH_PROPERTYGET, {}, &state.v)) &&
          SUCCEEDED(VariantChangeType(&state.v, &state.v, 0, VT_I4)) && state.v.lVal != 0)
        conn_.call(L"Close");
    }
  }

  bool connect() {
    if (FAILED(conn_.create(L"ADODB.Connection"))) return false;
    Var text, user, password, options;
    set_bstr(&text.v, kConnection);
    set_bstr(&user.v, L"");
    set_bstr(&password.v, L"");
    set_i4(&options.v, 0);
    return SUCCEEDED(conn_.call(L"Open", {&text.v, &user.v, &password.v, &options.v}));
  }

  bool insert_daily(const std::vector<QuoteRow>& rows) override {
    // The date literal is digits and dashes only; every text is a parameter.
    bool unit = begin();
    for (const QuoteRow& row : rows) {
      // The head's seven question marks take the seven values below in column order; the date is
      // spliced in, so the text ends in "?, #2024-01-02#)".
      std::wstring sql = kDailyInsertHead + widen(row.date_literal) + L")";
      Disp rs;
      if (!execute(sql, {row.open, row.high, row.low, row.close, row.amount, row.volume, row.code},
                   &rs)) {
        // Without a unit there is nothing to roll back, and the rows before this one stay stored.
        if (unit) rollback();
        return false;
      }
    }
    return !unit || commit();
  }

  bool begin() override { return SUCCEEDED(conn_.call(L"BeginTrans")); }
  bool commit() override {
    HRESULT hr = conn_.call(L"CommitTrans");
    if (SUCCEEDED(hr)) return true;
    // Recorded before the rollback, whose own result is dropped and does not touch error_.
    error_ = hresult_text(hr);
    rollback();
    return false;
  }
  void rollback() override { conn_.call(L"RollbackTrans"); }

  Found day_row_exists(const std::string& code, const std::string& date_text) override {
    Disp rs;
    if (!execute(kDayQuery, {code, date_text}, &rs)) return Found::kError;
    Var bof;
    HRESULT hr = rs.invoke(L"BOF", DISPATCH_PROPERTYGET, {}, &bof.v);
    if (FAILED(hr) || FAILED(VariantChangeType(&bof.v, &bof.v, 0, VT_BOOL))) {
      error_ = hresult_text(FAILED(hr) ? hr : DISP_E_TYPEMISMATCH);
      return Found::kError;
    }
    // A newly opened Recordset stands at BOF only when it has no rows.
    return bof.v.boolVal ? Found::kNo : Found::kYes;
  }

  bool insert_first_bar(const QuoteRow& row) override {
    Disp rs;
    return execute(kFirstInsert, {row.open, row.high, row.low, row.close, row.amount, row.volume,
                                  row.code, row.date_text},
                   &rs);
  }

  std::string error() const override { return error_; }

 private:
  // Runs one statement with its parameter values through a Command on the
  // connection; the Recordset it returns goes to *rs.
  bool execute(const std::wstring& sql, const std::vector<std::string>& values, Disp* rs) {
    HRESULT hr = run(sql, values, rs);
    if (FAILED(hr)) error_ = hresult_text(hr);
    return SUCCEEDED(hr);
  }

  HRESULT run(const std::wstring& sql, const std::vector<std::string>& values, Disp* rs) {
    Disp cmd;
    HRESULT hr = cmd.create(L"ADODB.Command");
    if (FAILED(hr)) return hr;
    Var conn, text;
    conn.v.vt = VT_DISPATCH;
    conn.v.pdispVal = conn_.get();
    // conn releases this pointer when it goes out of scope, so it needs a reference of its own
    // beside the one conn_ holds.
    conn_.get()->AddRef();
    hr = cmd.invoke(L"ActiveConnection", DISPATCH_PROPERTYPUTREF, {&conn.v}, nullptr);
    if (FAILED(hr)) return hr;
    set_bstr(&text.v, sql);
    hr = cmd.invoke(L"CommandText", DISPATCH_PROPERTYPUT, {&text.v}, nullptr);
    if (FAILED(hr)) return hr;

    SAFEARRAYBOUND bound = {static_cast<ULONG>(values.size()), 0};
    Var params, params_ref, affected, options, result;
    SAFEARRAY* array = SafeArrayCreate(VT_VARIANT, 1, &bound);
    if (!array) return E_OUTOFMEMORY;
    params.v.vt = VT_ARRAY | VT_VARIANT;
    // From here params frees the array, also on the early return inside the loop.
    params.v.parray = array;
    for (LONG i = 0; i < static_cast<LONG>(values.size()); ++i) {
      Var one;
      set_bstr(&one.v, widen(values[i]));
      // Copies the variant, string included, so one can free its own.
      hr = SafeArrayPutElement(array, &i, &one.v);
      if (FAILED(hr)) return hr;
    }
    params_ref.v.vt = VT_BYREF | VT_VARIANT;
    params_ref.v.pvarVal = &params.v;
    set_missing(&affected.v);
    set_i4(&options.v, kAdCmdText);
    hr = cmd.invoke(L"Execute", DISPATCH_METHOD, {&affected.v, &params_ref.v, &options.v},
                    &result.v);
    params_ref.v.vt = VT_EMPTY;  // a reference: the array is params' to free
    if (FAILED(hr)) return hr;
    if (result.v.vt == VT_DISPATCH && result.v.pdispVal) {
      // result gives up its reference on return; this second one passes to rs.
      result.v.pdispVal->AddRef();
      rs->reset(result.v.pdispVal);
    }
    return S_OK;
  }

  Disp conn_;
  std::string error_;
};

}  // namespace

// s is typed AdoStore because connect() is not part of QuoteStore; on failure it is destroyed here
// together with whatever connect() had created.
std::unique_ptr<QuoteStore> open_ado_store() {
  std::unique_ptr<AdoStore> s(new AdoStore);
  if (!s->connect()) return nullptr;
  return s;
}

}  // namespace vx
