// What the Windows stand-in client calls the plug-in with: a call made as the mail client makes it.
#pragma once

#include <cstdint>

namespace tarvisk::wintest {

// Calls fn(first, second), a function of two 32-bit arguments, the way the mail client calls the
// plug-in, and sets stackDelta to how far the stack pointer moved across the call: 0 when the callee
// removed its own arguments (__stdcall), -8 when it left them to the caller.
inline int32_t CallWithTwoArguments(const void* fn, uint32_t first, uint32_t second, int32_t& stackDelta) {
    int32_t result = 0;
    int32_t delta = 0;
    asm volatile(
        "movl %%esp, %%esi\n\t"
        "pushl %[second]\n\t"
        "pushl %[first]\n\t"
        "call *%[fn]\n\t"
        "movl %%esp, %%ecx\n\t"
        "subl %%esi, %%ecx\n\t"
        "movl %%esi, %%esp\n\t"
        : "=a"(result), "=c"(delta)
        : [fn] "r"(fn), [first] "r"(first), [second] "r"(second)
        : "esi", "edx", "memory", "cc");
    stackDelta = delta;
    return result;
}

}  // namespace tarvisk::wintest
