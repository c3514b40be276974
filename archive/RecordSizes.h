#pragma once
// The sizes of the headers and table records as the archive kinds lay them out on disk, and the
// size below which a file is never compressed: what the writers lay out and what the bound of an
// archive's size counts must be the same numbers.
#include <cstdint>

namespace vesk {

// BSA version 0x100: magic, hash offset and file count; then per file its size and offset, its
// name offset and its hash, beside the name itself.
constexpr std::uint32_t kTES3HeaderSize = 12;
constexpr std::uint64_t kTES3FileTableBytes = 8 + 4 + 8;

// BSA versions 103-105.
constexpr std::uint32_t kTES4HeaderSize = 36;
constexpr std::uint32_t kTES4FolderRecordSize = 16;
constexpr std::uint32_t kSSEFolderRecordSize = 24;  // version 105: 64-bit offsets
constexpr std::uint32_t kTES4FileRecordSize = 16;

// The end of the file data that a BSA's 32-bit offsets can reach.
constexpr std::uint64_t kBSADataLimit = std::uint64_t{1} << 32;

// BA2.
constexpr std::int64_t kBA2HeaderSize = 24;
constexpr std::int64_t kBA2GeneralRecordSize = 36;
constexpr std::int64_t kBA2TextureRecordSize = 24;  // the texture's record and each chunk's alike

// Smaller files are stored as they are, even in a compressed archive.
constexpr std::uint32_t kMinCompressedSize = 32;

}  // namespace vesk
