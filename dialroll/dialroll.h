#pragma once

#include "run.h"

// Runs DIALROLL with its command line; gives the exit status.
int dialroll_main(int argc, char* argv[], const cdf::RunOptions& options = {});
