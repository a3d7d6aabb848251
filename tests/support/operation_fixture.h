// An operation's world for tests: the virtual module, the link, a document, recorded prompts and
// a recorded progress dialog whose pauses take no time.
#pragma once

#include "operation/operation_context.h"

#include "recording_progress.h"
#include "virtual_module_link.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qtm::test {

class OperationFixture : public VirtualModuleLink {
protected:
    explicit OperationFixture(int channels = 100) : VirtualModuleLink(channels) {}

    // The progress calls of the recurring patterns, for building expected sequences.
    static std::vector<std::string> Opened(const std::string& text, int upper = 3)
    {
        return {"Create", "Message:" + text, "Range:0-" + std::to_string(upper), "Pos:1", "Message:" + text, "Pos:1"};
    }
    static std::vector<std::string> ClosedAt(const std::string& text, int position)
    {
        const std::string p = "Pos:" + std::to_string(position);
        return {"Message:" + text, p, "Message:" + text, "Pause:200", p, "Destroy"};
    }
    static std::vector<std::string> Finished(const std::string& text)
    {
        return {"Message:" + text, "Pos:2", "Message:" + text, "Pause:200", "Pos:3", "Destroy"};
    }
    static std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts)
    {
        std::vector<std::string> all;
        for (const auto& p : parts)
            all.insert(all.end(), p.begin(), p.end());
        return all;
    }

    // The texts of every message and question, in order.
    std::vector<std::string> Said() const { return prompts.Texts(); }

    CQtmUtilDoc doc{&prompts};
    RecordingProgress progress;
    OperationContext ctx{link, doc, StringTable::BuiltIn(Language::English), prompts, progress,
                         [this](std::chrono::milliseconds d) { progress.Pause(d); }};
};

}  // namespace qtm::test
