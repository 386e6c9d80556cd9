#include "AwsCore/Http/Curl/SharedCaStore.h"
#include "Support/Mutex.h"

#include <curl/curl.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>
#include <sys/stat.h>

#include <atomic>
#include <map>
#include <mutex>
#include <vector>

namespace Aws
{
namespace Http
{
namespace
{
std::atomic<std::uint64_t> s_loadCount{0};

// A file replaced while the process runs is read again, as libcurl would for a new connection. A file
// rewritten in place keeps its inode and may keep its size and have its modification time set back, but
// every write to it and every setting of its times moves its change time.
struct FileIdentity
{
    dev_t device;
    ino_t inode;
    off_t size;
    struct timespec modified;
    struct timespec changed;

    explicit FileIdentity(const struct stat& in_status)
        : device(in_status.st_dev),
          inode(in_status.st_ino),
          size(in_status.st_size),
          modified(in_status.st_mtim),
          changed(in_status.st_ctim)
    {
    }

    bool operator==(const FileIdentity& in_other) const
    {
        return (device == in_other.device) && (inode == in_other.inode) && (size == in_other.size) &&
               IsSameTime(modified, in_other.modified) && IsSameTime(changed, in_other.changed);
    }

private:
    static bool IsSameTime(const struct timespec& in_left, const struct timespec& in_right)
    {
        return (in_left.tv_sec == in_right.tv_sec) && (in_left.tv_nsec == in_right.tv_nsec);
    }
};

// The TLS library decodes a certificate's extensions (key identifiers, constraints, usages) into the
// certificate itself the first time a verification looks at it, and later verifications see that it was
// done through a lock-free flag. Done here, while the store is still ours alone, the certificates of the
// file are complete before any handle gets them: connections that verify at once only read them, and
// nothing that ThreadSanitizer cannot follow stands between a write and a read.
void DecodeExtensions(X509_STORE* io_store)
{
    STACK_OF(X509_OBJECT)* const objects = X509_STORE_get0_objects(io_store);
    for (int i = 0; i < sk_X509_OBJECT_num(objects); ++i)
    {
        X509* const certificate = X509_OBJECT_get0_X509(sk_X509_OBJECT_value(objects, i));
        if (nullptr != certificate)
        {
            // Purpose -1 asks for no purpose: the call only fills the decoded extensions, also of a
            // certificate whose extensions it finds invalid (a verification reports that itself).
            X509_check_purpose(certificate, -1, 0);
        }
    }
}

// What libcurl would trust with CURLOPT_CAINFO set to the file and its default CURLOPT_CAPATH, with the
// flags it puts on a store it fills for a verifying handle. Null when libcurl would refuse the file.
X509_STORE* Load(const std::string& in_path)
{
    ++s_loadCount;
    X509_STORE* store = X509_STORE_new();
    const char* const directory = curl_version_info(CURLVERSION_NOW)->capath;
    const bool isLoaded = (nullptr != store) && (1 == X509_STORE_load_file(store, in_path.c_str())) &&
                          ((nullptr == directory) || (1 == X509_STORE_load_path(store, directory))) &&
                          (1 == X509_STORE_set_flags(store, X509_V_FLAG_TRUSTED_FIRST | X509_V_FLAG_PARTIAL_CHAIN));
    if (isLoaded)
    {
        DecodeExtensions(store);
    }
    // A failure's queued errors must not be taken for those of a later TLS call on this thread.
    ERR_clear_error();
    if (!isLoaded)
    {
        X509_STORE_free(store);
        return nullptr;
    }
    return store;
}

class StoreCache
{
public:
    StoreCache() = default;
    StoreCache(const StoreCache&) = delete;
    StoreCache& operator=(const StoreCache&) = delete;

    // Runs when the library is unloaded or the process exits. The TLS library was initialised before
    // the first store was made, so its own cleanup at exit was registered earlier and runs later.
    ~StoreCache()
    {
        for (const auto& entry : m_entries)
        {
            X509_STORE_free(entry.second.store);
        }
        for (X509_STORE* store : m_replaced)
        {
            X509_STORE_free(store);
        }
    }

