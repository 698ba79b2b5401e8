// The files the report writes. Their names come from the command line, so
// they may be anything: a FIFO that no one reads (opening it would wait
// forever), a device, a folder, a name without an extension. What cannot be
// written as the file asked for is refused by name before any work, and
// opened for writing without ever waiting on it.
#pragma once

#include <cstdio>
#include <string>

namespace hushmark_report {

// The format a figure's extension picks ("png", "pdf" or "svg", whatever the
// case of the extension); empty for any other name.
std::string figure_format(const std::string &path);

// What the report would refuse to write at `path`, without touching it:
// anything but a regular file or nothing (a new file is made), and for a
// figure a name figure_format does not know. True when there is nothing to
// refuse; otherwise `problem` says why ("not a regular file", "Is a
// directory", the extensions taken).
bool output_acceptable(const std::string &path, bool figure, std::string &problem);

// Opens `path` for writing, made (mode 0666 less the umask) or emptied, if it
// is a regular file or nothing; never waits, even on a FIFO. Otherwise null
// and the reason: "not a regular file" for a FIFO, a device or a socket, the
// system's text else ("Is a directory", "No such file or directory" for a
// missing folder).
std::FILE *create_output(const std::string &path, std::string &reason);

}  // namespace hushmark_report
