#include "sqliteondemand/SqliteOnDemand.h"

#include <dlfcn.h>
#include <sqlite3.h>

// The key's derivation uses SHA-1's block function, which OpenSSL 3 marks deprecated but still provides.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/crypto.h>
#include <openssl/sha.h>

#include <cstdio>
#include <cstdlib>
#include <future>
#include <mutex>
#include <string>

// Every SQLCipher and OpenSSL function the program calls: its result, name, parameters and their names. (SQLCipher's
// provider interface, which storage/PageCipher uses, is exported by the library but declared in no header it
// installs: its four functions are declared by their definitions below.)
#define VELLORAN_ON_DEMAND_CALLS(X)                                                                                    \
    X(int, sqlite3_open_v2, (const char* a, sqlite3** b, int c, const char* d), (a, b, c, d))                         \
    X(int, sqlite3_key, (sqlite3 * a, const void* b, int c), (a, b, c))                                                \
    X(int, sqlite3_close, (sqlite3 * a), (a))                                                                          \
    X(int, sqlite3_close_v2, (sqlite3 * a), (a))                                                                       \
    X(int, sqlite3_busy_timeout, (sqlite3 * a, int b), (a, b))                                                         \
    X(void*, sqlite3_wal_hook, (sqlite3 * a, int (*b)(void*, sqlite3*, const char*, int), void* c), (a, b, c))         \
    X(int, sqlite3_wal_checkpoint_v2, (sqlite3 * a, const char* b, int c, int* d, int* e), (a, b, c, d, e))            \
    X(int, sqlite3_get_autocommit, (sqlite3 * a), (a))                                                                 \
    X(sqlite3_int64, sqlite3_last_insert_rowid, (sqlite3 * a), (a))                                                    \
    X(int, sqlite3_errcode, (sqlite3 * a), (a))                                                                        \
    X(const char*, sqlite3_errmsg, (sqlite3 * a), (a))                                                                 \
    X(const char*, sqlite3_db_filename, (sqlite3 * a, const char* b), (a, b))                                          \
    X(int, sqlite3_stricmp, (const char* a, const char* b), (a, b))                                                    \
    X(int, sqlite3_prepare_v2, (sqlite3 * a, const char* b, int c, sqlite3_stmt** d, const char** e), (a, b, c, d, e)) \
    X(int, sqlite3_step, (sqlite3_stmt * a), (a))                                                                      \
    X(int, sqlite3_reset, (sqlite3_stmt * a), (a))                                                                     \
    X(int, sqlite3_finalize, (sqlite3_stmt * a), (a))                                                                  \
    X(int, sqlite3_stmt_busy, (sqlite3_stmt * a), (a))                                                                 \
    X(int, sqlite3_clear_bindings, (sqlite3_stmt * a), (a))                                                            \
    X(int, sqlite3_bind_null, (sqlite3_stmt * a, int b), (a, b))                                                       \
    X(int, sqlite3_bind_int, (sqlite3_stmt * a, int b, int c), (a, b, c))                                              \
    X(int, sqlite3_bind_int64, (sqlite3_stmt * a, int b, sqlite3_int64 c), (a, b, c))                                  \
    X(int, sqlite3_bind_double, (sqlite3_stmt * a, int b, double c), (a, b, c))                                        \
    X(int, sqlite3_bind_text, (sqlite3_stmt * a, int b, const char* c, int d, void (*e)(void*)), (a, b, c, d, e))      \
    X(int, sqlite3_bind_blob, (sqlite3_stmt * a, int b, const void* c, int d, void (*e)(void*)), (a, b, c, d, e))      \
    X(int, sqlite3_column_count, (sqlite3_stmt * a), (a))                                                              \
    X(int, sqlite3_column_type, (sqlite3_stmt * a, int b), (a, b))                                                     \
    X(int, sqlite3_column_int, (sqlite3_stmt * a, int b), (a, b))                                                      \
    X(sqlite3_int64, sqlite3_column_int64, (sqlite3_stmt * a, int b), (a, b))                                          \
    X(double, sqlite3_column_double, (sqlite3_stmt * a, int b), (a, b))                                                \
    X(const unsigned char*, sqlite3_column_text, (sqlite3_stmt * a, int b), (a, b))                                    \
    X(const void*, sqlite3_column_blob, (sqlite3_stmt * a, int b), (a, b))                                             \
    X(int, sqlite3_column_bytes, (sqlite3_stmt * a, int b), (a, b))                                                    \
    X(const char*, sqlite3_column_name, (sqlite3_stmt * a, int b), (a, b))                                             \
    X(const char*, sqlite3_column_decltype, (sqlite3_stmt * a, int b), (a, b))                                         \
    X(const char*, sqlite3_column_table_name, (sqlite3_stmt * a, int b), (a, b))                                       \
    X(const char*, sqlite3_column_origin_name, (sqlite3_stmt * a, int b), (a, b))                                      \
    X(int, sqlite3_initialize, (), ())                                                                                 \
    X(sqlite3_mutex*, sqlite3_mutex_alloc, (int a), (a))                                                              \
    X(void, sqlite3_mutex_enter, (sqlite3_mutex * a), (a))                                                             \
    X(void, sqlite3_mutex_leave, (sqlite3_mutex * a), (a))                                                             \
    X(int, sqlcipher_register_provider, (void* a), (a))                                                                \
    X(void*, sqlcipher_get_provider, (), ())                                                                           \
    X(void*, sqlcipher_malloc, (int a), (a))                                                                           \
    X(int, sqlcipher_openssl_setup, (void* a), (a))                                                                    \
    X(int, SHA1_Init, (SHA_CTX * a), (a))                                                                              \
    X(int, SHA1_Update, (SHA_CTX * a, const void* b, size_t c), (a, b, c))                                             \
    X(int, SHA1_Final, (unsigned char* a, SHA_CTX* b), (a, b))                                                         \
    X(void, SHA1_Transform, (SHA_CTX * a, const unsigned char* b), (a, b))                                             \
    X(unsigned char*, SHA1, (const unsigned char* a, size_t b, unsigned char* c), (a, b, c))                           \
    X(void, OPENSSL_cleanse, (void* a, size_t b), (a, b))

