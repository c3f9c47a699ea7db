// Only plain files on disk are read: devices, pipes, sockets, folders and the kernel's own
// files are refused, looked at without opening and without waiting.
#include "platform/regular_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/scratch_dir.h"

namespace {

// The same table drives fileKindOf and openRegularFile, so each path's kind is checked against its
// open result: Regular goes with 0, Missing with ENOENT, and NotRegular with EISDIR for the folder
// and EINVAL for everything else.
TEST(RegularFile, WhatMayBeReadAndWhatIsRefused) {
    testutil::ScratchDir dir;
    {
        // Each stream is a temporary closed at the end of its statement, so the six bytes of
        // "C=E40\n" and the empty second file are on disk before anything is checked.
        std::ofstream(dir.File("plain.ttt")) << "C=E40\n";
        std::ofstream(dir.File("empty.ttt"));
    }
    // The pipe has no writer, so opening it to read in the blocking way would wait; the test
    // returning at all shows the refusal comes without such a wait.
    ASSERT_EQ(::mkfifo(dir.File("pipe").c_str(), 0600), 0);
    std::filesystem::create_symlink(dir.File("plain.ttt"), dir.File("link.ttt"));
    // This link leads out of the scratch folder to a device, so the kind must be judged on what
    // the link reaches, not on the link itself.
    std::filesystem::create_symlink("/dev/zero", dir.File("zero.ttt"));
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string socketPath = dir.File("socket");
    // sun_path is a fixed array and strcpy also writes the terminating nul, hence the strict
    // less-than.
    ASSERT_LT(socketPath.size(), sizeof addr.sun_path);
    std::strcpy(addr.sun_path, socketPath.c_str());
    ASSERT_EQ(::bind(sock, reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0);

    using plat::FileKind;
    const struct {
        const char* name;
        std::string path;
        FileKind kind;
        int openError;  // of openRegularFile
        uint64_t size;
    } cases[] = {
        {"a plain file", dir.File("plain.ttt"), FileKind::Regular, 0, 6},
        {"an empty file", dir.File("empty.ttt"), FileKind::Regular, 0, 0},
        {"a link to a plain file", dir.File("link.ttt"), FileKind::Regular, 0, 6},
        {"nothing", dir.File("none.ttt"), FileKind::Missing, ENOENT, 0},
        {"an empty name", "", FileKind::Missing, ENOENT, 0},
        {"a folder", dir.Path(), FileKind::NotRegular, EISDIR, 0},
        {"a device that never ends", "/dev/zero", FileKind::NotRegular, EINVAL, 0},
        {"a link to a device", dir.File("zero.ttt"), FileKind::NotRegular, EINVAL, 0},
        {"a pipe nobody writes to", dir.File("pipe"), FileKind::NotRegular, EINVAL, 0},
        {"a socket", socketPath, FileKind::NotRegular, EINVAL, 0},
        {"the process's memory", "/proc/self/mem", FileKind::NotRegular, EINVAL, 0},
        {"a kernel text that calls itself regular", "/proc/self/status", FileKind::NotRegular, EINVAL, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(plat::fileKindOf(c.path), c.kind);
        int fd = -1;
        // 99 is only a marker: the size is checked after a successful open, where it must have
        // been overwritten with the file's length.
        uint64_t size = 99;
        EXPECT_EQ(plat::openRegularFile(c.path, fd, size), c.openError);
        if (c.openError == 0) {
            EXPECT_GE(fd, 0);
            EXPECT_EQ(size, c.size);
            char byte = 0;
            // One byte comes back from the six-byte files, and zero, meaning end of file, from the
            // empty one.
            EXPECT_EQ(::read(fd, &byte, 1), c.size > 0 ? 1 : 0) << "opened to block as usual";
            ::close(fd);
        } else {
            // A refused open leaves fd at -1, so a caller never holds a descriptor it would have
            // to close.
            EXPECT_EQ(fd, -1);
        }
    }
    ::close(sock);
}

// The cases share files and run in order: the first appends to "old\n", and the second empties
// that same file before writing, so its text is then only "new".
TEST(RegularFile, WhatMayBeAppendedToAndWhatIsRefused) {
    testutil::ScratchDir dir;
    std::ofstream(dir.File("log.err")) << "old\n";
    ASSERT_EQ(::mkfifo(dir.File("pipe").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", dir.File("zero.err"));
    const struct {
        const char* name;
        std::string path;
        bool truncate;
        int error;
        std::string after;  // the file's text after "new" was written
    } cases[] = {
        {"a plain file", dir.File("log.err"), false, 0, "old\nnew"},
        {"a plain file emptied first", dir.File("log.err"), true, 0, "new"},
        {"nothing yet", dir.File("made.err"), false, 0, "new"},
        {"a pipe nobody reads", dir.File("pipe"), false, EINVAL, ""},
        {"a folder", dir.Path(), false, EISDIR, ""},
        {"a link to a device", dir.File("zero.err"), true, EINVAL, ""},
        {"a folder that is not there", dir.File("none/made.err"), false, ENOENT, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int fd = -1;
        EXPECT_EQ(plat::openRegularFileToAppend(c.path, c.truncate, fd), c.error);
        if (c.error != 0) {
            EXPECT_EQ(fd, -1);
            continue;
        }
        // Exactly three bytes with no newline, which is why every expected text ends in "new".
        ASSERT_EQ(::write(fd, "new", 3), 3) << "opened to block as usual";
        ::close(fd);
        std::ifstream in(c.path);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), c.after);
    }
    // A pipe with a reader is refused as well, and nothing reaches its reader.
    const int reader = ::open(dir.File("pipe").c_str(), O_RDONLY | O_NONBLOCK);
    // With a reader holding the pipe, opening it to write would succeed at once, so here only the
    // kind check can refuse it.
    ASSERT_GE(reader, 0);
    int fd = -1;
    EXPECT_EQ(plat::openRegularFileToAppend(dir.File("pipe"), false, fd), EINVAL);
    char byte = 0;
    // read gives 0 or -1 but never a byte, since nothing was written through the refused call.
    EXPECT_LE(::read(reader, &byte, 1), 0);
    ::close(reader);
}

}  // namespace
