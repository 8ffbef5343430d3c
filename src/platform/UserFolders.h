// Where the program reads and writes: the read-only program folder, the user's configuration
// and data folders, and a private temporary folder of this process.
#pragma once

#include <QString>

namespace UserFolders {
// The folder of the executable, where read-only companions such as "Vesktal.eng" lie.
QString ProgramDir();
// Tests point the program folder elsewhere; an empty path goes back to the executable's.
void SetProgramDirOverride(const QString& dir);

// The user's configuration folder for this program, created when missing.
QString ConfigDir();
// The user's data folder for files the program writes ("error.log" when the program folder
// is read-only, the shelf, the user's templates), created when missing.
QString DataDir();
// A folder of this process alone (mode 0700, created exclusively under the user's temporary
// folder on first use); "" when it cannot be made.
QString PrivateTempDir();
// Removes the private folder and everything in it; the next PrivateTempDir() makes a new one.
void RemovePrivateTempDir();
// Removes the private folders that runs of this user left behind when they ended without
// cleaning up (a crash): a lock file in each folder tells whether its run still lives.
// Folders of running instances, of other users and without a lock file stay.
void RemoveStalePrivateTempDirs();
// The name of the lock file in each private folder.
inline constexpr char kPrivateTempLockName[] = "run.lock";
// True when a file can be created in `dir`.
bool IsWritableDir(const QString& dir);
}
