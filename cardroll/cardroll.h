#pragma once

#include "run.h"

// Runs CARDROLL with its command line; gives the exit status.
int cardroll_main(int argc, char* argv[], const cdf::RunOptions& options = {});
