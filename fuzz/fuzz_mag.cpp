// Feeds arbitrary bytes to the MAG reader.
#include "codecfuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return nubo::fuzz::FuzzPictureReader(nubo::codecs::ReadMagInfo, nubo::codecs::DecodeMag, data, size);
}
