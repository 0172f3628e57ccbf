/*
 * Tries the programs in order on Linux and stops at the first whose exec succeeds. startOne()
 * makes one attempt and tells a failed exec, after which startDetached() tries the next name, from
 * a failed pipe or fork, which ends the search with false.
 */
#include "DetachedProcess.h"

#if JUCE_LINUX
 #include <cerrno>
 #include <fcntl.h>
 #include <sys/wait.h>
 #include <unistd.h>
 #include <string>
#endif

namespace ostrel
{

#if JUCE_LINUX
namespace
{
    enum class Start { started, missing, failed };

    Start startOne (const std::string& program, const std::string& argument)
    {
        int execReport[2];

        if (pipe2 (execReport, O_CLOEXEC) != 0)
            return Start::failed;

        // Prepared before the fork, since allocating memory in the child could hang on a lock
        // another host thread held.
        const char* const argv[] = { program.c_str(), argument.c_str(), nullptr };
        const auto child = fork();

        // The host is multi-threaded: between fork and exec only async-signal-safe calls.
        if (child == 0)
        {
            setsid();

            const auto grandchild = fork();

            if (grandchild == 0)
            {
                execvp (argv[0], const_cast<char* const*> (argv));
                const int error = errno;
                [[maybe_unused]] const auto written = write (execReport[1], &error, sizeof (error));
                _exit (127);
            }

            // _exit skips the exit handlers and buffered output that the fork copied from the
            // host.
            _exit (grandchild < 0 ? 1 : 0);
        }

        // While the parent kept its own write end open, the read below could never reach end of
        // file.
        close (execReport[1]);

        if (child < 0)
        {
            close (execReport[0]);
            return Start::failed;
        }

        int status = 0;
        while (waitpid (child, &status, 0) < 0 && errno == EINTR) {}

        // End of file once the grandchild has exec'd; the exec's error otherwise.
        int error = 0;
        ssize_t got;
        while ((got = read (execReport[0], &error, sizeof (error))) < 0 && errno == EINTR) {}
        close (execReport[0]);

        // Must come before the test of got: with no grandchild the pipe also closes empty, and got
        // == 0 would pass for a start.
        if (! WIFEXITED (status) || WEXITSTATUS (status) != 0)
            return Start::failed;

        return got == 0 ? Start::started : Start::missing;
    }
}

bool startDetached (const juce::StringArray& programs, const juce::String& argument)
{
    const auto arg = argument.toStdString();

    for (const auto& program : programs)
    {
        switch (startOne (program.toStdString(), arg))
        {
            case Start::started: return true;
            case Start::failed:  return false;
            case Start::missing: break;
        }
    }

    return false;
}
#else
bool startDetached (const juce::StringArray&, const juce::String&)
{
    return false;
}
#endif

} // namespace ostrel
