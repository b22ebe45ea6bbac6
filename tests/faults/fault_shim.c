// A preloaded library that makes the system calls of file writing fail as a full or broken disc
// would, for the fault tests. Only regular files are touched (never standard input, output or
// error, pipes or terminals), and each setting is read from the environment at every call, so a
// test can switch faults on and off in its own process:
//   VORN_FAULT_FILE_BYTES=N   a file takes no byte past offset N: the write that crosses it is
//                             cut short there, the next one fails with ENOSPC
//   VORN_FAULT_TOTAL_BYTES=N  the process writes N bytes into files in all, then ENOSPC
//   VORN_FAULT_SHORT_WRITES=K every write takes at most K bytes, and every other one is first
//                             interrupted (EINTR) before it writes anything
//   VORN_FAULT_FSYNC=1        fsync and fdatasync fail with EIO
//   VORN_FAULT_CLOSE=1        closing a file open for writing fails with EIO (it is closed)
//   VORN_FAULT_NO_TMPFILE=1   open with O_TMPFILE fails with EOPNOTSUPP, as on a file system
//                             without anonymous files
//   VORN_FAULT_FIXED_RANDOM=1 getrandom gives zero bytes, so "random" names can be foreseen
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdatomic.h>
#include <stdlib.h>
#include <string.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

static atomic_llong written_total;
static atomic_int interrupt_toggle;

static long long setting(const char* name)
{
    const char* text = getenv(name);
    if (text == NULL || *text == '\0') {
        return -1;
    }
    return atoll(text);
}

static void* next_symbol(const char* name)
{
    return dlsym(RTLD_NEXT, name);
}

static int is_regular_file(int fd)
{
    if (fd <= 2) {
        return 0;
    }
    struct stat status;
    return fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
}

// How many of count bytes at offset may be written; -1 with errno set for none at all.
static ssize_t allowed(int fd, size_t count, off_t offset)
{
    if (!is_regular_file(fd)) {
        return (ssize_t)count;
    }
    long long room = (long long)count;
    const long long chunk = setting("VORN_FAULT_SHORT_WRITES");
    if (chunk > 0) {
        if (atomic_fetch_add(&interrupt_toggle, 1) % 2 == 0) {
            errno = EINTR;
            return -1;
        }
        if (room > chunk) {
            room = chunk;
        }
    }
    const long long file_limit = setting("VORN_FAULT_FILE_BYTES");
    if (file_limit >= 0) {
        if (offset < 0) {
            offset = lseek(fd, 0, SEEK_CUR);
        }
        const long long left = file_limit - (long long)offset;
        if (left < room) {
            room = left;
        }
    }
    const long long total_limit = setting("VORN_FAULT_TOTAL_BYTES");
    if (total_limit >= 0) {
        const long long left = total_limit - atomic_load(&written_total);
        if (left < room) {
            room = left;
        }
    }
    if (room <= 0 && count > 0) {
        errno = ENOSPC;
        return -1;
    }
    return (ssize_t)room;
}

// result of a real write: what it wrote into a regular file counts towards the total.
static ssize_t counted(int fd, ssize_t result)
{
    if (result > 0 && is_regular_file(fd)) {
        atomic_fetch_add(&written_total, (long long)result);
    }
    return result;
}

ssize_t write(int fd, const void* data, size_t count)
{
    static ssize_t (*real)(int, const void*, size_t);
    if (real == NULL) {
        real = (ssize_t(*)(int, const void*, size_t))next_symbol("write");
    }
    const ssize_t room = allowed(fd, count, -1);
    if (room < 0) {
        return -1;
    }
    return counted(fd, real(fd, data, (size_t)room));
}

static ssize_t positioned_write(const char* name, int fd, const void* data, size_t count,
                                off_t offset)
{
    ssize_t (*real)(int, const void*, size_t, off_t) =
        (ssize_t(*)(int, const void*, size_t, off_t))next_symbol(name);
    const ssize_t room = allowed(fd, count, offset);
    if (room < 0) {
        return -1;
    }
    return counted(fd, real(fd, data, (size_t)room, offset));
}

ssize_t pwrite(int fd, const void* data, size_t count, off_t offset)
{
    return positioned_write("pwrite", fd, data, count, offset);
}

