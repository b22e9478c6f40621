// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where an exported clip goes. A clip is written into a new file of its own
// beside the one asked for, and put in that one's place only once it is
// whole: a failed export leaves everything as it was, and the only thing it
// ever removes is its own unfinished file. The name asked for must be a
// file: folders, devices, pipes, symbolic links, a read-only file, the
// replay being exported and network addresses are refused before anything
// is written.
#include <string>

struct tclipfile {
    std::string target;  // the name asked for
    std::string temp;    // the clip while it is being written
    int fd = -1;         // open on `temp`
};

// Checks `target` and creates the clip's own file beside it. `source`, when
// given, is the replay being read, which is never written over. False with
// the reason in `error`, and nothing made.
bool OpenClipFile(const std::string& target, const std::string& source, tclipfile& out, std::string& error);
// The clip is whole: it takes the target's place (an existing regular file
// is replaced only now). False with the reason; the clip's own file is then
// removed.
bool KeepClipFile(tclipfile& clip, std::string& error);
// The export failed: the clip's own file goes, and nothing else.
void DropClipFile(tclipfile& clip);
