// Runs one tool in-process with a chosen input block size and classifying
// kernel, so that the end-to-end cases can be checked at every block
// boundary and with every kernel; built once for each tool:
//   TOOL_driver BLOCK_SIZE KERNEL PROGRAM ARGS...
// KERNEL is plain, sse2, avx2, neon or best; the tool sees PROGRAM ARGS... as its
// command line. `TOOL_driver --best-kernel` names the kernel this machine
// runs by default; `TOOL_driver --can-run KERNEL` exits 0 when this machine
// can run KERNEL, else 77 with a message, so that its tests are skipped
// rather than run with another kernel.

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>

#include TOOL_HEADER

namespace {

std::optional<cdf::Kernel> kernel_named(std::string_view name)
{
    if (name == "best")
        return cdf::best_kernel();
    for (cdf::Kernel kernel : cdf::all_kernels)
        if (name == cdf::kernel_name(kernel))
            return kernel;
    return std::nullopt;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc == 2 && argv[1] == std::string_view("--best-kernel")) {
        (void)std::puts(cdf::kernel_name(cdf::best_kernel()));
        return 0;
    }
    if (argc < 3) {
        (void)std::fputs("usage: TOOL_driver BLOCK_SIZE KERNEL PROGRAM ARGS...\n"
                         "       TOOL_driver --can-run KERNEL\n",
            stderr);
        return 2;
    }
    std::optional<cdf::Kernel> kernel = kernel_named(argv[2]);
    if (!kernel) {
        (void)std::fprintf(stderr, "TOOL_driver: unknown kernel %s\n", argv[2]);
        return 2;
    }
    if (argv[1] == std::string_view("--can-run")) {
        if (cdf::can_run(*kernel))
            return 0;
        (void)std::printf("skipped: this machine can't run the %s kernel (its best is %s)\n", argv[2],
            cdf::kernel_name(cdf::best_kernel()));
        return 77;
    }
    if (argc < 4) {
        (void)std::fputs("usage: TOOL_driver BLOCK_SIZE KERNEL PROGRAM ARGS...\n", stderr);
        return 2;
    }
    cdf::RunOptions options;
    options.block_size = std::strtoul(argv[1], nullptr, 10);
    options.kernel = *kernel;
    return TOOL_MAIN(argc - 3, argv + 3, options);
}
