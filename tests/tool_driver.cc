// Runs one tool in-process with a chosen input block size and classifying
// kernel, so that the end-to-end cases can be checked at every block
// boundary and with every kernel; built once for each tool:
//   TOOL_driver BLOCK_SIZE KERNEL PROGRAM ARGS...
// KERNEL is plain, sse2, avx2 or best; the tool sees PROGRAM ARGS... as its
// command line. `TOOL_driver --best-kernel` names the kernel this machine
// runs by default.

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include TOOL_HEADER

int main(int argc, char* argv[])
{
    if (argc == 2 && argv[1] == std::string_view("--best-kernel")) {
        (void)std::puts(cdf::kernel_name(cdf::best_kernel()));
        return 0;
    }
    if (argc < 4) {
        (void)std::fputs("usage: TOOL_driver BLOCK_SIZE KERNEL PROGRAM ARGS...\n", stderr);
        return 2;
    }
    cdf::RunOptions options;
    options.block_size = std::strtoul(argv[1], nullptr, 10);
    std::string_view kernel = argv[2];
    if (kernel == "plain")
        options.kernel = cdf::Kernel::plain;
    else if (kernel == "sse2")
        options.kernel = cdf::Kernel::sse2;
    else if (kernel == "avx2")
        options.kernel = cdf::Kernel::avx2;
    else if (kernel != "best") {
        (void)std::fprintf(stderr, "TOOL_driver: unknown kernel %s\n", argv[2]);
        return 2;
    }
    return TOOL_MAIN(argc - 3, argv + 3, options);
}
