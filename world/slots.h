// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Taking a slot in one of the world's lists of records with an `active` flag
// (bullets, things): a spent record is reused before the list grows.
#include <cstdint>

#include "platform/onebased.h"

// The first inactive slot among the first `count`, else a new one at the end
// (count grows); 0 when every slot is taken.
template <class T, int N>
int TakeFreeSlot(const OneBased<T, N>& list, int32_t& count) {
    for (int i = 1; i <= count; ++i)
        if (!list[i].active) return i;
    if (count >= N) return 0;
    return ++count;
}
