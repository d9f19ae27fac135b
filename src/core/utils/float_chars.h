#pragma once

// std::from_chars for double, where the standard library has it. libc++ has it
// only from version 20 on, so Apple's clang on macOS lacks it; there the build
// defines PELLOMAR_BOOST_CHARCONV (src/core/CMakeLists.txt) and Boost.Charconv,
// made as a drop-in for it, stands in.

#include <charconv>

#ifdef PELLOMAR_BOOST_CHARCONV
#include <boost/charconv.hpp>
#endif

namespace pellomar {

inline std::from_chars_result doubleFromChars(const char* first, const char* last, double& value) {
#ifdef PELLOMAR_BOOST_CHARCONV
    const auto res = boost::charconv::from_chars(first, last, value, boost::charconv::chars_format::general);
    return {res.ptr, res.ec};
#else
    return std::from_chars(first, last, value, std::chars_format::general);
#endif
}

}  // namespace pellomar
