#include "program/core/texts/error_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/codepage.h"
#include "platform/file_replace.h"
#include "platform/datetime.h"
#include "platform/paths.h"
#include "platform/regular_file.h"
#include "program/core/state/program_state.h"
#include "program/core/state/window_parts.h"

namespace yov {

namespace {

bool writeAll(int fd, const std::string& bytes) { return plat::writeAll(fd, bytes.data(), bytes.size()); }

// A log that cannot be written is said once on standard error, the one place left, and the
// program goes on without it.
void sayLogRefused(const std::string& file, int err) {
    ProgramState& st = programState();
    if (st.log.LogRefusedSaid != 0) return;
    st.log.LogRefusedSaid = 1;
    const std::string why = err == EINVAL ? "it is not a regular file" : std::strerror(err);
    std::fprintf(stderr, "yov: the error log %s cannot be written (%s); its messages are left out\n", file.c_str(),
                 why.c_str());
}

}  // namespace

std::u16string errorLogFile() {
    const ProgramState& st = programState();
    if (!st.files.ErrorLogPath.empty()) return st.files.ErrorLogPath;
    std::string folder = plat::utf16ToUtf8(st.files.TempDir);
    if (folder.empty()) {
        std::error_code ec;
        folder = std::filesystem::temp_directory_path(ec).string();
        if (ec || folder.empty()) folder = "/tmp";
    }
    return plat::utf8ToUtf16(plat::joinPath(folder, plat::utf16ToUtf8(kErrorLogName)));
}

void BeginShowLog() noexcept {
    ProgramState& st = programState();
    st.log.LogShowBytes = 0;
    st.log.LogShowFull = 0;
}

void WriteErrorLog(std::u16string_view line) noexcept {
    try {
        ProgramState& st = programState();
        const bool inShow = st.run.RunFlags != 0;
        if (inShow && st.log.LogShowFull != 0) return;
        std::u16string text(line);
        if (inShow && st.log.LogShowBytes + static_cast<int64_t>(text.size()) + 2 > kShowLogLimit) {
            st.log.LogShowFull = 1;
            text = u"This show has written " + plat::utf8ToUtf16(std::to_string(kShowLogLimit / 1024)) +
                   u" KiB to the error log: its further messages are left out";
        }
        const std::string file = plat::utf16ToUtf8(errorLogFile());
        std::string bytes;
        bool truncate = false;
        if (st.log.LogStarted == 0) {
            const std::string stamp = plat::formatLogStamp(st.road.StartTime);
            struct stat info {};
            if (::stat(file.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > kErrorLogLimit) {
                truncate = true;
                bytes = "Error file truncated at " + stamp + "\r\n";
            } else {
                bytes = "Rolvane started at " + stamp + "\r\n";
            }
        }
        bytes += plat::utf16ToUtf8(text);
        bytes += "\r\n";
        if (inShow) st.log.LogShowBytes += static_cast<int64_t>(bytes.size());
        // Opened as the readers open what they read: without waiting, a regular file only. A
        // pipe nobody reads held the main thread in open() for ever at the first message.
        int fd = -1;
        int err = plat::openRegularFileToAppend(file, truncate, fd);
        if (err == 0) {
            if (!writeAll(fd, bytes)) err = errno != 0 ? errno : EIO;
            ::close(fd);
        }
        if (err != 0) sayLogRefused(file, err);
        st.log.LogStarted = 1;
        if (st.run.RunMode == 14) windowParts().appendToLogView(text);
    } catch (...) {
        // The log is the last resort for reporting; a failure here has nowhere left to go.
    }
}

}  // namespace yov