    // The store stays valid until the cache is destroyed: a handle keeps its pointer between requests.
    X509_STORE* Find(const std::string& in_path, const FileIdentity& in_identity)
    {
        Orlek::Support::MutexGuard guard(m_lock);
        auto found = m_entries.find(in_path);
        if ((m_entries.end() != found) && (found->second.identity == in_identity))
        {
            return found->second.store;
        }
        // Read under the lock: threads that connect at once wait for one reading, not each do their own.
        X509_STORE* const store = Load(in_path);
        if (nullptr == store)
        {
            return nullptr;
        }
        if (m_entries.end() != found)
        {
            m_replaced.push_back(found->second.store);
            found->second = Entry{in_identity, store};
        }
        else
        {
            m_entries.emplace(in_path, Entry{in_identity, store});
        }
        return store;
    }

private:
    struct Entry
    {
        FileIdentity identity;
        X509_STORE* store;
    };

    Orlek::Support::Mutex m_lock{Orlek::Support::LockRank::CA_STORE};
    std::map<std::string, Entry> m_entries;
    std::vector<X509_STORE*> m_replaced;
};

StoreCache& Cache()
{
    static StoreCache s_cache;
    return s_cache;
}

// libcurl fills the context's store after this call, from CURLOPT_CAINFO and CURLOPT_CAPATH, which are
// unset, and with the flags the shared store already has.
CURLcode GiveStore(CURL*, void* io_sslContext, void* in_store)
{
    X509_STORE* const store = static_cast<X509_STORE*>(in_store);
    if (1 != X509_STORE_up_ref(store))
    {
        return CURLE_OUT_OF_MEMORY;
    }
    SSL_CTX_set_cert_store(static_cast<SSL_CTX*>(io_sslContext), store);
    return CURLE_OK;
}
}  // namespace

CaFileTrust TrustCaFile(void* io_curl, const std::string& in_caFile, bool in_mayShareStore)
{
    CURL* const handle = static_cast<CURL*>(io_curl);
    struct stat status;
    const bool isFound = (0 == stat(in_caFile.c_str(), &status));
    if (isFound && !S_ISREG(status.st_mode))
    {
        return CaFileTrust::NOT_A_REGULAR_FILE;
    }
    // A resumed TLS session skips the check of the server's certificate, and libcurl keeps a store it
    // filled under the file's name: either would carry a replaced file's trust into a new connection.
    curl_easy_setopt(handle, CURLOPT_SSL_SESSIONID_CACHE, 0L);
    curl_easy_setopt(handle, CURLOPT_CA_CACHE_TIMEOUT, 0L);
    X509_STORE* const store =
        (isFound && in_mayShareStore) ? Cache().Find(in_caFile, FileIdentity(status)) : nullptr;
    if ((nullptr != store) && (CURLE_OK == curl_easy_setopt(handle, CURLOPT_SSL_CTX_FUNCTION, GiveStore)))
    {
        curl_easy_setopt(handle, CURLOPT_SSL_CTX_DATA, store);
        curl_easy_setopt(handle, CURLOPT_CAINFO, static_cast<const char*>(nullptr));
        curl_easy_setopt(handle, CURLOPT_CAPATH, static_cast<const char*>(nullptr));
        return CaFileTrust::SHARED_STORE;
    }
    // A handle kept between requests without a reset may hold an earlier request's store.
    curl_easy_setopt(handle, CURLOPT_SSL_CTX_FUNCTION, static_cast<curl_ssl_ctx_callback>(nullptr));
    curl_easy_setopt(handle, CURLOPT_SSL_CTX_DATA, static_cast<void*>(nullptr));
    curl_easy_setopt(handle, CURLOPT_CAINFO, in_caFile.c_str());
    curl_easy_setopt(handle, CURLOPT_CAPATH, curl_version_info(CURLVERSION_NOW)->capath);
    return CaFileTrust::READ_BY_LIBCURL;
}

std::uint64_t GetCaFileLoadCount()
{
    return s_loadCount.load();
}
}  // namespace Http
}  // namespace Aws
