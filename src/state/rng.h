// The generator behind random(n): xoshiro256** seeded through splitmix64,
// with unbiased bounded draws. Tests can script the values it returns.
#pragma once
#include <cstddef>
#include <cstdint>

namespace bw {

class Rng {
public:
    void seed(uint64_t value);
    // A uniform integer 0 .. n - 1 (n >= 1).
    uint32_t random(uint32_t n);

    // While a script is set, random(n) returns its values in order (each taken
    // modulo n) instead of drawing; the caller keeps the array alive.
    void script(const uint32_t* values, size_t count);
    void clearScript();
    size_t scriptRemaining() const { return scriptCount_ - scriptPos_; }
    uint64_t draws() const { return draws_; }

private:
    uint64_t next();
    uint64_t s_[4] = {1, 2, 3, 4};
    const uint32_t* script_ = nullptr;
    size_t scriptCount_ = 0;
    size_t scriptPos_ = 0;
    uint64_t draws_ = 0;
};

}  // namespace bw
