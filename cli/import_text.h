// The text of a file the user gives vxhost (bar files, imports), as GBK.
#pragma once

#include <string>

namespace cli {

// Reads the file at path (relative to the current folder) as GBK text: a
// UTF-8 file is converted (cli::as_gbk), a UTF-16 file with its byte order
// mark too; an Excel workbook, a zip archive or another binary file is
// refused with advice. False, with a message naming the file, when it
// cannot be read or is not text.
bool read_user_text(const std::string& path, std::string* gbk, std::string* error);

}  // namespace cli
