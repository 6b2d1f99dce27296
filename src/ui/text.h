// A short text built in place, for captions and numbers: no allocation.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace bw {

// Appending changes only s and n, with s[n] kept at the terminator, so c_str() can be read after
// each step of a chain of << calls.
struct Text {
    static constexpr int CAPACITY = 95;
    char s[CAPACITY + 1] = {};
    uint8_t n = 0;

    Text() = default;
    explicit Text(const char* t) { *this << t; }

    Text& operator<<(const char* t) {
        while (*t != '\0' && n < CAPACITY) s[n++] = *t++;
        s[n] = '\0';
        return *this;
    }
    Text& operator<<(const Text& t) { return *this << t.s; }
    Text& operator<<(long long v) {
        // The longest value, -9223372036854775808, needs 20 characters and a terminator.
        char buf[24];
        std::snprintf(buf, sizeof buf, "%lld", v);
        return *this << buf;
    }
    Text& operator<<(int v) { return *this << static_cast<long long>(v); }
    Text& operator<<(long v) { return *this << static_cast<long long>(v); }
    Text& operator<<(unsigned v) { return *this << static_cast<long long>(v); }

    const char* c_str() const { return s; }
    bool operator==(const char* t) const { return std::strcmp(s, t) == 0; }
};

}  // namespace bw
