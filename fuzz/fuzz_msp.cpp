// Feeds arbitrary bytes to the Microsoft Paint reader.
#include "codecfuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return nubo::fuzz::FuzzPictureReader(nubo::codecs::ReadMspInfo, nubo::codecs::DecodeMsp, data, size);
}
