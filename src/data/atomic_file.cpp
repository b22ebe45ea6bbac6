// Whole-or-nothing file writing: a temporary file in the target's folder, written, synced and
// closed with every step checked, then moved into place in one step.
#include "data/atomic_file.h"

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <string>
#include <system_error>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vorn {

FileWriteError::FileWriteError(std::filesystem::path path, int errorNumber)
    : std::runtime_error("cannot write " + path.string() + ": " +
                         std::generic_category().message(errorNumber)),
      m_path(std::move(path)),
      m_errorNumber(errorNumber)
{
}

std::string FileWriteError::reason() const
{
    return std::generic_category().message(m_errorNumber);
}

namespace {

// Tries of random names before giving up: a clash is one in 2^64, so repeated ones mean that
// something is planting names, and the write fails rather than loop.
constexpr int kNameTries = 16;
// A temporary file this old belongs to a writer that was killed; younger ones may be in use.
constexpr auto kStaleAge = std::chrono::hours(1);

class Descriptor {
public:
    explicit Descriptor(int descriptor = -1) : m_descriptor(descriptor) {}
    ~Descriptor()
    {
        if (m_descriptor >= 0) {
            ::close(m_descriptor);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int get() const { return m_descriptor; }
    void reset(int descriptor)
    {
        if (m_descriptor >= 0) {
            ::close(m_descriptor);
        }
        m_descriptor = descriptor;
    }
    // Closes and says whether the close worked: the last write-back errors show here on some
    // file systems (NFS). EINTR still closes on Linux, after the data was synced.
    int close()
    {
        const int result = ::close(std::exchange(m_descriptor, -1));
        return result == 0 || errno == EINTR ? 0 : errno;
    }

private:
    int m_descriptor;
};

// A name no one can guess: 64 bits from the kernel's random source, in hex.
std::string randomTemporaryName()
{
    std::array<unsigned char, 8> bytes{};
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t count = ::getrandom(bytes.data() + got, bytes.size() - got, 0);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            break;
        }
        got += static_cast<std::size_t>(count);
    }
    if (got < bytes.size()) {
        // No random source (a very old kernel): the time, the process and a counter, which a
        // planted name can still not shadow since the file is created exclusively.
        static std::uint64_t counter = 0;
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME, &now);
        std::uint64_t mixed = static_cast<std::uint64_t>(now.tv_nsec) ^
                              (static_cast<std::uint64_t>(now.tv_sec) << 30) ^
                              (static_cast<std::uint64_t>(::getpid()) << 17) ^ ++counter;
        for (unsigned char& byte : bytes) {
            mixed = mixed * 6364136223846793005ULL + 1442695040888963407ULL;
            byte = static_cast<unsigned char>(mixed >> 56);
        }
    }
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string name(kTemporaryFilePrefix);
    for (const unsigned char byte : bytes) {
        name += kDigits[byte >> 4];
        name += kDigits[byte & 15];
    }
    return name;
}

// Writes all of bytes, through short writes and interruptions; 0 or the errno of the failure.
int writeAll(int descriptor, std::string_view bytes)
{
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t count = ::write(descriptor, data, left);
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        if (count == 0) {
            return EIO;  // no progress and no reason: do not spin
        }
        data += count;
        left -= static_cast<std::size_t>(count);
    }
    return 0;
}

// Syncs a file or folder to the disc; 0 or the errno. File systems that cannot sync (EINVAL)
// have nothing more to give.
int sync(int descriptor)
{
    for (;;) {
        if (::fsync(descriptor) == 0) {
            return 0;
        }
        if (errno == EINTR) {
            continue;
        }
        return errno == EINVAL || errno == ENOTSUP ? 0 : errno;
    }
}