namespace {

struct Library
{
    void* handle = nullptr;
    std::string error;
#define VELLORAN_POINTER(result, name, parameters, arguments) result(*name) parameters = nullptr;
    VELLORAN_ON_DEMAND_CALLS(VELLORAN_POINTER)
#undef VELLORAN_POINTER
};

template <typename Function>
void resolve(Library& library, Function& function, const char* name)
{
    // dlsym looks in the library first and then in the libraries it needs: OpenSSL's functions are found too.
    function = reinterpret_cast<Function>(dlsym(library.handle, name));
    if (!function && library.error.empty()) library.error = std::string(name) + ": " + dlerror();
}

Library load()
{
    Library library;
    // The two libraries look for what they need among their own dependencies first, not through the whole
    // program's libraries: that halves the loading. (A sanitizer's runtime refuses it, being found first.)
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    const int ownScopeFirst = 0;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
    const int ownScopeFirst = 0;
#else
    const int ownScopeFirst = RTLD_DEEPBIND;
#endif
#else
    const int ownScopeFirst = RTLD_DEEPBIND;
#endif
    library.handle = dlopen(VELLORAN_SQLCIPHER_SONAME, RTLD_NOW | RTLD_LOCAL | ownScopeFirst);
    if (!library.handle) {
        library.error = dlerror();
        return library;
    }
#define VELLORAN_RESOLVE(result, name, parameters, arguments) resolve(library, library.name, #name);
    VELLORAN_ON_DEMAND_CALLS(VELLORAN_RESOLVE)
#undef VELLORAN_RESOLVE
    return library;
}

std::once_flag g_started;
std::shared_future<Library> g_loading;

const Library& loaded()
{
    // The calls made while the loading is under way wait for it; afterwards each costs one test of a static.
    static const Library& library = [] () -> const Library& {
        sqliteondemand::LoadAhead();
        const Library& result = g_loading.get();
        if (!result.error.empty()) {
            // As the system's loader does when a library the program needs is missing.
            std::fprintf(stderr, "velloran: error while loading shared libraries: %s\n", result.error.c_str());
            std::_Exit(127);
        }
        return result;
    }();
    return library;
}

} // namespace

namespace sqliteondemand {

void LoadAhead()
{
    std::call_once(g_started, [] { g_loading = std::async(std::launch::async, load).share(); });
}

} // namespace sqliteondemand

#define VELLORAN_FORWARD(result, name, parameters, arguments)                                                         \
    extern "C" result name parameters { return loaded().name arguments; }
VELLORAN_ON_DEMAND_CALLS(VELLORAN_FORWARD)
#undef VELLORAN_FORWARD
