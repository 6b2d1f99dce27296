#include "state/rng.h"

namespace bw {

namespace {
uint64_t splitmix64(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
uint64_t rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
}  // namespace

void Rng::seed(uint64_t value) {
    for (uint64_t& w : s_) w = splitmix64(value);
}

uint64_t Rng::next() {
    uint64_t result = rotl(s_[1] * 5, 7) * 9;
    uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = rotl(s_[3], 45);
    return result;
}

// Lemire's multiply-and-reject: exact uniformity for every n.
uint32_t Rng::random(uint32_t n) {
    ++draws_;
    if (n <= 1) {
        if (script_ != nullptr && scriptPos_ < scriptCount_) ++scriptPos_;
        return 0;
    }
    if (script_ != nullptr && scriptPos_ < scriptCount_) return script_[scriptPos_++] % n;
    uint64_t m = static_cast<uint64_t>(static_cast<uint32_t>(next() >> 32)) * n;
    uint32_t low = static_cast<uint32_t>(m);
    if (low < n) {
        uint32_t threshold = static_cast<uint32_t>(-n) % n;
        while (low < threshold) {
            m = static_cast<uint64_t>(static_cast<uint32_t>(next() >> 32)) * n;
            low = static_cast<uint32_t>(m);
        }
    }
    return static_cast<uint32_t>(m >> 32);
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
