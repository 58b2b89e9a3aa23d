#pragma once

// The new files of -o and of a folder of cards must not outlive a run that
// a signal ends (Ctrl-C, kill, a lost terminal, a broken pipe, a file-size
// limit), as they don't outlive a failure. The signals that end a run are
// caught once a file is named here: the handler removes each file named,
// with nothing but async-signal-safe calls, then ends the process by the
// same signal again, so that its status is the signal's, as a shell
// expects. A signal that was ignored when the run began stays ignored.
// SIGKILL can't be caught; such a file, named .FILE.XXXXXX beside FILE,
// then stays behind. On Windows, Ctrl-C, Ctrl-Break and a closed console
// window do the same through a console control handler.

#include <csignal>
#include <string>

namespace cdf {

#ifdef _WIN32
using FileName = std::wstring;
#else
using FileName = std::string;
#endif

// Has a signal that ends the run remove the file `name`, open on `fd`,
// until forget_on_signal(name). `name` is held, not copied: it must stay
// as it is until then.
void remove_on_signal(const FileName& name, int fd);
void forget_on_signal(const FileName& name);

// Holds back the signals that end a run while it lives, so that a file is
// made and named to remove_on_signal() before one can end the run. Not on
// Windows, whose console handler runs beside the run.
class SignalsHeld {
public:
    SignalsHeld();
    ~SignalsHeld();
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
#ifndef _WIN32
    sigset_t before_;
#endif
};

} // namespace cdf
