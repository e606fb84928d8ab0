#pragma once

#include "ValidationEntry.h"

#include <string>
#include <vector>

namespace orvalo {

/// The result of a validator run: one entry per check, in order, and counts.
class ValidationReport {
public:
    std::vector<ValidationEntry> entries;
    int failed = 0;
    int correct = 0;

    /// Recounts from the entries, then writes the CSV as UTF-8 in one go,
    /// replacing the file. Throws orvalo::Exception naming the path when it
    /// cannot be written; no partial file is left then.
    void saveToCsv(const std::string& path);
    /// Throws the failure saveToCsv would give when it cannot write `path`;
    /// leaves nothing behind. Lets a run fail before it starts, not after.
    static void checkWritable(const std::string& path);

    /// The CSV text: every field in double quotes (texts unescaped), ";"
    /// between fields, LF after every line. An entry's line holds the original
    /// and recognised texts, "true" or "false", and last, for a failed check,
    /// the closest variant with its distance, as "Voy a Madrid (0.11)".
    std::string toCsv() const;
};

} // namespace orvalo
