// The generator behind random(n): xoshiro256** seeded through splitmix64,
// with unbiased bounded draws. Tests can script the values it returns.
#pragma once
#include <cstddef>
#include <cstdint>

namespace bw {

class Rng {
public:
    void seed(uint64_t value);
    // A uniform integer 0 .. n - 1 (n >= 1). Inline: the spread step draws
    // several times a step, mostly with a constant n.
    uint32_t random(uint32_t n) {
        ++draws_;
        if (script_ != nullptr && scriptPos_ < scriptCount_) return scripted(n);
        if (n <= 1) return 0;
        // Lemire's multiply-and-reject: exact uniformity for every n.
        uint64_t m = static_cast<uint64_t>(static_cast<uint32_t>(next() >> 32)) * n;
        if (static_cast<uint32_t>(m) < n) m = reject(m, n);
        return static_cast<uint32_t>(m >> 32);
    }

    // While a script is set, random(n) returns its values in order (each taken
    // modulo n) instead of drawing; the caller keeps the array alive.
    void script(const uint32_t* values, size_t count);
    void clearScript();
    size_t scriptRemaining() const { return scriptCount_ - scriptPos_; }
    uint64_t draws() const { return draws_; }

private:
    static uint64_t rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
    uint64_t next() {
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
    // The rare rest of a draw: the product fell in the biased low range.
    uint64_t reject(uint64_t m, uint32_t n);
    uint32_t scripted(uint32_t n);
    uint64_t s_[4] = {1, 2, 3, 4};
    const uint32_t* script_ = nullptr;
    size_t scriptCount_ = 0;
    size_t scriptPos_ = 0;
    uint64_t draws_ = 0;
};

}  // namespace bw
