#pragma once
// 8-bit text files with CR LF line ends, the form the games and their tools read (plugins.txt,
// settings, file lists). Lines are UTF-8 inside the program.
#include <filesystem>
#include <string>
#include <vector>

namespace vesk::platform {

// How a text file is stored: by its byte-order mark, or in the code page when it has none.
enum class TTextEncoding { teCodePage, teUtf8, teUtf16LE, teUtf16BE };

struct TTextFileContents {
  std::vector<std::string> Lines;
  TTextEncoding Encoding = TTextEncoding::teCodePage;
};

// A UTF-8 or UTF-16 byte-order mark decides the encoding; without one the bytes are in the code
// page. Lines end at CR LF, LF or CR; a final line end adds no empty line.
// Throws EFileError when the file cannot be read.
std::vector<std::string> ReadTextFile(const std::filesystem::path& path);
// The same, telling which encoding the file was read in.
TTextFileContents ReadTextFileContents(const std::filesystem::path& path);

// Writes every line in the code page followed by CR LF, replacing the file atomically. A line with
// a character the code page lacks throws ECodePageError naming the file, before anything is
// written.
void WriteTextFile(const std::filesystem::path& path, const std::vector<std::string>& lines);
// Writes the lines with CR LF in the given encoding (behind its byte-order mark, except for the
// code page), replacing the file atomically: a file read through a mark keeps every character.
void WriteTextFile(const std::filesystem::path& path, const std::vector<std::string>& lines,
                   TTextEncoding encoding);

}  // namespace vesk::platform
