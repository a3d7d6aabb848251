/*
 * Resets a channel's configuration and measurement records to their defaults, each keeping one
 * field, and turns a status byte into the letter string the grids show.
 */
#include "model/channel_records.h"

namespace qtm {

void ClearChannelConfig(ChannelConfig& c, int index)
{
    const int thTlWrite = c.thTlWrite;
    c = ChannelConfig{};
    c.index = index;
    c.thTlWrite = thTlWrite;
}

void ClearChannelState(ChannelState& s)
{
    std::string valueText = std::move(s.valueText);
    s = ChannelState{};
    s.valueText = std::move(valueText);
}

std::string StatusLetters(int status)
{
    struct Letter {
        int bit;
        char set, clear;
    };
    static constexpr Letter kLetters[] = {
        {0, 'P', 'N'}, {1, 'F', '='}, {2, 'E', 'D'}, {4, 'H', 'T'},
        {3, 'L', 'T'}, {5, 'S', '_'}, {6, '_', '_'}, {7, 'E', 'C'},
    };
    std::string letters;
    for (const Letter& l : kLetters)
        letters += (status >> l.bit) & 1 ? l.set : l.clear;
    return letters;
}

}  // namespace qtm
