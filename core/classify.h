#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "block_index.h"

namespace cdf {

// A way of classifying a block into a BlockIndex: with AVX2 and BMI2, with
// SSE2 (every x86-64 machine), with NEON (every 64-bit ARM machine), or
// eight bytes at a time in a word (every machine). All give the same index.
struct Kernel {
    std::string_view name;
    // Whether this machine has the instructions that the kernel needs.
    bool (*can_run)();
    // Fills `index` for the `size` bytes at `data`; nothing at or behind a
    // Ctrl-Z is indexed. `index` has room for at least `size` bytes.
    void (*classify)(const char* data, std::size_t size, BlockIndex& index);
};

// Every kernel of this build, the best first; the last is the plain one,
// which runs on every machine.
std::span<const Kernel> kernels();
// The best kernel this machine can run.
const Kernel& best_kernel();
const Kernel& plain_kernel();
// The kernel of this build called `name`, or nullptr.
const Kernel* kernel_named(std::string_view name);

} // namespace cdf
