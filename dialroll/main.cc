/*
 * Hands the command line to dialroll_main with default run options.
 */
#include "dialroll.h"

int main(int argc, char* argv[])
{
    return dialroll_main(argc, argv);
}
