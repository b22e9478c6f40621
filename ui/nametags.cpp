// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/nametags.h"

#include <algorithm>
#include <vector>

#include "content/modes.h"
#include "content/settings.h"
#include "gfx/colours.h"
#include "gfx/projection.h"
#include "gfx/scene.h"
#include "platform/cp1250.h"
#include "ui/names.h"
#include "ui/text.h"
#include "world/match.h"

namespace {
constexpr int TagSize = 8;
// Wide enough for "Bartoloměj K." at the tag's size, narrow enough for the
// tags of a crowd to stay apart.
constexpr int TagWidth = 80;
// The tag's foot stands clear of the ammunition boxes over the life bar.
constexpr int TagFootAboveHead = 25;

bool Overlap(const TRect& a, const TRect& b) {
    return a.left < b.right + 1 && b.left < a.right + 1 && a.top < b.bottom + 1 && b.top < a.bottom + 1;
}
}  // namespace

bool NameTagsShown() {
    switch (EffectiveSettings().nameTags) {
    case tnametags::always: return true;
    case tnametags::never: return false;
    default: return MatchTicks - RoomStartTicks < NameTagTicks;
    }
}

namespace {
bool NumbersShown() { return EffectiveSettings().numbers; }
}  // namespace

int32_t PlaceNameTags(std::array<tnametag, SlotCount>& out) {
    TCanvas* c = TextCanvas ? TextCanvas : BackCanvas;
    if (!c) return 0;
    // The figure of each player on the floor: his last one, as the panel has it.
    std::array<int32_t, SlotCount + 1> figure{};
    for (int32_t i = 1; i <= charCount && i <= MaxChars; ++i) {
        const int32_t p = chars[i].player;
        if (p >= 1 && p <= SlotCount && CharShown(chars[i])) figure[size_t(p)] = i;
    }
    std::vector<std::string> names;
    std::vector<int32_t> slots;
    for (int32_t slot = 1; slot <= SlotCount; ++slot) {
        if (!figure[size_t(slot)]) continue;
        slots.push_back(slot);
        names.push_back(ToUtf8(IsTrainingMode(GameMode) ? SoloName : PlayerDefs[slot].name));
    }
    std::vector<std::string> shown = DistinctShortNames(names, TagSize, TagWidth);
    // The number goes before the name, or stands alone once the names are gone.
    for (size_t k = 0; k < shown.size(); ++k) {
        if (!NameTagsShown()) shown[k].clear();
        if (NumbersShown()) shown[k] = std::to_string(slots[k]) + (shown[k].empty() ? "" : " " + shown[k]);
    }
    c->Font.Size = TagSize;
    const int height = c->TextHeight("Ag");
    int32_t n = 0;
    for (size_t k = 0; k < slots.size(); ++k) {
        // Where the picture has him: between two steps his head is on its way too.
        const tchar& ch = (*FiguresLastDrawn())[figure[size_t(slots[k])]];
        const tscreenpos head = WorldToScreen(ch.head.x, ch.head.y, ch.head.z);
        const int width = c->TextWidth(shown[k]);
        const int left = std::clamp(head.x - width / 2, 0, std::max(0, 800 - width - 1));
        TRect box{left, head.y - TagFootAboveHead - height, left + width, head.y - TagFootAboveHead};
        // Up over any tag already placed that it would cover; a few rounds
        // settle even a crowd of ten.
        for (int round = 0; round < SlotCount; ++round) {
            bool moved = false;
            for (int32_t j = 0; j < n; ++j) {
                if (!Overlap(box, out[size_t(j)].box)) continue;
                const int up = box.bottom - (out[size_t(j)].box.top - 1);
                box.top -= up;
                box.bottom -= up;
                moved = true;
            }
            if (!moved) break;
        }
        if (box.top < 0) {
            box.bottom -= box.top;
            box.top = 0;
        }
        out[size_t(n++)] = {slots[k], shown[k], box};
    }
    return n;
}

void DrawNameTags() {
    if (!NameTagsShown() && !NumbersShown()) return;
    std::array<tnametag, SlotCount> tags;
    const int32_t n = PlaceNameTags(tags);
    for (int32_t k = 0; k < n; ++k) {
        const tnametag& t = tags[size_t(k)];
        DrawShadowText(t.box.left, t.box.top, t.text, TagSize, 1, 1, clBlack, PlayerColours[t.slot]);
    }
}
