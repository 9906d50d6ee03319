/*
 * Puts a shim between SQLite and its default VFS. Install copies the real VFS's table, swaps in
 * its own xOpen and registers the copy as the default. Every handle opened from then on carries
 * the real file's handle behind its own header, and the methods in kMethods forward to that inner
 * handle. Writes, truncates and syncs are counted first, and process-wide flags shared by all
 * files decide whether one is killed, refused or passed on.
 */
#include "support/fault_vfs.h"

#include <signal.h>
#include <sqlite3.h>

#include <cstring>

namespace rb::test {

namespace {

sqlite3_vfs* g_real = nullptr;
sqlite3_vfs g_vfs;
int g_writes = 0;
int g_killAt = 0;
FaultVfs::Kill g_how = FaultVfs::Kill::Before;
bool g_full = false;
bool g_damageNext = false;

struct File {
    // Has to stay the first member: SQLite holds a pointer to it, and Of casts that pointer back
    // to the whole File.
    sqlite3_file base;
    int shmRegions;        // journal index regions mapped so far
    // The real VFS's file object starts right behind this struct, in the extra bytes Install
    // reserves through szOsFile.
    sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};

File* Of(sqlite3_file* f) { return reinterpret_cast<File*>(f); }

// Counts one write; true when it is the one to kill at.
bool Counted() {
    ++g_writes;
    // After KillAt(3) the third counted call returns true; with 0 the counter still runs but
    // nothing is killed.
    return g_killAt > 0 && g_writes == g_killAt;
}

int Close(sqlite3_file* f) {
    int rc = Of(f)->real()->pMethods->xClose(Of(f)->real());
    return rc;
}
int Read(sqlite3_file* f, void* buf, int n, sqlite3_int64 at) { return Of(f)->real()->pMethods->xRead(Of(f)->real(), buf, n, at); }
int Write(sqlite3_file* f, const void* buf, int n, sqlite3_int64 at) {
    sqlite3_file* real = Of(f)->real();
    if (Counted()) {
        // A torn write of 4096 bytes puts the first 2048 in the file and then dies; a single byte
        // cannot be split, so nothing of it is written.
        if (g_how == FaultVfs::Kill::Torn && n > 1) real->pMethods->xWrite(real, buf, n / 2, at);
        raise(SIGKILL);
    }
    // Tested before the damage flag, so a pending DamageNextWrite waits until the disk has room
    // again.
    if (g_full) return SQLITE_FULL;
    if (g_damageNext) {
        g_damageNext = false;
        return SQLITE_CORRUPT;
    }
    return real->pMethods->xWrite(real, buf, n, at);
}
int Truncate(sqlite3_file* f, sqlite3_int64 size) {
    if (Counted()) raise(SIGKILL);
    if (g_full) return SQLITE_FULL;
    return Of(f)->real()->pMethods->xTruncate(Of(f)->real(), size);
}
int Sync(sqlite3_file* f, int flags) {
    if (Counted()) raise(SIGKILL);
    return Of(f)->real()->pMethods->xSync(Of(f)->real(), flags);
}
int FileSize(sqlite3_file* f, sqlite3_int64* size) { return Of(f)->real()->pMethods->xFileSize(Of(f)->real(), size); }
int Lock(sqlite3_file* f, int level) { return Of(f)->real()->pMethods->xLock(Of(f)->real(), level); }
int Unlock(sqlite3_file* f, int level) { return Of(f)->real()->pMethods->xUnlock(Of(f)->real(), level); }
int CheckReservedLock(sqlite3_file* f, int* out) { return Of(f)->real()->pMethods->xCheckReservedLock(Of(f)->real(), out); }
int FileControl(sqlite3_file* f, int op, void* arg) { return Of(f)->real()->pMethods->xFileControl(Of(f)->real(), op, arg); }
int SectorSize(sqlite3_file* f) { return Of(f)->real()->pMethods->xSectorSize(Of(f)->real()); }
int DeviceCharacteristics(sqlite3_file* f) { return Of(f)->real()->pMethods->xDeviceCharacteristics(Of(f)->real()); }
int ShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
    File* file = Of(f);
    // A region not mapped yet has to be made on the disk, which a full one refuses.
    if (g_full && region >= file->shmRegions) return SQLITE_IOERR_SHMSIZE;
    int rc = file->real()->pMethods->xShmMap(file->real(), region, size, extend, out);
    // Once region 0 is mapped the count is 1, so mapping region 0 again still works on a full disk
    // while region 1 is refused.
    if (rc == SQLITE_OK && *out && region >= file->shmRegions) file->shmRegions = region + 1;
    return rc;
}
int ShmLock(sqlite3_file* f, int offset, int n, int flags) { return Of(f)->real()->pMethods->xShmLock(Of(f)->real(), offset, n, flags); }
void ShmBarrier(sqlite3_file* f) { Of(f)->real()->pMethods->xShmBarrier(Of(f)->real()); }
int ShmUnmap(sqlite3_file* f, int deleteFlag) {
    Of(f)->shmRegions = 0;
    return Of(f)->real()->pMethods->xShmUnmap(Of(f)->real(), deleteFlag);
}
// No memory-mapped reads: every page goes through Read, and every write through Write.
int Fetch(sqlite3_file*, sqlite3_int64, int, void** out) {
    *out = nullptr;
    return SQLITE_OK;
}
int Unfetch(sqlite3_file*, sqlite3_int64, void*) { return SQLITE_OK; }

const sqlite3_io_methods kMethods = {
    3, Close, Read, Write, Truncate, Sync, FileSize, Lock, Unlock, CheckReservedLock, FileControl, SectorSize,
    DeviceCharacteristics, ShmMap, ShmLock, ShmBarrier, ShmUnmap, Fetch, Unfetch,
};

int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
    File* file = Of(f);
    file->shmRegions = 0;
    int rc = g_real->xOpen(g_real, name, file->real(), flags, outFlags);
    // SQLite calls xClose on any handle whose pMethods is set, even after a failed open, so this
    // mirrors what the real open left behind.
    file->base.pMethods = file->real()->pMethods ? &kMethods : nullptr;
    return rc;
}

}  // namespace

void FaultVfs::Install() {
    // A second run would find the shim itself as the default, and Open would then call itself
    // without end.
    if (g_real) return;
    g_real = sqlite3_vfs_find(nullptr);
    g_vfs = *g_real;
    g_vfs.pNext = nullptr;
    g_vfs.zName = "ragbrawl-test-faults";
    g_vfs.szOsFile = static_cast<int>(sizeof(File)) + g_real->szOsFile;
    g_vfs.xOpen = Open;
    sqlite3_vfs_register(&g_vfs, 1);
}

void FaultVfs::KillAt(int k, Kill how) {
    g_writes = 0;
    g_killAt = k;
    g_how = how;
}

void FaultVfs::SetFull(bool full) { g_full = full; }

void FaultVfs::DamageNextWrite() { g_damageNext = true; }

int FaultVfs::writes() { return g_writes; }

}  // namespace rb::test
