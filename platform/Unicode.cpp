#include "platform/Unicode.h"

namespace vesk::platform {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsHighSurrogate(char16_t u) {
  return u >= 0xD800 && u <= 0xDBFF;
}
bool IsLowSurrogate(char16_t u) {
  return u >= 0xDC00 && u <= 0xDFFF;
}

}  // namespace

void TUtf8Builder::AddUnit(char16_t unit) {
  if (IsLowSurrogate(unit) && fPendingHigh != 0) {
    AddCodePoint(0x10000 + ((char32_t(fPendingHigh) - 0xD800) << 10) + (char32_t(unit) - 0xDC00));
    fPendingHigh = 0;
    return;
  }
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

}  // namespace vesk::platform
