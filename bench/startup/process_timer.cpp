// Times two commands as whole processes, in turn (A B A B ...), and prints the median wall
// time and peak resident memory of each and their ratios. Used by scripts/bench.
//
//   process_timer RUNS -- COMMAND_A ... -- COMMAND_B ...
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
    if (argc < 5 || std::strcmp(argv[2], "--") != 0) {
        std::fprintf(stderr, "usage: process_timer RUNS -- COMMAND_A ... -- COMMAND_B ...\n");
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
    if (a.empty() || b.empty() || runs < 1) {
        std::fprintf(stderr, "process_timer: two commands and at least one run are needed\n");
        return 2;
    }
    a.push_back(nullptr);
    b.push_back(nullptr);

    runOnce(a);  // warm-up: page cache, font cache
    runOnce(b);
    std::vector<double> wallA, wallB, memA, memB, wallRatio, memRatio;
    for (int i = 0; i < runs; ++i) {
        const Run ra = runOnce(a);
        const Run rb = runOnce(b);
        wallA.push_back(ra.wallMs);
        wallB.push_back(rb.wallMs);
        memA.push_back(ra.peakMiB);
        memB.push_back(rb.peakMiB);
        wallRatio.push_back(ra.wallMs / rb.wallMs);
        memRatio.push_back(ra.peakMiB / rb.peakMiB);
    }
    std::printf("startup_ms: %.1f ms (%.2fx bare)\n", median(wallA), median(wallRatio));
    std::printf("startup_peak_mib: %.1f MiB (%.2fx bare)\n", median(memA), median(memRatio));
    std::printf("bare_startup_ms: %.1f ms\n", median(wallB));
    std::printf("bare_startup_peak_mib: %.1f MiB\n", median(memB));
    return 0;
}
