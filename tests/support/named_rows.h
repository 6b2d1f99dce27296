// Tables of cases as tests of their own: every row is a test named after it,
// so that a failure names its row and one row runs alone, by GoogleTest's
// filter or by ctest -R:
//     Letterbox/PictureRect.IsTheLargestCentredFourByThreeRectangle/wide_window_pillars_left_and_right
// A row type has a `const char* name`; the rows, the fixture and its TEST_P
// stand in an anonymous namespace, and the table is instantiated with
//     INSTANTIATE_TEST_SUITE_P(Suite, Fixture, ::testing::ValuesIn(ROWS), testrows::byName);
// Names in a table must differ: GoogleTest stops at a repeated one.
#pragma once
#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace bw::testrows {

// A row's name as a test name: letters and digits kept, every run of
// anything else one underscore, none at the ends.
inline std::string testName(const char* text) {
    std::string out;
    bool gap = false;
    for (const char* c = text; *c != '\0'; ++c) {
        if (std::isalnum(static_cast<unsigned char>(*c))) {
            if (gap && !out.empty()) out += '_';
            out += *c;
            gap = false;
        } else {
            gap = true;
        }
    }
    return out;
}

// The name generator of a table whose rows have a `name`.
inline constexpr auto byName = [](const auto& info) { return testName(info.param.name); };

}  // namespace bw::testrows
