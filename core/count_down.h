#pragma once

#include <cstddef>

namespace cdf {

// Calls step(k) for k = n, n - 1, ..., 1: the last eight calls laid out in
// full, each with its k as a constant, so that a short run has no loop to
// count.
template <class Step> [[gnu::always_inline]] inline void count_down(std::size_t n, Step step)
{
    switch (n) {
    default:
        for (; n > 8; --n)
            step(n);
        [[fallthrough]];
    case 8:
        step(8);
        [[fallthrough]];
    case 7:
        step(7);
        [[fallthrough]];
    case 6:
        step(6);
        [[fallthrough]];
    case 5:
        step(5);
        [[fallthrough]];
    case 4:
        step(4);
        [[fallthrough]];
    case 3:
        step(3);
        [[fallthrough]];
    case 2:
        step(2);
        [[fallthrough]];
    case 1:
        step(1);
        [[fallthrough]];
    case 0:
        break;
    }
}

} // namespace cdf
