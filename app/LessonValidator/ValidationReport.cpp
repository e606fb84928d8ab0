/*
 * Turns a run's entries into a semicolon-separated CSV and writes it atomically through QSaveFile.
 * saveToCsv first recounts correct and failed from the entries, so the summary line agrees with
 * the rows even if the counts were never kept up. checkWritable opens the same kind of file and
 * throws away the write, so an unwritable path shows up before a long run.
 */
#include "ValidationReport.h"

#include "Support/Exception.h"
#include "Support/Log.h"

#include <QSaveFile>
#include <QString>

#include <algorithm>
#include <cstdio>

namespace orvalo {

namespace {

// Every field quoted, a quote inside doubled (RFC 4180).
std::string quotedLine(std::initializer_list<std::string> fields) {
    // Fields a and b"c give "a";"b""c" followed by LF.
    std::string line;
    for (const auto& field : fields) {
        if (!line.empty())
            line += ';';
        line += '"';
        for (const char c : field) {
            if (c == '"')
                line += '"';
            line += c;
        }
        line += '"';
    }
    return line + '\n';
}

// 2 correct of 3 give "66.67"; an empty report gives "0.00" instead of dividing by zero.
std::string percentText(int correct, int total) {
    if (total == 0)
        return "0.00";
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", 100.0 * correct / total);
    return text;
}

// "Voy a Madrid (0.11)"; empty for a matched check or when nothing was heard.
std::string closestText(const ValidationEntry& entry) {
    if (!entry.closest)
        return {};
    char distance[32];
    // The distance is printed with two decimals, so 0.1134 becomes 0.11.
    std::snprintf(distance, sizeof distance, "%.2f", entry.closest->distance);
    return entry.closest->variant + " (" + distance + ")";
}

} // namespace

std::string ValidationReport::toCsv() const {
    const int total = static_cast<int>(entries.size());
    // The total comes from the entries, while failed and correct are the fields as they stand;
    // saveToCsv recounts them before calling this.
    std::string csv = quotedLine({"Total: " + std::to_string(total), "Failed: " + std::to_string(failed),
                                  "Correct: " + std::to_string(correct),
                                  "Correct: " + percentText(correct, total) + "%"});
    csv += quotedLine({"Original Text", "Recognized Text", "Is Correct", "Closest Variant"});
    for (const auto& entry : entries)
        csv += quotedLine(
            {entry.originalText, entry.recognizedText, entry.isCorrect ? "true" : "false", closestText(entry)});
    return csv;
}

void ValidationReport::saveToCsv(const std::string& path) {
    log("Saving report to " + path + "...");
    // Recounted from the entries, so counts raised by the validator and rows that were added or
    // removed can never disagree in the file.
    correct = static_cast<int>(std::count_if(entries.begin(), entries.end(),
                                             [](const ValidationEntry& entry) { return entry.isCorrect; }));
    failed = static_cast<int>(entries.size()) - correct;
    const std::string csv = toCsv();
    // Written beside the target and renamed: never a half-written report.
    QSaveFile file(QString::fromStdString(path));
    // Write and commit both count: a short write or a failed rename throws, and the QSaveFile
    // destructor then discards the temporary file.
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(csv.data(), static_cast<qint64>(csv.size())) != static_cast<qint64>(csv.size()) || !file.commit())
        throw Exception("Cannot write the report " + path + ": " + file.errorString().toStdString());
}

void ValidationReport::checkWritable(const std::string& path) {
    QSaveFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::WriteOnly))
        throw Exception("Cannot write the report " + path + ": " + file.errorString().toStdString());
    // Discarding the write leaves the target as it was; a file that did not exist is not created.
    file.cancelWriting();
}

} // namespace orvalo
