#pragma once

#include <array>
#include <string>
#include <string_view>

#include "sha1.h"

namespace vcardroll {

using Uuid = std::array<unsigned char, 16>;

// The namespace of the UIDs that vcardroll makes:
// 185fc70c-13f5-4163-b6c6-1b2d47ff36aa.
inline constexpr Uuid uid_namespace
    = {0x18, 0x5f, 0xc7, 0x0c, 0x13, 0xf5, 0x41, 0x63, 0xb6, 0xc6, 0x1b, 0x2d, 0x47, 0xff, 0x36, 0xaa};

// The name-based UUID (version 5, SHA-1) of `name` in `space`; the same
// bytes give the same UUID on every run and machine.
Uuid name_based_uuid(const Uuid& space, std::string_view name);
// The name-based UUID of the SHA-1 digest of a space and a name, in turn.
Uuid name_based_uuid(const Sha1::Digest& digest);

// The UUID in its text form, in lower case: 8-4-4-4-12 hex digits.
std::array<char, 36> uuid_text(const Uuid& uuid);

} // namespace vcardroll
