#pragma once
// Inflating a file's zlib stream as the games do: into room of the recorded size, keeping what
// a faulty stream gives. Every archive kind with zlib streams extracts this way, so one archive
// never extracts a file another kind would refuse.
#include <cstdint>
#include <span>
#include <string>

#include "archive/ExtractTarget.h"

namespace vesk {

// Inflates `packed` into `destination`, the file's recorded size. A stream that ends early, one
// whose bytes run out before its end, and one that holds more than the recorded size are handed
// to target.Tolerate with a text that says which it is and gives the figures; the bytes the
// stream did not give are zeros. A damaged stream fails with zlib's text ("Data error").
void InflateAsTheGamesDo(std::span<const std::uint8_t> packed, std::span<std::uint8_t> destination,
                         TExtractTarget& target);

// The texts of those faults.
std::string ZLibShortfall(std::size_t produced, std::size_t size);
std::string ZLibCutShort(std::size_t packedSize, std::size_t produced, std::size_t size);
std::string ZLibOverrun(std::size_t size);

}  // namespace vesk
