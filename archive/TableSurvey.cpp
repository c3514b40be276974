/*
 * Collects the faults found in an archive's tables as one joined text per file, and words the hash
 * faults. Files are told apart by their record's address, so records must stay in place while the
 * survey is used.
 */
#include "archive/TableSurvey.h"

#include <cstdio>
#include <variant>

namespace vesk {
namespace {

// Alternatives that are not pointers share the null key.
const void* RecordKey(TFileRecord aRecord) {
  return std::visit(
      [](auto record) -> const void* {
        if constexpr (std::is_pointer_v<decltype(record)>) return record;
        return nullptr;
      },
      aRecord);
}

}  // namespace

void TTableSurvey::Fault(TFileRecord aRecord, std::string_view aProblem) {
  // Lets a caller pass HashMismatch's result straight on.
  if (aProblem.empty()) return;
  std::string& faults = fFaults[RecordKey(aRecord)];
  if (!faults.empty()) faults += "; ";
  faults += aProblem;
}

std::string TTableSurvey::Faults(TFileRecord aRecord) const {
  const auto found = fFaults.find(RecordKey(aRecord));
  return found == fFaults.end() ? std::string() : found->second;
}

std::string HexValue(std::uint64_t aValue, int digits) {
  // Room for "0x", 16 digits and the terminator; 0xAB with 8 digits gives 0x000000AB.
  char text[19];
  std::snprintf(text, sizeof text, "0x%0*llX", digits, static_cast<unsigned long long>(aValue));
  return text;
}

std::string HashMismatch(std::string_view what, std::uint64_t stored, std::uint64_t expected,
                         int digits) {
  if (stored == expected) return {};
  return std::string(what) + " " + HexValue(stored, digits) + " does not match the name's " +
         HexValue(expected, digits);
}

// Only words the fault; the caller has already compared the hashes.
std::string OutOfHashOrder(std::string_view what, std::uint64_t hash,
                           std::string_view entryBefore) {
  return std::string(what) + " hash " + HexValue(hash, 16) + " is out of hash order: not above " +
         std::string(entryBefore) + " before it";
}

}  // namespace vesk
