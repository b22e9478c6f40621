// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Arrays the game indexes from 1, the way its records have always been
// numbered; a wrong index trips the assert in debug builds.
#include <array>
#include <cassert>

template <class T, int N> struct OneBased {
    constexpr T& operator[](int i) { assert(i >= 1 && i <= N); return item[i - 1]; }
    constexpr const T& operator[](int i) const { assert(i >= 1 && i <= N); return item[i - 1]; }
    static constexpr int size() { return N; }
    bool operator==(const OneBased&) const = default;
    std::array<T, N> item{};
};
