/*
 * Decodes LHA member data packed as stored, lh1, lh4 to lh7, lzs or lz5, and packs data as lh5.
 * Decode bounds its reads with a BitReader over packedSize bytes and runs the decoder for the
 * method. Each decoder writes into Output, a 128 KB ring that passes finished bytes to the
 * caller's Sink and keeps a CRC-16 over them. The static Huffman decoder and the lh5 encoder share
 * one block layout: a 16-bit code count, the code-length table, the literal/length table, the
 * position table, then the codes. EncodeLh5 runs Lh5Encoder, which finds matches through hash
 * chains and writes blocks through a BitWriter, giving up once output reaches giveUpAt.
 */
#include "archive/lhacodec.h"

#include <QIODevice>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <queue>
#include <vector>

namespace nubo::lha {

namespace {

// Literal/length alphabet: 256 byte values, then match lengths 3 to 256, so a code c >= 256 means
// length c - 256 + 3; its table size travels in kCbit bits.
constexpr int kNc = 510;   // literals, and lengths 3..256
constexpr int kCbit = 9;
// Code-length alphabet: symbols 0 to 2 encode runs of zero lengths and symbol k + 2 a length k
// from 1 to 16, 19 symbols in all; its count travels in kTbit bits.
constexpr int kNt = 19;
constexpr int kTbit = 5;
constexpr int kMaxMatch = 256;
constexpr int kThreshold = 3;

// ---- input -------------------------------------------------------------------------------------

// MSB-first bit reader over at most `remaining` bytes of the device. Past the end it feeds zeros
// and counts them, so a decoder can tell a truncated stream from a short last code.
class BitReader {
public:
    BitReader(QIODevice& dev, std::uint64_t remaining) : dev_(dev), remaining_(remaining) {}

    // Returns the next n bits without consuming them; n must be at least 1 (Get handles 0) and at
    // most 32, the width of the result.
    std::uint32_t Peek(int n)
    {
        if (count_ < n)
            Refill();
        return static_cast<std::uint32_t>(bits_ >> (64 - n));
    }
    void Skip(int n)
    {
        bits_ <<= n;
        count_ -= n;
    }
    std::uint32_t Get(int n)
    {
        if (n == 0)
            return 0;
        const std::uint32_t v = Peek(n);
        Skip(n);
        return v;
    }
    // More than a few zero bytes fed beyond the data: the stream was cut short.
    bool Overrun() const { return padded_ > 4 + 8; }
    // Byte-level reads for lz5, taken straight from the byte buffer. Bits already moved into the
    // bit buffer are not seen, so one stream must not mix NextByte with Peek or Get. Returns -1
    // once the member's bytes are used up.
    int NextByte()
    {
        if (pos_ == len_ && !Fill())
            return -1;
        return buf_[pos_++];
    }

private:
    // Never asks for more than remaining_, so reads stop at the end of this member's packed data;
    // a failed or empty read ends the stream for good.
    bool Fill()
    {
        if (remaining_ == 0)
            return false;
        const qint64 want = static_cast<qint64>(std::min<std::uint64_t>(remaining_, sizeof(buf_)));
        const qint64 got = dev_.read(reinterpret_cast<char*>(buf_), want);
        if (got <= 0) {
            remaining_ = 0;
            return false;
        }
        remaining_ -= static_cast<std::uint64_t>(got);
        pos_ = 0;
        len_ = static_cast<std::size_t>(got);
        return true;
    }
    void Refill()
    {
        // Tops the 64-bit buffer up a byte at a time until it holds more than 56 bits. Each byte
        // goes just below the bits already held: with 3 bits held, it lands in bits 60 to 53.
        // Missing bytes become zeros counted in padded_; up to eight of them can sit unread in the
        // buffer, which is why Overrun allows some padding.
        while (count_ <= 56) {
            std::uint64_t b;
            if (pos_ < len_ || Fill())
                b = buf_[pos_++];
            else {
                b = 0;
                ++padded_;
            }
            bits_ |= b << (56 - count_);
            count_ += 8;
        }
    }

    QIODevice& dev_;
    std::uint64_t remaining_;
    std::uint8_t buf_[1 << 16];
    std::size_t pos_ = 0, len_ = 0;
    std::uint64_t bits_ = 0;
    int count_ = 0;
    int padded_ = 0;
};

// ---- output ------------------------------------------------------------------------------------

// Ring of the last 128 KB written, handed to the sink in halves; every method's history fits.
class Output {
public:
    static constexpr std::size_t kSize = 1 << 17, kMask = kSize - 1, kHalf = kSize / 2;

    Output(const Sink& sink, std::uint64_t size) : sink_(sink), size_(size)
    {
        ring_ = std::make_unique<std::uint8_t[]>(kSize);
        // References before the start see blanks, as the classic coders assume.
        std::memset(ring_.get(), ' ', kSize);
    }
    // A declared size of 0 is done from the start: nothing reaches the sink and the CRC stays 0.
    bool Done() const { return pos_ >= size_; }
    bool Put(std::uint8_t c)
    {
        ring_[pos_ & kMask] = c;
        ++pos_;
        // Flushing at each 64 KB boundary and at the declared end keeps the unflushed bytes inside
        // one half, so Flush hands them over as one contiguous run while the other half still
        // holds history for matches.
        if ((pos_ & (kHalf - 1)) == 0 || pos_ == size_)
            return Flush();
        return true;
    }
    // Copies len bytes from `dist` bytes back (dist >= 1), stopping at the declared size.
    bool Copy(std::uint64_t dist, int len)
    {
        // Byte by byte on purpose: when dist is smaller than len the copy reads bytes it has just
        // written, so dist 1 and len 5 after 'a' gives 'aaaaa'.
        for (int i = 0; i < len && pos_ < size_; ++i)
            if (!Put(ring_[(pos_ - dist) & kMask]))
                return false;
        return true;
    }
    std::uint16_t Crc() const { return crc_; }
    bool failed = false;

private:
    bool Flush()
    {
        const std::uint64_t start = flushed_;
        const std::size_t n = static_cast<std::size_t>(pos_ - start);
        if (n == 0)
            return true;
        const std::uint8_t* p = ring_.get() + (start & kMask);
        // The CRC is updated before the sink is called and follows the bytes in the order they are
        // handed over.
        crc_ = Crc16(crc_, p, n);
        flushed_ = pos_;
        // A refusing sink is remembered in failed so Decode can report it even when a decoder
        // returns without a message.
        if (!sink_(p, n)) {
            failed = true;
            return false;
        }
        return true;
    }