ssize_t pwrite64(int fd, const void* data, size_t count, off_t offset)
{
    return positioned_write("pwrite64", fd, data, count, offset);
}

ssize_t writev(int fd, const struct iovec* parts, int count)
{
    ssize_t (*real)(int, const struct iovec*, int) =
        (ssize_t(*)(int, const struct iovec*, int))next_symbol("writev");
    if (!is_regular_file(fd)) {
        return real(fd, parts, count);
    }
    // One part at a time through write, so that the limits apply alike.
    ssize_t done = 0;
    for (int i = 0; i < count; ++i) {
        const ssize_t result = write(fd, parts[i].iov_base, parts[i].iov_len);
        if (result < 0) {
            return done > 0 ? done : -1;
        }
        done += result;
        if ((size_t)result < parts[i].iov_len) {
            break;
        }
    }
    return done;
}

static int failed_sync(const char* name, int fd)
{
    int (*real)(int) = (int (*)(int))next_symbol(name);
    if (setting("VORN_FAULT_FSYNC") > 0 && is_regular_file(fd)) {
        errno = EIO;
        return -1;
    }
    return real(fd);
}

int fsync(int fd)
{
    return failed_sync("fsync", fd);
}

int fdatasync(int fd)
{
    return failed_sync("fdatasync", fd);
}

int close(int fd)
{
    static int (*real)(int);
    if (real == NULL) {
        real = (int (*)(int))next_symbol("close");
    }
    int fail = 0;
    if (setting("VORN_FAULT_CLOSE") > 0 && is_regular_file(fd)) {
        const int flags = fcntl(fd, F_GETFL);
        fail = flags >= 0 && (flags & O_ACCMODE) != O_RDONLY;
    }
    const int result = real(fd);
    if (fail && result == 0) {
        errno = EIO;
        return -1;
    }
    return result;
}

static int refused_tmpfile(int flags)
{
#ifdef O_TMPFILE
    if ((flags & O_TMPFILE) == O_TMPFILE && setting("VORN_FAULT_NO_TMPFILE") > 0) {
        errno = EOPNOTSUPP;
        return 1;
    }
#else
    (void)flags;
#endif
    return 0;
}

static int takes_mode(int flags)
{
#ifdef O_TMPFILE
    if ((flags & O_TMPFILE) == O_TMPFILE) {
        return 1;
    }
#endif
    return (flags & O_CREAT) != 0;
}

// The mode argument of the open calls: there only when the flags create a file, and read only
// then (reading an argument that was not passed is undefined).
static mode_t mode_argument(int flags, va_list arguments)
{
    return takes_mode(flags) ? (mode_t)va_arg(arguments, int) : 0;
}

static int opened_at(const char* name, int folder, const char* path, int flags, mode_t mode)
{
    if (refused_tmpfile(flags)) {
        return -1;
    }
    int (*real)(int, const char*, int, ...) =
        (int (*)(int, const char*, int, ...))next_symbol(name);
    return real(folder, path, flags, mode);
}

static int opened(const char* name, const char* path, int flags, mode_t mode)
{
    if (refused_tmpfile(flags)) {
        return -1;
    }
    int (*real)(const char*, int, ...) = (int (*)(const char*, int, ...))next_symbol(name);
    return real(path, flags, mode);
}

int openat(int folder, const char* path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = mode_argument(flags, arguments);
    va_end(arguments);
    return opened_at("openat", folder, path, flags, mode);
}

int openat64(int folder, const char* path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = mode_argument(flags, arguments);
    va_end(arguments);
    return opened_at("openat64", folder, path, flags, mode);
}

int open(const char* path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = mode_argument(flags, arguments);
    va_end(arguments);
    return opened("open", path, flags, mode);
}

int open64(const char* path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = mode_argument(flags, arguments);
    va_end(arguments);
    return opened("open64", path, flags, mode);
}

ssize_t getrandom(void* buffer, size_t length, unsigned int flags)
{
    if (setting("VORN_FAULT_FIXED_RANDOM") > 0) {
        memset(buffer, 0, length);
        return (ssize_t)length;
    }
    ssize_t (*real)(void*, size_t, unsigned int) =
        (ssize_t(*)(void*, size_t, unsigned int))next_symbol("getrandom");
    return real(buffer, length, flags);
}
