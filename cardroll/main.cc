/*
 * Passes the command line to cardroll_main() and exits with its status.
 */
#include "cardroll.h"

int main(int argc, char* argv[])
{
    return cardroll_main(argc, argv);
}
