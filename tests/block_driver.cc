// Runs one of the tools with a chosen input block size, so that the
// end-to-end cases can be checked at every block boundary:
//   block_driver BLOCK_SIZE PROGRAM ARGS...
// PROGRAM's file name picks the tool; the tool sees PROGRAM ARGS... as its
// command line.

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "cardroll.h"
#include "dialroll.h"
#include "mailroll.h"

int main(int argc, char* argv[])
{
    if (argc < 3) {
        (void)std::fputs("usage: block_driver BLOCK_SIZE PROGRAM ARGS...\n", stderr);
        return 2;
    }
    cdf::RunOptions options;
    options.block_size = std::strtoul(argv[1], nullptr, 10);
    std::string_view program = argv[2];
    program.remove_prefix(program.find_last_of('/') + 1);
    if (program == "mailroll")
        return mailroll_main(argc - 2, argv + 2, options);
    if (program == "dialroll")
        return dialroll_main(argc - 2, argv + 2, options);
    if (program == "cardroll")
        return cardroll_main(argc - 2, argv + 2, options);
    (void)std::fprintf(stderr, "block_driver: unknown program %s\n", argv[2]);
    return 2;
}
