#pragma once
// The start-up check of what the code relies on in the tables beyond their shape: keys that are
// unique, tables that are not empty, the rows other tables and the battle look for, and values
// the battle cannot run on. Each problem is one message naming the table, the row (from 0) and
// the column, e.g.
//   datas/enemy: row 3, column "hp": hit points must be above 0, found 0
// Start-up refuses to run on any of them, as it does on a missing table.
#include <string>
#include <vector>

// Checks the loaded tables (loads any not loaded yet); empty when everything holds.
std::vector<std::string> checkTableContent();
