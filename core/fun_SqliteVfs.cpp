/*
 * Registers an SQLite VFS that wraps the default one and treats only write-ahead logs differently.
 * Open hands other files straight to the plain layer, while a log becomes a TWalFile whose method
 * table points at the Wal functions. WalWrite gathers adjoining writes in a buffer, and Flush
 * passes them on once the page of a commit frame has arrived, when a write does not fit the
 * buffer, or before an operation that depends on the file's contents. g_base and g_vfs are set
 * once during installation and serve all connections.
 */
#include "fun_SqliteVfs.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

// Writes beyond this size go out at once; a bill's commit is far smaller.
constexpr int kBufferCapacity = 1 << 20;
// The plain layer takes at most 128 KiB - 1 bytes per write.
constexpr int kWriteChunk = 1 << 16;
// SQLite's log frame header: page number, database size after a commit (zero
// for the other frames of a transaction), salts and checksums.
constexpr int kFrameHeaderSize = 24;

sqlite3_vfs *g_base = nullptr;
sqlite3_vfs g_vfs;

// SQLite allocates this as raw memory of szOsFile bytes and uses it as an sqlite3_file, so base
// must stay the first member. No constructor runs; Open fills in the fields.
struct TWalFile
{
    sqlite3_file base;  // base.pMethods is &kWalMethods
    sqlite3_file *real; // the log as the plain layer opened it, right after this struct
    // Null when the allocation in Open failed; length then stays 0 and Flush has nothing to write.
    char *buffer;
    int length;
    sqlite3_int64 start;    // file offset of buffer[0]
    bool commitPagePending; // the last write was the header of a commit frame
};

// Keeps the plain layer's object, which follows TWalFile in the same allocation, on an 8-byte
// boundary: 41 becomes 48, and 48 stays 48.
constexpr int RoundUp8(int n)
{
    return (n + 7) & ~7;
}

TWalFile *Wal(sqlite3_file *f)
{
    return reinterpret_cast<TWalFile *>(f);
}

// Writes the buffer out in pieces the plain layer accepts: 150000 bytes go as 65536, 65536 and
// 18928. The first failing piece ends the loop.
int Flush(TWalFile *p)
{
    int rc = SQLITE_OK;
    for (int done = 0; done < p->length && rc == SQLITE_OK; done += kWriteChunk)
        rc = p->real->pMethods->xWrite(p->real, p->buffer + done,
                                       std::min(kWriteChunk, p->length - done), p->start + done);
    // The buffer is emptied after an error too, so nothing is retried later; the returned code is
    // the only sign of the loss and callers must pass it on.
    p->length = 0;
    return rc;
}

// The plain file is closed and the buffer freed even when the flush fails, and the flush error
// takes precedence in the result. The object behind real is not freed, as it lies in SQLite's own
// allocation.
int WalClose(sqlite3_file *f)
{
    TWalFile *p = Wal(f);
    const int flushed = Flush(p);
    const int closed = p->real->pMethods->xClose(p->real);
    std::free(p->buffer);
    p->buffer = nullptr;
    return flushed != SQLITE_OK ? flushed : closed;
}

int WalRead(sqlite3_file *f, void *data, int amount, sqlite3_int64 offset)
{
    TWalFile *p = Wal(f);
    if (const int rc = Flush(p); rc != SQLITE_OK)
        return rc;
    return p->real->pMethods->xRead(p->real, data, amount, offset);
}

// With 4096-byte pages, a frame header at offset 32 sets start to 32 and length to 24; its page at
// offset 56 equals 32 + 24 and is appended, and the next header follows at 4152. A write at any
// other offset, such as a frame being overwritten, first flushes what is held, which keeps the
// writes in order.
int WalWrite(sqlite3_file *f, const void *data, int amount, sqlite3_int64 offset)
{
    TWalFile *p = Wal(f);
    // Taken and cleared before any return, so the mark applies to exactly one write after the
    // commit header.
    const bool commitPage = p->commitPagePending;
    p->commitPagePending = false;
    const bool follows = p->length > 0 && offset == p->start + p->length;
    if (!follows || p->length + amount > kBufferCapacity) {
        if (const int rc = Flush(p); rc != SQLITE_OK)
            return rc;
    }
    // SQLite's largest page is 65536 bytes, which is not above kWriteChunk, so pages of every size
    // are still buffered.
    if (amount > kWriteChunk || !p->buffer)
        return p->real->pMethods->xWrite(p->real, data, amount, offset);
    if (p->length == 0)
        p->start = offset;
    std::memcpy(p->buffer + p->length, data, size_t(amount));
    p->length += amount;
    // A frame header is recognised by its length alone. Bytes 4 to 7 hold the database size;
    // combining them with OR tests for non-zero without regard to byte order.
    if (amount == kFrameHeaderSize) {
        const auto *h = static_cast<const unsigned char *>(data);
        p->commitPagePending = (h[4] | h[5] | h[6] | h[7]) != 0;
    }
    // The page of a commit frame ends the transaction's log writes.
    return commitPage ? Flush(p) : SQLITE_OK;
}

