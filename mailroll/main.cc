/*
 * Passes the process's command line to mailroll_main unchanged, with default run options.
 */
#include "mailroll.h"

int main(int argc, char* argv[])
{
    return mailroll_main(argc, argv);
}
