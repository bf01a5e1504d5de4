#pragma once
// Decoders for the LHA methods and the lh5 encoder.
#include "archive/lhaformat.h"

#include <QString>

#include <cstdint>
#include <functional>

class QIODevice;

namespace nubo::lha {

// Receives decoded bytes; returning false stops decoding (reported as an error).
using Sink = std::function<bool(const std::uint8_t* data, std::size_t size)>;

// Decodes `packedSize` bytes from the device's position into exactly `size` bytes given to sink.
// *crc receives the CRC-16 of what was produced. Fails on a truncated or damaged stream, never
// reading more than packedSize bytes.
[[nodiscard]] bool Decode(Method method, QIODevice& in, std::uint64_t packedSize, std::uint64_t size, const Sink& sink,
                          std::uint16_t* crc, QString* error);

// Reads `size` bytes from `in` and writes their lh5 stream to `out`. Stops (returning false) as
// soon as the packed stream would reach `giveUpAt` bytes, so an incompressible file costs no more
// than one pass. *packed receives the packed length, *crc the CRC-16 of the input.
[[nodiscard]] bool EncodeLh5(QIODevice& in, std::uint64_t size, QIODevice& out, std::uint64_t giveUpAt,
                             std::uint64_t* packed, std::uint16_t* crc, QString* error);

} // namespace nubo::lha
