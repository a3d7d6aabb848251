// A progress dialog that records its calls as text, for comparing with the exact sequence an
// operation must show: "Create", "Message:<text>", "Range:0-3", "Pos:1", "Pause:200", "Destroy".
#pragma once

#include "base/progress.h"

#include <chrono>
#include <string>
#include <vector>

namespace qtm::test {

class RecordingProgress : public IProgress {
public:
    void Create() override { calls.push_back("Create"); }
    void SetMessage(const std::string& text) override { calls.push_back("Message:" + text); }
    void SetRange(int lower, int upper) override
    {
        calls.push_back("Range:" + std::to_string(lower) + "-" + std::to_string(upper));
    }
    void SetPos(int position) override { calls.push_back("Pos:" + std::to_string(position)); }
    void DestroyWindow() override { calls.push_back("Destroy"); }

    // For the operation context: pauses take no time and show in the sequence.
    void Pause(std::chrono::milliseconds d) { calls.push_back("Pause:" + std::to_string(d.count())); }

    std::vector<std::string> calls;
};

}  // namespace qtm::test
