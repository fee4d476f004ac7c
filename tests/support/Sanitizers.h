// TARVISK_UNDER_ASAN is defined when this build runs under AddressSanitizer (clang or g++).
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define TARVISK_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TARVISK_UNDER_ASAN 1
#endif
#endif
