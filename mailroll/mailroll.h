#pragma once

#include "run.h"

// Runs MAILROLL with its command line; gives the exit status.
int mailroll_main(int argc, char* argv[], const cdf::RunOptions& options = {});
