// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/boxtexts.h"

#include <filesystem>

namespace {
const char* const CannotStart = "Hru nelze spustit.\n\n";
// Where the English line went, for a player who wants to report the fault.
const char* const SeeTerminal =
    "Přesný popis chyby (anglicky) hra vypíše do terminálu, spustíte-li ji z něj příkazem hlidka.";

std::string Tidy(const std::string& path) {
    std::error_code ec;
    std::filesystem::path p = std::filesystem::absolute(path, ec);
    return ec ? path : p.lexically_normal().string();
}
}  // namespace

std::string DataFileBoxText(const std::string& file, bool present) {
    std::string t = CannotStart;
    if (file.empty())
        t += "Některý soubor s daty hry chybí nebo je poškozený.";
    else if (present)
        t += "Soubor s daty hry je poškozený:\n" + Tidy(file);
    else
        t += "Chybí soubor s daty hry:\n" + Tidy(file);
    return t + "\n\nHru je nejspíš potřeba nainstalovat znovu.\n" + SeeTerminal;
}

std::string DataFileBoxText(const DataFileError& e) {
    std::error_code ec;
    return DataFileBoxText(e.file, !e.file.empty() && std::filesystem::exists(e.file, ec));
}

std::string NoDataBoxText(const tdatasearch& data) {
    std::string t = CannotStart;
    t += "Data hry (složky Gmx, Graphics, Menu a Sounds) nebyla nalezena. Hra je hledala tady:\n";
    for (const std::string& p : data.looked) t += "  " + Tidy(p) + "\n";
    return t + "\nSložku s daty lze hře zadat volbou --data SLOŽKA.";
}

std::string UnexpectedFailureBoxText() {
    return std::string("Hra musela skončit.\n\nNastala neočekávaná chyba. Jména hráčů a nejlepší výsledky zůstaly tak, "
                       "jak byly naposledy uloženy.\n\n") +
           SeeTerminal;
}
