/*
 * Loads whole files into memory and replaces files by way of a temporary sibling, using POSIX
 * calls. Both readers are one template that differs in the container it fills. The writers all end
 * in the WriteAtomic overload that fills an error string, which creates the temporary, writes,
 * flushes, closes and renames it, in that order, and flushes the folder last.
 * RemoveStaleTemporaries recognises leftovers by the same name pattern, so the suffix, its random
 * length and the prefix built there must change together. There is no shared state; each call
 * works from its path alone.
 */
#include "engine/platform/FileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "engine/core/Log.h"

#if defined(__EMSCRIPTEN__)
// The browser keeps files in memory; this copies them to IndexedDB (web/library_quelt.js).
extern "C" void quelt_web_saved();
#endif

namespace engine {

namespace {

// mkstemp replaces the six X with letters and digits.
constexpr const char* kTempSuffix = ".tmp-XXXXXX";
// Must equal the number of X in kTempSuffix, or leftovers are no longer recognised.
constexpr size_t kTempRandomLength = 6;

// Matches on exact length, then prefix, then character set. For "save.json" the prefix
// "save.json.tmp-" has 14 characters, so a match has exactly 20; "save.json.tmp-backup1" has 21
// and is left alone.
bool IsTemporaryName(std::string_view name, std::string_view prefix) {
    if (name.size() != prefix.size() + kTempRandomLength || name.substr(0, prefix.size()) != prefix) return false;
    for (char c : name.substr(prefix.size()))
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
    return true;
}

// Reads until end of file instead of asking for the size first, so a file that grows or reports no
// size is still read to its end. An empty file gives an empty container, not nullopt.
template <class Container>
std::optional<Container> ReadWhole(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno != ENOENT) Log::Error(Str("file: cannot open '", path, "': ", std::strerror(errno)));
        return std::nullopt;
    }
    Container out;
    char buffer[64 * 1024];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) break;
        // A signal can interrupt a read before any data arrives; that is retried. A folder opens
        // without error and fails here instead, so it is logged as a read error. Whatever was read
        // before a failure is dropped.
        if (n < 0) {
            if (errno == EINTR) continue;
            Log::Error(Str("file: cannot read '", path, "': ", std::strerror(errno)));
            ::close(fd);
            return std::nullopt;
        }
        out.insert(out.end(), buffer, buffer + n);
    }
    ::close(fd);
    return out;
}

// Loops because write may accept fewer bytes than asked: if 4096 of 10000 are taken, the next
// round starts at offset 4096 with 5904 left. On false, errno still holds the reason, which the
// caller reports. Size zero succeeds without a write.
bool WriteAll(int fd, const uint8_t* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= size_t(n);
    }
    return true;
}