// Held bytes must go first, or a later flush would write them behind the cut and lengthen the file
// again.
int WalTruncate(sqlite3_file *f, sqlite3_int64 size)
{
    TWalFile *p = Wal(f);
    if (const int rc = Flush(p); rc != SQLITE_OK)
        return rc;
    return p->real->pMethods->xTruncate(p->real, size);
}

int WalSync(sqlite3_file *f, int flags)
{
    TWalFile *p = Wal(f);
    if (const int rc = Flush(p); rc != SQLITE_OK)
        return rc;
    return p->real->pMethods->xSync(p->real, flags);
}

// Without the flush the reported size would be short by the bytes still held.
int WalFileSize(sqlite3_file *f, sqlite3_int64 *size)
{
    TWalFile *p = Wal(f);
    if (const int rc = Flush(p); rc != SQLITE_OK)
        return rc;
    return p->real->pMethods->xFileSize(p->real, size);
}

// Locking does not touch the contents, so nothing is flushed here. The plain layer must be given
// its own object, not the wrapper.
int WalLock(sqlite3_file *f, int level)
{
    return Wal(f)->real->pMethods->xLock(Wal(f)->real, level);
}

int WalUnlock(sqlite3_file *f, int level)
{
    return Wal(f)->real->pMethods->xUnlock(Wal(f)->real, level);
}

int WalCheckReservedLock(sqlite3_file *f, int *out)
{
    return Wal(f)->real->pMethods->xCheckReservedLock(Wal(f)->real, out);
}

int WalFileControl(sqlite3_file *f, int op, void *arg)
{
    TWalFile *p = Wal(f);
    if (const int rc = Flush(p); rc != SQLITE_OK)
        return rc;
    return p->real->pMethods->xFileControl(p->real, op, arg);
}

int WalSectorSize(sqlite3_file *f)
{
    return Wal(f)->real->pMethods->xSectorSize(Wal(f)->real);
}

int WalDeviceCharacteristics(sqlite3_file *f)
{
    return Wal(f)->real->pMethods->xDeviceCharacteristics(Wal(f)->real);
}

