#pragma once
// The encodings the program's own text files (settings, log) are read and written in: the 8-bit
// code page, or the Unicode form a byte-order mark names. A file is written back in the encoding
// it was read in.
#include <string>
#include <string_view>
#include <vector>

namespace vesk::app {

enum class TTextEncoding { teCodePage, teUtf8, teUtf16LE, teUtf16BE };

struct TDecodedText {
  std::vector<std::string> Lines;  // UTF-8; a final line end adds no empty line
  TTextEncoding Encoding = TTextEncoding::teCodePage;
};

// A byte-order mark decides the encoding; without one the bytes are in the code page.
TDecodedText DecodeTextFile(std::string_view bytes);

// Every line followed by CR LF, with the encoding's byte-order mark in front. A code-page file
// whose text has a character the code page lacks is written as UTF-8 with a byte-order mark
// instead, so that nothing is replaced and the file still reads back as it was.
std::string EncodeTextFile(const std::vector<std::string>& lines, TTextEncoding encoding);

// Reads a whole file; a missing or unreadable file gives no lines.
TDecodedText ReadTextFileOrEmpty(const std::string& path);
// Replaces the file atomically. Throws platform::EFileError naming the file.
void WriteTextFileAtomically(const std::string& path, const std::vector<std::string>& lines,
                             TTextEncoding encoding);

}  // namespace vesk::app
