/*
 * Seeds the generator and handles the two side paths of random(n): redrawing a biased product and
 * serving scripted values.
 */
#include "state/rng.h"

namespace bw {

namespace {
uint64_t splitmix64(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
}  // namespace

void Rng::seed(uint64_t value) {
    // Each call advances value, so the four words differ and cannot all be zero, a state xoshiro
    // never leaves.
    for (uint64_t& w : s_) w = splitmix64(value);
}

uint64_t Rng::reject(uint64_t m, uint32_t n) {
    uint32_t low = static_cast<uint32_t>(m);
    // This is 2^32 mod n: for n = 6 it is 4, so low halves 0..3 are drawn again.
    uint32_t threshold = static_cast<uint32_t>(-n) % n;
    while (low < threshold) {
        m = static_cast<uint64_t>(static_cast<uint32_t>(next() >> 32)) * n;
        low = static_cast<uint32_t>(m);
    }
    return m;
}

// A scripted value, each taken modulo n (n <= 1: the value is used up and
// 0 returned).
uint32_t Rng::scripted(uint32_t n) {
    uint32_t v = script_[scriptPos_++];
    return n <= 1 ? 0 : v % n;
}

void Rng::script(const uint32_t* values, size_t count) {
    script_ = values;
    scriptCount_ = count;
    scriptPos_ = 0;
}

void Rng::clearScript() {
    script_ = nullptr;
    scriptCount_ = scriptPos_ = 0;
}

}  // namespace bw
