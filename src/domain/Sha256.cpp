/*
 * Computes SHA-256 digests along one of two paths, chosen once per process: a hand-written one on
 * the x86 SHA instructions, or Qt's QCryptographicHash. The fast path is only built for x86-64
 * with GCC or Clang. There the processor is probed at static initialization, and that result fixes
 * the path sha256 takes. The fast path compresses whole 64-byte blocks straight from the input,
 * then pads the tail in a local buffer and compresses it, and writes the state out big-endian.
 */
#include "domain/Sha256.h"

#include <QByteArrayView>
#include <QCryptographicHash>

#include <cstdint>
#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// Set only where cpuid.h, the SHA intrinsics and the target attribute exist; elsewhere every call
// goes through Qt.
#define MARROWBY_SHA_INSTRUCTIONS 1
#include <cpuid.h>
#include <immintrin.h>
#endif

namespace marrowby {

namespace {

#ifdef MARROWBY_SHA_INSTRUCTIONS

// Aligned to 16 bytes because the rounds read four constants at a time with an aligned load.
alignas(16) constexpr std::uint32_t kRoundConstants[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

// All three flags are required because compress is compiled for SHA, SSE4.1 and SSSE3 instructions
// and could not run without any of them; a failed cpuid query counts as absent.
bool processorHasShaInstructions() {
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid(1, &a, &b, &c, &d))
        return false;
    const bool ssse3 = c & (1u << 9);
    const bool sse41 = c & (1u << 19);
    if (!__get_cpuid_count(7, 0, &a, &b, &c, &d))
        return false;
    const bool sha = b & (1u << 29);
    return ssse3 && sse41 && sha;
}

// Runs the compression function over `blocks` 64-byte blocks. The state is kept as the two
// vectors the instructions work on: A, B, E, F and C, D, G, H.
__attribute__((target("sha,sse4.1,ssse3"))) void
compress(std::uint32_t state[8], const unsigned char* data, std::size_t blocks) {
    // Big-endian words from each 4 bytes.
    const __m128i byteOrder = _mm_set_epi64x(0x0c0d0e0f08090a0bULL, 0x0405060700010203ULL);

    __m128i dcba = _mm_loadu_si128(reinterpret_cast<const __m128i*>(state));
    __m128i hgfe = _mm_loadu_si128(reinterpret_cast<const __m128i*>(state + 4));
    const __m128i cdab = _mm_shuffle_epi32(dcba, 0xB1);
    const __m128i efgh = _mm_shuffle_epi32(hgfe, 0x1B);
    __m128i abef = _mm_alignr_epi8(cdab, efgh, 8);
    __m128i cdgh = _mm_blend_epi16(efgh, cdab, 0xF0);

    // Each block is sixteen groups of four rounds, 64 rounds in all.
    for (; blocks > 0; --blocks, data += 64) {
        const __m128i abefBefore = abef;
        const __m128i cdghBefore = cdgh;
        __m128i words[4];
        for (int i = 0; i < 4; ++i)
            words[i] = _mm_shuffle_epi8(
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 16 * i)), byteOrder);
        // Groups 0 to 3 use the block's own words. From group 4 the four slots work as a ring,
        // each overwritten by the schedule words derived from it and the three after it.
        for (int group = 0; group < 16; ++group) {
            __m128i next = words[group % 4];
            if (group >= 4) {
                // The schedule's next four words from the sixteen before them.
                const __m128i w0 = words[group % 4];
                const __m128i w1 = words[(group + 1) % 4];
                const __m128i w2 = words[(group + 2) % 4];
                const __m128i w3 = words[(group + 3) % 4];
                next = _mm_sha256msg2_epu32(
                    _mm_add_epi32(_mm_sha256msg1_epu32(w0, w1), _mm_alignr_epi8(w3, w2, 4)), w3);
                words[group % 4] = next;
            }
            // group advances four constants (16 bytes), so every address stays aligned for
            // _mm_load_si128.
            __m128i scheduled = _mm_add_epi32(next, _mm_load_si128(reinterpret_cast<const __m128i*>(
                                                        kRoundConstants + 4 * group)));
            cdgh = _mm_sha256rnds2_epu32(cdgh, abef, scheduled);
            // Each round instruction uses the low two words; this moves the upper two down for the
            // second pair of rounds.
            scheduled = _mm_shuffle_epi32(scheduled, 0x0E);
            // Each pair of rounds turns the C, D, G, H vector into the new A, B, E, F one and
            // leaves the other as the new C, D, G, H: after two pairs the names hold again.
            abef = _mm_sha256rnds2_epu32(abef, cdgh, scheduled);
        }
        // Adds the state from before the block, as the compression function requires after its 64
        // rounds.
        abef = _mm_add_epi32(abef, abefBefore);
        cdgh = _mm_add_epi32(cdgh, cdghBefore);
    }

