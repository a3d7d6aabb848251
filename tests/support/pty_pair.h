// A pseudo-terminal pair: the code under test opens the slave path as its serial port, the
// test plays the module on the master side.
#pragma once

#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace qtm::test {

class PtyPair {
public:
    PtyPair();
    ~PtyPair();
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    int Master() const { return master_; }
    // Closes the master side, as an unplugged adapter would vanish: the slave's reads and writes
    // fail with EIO from now on. Nothing may use the master any more (stop a peer first).
    void HangUp();
    const std::string& SlavePath() const { return slavePath_; }

    void Send(std::span<const std::uint8_t> bytes) const;
    // Bytes that arrive until `n` are in or `timeout` passes.
    std::vector<std::uint8_t> Receive(std::size_t n, std::chrono::milliseconds timeout) const;
    // One frame: the bytes that arrive until the line has been quiet for `gap` after the first,
    // or nothing when no byte arrives within `timeout`.
    std::vector<std::uint8_t> ReceiveFrame(std::chrono::milliseconds timeout,
                                           std::chrono::milliseconds gap = std::chrono::milliseconds(20)) const;

private:
    int master_ = -1;
    std::string slavePath_;
};

}  // namespace qtm::test