    const Sink& sink_;
    std::uint64_t size_;
    std::unique_ptr<std::uint8_t[]> ring_;
    std::uint64_t pos_ = 0, flushed_ = 0;
    std::uint16_t crc_ = 0;
};

// ---- canonical Huffman tables ------------------------------------------------------------------

class HuffTable {
public:
    // False when the lengths over-subscribe the code space (an incomplete code is allowed; its
    // unused codes decode as errors).
    bool Build(const std::uint8_t* lens, int n, int lutBits)
    {
        n_ = n;
        // Resetting single_ lets a table that held one symbol in one block be rebuilt as a full
        // table in the next.
        single_ = -1;
        lutBits_ = lutBits;
        lens_.assign(lens, lens + n);
        std::array<int, 17> count{};
        for (int i = 0; i < n; ++i) {
            if (lens[i] > 16)
                return false;
            ++count[lens[i]];
        }
        // Zero-length symbols are absent and take no code space.
        count[0] = 0;
        // left is the unused code space at each length; it doubles per length and each code takes
        // one slot. Lengths {1, 1, 1} give 2 - 3 = -1 and are rejected, while leftover space is
        // allowed.
        int left = 1;
        for (int l = 1; l <= 16; ++l) {
            left = (left << 1) - count[l];
            if (left < 0)
                return false;
        }
        count_ = count;
        sorted_.clear();
        // Sorting symbols by length, then by index, gives the canonical order that both the lookup
        // table and the slow path rely on.
        for (int l = 1; l <= 16; ++l)
            for (int i = 0; i < n; ++i)
                if (lens[i] == l)
                    sorted_.push_back(static_cast<std::uint16_t>(i));
        // Each code of length l <= lutBits fills 2^(lutBits - l) entries with (symbol << 5) |
        // length: with lutBits 8, the 3-bit code 101 fills entries 10100000 to 10111111. Longer
        // codes and unused codes keep kLong and go to the slow path.
        lut_.assign(std::size_t(1) << lutBits, kLong);
        std::uint32_t code = 0;
        std::size_t k = 0;
        for (int l = 1; l <= 16; ++l) {
            for (int c = 0; c < count[l]; ++c, ++k, ++code) {
                if (l <= lutBits) {
                    const std::uint32_t first = code << (lutBits - l);
                    const std::uint32_t span = 1u << (lutBits - l);
                    for (std::uint32_t j = 0; j < span; ++j)
                        lut_[first + j] = static_cast<std::uint32_t>(sorted_[k]) << 5 | static_cast<std::uint32_t>(l);
                }
            }
            // Canonical codes: the first code of the next length is one past the last code of this
            // length, shifted left by one.
            code <<= 1;
        }
        return true;
    }
    // Every code zero bits long: each decode yields `sym`.
    void SetSingle(int sym) { single_ = sym; }

    // The symbol, or -1 for a code that is not in the table.
    int Decode(BitReader& br) const
    {
        if (single_ >= 0)
            return single_;
        // Peeks lutBits bits; past the data the reader supplies zeros, so the lookup itself never
        // fails.
        const std::uint32_t e = lut_[br.Peek(lutBits_)];
        if (e != kLong) {
            br.Skip(static_cast<int>(e & 31));
            return static_cast<int>(e >> 5);
        }
        // Slow path: rebuilds the code bit by bit. first is the first canonical code of the
        // current length and index the number of symbols with shorter codes; a code below first +
        // count[l] is found. After 16 bits without a match the bits form no code and -1 is
        // returned without consuming them.
        const std::uint32_t v = br.Peek(16);
        int code = 0, first = 0, index = 0;
        for (int l = 1; l <= 16; ++l) {
            code |= static_cast<int>((v >> (16 - l)) & 1);
            const int c = count_[l];
            if (code - first < c) {
                br.Skip(l);
                return sorted_[static_cast<std::size_t>(index + code - first)];
            }
            index += c;
            first = (first + c) << 1;
            code <<= 1;
        }
        return -1;
    }

private:
    static constexpr std::uint32_t kLong = 0xFFFFFFFFu;
    int n_ = 0, lutBits_ = 8, single_ = -1;
    std::vector<std::uint8_t> lens_;
    std::vector<std::uint32_t> lut_;
    std::vector<std::uint16_t> sorted_;
    std::array<int, 17> count_{};
};

// ---- static Huffman (lh4 to lh7) ---------------------------------------------------------------

class StaticDecoder {
public:
    // The position alphabet has dicBits + 1 symbols. Its count is sent in 5 bits for windows of 15
    // bits or more and in 4 bits otherwise, so lh5's 13 bits give 14 symbols and a 4-bit count.
    StaticDecoder(BitReader& br, int dicBits) : br_(br), np_(dicBits + 1), pbit_(dicBits >= 15 ? 5 : 4) {}

    bool Run(Output& out, QString* error)
    {
        while (!out.Done()) {
            if (blockLeft_ == 0) {
                // Each block opens with its count of codes in 16 bits and its three tables, read
                // in the order t, c, p. A count of 0 read after the data ran out is truncation;
                // otherwise an empty block is skipped and the next header read.
                blockLeft_ = br_.Get(16);
                if (blockLeft_ == 0 && br_.Overrun())
                    return Fail(error, "packed data ends early");
                if (!ReadPtLen(kNt, kTbit, 3, &tTable_) || !ReadCLen() || !ReadPtLen(np_, pbit_, -1, &pTable_))
                    return Fail(error, "damaged code table");
                if (blockLeft_ == 0)
                    continue;
            }
            --blockLeft_;
            const int c = cTable_.Decode(br_);
            if (c < 0)
                return Fail(error, "damaged code");
            if (c < 256) {
                if (!out.Put(static_cast<std::uint8_t>(c)))
                    return Fail(error, "output refused");
            } else {
                // Code c >= 256 is a match of length c - 253, so 300 gives 47.
                const int len = c - 256 + kThreshold;
                int p = pTable_.Decode(br_);
                if (p < 0)
                    return Fail(error, "damaged code");
                // Position symbol p stands for distance p + 1 when p <= 1. Otherwise p - 1 more
                // bits follow under an implied top bit: p 4 with extra bits 101 gives 8 + 5 = 13,
                // distance 14.
                if (p > 1)
                    p = (1 << (p - 1)) + static_cast<int>(br_.Get(p - 1));
                if (!out.Copy(static_cast<std::uint64_t>(p) + 1, len))
                    return Fail(error, "output refused");
            }
            // Overrun is checked after each code, so a cut stream stops within a few codes instead
            // of decoding zeros up to the declared size.
            if (br_.Overrun())
                return Fail(error, "packed data ends early");
        }
        return true;
    }

private:
    static bool Fail(QString* error, const char* what)
    {
        *error = QString::fromLatin1(what);
        return false;
    }

