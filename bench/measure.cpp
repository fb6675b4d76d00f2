/*
 * Starts the measured processes and collects their time and peak memory. A plain tool is timed
 * from outside, from before the fork until it has been waited for, and its memory comes from the
 * kernel's accounting. An in-process case times itself in a new copy of this binary and sends its
 * figures back through a pipe. Both ways pin the processor before forking and treat an
 * unsuccessful exit as an exception.
 */
#include "measure.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace bench {

namespace {

// Has to be called right after the failing call, before anything else can change errno.
[[noreturn]] void throwErrno(const std::string& what) {
    throw std::runtime_error(what + ": " + std::strerror(errno));
}

void redirect(const std::filesystem::path& path, int flags, int stream) {
    if (path.empty()) {
        return;
    }
    // Runs in the forked child. The descriptor made by dup2 does not inherit O_CLOEXEC, so the
    // stream survives the exec while `fd` itself is closed by it.
    int fd = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
    if (fd < 0 || ::dup2(fd, stream) < 0) {
        ::_exit(126);
    }
}

// Waits for `pid`; throws unless it exited with status 0.
rusage waitFor(pid_t pid, const std::string& what) {
    int status = 0;
    rusage usage{};
    while (::wait4(pid, &status, 0, &usage) < 0) {
        if (errno != EINTR) {
            throwErrno("wait for " + what);
        }
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        // This is the raw wait status and not the exit code: on Linux an exit with 127, as after a
        // failed exec, shows up as 32512.
        throw std::runtime_error(what + " failed (status " + std::to_string(status) + ")");
    }
    return usage;
}

// Every measured process runs on the same one processor: one that moves between processors in
// the middle of a measurement can take half as long again, which is more than the goals allow.
void pinToOneProcessor() {
    // Picks the highest processor this process may use, once, and keeps it for later calls; with 0
    // to 7 allowed that is 7. If the mask cannot be read, it is processor 0. The parent pins
    // itself, and its children inherit the setting through fork and exec.
    static const size_t processor = [] {
        cpu_set_t allowed;
        CPU_ZERO(&allowed);
        size_t last = 0;
        if (::sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
            for (size_t cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
                if (CPU_ISSET(cpu, &allowed)) {
                    last = cpu;
                }
            }
        }
        return last;
    }();
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(processor, &one);
    ::sched_setaffinity(0, sizeof one, &one);
}

// The pointers lead into `arguments`, which must stay alive and unchanged until the exec. The null
// pointer at the end is what exec needs to find the end of the list.
std::vector<char*> argvOf(std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    return argv;
}

}  // namespace

double median(std::vector<double> values) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    size_t middle = values.size() / 2;
    // An even count averages the two middle values: 1, 2, 3, 4 gives 2.5.
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

long peakMemoryKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) {
            // stol skips the blanks after the label and stops at the unit behind the number.
            return std::stol(line.substr(6));
        }
    }
    return 0;
}

Sample runCommand(const Command& command) {
    std::vector<std::string> arguments = command.argv;
    std::vector<char*> argv = argvOf(arguments);
    pinToOneProcessor();
    auto start = std::chrono::steady_clock::now();
    pid_t pid = ::fork();
    if (pid < 0) {
        throwErrno("fork");
    }
    if (pid == 0) {
        redirect(command.input, O_RDONLY, STDIN_FILENO);
        redirect(command.output, O_WRONLY | O_CREAT | O_TRUNC, STDOUT_FILENO);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    rusage usage = waitFor(pid, command.argv.front());
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return {seconds, usage.ru_maxrss};
}

Sample runChild(const std::string& name, const std::filesystem::path& folder) {
    // These are the four arguments main expects for a child. The first is just a label, since the
    // program started is /proc/self/exe.
    std::vector<std::string> arguments = {"fp_bench", "--child", name, folder.string()};
    std::vector<char*> argv = argvOf(arguments);
    pinToOneProcessor();
    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) {
        throwErrno("pipe");
    }
    pid_t pid = ::fork();
    if (pid < 0) {
        throwErrno("fork");
    }
    if (pid == 0) {
        ::dup2(pipeEnds[1], STDOUT_FILENO);
        ::execv("/proc/self/exe", argv.data());
        ::_exit(127);
    }
    ::close(pipeEnds[1]);
    std::string output;
    char chunk[256];
    // Reading ends when no write end of the pipe is open, which is why the parent closes its own
    // first. The output is drained before the wait, as a child facing a full pipe would never
    // exit. An interrupted read adds nothing and is tried again.
    for (ssize_t got; (got = ::read(pipeEnds[0], chunk, sizeof chunk)) != 0;) {
        if (got < 0 && errno != EINTR) {
            throwErrno("read from " + name);
        }
        output.append(chunk, static_cast<size_t>(std::max<ssize_t>(got, 0)));
    }
    ::close(pipeEnds[0]);
    waitFor(pid, name);
    Sample sample;
    std::istringstream(output) >> sample.seconds >> sample.peakKiB;
    // Output that does not begin with a number leaves the seconds at 0, so it is rejected here as
    // well.
    if (sample.seconds <= 0) {
        throw std::runtime_error(name + " measured nothing");
    }
    return sample;
}

}  // namespace bench
