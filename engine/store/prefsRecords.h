#pragma once
// A prefs row as it lies in the raw bytes of a save file (or its -wal): a record header (its
// size, then one serial type per column: the key's, the type tag's, the value's) followed by the
// key, the tag ("int", "real", "text") and the value. Read where SQLite itself can no longer
// read the file.
#include <optional>
#include <string>

namespace fh {

// Overwrites with zeros the value of every text record of `key` found in bytes (a value that
// runs past the end, onto an overflow page, is not this kind of record and is left). Returns the
// last value found.
std::optional<std::string> wipeTextRecords(std::string& bytes, const std::string& key);

}  // namespace fh
