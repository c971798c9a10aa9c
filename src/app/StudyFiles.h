#pragma once
// What a balance study reads back from its folders (study.json, study.partial.json and the rows
// files), as checked fields: a merge or a resume never takes a value of the wrong type or out of
// range, never waits on a FIFO and never recurses into a deeply nested row.
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "app/Simulate.h"
#include "engine/JsonFile.h"

namespace tiltyard::app {

// The fields of a study file the lab reads; the document itself is kept for what it writes back.
struct StudyFile {
    nlohmann::json document;
    int schemaVersion = 0;
    std::string buildId, commit, programHash, startedAt;
    bool complete = false;
    int jobs = 0;
    std::string shard;  // "K/N"; empty: not a shard
    SeedRange seeds, whole;
    nlohmann::json tuning;  // null: the game's own
};

// Checks a parsed study file; false with "<field>: <what is wrong>".
bool CheckStudyFile(const nlohmann::json& document, StudyFile& out, std::string& error);
// Reads and checks one; false with a one-line reason and the exit code (1: the system could
// not read it, 2: a file the lab refuses).
bool ReadStudyFile(const std::string& path, StudyFile& out, std::string& error, int& code);

// A seed range whose count fits a count of matches (0 to 2^64 - 1 does not).
bool CountableSeeds(const SeedRange& seeds);

// One row of a rows file: none when the line is not a row with what the summary and the CSV
// read, each of its type (`why` says what is wrong).
std::optional<nlohmann::json> ParseRow(std::string_view line, std::string* why = nullptr);
bool CheckRow(const nlohmann::json& row, std::string* why = nullptr);

// A rows file read line by line: a regular file only, opened without waiting on a FIFO; a
// line past the cap is passed over whole (it reads as one broken line).
class RowsFile {
public:
    static constexpr std::size_t kMaxLine = 1 << 20;
    RowsFile() = default;
    ~RowsFile();
    RowsFile(const RowsFile&) = delete;
    RowsFile& operator=(const RowsFile&) = delete;
    // False with the reason and the exit code, as ReadStudyFile.
    bool Open(const std::string& path, std::string& error, int& code);
    // False at the end.
    bool NextLine(std::string& line);

private:
    std::FILE* file_ = nullptr;
};

}  // namespace tiltyard::app
