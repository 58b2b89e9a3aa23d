// The kernel of every machine: the masks eight bytes at a time in a 64-bit
// word, with no instructions beyond the C++ ones.

#include "classify_chunk.h"
#include "kernels.h"

namespace cdf {

namespace {

constexpr std::uint64_t low_bits = 0x7F7F7F7F7F7F7F7FULL;

// Bit i says whether byte i of `word` (in memory order) is `byte`.
unsigned byte_mask(std::uint64_t word, unsigned char byte)
{
    std::uint64_t x = word ^ (0x0101010101010101ULL * byte);
    // The high bit of each byte of `zero` is set where x has a zero byte,
    // exactly: no carry crosses from one byte to the next.
    std::uint64_t zero = ~(((x & low_bits) + low_bits) | x | low_bits);
    // Gathers the eight high bits into the top byte.
    return static_cast<unsigned>(((zero >> 7) * 0x0102040810204080ULL) >> 56);
}

// The masks eight bytes at a time; the rare bytes of all chunks gather in
// one word.
class PlainKernel {
public:
    ChunkMasks operator()(const char* chunk)
    {
        std::uint64_t line_feed = 0;
        std::uint64_t cr = 0;
        std::uint64_t quote = 0;
        std::uint64_t comma = 0;
        std::uint64_t ctrl_z = 0;
        for (std::size_t i = 0; i < 8; ++i) {
            // Byte k of the chunk's part in bits 8k to 8k + 7.
            std::uint64_t word;
            std::memcpy(&word, chunk + 8 * i, sizeof word);
            if constexpr (std::endian::native == std::endian::big)
                word = __builtin_bswap64(word);
            std::size_t shift = 8 * i;
            line_feed |= std::uint64_t{byte_mask(word, '\n')} << shift;
            cr |= std::uint64_t{byte_mask(word, '\r')} << shift;
            quote |= std::uint64_t{byte_mask(word, '"')} << shift;
            comma |= std::uint64_t{byte_mask(word, ',')} << shift;
            ctrl_z |= std::uint64_t{byte_mask(word, 0x1a)} << shift;
        }
        // The masks one and two places on take their last bits from the
        // two bytes behind the chunk.
        auto is = [&](std::size_t i, char c) { return std::uint64_t{chunk[i] == c}; };
        std::uint64_t next_line_feed = line_feed >> 1 | is(64, '\n') << 63;
        std::uint64_t next_comma = comma >> 1 | is(64, ',') << 63;
        std::uint64_t after_next_quote = quote >> 2 | is(64, '"') << 62 | is(65, '"') << 63;
        rare_ |= (cr & ~next_line_feed) | ctrl_z;
        return ChunkMasks{line_feed, quote & next_comma & after_next_quote};
    }
    bool saw_rare() const { return rare_ != 0; }

private:
    std::uint64_t rare_ = 0;
};

} // namespace

void classify_plain(const char* data, std::size_t size, BlockIndex& index)
{
    index_block(data, size, index, PlainKernel{});
}

} // namespace cdf
