// Files that scripts and stock files name are read only when they are plain files on disk.
// A device (/dev/zero never ends, /dev/tty waits for a key), a pipe (waits for a writer), a
// socket or a folder is refused without being read, and so is any file of the kernel's own
// file systems (/proc, /sys): they call themselves regular, yet their size says nothing of
// what reading them gives (/proc/self/mem is "0 bytes" and faults when read).
//
// Names here are resolved already (platform/paths resolves how Windows spells them).
#pragma once

#include <cstdint>
#include <string>

namespace plat {

enum class FileKind : uint8_t {
    Missing,     // no such file, or it cannot be looked at
    Regular,     // a plain file: it may be read
    NotRegular,  // something else: refused
};

// What the name designates, looked at without opening it.
FileKind fileKindOf(const std::string& path);

// Opens a regular file read-only, without ever waiting on what the name designates: 0 with
// the descriptor and size, ENOENT (or another errno value) when it cannot be opened, EISDIR
// for a folder, EINVAL for anything else that is not a regular file.
int openRegularFile(const std::string& path, int& fdOut, uint64_t& sizeOut);

// Why the name cannot be opened to read as openRegularFile opens it, in words that follow the
// name: "is not there", "is a link to TARGET, which is not there", "is not a regular file",
// "cannot be opened: REASON" (the system's text: a loop of links, a permission); empty when
// it can be opened.
std::string whyNotReadable(const std::string& path);

// Opens a file to append to (emptied first when truncate is set), made when it is missing,
// again without ever waiting: 0 with the descriptor, EISDIR for a folder, EINVAL for anything
// else that is not a regular file (a pipe would hold the writer in open() until something
// read it), or the errno value of the failure.
int openRegularFileToAppend(const std::string& path, bool truncate, int& fdOut);

}  // namespace plat
