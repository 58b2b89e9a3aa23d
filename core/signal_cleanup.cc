#include "signal_cleanup.h"

#include <array>
#include <atomic>
#include <csignal>
#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace cdf {

namespace {

// The files to remove: the output of -o and a card file of --each, at
// most, each a name and the descriptor open on it. A handler reads them
// while the run may change them, so each is an atomic that the handler
// loads once.
struct Removed {
    std::atomic<const FileName::value_type*> name{nullptr};
    std::atomic<int> fd{-1};
};
std::array<Removed, 4> removed;
static_assert(std::atomic<const FileName::value_type*>::is_always_lock_free);

void remove_each()
{
    for (Removed& file : removed) {
        const FileName::value_type* name = file.name.load();
        if (name == nullptr)
            continue;
#ifdef _WIN32
        // Windows removes no file that is open.
        _close(file.fd.load());
        _wunlink(name);
#else
        ::unlink(name);
#endif
    }
}

#ifdef _WIN32

BOOL WINAPI remove_and_end(DWORD event)
{
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT || event == CTRL_CLOSE_EVENT)
        remove_each();
    // The default handler then ends the process.
    return FALSE;
}

void catch_signals()
{
    SetConsoleCtrlHandler(remove_and_end, TRUE);
}

#else

constexpr std::array ending_signals = {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGXFSZ};

sigset_t ending_set()
{
    sigset_t set;
    sigemptyset(&set);
    for (int signal : ending_signals)
        sigaddset(&set, signal);
    return set;
}

extern "C" void remove_and_end(int signal)
{
    remove_each();
    // The signal, blocked while its handler runs, ends the process with
    // the default action as soon as the handler returns.
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    ::sigaction(signal, &action, nullptr);
    static_cast<void>(::raise(signal));
}

void catch_signals()
{
    struct sigaction action = {};
    action.sa_handler = remove_and_end;
    // One handler at a time: the others wait until it has ended the run.
    action.sa_mask = ending_set();
    for (int signal : ending_signals) {
        struct sigaction old = {};
        if (::sigaction(signal, nullptr, &old) == 0 && old.sa_handler != SIG_IGN)
            ::sigaction(signal, &action, nullptr);
    }
}

#endif

} // namespace

void remove_on_signal(const FileName& name, int fd)
{
    static const bool caught = (catch_signals(), true);
    static_cast<void>(caught);
    for (Removed& file : removed) {
        if (file.name.load() == nullptr) {
            file.fd.store(fd);
            file.name.store(name.c_str());
            return;
        }
    }
}

void forget_on_signal(const FileName& name)
{
    for (Removed& file : removed)
        if (file.name.load() == name.c_str())
            file.name.store(nullptr);
}

#ifdef _WIN32

SignalsHeld::SignalsHeld() = default;
SignalsHeld::~SignalsHeld() = default;

#else

SignalsHeld::SignalsHeld()
{
    sigset_t ending = ending_set();
    ::sigprocmask(SIG_BLOCK, &ending, &before_);
}

SignalsHeld::~SignalsHeld()
{
    ::sigprocmask(SIG_SETMASK, &before_, nullptr);
}

#endif

} // namespace cdf