// A log file has no shared memory and is never memory-mapped: version 1.
const sqlite3_io_methods kWalMethods = {
    1,
    WalClose,
    WalRead,
    WalWrite,
    WalTruncate,
    WalSync,
    WalFileSize,
    WalLock,
    WalUnlock,
    WalCheckReservedLock,
    WalFileControl,
    WalSectorSize,
    WalDeviceCharacteristics,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

int Open(sqlite3_vfs *, sqlite3_filename name, sqlite3_file *file, int flags, int *outFlags)
{
    // Every other file is the plain layer's own object, in the room SQLite
    // made for ours.
    if (!(flags & SQLITE_OPEN_WAL))
        return g_base->xOpen(g_base, name, file, flags, outFlags);
    TWalFile *p = Wal(file);
    // SQLite calls xClose on a file whose pMethods is set, even after a failed open. It stays null
    // until everything is ready, so a failed open never reaches WalClose with unfilled fields.
    p->base.pMethods = nullptr;
    p->real = reinterpret_cast<sqlite3_file *>(reinterpret_cast<char *>(file) +
                                               RoundUp8(int(sizeof(TWalFile))));
    p->real->pMethods = nullptr;
    const int rc = g_base->xOpen(g_base, name, p->real, flags, outFlags);
    if (rc != SQLITE_OK) {
        // The plain layer may have set its methods although the open failed; SQLite sees only the
        // wrapper, so the close has to happen here.
        if (p->real->pMethods)
            p->real->pMethods->xClose(p->real);
        return rc;
    }
    // Without a buffer the writes go straight through.
    p->buffer = static_cast<char *>(std::malloc(kBufferCapacity));
    p->length = 0;
    p->start = 0;
    p->commitPagePending = false;
    p->base.pMethods = &kWalMethods;
    return SQLITE_OK;
}

int Delete(sqlite3_vfs *, const char *name, int syncDir)
{
    return g_base->xDelete(g_base, name, syncDir);
}

int Access(sqlite3_vfs *, const char *name, int flags, int *out)
{
    return g_base->xAccess(g_base, name, flags, out);
}

int FullPathname(sqlite3_vfs *, const char *name, int size, char *out)
{
    return g_base->xFullPathname(g_base, name, size, out);
}

void *DlOpen(sqlite3_vfs *, const char *name)
{
    return g_base->xDlOpen(g_base, name);
}

void DlError(sqlite3_vfs *, int size, char *out)
{
    g_base->xDlError(g_base, size, out);
}

void (*DlSym(sqlite3_vfs *, void *lib, const char *name))(void)
{
    return g_base->xDlSym(g_base, lib, name);
}

void DlClose(sqlite3_vfs *, void *lib)
{
    g_base->xDlClose(g_base, lib);
}

int Randomness(sqlite3_vfs *, int size, char *out)
{
    return g_base->xRandomness(g_base, size, out);
}

int Sleep(sqlite3_vfs *, int microseconds)
{
    return g_base->xSleep(g_base, microseconds);
}

int CurrentTime(sqlite3_vfs *, double *out)
{
    return g_base->xCurrentTime(g_base, out);
}

int GetLastError(sqlite3_vfs *, int size, char *out)
{
    return g_base->xGetLastError ? g_base->xGetLastError(g_base, size, out) : 0;
}

int CurrentTimeInt64(sqlite3_vfs *, sqlite3_int64 *out)
{
    if (g_base->iVersion >= 2 && g_base->xCurrentTimeInt64)
        return g_base->xCurrentTimeInt64(g_base, out);
    // Fallback for a plain layer without the integer clock: xCurrentTime gives Julian days, and
    // SQLite expects milliseconds. Day 2440587.5 becomes 210866760000000.
    double days = 0;
    const int rc = g_base->xCurrentTime(g_base, &days);
    *out = sqlite3_int64(days * 86400000.0);
    return rc;
}

} // namespace

// The work runs once even when several threads call; later calls return the first result, and a
// failure is not tried again.
bool InstallSqliteWalWriter()
{
    static std::once_flag once;
    static bool installed = false;
    std::call_once(once, [] {
        if (sqlite3_initialize() != SQLITE_OK)
            return;
        // The default layer has to be looked up before ours is registered as the default, or the
        // wrapper would find itself.
        g_base = sqlite3_vfs_find(nullptr);
        if (!g_base)
            return;
        g_vfs = sqlite3_vfs{};
        g_vfs.iVersion = 2;
        // Room for both objects: the wrapper, rounded up, and behind it whatever the plain layer
        // needs. Open places real at that same offset.
        g_vfs.szOsFile = RoundUp8(int(sizeof(TWalFile))) + g_base->szOsFile;
        g_vfs.mxPathname = g_base->mxPathname;
        g_vfs.zName = "pellam";
        g_vfs.xOpen = Open;
        g_vfs.xDelete = Delete;
        g_vfs.xAccess = Access;
        g_vfs.xFullPathname = FullPathname;
        g_vfs.xDlOpen = DlOpen;
        g_vfs.xDlError = DlError;
        g_vfs.xDlSym = DlSym;
        g_vfs.xDlClose = DlClose;
        g_vfs.xRandomness = Randomness;
        g_vfs.xSleep = Sleep;
        g_vfs.xCurrentTime = CurrentTime;
        g_vfs.xGetLastError = GetLastError;
        g_vfs.xCurrentTimeInt64 = CurrentTimeInt64;
        // The argument 1 makes this layer the default, so connections that name no VFS use it.
        installed = sqlite3_vfs_register(&g_vfs, 1) == SQLITE_OK;
    });
    return installed;
}
