/*
 * Routes the own-codec calls, by kind or format code, to the codecs library when NUBO_OWN_CODECS
 * is set. Without it, Looks still recognises MAG, MSP and PSD by their leading signatures, and
 * every read, decode or encode returns kUnavailable. So a file is still identified but reports its
 * format as unavailable.
 */
#include "imaging/owncodecs.h"

#include "imaging/formatnames.h"
#include "imaging/imagingerrors.h"

#if NUBO_OWN_CODECS
#include "imaging/codecs/codecs.h"
#endif

namespace nubo::own {

#if NUBO_OWN_CODECS

bool Looks(Kind kind, const QByteArray& head)
{
    switch (kind) {
    case Kind::Mag:
        return codecs::LooksLikeMag(head);
    case Kind::Msp:
        return codecs::LooksLikeMsp(head);
    case Kind::GemImg:
        return codecs::LooksLikeGemImg(head);
    case Kind::Psd:
        return codecs::LooksLikePsd(head);
    }
    return false;
}

// info receives ci's fields whatever rc is, so callers must check rc first. A kind outside the
// switch keeps kBadFormat.
int ReadInfo(Kind kind, const QByteArray& data, Info* info)
{
    codecs::CodecInfo ci;
    int rc = imgerr::kBadFormat;
    switch (kind) {
    case Kind::Mag:
        rc = codecs::ReadMagInfo(data, &ci);
        break;
    case Kind::Msp:
        rc = codecs::ReadMspInfo(data, &ci);
        break;
    case Kind::GemImg:
        rc = codecs::ReadGemImgInfo(data, &ci);
        break;
    case Kind::Psd:
        rc = codecs::ReadPsdInfo(data, &ci);
        break;
    }
    info->width = ci.width;
    info->height = ci.height;
    info->bits = ci.bits;
    info->pages = ci.pages;
    return rc;
}

int Decode(Kind kind, const QByteArray& data, QImage* out)
{
    switch (kind) {
    case Kind::Mag:
        return codecs::DecodeMag(data, out);
    case Kind::Msp:
        return codecs::DecodeMsp(data, out);
    case Kind::GemImg:
        return codecs::DecodeGemImg(data, out);
    case Kind::Psd:
        return codecs::DecodePsd(data, out);
    }
    return imgerr::kBadFormat;
}

// Only GEM IMG and WPG take the requested depth. Any format code not listed gives kUnavailable.
int Encode(int format, const QImage& image, int bits, QByteArray* out)
{
    switch (format) {
    case fmt::kMsp:
        return codecs::EncodeMsp(image, out);
    case fmt::kGemImg:
        return codecs::EncodeGemImg(image, bits, out);
    case fmt::kMacPaint:
        return codecs::EncodeMacPaint(image, out);
    case fmt::kWmf:
        return codecs::EncodeWmf(image, out);
    case fmt::kWpg:
        return codecs::EncodeWpg(image, bits, out);
    case fmt::kPsd:
        return codecs::EncodePsd(image, out);
    default:
        return imgerr::kUnavailable;
    }
}

#else

// Built without the own codecs: their formats are reported as unavailable.
bool Looks(Kind kind, const QByteArray& head)
{
    // GEM IMG has no signature checked here, so it is never recognised in this build.
    switch (kind) {
    case Kind::Mag:
        return head.startsWith("MAKI02");
    case Kind::Msp:
        return head.startsWith("DanM") || head.startsWith("LinS");
    case Kind::Psd:
        return head.startsWith("8BPS");
    case Kind::GemImg:
        return false;
    }
    return false;
}
// info is left untouched.
int ReadInfo(Kind, const QByteArray&, Info*)
{
    return imgerr::kUnavailable;
}
int Decode(Kind, const QByteArray&, QImage*)
{
    return imgerr::kUnavailable;
}
int Encode(int, const QImage&, int, QByteArray*)
{
    return imgerr::kUnavailable;
}

#endif

} // namespace nubo::own
