/*
 * Hands the command line to vcardroll_main and returns its result.
 */
#include "vcardroll.h"

int main(int argc, char* argv[])
{
    return vcardroll_main(argc, argv);
}
