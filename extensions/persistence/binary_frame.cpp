// Binary record envelope: "LTB1", payload length (u64, little-endian), CRC-32 (u32), payload.
#include "extensions/persistence/binary_frame.h"

#include <array>
#include <cstdint>

#include "extensions/persistence/persistence_errors.h"

namespace lt::ext {
namespace {

// Wraps a payload in a 16-byte header and verifies that header on the way back. Unframing tests
// tag, length and checksum in the order framing wrote them, and both directions share the CRC and
// byte-order helpers, so a layout change has to be made on both sides.
constexpr std::string_view kMagic = "LTB1";
constexpr size_t kHeaderSize = 4 + 8 + 4;

// Entry i is the result of eight single-bit steps on byte i, which lets Crc32 take a whole byte
// per lookup.
constexpr std::array<uint32_t, 256> MakeCrcTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[i] = c;
  }
  return table;
}
constexpr std::array<uint32_t, 256> kCrcTable = MakeCrcTable();

uint32_t Crc32(std::string_view bytes) {
  uint32_t c = 0xFFFFFFFFu;
  for (unsigned char b : bytes) c = kCrcTable[(c ^ b) & 0xFFu] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

void PutLittleEndian(std::string& out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFFu));
}

uint64_t GetLittleEndian(std::string_view in, int bytes) {
  uint64_t value = 0;
  for (int i = 0; i < bytes; ++i) {
    // Without the unsigned char step, a byte of 0x80 or more could sign-extend and overwrite the
    // higher bytes.
    value |= static_cast<uint64_t>(static_cast<unsigned char>(in[static_cast<size_t>(i)])) << (8 * i);
  }
  return value;
}

}  // namespace

std::string FrameBinaryRecord(std::string_view payload) {
  std::string out;
  out.reserve(kHeaderSize + payload.size());
  out.append(kMagic);
  PutLittleEndian(out, payload.size(), 8);
  PutLittleEndian(out, Crc32(payload), 4);
  out.append(payload);
  return out;
}

std::string_view UnframeBinaryRecord(std::string_view file) {
  // The size test comes first because the fixed offsets read below rely on a complete header.
  if (file.size() < kHeaderSize || file.substr(0, kMagic.size()) != kMagic) {
    throw PersistenceError("not a binary record file (missing \"LTB1\" header)");
  }
  const uint64_t length = GetLittleEndian(file.substr(4), 8);
  const auto crc = static_cast<uint32_t>(GetLittleEndian(file.substr(12), 4));
  const std::string_view payload = file.substr(kHeaderSize);
  if (payload.size() != length) {
    throw PersistenceError("record file is truncated or padded: header says " + std::to_string(length) +
                           " bytes, file holds " + std::to_string(payload.size()));
  }
  if (Crc32(payload) != crc) throw PersistenceError("record file is damaged (checksum mismatch)");
  // This view points into the caller's bytes, which must outlive it.
  return payload;
}

}  // namespace lt::ext
