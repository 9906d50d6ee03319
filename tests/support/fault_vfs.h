// An SQLite file system over the real one whose writes can fail or kill the process, for tests of
// what the store does on a full disk and when it dies at any write. Every file SQLite opens through
// the default file system while it is installed counts its writes (xWrite, xTruncate, xSync), the
// store file and its journals alike.
#pragma once

namespace rb::test {

class FaultVfs {
public:
    // Makes it SQLite's default file system (for connections opened from now on); once a process.
    static void Install();

    // How a write is killed: before it reaches the file, or half of it written (a torn write).
    enum class Kill { Before, Torn };
    // Raises SIGKILL at the k-th write from now (counting from 1); 0 never.
    static void KillAt(int k, Kill how = Kill::Before);
    // While on, every write fails as on a full disk (SQLITE_FULL) and a journal index that would
    // grow cannot (SQLITE_IOERR_SHMSIZE), as SQLite sees a disk without room.
    static void SetFull(bool full);
    // The next write finds the file damaged (SQLITE_CORRUPT), as SQLite says of a file that is.
    static void DamageNextWrite();
    // Writes since the last KillAt.
    static int writes();
};

}  // namespace rb::test
