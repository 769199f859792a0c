/*
 * Both entry points use spawn, which builds argv, points the child's standard streams at /dev/null
 * and starts it with posix_spawnp in this process's environment; run waits for the exit code,
 * start leaves the wait to a background thread.
 */
#include "platform/ProcessLauncher.h"

#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <vector>

extern char** environ;

namespace ProcessLauncher
{
namespace
{
// Everything the child needs is prepared here, in the parent.
pid_t spawn (const juce::StringArray& arguments)
{
    if (arguments.isEmpty())
        return -1;

    // texts owns the strings that argv points into, so it must outlive the posix_spawnp call.
    std::vector<std::string> texts;

    for (const auto& argument : arguments)
        texts.push_back (argument.toStdString());

    std::vector<char*> argv;

    for (auto& text : texts)
        argv.push_back (text.data());

    argv.push_back (nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);

    // Descriptor 0 is opened for reading, 1 and 2 for writing.
    for (int fd = 0; fd <= 2; ++fd)
        posix_spawn_file_actions_addopen (&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);

    pid_t pid = -1;
    auto started = ::posix_spawnp (&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy (&actions);
    return started ? pid : -1;
}

int waitForExitCode (pid_t pid)
{
    int status = 0;

    // A wait interrupted by a signal is retried; any other failure gives -1.
    while (::waitpid (pid, &status, 0) < 0)
        if (errno != EINTR)
            return -1;

    // A child ended by a signal reports -1, the same as one that never started.
    return WIFEXITED (status) ? WEXITSTATUS (status) : -1;
}
}

int run (const juce::StringArray& arguments)
{
    auto pid = spawn (arguments);
    return pid > 0 ? waitForExitCode (pid) : -1;
}

bool start (const juce::StringArray& arguments)
{
    auto pid = spawn (arguments);

    if (pid <= 0)
        return false;

    // Reaped so that it does not linger as a zombie.
    juce::Thread::launch ([pid] { waitForExitCode (pid); });
    return true;
}
}