    // n lengths follow in nbit bits. An n of 0 means the table has one symbol, given in the next
    // nbit bits, which then decodes without reading any bits.
    bool ReadPtLen(int nn, int nbit, int special, HuffTable* table)
    {
        const int n = static_cast<int>(br_.Get(nbit));
        if (n == 0) {
            const int c = static_cast<int>(br_.Get(nbit));
            if (c >= nn)
                return false;
            table->SetSingle(c);
            return true;
        }
        if (n > nn)
            return false;
        std::array<std::uint8_t, 32> len{};
        int i = 0;
        while (i < n) {
            // A length under 7 takes 3 bits; 7 is extended by one for each 1 after the three bits,
            // up to a 0. Bits 111 1 0 give 8 and consume 5 bits, which is c - 3. A length above 16
            // is rejected.
            int c = static_cast<int>(br_.Peek(3));
            if (c == 7) {
                std::uint32_t v = br_.Peek(16);
                std::uint32_t mask = 1u << 12;
                while (mask & v) {
                    mask >>= 1;
                    ++c;
                    if (c > 16)
                        return false;
                }
            }
            br_.Skip(c < 7 ? 3 : c - 3);
            len[static_cast<std::size_t>(i++)] = static_cast<std::uint8_t>(c);
            // After the special-th length (3 for the code-length table, none when -1) a 2-bit
            // count of 0 to 3 zero lengths follows.
            if (i == special) {
                int z = static_cast<int>(br_.Get(2));
                while (z-- > 0 && i < nn)
                    len[static_cast<std::size_t>(i++)] = 0;
            }
        }
        // Lengths past n stay zero, so the table is built over all nn symbols.
        return table->Build(len.data(), nn, 8);
    }

    bool ReadCLen()
    {
        const int n = static_cast<int>(br_.Get(kCbit));
        if (n == 0) {
            const int c = static_cast<int>(br_.Get(kCbit));
            if (c >= kNc)
                return false;
            cTable_.SetSingle(c);
            return true;
        }
        if (n > kNc)
            return false;
        std::array<std::uint8_t, kNc> len{};
        int i = 0;
        while (i < n) {
            int c = tTable_.Decode(br_);
            if (c < 0)
                return false;
            // Code-length symbols 0 to 2 are zero runs: 0 is one zero, 1 is 3 to 18 zeros from 4
            // more bits, and 2 is 20 to 531 zeros from 9 more bits. For example, 1 then 0101 gives
            // 8 zeros. A run past n is rejected; any other symbol gives length c - 2.
            if (c <= 2) {
                if (c == 0)
                    c = 1;
                else if (c == 1)
                    c = static_cast<int>(br_.Get(4)) + 3;
                else
                    c = static_cast<int>(br_.Get(kCbit)) + 20;
                if (c > n - i)
                    return false;
                while (c-- > 0)
                    len[static_cast<std::size_t>(i++)] = 0;
            } else {
                len[static_cast<std::size_t>(i++)] = static_cast<std::uint8_t>(c - 2);
            }
            if (br_.Overrun())
                return false;
        }
        // With 12 lookup bits, codes of up to 12 bits decode in one step.
        return cTable_.Build(len.data(), kNc, 12);
    }

    BitReader& br_;
    int np_, pbit_;
    std::uint32_t blockLeft_ = 0;
    HuffTable tTable_, cTable_, pTable_;
};

// ---- lh1: adaptive Huffman for literals and lengths, fixed code for positions -----------------

class DynamicDecoder {
public:
    // Adaptive Huffman alphabet of 256 literals and the 58 lengths 3 to 60; kT is the node count
    // of the full tree and kR the root's index.
    static constexpr int kChars = 314; // 256 literals, lengths 3..60
    static constexpr int kT = kChars * 2 - 1;
    static constexpr int kR = kT - 1;
    static constexpr unsigned kMaxFreq = 0x8000;

    explicit DynamicDecoder(BitReader& br) : br_(br)
    {
        // Nodes are kept in order of nondecreasing frequency by index. Leaves start at 0 to 313
        // with frequency 1, and each pair (i, i + 1) is joined into the next node up, ending at
        // the root kR. son_ of an internal node is its left child, the right one being the next
        // index; son_ >= kT marks a leaf holding symbol son_ - kT. The parents of leaves live at
        // prnt_[symbol + kT].
        for (int i = 0; i < kChars; ++i) {
            freq_[i] = 1;
            son_[i] = i + kT;
            prnt_[i + kT] = i;
        }
        for (int i = 0, j = kChars; j <= kR; i += 2, ++j) {
            freq_[j] = freq_[i] + freq_[i + 1];
            son_[j] = i;
            prnt_[i] = prnt_[i + 1] = j;
        }
        // The sentinel above the root stops Update's scan for a larger frequency.
        freq_[kT] = 0xFFFF;
        // The root's parent is 0, which ends the climb in Update.
        prnt_[kR] = 0;
        // Upper six bits of a position: 1 code of 3 bits, 3 of 4, 8 of 5, 12 of 6, 24 of 7, 16 of 8.
        std::array<std::uint8_t, 64> lens{};
        // The position code is complete: 1 * 32 + 3 * 16 + 8 * 8 + 12 * 4 + 24 * 2 + 16 = 256 =
        // 2^8. No code is longer than 8 bits, so every entry of the 8-bit lookup table is filled
        // and Decode never returns -1 here.
        const int counts[] = { 1, 3, 8, 12, 24, 16 };
        int k = 0;
        for (int l = 0; l < 6; ++l)
            for (int c = 0; c < counts[l]; ++c)
                lens[static_cast<std::size_t>(k++)] = static_cast<std::uint8_t>(l + 3);
        posTable_.Build(lens.data(), 64, 8);
    }

