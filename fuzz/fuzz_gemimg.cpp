// Feeds arbitrary bytes to the GEM IMG reader.
#include "codecfuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return nubo::fuzz::FuzzPictureReader(nubo::codecs::ReadGemImgInfo, nubo::codecs::DecodeGemImg, data, size);
}
