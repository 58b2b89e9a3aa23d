// Runs one tool in-process with a chosen input block size and classifying
// kernel, so that the end-to-end cases can be checked at every block
// boundary and with every kernel; built once for each tool:
//   TOOL_driver BLOCK_SIZE KERNEL PROGRAM ARGS...
// KERNEL is a kernel's name or best; the tool sees PROGRAM ARGS... as its
// command line. `TOOL_driver --best-kernel` names the kernel this machine
// runs by default; `TOOL_driver --can-run KERNEL` exits 0 when this build
// has KERNEL and this machine can run it, else 77 with a message, so that
// its tests are skipped rather than run with another kernel; and
// `TOOL_driver --tested KERNEL...` fails, naming it, for a kernel of this
// build that is not among those the tests were made for.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include TOOL_HEADER

namespace {

const cdf::Kernel* chosen_kernel(std::string_view name)
{
    return name == "best" ? &cdf::best_kernel() : cdf::kernel_named(name);
}

std::string best_name()
{
    return std::string(cdf::best_kernel().name);
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc == 2 && argv[1] == std::string_view("--best-kernel")) {
        (void)std::puts(best_name().c_str());
        return 0;
    }
    if (argc >= 2 && argv[1] == std::string_view("--tested")) {
        int untested = 0;
        for (const cdf::Kernel& kernel : cdf::kernels()) {
            if (std::find(argv + 2, argv + argc, kernel.name) == argv + argc) {
                (void)std::fprintf(stderr, "TOOL_driver: no tests run the %.*s kernel\n",
                    static_cast<int>(kernel.name.size()), kernel.name.data());
                untested = 1;
            }
        }
        return untested;
    }
    if (argc < 3) {
        (void)std::fputs("usage: TOOL_driver BLOCK_SIZE KERNEL PROGRAM ARGS...\n"
                         "       TOOL_driver --can-run KERNEL\n",
            stderr);
        return 2;
    }
    const cdf::Kernel* kernel = chosen_kernel(argv[2]);
    if (argv[1] == std::string_view("--can-run")) {
        if (kernel && kernel->can_run())
            return 0;
        (void)std::printf("skipped: %s the %s kernel (its best is %s)\n",
            kernel ? "this machine can't run" : "this build has no", argv[2], best_name().c_str());
        return 77;
    }
    if (!kernel) {
        (void)std::fprintf(stderr, "TOOL_driver: unknown kernel %s\n", argv[2]);
        return 2;
    }
    if (argc < 4) {
        (void)std::fputs("usage: TOOL_driver BLOCK_SIZE KERNEL PROGRAM ARGS...\n", stderr);
        return 2;
    }
    cdf::RunOptions options;
    options.block_size = std::strtoul(argv[1], nullptr, 10);
    options.kernel = kernel;
    return TOOL_MAIN(argc - 3, argv + 3, options);
}
