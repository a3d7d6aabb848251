// The progress dialog of a long exchange, as the core drives it: the GUI shows a modeless dialog
// that keeps the main window disabled, the CLI prints the messages, tests record the calls.
#pragma once

#include <string>

namespace qtm {

class IProgress {
public:
    virtual ~IProgress() = default;

    virtual void Create() = 0;
    virtual void SetMessage(const std::string& text) = 0;
    virtual void SetRange(int lower, int upper) = 0;
    virtual void SetPos(int position) = 0;
    virtual void DestroyWindow() = 0;
};

}  // namespace qtm
