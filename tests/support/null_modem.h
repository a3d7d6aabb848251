// Two pseudo-terminals joined like a null-modem cable: what one side's program writes, the other
// side's program reads. Lets two programs that each open a tty path talk to each other, and
// records what went from A to B.
#pragma once

#include "pty_pair.h"

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace qtm::test {

class NullModem {
public:
    NullModem();
    ~NullModem();
    NullModem(const NullModem&) = delete;
    NullModem& operator=(const NullModem&) = delete;

    const std::string& PathA() const { return a_.SlavePath(); }
    const std::string& PathB() const { return b_.SlavePath(); }

    // Every byte that went from A to B so far.
    std::vector<std::uint8_t> SentFromA() const;

private:
    void Forward();

    PtyPair a_;
    PtyPair b_;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    std::vector<std::uint8_t> fromA_;
    std::thread thread_;
};

}  // namespace qtm::test
