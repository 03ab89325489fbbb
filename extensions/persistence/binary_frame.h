// The envelope around a binary record: a header with the payload's size and checksum.
#pragma once

#include <string>
#include <string_view>

namespace lt::ext {

// Prefixes the serialised record with a magic tag, its length and its CRC-32, so that a truncated or
// damaged file is recognised before the deserialiser reads garbage lengths out of it.
[[nodiscard]] std::string FrameBinaryRecord(std::string_view payload);

// The payload of a framed file. Throws PersistenceError saying what is wrong (not a record file,
// truncated, checksum mismatch).
[[nodiscard]] std::string_view UnframeBinaryRecord(std::string_view file);

}  // namespace lt::ext