    bool Run(Output& out, QString* error)
    {
        while (!out.Done()) {
            const int c = DecodeChar();
            if (c < 256) {
                if (!out.Put(static_cast<std::uint8_t>(c)))
                    return Fail(error, "output refused");
            } else {
                const int len = c - 256 + kThreshold;
                // Every bit pattern decodes to some symbol, so damaged data shows only through
                // Overrun. The position is 6 coded upper bits and 6 raw lower bits: upper 2 and
                // low 5 give 133, distance 134.
                const int upper = posTable_.Decode(br_);
                const int pos = (upper << 6) | static_cast<int>(br_.Get(6));
                if (!out.Copy(static_cast<std::uint64_t>(pos) + 1, len))
                    return Fail(error, "output refused");
            }
            if (br_.Overrun())
                return Fail(error, "packed data ends early");
        }
        return true;
    }

private:
    static bool Fail(QString* error, const char* what)
    {
        *error = QString::fromLatin1(what);
        return false;
    }

    int DecodeChar()
    {
        // Walks from the root, each bit choosing the left child son_[c] or the right one beside
        // it, until a leaf; then counts the symbol.
        int c = son_[kR];
        while (c < kT) {
            c += static_cast<int>(br_.Get(1));
            c = son_[c];
        }
        c -= kT;
        Update(c);
        return c;
    }

    // Runs when the root's count reaches kMaxFreq. Leaf counts are halved, rounding up, and packed
    // to the bottom. Each pair (i, i + 1) is then joined again, with the sum inserted at its
    // sorted place and higher nodes moved up one. Last, parent links are rebuilt from son_.
    void Reconstruct()
    {
        int j = 0;
        for (int i = 0; i < kT; ++i)
            if (son_[i] >= kT) {
                freq_[j] = (freq_[i] + 1) / 2;
                son_[j] = son_[i];
                ++j;
            }
        for (int i = 0, jj = kChars; jj < kT; i += 2, ++jj) {
            const unsigned f = freq_[jj] = freq_[i] + freq_[i + 1];
            int k = jj - 1;
            while (f < freq_[k])
                --k;
            ++k;
            const int l = jj - k;
            std::memmove(&freq_[k + 1], &freq_[k], sizeof(freq_[0]) * static_cast<std::size_t>(l));
            freq_[k] = f;
            std::memmove(&son_[k + 1], &son_[k], sizeof(son_[0]) * static_cast<std::size_t>(l));
            son_[k] = i;
        }
        for (int i = 0; i < kT; ++i) {
            const int k = son_[i];
            if (k >= kT)
                prnt_[k] = i;
            else
                prnt_[k] = prnt_[k + 1] = i;
        }
    }

    // Adds one to each node on the path from the symbol's leaf to the root. When a node's new
    // count exceeds the next one's, it is swapped with the highest-index node of lower count,
    // subtree and all, with parent links fixed on both sides. Index order then stays sorted by
    // count, and the climb continues from the node's new place.
    void Update(int c)
    {
        if (freq_[kR] == kMaxFreq)
            Reconstruct();
        c = prnt_[c + kT];
        do {
            const unsigned k = ++freq_[c];
            int l = c + 1;
            if (k > freq_[l]) {
                while (k > freq_[++l]) {
                }
                --l;
                freq_[c] = freq_[l];
                freq_[l] = k;
                const int i = son_[c];
                prnt_[i] = l;
                if (i < kT)
                    prnt_[i + 1] = l;
                const int j = son_[l];
                son_[l] = i;
                prnt_[j] = c;
                if (j < kT)
                    prnt_[j + 1] = c;
                son_[c] = j;
                c = l;
            }
        } while ((c = prnt_[c]) != 0);
    }

