/*
 * Converts between UTF-16 and UTF-8, replacing what is malformed with U+FFFD instead of failing.
 * Towards UTF-8, units pass one at a time through a builder that holds back a high surrogate until
 * the next call shows whether its partner follows. Towards UTF-16, a strict decoder walks the
 * bytes and code points above 0xFFFF are split into surrogate pairs.
 */
#include "platform/Unicode.h"

#include <optional>

namespace vesk::platform {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsHighSurrogate(char16_t u) {
  return u >= 0xD800 && u <= 0xDBFF;
}
bool IsLowSurrogate(char16_t u) {
  return u >= 0xDC00 && u <= 0xDFFF;
}

// Bytes of the sequence a lead byte starts; 0 for a byte that cannot lead one.
std::size_t Utf8SequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >> 5 == 0x06) return 2;
  if (lead >> 4 == 0x0E) return 3;
  if (lead >> 3 == 0x1E) return 4;
  return 0;
}

// The code point of a well-formed shortest sequence; nothing for anything else.
std::optional<char32_t> DecodeUtf8(std::string_view bytes, std::size_t length) {
  // Both tables are indexed by sequence length: the smallest code point that needs that many
  // bytes, and the bits of the lead byte that carry data.
  constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  constexpr unsigned char kLeadBits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
  if (length == 0 || bytes.size() < length) return std::nullopt;
  char32_t c = static_cast<unsigned char>(bytes[0]) & kLeadBits[length];
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(bytes[i]);
    if (next >> 6 != 0x02) return std::nullopt;
    c = c << 6 | (next & 0x3F);
  }
  // Overlong forms end here: C0 80 decodes to 0, below the 0x80 a two-byte sequence must reach.
  // Encoded surrogates are refused too.
  if (c < kSmallest[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
  return c;
}

}  // namespace

void TUtf8Builder::AddUnit(char16_t unit) {
  if (IsLowSurrogate(unit) && fPendingHigh != 0) {
    // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    AddCodePoint(0x10000 + ((char32_t(fPendingHigh) - 0xD800) << 10) + (char32_t(unit) - 0xDC00));
    fPendingHigh = 0;
    return;
  }
  // A high surrogate still waiting has no partner now, so its U+FFFD must go out before this unit
  // to keep the order.
  FlushPendingHigh();
  if (IsHighSurrogate(unit))
    fPendingHigh = unit;
  else
    AddCodePoint(IsLowSurrogate(unit) ? kReplacement : unit);
}

void TUtf8Builder::AddUtf8(char byte) {
  FlushPendingHigh();
  fText += byte;
}

std::string TUtf8Builder::Take() {
  // A high surrogate at the very end would otherwise be lost without a trace.
  FlushPendingHigh();
  return std::move(fText);
}

void TUtf8Builder::FlushPendingHigh() {
  if (fPendingHigh == 0) return;
  fPendingHigh = 0;
  AddCodePoint(kReplacement);
}

void TUtf8Builder::AddCodePoint(char32_t c) {
  auto put = [this](char32_t bits) { fText += static_cast<char>(bits); };
  if (c < 0x80) {
    put(c);
  } else if (c < 0x800) {
    put(0xC0 | (c >> 6));
    put(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    put(0xE0 | (c >> 12));
    put(0x80 | ((c >> 6) & 0x3F));
    put(0x80 | (c & 0x3F));
  } else {
    put(0xF0 | (c >> 18));
    put(0x80 | ((c >> 12) & 0x3F));
    put(0x80 | ((c >> 6) & 0x3F));
    put(0x80 | (c & 0x3F));
  }
}

std::string Utf16ToUtf8(std::u16string_view text) {
  TUtf8Builder builder;
  for (char16_t unit : text) builder.AddUnit(unit);
  return builder.Take();
}

std::optional<char32_t> NextUtf8CodePoint(std::string_view text, std::size_t& at) {
  // `at` must lie inside the text, since the byte there is read unchecked.
  const std::size_t length = Utf8SequenceLength(static_cast<unsigned char>(text[at]));
  const std::optional<char32_t> c = DecodeUtf8(text.substr(at), length);
  // Moving one byte on failure guarantees progress and lets decoding resume at the next byte: a
  // text ending in a cut-off E2 82 gives nothing twice.
  at += c ? length : 1;
  return c;
}

std::u16string Utf8ToUtf16(std::string_view text) {
  std::u16string units;
  for (std::size_t at = 0; at < text.size();) {
    const char32_t c = NextUtf8CodePoint(text, at).value_or(kReplacement);
    if (c >= 0x10000) {
      units += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      units += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      units += static_cast<char16_t>(c);
    }
  }
  return units;
}

}  // namespace vesk::platform
