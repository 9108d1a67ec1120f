// UTF-8 bytes of a body to text in the host's code page (GBK, 936), the
// page the markers are matched in.
#pragma once

#include <string>

namespace qm {

// Through the system's ADO stream object when it decodes; otherwise (Wine
// does not implement its UTF-8 ReadText) through the code-page functions,
// which give the same text. COM is initialised on the calling thread for
// the decoding and uninitialised after, when this call initialised it.
std::string DecodeUtf8(const std::string& bytes, const char* charset);

// The two ways on their own (for tests): false when the ADO stream object
// could not decode.
bool decode_with_ado(const std::string& bytes, const char* charset, std::string* out);
std::string decode_with_codepages(const std::string& bytes);

}  // namespace qm
