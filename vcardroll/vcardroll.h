#pragma once

#include "run.h"

// Runs VCARDROLL with its command line; gives the exit status.
int vcardroll_main(int argc, char* argv[], const cdf::RunOptions& options = {});
