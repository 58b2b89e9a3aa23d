#include "classify.h"

#include "kernels.h"

namespace cdf {

bool is_built(Kernel kernel)
{
    switch (kernel) {
    case Kernel::sse2:
    case Kernel::avx2:
#ifdef CDF_X86_KERNELS
        return true;
#else
        return false;
#endif
    case Kernel::neon:
#ifdef CDF_NEON_KERNEL
        return true;
#else
        return false;
#endif
    case Kernel::plain:
        break;
    }
    return true;
}

bool can_run(Kernel kernel)
{
#ifdef CDF_X86_KERNELS
    if (kernel == Kernel::avx2) {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi2");
    }
#endif
    return is_built(kernel);
}

Kernel best_kernel()
{
    for (Kernel kernel : {Kernel::avx2, Kernel::sse2, Kernel::neon})
        if (can_run(kernel))
            return kernel;
    return Kernel::plain;
}

const char* kernel_name(Kernel kernel)
{
    switch (kernel) {
    case Kernel::avx2:
        return "avx2";
    case Kernel::sse2:
        return "sse2";
    case Kernel::neon:
        return "neon";
    case Kernel::plain:
        break;
    }
    return "plain";
}

void classify(Kernel kernel, const char* data, std::size_t size, BlockIndex& index)
{
#ifdef CDF_X86_KERNELS
    if (kernel == Kernel::avx2)
        return classify_avx2(data, size, index);
    if (kernel == Kernel::sse2)
        return classify_sse2(data, size, index);
#endif
#ifdef CDF_NEON_KERNEL
    if (kernel == Kernel::neon)
        return classify_neon(data, size, index);
#endif
    (void)kernel;
    classify_plain(data, size, index);
}

} // namespace cdf
