// A recording in which every read fails from some moment on, checked row by row.
#pragma once

#include "csv_reader.h"

#include <functional>
#include <set>
#include <string>

// Each row is a reading ("OK", its status shown) or says that the read failed ("Reply CRC
// error", nothing of a reading, the channel's sensor and location as the grid shows them, when
// known by then); once a channel's read has failed, so do its later ones; and a cycle failed
// whole. "" when so, else the first thing that is not. `shown(channel, column)` is the grid's
// text for the recording's sensor (2) and location (3) columns.
inline std::string FailedFromSomeCycleOn(const qtm::test::CsvRows& rows,
                                         const std::function<std::string(int, int)>& shown)
{
    constexpr std::size_t kColumns = 14;
    if (rows.empty() || rows[0].size() != kColumns || rows[0].back() != "Read")
        return "not the recording's heading";
    std::set<std::string> failing;
    std::set<std::string> failedCycles;  // the times of cycles with a failed read
    std::set<std::string> goodCycles;    // ... and with a reading
    for (std::size_t i = 1; i < rows.size(); ++i) {
        const auto& row = rows[i];
        const std::string where = "row " + std::to_string(i) + ": ";
        if (row.size() != kColumns)
            return where + "not " + std::to_string(kColumns) + " fields";
        const bool failed = row.back() == "Reply CRC error";
        if (!failed && row.back() != "OK")
            return where + "read \"" + row.back() + "\"";
        if (failed) {
            for (std::size_t c = 4; c + 1 < kColumns; ++c)
                if (!row[c].empty())
                    return where + "a failed read shows \"" + row[c] + "\"";
            failing.insert(row[1]);
            failedCycles.insert(row[0]);
        } else {
            if (failing.count(row[1]) != 0)
                return where + "a reading after a failed one";
            if (row[12].empty())
                return where + "a reading without its status";
            goodCycles.insert(row[0]);
        }
        const int channel = std::stoi(row[1]);
        for (int c : {2, 3})
            if (!row[static_cast<std::size_t>(c)].empty() && row[static_cast<std::size_t>(c)] != shown(channel, c))
                return where + "shows \"" + row[static_cast<std::size_t>(c)] + "\" for \"" + shown(channel, c) + "\"";
    }
    for (const std::string& time : failedCycles)
        if (goodCycles.count(time) == 0)
            return "";
    return "no cycle failed whole";
}
