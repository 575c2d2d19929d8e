/*
 * Puts a thin layer between SQLite and its default file system. Opening a file through it builds a
 * small header followed by the real file's own storage, and SQLite then calls the methods in
 * k_methods, which forward to that real file. The calls that need disk space first ask refuse(),
 * which reads a switch set directly or by a countdown of syncs. The switch, the countdown and the
 * count of refusals are static because SQLite's callbacks are plain functions with no FaultVfs to
 * hand.
 */
#pragma once

// A SQLite file system for tests that passes everything to the real one until told to act as a
// full disk: then every write, truncation, sync and shared-memory growth fails with SQLITE_FULL,
// as on a filesystem without a free block. Installed as the default, so the code under test
// needs no hook of its own.

#include <sqlite3.h>

#include <atomic>
#include <cstring>

namespace pp::testing {

// Must exist before the code under test opens its database and outlive the connections it opens.
// Only one may live at a time: a second would find the first as the default, overwrite s_real with
// it, and x_open would then call itself without end.
class FaultVfs {
  public:
    FaultVfs() {
        // Looked up before registering, while the default is still the real file system.
        s_real = sqlite3_vfs_find(nullptr);
        m_vfs = *s_real;
        m_vfs.zName = "pp-fault";
        // SQLite allocates this many bytes for each open file, so it must hold both the header and
        // the real file's storage.
        m_vfs.szOsFile = static_cast<int>(sizeof(File)) + s_real->szOsFile;
        m_vfs.xOpen = &x_open;
        m_vfs.pNext = nullptr;
        sqlite3_vfs_register(&m_vfs, 1);
    }
    ~FaultVfs() {
        // The switch is static and outlives the object, so a disk left full would carry over to
        // the next FaultVfs.
        set_full(false);
        sqlite3_vfs_unregister(&m_vfs);
    }
    // SQLite's list holds the address of m_vfs, so the object must stay where it was registered.
    FaultVfs(const FaultVfs&) = delete;
    FaultVfs& operator=(const FaultVfs&) = delete;

    static void set_full(bool full) {
        s_full.store(full);
        // Cancels a pending countdown, which could otherwise fill the disk after a test had freed
        // it.
        s_syncs_left.store(-1);
    }
    // Lets `syncs` more syncs through, then acts as a full disk: the state on disk is the one a
    // crash right after that sync would leave.
    static void fail_after_syncs(int syncs) {
        s_full.store(false);
        s_syncs_left.store(syncs);
    }
    // Refusals since the process started; nothing resets the count, so compare it before and after
    // a step.
    static int refused() { return s_refused.load(); }

  private:
    // SQLite sees only a sqlite3_file pointer, so base must come first for the cast back to File
    // to work.
    struct File {
        sqlite3_file base;
        sqlite3_file* real;
    };

    static sqlite3_file* real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }
    // Counts a refusal each time it answers true, so ask it just once per operation.
    static bool refuse() {
        if (s_full.load()) {
            ++s_refused;
            return true;
        }
        return false;
    }

    static int x_open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* out_flags) {
        auto* file = reinterpret_cast<File*>(f);
        // The real file begins straight after the header; with 8-byte pointers that is 16 bytes
        // in.
        file->real = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(f) + sizeof(File));
        std::memset(file->real, 0, static_cast<std::size_t>(s_real->szOsFile));
        const int rc = s_real->xOpen(s_real, name, file->real, flags, out_flags);
        // SQLite calls xClose even after a failed open if pMethods is set. Mirroring a null here
        // keeps it from closing a real file that has no methods.
        file->base.pMethods = file->real->pMethods ? &k_methods : nullptr;
        return rc;
    }
    static int x_close(sqlite3_file* f) { return real(f)->pMethods->xClose(real(f)); }
    static int x_read(sqlite3_file* f, void* p, int n, sqlite3_int64 at) {
        return real(f)->pMethods->xRead(real(f), p, n, at);
    }
    static int x_write(sqlite3_file* f, const void* p, int n, sqlite3_int64 at) {
        return refuse() ? SQLITE_FULL : real(f)->pMethods->xWrite(real(f), p, n, at);
    }
    static int x_truncate(sqlite3_file* f, sqlite3_int64 size) {
        return refuse() ? SQLITE_FULL : real(f)->pMethods->xTruncate(real(f), size);
    }
    static int x_sync(sqlite3_file* f, int flags) {
        if (refuse()) {
            return SQLITE_FULL;
        }
        const int rc = real(f)->pMethods->xSync(real(f), flags);
        // Counted after the real sync, so the last permitted one reaches the disk. After
        // fail_after_syncs(2), the first sync leaves 1, the second leaves 0 and fills the disk,
        // and the third is refused.
        if (s_syncs_left.load() > 0 && --s_syncs_left == 0) {
            s_full.store(true);
        }
        return rc;
    }
    static int x_file_size(sqlite3_file* f, sqlite3_int64* size) {
        return real(f)->pMethods->xFileSize(real(f), size);
    }
    static int x_lock(sqlite3_file* f, int level) { return real(f)->pMethods->xLock(real(f), level); }
    static int x_unlock(sqlite3_file* f, int level) { return real(f)->pMethods->xUnlock(real(f), level); }
    static int x_check_reserved(sqlite3_file* f, int* out) {
        return real(f)->pMethods->xCheckReservedLock(real(f), out);
    }
    static int x_file_control(sqlite3_file* f, int op, void* arg) {
        return real(f)->pMethods->xFileControl(real(f), op, arg);
    }
    static int x_sector_size(sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); }
    static int x_device(sqlite3_file* f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); }
    static int x_shm_map(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
        // Growing the -shm file is what fails first on a full disk.
        if (extend && refuse()) {
            return SQLITE_FULL;
        }
        return real(f)->pMethods->xShmMap(real(f), region, size, extend, out);
    }
    static int x_shm_lock(sqlite3_file* f, int offset, int n, int flags) {
        return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
    }
    static void x_shm_barrier(sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); }
    static int x_shm_unmap(sqlite3_file* f, int remove) {
        return real(f)->pMethods->xShmUnmap(real(f), remove);
    }

    // Version 2: no memory-mapped reads, so every page goes through x_read.
    static constexpr sqlite3_io_methods k_methods = {2,
                                                     &x_close,
                                                     &x_read,
                                                     &x_write,
                                                     &x_truncate,
                                                     &x_sync,
                                                     &x_file_size,
                                                     &x_lock,
                                                     &x_unlock,
                                                     &x_check_reserved,
                                                     &x_file_control,
                                                     &x_sector_size,
                                                     &x_device,
                                                     &x_shm_map,
                                                     &x_shm_lock,
                                                     &x_shm_barrier,
                                                     &x_shm_unmap,
                                                     nullptr,
                                                     nullptr};

    sqlite3_vfs m_vfs{};
    static inline sqlite3_vfs* s_real = nullptr;
    // Atomic, as a test may flip the switch while a connection on another thread is writing.
    static inline std::atomic<bool> s_full{false};
    static inline std::atomic<int> s_refused{0};
    // -1 means no countdown is running; x_sync counts down only from values above zero.
    static inline std::atomic<int> s_syncs_left{-1};
};

}  // namespace pp::testing