// Makes a new empty file under a random name in the folder, exclusively and never through a
// symbolic link; its descriptor, with its name in *name, or -1 with errno set. *name is set
// only to a name this made: a name found taken is someone else's and must not be removed.
int createNamedTemporary(int folder, mode_t mode, std::string* name)
{
    for (int attempt = 0; attempt < kNameTries; ++attempt) {
        const std::string candidate = randomTemporaryName();
        const int descriptor = ::openat(folder, candidate.c_str(),
                                        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (descriptor >= 0) {
            *name = candidate;
            return descriptor;
        }
        if (errno != EEXIST) {
            return -1;
        }
    }
    errno = EEXIST;
    return -1;
}

// Gives an anonymous file a random name in the folder: 0 with the name in *name, or the errno
// (and *name untouched).
int linkAnonymous(int descriptor, int folder, std::string* name)
{
    const std::string self = "/proc/self/fd/" + std::to_string(descriptor);
    for (int attempt = 0; attempt < kNameTries; ++attempt) {
        const std::string candidate = randomTemporaryName();
        int linked = ::linkat(AT_FDCWD, self.c_str(), folder, candidate.c_str(), AT_SYMLINK_FOLLOW);
        if (linked != 0 && errno == ENOENT) {
            // No /proc: the direct way, which needs a privilege most processes lack.
            linked = ::linkat(descriptor, "", folder, candidate.c_str(), AT_EMPTY_PATH);
        }
        if (linked == 0) {
            *name = candidate;
            return 0;
        }
        if (errno != EEXIST) {
            return errno;
        }
    }
    return EEXIST;
}

// Whether name is a temporary file of a writer: this one's, or the earlier table writer's
// "Zinc.ke.part-1234", which killed runs left behind for good.
bool isTemporaryName(std::string_view name)
{
    if (name.substr(0, kTemporaryFilePrefix.size()) == kTemporaryFilePrefix) {
        return true;
    }
    const std::size_t part = name.rfind(".part-");
    if (part == std::string_view::npos || part + 6 == name.size()) {
        return false;
    }
    const std::string_view digits = name.substr(part + 6);
    const std::string_view stem = name.substr(0, part);
    const auto endsWith = [stem](std::string_view end) {
        return stem.size() > end.size() && stem.substr(stem.size() - end.size()) == end;
    };
    return digits.find_first_not_of("0123456789") == std::string_view::npos &&
           (endsWith(".ke") || endsWith(".kem"));
}

// Removes temporary files of killed writers: old enough that no running writer still owns them.
void removeStaleTemporaries(int folder)
{
    const int copy = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
    if (copy < 0) {
        return;
    }
    DIR* listing = ::fdopendir(copy);
    if (listing == nullptr) {
        ::close(copy);
        return;
    }
    ::rewinddir(listing);
    const auto now = std::chrono::system_clock::now();
    while (const dirent* entry = ::readdir(listing)) {
        if (!isTemporaryName(entry->d_name)) {
            continue;
        }
        struct stat status {};
        if (::fstatat(folder, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(status.st_mode)) {
            continue;
        }
        const auto modified = std::chrono::system_clock::from_time_t(status.st_mtim.tv_sec);
        if (now - modified > kStaleAge) {
            ::unlinkat(folder, entry->d_name, 0);
        }
    }
    ::closedir(listing);
}

// The file is in place as name in the folder: moves temporary there per existing. True when
// moved, false when Keep found something at name; throws with errno otherwise.
bool commit(int folder, const std::string& temporary, const std::string& name,
            ExistingFile existing, const std::filesystem::path& path)
{
    if (existing == ExistingFile::Replace) {
        if (::renameat(folder, temporary.c_str(), folder, name.c_str()) != 0) {
            throw FileWriteError(path, errno);
        }
        return true;
    }
    // Taking the name only where nothing is there, in one step: a rename that refuses to
    // replace, else a hard link, which never replaces.
    if (::renameat2(folder, temporary.c_str(), folder, name.c_str(), RENAME_NOREPLACE) == 0) {
        return true;
    }
    if (errno == EEXIST) {
        return false;
    }
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) {
        throw FileWriteError(path, errno);
    }
    if (::linkat(folder, temporary.c_str(), folder, name.c_str(), 0) == 0) {
        ::unlinkat(folder, temporary.c_str(), 0);
        return true;
    }
    if (errno == EEXIST) {
        return false;
    }
    if (errno != EPERM && errno != ENOTSUP && errno != EMLINK) {
        throw FileWriteError(path, errno);
    }
    // A file system with neither: the check, then the rename.
    struct stat status {};
    if (::fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0) {
        return false;
    }
    if (::renameat(folder, temporary.c_str(), folder, name.c_str()) != 0) {
        throw FileWriteError(path, errno);
    }
    return true;
}

}  // namespace

bool writeFileWhole(const std::filesystem::path& path, std::string_view bytes,
                    ExistingFile existing)
{
    const std::string name = path.filename().string();
    if (name.empty() || name == "." || name == "..") {
        throw FileWriteError(path, EISDIR);
    }
    const std::filesystem::path folderPath =
        path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    const Descriptor folder(::open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() < 0) {
        throw FileWriteError(path, errno);
    }
    struct stat old {};
    const bool hadOld = ::fstatat(folder.get(), name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0;
    if (hadOld && existing == ExistingFile::Keep) {
        return false;  // the same answer as at the end, without writing first
    }

    std::string temporary;  // the temporary file's name once it has one
    const auto removeTemporary = [&] {
        if (!temporary.empty()) {
            ::unlinkat(folder.get(), temporary.c_str(), 0);
        }
    };
    // Never readable by more than the old file was, not even while it is being written.
    const bool keepMode = hadOld && S_ISREG(old.st_mode);
    const mode_t mode = keepMode ? (old.st_mode & 0777) : 0666;
    Descriptor file;
    bool anonymous = false;
#ifdef O_TMPFILE
    file.reset(::openat(folder.get(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode));
    anonymous = file.get() >= 0;
    // EISDIR, EOPNOTSUPP or EINVAL: no anonymous files here; any other reason is the folder's
    // and a named file would meet it too.
    if (!anonymous && errno != EISDIR && errno != EOPNOTSUPP && errno != EINVAL) {
        throw FileWriteError(path, errno);
    }
#endif
    for (;;) {
        if (!anonymous) {
            file.reset(createNamedTemporary(folder.get(), mode, &temporary));
            if (file.get() < 0) {
                throw FileWriteError(path, errno);
            }
        }
        // The old file's permissions exactly (the umask took some away), as an editor that
        // saves keeps them.
        if (keepMode) {
            ::fchmod(file.get(), old.st_mode & 07777);
        }
        int error = writeAll(file.get(), bytes);
        if (error == 0) {
            error = sync(file.get());
        }
        if (error == 0 && anonymous) {
            error = linkAnonymous(file.get(), folder.get(), &temporary);
            if (error == ENOENT || error == EPERM || error == EACCES) {
                // Neither /proc nor the privilege: write it again under a name.
                anonymous = false;
                continue;
            }
        }
        if (error == 0) {
            error = file.close();
        }
        if (error != 0) {
            removeTemporary();
            throw FileWriteError(path, error);
        }
        break;
    }

    bool placed = false;
    try {
        placed = commit(folder.get(), temporary, name, existing, path);
    } catch (const FileWriteError&) {
        removeTemporary();
        throw;
    }
    if (!placed) {
        removeTemporary();
        return false;
    }
    if (const int error = sync(folder.get()); error != 0) {
        throw FileWriteError(path, error);
    }
    removeStaleTemporaries(folder.get());
    return true;
}

}  // namespace vorn
