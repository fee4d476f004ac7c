// The byte searches that cut rule files into lines and lines into fields, and the comparison of a
// block read with the bytes kept from an earlier read: sixteen bytes at a time with SSE2 where the
// compiler targets it (every x86-64 build, and the 32-bit Windows build, which asks for it), eight
// bytes at a time elsewhere; the comparison, which runs over every byte of every call, thirty-two at
// a time on x86-64 processors that have AVX2. They never call the C library's memchr, which the Windows C runtime
// runs a byte at a time, nor its memcmp, so that the Windows build never depends on how fast that is.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define TARVISK_HAS_AVX2_PATH 1
#endif

#include "rules/RuleFormat.h"

namespace tarvisk {

namespace bytesearch {

// A word with every byte equal to byte.
constexpr uint64_t Spread(unsigned char byte) {
    return 0x0101010101010101ull * byte;
}

// The word at bytes, whatever its alignment.
inline uint64_t LoadWord(const char* bytes) {
    uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

// A mark in the top bit of every byte of word that is 0. Bytes above the lowest zero byte may be
// marked wrongly (a borrow runs into them), so only the lowest mark is to be trusted.
constexpr uint64_t ZeroBytes(uint64_t word) {
    return (word - Spread(0x01)) & ~word & Spread(0x80);
}

// The offset of the lowest marked byte, counting bytes in memory order.
inline unsigned FirstMarked(uint64_t marks) {
    if constexpr (std::endian::native == std::endian::little) {
        return static_cast<unsigned>(std::countr_zero(marks)) / 8;
    } else {
        return static_cast<unsigned>(std::countl_zero(marks)) / 8;
    }
}

// The searches a word at a time, for any compiler; the SSE2 ones below give the same answers.

// The first LF or CR in [begin, end); end when there is none.
inline const char* FindLineBreakByWords(const char* begin, const char* end) {
    const char* at = begin;
    for (; end - at >= 8; at += 8) {
        const uint64_t word = LoadWord(at);
        // Each half marks its own lowest match rightly, so the lowest mark of the two is right.
        const uint64_t marks = ZeroBytes(word ^ Spread('\n')) | ZeroBytes(word ^ Spread('\r'));
        if (marks != 0) {
            return at + FirstMarked(marks);
        }
    }
    for (; at != end; ++at) {
        if (*at == '\n' || *at == '\r') {
            return at;
        }
    }
    return end;
}

// Whether the separator's second and third bytes follow at, within end.
inline bool SeparatorFollows(const char* at, const char* end) {
    return end - at >= 3 && at[1] == FieldSeparator[1] && at[2] == FieldSeparator[2];
}

// The first place in [begin, end) where all of FieldSeparator stands; end when there is none.
inline const char* FindSeparatorByWords(const char* begin, const char* end) {
    const char* at = begin;
    for (; end - at >= 8; at += 8) {
        uint64_t word = LoadWord(at) ^ Spread(static_cast<unsigned char>(FieldSeparator[0]));
        for (uint64_t marks = ZeroBytes(word); marks != 0; marks = ZeroBytes(word)) {
            const unsigned offset = FirstMarked(marks);
            if (SeparatorFollows(at + offset, end)) {
                return at + offset;
            }
            // The candidate failed: make its byte non-zero, and the next lowest mark is right again.
            const unsigned shift = std::endian::native == std::endian::little ? offset * 8 : 56 - offset * 8;
            word |= uint64_t{0xFF} << shift;
        }
    }
    for (; end - at >= 3; ++at) {
        if (*at == FieldSeparator[0] && SeparatorFollows(at, end)) {
            return at;
        }
    }
    return end;
}

// Whether the size bytes at a and at b are the same.
inline bool SameBytesByWords(const char* a, const char* b, size_t size) {
    size_t at = 0;
    for (; size - at >= 8; at += 8) {
        if (LoadWord(a + at) != LoadWord(b + at)) {
            return false;
        }
    }
    for (; at < size; ++at) {
        if (a[at] != b[at]) {
            return false;
        }
    }
    return true;
}

#if defined(__SSE2__)
inline __m128i Load16(const char* bytes) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
}

inline unsigned Mask(__m128i marks) {
    return static_cast<unsigned>(_mm_movemask_epi8(marks));
}

inline const char* FindLineBreakBy16(const char* begin, const char* end) {
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    const char* at = begin;
    for (; end - at >= 16; at += 16) {
        const __m128i bytes = Load16(at);
        const unsigned mask = Mask(_mm_or_si128(_mm_cmpeq_epi8(bytes, lf), _mm_cmpeq_epi8(bytes, cr)));
        if (mask != 0) {
            return at + std::countr_zero(mask);
        }
    }
    return FindLineBreakByWords(at, end);
}

inline const char* FindSeparatorBy16(const char* begin, const char* end) {
    const __m128i firsts = _mm_set1_epi8(FieldSeparator[0]);
    const char* at = begin;
    for (; end - at >= 16; at += 16) {
        for (unsigned mask = Mask(_mm_cmpeq_epi8(Load16(at), firsts)); mask != 0; mask &= mask - 1) {
            const char* candidate = at + std::countr_zero(mask);
            if (SeparatorFollows(candidate, end)) {
                return candidate;
            }
        }
    }
    return FindSeparatorByWords(at, end);
}

inline bool SameBytesBy16(const char* a, const char* b, size_t size) {
    size_t at = 0;
    // Four vectors a round, so that one test of the mask serves 64 bytes.
    for (; size - at >= 64; at += 64) {
        // b is the side read long ago, likely out of the caches: ask for it ahead.
        _mm_prefetch(b + at + 1024, _MM_HINT_T0);
        const __m128i same = _mm_and_si128(_mm_and_si128(_mm_cmpeq_epi8(Load16(a + at), Load16(b + at)),
                                                         _mm_cmpeq_epi8(Load16(a + at + 16), Load16(b + at + 16))),
                                           _mm_and_si128(_mm_cmpeq_epi8(Load16(a + at + 32), Load16(b + at + 32)),
                                                         _mm_cmpeq_epi8(Load16(a + at + 48), Load16(b + at + 48))));
        if (Mask(same) != 0xFFFF) {
            return false;
        }
    }
    return SameBytesByWords(a + at, b + at, size - at);
}
#endif

#if defined(TARVISK_HAS_AVX2_PATH)
// Whether the 32 bytes at a and at b are the same, as a mask of 32 ones.
__attribute__((target("avx2"))) inline __m256i Same32(const char* a, const char* b) {
    return _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(a)),
                             _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b)));
}

