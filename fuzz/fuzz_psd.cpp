// Feeds arbitrary bytes to the Photoshop reader.
#include "codecfuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return nubo::fuzz::FuzzPictureReader(nubo::codecs::ReadPsdInfo, nubo::codecs::DecodePsd, data, size);
}