// Flushes the directory entry, so that the rename itself survives a power loss. An empty name
// means the current folder, matching what ParentFolder returns for a bare name.
void SyncFolder(const std::string& folder) {
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;  // the rename already happened; a folder we cannot open we cannot flush
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

std::optional<std::string> FileSystem::ReadText(const std::string& path) { return ReadWhole<std::string>(path); }

std::optional<std::vector<uint8_t>> FileSystem::ReadBytes(const std::string& path) {
    return ReadWhole<std::vector<uint8_t>>(path);
}

bool FileSystem::WriteAtomic(const std::string& path, std::string_view text) {
    return WriteAtomic(path, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

bool FileSystem::WriteAtomic(const std::string& path, std::span<const uint8_t> data) {
    std::string error;
    if (WriteAtomic(path, data, error)) return true;
    Log::Error(error);
    return false;
}

bool FileSystem::WriteAtomic(const std::string& path, std::span<const uint8_t> data, std::string& error) {
    // Builds the message and returns false, so each exit is a single return. An err of 0 leaves
    // out the system's explanation, for refusals that come from no system call.
    auto failed = [&](const char* what, int err) {
        error = Str("file: cannot write '", path, "': ", what, err ? ": " : "", err ? std::strerror(err) : "");
        return false;
    };
    // Refused before anything is created: with "saves/" the temporary would be made inside that
    // folder, as "saves/.tmp-" and six characters.
    if (path.empty() || path.back() == '/') return failed("not a file name", 0);
    if (IsDirectory(path)) return failed("it is a folder", 0);
    std::string folder = ParentFolder(path);
    // Same folder as the target so that the rename stays on one file system and is atomic.
    std::string temp = path + kTempSuffix;
    // mkstemp writes the chosen name back into temp, so the later unlink and rename act on the
    // real file.
    int fd = ::mkstemp(temp.data());
    if (fd < 0) return failed("cannot create a temporary file", errno);
    auto fail = [&](const char* what) {
        // Saved first because close and unlink can overwrite errno.
        int err = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        return failed(what, err);
    };
    if (!WriteAll(fd, data.data(), data.size())) return fail("write failed");
    // mkstemp makes the file 0600: keep the mode of the file being replaced, else a plain 0644.
    struct stat old;
    ::fchmod(fd, ::stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644);
    // Must come before the rename; otherwise a crash could leave the target name on a file whose
    // data never reached the disk.
    if (::fsync(fd) != 0) return fail("flush failed");
    // The fail helper is not used from here on, since it would close the descriptor a second time.
    if (::close(fd) != 0) {
        int err = errno;
        ::unlink(temp.c_str());
        return failed("close failed", err);
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        int err = errno;
        ::unlink(temp.c_str());
        return failed("rename failed", err);
    }
    SyncFolder(folder);
#if defined(__EMSCRIPTEN__)
    // Only once the rename is done: the stored copy then holds the old file or the new one.
    quelt_web_saved();
#endif
    // The caller may reuse one string over many attempts, so an older message must not outlive a
    // success.
    error.clear();
    return true;
}

int FileSystem::RemoveStaleTemporaries(const std::string& path) {
    std::string folder = ParentFolder(path);
    size_t slash = path.rfind('/');
    // Without a slash the whole path is the name; "saves/a.json" gives "a.json" and "saves/" gives
    // an empty name.
    std::string base = path.substr(slash == std::string::npos ? 0 : slash + 1);
    if (base.empty()) return 0;  // not a file name
    std::string prefix = base + ".tmp-";
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return 0;  // no folder, no leftovers
    int removed = 0;
    while (dirent* e = ::readdir(dir)) {
        std::string_view name = e->d_name;
        if (!IsTemporaryName(name, prefix)) continue;
        std::string full = Join(folder, name);
        struct stat st;
        // lstat judges the entry itself, so a symbolic link with a matching name is skipped even
        // when it points to a regular file.
        if (::lstat(full.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        if (::unlink(full.c_str()) == 0) ++removed;
        else if (errno != ENOENT) Log::Error(Str("file: cannot remove '", full, "': ", std::strerror(errno)));
    }
    ::closedir(dir);
    return removed;
}

bool FileSystem::Exists(const std::string& path) {
    struct stat st;
    return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

bool FileSystem::IsDirectory(const std::string& path) {
    struct stat st;
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Success is judged by whether the folder exists at the end, not by the error code, so a folder
// that was already there or that someone else created meanwhile counts. The code only serves the
// message.
bool FileSystem::MakeDirectories(const std::string& path) {
    if (path.empty()) {
        Log::Error("file: cannot create a folder with an empty name");
        return false;
    }
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    if (IsDirectory(path)) return true;
    Log::Error(Str("file: cannot create folder '", path, "': ", ec ? ec.message() : "a file has that name"));
    return false;
}

// A file that was already missing counts as removed and is not logged.
bool FileSystem::Remove(const std::string& path) {
    if (::unlink(path.c_str()) == 0 || errno == ENOENT) return true;
    Log::Error(Str("file: cannot remove '", path, "': ", std::strerror(errno)));
    return false;
}

// Strips slashes at the seam from both sides but keeps a lone root: "a/" and "/b" give "a/b", "/"
// and "b" give "/b".
std::string FileSystem::Join(std::string_view a, std::string_view b) {
    if (a.empty()) return std::string(b);
    if (b.empty()) return std::string(a);
    std::string out(a);
    while (out.size() > 1 && out.back() == '/') out.pop_back();
    while (!b.empty() && b.front() == '/') b.remove_prefix(1);
    if (out.back() != '/') out += '/';
    out += b;
    return out;
}

// Trailing slashes are dropped first, so "a/b/" gives "a" just as "a/b" does. The root is its own
// parent, and "/a" gives "/" because cutting at position 0 would leave an empty name.
std::string FileSystem::ParentFolder(std::string_view path) {
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) return {};
    if (slash == 0) return "/";
    return std::string(path.substr(0, slash));
}

}  // namespace engine
