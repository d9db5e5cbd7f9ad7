#pragma once

// The SQLite file layer of this program: the operating system's own, except
// that the writes SQLite makes to a write-ahead log are gathered and handed to
// the disk in one call per commit (SQLite writes every logged page as two
// small writes, a frame header and the page). What reaches the disk, and when
// it is synced, is unchanged: the gathered writes go out before every sync,
// read, size query, truncation and close of the log, and at the end of every
// commit, so no other connection can see a commit whose pages are not in the
// file.
//
// Installs itself as SQLite's default file layer; call before the first
// connection opens. Returns false when SQLite refused it (the connections then
// use the plain layer).
bool InstallSqliteWalWriter();
