// Times one command, or two in turn (A B A B ...), as whole processes after one warm-up run
// each, and prints on one line the medians: wall time A (ms), peak resident memory A (MiB),
// and with B also wall B, memory B, and the medians of the pairwise ratios A/B.
// Used by scripts/bench.
//
//   process_timer RUNS -- COMMAND_A ... [-- COMMAND_B ...]
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

struct Run {
    double wallMs;
    double peakMiB;
};

Run runOnce(const std::vector<char*>& argv)
{
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        // What the command prints is not ours to show: the timer's own line is its output.
        const int devNull = open("/dev/null", O_WRONLY);
        if (devNull >= 0) {
            dup2(devNull, STDOUT_FILENO);
        }
        execvp(argv[0], argv.data());
        std::perror(argv[0]);
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (pid < 0 || wait4(pid, &status, 0, &usage) < 0) {
        std::perror("process_timer");
        std::exit(1);
    }
    const auto end = std::chrono::steady_clock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "process_timer: %s failed (status %d)\n", argv[0], status);
        std::exit(1);
    }
    return {std::chrono::duration<double, std::milli>(end - start).count(),
            static_cast<double>(usage.ru_maxrss) / 1024.0};  // ru_maxrss is in KiB
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char* argv[])
{
    if (argc < 4 || std::strcmp(argv[2], "--") != 0) {
        std::fprintf(stderr, "usage: process_timer RUNS -- COMMAND_A ... [-- COMMAND_B ...]\n");
        return 2;
    }
    const int runs = std::atoi(argv[1]);
    std::vector<char*> a;
    std::vector<char*> b;
    std::vector<char*>* current = &a;
    for (int i = 3; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0) {
            current = &b;
            continue;
        }
        current->push_back(argv[i]);
    }
    if (a.empty() || runs < 1) {
        std::fprintf(stderr, "process_timer: a command and at least one run are needed\n");
        return 2;
    }
    const bool paired = !b.empty();
    a.push_back(nullptr);
    b.push_back(nullptr);

    runOnce(a);  // warm-up: page cache, font cache
    if (paired) {
        runOnce(b);
    }
    std::vector<double> wallA, wallB, memA, memB, wallRatio, memRatio;
    for (int i = 0; i < runs; ++i) {
        const Run ra = runOnce(a);
        wallA.push_back(ra.wallMs);
        memA.push_back(ra.peakMiB);
        if (paired) {
            const Run rb = runOnce(b);
            wallB.push_back(rb.wallMs);
            memB.push_back(rb.peakMiB);
            wallRatio.push_back(ra.wallMs / rb.wallMs);
            memRatio.push_back(ra.peakMiB / rb.peakMiB);
        }
    }
    std::printf("%.3f %.2f", median(wallA), median(memA));
    if (paired) {
        std::printf(" %.3f %.2f %.3f %.3f", median(wallB), median(memB), median(wallRatio),
                    median(memRatio));
    }
    std::printf("\n");
    return 0;
}
