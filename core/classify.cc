#include "classify.h"

#include "kernels.h"

namespace cdf {

Kernel best_kernel()
{
#ifdef CDF_X86_KERNELS
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi2"))
        return Kernel::avx2;
    return Kernel::sse2;
#else
    return Kernel::plain;
#endif
}

const char* kernel_name(Kernel kernel)
{
    switch (kernel) {
    case Kernel::avx2:
        return "avx2";
    case Kernel::sse2:
        return "sse2";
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
    (void)kernel;
    classify_plain(data, size, index);
}

} // namespace cdf
