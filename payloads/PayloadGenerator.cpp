// Writes the source file that carries the payloads in compressed form:
//   vesk_payload_generator <output .cpp>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include "payloads/EmbeddedPayloads.h"
#include "payloads/PayloadContents.h"
#include "payloads/ZlibStream.h"

namespace {

using vesk::payloads::TPayloadSource;

// Used for the array and for its row in the table, so the two agree: VeskFileTES5 gives
// kVeskFileTES5. The component must consist of identifier characters.
std::string ArrayName(std::string_view component) {
  return "k" + std::string(component);
}

void WriteArray(std::ostream& out, const TPayloadSource& payload) {
  const auto compressed = vesk::payloads::ZlibCompress(payload.Contents);
  out << "// " << payload.Component << ": " << payload.Contents.size() << " bytes\n"
      << "constexpr std::uint8_t " << ArrayName(payload.Component) << "[] = {";
  for (std::size_t i = 0; i < compressed.size(); ++i) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%02x,", compressed[i]);
    out << (i % 12 == 0 ? "\n    " : " ") << hex;
  }
  out << "\n};\n\n";
}

void WriteSource(std::ostream& out) {
  const auto payloads = vesk::payloads::PayloadSources();
  // Checked here because the compiler would accept too few rows and fill the rest of the array
  // with empty ones.
  if (payloads.size() != vesk::payloads::kPayloadCount)
    throw std::runtime_error("The payload list and kPayloadCount disagree");
  out << "// Generated at build time by vesk_payload_generator from PayloadContents.cpp.\n"
      << "#include \"payloads/EmbeddedPayloads.h\"\n\n"
      << "namespace vesk::payloads {\nnamespace {\n\n";
  for (const auto& payload : payloads) WriteArray(out, payload);
  out << "}  // namespace\n\n"
      << "const std::array<TEmbeddedPayload, kPayloadCount> kEmbeddedPayloads = {{\n";
  for (const auto& payload : payloads)
    out << "    {\"" << payload.Component << "\", " << ArrayName(payload.Component) << "},\n";
  out << "}};\n\n}  // namespace vesk::payloads\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "Usage: vesk_payload_generator <output .cpp>\n";
    return 2;
  }
  try {
    // Binary mode keeps the line ends as written on Windows. A failed open shows only at the check
    // below; until then the writes do nothing.
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    WriteSource(out);
    // Closing flushes the last buffered bytes, so the check after it also catches a disk that
    // fills up at the end.
    out.close();
    if (!out) throw std::runtime_error(std::string("Cannot write ") + argv[1]);
  } catch (const std::exception& e) {
    std::cerr << "vesk_payload_generator: " << e.what() << '\n';
    // A partial source must not be left for the build to compile. The stream is closed by now, as
    // it went out of scope with the exception.
    std::remove(argv[1]);
    return 1;
  }
  return 0;
}
