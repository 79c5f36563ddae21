#pragma once

#include <QString>

#include "storage/Connection.h"

namespace storage {

// Where the program keeps what it writes: the bank with the user's progress, its lock and Screen.txt.
//
// A program folder the user may write (the build tree, a copy on a USB stick) keeps everything itself. An installed
// copy lies in a read-only system folder: there the bank is copied to the user's own data folder on the first start
// and used from there, while the ini and the definitions page stay in the program folder.
namespace DataFolder {

// Whether the program can keep its bank in `folder`: the folder takes new files (the bank's lock and log) and the
// bank in it, if there is one, can be written. Judged by the files' modes, for the superuser too.
bool IsWritable(const QString& folder);

// The folder of the bank: `programFolder` when it is writable, otherwise `userFolder` (the user's data folder).
QString Choose(const QString& programFolder, const QString& userFolder);

// The bank's revision (Setting 13; empty when the row is missing), read without writing anything beside the file,
// so it works on a bank in a read-only folder.
bool ReadRevision(const ConnectString& cs, QString* revision, QString* error = nullptr);

// Whether revision `candidate` is newer than `current`. Revisions are dates ("2026-12-01") or version numbers
// ("1.10"): compared number by number, other text by letters. An empty revision is older than any other.
bool IsNewer(const QString& candidate, const QString& current);

} // namespace DataFolder

} // namespace storage