    BitReader& br_;
    std::array<unsigned, kT + 1> freq_{};
    std::array<int, kT + kChars> prnt_{};
    std::array<int, kT> son_{};
    HuffTable posTable_;
};

// ---- lzs and lz5: LZSS with absolute ring positions -------------------------------------------

bool DecodeLzss(BitReader& br, Output& out, bool lz5, QString* error)
{
    // lzs uses a 2048-byte ring and lz5 a 4096-byte ring. Matches name absolute ring positions, so
    // this ring is kept beside Output and every output byte is stored in both.
    const std::size_t n = lz5 ? 4096 : 2048;
    std::vector<std::uint8_t> ring(n, ' ');
    // lz5 starts from a fixed ring content: 13 copies of each byte value, the values rising and
    // then falling, 128 zeros, spaces, and zeros in the last 18 bytes.
    if (lz5) {
        for (int i = 0; i < 256; ++i)
            std::memset(&ring[static_cast<std::size_t>(i) * 13], i, 13);
        for (int i = 0; i < 256; ++i)
            ring[256 * 13 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
        for (int i = 0; i < 256; ++i)
            ring[256 * 13 + 256 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(255 - i);
        std::memset(&ring[256 * 13 + 512], 0, 128);
        std::memset(&ring[n - 18], 0, 18);
    }
    // Writing starts 17 (lzs) or 18 (lz5) bytes before the end of the ring.
    std::size_t r = n - (lz5 ? 18 : 17);
    const std::size_t mask = n - 1;
    auto pushByte = [&](std::uint8_t c) {
        ring[r] = c;
        r = (r + 1) & mask;
        return out.Put(c);
    };
    unsigned flags = 0;
    int flagBits = 0;
    while (!out.Done()) {
        if (lz5) {
            // lz5 reads whole bytes: a flag byte whose bits, lowest first, mark each of the next
            // eight items as a literal (1) or a match (0).
            if (flagBits == 0) {
                const int f = br.NextByte();
                if (f < 0)
                    break;
                flags = static_cast<unsigned>(f);
                flagBits = 8;
            }
            const bool literal = flags & 1;
            flags >>= 1;
            --flagBits;
            if (literal) {
                const int c = br.NextByte();
                if (c < 0)
                    break;
                if (!pushByte(static_cast<std::uint8_t>(c)))
                    return false;
            } else {
                const int a = br.NextByte(), b = br.NextByte();
                if (a < 0 || b < 0)
                    break;
                // A match is two bytes: the position's low 8 bits come from the first and its high
                // 4 bits from the second's upper nibble, and the length is the lower nibble plus
                // 3. Bytes 0x34, 0xA5 give position 0xA34 and length 8.
                std::size_t pos = static_cast<std::size_t>(a) | (static_cast<std::size_t>(b & 0xF0) << 4);
                const int len = (b & 0x0F) + 3;
                for (int i = 0; i < len && !out.Done(); ++i, pos = (pos + 1) & mask)
                    if (!pushByte(ring[pos]))
                        return false;
            }
        } else {
            // lzs reads bits: a 1 followed by a literal in 8 bits, or a 0 followed by an 11-bit
            // position and a 4-bit length plus 2 (2 to 17).
            if (br.Get(1)) {
                if (!pushByte(static_cast<std::uint8_t>(br.Get(8))))
                    return false;
            } else {
                std::size_t pos = br.Get(11);
                const int len = static_cast<int>(br.Get(4)) + 2;
                for (int i = 0; i < len && !out.Done(); ++i, pos = (pos + 1) & mask)
                    if (!pushByte(ring[pos]))
                        return false;
            }
            if (br.Overrun())
                break;
        }
    }
    // Running out of input ends the loop, and falling short of the declared size is then an error.
    // A refusing sink returns false with error unset, which Decode fills in.
    if (!out.Done()) {
        *error = QStringLiteral("packed data ends early");
        return false;
    }
    return true;
}

// ---- lh5 encoder -------------------------------------------------------------------------------

class BitWriter {
public:
    explicit BitWriter(QIODevice& out) : out_(out) { buf_.reserve(1 << 16); }
    // Appends the low n bits of v, most significant first; n must be below 32. Whole bytes leave
    // the accumulator at once, so fewer than 8 bits stay pending and higher accumulator bits can
    // be dropped.
    void Put(int n, std::uint32_t v)
    {
        if (n == 0)
            return;
        acc_ = (acc_ << n) | (v & ((1u << n) - 1));
        count_ += n;
        while (count_ >= 8) {
            count_ -= 8;
            buf_.push_back(static_cast<char>((acc_ >> count_) & 0xFF));
        }
        if (buf_.size() >= (1 << 16))
            Flush();
    }
    // Pads the last byte with zero bits and writes the rest; false if any write came up short.
    bool Finish()
    {
        if (count_ > 0)
            Put(8 - count_, 0);
        Flush();
        return ok_;
    }
    // Counts buffered bytes too, so the give-up check sees output before it reaches the device.
    std::uint64_t Written() const { return written_ + buf_.size(); }

private:
    void Flush()
    {
        if (!buf_.empty() && out_.write(buf_.data(), static_cast<qint64>(buf_.size())) != static_cast<qint64>(buf_.size()))
            ok_ = false;
        written_ += buf_.size();
        buf_.clear();
    }
    QIODevice& out_;
    std::vector<char> buf_;
    std::uint64_t acc_ = 0;
    int count_ = 0;
    std::uint64_t written_ = 0;
    bool ok_ = true;
};

// Code lengths (at most 16 bits) for the frequencies; returns the number of symbols used.
int MakeLengths(const std::uint32_t* freq, int n, std::uint8_t* len)
{
    std::fill(len, len + n, 0);
    std::vector<int> used;
    for (int i = 0; i < n; ++i)
        if (freq[i])
            used.push_back(i);
    // With 0 or 1 symbol used no lengths are set; the caller then sends the table as a single
    // symbol.
    if (used.size() < 2)
        return static_cast<int>(used.size());
    // Huffman tree depths.
    struct Node {
        std::uint64_t f;
        int id;
    };
    // The queue yields the lowest frequency first and, on ties, the lower id, so equal input
    // always gives equal lengths.
    auto cmp = [](const Node& a, const Node& b) { return a.f > b.f || (a.f == b.f && a.id > b.id); };
    std::priority_queue<Node, std::vector<Node>, decltype(cmp)> q(cmp);
    std::vector<int> parent(static_cast<std::size_t>(2 * n), -1);
    for (int s : used)
        q.push({ freq[s], s });
    int next = n;
    while (q.size() > 1) {
        const Node a = q.top();
        q.pop();
        const Node b = q.top();
        q.pop();
        parent[static_cast<std::size_t>(a.id)] = parent[static_cast<std::size_t>(b.id)] = next;
        q.push({ a.f + b.f, next++ });
    }
    std::array<int, 64> lenCount{};
    std::vector<int> depth(static_cast<std::size_t>(next), 0);
    // A parent is created after its children and so has a higher id. Walking ids downward from
    // just below the root therefore sets each node's depth after its parent's.
    for (int id = next - 2; id >= 0; --id)
        if (parent[static_cast<std::size_t>(id)] >= 0)
            depth[static_cast<std::size_t>(id)] = depth[static_cast<std::size_t>(parent[static_cast<std::size_t>(id)])] + 1;
    for (int s : used)
        ++lenCount[static_cast<std::size_t>(std::min(depth[static_cast<std::size_t>(s)], 16))];
    // Squeeze into 16 bits keeping the code complete.
    std::uint32_t cum = 0;
    // cum sums 2^(16 - l) over the lengths, and a complete code gives exactly 2^16; cutting deeper
    // leaves to 16 only raises it. Each pass drops one 16-bit leaf and splits the longest shorter
    // leaf into two leaves one bit longer. That keeps the leaf count and lowers cum by 1.
    for (int l = 16; l > 0; --l)
        cum += static_cast<std::uint32_t>(lenCount[static_cast<std::size_t>(l)]) << (16 - l);
    while (cum != (1u << 16)) {
        --lenCount[16];
        for (int l = 15; l > 0; --l)
            if (lenCount[static_cast<std::size_t>(l)]) {
                --lenCount[static_cast<std::size_t>(l)];
                lenCount[static_cast<std::size_t>(l + 1)] += 2;
                break;
            }
        --cum;
    }
    // Lengths go out shortest first to the most frequent symbols, ties in symbol order.
    // Frequencies {5, 0, 3, 1, 1} give lengths 1, 0, 2, 3, 3.
    std::stable_sort(used.begin(), used.end(), [&](int a, int b) { return freq[a] > freq[b]; });
    std::size_t k = 0;
    for (int l = 1; l <= 16; ++l)
        for (int c = 0; c < lenCount[static_cast<std::size_t>(l)]; ++c)
            len[used[k++]] = static_cast<std::uint8_t>(l);
    return static_cast<int>(used.size());
}

// Assigns canonical codes in the order HuffTable::Build decodes them, by length then by symbol
// index: lengths {1, 2, 3, 3} give 0, 10, 110, 111.
void MakeCodes(const std::uint8_t* len, int n, std::uint16_t* code)
{
    std::uint32_t c = 0;
    for (int l = 1; l <= 16; ++l) {
        for (int i = 0; i < n; ++i)
            if (len[i] == l)
                code[i] = static_cast<std::uint16_t>(c++);
        c <<= 1;
    }
}

class Lh5Encoder {
public:
    // The lh5 layout: an 8 KB window (13 bits) and 14 position symbols with their count in 4 bits.
    // A block holds at most 32768 codes, which keeps its 16-bit count in range.
    static constexpr int kDicBits = 13;
    static constexpr std::int64_t kDic = 1 << kDicBits;
    static constexpr int kNp = kDicBits + 1;
    static constexpr int kPbit = 4;
    static constexpr int kHashBits = 15;
    static constexpr int kMaxChain = 512;
    static constexpr std::size_t kBlockCodes = 32768;

    explicit Lh5Encoder(BitWriter& bw) : bw_(bw)
    {
        // head_ holds the newest position for each 15-bit hash of three bytes and prev_ the
        // previous position with the same hash, indexed by position modulo twice the window. Both
        // hold absolute positions, which buffer moves leave valid.
        head_.assign(std::size_t(1) << kHashBits, -1);
        prev_.assign(std::size_t(kDic) * 2, -1);
        buf_.resize(kBufSize);
    }

    bool Run(QIODevice& in, std::uint64_t size, std::uint64_t giveUpAt, std::uint16_t* crc, QString* error)
    {
        remainingIn_ = size;
        in_ = &in;
        if (!FillBuffer(error))
            return false;
        std::int64_t prevLen = 0, prevDist = 0;
        bool havePrev = false;
        // Lazy matching: the match found at a position is held one step. It is sent only if the
        // match at the next position is no longer; otherwise the held position goes out as a
        // literal and the newer match is held.
        while (pos_ < end_) {
            // Tops up the buffer when fewer than kMaxMatch + 1 bytes lie ahead, so a match can run
            // to its full length.
            if (end_ - pos_ < kMaxMatch + 1 && remainingIn_ > 0 && !FillBuffer(error))
                return false;
            std::int64_t len = 0, dist = 0;
            const std::int64_t avail = std::min<std::int64_t>(kMaxMatch, end_ - pos_);
            if (avail >= kThreshold)
                FindMatch(avail, prevLen, &len, &dist);
            Insert(pos_);
            if (havePrev) {
                if (prevLen >= kThreshold && len <= prevLen) {
                    Match(static_cast<int>(prevLen), prevDist);
                    // Positions inside the match are hashed and skipped.
                    for (std::int64_t k = 2; k < prevLen; ++k) {
                        ++pos_;
                        if (pos_ + 2 < end_)
                            Insert(pos_);
                    }
                    // Ends one past the match: entered with pos_ at P + 1 for a match at P, a
                    // length of 5 takes pos_ to P + 5.
                    ++pos_;
                    havePrev = false;
                    prevLen = 0;
                    // Reaching giveUpAt ends the run with false and error untouched; EncodeLh5
                    // then reports the bytes written so far.
                    if (bw_.Written() >= giveUpAt)
                        return false;
                    continue;
                }
                Literal(buf_[static_cast<std::size_t>(pos_ - 1 - base_)]);
            }
            prevLen = len;
            prevDist = dist;
            havePrev = true;
            ++pos_;
            if (bw_.Written() >= giveUpAt)
                return false;
        }
        // At the end of input the held position is sent and the last, partly filled block is
        // flushed.
        if (havePrev) {
            if (prevLen >= kThreshold)
                Match(static_cast<int>(prevLen), prevDist);
            else
                Literal(buf_[static_cast<std::size_t>(pos_ - 1 - base_)]);
        }
        SendBlock();
        *crc = crc_;
        return true;
    }

private:
    static constexpr std::size_t kBufSize = 1 << 18;

    std::uint32_t Hash(std::int64_t p) const
    {
        const std::uint8_t* s = &buf_[static_cast<std::size_t>(p - base_)];
        return ((static_cast<std::uint32_t>(s[0]) << 10) ^ (static_cast<std::uint32_t>(s[1]) << 5) ^ s[2]) &
               ((1u << kHashBits) - 1);
    }
    void Insert(std::int64_t p)
    {
        // With fewer than three bytes ahead, a position can be neither hashed nor start a match.
        if (end_ - p < kThreshold)
            return;
        const std::uint32_t h = Hash(p);
        prev_[static_cast<std::size_t>(p & (kDic * 2 - 1))] = head_[h];
        head_[h] = p;
    }
    void FindMatch(std::int64_t avail, std::int64_t prevLen, std::int64_t* bestLen, std::int64_t* bestDist)
    {
        const std::uint8_t* cur = &buf_[static_cast<std::size_t>(pos_ - base_)];
        std::int64_t cand = head_[Hash(pos_)];
        // Candidates must lie within the 8 KB window and still be in the buffer, so a distance
        // never exceeds kDic. After a held match of 32 or more bytes, the chain is walked only a
        // quarter as far.
        const std::int64_t limit = std::max<std::int64_t>(pos_ - kDic, base_);
        int chain = prevLen >= 32 ? kMaxChain / 4 : kMaxChain;
        std::int64_t best = kThreshold - 1;
        while (cand >= limit && cand < pos_ && chain-- > 0) {
            const std::uint8_t* m = &buf_[static_cast<std::size_t>(cand - base_)];
            // Testing byte best first rejects most candidates that could not beat the current
            // best. Only matches of at least 3 bytes are reported.
            if (m[best] == cur[best] && m[0] == cur[0] && m[1] == cur[1]) {
                std::int64_t l = 2;
                while (l < avail && m[l] == cur[l])
                    ++l;
                if (l > best) {
                    best = l;
                    *bestDist = pos_ - cand;
                    if (l >= avail)
                        break;
                }
            }
            cand = prev_[static_cast<std::size_t>(cand & (kDic * 2 - 1))];
        }
        if (best >= kThreshold)
            *bestLen = best;
    }

    bool FillBuffer(QString* error)
    {
        // Keep the dictionary behind the current position.
        const std::int64_t keep = std::max<std::int64_t>(base_, pos_ - kDic - 1);
        // One byte more than the window is kept so the held literal at pos_ - 1 stays readable;
        // the kept bytes move down and base_ advances.
        if (keep > base_) {
            const std::size_t drop = static_cast<std::size_t>(keep - base_);
            std::memmove(buf_.data(), buf_.data() + drop, static_cast<std::size_t>(end_ - keep));
            base_ = keep;
        }
        while (remainingIn_ > 0 && end_ - base_ < static_cast<std::int64_t>(kBufSize)) {
            const std::size_t room = kBufSize - static_cast<std::size_t>(end_ - base_);
            const qint64 want = static_cast<qint64>(std::min<std::uint64_t>(room, remainingIn_));
            char* dst = reinterpret_cast<char*>(buf_.data()) + (end_ - base_);
            const qint64 got = in_->read(dst, want);
            if (got <= 0) {
                *error = QStringLiteral("the file could not be read to its end");
                return false;
            }
            // The CRC covers the raw input as it is read, before any packing.
            crc_ = Crc16(crc_, dst, static_cast<std::size_t>(got));
            end_ += got;
            remainingIn_ -= static_cast<std::uint64_t>(got);
        }
        return true;
    }

    void Literal(std::uint8_t c)
    {
        codes_.push_back(c);
        ++cFreq_[c];
        if (codes_.size() >= kBlockCodes)
            SendBlock();
    }
    void Match(int len, std::int64_t dist)
    {
        const int c = len - kThreshold + 256;
        const std::uint32_t p = static_cast<std::uint32_t>(dist - 1);
        // A code packs the literal/length symbol in its low 9 bits and distance - 1 above them.
        codes_.push_back(static_cast<std::uint32_t>(c) | (p << 9));
        ++cFreq_[c];
        ++pFreq_[PCode(p)];
        if (codes_.size() >= kBlockCodes)
            SendBlock();
    }
    // Bit length of p, used as the position symbol: 0 for 0, 1 for 1, 4 for 13. Its top bit is
    // implied, so only the pc - 1 lower bits are sent.
    static int PCode(std::uint32_t p)
    {
        int c = 0;
        while (p) {
            ++c;
            p >>= 1;
        }
        return c;
    }

    // Counts code-length symbols for the c lengths exactly as WriteCLen will send them. Trailing
    // zero lengths are dropped, since the sent count n covers them.
    void CountTFreq(std::uint32_t* tFreq)
    {
        int n = kNc;
        while (n > 0 && cLen_[n - 1] == 0)
            --n;
        for (int i = 0; i < n;) {
            const int k = cLen_[i++];
            if (k == 0) {
                int count = 1;
                while (i < n && cLen_[i] == 0) {
                    ++i;
                    ++count;
                }
                // Runs of 1 or 2 zeros go as single symbol 0s, 3 to 18 as symbol 1 with 4 bits,
                // and 20 or more as symbol 2 with 9 bits. A run of 19 exceeds symbol 1's range, so
                // it goes as one symbol 0 plus a run of 18.
                if (count <= 2)
                    tFreq[0] += static_cast<std::uint32_t>(count);
                else if (count <= 18)
                    ++tFreq[1];
                else if (count == 19) {
                    ++tFreq[0];
                    ++tFreq[1];
                } else
                    ++tFreq[2];
            } else {
                ++tFreq[k + 2];
            }
        }
    }
    void WritePtLen(const std::uint8_t* len, int n, int nbit, int special)
    {
        while (n > 0 && len[n - 1] == 0)
            --n;
        bw_.Put(nbit, static_cast<std::uint32_t>(n));
        for (int i = 0; i < n;) {
            const int k = len[i++];
            // Lengths up to 6 take 3 bits. A longer length k is 111, then k - 7 further ones and a
            // closing 0, written as the k - 3 bits of 2^(k - 3) - 2; for example, 8 becomes 11110.
            if (k <= 6)
                bw_.Put(3, static_cast<std::uint32_t>(k));
            else
                bw_.Put(k - 3, (1u << (k - 3)) - 2);
            // After the special-th length, the zero lengths among indexes 3 to 5 are skipped and
            // their count, 0 to 3, is sent in 2 bits.
            if (i == special) {
                while (i < 6 && len[i] == 0)
                    ++i;
                bw_.Put(2, static_cast<std::uint32_t>((i - 3) & 3));
            }
        }
    }
    void WriteCLen(const std::uint8_t* tLen, const std::uint16_t* tCode)
    {
        int n = kNc;
        while (n > 0 && cLen_[n - 1] == 0)
            --n;
        bw_.Put(kCbit, static_cast<std::uint32_t>(n));
        for (int i = 0; i < n;) {
            const int k = cLen_[i++];
            if (k == 0) {
                int count = 1;
                while (i < n && cLen_[i] == 0) {
                    ++i;
                    ++count;
                }
                if (count <= 2) {
                    for (int j = 0; j < count; ++j)
                        bw_.Put(tLen[0], tCode[0]);
                } else if (count <= 18) {
                    bw_.Put(tLen[1], tCode[1]);
                    bw_.Put(4, static_cast<std::uint32_t>(count - 3));
                } else if (count == 19) {
                    bw_.Put(tLen[0], tCode[0]);
                    bw_.Put(tLen[1], tCode[1]);
                    bw_.Put(4, 15);
                } else {
                    bw_.Put(tLen[2], tCode[2]);
                    bw_.Put(kCbit, static_cast<std::uint32_t>(count - 20));
                }
            } else {
                bw_.Put(tLen[k + 2], tCode[k + 2]);
            }
        }
    }

    void SendBlock()
    {
        if (codes_.empty())
            return;
        std::array<std::uint16_t, kNc> cCode{};
        const int cUsed = MakeLengths(cFreq_.data(), kNc, cLen_.data());
        // Writes the block in the order StaticDecoder reads it: code count, code-length table,
        // literal/length lengths, position table, then the codes.
        bw_.Put(16, static_cast<std::uint32_t>(codes_.size()));
        if (cUsed >= 2) {
            MakeCodes(cLen_.data(), kNc, cCode.data());
            std::array<std::uint32_t, kNt> tFreq{};
            CountTFreq(tFreq.data());
            std::array<std::uint8_t, kNt> tLen{};
            std::array<std::uint16_t, kNt> tCode{};
            const int tUsed = MakeLengths(tFreq.data(), kNt, tLen.data());
            if (tUsed >= 2) {
                MakeCodes(tLen.data(), kNt, tCode.data());
                WritePtLen(tLen.data(), kNt, kTbit, 3);
            } else {
                // With one code-length symbol, its table is sent as count 0 plus that symbol. tLen
                // stays all zero, so WriteCLen's code-length codes take no bits, matching the
                // decoder's single-symbol table. The modulo keeps the value in range if no symbol
                // was counted.
                int root = 0;
                while (root < kNt && !tFreq[static_cast<std::size_t>(root)])
                    ++root;
                bw_.Put(kTbit, 0);
                bw_.Put(kTbit, static_cast<std::uint32_t>(root % kNt));
            }
            WriteCLen(tLen.data(), tCode.data());
        } else {
            // With one literal/length symbol, both tables are sent as single symbols and cLen_ is
            // cleared, so each code in the block takes no bits.
            int root = 0;
            while (root < kNc && !cFreq_[static_cast<std::size_t>(root)])
                ++root;
            bw_.Put(kTbit, 0);
            bw_.Put(kTbit, 0);
            bw_.Put(kCbit, 0);
            bw_.Put(kCbit, static_cast<std::uint32_t>(root));
            cLen_.fill(0);
        }
        std::array<std::uint8_t, kNp> pLen{};
        std::array<std::uint16_t, kNp> pCode{};
        const int pUsed = MakeLengths(pFreq_.data(), kNp, pLen.data());
        if (pUsed >= 2) {
            MakeCodes(pLen.data(), kNp, pCode.data());
            WritePtLen(pLen.data(), kNp, kPbit, -1);
        } else {
            // A block without matches has no position counts, so the search ends at kNp and the
            // modulo sends symbol 0.
            int root = 0;
            while (root < kNp && !pFreq_[static_cast<std::size_t>(root)])
                ++root;
            bw_.Put(kPbit, 0);
            bw_.Put(kPbit, static_cast<std::uint32_t>(root % kNp));
        }
        for (const std::uint32_t code : codes_) {
            const int c = static_cast<int>(code & 0x1FF);
            bw_.Put(cLen_[static_cast<std::size_t>(c)], cCode[static_cast<std::size_t>(c)]);
            if (c >= 256) {
                const std::uint32_t p = code >> 9;
                const int pc = PCode(p);
                bw_.Put(pLen[static_cast<std::size_t>(pc)], pCode[static_cast<std::size_t>(pc)]);
                // Put keeps only the low pc - 1 bits, dropping p's implied top bit.
                if (pc > 1)
                    bw_.Put(pc - 1, p);
            }
        }
        // Counts restart for each block, while the hash chains and window carry over.
        codes_.clear();
        cFreq_.fill(0);
        pFreq_.fill(0);
    }

    BitWriter& bw_;
    QIODevice* in_ = nullptr;
    std::uint64_t remainingIn_ = 0;
    std::vector<std::uint8_t> buf_;
    std::int64_t base_ = 0, pos_ = 0, end_ = 0; // absolute positions; buf_[0] holds base_
    std::vector<std::int64_t> head_, prev_;
    std::uint16_t crc_ = 0;
    std::vector<std::uint32_t> codes_;
    std::array<std::uint32_t, kNc> cFreq_{};
    std::array<std::uint32_t, kNp> pFreq_{};
    std::array<std::uint8_t, kNc> cLen_{};
};

} // namespace

bool Decode(Method method, QIODevice& in, std::uint64_t packedSize, std::uint64_t size, const Sink& sink,
            std::uint16_t* crc, QString* error)
{
    Output out(sink, size);
    bool ok = true;
    // Stored data bypasses Output and the bit reader: exactly size bytes are copied to the sink,
    // with the CRC taken along the way.
    if (method == Method::Stored) {
        if (packedSize != size) {
            *error = QStringLiteral("stored member whose sizes differ");
            return false;
        }
        std::vector<char> buf(1 << 16);
        std::uint64_t left = size;
        std::uint16_t c = 0;
        while (left > 0) {
            const qint64 want = static_cast<qint64>(std::min<std::uint64_t>(left, buf.size()));
            const qint64 got = in.read(buf.data(), want);
            if (got <= 0) {
                *error = QStringLiteral("packed data ends early");
                return false;
            }
            c = Crc16(c, buf.data(), static_cast<std::size_t>(got));
            if (!sink(reinterpret_cast<const std::uint8_t*>(buf.data()), static_cast<std::size_t>(got))) {
                *error = QStringLiteral("output refused");
                return false;
            }
            left -= static_cast<std::uint64_t>(got);
        }
        *crc = c;
        return true;
    }
    // The bit reader stops at packedSize, so decoding never reads into the data that follows this
    // member.
    auto br = std::make_unique<BitReader>(in, packedSize);
    switch (method) {
    case Method::Lh4:
    case Method::Lh5:
    case Method::Lh6:
    case Method::Lh7: {
        auto d = std::make_unique<StaticDecoder>(*br, DictionaryBits(method));
        ok = d->Run(out, error);
        break;
    }
    case Method::Lh1: {
        auto d = std::make_unique<DynamicDecoder>(*br);
        ok = d->Run(out, error);
        break;
    }
    case Method::Lzs:
    case Method::Lz5:
        ok = DecodeLzss(*br, out, method == Method::Lz5, error);
        break;
    default:
        *error = QStringLiteral("unknown method");
        return false;
    }
    // A refusing sink may leave the decoder's message unset, so the message is replaced here.
    if (out.failed && ok == false)
        *error = QStringLiteral("output refused");
    *crc = out.Crc();
    return ok;
}

bool EncodeLh5(QIODevice& in, std::uint64_t size, QIODevice& out, std::uint64_t giveUpAt, std::uint64_t* packed,
               std::uint16_t* crc, QString* error)
{
    BitWriter bw(out);
    auto enc = std::make_unique<Lh5Encoder>(bw);
    *crc = 0;
    // On give-up or a read failure, packed reports what was written so far, and the output is not
    // padded.
    if (!enc->Run(in, size, giveUpAt, crc, error)) {
        *packed = bw.Written();
        return false;
    }
    if (!bw.Finish()) {
        *error = QStringLiteral("the archive could not be written");
        return false;
    }
    *packed = bw.Written();
    // Success needs the packed size to stay below giveUpAt; otherwise the result is false with
    // error untouched.
    return *packed < giveUpAt;
}

} // namespace nubo::lha
