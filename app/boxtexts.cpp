// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/boxtexts.h"

#include <filesystem>

#include "content/lang.h"

namespace {
// Puts together the texts of the message boxes from translated sentences and hands them back as
// strings; showing them is the caller's part. The texts about data begin with the same opening and
// give paths in absolute form, and the overload for a thrown error only finds out whether the file
// exists before passing on to the other.
std::string CannotStart() { return Tr("The game cannot start.") + "\n\n"; }
// Where the English line went, for a player who wants to report the fault.
std::string SeeTerminal() {
    return Tr("The game prints the exact description of the fault (in English) to the terminal, if you start it "
              "from one with the command hlidka.");
}

// Makes the path absolute by text alone, so it need not exist: "data/../Gmx" seen from /home/a
// becomes "/home/a/Gmx". If the current folder cannot be told, the path comes back as given.
std::string Tidy(const std::string& path) {
    std::error_code ec;
    std::filesystem::path p = std::filesystem::absolute(path, ec);
    return ec ? path : p.lexically_normal().string();
}
}  // namespace

std::string DataFileBoxText(const std::string& file, bool present) {
    std::string t = CannotStart();
    if (file.empty())
        t += Tr("One of the game's data files is missing or damaged.");
    else if (present)
        t += Fill(Tr("A data file of the game is damaged:\n{file}"), {{"file", Tidy(file)}});
    else
        t += Fill(Tr("A data file of the game is missing:\n{file}"), {{"file", Tidy(file)}});
    return t + "\n\n" + Tr("The game probably needs to be installed again.") + "\n" + SeeTerminal();
}

std::string DataFileBoxText(const DataFileError& e) {
    std::error_code ec;
    // With the error code, exists() reports trouble instead of throwing; a file that cannot be
    // looked at counts as missing.
    return DataFileBoxText(e.file, !e.file.empty() && std::filesystem::exists(e.file, ec));
}

std::string NoDataBoxText(const tdatasearch& data) {
    std::string t = CannotStart();
    t += Tr("The game's data (the folders Gmx, Graphics, Menu and Sounds) were not found. The game looked for them "
            "here:") + "\n";
    for (const std::string& p : data.looked) t += "  " + Tidy(p) + "\n";
    return t + "\n" + Tr("The folder with the data can be given to the game with the option --data FOLDER.");
}

std::string UnexpectedFailureBoxText() {
    return Tr("The game had to end.") + "\n\n" +
           Tr("An unexpected fault occurred. The players' names and the best results stayed as they were last saved.") +
           "\n\n" + SeeTerminal();
}
