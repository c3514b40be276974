#pragma once
// How the program's own text files (settings, log) are read and written: through the platform's
// text files, with a missing file reading as empty and a code-page file that can't hold its text
// written as UTF-8 behind a byte-order mark instead, so that nothing is replaced or lost.
#include <string>
#include <vector>

#include "platform/TextFile.h"

namespace vesk::app {

using platform::TTextEncoding;

// A missing or unreadable file gives no lines, in the code page.
platform::TTextFileContents ReadTextFileOrEmpty(const std::string& path);

// Replaces the file atomically. Throws platform::EFileError naming the file.
void WriteTextFileAtomically(const std::string& path, const std::vector<std::string>& lines,
                             TTextEncoding encoding);

}  // namespace vesk::app
