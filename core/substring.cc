/*
 * Prepares the data the vector search compares with.
 */
#include "substring.h"

#include <algorithm>

namespace cdf {

Substring::Substring(std::string_view wanted) : wanted_(wanted)
{
#ifdef __SSE2__
    if (wanted.empty() || wanted.size() > width)
        return;
    first_ = _mm_set1_epi8(wanted.front());
    last_ = _mm_set1_epi8(wanted.back());
    char whole[width] = {};
    std::copy(wanted.begin(), wanted.end(), whole);
    whole_ = load(whole);
    // One bit per wanted byte: 4 bytes give 0xF, 16 give 0xFFFF.
    whole_bits_ = (std::uint32_t{1} << wanted.size()) - 1;
#endif
}

} // namespace cdf
