/*
 * Encrypts secrets with AES-256-GCM under a random key kept in a file of the user's own. A
 * protected blob is a version byte, a 12-byte nonce, the ciphertext and a 16-byte tag, so
 * kProtectedOverhead has to equal 1 + 12 + 16 = 29. ProtectData may create the key file through
 * LoadOrCreateKey, while UnprotectData only reads it, since a new key could not open an old blob.
 * Failures come back as nullopt.
 */
#include "platform/data_protection.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <nettle/gcm.h>
#include <nettle/memops.h>

namespace platform {

namespace {

    constexpr uint8_t kFormatVersion = 1;
    constexpr size_t kKeySize = 32;
    constexpr size_t kNonceSize = 12;
    constexpr size_t kTagSize = 16;
    // Binds the ciphertext to its use, so a blob made for another purpose is refused.
    constexpr char kAssociatedData[] = "varnhold stored secret v1";

    std::string g_testPath;

    bool FillRandom(uint8_t* out, size_t n)
    {
        // getrandom may deliver fewer bytes than asked or be interrupted by a signal, so the loop
        // goes on until the buffer is full.
        while (n > 0) {
            ssize_t got = ::getrandom(out, n, 0);
            if (got < 0) {
                if (errno == EINTR)
                    continue;
                return false;
            }
            out += got;
            n -= static_cast<size_t>(got);
        }
        return true;
    }

    bool MakeParentDirs(const std::string& path)
    {
        // Starting at index 1 skips the root slash. For /a/b/key this makes /a and then /a/b; the
        // last component is the file and is left alone.
        for (size_t pos = path.find('/', 1); pos != std::string::npos; pos = path.find('/', pos + 1)) {
            std::string dir = path.substr(0, pos);
            if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
                return false;
        }
        return true;
    }

    bool ReadKey(const std::string& path, uint8_t key[kKeySize])
    {
        int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0)
            return false;
        // fstat asks about the open descriptor, so the file checked is the file read. Mode 0600 &
        // 077 gives 0 and passes; 0640 & 077 gives 040 and is refused.
        struct stat st;
        // A key others may read or that belongs to someone else protects nothing: refuse it.
        bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0
            && st.st_size == static_cast<off_t>(kKeySize);
        size_t have = 0;
        while (ok && have < kKeySize) {
            ssize_t n = ::read(fd, key + have, kKeySize - have);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                ok = false;
            else
                have += static_cast<size_t>(n);
        }
        ::close(fd);
        return ok;
    }

    // Reads the key, creating the file with a fresh random key when there is none.
    bool LoadOrCreateKey(uint8_t key[kKeySize], bool create)
    {
        const std::string path = GetProtectKeyFilePath();
        if (path.empty())
            return false;
        if (ReadKey(path, key))
            return true;
        if (!create)
            return false;
        struct stat st;
        if (::lstat(path.c_str(), &st) == 0)
            return false; // present but unusable: never replace a key that protects stored data
        if (!MakeParentDirs(path))
            return false;
        uint8_t fresh[kKeySize];
        if (!FillRandom(fresh, kKeySize))
            return false;
        // The key is written under a temporary name in the same folder, since a hard link cannot
        // cross file systems, and gets its real name only once it is complete and synced.
        std::string temp = path + ".new." + std::to_string(::getpid());
        int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0)
            return false;
        bool ok = ::write(fd, fresh, kKeySize) == static_cast<ssize_t>(kKeySize) && ::fsync(fd) == 0;
        ok = ::close(fd) == 0 && ok;
        // link() fails when another process created the key first; then that key is used.
        if (ok)
            (void)::link(temp.c_str(), path.c_str());
        ::unlink(temp.c_str());
        std::memset(fresh, 0, sizeof fresh);
        // Reading back yields whichever key won the name, and puts it through ReadKey's checks.
        return ReadKey(path, key);
    }

} // namespace

// The first usable setting wins. XDG_CONFIG_HOME and HOME count only when absolute; an empty
// result makes LoadOrCreateKey fail.
std::string GetProtectKeyFilePath()
{
    if (!g_testPath.empty())
        return g_testPath;
    if (const char* env = std::getenv("VH_PROTECT_KEY_FILE"); env && *env)
        return env;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/')
        return std::string(xdg) + "/varnhold/protect.key";
    if (const char* home = std::getenv("HOME"); home && *home == '/')
        return std::string(home) + "/.config/varnhold/protect.key";
    return {};
}

void SetProtectKeyFilePathForTest(const std::string& path) { g_testPath = path; }

std::optional<std::vector<uint8_t>> ProtectData(std::string_view plain)
{
    uint8_t key[kKeySize];
    if (!LoadOrCreateKey(key, true))
        return std::nullopt;
    std::vector<uint8_t> out(kProtectedOverhead + plain.size());
    out[0] = kFormatVersion;
    uint8_t* nonce = out.data() + 1;
    uint8_t* cipher = nonce + kNonceSize;
    uint8_t* tag = cipher + plain.size();
    // GCM needs a different nonce for each message under one key, so each call draws a new one and
    // equal texts give different blobs.
    if (!FillRandom(nonce, kNonceSize)) {
        std::memset(key, 0, sizeof key);
        return std::nullopt;
    }
    gcm_aes256_ctx ctx;
    gcm_aes256_set_key(&ctx, key);
    gcm_aes256_set_iv(&ctx, kNonceSize, nonce);
    // The associated data goes in before the text, without its closing NUL; UnprotectData must
    // feed the same bytes or the tag will not match.
    gcm_aes256_update(&ctx, sizeof kAssociatedData - 1, reinterpret_cast<const uint8_t*>(kAssociatedData));
    gcm_aes256_encrypt(&ctx, plain.size(), cipher, reinterpret_cast<const uint8_t*>(plain.data()));
    gcm_aes256_digest(&ctx, kTagSize, tag);
    std::memset(&ctx, 0, sizeof ctx);
    std::memset(key, 0, sizeof key);
    return out;
}

std::optional<std::string> UnprotectData(const std::vector<uint8_t>& protectedBytes)
{
    // The size test comes first so that byte 0 can be read and the subtraction below cannot wrap.
    if (protectedBytes.size() < kProtectedOverhead || protectedBytes[0] != kFormatVersion)
        return std::nullopt;
    uint8_t key[kKeySize];
    if (!LoadOrCreateKey(key, false))
        return std::nullopt;
    const size_t length = protectedBytes.size() - kProtectedOverhead;
    const uint8_t* nonce = protectedBytes.data() + 1;
    const uint8_t* cipher = nonce + kNonceSize;
    const uint8_t* tag = cipher + length;
    std::string plain(length, '\0');
    uint8_t computed[kTagSize];
    gcm_aes256_ctx ctx;
    gcm_aes256_set_key(&ctx, key);
    gcm_aes256_set_iv(&ctx, kNonceSize, nonce);
    gcm_aes256_update(&ctx, sizeof kAssociatedData - 1, reinterpret_cast<const uint8_t*>(kAssociatedData));
    gcm_aes256_decrypt(&ctx, length, reinterpret_cast<uint8_t*>(plain.data()), cipher);
    gcm_aes256_digest(&ctx, kTagSize, computed);
    std::memset(&ctx, 0, sizeof ctx);
    std::memset(key, 0, sizeof key);
    // A wrong key or a changed byte shows up here, so the text is withheld until the tags agree.
    if (!memeql_sec(computed, tag, kTagSize)) {
        std::fill(plain.begin(), plain.end(), '\0');
        return std::nullopt;
    }
    return plain;
}

} // namespace platform
