// How the core speaks to the user: the GUI shows message boxes, the CLI prints, tests record.
#pragma once

#include <string>

namespace qtm {

enum class MessageIcon { None, Error, Warning, Information, Question };

struct Message {
    std::string text;
    std::string caption;
    MessageIcon icon = MessageIcon::Information;
    bool systemModal = false;  // stays on top of every window until answered
    // A read that got no good reply: the user may ask right there why there is no connection.
    bool offersDiagnosis = false;
};

// The system sounds that go with the message icons, and the plain beep.
enum class SoundKind { Default, Warning, Error, Information };

class IPrompts {
public:
    virtual ~IPrompts() = default;

    // Shows the message and returns once the user has dismissed it.
    virtual void ShowMessage(const Message& message) = 0;
    // True for Yes.
    virtual bool AskYesNo(const Message& question) = 0;
    virtual void PlaySound(SoundKind sound) = 0;
};

}  // namespace qtm
