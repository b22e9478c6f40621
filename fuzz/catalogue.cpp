// SPDX-License-Identifier: GPL-3.0-or-later
// A language's catalogue (po/*.po): read it, and when it is taken, pick the
// plural form of every count a screen asks for and fill a text with it.
#include <string>

#include "content/lang.h"
#include "fuzz/fuzz_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > MaxCatalogueBytes) return 0;  // the game refuses such a file unread
    tcatalogue c;
    std::string why;
    if (!ParseCatalogue(FuzzBytes(data, size), c, &why)) {
        FUZZ_CHECK(!why.empty() && c.texts.empty());
        return 0;
    }
    FUZZ_CHECK(!c.language.empty() && c.pluralCount >= 1 && c.pluralCount <= 6);
    for (int64_t n : {0, 1, 2, 5, 11, 22, 101, -1}) {
        const int form = PluralForm(c, n);
        FUZZ_CHECK(form >= 0 && form < c.pluralCount);
    }
    for (const auto& [key, forms] : c.texts) {
        FUZZ_CHECK(!forms.empty());
        (void)Fill(forms.front(), {{"count", "3"}, {"name", "{name}"}});
    }
    return 0;
}