    // Undoes the regrouping so the state is stored back in A..H order, ready for the next call or
    // the digest.
    const __m128i feba = _mm_shuffle_epi32(abef, 0x1B);
    const __m128i dchg = _mm_shuffle_epi32(cdgh, 0xB1);
    dcba = _mm_blend_epi16(feba, dchg, 0xF0);
    hgfe = _mm_alignr_epi8(dchg, feba, 8);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(state), dcba);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(state + 4), hgfe);
}

std::array<unsigned char, 32> sha256WithInstructions(std::string_view bytes) {
    std::uint32_t state[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                              0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t whole = bytes.size() / 64;
    // Input under 64 bytes gives zero blocks here; compress then only rearranges the state and
    // stores it back unchanged.
    compress(state, data, whole);

    // The rest, the 0x80 marker, zeros and the length in bits, big-endian: one or two blocks.
    unsigned char tail[128] = {};
    const std::size_t rest = bytes.size() % 64;
    if (rest > 0)
        std::memcpy(tail, data + whole * 64, rest);
    tail[rest] = 0x80;
    // The marker and 8 length bytes must fit. 36 leftover bytes put the length in bytes 56 to 63
    // of one block. 60 leftover bytes leave only 3 free after the marker, so the length goes in a
    // second block, at bytes 120 to 127.
    const std::size_t tailBlocks = rest < 56 ? 1 : 2;
    // Length in bits, written lowest byte last so the field reads big-endian.
    const std::uint64_t bits = std::uint64_t(bytes.size()) * 8;
    for (int i = 0; i < 8; ++i)
        tail[tailBlocks * 64 - 1 - i] = static_cast<unsigned char>(bits >> (8 * i));
    compress(state, tail, tailBlocks);

    std::array<unsigned char, 32> digest;
    for (int i = 0; i < 8; ++i) {
        digest[4 * i] = static_cast<unsigned char>(state[i] >> 24);
        digest[4 * i + 1] = static_cast<unsigned char>(state[i] >> 16);
        digest[4 * i + 2] = static_cast<unsigned char>(state[i] >> 8);
        digest[4 * i + 3] = static_cast<unsigned char>(state[i]);
    }
    return digest;
}

// Probed once during static initialization; every later call reads this constant.
const bool kUsesInstructions = processorHasShaInstructions();

#else

const bool kUsesInstructions = false;

#endif

} // namespace

std::array<unsigned char, 32> sha256WithoutProcessorInstructions(std::string_view bytes) {
    const QByteArray digest = QCryptographicHash::hash(
        QByteArrayView(bytes.data(), qsizetype(bytes.size())), QCryptographicHash::Sha256);
    std::array<unsigned char, 32> result;
    std::memcpy(result.data(), digest.constData(), result.size());
    return result;
}

bool sha256UsesProcessorInstructions() {
    return kUsesInstructions;
}

// The flag is fixed for the process, so every digest in one run comes from the same path.
std::array<unsigned char, 32> sha256(std::string_view bytes) {
#ifdef MARROWBY_SHA_INSTRUCTIONS
    if (kUsesInstructions)
        return sha256WithInstructions(bytes);
#endif
    return sha256WithoutProcessorInstructions(bytes);
}

} // namespace marrowby
