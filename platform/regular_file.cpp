/*
 * Opens files by name only when they are plain data files, refusing folders, devices, pipes,
 * sockets and files of the kernel's own file systems without reading them. Each open checks the
 * name with stat first, opens without blocking, then checks again with fstat on the descriptor, so
 * a name swapped in between is still caught. Only after both checks pass is O_NONBLOCK cleared, so
 * reads and writes on the returned descriptor wait normally. whyNotReadable reuses openRegularFile
 * and turns its errno result into words.
 */
#include "platform/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace plat {

namespace {

// The kernel's own file systems, whose files describe the running system, not data.
constexpr long kProcMagic = 0x9fa0;
constexpr long kSysfsMagic = 0x62656572;
constexpr long kDebugfsMagic = 0x64626720;
constexpr long kTracefsMagic = 0x74726163;
constexpr long kSecurityfsMagic = 0x73636673;
constexpr long kCgroupMagic = 0x27e0eb;
constexpr long kCgroup2Magic = 0x63677270;

// An unknown type, including the 0 used when statfs fails, counts as an ordinary file system.
bool kernelFileSystem(long type) {
    switch (type) {
    case kProcMagic:
    case kSysfsMagic:
    case kDebugfsMagic:
    case kTracefsMagic:
    case kSecurityfsMagic:
    case kCgroupMagic:
    case kCgroup2Magic: return true;
    default: return false;
    }
}

// 0 for a regular data file, EISDIR for a folder, EINVAL for anything else.
int kindError(const struct stat& st, long fsType) {
    // The folder test comes first, so a folder gives EISDIR even on a kernel file system.
    if (S_ISDIR(st.st_mode)) return EISDIR;
    if (!S_ISREG(st.st_mode) || kernelFileSystem(fsType)) return EINVAL;
    return 0;
}

}  // namespace

FileKind fileKindOf(const std::string& path) {
    struct stat st {};
    // An empty name and a failed stat both count as Missing.
    if (path.empty() || ::stat(path.c_str(), &st) != 0) return FileKind::Missing;
    struct statfs fs {};
    const long type = ::statfs(path.c_str(), &fs) == 0 ? static_cast<long>(fs.f_type) : 0;
    return kindError(st, type) == 0 ? FileKind::Regular : FileKind::NotRegular;
}

int openRegularFile(const std::string& path, int& fdOut, uint64_t& sizeOut) {
    if (path.empty()) return ENOENT;
    // Looked at before opening: opening a device or a pipe may already wait or act.
    struct stat before {};
    if (::stat(path.c_str(), &before) != 0) return errno;
    if (!S_ISREG(before.st_mode)) return S_ISDIR(before.st_mode) ? EISDIR : EINVAL;
    // Without waiting, in case the name was replaced by a pipe in between; then checked again
    // on what was really opened.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return errno;
    struct stat st {};
    struct statfs fs {};
    int err = ::fstat(fd, &st) != 0 ? errno : 0;
    // This repeats the earlier test on what was really opened, so a name replaced after stat by a
    // pipe or a /proc file is still refused.
    if (err == 0) err = kindError(st, ::fstatfs(fd, &fs) == 0 ? static_cast<long>(fs.f_type) : 0);
    if (err == 0) {
        const int flags = ::fcntl(fd, F_GETFL);
        // The descriptor is closed below on any failure here; EIO stands in when errno was left at
        // 0.
        if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) err = errno != 0 ? errno : EIO;
    }
    if (err != 0) {
        ::close(fd);
        return err;
    }
    fdOut = fd;
    // The size comes from fstat on the open descriptor, not from the earlier stat.
    sizeOut = static_cast<uint64_t>(st.st_size);
    return 0;
}

std::string whyNotReadable(const std::string& path) {
    int fd = -1;
    uint64_t size = 0;
    const int err = openRegularFile(path, fd, size);
    if (err == 0) {
        ::close(fd);
        return {};
    }
    if (err == EISDIR || err == EINVAL) return "is not a regular file";
    if (err == ENOENT || err == ENOTDIR) {
        std::error_code ec;
        // is_symlink looks at the link itself, so ENOENT on an existing link means its target is
        // missing; if read_symlink fails the plain "is not there" is given.
        if (!path.empty() && std::filesystem::is_symlink(path, ec)) {
            const std::filesystem::path target = std::filesystem::read_symlink(path, ec);
            if (!ec) return "is a link to " + target.string() + ", which is not there";
        }
        return "is not there";
    }
    return std::string("cannot be opened: ") + std::strerror(err);
}

int openRegularFileToAppend(const std::string& path, bool truncate, int& fdOut) {
    if (path.empty()) return ENOENT;
    struct stat before {};
    // A failed stat is no error here: the missing file is made by open.
    if (::stat(path.c_str(), &before) == 0 && !S_ISREG(before.st_mode))
        return S_ISDIR(before.st_mode) ? EISDIR : EINVAL;
    const int flags = O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | (truncate ? O_TRUNC : 0);
    const int fd = ::open(path.c_str(), flags, 0644);
    // Mapping ENXIO to EINVAL makes a pipe without a reader report like any other file that is not
    // regular.
    if (fd < 0) return errno == ENXIO ? EINVAL : errno;  // ENXIO: a pipe without a reader
    struct stat st {};
    int err = ::fstat(fd, &st) != 0 ? errno : 0;
    if (err == 0 && !S_ISREG(st.st_mode)) err = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    if (err == 0) {
        const int now = ::fcntl(fd, F_GETFL);
        if (now < 0 || ::fcntl(fd, F_SETFL, now & ~O_NONBLOCK) != 0) err = errno != 0 ? errno : EIO;
    }
    if (err != 0) {
        ::close(fd);
        return err;
    }
    fdOut = fd;
    return 0;
}

}  // namespace plat