// SameBytesBy16 with 32-byte vectors, 128 bytes a round; only for processors that have AVX2.
__attribute__((target("avx2"))) inline bool SameBytesBy32(const char* a, const char* b, size_t size) {
    size_t at = 0;
    for (; size - at >= 128; at += 128) {
        // Both cache lines of b that a round takes, ahead, as SameBytesBy16 asks for each.
        _mm_prefetch(b + at + 1024, _MM_HINT_T0);
        _mm_prefetch(b + at + 1024 + 64, _MM_HINT_T0);
        const __m256i same =
            _mm256_and_si256(_mm256_and_si256(Same32(a + at, b + at), Same32(a + at + 32, b + at + 32)),
                             _mm256_and_si256(Same32(a + at + 64, b + at + 64), Same32(a + at + 96, b + at + 96)));
        if (static_cast<unsigned>(_mm256_movemask_epi8(same)) != 0xFFFFFFFFu) {
            return false;
        }
    }
    return SameBytesBy16(a + at, b + at, size - at);
}

// Whether this processor runs AVX2, asked once per process.
inline bool HasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif

}  // namespace bytesearch

// The first LF or CR in [begin, end); end when there is none.
inline const char* FindLineBreak(const char* begin, const char* end) {
#if defined(__SSE2__)
    return bytesearch::FindLineBreakBy16(begin, end);
#else
    return bytesearch::FindLineBreakByWords(begin, end);
#endif
}

// The first place in [begin, end) where all three bytes of FieldSeparator stand; end when there is
// none. The separator's first byte does not recur in it, so every place of that byte is a candidate
// and the first that the other two follow is the match.
inline const char* FindSeparator(const char* begin, const char* end) {
#if defined(__SSE2__)
    return bytesearch::FindSeparatorBy16(begin, end);
#else
    return bytesearch::FindSeparatorByWords(begin, end);
#endif
}

// Whether the size bytes at a and at b are the same.
inline bool SameBytes(const char* a, const char* b, size_t size) {
#if defined(TARVISK_HAS_AVX2_PATH)
    if (bytesearch::HasAvx2()) {
        return bytesearch::SameBytesBy32(a, b, size);
    }
#endif
#if defined(__SSE2__)
    return bytesearch::SameBytesBy16(a, b, size);
#else
    return bytesearch::SameBytesByWords(a, b, size);
#endif
}

}  // namespace tarvisk
