/*
 * Keeps stored contents in a hash map keyed by length and digest.
 */
#include "archive/SharedData.h"

#include <cstring>

namespace vesk {

std::size_t TSharedDataRegistry::TKeyHash::operator()(const TKey& key) const {
  std::uint64_t bits;  // the digest is already uniformly distributed
  std::memcpy(&bits, key.Hash.data(), sizeof bits);
  return static_cast<std::size_t>(bits ^ key.Size);
}

// The pointer outlasts later registrations, which do not move map entries, but not Clear.
const TPackedDataInfo* TSharedDataRegistry::Find(std::uint32_t size, const TDigest& digest) const {
  const auto found = fEntries.find(TKey{size, digest});
  return found == fEntries.end() ? nullptr : &found->second;
}

void TSharedDataRegistry::Register(std::uint32_t size, const TDigest& digest,
                                   TFileRecordPtr record) {
  // try_emplace leaves an existing entry untouched, so the first record stays.
  fEntries.try_emplace(TKey{size, digest}, TPackedDataInfo{size, digest, record});
}

}  // namespace vesk
