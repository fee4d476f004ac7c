// Commits one fault on purpose, named by the argument, then prints "survived" (a leak: exits). In a sanitizer build
// the test run must report the fault and stop there: a build that lost its sanitizer flags, or test
// options that let a report pass, would survive.
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
    const std::string fault = argc > 1 ? argv[1] : "";
    if (fault == "heap-overflow") {
        char* volatile block = new char[8];
        volatile size_t at = 8;
        block[at] = 1;
        delete[] block;
    } else if (fault == "signed-overflow") {
        volatile int big = INT_MAX;
        const int sum = big + 1;
        std::printf("%d\n", sum);
    } else if (fault == "leak") {
        char* volatile lost = new char[64];
        std::memset(lost, 1, 64);
        lost = nullptr;
        return 0;  // leaks are reported at exit, which must then fail
    } else {
        return 2;
    }
    std::printf("survived\n");
    return 0;
}
