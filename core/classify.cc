#include "classify.h"

#include <algorithm>

#include "kernels.h"

namespace cdf {

namespace {

bool runs_anywhere()
{
    return true;
}

#ifdef CDF_X86_KERNELS
// Asked here, in code built for every x86-64 machine, not in the AVX2
// kernel's own source, which may hold AVX2 instructions anywhere.
bool has_avx2_and_bmi2()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi2");
}
#endif

// Every kernel of this build, the best first, the plain one last.
constexpr Kernel table[] = {
#ifdef CDF_X86_KERNELS
    {"avx2", has_avx2_and_bmi2, classify_avx2},
    {"sse2", runs_anywhere, classify_sse2},
#endif
#ifdef CDF_NEON_KERNEL
    {"neon", runs_anywhere, classify_neon},
#endif
    {"plain", runs_anywhere, classify_plain},
};

} // namespace

std::span<const Kernel> kernels()
{
    return table;
}

const Kernel& best_kernel()
{
    return *std::find_if(
        std::begin(table), std::end(table), [](const Kernel& kernel) { return kernel.can_run(); });
}

const Kernel& plain_kernel()
{
    return table[std::size(table) - 1];
}

const Kernel* kernel_named(std::string_view name)
{
    for (const Kernel& kernel : table)
        if (kernel.name == name)
            return &kernel;
    return nullptr;
}

} // namespace cdf
